/*
 * Runs one TCP or TLS connection on a worker thread and hands its events to the main queue.
 * connect() makes a new Worker, whose run() resolves the name, connects, and then loops: it drains
 * the queued commands, sleeps in poll and reads. write() and startTLS() only queue a command and
 * wake that loop, so bytes and handshake keep the order they were asked for in. close() silences
 * the reports, gives the worker a short time to flush its queue and then shuts the socket down.
 * The Worker is shared between the ChatSocket and the thread, so a hanging thread can outlive its
 * socket.
 */
#include "chat/ChatSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "foundation/Dispatch.h"

namespace kv {

namespace {

Error socketError(long code, std::string message) {
    return Error(kChatSocketErrorDomain, code, std::move(message));
}

// Takes the oldest entry of OpenSSL's error queue for this thread and clears the rest.
// SSL_get_error looks at that queue too, so a stale entry would distort the verdict on a later
// call.
std::string sslErrorText() {
    unsigned long e = ERR_get_error();
    if (!e) return "TLS failed";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return buf;
}

// Guards hosts(), which worker threads read while mapHostName may be changing it.
std::mutex& hostsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& hosts() {
    static std::map<std::string, std::string> h;
    return h;
}

// Returns a copy, since the entry may be replaced or erased as soon as the lock is released. A
// name without an entry comes back unchanged.
std::string resolveMapped(const std::string& name) {
    std::lock_guard lock(hostsMutex());
    auto it = hosts().find(name);
    return it == hosts().end() ? name : it->second;
}

}  // namespace

void ChatSocket::mapHostName(const std::string& name, const std::string& address) {
    std::lock_guard lock(hostsMutex());
    if (address.empty()) hosts().erase(name);
    else hosts()[name] = address;
}

// The state of one connection, used for a single connect() and then dropped. The owner's side
// touches the command queue, the flags, the eventfd and the socket number; the TLS objects belong
// to the worker thread until the destructor frees them.
struct ChatSocket::Worker {
    struct Write { std::string bytes; };
    struct StartTLS { TLSSettings settings; };
    using Command = std::variant<Write, StartTLS>;

    // Guards commands only; the end of the thread is signalled under doneMutex.
    std::mutex mutex;
    std::deque<Command> commands;
    // Tells run() to stop, while silenced drops reports, including those already waiting on the
    // main queue.
    std::atomic<bool> closing{false};
    std::atomic<bool> silenced{false};
    int wakeFd = -1;
    // Atomic because close() reads it from another thread to shut the socket down while the worker
    // may be blocked on it. It is -1 while there is no socket.
    std::atomic<int> fd{-1};
    SSL_CTX* sslCtx = nullptr;
    SSL* ssl = nullptr;
    std::thread thread;
    // Weak, so that a running worker does not keep its ChatSocket alive.
    std::weak_ptr<ChatSocket> owner;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool finished = false;

