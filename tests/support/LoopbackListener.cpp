#include "LoopbackListener.h"

#include <chrono>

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

}  // namespace kv::test
