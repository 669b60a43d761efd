/*
 * Runs the client side of a chat connection, from the socket through TLS, login and resource
 * binding to the exchange of stanzas. Bytes enter at onBytes(), and parsed elements are routed by
 * namespace to feature handling, the TLS and login steps, or stanza handling. state_ is the
 * overall phase, auth_ the step awaited within it, and generation_ changes when a connection
 * starts or ends, so late callbacks can tell they are stale. Answers to requests find their
 * handler by id in iqWaiters_. Closing, errors and timeouts all end in teardown(), which fails
 * pending work before reporting the disconnect.
 */
#include "chat/XMPPStream.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/Crypto.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace kv {

namespace {

constexpr const char* kStreamsNs = "http://etherx.jabber.org/streams";
constexpr const char* kTlsNs = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr const char* kSaslNs = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char* kBindNs = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char* kSessionNs = "urn:ietf:params:xml:ns:xmpp-session";
constexpr const char* kStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

// Builds a failure in the shape a server sends, so delegates read local and remote refusals the
// same way.
XMLElementPtr failureOf(const std::string& condition) {
    auto f = XMLElement::elementWithName("failure", kSaslNs);
    f->addChild(condition, kSaslNs);
    return f;
}

}  // namespace

Error xmppError(long code, std::string message) { return Error(kXMPPStreamErrorDomain, code, std::move(message)); }

// A module serves one stream at a time: while attached, a second call returns false and changes
// nothing. The stream keeps only a raw pointer, so the module must be detached before it is
// destroyed.
bool XMPPModule::activate(XMPPStream& stream) {
    if (stream_) return false;
    stream_ = &stream;
    stream.registerModule(this);
    return true;
}

void XMPPModule::deactivate() {
    if (stream_) stream_->unregisterModule(this);
    stream_ = nullptr;
}

std::shared_ptr<XMPPStream> XMPPStream::make() { return std::shared_ptr<XMPPStream>(new XMPPStream()); }

XMPPStream::~XMPPStream() {
    if (socket_) socket_->close();
    // Modules point back at the stream without owning it; clearing the pointer lets them see that
    // it is gone.
    for (auto* m : modules_) m->stream_ = nullptr;
}

// An unparsable address leaves myJID empty, and connectWithTimeout() then refuses with code 2.
void XMPPStream::setMyJID(const std::string& jid) { myJID = XMPPJID::jidWithString(jid); }

void XMPPStream::addDelegate(const std::shared_ptr<XMPPStreamDelegate>& delegate) {
    // Removing first keeps a delegate from being listed, and called, twice; it also drops expired
    // entries.
    removeDelegate(delegate.get());
    delegates_.push_back(delegate);
}

void XMPPStream::removeDelegate(const XMPPStreamDelegate* delegate) {
    std::erase_if(delegates_, [&](const std::weak_ptr<XMPPStreamDelegate>& w) {
        auto d = w.lock();
        return !d || d.get() == delegate;
    });
}

void XMPPStream::registerModule(XMPPModule* module) {
    if (std::find(modules_.begin(), modules_.end(), module) == modules_.end()) modules_.push_back(module);
}

void XMPPStream::unregisterModule(XMPPModule* module) { std::erase(modules_, module); }

// Calls fn on the modules first, then on the delegates, so modules have reacted by the time the
// delegates hear of an event. The stream must be owned by a shared_ptr, as make() arranges,
// because shared_from_this() is used here.
template <class F>
void XMPPStream::notify(F fn) {
    // Copies: a callback may add or remove delegates, or drop the connection.
    auto keep = shared_from_this();
    const auto modules = modules_;
    // The copy holds raw pointers, so each module is looked up in the live list before use: an
    // earlier callback may have detached and destroyed it. Delegates need no such check, since
    // locking the weak pointer shows whether they still exist.
    for (auto* m : modules)
        if (std::find(modules_.begin(), modules_.end(), m) != modules_.end()) fn(*m);
    const auto delegates = delegates_;
    for (const auto& w : delegates)
        if (auto d = w.lock()) fn(*d);
}