    Worker() { wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    // Runs wherever the last reference is dropped, which is the worker thread itself when close()
    // had to detach it.
    ~Worker() {
        if (ssl) SSL_free(ssl);
        if (sslCtx) SSL_CTX_free(sslCtx);
        if (fd >= 0) ::close(fd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    // Adds 1 to the eventfd counter, which makes the poll in run() return. Several wakes before
    // the next read merge into one, which is enough because run() empties the whole queue on each
    // pass.
    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    // Reports on the main queue unless the owner closed or went away.
    template <class F>
    void report(F fn) {
        std::weak_ptr<ChatSocket> o = owner;
        auto* self = this;
        dispatch::main([o, self, fn = std::move(fn)]() mutable {
            auto s = o.lock();
            if (!s || self->silenced) return;
            fn(*s);
        });
    }

    void reportClosed(std::optional<Error> error) {
        report([error](ChatSocket& s) {
            if (s.callbacks_.closed) s.callbacks_.closed(error);
        });
    }

    // Waits until the socket is ready for `events`; false when it failed or hung up.
    bool waitReady(short events) {
        pollfd p{fd, events, 0};
        for (;;) {
            int n = ::poll(&p, 1, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (p.revents & (POLLERR | POLLNVAL)) return false;
            if (p.revents & events) return true;
            // After a hang-up a reader may go on, since its next read returns the end of the
            // stream; a writer has nobody left to write to.
            if (p.revents & POLLHUP) return (events & POLLIN) != 0;
        }
    }

    // The socket is non-blocking: a TLS read may find only a handshake
    // record and must not hold the worker while writes wait.
    bool waitForSsl(int result) {
        switch (SSL_get_error(ssl, result)) {
            case SSL_ERROR_WANT_READ: return waitReady(POLLIN);
            case SSL_ERROR_WANT_WRITE: return waitReady(POLLOUT);
            default: return false;
        }
    }

    // Sends the whole string or returns false, going on from off after a partial write: if 4000 of
    // 10000 bytes are taken, the next call offers the 6000 from offset 4000. An empty string
    // succeeds without touching the socket.
    bool writeAll(const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            if (ssl) {
                int n = SSL_write(ssl, bytes.data() + off, static_cast<int>(bytes.size() - off));
                if (n <= 0) {
                    // TLS may need to read before it can write, so the wait follows what SSL asks
                    // for. off stays put, and the retry offers the same bytes again.
                    if (!waitForSsl(n)) return false;
                    continue;
                }
                off += static_cast<std::size_t>(n);
            } else {
                // MSG_NOSIGNAL turns a write to a dropped connection into an error return instead
                // of SIGPIPE.
                ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    if (!waitReady(POLLOUT)) return false;
                    continue;
                }
                if (n <= 0) return false;
                off += static_cast<std::size_t>(n);
            }
        }
        return true;
    }

    // Puts TLS on the connected socket; from then on writeAll and run() go through ssl. On failure
    // the status carries the reason and run() ends.
    Status handshake(const TLSSettings& settings) {
        sslCtx = SSL_CTX_new(TLS_client_method());
        if (!sslCtx) return socketError(8, sslErrorText());
        SSL_CTX_set_min_proto_version(sslCtx, TLS1_2_VERSION);
        if (!settings.allowAnyCertificate) {
            const bool loaded = settings.caFile.empty()
                                    ? SSL_CTX_set_default_verify_paths(sslCtx) == 1
                                    : SSL_CTX_load_verify_locations(sslCtx, settings.caFile.c_str(), nullptr) == 1;
            if (!loaded) return socketError(8, "the trust store cannot be read: " + settings.caFile);
            SSL_CTX_set_verify(sslCtx, SSL_VERIFY_PEER, nullptr);
        } else {
            SSL_CTX_set_verify(sslCtx, SSL_VERIFY_NONE, nullptr);
        }
        ssl = SSL_new(sslCtx);
        SSL_set_fd(ssl, fd);
        if (!settings.allowAnyCertificate && !settings.peerName.empty()) {
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            in6_addr addr6;
            in_addr addr4;
            // An IP address is matched against the certificate's IP entries. Only a DNS name is
            // also sent to the server as SNI, which does not allow address literals.
            const bool isIp = inet_pton(AF_INET, settings.peerName.c_str(), &addr4) == 1 ||
                              inet_pton(AF_INET6, settings.peerName.c_str(), &addr6) == 1;
            if (isIp) {
                X509_VERIFY_PARAM_set1_ip_asc(param, settings.peerName.c_str());
            } else {
                // A wildcard must fill a whole label: *.example.com can match, but f*.example.com
                // cannot.
                X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
                X509_VERIFY_PARAM_set1_host(param, settings.peerName.c_str(), 0);
                SSL_set_tlsext_host_name(ssl, settings.peerName.c_str());
            }
        }
        // Partial writes let SSL_write report progress record by record, which writeAll adds up in
        // off. The moving buffer mode lifts the demand that a retry pass the same pointer.
        SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        int rc;
        // The socket is non-blocking, so SSL_connect is called again after each wait until it
        // succeeds, fails or the owner closes.
        while ((rc = SSL_connect(ssl)) != 1 && !closing && waitForSsl(rc)) {
        }
        if (rc != 1) {
            long verify = SSL_get_verify_result(ssl);
            // A certificate that was turned down gives the more useful reason, so it goes before
            // the general error text.
            std::string why = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : sslErrorText();
            SSL_free(ssl);
            ssl = nullptr;
            return socketError(9, "TLS failed: " + why);
        }
        return Status();
    }

    // The body of the worker thread. Returning from it ends the connection; the socket itself is
    // closed later by the destructor.
    void run(std::string host, int port) {
        // Connect.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        host = resolveMapped(host);
        std::string service = std::to_string(port);
        if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
            service = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0) {
            reportClosed(socketError(8, std::string("the host cannot be found: ") + gai_strerror(rc)));
            return;
        }
        int lastErr = ECONNREFUSED;
        for (addrinfo* ai = res; ai && !closing; ai = ai->ai_next) {
            int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
            if (s < 0) continue;
            // Published before the blocking connect, so that close() can shut down an attempt that
            // hangs.
            fd = s;
            if (::connect(s, ai->ai_addr, ai->ai_addrlen) == 0) break;
            lastErr = errno;
            // Taken back before the descriptor is closed, since its number can then be reused for
            // something else.
            fd = -1;
            ::close(s);
        }
        freeaddrinfo(res);
        if (closing) return;
        if (fd < 0) {
            // A refused connection is reported as 61 and other connect errors, such as a timeout,
            // as 7; the system's own text goes into the message.
            reportClosed(socketError(lastErr == ECONNREFUSED ? 61 : 7,
                                     std::string("cannot connect: ") + std::strerror(lastErr)));
            return;
        }
        int one = 1;
        // Sends small writes at once instead of holding them back to be merged with later ones.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        report([](ChatSocket& s) {
            if (s.callbacks_.connected) s.callbacks_.connected();
        });

