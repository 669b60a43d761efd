// Runs an HTTP server of the test support on 127.0.0.1 in a thread of its own.
#pragma once

#include <httplib.h>

#include <thread>

namespace kv::test {

// Binds `port` (0 picks a free one) and starts listening; returns the port,
// or -1 when it cannot be bound. Returns once the listener runs, so a stop
// right after always reaches it.
// Unless `keepConnections`, each connection closes after its answer: a kept
// connection that the server closes for idleness just as the client sends on
// it loses that request, and only timing decides when that happens (under
// load, an idle second is common). Benchmarks keep them, as a service does.
int startLoopbackListener(httplib::Server& server, int port, std::thread& thread, bool keepConnections = false);

// Stops listening and waits for the thread.
void stopLoopbackListener(httplib::Server& server, std::thread& thread);

}  // namespace kv::test