Status XMPPStream::connectWithTimeout(double seconds) {
    if (state_ != State::Disconnected)
        return xmppError(1, "Attempting to connect while already connected or connecting.");
    if (!myJID || hostName.empty())
        return xmppError(2, "You must set myJID and the host before calling connect.");
    ++connectCount_;
    // Must come before generation_ is read below, as it advances the number. Callbacks holding the
    // earlier value would all be taken for stale.
    beginStream(State::Connecting, false);
    std::weak_ptr<XMPPStream> weak = shared_from_this();
    const auto gen = generation_;
    // Gives the stream only if it still exists and is still on this connection. An event from a
    // socket that was closed and replaced is therefore dropped instead of disturbing the new one.
    auto alive = [weak, gen]() -> std::shared_ptr<XMPPStream> {
        auto s = weak.lock();
        return s && s->generation_ == gen ? s : nullptr;
    };
    socket_ = ChatSocket::make({
        [alive] { if (auto s = alive()) s->onSocketConnected(); },
        [alive](std::string bytes) { if (auto s = alive()) s->onBytes(std::move(bytes)); },
        [alive](Status status) { if (auto s = alive()) s->onSecured(status); },
        [alive](std::optional<Error> error) { if (auto s = alive()) s->onClosed(std::move(error)); },
    });
    socket_->connect(hostName, hostPort);
    // A negative value means no limit. The timer is not cancelled on success; it checks the state
    // instead, so the limit covers the socket, TLS and the wait for features, up to the point
    // where the stream is Connected.
    if (seconds >= 0) {
        RunLoop::main().performAfter(seconds, [alive] {
            auto s = alive();
            if (!s || s->state_ != State::Connecting) return;
            s->notify([&](XMPPStreamDelegate& d) { d.xmppStreamConnectDidTimeout(*s); });
            s->teardown(xmppError(3, "The connection timed out."));
        });
    }
    return Status();
}

void XMPPStream::sendRaw(std::string bytes) {
    if (logEnabled(LogLevel::Verbose)) logVerbose("chat SEND: " + bytes);
    if (socket_) socket_->write(std::move(bytes));
}

// Sends a stream header, once the socket connects, again after TLS and again after a successful
// PLAIN login. Each header starts a new XML document from the server, which the old parser would
// reject, hence the reset.
void XMPPStream::openStream() {
    parser_.reset();
    const std::string to = myJID ? myJID->domain() : hostName;
    sendRaw("<?xml version='1.0'?><stream:stream to='" + escapeXML(to) +
            "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
}

void XMPPStream::onSocketConnected() {
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamSocketDidConnect(*this); });
    // The callback above may have disconnected the stream.
    if (state_ == State::Connecting) openStream();
}

namespace {
bool isMessageEvent(const XMPPParserEvent& event) {
    return event.kind == XMPPParserEvent::Kind::Element && event.element && isMessage(*event.element);
}
}  // namespace

// Feeds a chunk to the parser and acts on the completed events in order. For messages A and B, a
// presence, then message C, listeners get A and B in one call, then the presence, then C alone.
// Each callback may end the connection, so the generation is compared again before going on.
void XMPPStream::onBytes(std::string bytes) {
    lastReceive_ = currentClock().now();
    if (logEnabled(LogLevel::Verbose)) logVerbose("chat RECV: " + bytes);
    const auto gen = generation_;
    // Callbacks may release the last outside reference while this loop still uses members.
    auto keep = shared_from_this();
    auto events = parser_.feed(bytes);
    // Messages in a row go to the delegates together, before whatever follows
    // them, so a burst of arrivals can be stored as one.
    std::vector<XMLElementPtr> messages;
    auto deliverMessages = [&] {
        if (messages.empty()) return;
        notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidReceiveMessages(*this, messages); });
        messages.clear();
    };
    for (const auto& event : events) {
        if (generation_ != gen) return;  // dropped on the way
        if (isMessageEvent(event)) {
            messages.push_back(event.element);
            continue;
        }
        deliverMessages();
        if (generation_ != gen) return;
        const bool restarting = auth_ == Auth::Restarting;
        handle(event);
        // A restarted stream has a fresh parser; what the old one still held is void.
        if (!restarting && auth_ == Auth::Restarting) return;
    }
    deliverMessages();
}

