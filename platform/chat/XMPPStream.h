// The member's chat stream: connect, STARTTLS, SASL PLAIN (or the older
// "jabber:iq:auth" over TLS), resource binding, then stanzas both ways.
// All of it runs on the main thread; only the socket has a worker thread.
//
// Delivery: a message or presence counts as sent once the server has
// answered something sent after it on the same stream (the stream sends a
// ping behind each batch). Stanzas sent while not authenticated, and every
// one still unconfirmed when the stream drops, get the failed-to-send
// callback instead. Nothing is resent by itself.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chat/ChatSocket.h"
#include "chat/Jid.h"
#include "chat/XMLElement.h"
#include "chat/XMPPParser.h"
#include "foundation/Error.h"

namespace kv {

class XMPPStream;

inline constexpr const char* kXMPPStreamErrorDomain = "XMPPStreamErrorDomain";

// Every callback runs on the main queue. Default: nothing.
class XMPPStreamDelegate {
  public:
    virtual ~XMPPStreamDelegate() = default;
    virtual void xmppStreamSocketDidConnect(XMPPStream&) {}
    // Before the TLS handshake: the delegate may adjust the settings.
    virtual void xmppStreamWillSecure(XMPPStream&, TLSSettings&) {}
    virtual void xmppStreamDidSecure(XMPPStream&) {}
    // The stream is ready to authenticate.
    virtual void xmppStreamDidConnect(XMPPStream&) {}
    virtual void xmppStreamDidAuthenticate(XMPPStream&) {}
    virtual void xmppStreamDidNotAuthenticate(XMPPStream&, const XMLElement&) {}
    // True when the delegate handled the iq (it then answers it itself).
    virtual bool xmppStreamDidReceiveIQ(XMPPStream&, const XMLElement&) { return false; }
    virtual void xmppStreamDidReceiveMessage(XMPPStream&, const XMLElement&) {}
    // The messages that came in one read of the socket, one after another
    // with nothing else between them, in stream order. A delegate that can
    // handle them together (one transaction for a burst) takes them here; by
    // default each goes to xmppStreamDidReceiveMessage.
    virtual void xmppStreamDidReceiveMessages(XMPPStream& stream, std::span<const XMLElementPtr> messages) {
        for (const auto& m : messages) xmppStreamDidReceiveMessage(stream, *m);
    }
    virtual void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement&) {}
    virtual void xmppStreamDidReceiveError(XMPPStream&, const XMLElement&) {}
    virtual void xmppStreamDidSendMessage(XMPPStream&, const XMLElement&) {}
    virtual void xmppStreamDidSendPresence(XMPPStream&, const XMLElement&) {}
    virtual void xmppStreamDidFailToSendMessage(XMPPStream&, const XMLElement&, const Error&) {}
    virtual void xmppStreamDidFailToSendPresence(XMPPStream&, const XMLElement&, const Error&) {}
    virtual void xmppStreamDidFailToSendIQ(XMPPStream&, const XMLElement&, const Error&) {}
    virtual void xmppStreamConnectDidTimeout(XMPPStream&) {}
    // Error: none after a deliberate disconnect.
    virtual void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) {}
};

// A module (roster, reconnect, ping, ...) sees every event before the
// stream's delegates and may add to outgoing presences.
class XMPPModule : public XMPPStreamDelegate {
  public:
    virtual void willSendPresence(XMPPStream&, XMLElement&) {}
    XMPPStream* xmppStream() const { return stream_; }
    virtual bool activate(XMPPStream& stream);
    virtual void deactivate();

  protected:
    friend class XMPPStream;
    XMPPStream* stream_ = nullptr;
};

class XMPPStream : public std::enable_shared_from_this<XMPPStream> {
  public:
    enum class State { Disconnected, Connecting, Connected, Authenticating, Authenticated };

    static std::shared_ptr<XMPPStream> make();
    ~XMPPStream();

    // Where and who.
    std::string hostName;
    int hostPort = 5222;
    std::optional<XMPPJID> myJID;
    void setMyJID(const std::string& jid);
    // Trust store of the TLS check (PEM file); empty: the system's.
    std::string trustStoreFile;
    // Never choose DIGEST-MD5; PLAIN when offered, else the older
    // "jabber:iq:auth". The digest mechanism is not built, so this only
    // states the choice.
    bool disableDigestMD5Authentication = false;
    // Background sockets are not kept: the flag exists for the setting.
    bool enableBackgroundingOnSocket = false;

