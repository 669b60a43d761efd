/*
 * Watches for a silent connection with one timer on the main run loop. Authentication starts it;
 * `check` then waits out the remaining idle time, sends a ping or reports a time-out, and
 * schedules itself again. A non-empty `pendingId_` means that a ping is in flight.
 */
#include "chat/XMPPAutoPing.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

namespace kv {

// The timer's closure holds a plain `this`, so it must not outlive the module.
XMPPAutoPing::~XMPPAutoPing() { RunLoop::main().cancelPerforms(this); }

void XMPPAutoPing::removeDelegate(const XMPPAutoPingDelegate* delegate) {
    std::erase_if(delegates_, [&](const auto& w) {
        auto d = w.lock();
        return !d || d.get() == delegate;
    });
}

template <class F>
void XMPPAutoPing::tell(F fn) {
    // Iterates over a copy, so a delegate may add or remove delegates while it is being told.
    const auto delegates = delegates_;
    for (const auto& w : delegates)
        if (auto d = w.lock()) fn(*d);
}

void XMPPAutoPing::deactivate() {
    RunLoop::main().cancelPerforms(this);
    XMPPModule::deactivate();
}

void XMPPAutoPing::xmppStreamDidAuthenticate(XMPPStream&) {
    pendingId_.clear();
    scheduleCheck(pingInterval);
}

void XMPPAutoPing::xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) {
    RunLoop::main().cancelPerforms(this);
    pendingId_.clear();
}

void XMPPAutoPing::scheduleCheck(double delay) {
    // Cancelling first keeps at most one check pending.
    RunLoop::main().cancelPerforms(this);
    RunLoop::main().performAfter(std::max(delay, 0.001), [this] { check(); }, this);
}

void XMPPAutoPing::check() {
    if (!stream_ || !stream_->isAuthenticated()) return;
    const double now = currentClock().now();
    if (!pendingId_.empty()) {
        if (now - pingSentAt_ >= pingTimeout) {
            pendingId_.clear();
            tell([](XMPPAutoPingDelegate& d) { d.xmppAutoPingDidTimeout(); });
            // The delegate may have disconnected the stream during the call above.
            if (stream_ && stream_->isAuthenticated()) scheduleCheck(pingInterval);
        } else {
            scheduleCheck(pingSentAt_ + pingTimeout - now);
        }
        return;
    }
    // With the defaults, data last received at 130 makes a check at 160 find 30 idle seconds and
    // wait 30 more.
    const double idle = now - std::max(stream_->lastReceiveTime(), pingSentAt_);
    if (idle < pingInterval) {
        scheduleCheck(pingInterval - idle);
        return;
    }
    auto ping = iqOfType("get", stream_->myJID ? stream_->myJID->domain() : "", generateStanzaId());
    ping->addChild("ping", "urn:xmpp:ping");
    pendingId_ = *ping->attribute("id");
    pingSentAt_ = now;
    const std::string id = pendingId_;
    std::weak_ptr<bool> alive = alive_;
    stream_->sendIQ(ping, [this, id, alive](XMLElementPtr answer) {
        // `alive` is tested first, before a member is touched. The id test drops an answer that
        // arrives after its time-out or a reconnect.
        if (alive.expired() || !answer || pendingId_ != id) return;
        pendingId_.clear();
        tell([](XMPPAutoPingDelegate& d) { d.xmppAutoPingDidReceivePong(); });
        scheduleCheck(pingInterval);
    });
    tell([](XMPPAutoPingDelegate& d) { d.xmppAutoPingDidSendPing(); });
    scheduleCheck(pingTimeout);
}

}  // namespace kv
