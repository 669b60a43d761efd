/*
 * Plays the server end of one accepted connection on a thread of its own, following the test's
 * script. The script waits with readUntil, which moves bytes from pending to consumed, and answers
 * with send, in plain text until startTLS puts an SSL session on the same socket. Received bytes
 * also go into the server's transcript, which the test's thread may read meanwhile, so both sides
 * take one mutex. Once the script returns, the thread raises a flag and drains the client; the
 * destructor shuts the sockets down to wake the thread, then joins it.
 */
#include "ScriptedXmppServer.h"

#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kv::test {

bool ScriptedConnection::readUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[4096];
    for (;;) {
        if (auto at = pending.find(text); at != std::string::npos) {
            // Bytes behind the match stay in pending for the next call: with "<a/><b/>" pending
            // and "<a/>" sought, consumed gains "<a/>" and "<b/>" remains.
            consumed += pending.substr(0, at + text.size());
            pending.erase(0, at + text.size());
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{fd, POLLIN, 0};
        // Bytes OpenSSL has already decrypted no longer show on the socket, so SSL_pending is
        // asked before poll. The wait is 100 ms at most, so that the deadline is looked at again.
        if (!(ssl && SSL_pending(static_cast<SSL*>(ssl)) > 0) && ::poll(&p, 1, 100) <= 0) continue;
        int n = ssl ? SSL_read(static_cast<SSL*>(ssl), buf, sizeof buf) : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
        if (n <= 0) return false;
        pending.append(buf, static_cast<std::size_t>(n));
        std::lock_guard lock(*transcriptMutex);
        transcript->append(buf, static_cast<std::size_t>(n));
    }
}

// Searches only what readUntil has consumed, so the script must have read past the id first. It
// looks for single quotes: "<iq type='set' id='b7'>" gives "b7", and a missing iq or id gives "".
std::string ScriptedConnection::lastIqId() const {
    auto iq = consumed.rfind("<iq");
    if (iq == std::string::npos) return "";
    auto id = consumed.find("id='", iq);
    if (id == std::string::npos) return "";
    id += 4;
    return consumed.substr(id, consumed.find('\'', id) - id);
}

void ScriptedConnection::send(const std::string& text) {
    if (ssl) SSL_write(static_cast<SSL*>(ssl), text.data(), static_cast<int>(text.size()));
    else ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

void ScriptedConnection::openStream(const std::string& features) {
    send("<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
         "from='localhost' id='scripted' version='1.0'><stream:features>" + features + "</stream:features>");
}

bool ScriptedConnection::startTLS(const CertificateFiles& certificate) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, certificate.certificate.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, certificate.key.c_str(), SSL_FILETYPE_PEM);
    SSL* s = SSL_new(ctx);
    SSL_CTX_free(ctx);  // the connection keeps its own reference
    SSL_set_fd(s, fd);
    if (SSL_accept(s) != 1) {
        SSL_free(s);
        return false;
    }
    ssl = s;
    // What came before TLS is dropped, so that later matches and lastIqId see the encrypted stream
    // alone; the transcript keeps both.
    pending.clear();
    consumed.clear();
    return true;
}

ScriptedXmppServer::ScriptedXmppServer(Script script) : script_(std::move(script)) {
    listenFd_ = listenOnLoopback(4, port_);
    thread_ = std::thread([this] {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        clientFd_ = client;
        ScriptedConnection c;
        c.fd = client;
        c.transcript = &transcript_;
        c.transcriptMutex = &mutex_;
        script_(c);
        // Set before the drain, so a waiting test need not wait for the client to leave.
        ended_ = true;
        // Keep reading until the client goes, so it sees no reset.
        char buf[4096];
        pollfd p{client, POLLIN, 0};
        // Two seconds of silence end the drain as well.
        while (::poll(&p, 1, 2000) > 0) {
            int n = c.ssl ? SSL_read(static_cast<SSL*>(c.ssl), buf, sizeof buf)
                          : static_cast<int>(::recv(client, buf, sizeof buf, 0));
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            transcript_.append(buf, static_cast<std::size_t>(n));
        }
        if (c.ssl) SSL_free(static_cast<SSL*>(c.ssl));
        clientFd_ = -1;
        ::close(client);
    });
}

ScriptedXmppServer::~ScriptedXmppServer() {
    ::shutdown(listenFd_, SHUT_RDWR);
    if (int fd = clientFd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    thread_.join();
    ::close(listenFd_);
}

std::string ScriptedXmppServer::transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

bool ScriptedXmppServer::waitUntilScriptEnded(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended_;
}

}  // namespace kv::test