void XMPPStream::handle(const XMPPParserEvent& event) {
    switch (event.kind) {
        case XMPPParserEvent::Kind::StreamOpened:
            return;
        case XMPPParserEvent::Kind::StreamClosed:
            return teardown(xmppError(4, "The server closed the stream."));
        case XMPPParserEvent::Kind::Error:
            // Tells the server why before teardown() closes the socket; afterwards nothing could
            // be written.
            sendRaw("<stream:error><not-well-formed xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"
                    "</stream:stream>");
            return teardown(xmppError(5, "not-well-formed: " + event.error));
        case XMPPParserEvent::Kind::Element:
            break;
    }
    const auto& e = event.element;
    if (e->xmlns() == kStreamsNs && e->name() == "features") return handleFeatures(e);
    if (e->xmlns() == kStreamsNs && e->name() == "error") {
        notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidReceiveError(*this, *e); });
        // The first child names the condition: an error holding a conflict element is reported as
        // "conflict".
        std::string condition = e->children().empty() ? "stream error" : e->children().front()->name();
        return teardown(xmppError(6, condition));
    }
    if (e->xmlns() == kTlsNs || e->xmlns() == kSaslNs) return handleAuthStep(e);
    handleStanza(e);
}

// Features arrive after every stream header, and auth_ and state_ tell which one this is. After
// login they lead to binding; on a plain connection that offers TLS they lead to STARTTLS;
// otherwise the stream is ready for a password. They are kept because authenticateWithPassword()
// reads the mechanisms and startBind() the session feature.
void XMPPStream::handleFeatures(const XMLElementPtr& features) {
    features_ = features;
    if (auth_ == Auth::Restarting) return startBind();
    if (state_ != State::Connecting) return;
    if (!secure_ && features->elementForName("starttls", kTlsNs)) {
        auth_ = Auth::StartTLS;
        sendRaw("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        return;
    }
    state_ = State::Connected;
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidConnect(*this); });
}

void XMPPStream::handleAuthStep(const XMLElementPtr& e) {
    if (e->xmlns() == kTlsNs) {
        // A TLS element counts only while one is awaited; a stray one is ignored.
        if (auth_ != Auth::StartTLS) return;
        if (e->name() != "proceed") return teardown(xmppError(7, "The server refused TLS."));
        TLSSettings settings;
        settings.caFile = trustStoreFile;
        // The name is the domain of the member's address, not the host connected to, which may
        // differ.
        settings.peerName = myJID ? myJID->domain() : hostName;
        notify([&](XMPPStreamDelegate& d) { d.xmppStreamWillSecure(*this, settings); });
        // A listener may have disconnected in the callback above, which leaves no socket.
        if (socket_) socket_->startTLS(settings);
        return;
    }
    if (auth_ != Auth::Plain) return;
    if (e->name() == "success") {
        // state_ remains Authenticating: the login is complete only after the restarted stream has
        // bound a resource.
        auth_ = Auth::Restarting;
        openStream();
    } else if (e->name() == "failure") {
        authenticationFailed(e);
    }
}

void XMPPStream::onSecured(Status status) {
    if (!status) return teardown(status.error());
    // Set before openStream(), so that the next features are not answered with another STARTTLS.
    secure_ = true;
    auth_ = Auth::None;
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidSecure(*this); });
    if (state_ == State::Connecting) openStream();
}

