// An in-process chat server whose side of the conversation a test writes as
// a script, for what Prosody cannot show: other certificates, no TLS offer,
// other SASL mechanisms, a stream with forbidden XML. One connection at a
// time; everything the client wrote is kept for the test to inspect.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "TestCertificates.h"

namespace kv::test {

class ScriptedConnection {
  public:
    // Reads until the client's bytes (since the last call) contain `text`;
    // false when the client closed or 10 s passed.
    bool readUntil(const std::string& text);
    // What the successful readUntil calls consumed, matches included.
    std::string consumed;
    // The id attribute of the last iq in `consumed`.
    std::string lastIqId() const;
    void send(const std::string& text);
    // Server side of TLS with the given certificate; false when the client
    // refused it.
    bool startTLS(const CertificateFiles& certificate);
    // The stream header and features a server sends.
    void openStream(const std::string& features);

    int fd = -1;
    void* ssl = nullptr;
    std::string pending;  // read, not yet matched
    std::string* transcript = nullptr;
    std::mutex* transcriptMutex = nullptr;
};

class ScriptedXmppServer {
  public:
    using Script = std::function<void(ScriptedConnection&)>;
    explicit ScriptedXmppServer(Script script);
    ~ScriptedXmppServer();
    int port() const { return port_; }
    // Everything every client wrote, decrypted.
    std::string transcript() const;
    // Waits until the script has returned for the first connection.
    bool waitUntilScriptEnded(double seconds = 10);

  private:
    Script script_;
    int listenFd_ = -1, port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string transcript_;
    std::atomic<bool> ended_{false};
    std::atomic<int> clientFd_{-1};
};

}  // namespace kv::test