        char buf[16384];
        for (;;) {
            // Commands first, in order.
            for (;;) {
                // The lock covers only taking the command out, so the owner can go on queueing
                // while a slow write or handshake runs.
                std::optional<Command> cmd;
                {
                    std::lock_guard lock(mutex);
                    if (!commands.empty()) {
                        cmd = std::move(commands.front());
                        commands.pop_front();
                    }
                }
                if (!cmd) break;
                if (auto* w = std::get_if<Write>(&*cmd)) {
                    if (!writeAll(w->bytes)) {
                        if (!closing) reportClosed(socketError(32, "the connection was lost while writing"));
                        return;
                    }
                } else if (auto* t = std::get_if<StartTLS>(&*cmd)) {
                    Status status = handshake(t->settings);
                    report([status](ChatSocket& s) {
                        if (s.callbacks_.secured) s.callbacks_.secured(status);
                    });
                    // A failed handshake ends the worker, and the owner hears of it through
                    // secured alone; closed is not called as well.
                    if (!status) return;
                }
            }
            if (closing) return;
            // Bytes TLS already decrypted do not show in poll.
            bool readable = ssl && SSL_pending(ssl) > 0;
            // With decrypted bytes waiting, poll could sleep although there is data to deliver, so
            // it is skipped and the read follows directly.
            if (!readable) {
                pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
                int n = ::poll(fds, 2, -1);
                if (n < 0 && errno == EINTR) continue;
                if (fds[1].revents & POLLIN) {
                    // Reading resets the counter to zero; without it the next poll would return at
                    // once, again and again.
                    std::uint64_t v;
                    [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
                }
                if (closing) return;
                // Hang-up and error count as readable too: the read below then gives the end or
                // the failure that is to be reported.
                readable = fds[0].revents & (POLLIN | POLLHUP | POLLERR);
            }
            if (!readable) continue;
            ssize_t got;
            if (ssl) {
                int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) {
                    int err = SSL_get_error(ssl, n);
                    // No application data yet, perhaps only part of a record or a handshake
                    // message. Back to the loop, where queued commands get their turn before the
                    // next poll.
                    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
                    // Brings TLS to recv's convention: 0 for an orderly end by the peer, -1 for a
                    // lost connection.
                    got = err == SSL_ERROR_ZERO_RETURN ? 0 : -1;
                } else {
                    got = n;
                }
            } else {
                got = ::recv(fd, buf, sizeof buf, 0);
                if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            }
            if (closing) return;
            if (got == 0) {
                reportClosed(socketError(7, "the server closed the connection"));
                return;
            }
            if (got < 0) {
                reportClosed(socketError(7, "the connection was lost"));
                return;
            }
            std::string bytes(buf, static_cast<std::size_t>(got));
            report([bytes = std::move(bytes)](ChatSocket& s) mutable {
                if (s.callbacks_.read) s.callbacks_.read(std::move(bytes));
            });
        }
    }
};

