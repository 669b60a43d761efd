/*
 * Keeps the stored contact list in step with the server for the member logged in on the stream.
 * Authentication first settles whose data the store holds, then requests the full list; its answer
 * and later pushes both pass item by item through storeItem() and on to the delegates. Presences
 * take a separate path, either to subscription handling or to the per-contact resources. Store
 * calls are keyed by owner(), so they depend on the stream's current address.
 */
#include "chat/XMPPRoster.h"

namespace kv {

namespace {
constexpr const char* kRosterNs = "jabber:iq:roster";
}

XMPPRoster::~XMPPRoster() = default;

void XMPPRoster::removeDelegate(const XMPPRosterDelegate* delegate) {
    std::erase_if(delegates_, [&](const auto& w) {
        auto d = w.lock();
        return !d || d.get() == delegate;
    });
}

// Works on a copy of the list, because a delegate may add or remove delegates from inside its
// callback.
template <class F>
void XMPPRoster::tell(F fn) {
    const auto delegates = delegates_;
    for (const auto& w : delegates)
        if (auto d = w.lock()) fn(*d);
}

std::string XMPPRoster::owner() const {
    return stream_ && stream_->myJID ? stream_->myJID->bare() : std::string();
}

void XMPPRoster::clearAllUsersAndResources() {
    if (!store_) return;
    const std::string me = owner();
    // Without a stream or address there is no owner, and so nothing to clear.
    if (!me.empty()) store_->clearRoster(me);
}

void XMPPRoster::storeItem(const XMLElement& item) {
    // An item without a valid address is skipped here, though callers still pass it to the
    // delegates.
    auto jid = XMPPJID::jidWithString(item.attributeStringValue("jid"));
    if (!jid || !store_) return;
    if (item.attributeStringValue("subscription") == "remove") {
        store_->removeRosterItem(owner(), jid->bare());
        return;
    }
    RosterItem r{jid->bare(), item.attributeStringValue("name"), item.attributeStringValue("subscription"),
                 item.attributeStringValue("ask"), {}};
    for (const auto& g : item.elementsForName("group")) r.groups.push_back(g->stringValue());
    store_->putRosterItem(owner(), r);
}

void XMPPRoster::xmppStreamDidAuthenticate(XMPPStream&) {
    // Another member on this device: the previous member's contacts must not
    // be auto-accepted or shown for this one.
    if (store_) {
        const std::string me = owner();
        const std::string previous = store_->rosterOwner();
        // Runs before the new owner is recorded, while the old name is still known. On a first
        // login the previous owner is empty and nothing is cleared.
        if (!previous.empty() && previous != me) store_->clearRoster(previous);
        store_->setRosterOwner(me);
    }
    if (autoFetchRoster) fetchRoster();
}

void XMPPRoster::fetchRoster() {
    if (!stream_ || !stream_->isAuthenticated()) return;
    auto iq = iqOfType("get", "", generateStanzaId());
    iq->addChild("query", kRosterNs);
    // The stream may hold the answer handler longer than this object lives. The handler's weak
    // copy of alive_ expires with the roster, so it returns before touching the captured this.
    std::weak_ptr<bool> alive = alive_;
    populating_ = true;
    tell([](XMPPRosterDelegate& d) { d.xmppRosterDidBeginPopulating(); });
    stream_->sendIQ(iq, [this, alive](XMLElementPtr answer) {
        if (alive.expired()) return;
        if (answer && answer->attributeStringValue("type") == "result") {
            // The answer is the complete list, so old items go first; otherwise contacts removed
            // while offline would remain. A failed or null answer skips this and keeps the stored
            // roster, but population still ends below.
            if (store_) store_->clearRoster(owner());
            if (auto q = answer->elementForName("query", kRosterNs))
                for (const auto& item : q->elementsForName("item")) {
                    storeItem(*item);
                    tell([&](XMPPRosterDelegate& d) { d.xmppRosterDidReceiveRosterItem(*item); });
                }
        }
        populating_ = false;
        tell([](XMPPRosterDelegate& d) { d.xmppRosterDidEndPopulating(); });
    });
}

bool XMPPRoster::xmppStreamDidReceiveIQ(XMPPStream& stream, const XMLElement& iq) {
    auto q = iq.elementForName("query", kRosterNs);
    if (!q || iq.attributeStringValue("type") != "set") return false;
    // Pushes come only from the server or the member's own account.
    if (auto from = iq.attribute("from"); from && !from->empty() && bareJidString(*from) != owner()) return false;
    // The result carries the push's own id, which is how the server matches it to its request.
    auto answer = iqOfType("result", "", iq.attributeStringValue("id"));
    stream.sendElement(answer);
    tell([&](XMPPRosterDelegate& d) { d.xmppRosterDidReceiveRosterPush(iq); });
    for (const auto& item : q->elementsForName("item")) {
        storeItem(*item);
        tell([&](XMPPRosterDelegate& d) { d.xmppRosterDidReceiveRosterItem(*item); });
    }
    return true;
}

void XMPPRoster::xmppStreamDidReceivePresence(XMPPStream& stream, const XMLElement& presence) {
    const std::string type = presence.attributeStringValue("type");
    auto from = XMPPJID::jidWithString(presence.attributeStringValue("from"));
    if (!from) return;
    if (type == "subscribe") {
        // Without a store nobody counts as known, so the request goes to the delegates.
        auto known = store_ ? store_->rosterItem(owner(), from->bare()) : std::nullopt;
        if (known && autoAcceptKnownPresenceSubscriptionRequests) {
            stream.sendElement(presenceOfType("subscribed", from->bare()));
            return;
        }
        tell([&](XMPPRosterDelegate& d) { d.xmppRosterDidReceivePresenceSubscriptionRequest(presence); });
        return;
    }
    // Resources are tracked by full address: ann@host/phone is stored, while a presence from plain
    // ann@host names no resource and is ignored.
    if (!store_ || from->isBare()) return;
    // A presence without a type means available. Other types, such as "subscribed", leave the
    // resources as they are.
    if (type.empty()) store_->putResource(owner(), from->full(), presence.XMLString());
    else if (type == "unavailable") store_->removeResource(owner(), from->full());
}

void XMPPRoster::xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) { populating_ = false; }

void XMPPRoster::removeUser(const std::string& jid) {
    if (!stream_) return;
    auto iq = iqOfType("set", "", generateStanzaId());
    auto item = iq->addChild("query", kRosterNs)->addChild("item");
    item->addAttribute("jid", bareJidString(jid));
    item->addAttribute("subscription", "remove");
    // The stored item is not touched here; it goes when the server pushes the item back with
    // subscription "remove" and storeItem() handles it.
    stream_->sendIQ(iq, nullptr);
}

void XMPPRoster::acceptPresenceSubscriptionRequestFrom(const std::string& jid, bool andAddToRoster) {
    if (!stream_) return;
    stream_->sendElement(presenceOfType("subscribed", bareJidString(jid)));
    // "subscribed" lets the contact see this member; "subscribe" asks for the opposite direction.
    if (andAddToRoster) stream_->sendElement(presenceOfType("subscribe", bareJidString(jid)));
}

void XMPPRoster::rejectPresenceSubscriptionRequestFrom(const std::string& jid) {
    if (stream_) stream_->sendElement(presenceOfType("unsubscribed", bareJidString(jid)));
}

}  // namespace kv
