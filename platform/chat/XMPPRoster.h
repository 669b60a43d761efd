// The roster: fetched after authentication, kept in the chat store, updated
// by the server's pushes (each answered with a result; "remove" deletes the
// item). Presence subscription requests from contacts already in the roster
// are accepted on their own when `autoAcceptKnownPresenceSubscriptionRequests`
// is set; the others reach the delegates. Contacts' resources are tracked
// from their presences. A new member's login clears the previous roster.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatStore.h"
#include "chat/XMPPStream.h"

namespace kv {

class XMPPRosterDelegate {
  public:
    virtual ~XMPPRosterDelegate() = default;
    virtual void xmppRosterDidReceivePresenceSubscriptionRequest(const XMLElement&) {}
    virtual void xmppRosterDidReceiveRosterPush(const XMLElement&) {}
    virtual void xmppRosterDidReceiveRosterItem(const XMLElement&) {}
    virtual void xmppRosterDidBeginPopulating() {}
    virtual void xmppRosterDidEndPopulating() {}
};

class XMPPRoster : public XMPPModule {
  public:
    explicit XMPPRoster(std::shared_ptr<ChatStore> store) : store_(std::move(store)) {}
    ~XMPPRoster() override;

    bool autoFetchRoster = true;
    bool autoAcceptKnownPresenceSubscriptionRequests = true;

    void addDelegate(const std::shared_ptr<XMPPRosterDelegate>& delegate) { delegates_.push_back(delegate); }
    void removeDelegate(const XMPPRosterDelegate* delegate);

    void fetchRoster();
    // Asks the server to remove the contact (and so both subscriptions).
    void removeUser(const std::string& jid);
    void acceptPresenceSubscriptionRequestFrom(const std::string& jid, bool andAddToRoster);
    void rejectPresenceSubscriptionRequestFrom(const std::string& jid);

    const std::shared_ptr<ChatStore>& storage() const { return store_; }
    // The member the roster belongs to (bare address of the stream).
    std::string owner() const;
    bool isPopulating() const { return populating_; }

    // Clears the store's items and resources for this stream's member.
    void clearAllUsersAndResources();

    void xmppStreamDidAuthenticate(XMPPStream&) override;
    bool xmppStreamDidReceiveIQ(XMPPStream&, const XMLElement&) override;
    void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement&) override;
    void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) override;

  private:
    template <class F>
    void tell(F fn);
    void storeItem(const XMLElement& item);
    std::shared_ptr<ChatStore> store_;
    std::vector<std::weak_ptr<XMPPRosterDelegate>> delegates_;
    bool populating_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kv
