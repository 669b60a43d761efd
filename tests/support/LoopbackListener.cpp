#include "ApiServer.h"
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

namespace kv::test {

int startLoopbackListener(httplib::Server& server, int port, std::thread& thread, bool keepConnections) {
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
        if (bound <= 0) return -1;
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return -1;
    }
    // Stopping waits for idle kept-alive connections to time out; keep that short.
    server.set_keep_alive_timeout(1);
    if (!keepConnections) server.set_keep_alive_max_count(1);
    thread = std::thread([&server] { server.listen_after_bind(); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

void stopLoopbackListener(httplib::Server& server, std::thread& thread) {
    server.stop();
    if (thread.joinable()) thread.join();
}

const std::string& refusingBaseUrl() {
    static const std::string address = [] {
        // Kept open to the end of the program, so the port stays ours.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
            std::abort();  // no loopback: no network test can run
        }
        return "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/";
    }();
    return address;
}

}  // namespace kv::test
