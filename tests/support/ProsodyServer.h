// A real Prosody chat server for the tests: on 127.0.0.1, a free port,
// configuration, data and a throw-away CA in a temporary folder, c2s
// encryption required, accounts made with prosodyctl. The packaged service
// and its configuration are left alone.
//
// Prosody refuses to run as root unless its configuration allows it; CI runs
// as root, so the generated configuration sets run_as_root when (and only
// when) the tests run as root. Nothing switches user.
#pragma once

#include <sys/types.h>

#include <string>

#include "TestCertificates.h"

namespace kv::test {

class ProsodyServer {
  public:
    // The one server of this test program, started on first use and stopped
    // at exit; nullptr when Prosody is not installed or does not start.
    static ProsodyServer* shared();

    ProsodyServer();
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    bool start();
    // Kills the process at once (no goodbye to clients); start() brings it
    // back on the same port with the same data.
    void kill();
    void stop();
    bool isRunning() const { return pid_ > 0; }

    const std::string& host() const { return host_; }  // "localhost"
    int port() const { return port_; }
    const std::string& folder() const { return folder_; }
    const std::string& caFile() const { return ca_.certificate; }
    const CertificateFiles& ca() const { return ca_; }

    // Makes the account, or sets its password when it exists.
    bool addAccount(const std::string& user, const std::string& password);
    bool removeAccount(const std::string& user);
    // A fresh account name for one test: `prefix` plus a counter.
    std::string uniqueUser(const std::string& prefix);

  private:
    bool writeConfiguration();
    bool waitUntilListening(double seconds);
    int runCtl(const std::string& arguments);

    std::string host_ = "localhost";
    std::string folder_, config_;
    int port_ = 0;
    pid_t pid_ = -1;
    CertificateFiles ca_, leaf_;
    int counter_ = 0;
};

// A port on 127.0.0.1 that nobody listens on right now.
int freeLoopbackPort();

}  // namespace kv::test