// Starts the login and returns at once. The Status covers only a call made in the wrong state; the
// outcome comes through xmppStreamDidAuthenticate or xmppStreamDidNotAuthenticate. PLAIN is
// preferred, with the older query as the fallback.
Status XMPPStream::authenticateWithPassword(const std::string& password) {
    if (state_ != State::Connected) return xmppError(8, "Please wait until the stream is connected.");
    ++authenticateCount_;
    state_ = State::Authenticating;
    std::weak_ptr<XMPPStream> weak = shared_from_this();
    const auto gen = generation_;
    // Posts the failure to the main queue, so the caller has its Status before any delegate is
    // called. It is dropped if the connection has changed or the login has ended by then.
    auto failLater = [weak, gen](std::string condition) {
        dispatch::main([weak, gen, condition] {
            auto s = weak.lock();
            if (s && s->generation_ == gen && s->state_ == State::Authenticating)
                s->authenticationFailed(failureOf(condition));
        });
    };
    // The password never goes over a stream that is not encrypted.
    if (!secure_) {
        failLater("encryption-required");
        return Status();
    }
    std::vector<std::string> mechanisms;
    bool legacy = false;
    if (features_) {
        if (auto m = features_->elementForName("mechanisms", kSaslNs))
            for (const auto& c : m->elementsForName("mechanism")) mechanisms.push_back(c->stringValue());
        legacy = features_->elementForName("auth", "http://jabber.org/features/iq-auth") != nullptr;
    }
    const std::string user = myJID ? myJID->user() : "";
    if (std::find(mechanisms.begin(), mechanisms.end(), "PLAIN") != mechanisms.end()) {
        auth_ = Auth::Plain;
        std::string credentials;
        // PLAIN joins three fields with zero bytes: an authorization identity, left empty here,
        // the user and the password. User "ann" with password "pw" gives 7 bytes, 0 a n n 0 p w,
        // before encoding.
        credentials.push_back('\0');
        credentials += user;
        credentials.push_back('\0');
        credentials += password;
        sendRaw("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" + base64Encode(credentials) +
                "</auth>");
        return Status();
    }
    // The older method is tried when the server advertises it or lists no mechanisms at all. A
    // server offering only SCRAM-SHA-1 without it ends here.
    if (!legacy && !mechanisms.empty()) {
        failLater("invalid-mechanism");
        return Status();
    }
    // The older "jabber:iq:auth": ask for its fields, then send the password.
    auth_ = Auth::LegacyFields;
    auto iq = iqOfType("get", "", generateStanzaId());
    iq->addChild("query", "jabber:iq:auth")->addChild("username")->setStringValue(user);
    const auto id = *iq->attribute("id");
    // The weak pointer guards the raw this. The auth_ check drops an answer that no longer belongs
    // to this step, including the null passed by teardown(), which has already set auth_ to None;
    // the user then hears of a disconnect, not of a wrong password.
    iqWaiters_[id] = [this, weak, user, password](XMLElementPtr answer) {
        auto s = weak.lock();
        if (!s || auth_ != Auth::LegacyFields) return;
        if (!answer || answer->attributeStringValue("type") != "result") return authenticationFailed(failureOf("not-authorized"));
        auth_ = Auth::LegacySet;
        auto set = iqOfType("set", "", generateStanzaId());
        auto q = set->addChild("query", "jabber:iq:auth");
        q->addChild("username")->setStringValue(user);
        q->addChild("password")->setStringValue(password);
        q->addChild("resource")->setStringValue(myJID && !myJID->resource().empty() ? myJID->resource() : "kovanto");
        iqWaiters_[*set->attribute("id")] = [this, weak](XMLElementPtr result) {
            auto s2 = weak.lock();
            if (!s2 || auth_ != Auth::LegacySet) return;
            if (!result || result->attributeStringValue("type") != "result")
                return authenticationFailed(failureOf("not-authorized"));
            finishAuthentication();
        };
        sendRaw(set->XMLString());
    };
    sendRaw(iq->XMLString());
    return Status();
}

