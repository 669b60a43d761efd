// A loopback relay between a chat client and its server that a test can
// pause (bytes wait), cut (connections close) or make refuse new ones.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::test {

class ChatRelay {
  public:
    explicit ChatRelay(int targetPort);
    ~ChatRelay();
    int port() const { return port_; }

    void pause(bool paused) { paused_ = paused; }
    // Closes every open connection.
    void cut();
    // New connections are closed at once while refusing.
    void refuse(bool refusing) { refusing_ = refusing; }
    int connectionCount() const { return accepted_; }

  private:
    void acceptLoop();
    void pump(int client, int server);
    int listenFd_ = -1, port_ = 0, targetPort_;
    std::atomic<bool> paused_{false}, refusing_{false}, stopping_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace kv::test
