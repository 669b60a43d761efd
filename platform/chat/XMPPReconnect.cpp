/*
 * Drives automatic reconnection from the stream's callbacks and one run-loop timer. A disconnect
 * leads to schedule(), whose timer runs attempt(), and a failed attempt comes back as another
 * disconnect until authentication calls stop(). The reconnecting_ flag tells such a failure from a
 * first accidental disconnect, and so picks the retry interval over the initial delay.
 */
#include "chat/XMPPReconnect.h"

#include "foundation/RunLoop.h"

namespace kv {

XMPPReconnect::~XMPPReconnect() { RunLoop::main().cancelPerforms(this); }

void XMPPReconnect::removeDelegate(const XMPPReconnectDelegate* delegate) {
    std::erase_if(delegates_, [&](const auto& w) {
        auto d = w.lock();
        return !d || d.get() == delegate;
    });
}

void XMPPReconnect::deactivate() {
    stop();
    XMPPModule::deactivate();
}

void XMPPReconnect::stop() {
    RunLoop::main().cancelPerforms(this);
    scheduled_ = false;
    reconnecting_ = false;
}

void XMPPReconnect::manualStart() {
    stop();
    if (stream_ && stream_->isDisconnected()) {
        reconnecting_ = true;
        (void)stream_->connectWithTimeout(-1);
    }
}

void XMPPReconnect::schedule(double delay) {
    // Replaces a pending timer, so repeated calls never queue two attempts.
    RunLoop::main().cancelPerforms(this);
    scheduled_ = true;
    RunLoop::main().performAfter(delay, [this] { attempt(); }, this);
}

void XMPPReconnect::attempt() {
    scheduled_ = false;
    if (!stream_ || !stream_->isDisconnected()) return;
    const auto delegates = delegates_;
    for (const auto& w : delegates)
        if (auto d = w.lock(); d && !d->xmppReconnectShouldAttemptAutoReconnect(*stream_)) {
            // Not now: ask again after the interval.
            schedule(reconnectTimerInterval);
            return;
        }
    // Stays set until stop(), so a connection lost before authentication counts as a failed
    // attempt: with the defaults, the first try comes after 2 s and the next 20 s after each
    // failure.
    reconnecting_ = true;
    if (!stream_->connectWithTimeout(-1)) schedule(reconnectTimerInterval);
}

void XMPPReconnect::xmppStreamDidAuthenticate(XMPPStream&) { stop(); }

void XMPPReconnect::xmppStreamDidDisconnect(XMPPStream& stream, const std::optional<Error>&) {
    if (stream.wasDeliberateDisconnect()) {
        stop();
        return;
    }
    if (!autoReconnect) return;
    if (reconnecting_) {
        // An attempt failed: try again after the interval.
        schedule(reconnectTimerInterval);
        return;
    }
    const auto delegates = delegates_;
    for (const auto& w : delegates)
        if (auto d = w.lock()) d->xmppReconnectDidDetectAccidentalDisconnect(stream);
    // A delegate may have connected or disconnected the stream in its callback.
    if (stream_ && stream_->isDisconnected() && !stream_->wasDeliberateDisconnect()) schedule(reconnectDelay);
}

}  // namespace kv