// Binds a resource on the restarted stream, then opens a session if the server requires one. Each
// step registers its handler before sending and moves auth_ on, so handlers act only in their own
// step.
void XMPPStream::startBind() {
    auth_ = Auth::Bind;
    auto iq = iqOfType("set", "", generateStanzaId());
    auto bind = iq->addChild("bind", kBindNs);
    if (myJID && !myJID->resource().empty()) bind->addChild("resource")->setStringValue(myJID->resource());
    std::weak_ptr<XMPPStream> weak = shared_from_this();
    iqWaiters_[*iq->attribute("id")] = [this, weak](XMLElementPtr answer) {
        auto s = weak.lock();
        if (!s || auth_ != Auth::Bind) return;
        if (!answer || answer->attributeStringValue("type") != "result")
            return authenticationFailed(failureOf("bind-failed"));
        // The server has the last word on the resource, so its address replaces the one asked for.
        // An answer without a valid address leaves myJID unchanged.
        if (auto b = answer->elementForName("bind", kBindNs))
            if (auto j = b->childText("jid"))
                if (auto jid = XMPPJID::jidWithString(*j)) myJID = jid;
        auto session = features_ ? features_->elementForName("session", kSessionNs) : nullptr;
        // A missing session feature, or one marked optional, means login is complete without the
        // extra round trip.
        if (!session || session->elementForName("optional")) return finishAuthentication();
        auth_ = Auth::Session;
        auto siq = iqOfType("set", "", generateStanzaId());
        siq->addChild("session", kSessionNs);
        iqWaiters_[*siq->attribute("id")] = [this, weak](XMLElementPtr result) {
            auto s2 = weak.lock();
            if (!s2 || auth_ != Auth::Session) return;
            if (!result || result->attributeStringValue("type") != "result")
                return authenticationFailed(failureOf("session-failed"));
            finishAuthentication();
        };
        sendRaw(siq->XMLString());
    };
    sendRaw(iq->XMLString());
}

// Resets the per-connection state. It expects the previous connection to have gone through
// teardown(), since it leaves the socket, waiters and unconfirmed stanzas alone.
void XMPPStream::beginStream(State state, bool secure) {
    ++generation_;
    state_ = state;
    auth_ = Auth::None;
    secure_ = secure;
    deliberate_ = false;
    features_.reset();
    parser_.reset();
}

// Puts the stream in the authenticated state with no socket, so sendRaw() discards what is sent.
// Listeners get no xmppStreamDidAuthenticate call.
void XMPPStream::assumeAuthenticatedWithoutSocket() {
    teardown(std::nullopt);
    beginStream(State::Authenticated, true);
}

void XMPPStream::finishAuthentication() {
    // Changed before the callbacks, because listeners send from them: the roster requests its
    // items there, and sendElement() refuses stanzas in any other state.
    state_ = State::Authenticated;
    auth_ = Auth::None;
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidAuthenticate(*this); });
}

void XMPPStream::authenticationFailed(const XMLElementPtr& why) {
    // Reports a login's failure at most once. Going back to Connected lets the caller try another
    // password on the same connection.
    if (state_ != State::Authenticating) return;
    state_ = State::Connected;
    auth_ = Auth::None;
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidNotAuthenticate(*this, *why); });
}

void XMPPStream::answerServiceUnavailable(const XMLElement& iq) {
    auto answer = iqOfType("error", "", iq.attributeStringValue("id"));
    // The error goes back to whoever asked; without a sender the "to" is left out and the server
    // takes it as its own.
    if (auto from = iq.attribute("from")) answer->addAttribute("to", *from);
    auto error = answer->addChild("error");
    error->addAttribute("type", "cancel");
    error->addChild("service-unavailable", kStanzasNs);
    sendRaw(answer->XMLString());
}

