// A chat stream for tests with a delegate that records every callback, and
// waits on the main run loop (real time bounded, for the socket's worker).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/XMPPStream.h"

namespace kv::test {

class RecordingStreamDelegate : public XMPPStreamDelegate {
  public:
    std::vector<std::string> events;  // "connect", "secure", "auth", "noauth", "disconnect", ...
    std::vector<XMLElementPtr> messages, presences, iqs, sent, failed, notAuthenticated;
    std::optional<Error> lastDisconnectError;
    bool answerIQs = false;

    int count(const std::string& event) const;

    void xmppStreamDidSecure(XMPPStream&) override { events.push_back("secure"); }
    void xmppStreamDidConnect(XMPPStream&) override { events.push_back("connect"); }
    void xmppStreamDidAuthenticate(XMPPStream&) override { events.push_back("auth"); }
    void xmppStreamDidNotAuthenticate(XMPPStream&, const XMLElement& e) override {
        events.push_back("noauth");
        notAuthenticated.push_back(e.copy());
    }
    bool xmppStreamDidReceiveIQ(XMPPStream&, const XMLElement& e) override {
        iqs.push_back(e.copy());
        return answerIQs;
    }
    void xmppStreamDidReceiveMessage(XMPPStream&, const XMLElement& e) override { messages.push_back(e.copy()); }
    void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement& e) override { presences.push_back(e.copy()); }
    void xmppStreamDidSendMessage(XMPPStream&, const XMLElement& e) override { sent.push_back(e.copy()); }
    void xmppStreamDidSendPresence(XMPPStream&, const XMLElement& e) override { sent.push_back(e.copy()); }
    void xmppStreamDidFailToSendMessage(XMPPStream&, const XMLElement& e, const Error&) override {
        failed.push_back(e.copy());
    }
    void xmppStreamDidFailToSendPresence(XMPPStream&, const XMLElement& e, const Error&) override {
        failed.push_back(e.copy());
    }
    void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>& error) override {
        events.push_back("disconnect");
        lastDisconnectError = error;
    }
};

struct ChatTestClient {
    std::shared_ptr<XMPPStream> stream = XMPPStream::make();
    std::shared_ptr<RecordingStreamDelegate> recorder = std::make_shared<RecordingStreamDelegate>();

    ChatTestClient(const std::string& jid, const std::string& host, int port, const std::string& caFile);
    // Connects and, when `password` is given, authenticates and goes online.
    // True once authenticated (or connected, without a password).
    bool login(const std::optional<std::string>& password, bool online = true);
    bool waitFor(const std::function<bool()>& predicate, double seconds = 10);
    // Sends a chat message and waits until the stream confirms it.
    bool sendAndConfirm(const std::string& to, const std::string& body);
};

}  // namespace kv::test
