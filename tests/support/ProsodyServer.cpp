/*
 * Runs one Prosody child process for the tests, from folder to shutdown. The constructor does the
 * disk work and picks the port, start() forks and waits until that port accepts, and stop() or
 * kill() ends and reaps the child. They share pid_, which is positive from the fork until the
 * child is reaped and -1 otherwise. Account calls go through prosodyctl with the same
 * configuration file, so they reach the same data folder as the server.
 */
#include "ProsodyServer.h"

#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace kv::test {

namespace fs = std::filesystem;

// Binding to port 0 makes the kernel pick a free port, which getsockname() then reads back. The
// socket is closed before the return, so the number is free at that moment but not reserved. A
// failed bind gives -1.
int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

namespace {

bool hasProsody() { return ::access("/usr/bin/prosody", X_OK) == 0 && ::access("/usr/bin/prosodyctl", X_OK) == 0; }

}  // namespace

ProsodyServer* ProsodyServer::shared() {
    static std::unique_ptr<ProsodyServer> server;
    // Kept apart from the pointer so that a failed start is remembered too: later calls return
    // nullptr at once instead of waiting for the server again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (hasProsody()) {
            server = std::make_unique<ProsodyServer>();
            if (!server->start()) server.reset();
        }
    }
    return server.get();
}

ProsodyServer::ProsodyServer() {
    char tmpl[] = "/tmp/kv-prosody-XXXXXX";
    if (char* dir = ::mkdtemp(tmpl)) folder_ = dir;
    fs::create_directories(folder_ + "/data");
    fs::create_directories(folder_ + "/certs");
    config_ = folder_ + "/prosody.cfg.lua";
    ca_ = makeCertificateAuthority(folder_ + "/certs", "kovanto-test-ca");
    leaf_ = makeServerCertificate(folder_ + "/certs", host_, {host_}, {"127.0.0.1"}, ca_);
    port_ = freeLoopbackPort();
    // Last, because the text quotes the port and the certificate paths set above.
    writeConfiguration();
}

ProsodyServer::~ProsodyServer() {
    stop();
    // The server is down before its folder goes, and the error code keeps remove_all from throwing
    // out of the destructor.
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool ProsodyServer::writeConfiguration() {
    std::ofstream out(config_);
    out << "-- Written by the chat tests; nothing here is shared with the packaged service.\n"
        << "pidfile = \"" << folder_ << "/prosody.pid\"\n"
        << "data_path = \"" << folder_ << "/data\"\n"
        << "daemonize = false\n"
        << (::geteuid() == 0 ? "run_as_root = true\n" : "")
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << port_ << " }\n"
        << "c2s_direct_tls_ports = { }\n"
        << "s2s_ports = { }\n"
        << "http_ports = { }\nhttps_ports = { }\n"
        << "log = { warn = \"" << folder_ << "/prosody.log\" }\n"
        << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", \"vcard\", \"offline\", "
           "\"presence\", \"legacyauth\" }\n"
        << "modules_disabled = { \"s2s\", \"posix\" }\n"
        << "c2s_require_encryption = true\n"
        << "allow_unencrypted_plain_auth = false\n"
        << "authentication = \"internal_plain\"\n"
        << "storage = \"internal\"\n"
        << "certificates = \"" << folder_ << "/certs\"\n"
        << "VirtualHost \"" << host_ << "\"\n"
        << "  ssl = { key = \"" << leaf_.key << "\", certificate = \"" << leaf_.certificate << "\" }\n";
    return static_cast<bool>(out);
}

// The arguments reach the shell as they are, so callers quote them. Input comes from /dev/null, so
// a prompt cannot hang the test. The result is system()'s status, 0 for success.
int ProsodyServer::runCtl(const std::string& arguments) {
    const std::string command = "prosodyctl --config '" + config_ + "' " + arguments + " >>'" + folder_ +
                                "/prosodyctl.log' 2>&1 </dev/null";
    return std::system(command.c_str());
}

bool ProsodyServer::waitUntilListening(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (int fd = connectToLoopback(port_); fd >= 0) {
            ::close(fd);
            return true;
        }
        int status = 0;
        // A child that has exited is reaped here, which ends the wait early. pid_ must be cleared
        // with it, or stop() would signal a process id that is no longer ours.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        // Waiting for another process to listen, not timing a test.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool ProsodyServer::start() {
    if (pid_ > 0) return true;
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        int log = ::open((folder_ + "/prosody.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(null, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::setpgid(0, 0);
        // A parent that takes its stop signals by sigwait blocks them; the
        // server must still hear SIGTERM.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A test program that is killed takes its server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execlp("prosody", "prosody", "-F", "--config", config_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_ = pid;
    // After an early exit pid_ is already -1 and stop() does nothing; after a timeout it ends the
    // child that still runs.
    if (!waitUntilListening(15)) {
        stop();
        return false;
    }
    return true;
}

void ProsodyServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ProsodyServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // 300 tries 10 ms apart give the server about three seconds to end by itself before kill()
    // forces it.
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
}

bool ProsodyServer::addAccount(const std::string& user, const std::string& password) {
    return runCtl("register '" + user + "' '" + host_ + "' '" + password + "'") == 0;
}

bool ProsodyServer::removeAccount(const std::string& user) {
    return runCtl("deluser '" + user + "@" + host_ + "'") == 0;
}

std::string ProsodyServer::uniqueUser(const std::string& prefix) {
    // With prefix "anna", process 412 and the first call this gives "anna412n1". The "n" keeps
    // process 41 with count 21 apart from process 412 with count 1.
    return prefix + std::to_string(::getpid()) + "n" + std::to_string(++counter_);
}

}  // namespace kv::test