// Routes an IQ answer to its waiter, answers pings directly and hands the rest to the listeners.
void XMPPStream::handleStanza(const XMLElementPtr& e) {
    if (isIQ(*e)) {
        const std::string type = e->attributeStringValue("type");
        if (type == "result" || type == "error") {
            auto it = iqWaiters_.find(e->attributeStringValue("id"));
            if (it != iqWaiters_.end()) {
                // Moved out and erased before the call, because the handler may register new
                // waiters or tear the stream down, both of which change the map.
                auto done = std::move(it->second);
                iqWaiters_.erase(it);
                done(e);
                return;
            }
        }
        if (type == "get" && e->elementForName("ping", "urn:xmpp:ping")) {
            auto answer = iqOfType("result", "", e->attributeStringValue("id"));
            if (auto from = e->attribute("from")) answer->addAttribute("to", *from);
            sendRaw(answer->XMLString());
            return;
        }
        bool handled = false;
        // The call stands before the || so that it is made for each listener even after one has
        // handled the request.
        notify([&](XMPPStreamDelegate& d) { handled = d.xmppStreamDidReceiveIQ(*this, *e) || handled; });
        // A get or set must be answered, so an unclaimed one gets an error. Results and errors
        // never do, which keeps two sides from answering each other forever.
        if (!handled && (type == "get" || type == "set") && state_ != State::Disconnected) answerServiceUnavailable(*e);
        return;
    }
    if (isMessage(*e)) return notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidReceiveMessage(*this, *e); });
    if (isPresence(*e)) return notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidReceivePresence(*this, *e); });
}

void XMPPStream::sendElement(const XMLElementPtr& element) {
    const bool message = isMessage(*element), presence = isPresence(*element);
    // Modules see the presence before it is turned into text, also when it is then refused below.
    if (presence)
        for (auto* m : modules_) m->willSendPresence(*this, *element);
    if (message || presence || isIQ(*element)) {
        // The refusal is posted, not delivered from inside this call, so callers need not expect a
        // callback while still sending. Elements other than stanzas skip this check.
        if (state_ != State::Authenticated) {
            std::weak_ptr<XMPPStream> weak = shared_from_this();
            dispatch::main([weak, element, message, presence] {
                auto s = weak.lock();
                if (!s) return;
                const Error error = xmppError(9, "The stream is not authenticated.");
                s->notify([&](XMPPStreamDelegate& d) {
                    if (message) d.xmppStreamDidFailToSendMessage(*s, *element, error);
                    else if (presence) d.xmppStreamDidFailToSendPresence(*s, *element, error);
                    else d.xmppStreamDidFailToSendIQ(*s, *element, error);
                });
            });
            return;
        }
    }
    sendRaw(element->XMLString());
    if (message || presence) {
        // Written does not mean delivered: messages and presences wait here until a ping sent
        // after them is answered. IQs are left out, since they have answers of their own.
        unacknowledged_.push_back({++nextSeq_, element});
        scheduleAck();
    }
}

// Sends a request and calls done with its answer, or with null when the stream is not
// authenticated or goes down first. Without done, the answer goes to the listeners like any other
// IQ.
void XMPPStream::sendIQ(const XMLElementPtr& iq, std::function<void(XMLElementPtr)> done) {
    if (!iq->attribute("id")) iq->addAttribute("id", generateStanzaId());
    if (state_ != State::Authenticated) {
        sendElement(iq);  // reports the failure
        dispatch::main([done] { if (done) done(nullptr); });
        return;
    }
    // Registered before sending, so the answer cannot arrive without a waiter.
    if (done) iqWaiters_[*iq->attribute("id")] = std::move(done);
    sendElement(iq);
}

