// Runs an HTTP server of the test support on 127.0.0.1 in a thread of its own.
#pragma once

#include <httplib.h>

#include <thread>

namespace kv::test {

// Binds `port` (0 picks a free one) and starts listening; returns the port,
// or -1 when it cannot be bound. Returns once the listener runs, so a stop
// right after always reaches it.
int startLoopbackListener(httplib::Server& server, int port, std::thread& thread);

// Stops listening and waits for the thread.
void stopLoopbackListener(httplib::Server& server, std::thread& thread);

}  // namespace kv::test
