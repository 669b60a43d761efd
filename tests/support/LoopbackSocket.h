// Plain TCP sockets on 127.0.0.1 for the test servers that speak their own
// protocol (the chat relay, the scripted chat server, Prosody's start check).
#pragma once

namespace kv::test {

// A listening socket on a free loopback port; `port` gets the port. Returns
// the descriptor, or -1 when it cannot listen.
int listenOnLoopback(int backlog, int& port);

// A socket connected to the loopback `port`, or -1 when nothing accepts.
int connectToLoopback(int port);

}  // namespace kv::test