// Asks for confirmation with a ping, relying on the server handling stanzas in order: its answer
// shows that everything sent earlier was read. At most one ping is scheduled or in flight.
void XMPPStream::scheduleAck() {
    if (ackScheduled_ || ackInFlight_) return;
    ackScheduled_ = true;
    std::weak_ptr<XMPPStream> weak = shared_from_this();
    const auto gen = generation_;
    // One ping behind everything sent in this turn of the loop.
    dispatch::main([weak, gen] {
        auto s = weak.lock();
        // The flag is left alone here: teardown() has already cleared it, and by now it may belong
        // to a newer connection.
        if (!s || s->generation_ != gen) return;
        s->ackScheduled_ = false;
        if (s->unacknowledged_.empty() || s->state_ != State::Authenticated) return;
        s->ackInFlight_ = true;
        // Marks what this ping covers. With 1 to 3 sent before it and 4 while it is under way, the
        // answer confirms 1 to 3, and a second ping follows for 4.
        const auto upTo = s->nextSeq_;
        auto ping = iqOfType("get", s->myJID ? s->myJID->domain() : "", generateStanzaId());
        ping->addChild("ping", "urn:xmpp:ping");
        s->iqWaiters_[*ping->attribute("id")] = [weak, upTo](XMLElementPtr answer) {
            auto s2 = weak.lock();
            if (!s2) return;
            s2->ackInFlight_ = false;
            if (!answer) return;  // dropped: the unconfirmed ones fail with the stream
            s2->acknowledge(upTo);
            if (!s2->unacknowledged_.empty()) s2->scheduleAck();
        };
        s->sendRaw(ping->XMLString());
    });
}

void XMPPStream::acknowledge(std::uint64_t upTo) {
    while (!unacknowledged_.empty() && unacknowledged_.front().seq <= upTo) {
        // Taken off the queue before the callback. If a listener disconnects there,
        // failUnacknowledged() must not report the same stanza as failed too.
        auto element = unacknowledged_.front().element;
        unacknowledged_.pop_front();
        const bool message = isMessage(*element);
        notify([&](XMPPStreamDelegate& d) {
            if (message) d.xmppStreamDidSendMessage(*this, *element);
            else d.xmppStreamDidSendPresence(*this, *element);
        });
    }
}

void XMPPStream::failUnacknowledged(const Error& error) {
    // Emptied first, so callbacks that reach the queue again find none of these entries.
    auto pending = std::move(unacknowledged_);
    unacknowledged_.clear();
    for (const auto& p : pending) {
        const bool message = isMessage(*p.element);
        notify([&](XMPPStreamDelegate& d) {
            if (message) d.xmppStreamDidFailToSendMessage(*this, *p.element, error);
            else d.xmppStreamDidFailToSendPresence(*this, *p.element, error);
        });
    }
}

void XMPPStream::onClosed(std::optional<Error> error) {
    teardown(error ? std::move(error) : std::optional<Error>(xmppError(7, "The connection was closed.")));
}

// Ends the connection once; a repeated or nested call finds the state Disconnected and returns.
// All state is reset before any callback runs, so listeners see a stream that is already down and
// may connect again.
void XMPPStream::teardown(std::optional<Error> error) {
    if (state_ == State::Disconnected) return;
    auto keep = shared_from_this();
    // Makes the socket's remaining callbacks, the connect timer and posted work stale before the
    // socket is closed.
    ++generation_;
    if (socket_) {
        socket_->close();
        socket_.reset();
    }
    state_ = State::Disconnected;
    auth_ = Auth::None;
    secure_ = false;
    ackScheduled_ = false;
    ackInFlight_ = false;
    failUnacknowledged(error.value_or(xmppError(10, "The stream was disconnected.")));
    auto waiters = std::move(iqWaiters_);
    iqWaiters_.clear();
    // Null tells each waiter that no answer will come, so callers such as the roster fetch can
    // finish their work.
    for (auto& [id, done] : waiters) done(nullptr);
    notify([&](XMPPStreamDelegate& d) { d.xmppStreamDidDisconnect(*this, error); });
}

void XMPPStream::disconnect() {
    if (state_ == State::Disconnected) return;
    // Set before teardown(), whose last callback reaches listeners such as the reconnect module
    // that treat a deliberate disconnect differently.
    deliberate_ = true;
    sendRaw("</stream:stream>");
    teardown(std::nullopt);
}

void XMPPStream::disconnectAfterSending() { disconnect(); }

}  // namespace kv