    State state() const { return state_; }
    bool isDisconnected() const { return state_ == State::Disconnected; }
    bool isConnecting() const { return state_ == State::Connecting; }
    bool isConnected() const { return state_ >= State::Connected; }
    bool isAuthenticating() const { return state_ == State::Authenticating; }
    bool isAuthenticated() const { return state_ == State::Authenticated; }
    bool isSecure() const { return secure_; }

    // Connects (timeout < 0: none). Fails when not disconnected or when the
    // address or host is missing.
    Status connectWithTimeout(double seconds);
    // Starts authenticating; fails unless connected. The outcome comes as
    // didAuthenticate or didNotAuthenticate, exactly once. On a stream that
    // is not encrypted nothing is sent and didNotAuthenticate follows.
    Status authenticateWithPassword(const std::string& password);
    // Deliberate: the queued stanzas and the stream end are written, then
    // the connection closes; no reconnect follows.
    void disconnect();
    // Deliberate, after the unavailable presence.
    void disconnectAfterSending();

    void sendElement(const XMLElementPtr& element);
    // An iq whose answer (result or error) goes to `done`, exactly once: also
    // with none when the stream drops first.
    void sendIQ(const XMLElementPtr& iq, std::function<void(XMLElementPtr)> done);

    // Delegates are held weakly; each is called on the main queue.
    void addDelegate(const std::shared_ptr<XMPPStreamDelegate>& delegate);
    void removeDelegate(const XMPPStreamDelegate* delegate);

    // Modules (held by their owners) are told first.
    void registerModule(XMPPModule* module);
    void unregisterModule(XMPPModule* module);

    // True when the last disconnect was asked for.
    bool wasDeliberateDisconnect() const { return deliberate_; }
    // When bytes last arrived (clock time), for the ping module.
    double lastReceiveTime() const { return lastReceive_; }
    // The server's stream features of the current stream.
    XMLElementPtr streamFeatures() const { return features_; }

    // For a process that plays the server itself (the chat session's fuzz
    // target): the stream as a completed login on a secure connection leaves
    // it, without a socket (what it sends goes nowhere), and the bytes the
    // connection would read. A new server stream begins at the next bytes.
    void assumeAuthenticatedWithoutSocket();
    void receive(std::string bytes) { onBytes(std::move(bytes)); }

    // Counts for tests: connection attempts and authentications started.
    int connectCount() const { return connectCount_; }
    int authenticateCount() const { return authenticateCount_; }

  private:
    XMPPStream() = default;
    template <class F>
    void notify(F fn);
    // A new stream in `state`: late work of the one before is void.
    void beginStream(State state, bool secure);
    void sendRaw(std::string bytes);
    void openStream();
    void onSocketConnected();
    void onBytes(std::string bytes);
    void onSecured(Status status);
    void onClosed(std::optional<Error> error);
    void handle(const XMPPParserEvent& event);
    void handleFeatures(const XMLElementPtr& features);
    void handleStanza(const XMLElementPtr& element);
    void handleAuthStep(const XMLElementPtr& element);
    void startBind();
    void finishAuthentication();
    void authenticationFailed(const XMLElementPtr& why);
    void scheduleAck();
    void acknowledge(std::uint64_t upTo);
    void failUnacknowledged(const Error& error);
    void teardown(std::optional<Error> error);
    void answerServiceUnavailable(const XMLElement& iq);

    enum class Auth { None, StartTLS, Plain, LegacyFields, LegacySet, Restarting, Bind, Session };

    State state_ = State::Disconnected;
    Auth auth_ = Auth::None;
    bool secure_ = false;
    bool deliberate_ = false;
    std::string password_;
    XMLElementPtr features_;
    std::shared_ptr<ChatSocket> socket_;
    XMPPParser parser_;
    double lastReceive_ = 0;
    int connectCount_ = 0;
    int authenticateCount_ = 0;
    std::uint64_t generation_ = 0;  // tells a dropped connection's late work apart

    struct Pending {
        std::uint64_t seq;
        XMLElementPtr element;
    };
    std::deque<Pending> unacknowledged_;
    std::uint64_t nextSeq_ = 0;
    bool ackScheduled_ = false;
    bool ackInFlight_ = false;
    std::map<std::string, std::function<void(XMLElementPtr)>> iqWaiters_;

    std::vector<std::weak_ptr<XMPPStreamDelegate>> delegates_;
    std::vector<XMPPModule*> modules_;
};

Error xmppError(long code, std::string message);

}  // namespace kv