// The constructor is private, so every ChatSocket is held by a shared_ptr; connect() needs that
// for weak_from_this().
std::shared_ptr<ChatSocket> ChatSocket::make(Callbacks callbacks) {
    return std::shared_ptr<ChatSocket>(new ChatSocket(std::move(callbacks)));
}

ChatSocket::ChatSocket(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

ChatSocket::~ChatSocket() { close(); }

void ChatSocket::connect(const std::string& host, int port) {
    // TLS writes go through write(2), which raises SIGPIPE on a connection the
    // server dropped; the failed write is handled, the signal must not end the app.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    // A second connect() replaces the first: the old worker is silenced and ended before the new
    // one starts, which can block for as long as close() does.
    close();
    worker_ = std::make_shared<Worker>();
    worker_->owner = weak_from_this();
    auto w = worker_;
    // The thread holds its own reference to the worker, so the worker stays valid even if close()
    // gives up waiting. finished is set under doneMutex so that a waiting close() cannot miss the
    // notification.
    w->thread = std::thread([w, host, port] {
        w->run(host, port);
        std::lock_guard lock(w->doneMutex);
        w->finished = true;
        w->doneCv.notify_all();
    });
}

// Returns without waiting for the network. Before connect() and after close() there is no worker,
// and the bytes are dropped.
void ChatSocket::write(std::string bytes) {
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->commands.push_back(Worker::Write{std::move(bytes)});
    }
    worker_->wake();
}

void ChatSocket::startTLS(TLSSettings settings) {
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->commands.push_back(Worker::StartTLS{std::move(settings)});
    }
    worker_->wake();
}

// Blocks the caller for at most about 2.3 seconds: 300 ms for the queue to drain, then up to 2000
// ms after the shutdown. Calling it again does nothing, as worker_ has already been moved out.
void ChatSocket::close() {
    auto w = std::move(worker_);
    worker_.reset();
    if (!w) return;
    w->silenced = true;
    // The worker writes what is queued (the closing presence and stream end)
    // before it looks at `closing`; a write or connect that blocks is ended by
    // the shutdown after a short grace.
    w->closing = true;
    w->wake();
    // Waits on the finished flag rather than on the thread, since std::thread has no join with a
    // time limit. If the worker is already done it returns true at once.
    auto waitFinished = [&](std::chrono::milliseconds limit) {
        std::unique_lock lock(w->doneMutex);
        return w->doneCv.wait_for(lock, limit, [&] { return w->finished; });
    };
    if (!waitFinished(std::chrono::milliseconds(300))) {
        // Wakes the worker from a blocked connect, poll or send without closing the descriptor,
        // which the Worker still owns.
        if (int fd = w->fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if (waitFinished(std::chrono::milliseconds(2000))) {
        w->thread.join();
    } else {
        // A name lookup that hangs: the thread keeps its worker and ends on its own.
        w->thread.detach();
    }
}

}  // namespace kv
