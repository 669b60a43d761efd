// The chat session of the process, as far as the session of the current user
// needs it: the stream with its connection state, connect (with the member's
// chat address), authenticate and disconnect. The stream does not talk to a
// server yet; what was asked of it is kept, and the server's answers
// (connected, authenticated, gone) are given to it by whoever plays the server.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"

namespace kv {

class XMPPStream {
  public:
    enum class State { Disconnected, Connecting, Connected, Authenticating, Authenticated };

    State state() const { return state_; }
    bool isDisconnected() const { return state_ == State::Disconnected; }
    bool isConnecting() const { return state_ == State::Connecting; }
    // Connected to the server, whether authenticated or not.
    bool isConnected() const { return state_ >= State::Connected; }
    bool isAuthenticating() const { return state_ == State::Authenticating; }
    bool isAuthenticated() const { return state_ == State::Authenticated; }

    // The stream's own address ("name@host/resource") and the server to reach.
    std::string myJID;
    std::string hostName;
    std::optional<int> hostPort;

    // Starts connecting; fails when the stream is not disconnected or has no
    // address or server.
    Status connectWithTimeout(double seconds);
    // Starts authenticating; fails unless connected and not yet authenticated.
    Status authenticateWithPassword(const std::string& password);
    // Sends the presence of the given type ("unavailable" before leaving).
    void sendPresence(const std::string& type) { sentPresences_.push_back(type); }
    void disconnect() { state_ = State::Disconnected; }

    // The server's side.
    void didConnect();
    void didAuthenticate();
    void didNotAuthenticate();
    void didDisconnect() { state_ = State::Disconnected; }

    // What was asked, for tests: connection attempts, authentications (the
    // password itself is not kept) and presences sent.
    int connectCount() const { return connectCount_; }
    int authenticateCount() const { return authenticateCount_; }
    const std::vector<std::string>& sentPresences() const { return sentPresences_; }

  private:
    State state_ = State::Disconnected;
    int connectCount_ = 0;
    int authenticateCount_ = 0;
    std::vector<std::string> sentPresences_;
};

class XMPPDelegate {
  public:
    // The session of the process; it sets up its stream when created.
    static std::shared_ptr<XMPPDelegate> shared();
    XMPPDelegate();

    // The chat server ("host:port") given on the command line; it takes the
    // place of the one the login answer names. Empty: no override.
    static void setServerOverride(std::string hostPort);
    static const std::string& serverOverride();

    // The stream; nullptr until setupStream.
    const std::shared_ptr<XMPPStream>& xmppStream() const { return stream_; }
    void setupStream();
    // When disconnected: the address becomes the current user's lower-cased
    // login name "@" the chat server, resource "kovantoRes", and the stream
    // connects. False (and a log line) when it cannot start; true without
    // doing anything when the stream is not disconnected.
    bool connect();
    // "unavailable" presence, then the stream disconnects.
    void disconnect();

    // How often the session was told to disconnect (for tests).
    int disconnectCount() const { return disconnectCount_; }

  private:
    std::shared_ptr<XMPPStream> stream_;
    int disconnectCount_ = 0;
};

}  // namespace kv
