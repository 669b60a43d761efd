// Pings the server when nothing has arrived for `pingInterval` seconds and
// reports a time-out when no answer comes within `pingTimeout`. Both run on
// the run loop's clock. The module does not disconnect by itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/XMPPStream.h"

namespace kv {

class XMPPAutoPingDelegate {
  public:
    virtual ~XMPPAutoPingDelegate() = default;
    virtual void xmppAutoPingDidSendPing() {}
    virtual void xmppAutoPingDidReceivePong() {}
    virtual void xmppAutoPingDidTimeout() {}
};

class XMPPAutoPing : public XMPPModule {
  public:
    double pingInterval = 60.0;
    double pingTimeout = 10.0;

    ~XMPPAutoPing() override;
    void addDelegate(const std::shared_ptr<XMPPAutoPingDelegate>& delegate) { delegates_.push_back(delegate); }
    void removeDelegate(const XMPPAutoPingDelegate* delegate);

    void xmppStreamDidAuthenticate(XMPPStream&) override;
    void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) override;
    void deactivate() override;

  private:
    void scheduleCheck(double delay);
    void check();
    template <class F>
    void tell(F fn);
    std::vector<std::weak_ptr<XMPPAutoPingDelegate>> delegates_;
    std::string pendingId_;
    double pingSentAt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kv
