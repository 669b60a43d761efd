// Reconnects after an accidental disconnect: tells its delegates, asks them
// whether to reconnect (all must agree), then connects after a delay and
// retries on an interval until connected. A deliberate disconnect stops it.
// Delays run on the run loop's clock.
#pragma once

#include <memory>
#include <vector>

#include "chat/XMPPStream.h"

namespace kv {

class XMPPReconnectDelegate {
  public:
    virtual ~XMPPReconnectDelegate() = default;
    virtual void xmppReconnectDidDetectAccidentalDisconnect(XMPPStream&) {}
    virtual bool xmppReconnectShouldAttemptAutoReconnect(XMPPStream&) { return true; }
};

class XMPPReconnect : public XMPPModule {
  public:
    double reconnectDelay = 2.0;
    double reconnectTimerInterval = 20.0;
    bool autoReconnect = true;

    ~XMPPReconnect() override;
    void addDelegate(const std::shared_ptr<XMPPReconnectDelegate>& delegate) { delegates_.push_back(delegate); }
    void removeDelegate(const XMPPReconnectDelegate* delegate);

    // Connects now when the stream is disconnected (also after a deliberate disconnect).
    void manualStart();
    // Stops pending attempts.
    void stop();
    bool isScheduled() const { return scheduled_; }

    void xmppStreamDidAuthenticate(XMPPStream&) override;
    void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) override;
    void deactivate() override;

  private:
    void schedule(double delay);
    void attempt();
    std::vector<std::weak_ptr<XMPPReconnectDelegate>> delegates_;
    bool scheduled_ = false;
    bool reconnecting_ = false;
};

}  // namespace kv
