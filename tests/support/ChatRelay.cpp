/*
 * Accepts loopback connections on one thread and pairs each with a new connection to the target
 * port, a pump thread copying bytes both ways until either side ends. Atomic flags carry pause,
 * refuse and stop to these threads, and a mutex guards the list of open descriptors. Destruction
 * shuts sockets down to wake blocked threads, then joins them.
 */
#include "ChatRelay.h"

#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kv::test {


ChatRelay::ChatRelay(int targetPort) : targetPort_(targetPort) {
    listenFd_ = listenOnLoopback(16, port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ChatRelay::~ChatRelay() {
    // Set before the shutdown, so the accept it wakes finds the flag and the loop returns.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    cut();
    acceptor_.join();
    // Joined after the acceptor, which appends to this list.
    for (auto& t : threads_) t.join();
    ::close(listenFd_);
}

void ChatRelay::cut() {
    std::lock_guard lock(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
}

void ChatRelay::acceptLoop() {
    while (!stopping_) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping_) return;
            continue;
        }
        if (refusing_) {
            ::close(client);
            continue;
        }
        int server = connectToLoopback(targetPort_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        ++accepted_;
        std::lock_guard lock(mutex_);
        open_.push_back(client);
        open_.push_back(server);
        threads_.emplace_back([this, client, server] { pump(client, server); });
    }
}

void ChatRelay::pump(int client, int server) {
    char buf[16384];
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // While paused nothing is read, so bytes wait in the kernel; the poll
        // wakes now and then to see whether the pause ended.
        if (paused_) {
            pollfd hang[2] = {{client, POLLRDHUP, 0}, {server, POLLRDHUP, 0}};
            ::poll(hang, 2, 20);
            // A cut() shuts both directions, which raises POLLHUP, so even a paused pump ends.
            if ((hang[0].revents | hang[1].revents) & (POLLERR | POLLHUP | POLLNVAL)) break;
            continue;
        }
        if (::poll(fds, 2, 100) < 0) break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            if (!fds[i].revents) continue;
            ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0 || ::send(fds[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) done = true;
        }
        if (done || stopping_) break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    // Removal and close share one lock, so cut() cannot shut down a descriptor number already
    // closed and reused.
    std::lock_guard lock(mutex_);
    std::erase(open_, client);
    std::erase(open_, server);
    ::close(client);
    ::close(server);
}

}  // namespace kv::test
