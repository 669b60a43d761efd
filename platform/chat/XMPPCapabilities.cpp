/*
 * Contains two stream modules that work on a `ChatStore`. The first advertises this client's
 * features as a hash in outgoing presence, answers queries with the very list that was hashed, and
 * looks up the hashes that contacts announce, storing the replies. The second turns chat messages,
 * sent or received, into archive entries. Both do without storage when they were given no store.
 */
#include "chat/XMPPCapabilities.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/Crypto.h"

namespace kv {

namespace {
constexpr const char* kCapsNs = "http://jabber.org/protocol/caps";
constexpr const char* kDiscoInfoNs = "http://jabber.org/protocol/disco#info";
}  // namespace

// Each identity becomes "category/type/lang/name" and each feature its "var", every entry ending
// in "<". A missing attribute counts as empty, so a phone client named "X" without a language
// gives "client/phone//X<". Sorting makes the result independent of the order in which the entries
// were listed.
std::string XMPPCapabilities::verificationString(const XMLElement& query) {
    std::vector<std::string> identities, features;
    for (const auto& i : query.elementsForName("identity"))
        identities.push_back(i->attributeStringValue("category") + "/" + i->attributeStringValue("type") + "/" +
                             i->attributeStringValue("xml:lang") + "/" + i->attributeStringValue("name"));
    for (const auto& f : query.elementsForName("feature")) features.push_back(f->attributeStringValue("var"));
    std::sort(identities.begin(), identities.end());
    std::sort(features.begin(), features.end());
    std::string s;
    for (const auto& i : identities) s += i + "<";
    for (const auto& f : features) s += f + "<";
    return base64Encode(sha1(s));
}

// Both the hash and the disco#info answer are made from this element, so they agree as long as
// `features` stays the same between the two.
XMLElementPtr XMPPCapabilities::myDiscoInfo() const {
    auto query = XMLElement::elementWithName("query", kDiscoInfoNs);
    auto identity = query->addChild("identity");
    identity->addAttribute("category", "client");
    identity->addAttribute("type", "phone");
    identity->addAttribute("name", "Kovanto");
    for (const auto& f : features) query->addChild("feature")->addAttribute("var", f);
    return query;
}

std::string XMPPCapabilities::myVerificationString() const { return verificationString(*myDiscoInfo()); }

void XMPPCapabilities::willSendPresence(XMPPStream&, XMLElement& presence) {
    // Presence with a type, such as "unavailable", carries no capabilities, and an existing `c`
    // element is kept rather than doubled.
    if (!presence.attributeStringValue("type").empty() || presence.elementForName("c", kCapsNs)) return;
    auto c = presence.addChild("c", kCapsNs);
    c->addAttribute("hash", "sha-1");
    c->addAttribute("node", node);
    c->addAttribute("ver", myVerificationString());
}

bool XMPPCapabilities::xmppStreamDidReceiveIQ(XMPPStream& stream, const XMLElement& iq) {
    auto q = iq.elementForName("query", kDiscoInfoNs);
    if (!q || iq.attributeStringValue("type") != "get") return false;
    const std::string asked = q->attributeStringValue("node");
    // A query without a node asks about the client in general and is answered. One that names a
    // node must name the current hash; a query for an earlier feature list is left unanswered
    // here.
    if (!asked.empty() && asked != node + "#" + myVerificationString()) return false;
    auto answer = iqOfType("result", "", iq.attributeStringValue("id"));
    if (auto from = iq.attribute("from")) answer->addAttribute("to", *from);
    auto info = myDiscoInfo();
    // The node is echoed so that the asker can match the answer to the hash it asked about.
    if (!asked.empty()) info->addAttribute("node", asked);
    answer->addChild(info);
    stream.sendElement(answer);
    return true;
}

void XMPPCapabilities::xmppStreamDidReceivePresence(XMPPStream& stream, const XMLElement& presence) {
    auto c = presence.elementForName("c", kCapsNs);
    if (!c || !store_) return;
    const std::string ver = c->attributeStringValue("ver");
    // Only "sha-1" can be verified here. A different hash name is treated like no hash, and by
    // default those are not fetched.
    const bool hashed = c->attributeStringValue("hash") == "sha-1";
    if (ver.empty() || (hashed ? !autoFetchHashedCapabilities : !autoFetchNonHashedCapabilities)) return;
    // The insert fails when a query for this hash is already under way, so many contacts
    // announcing the same client cause one query between them. It runs only if the store lacks the
    // hash.
    if (store_->capabilities(ver) || !fetching_.insert(ver).second) return;
    auto iq = iqOfType("get", presence.attributeStringValue("from"), generateStanzaId());
    iq->addChild("query", kDiscoInfoNs)->addAttribute("node", c->attributeStringValue("node") + "#" + ver);
    std::weak_ptr<bool> alive = alive_;
    stream.sendIQ(iq, [this, alive, ver, hashed](XMLElementPtr answer) {
        // The answer may come after the module is gone, so this test has to precede every use of a
        // member.
        if (alive.expired()) return;
        // Cleared whatever the answer was, so that after a failure the next presence with this
        // hash can ask again.
        fetching_.erase(ver);
        if (!answer || answer->attributeStringValue("type") != "result") return;
        auto q = answer->elementForName("query", kDiscoInfoNs);
        if (!q) return;
        // A hash that does not match what the contact answered is not kept.
        if (hashed && verificationString(*q) != ver) return;
        store_->putCapabilities(ver, q->XMLString());
    });
}

// The other party is the recipient of an outgoing message and the sender of an incoming one. Its
// address is cut to the bare form, so messages from a contact's phone and desktop fall into one
// conversation. The time is the local clock when the entry is made, not a stamp read from the
// message.
std::optional<ArchivedMessage> XMPPMessageArchiving::entry(XMPPStream& stream, const XMLElement& message,
                                                           bool outgoing) {
    if (message.attributeStringValue("type") != "chat") return std::nullopt;
    auto body = message.childText("body");
    // A message with an empty body is still archived; only a missing one is skipped. Without
    // `myJID` there is no owner to file the entry under.
    if (!body || !stream.myJID) return std::nullopt;
    const std::string with = bareJidString(message.attributeStringValue(outgoing ? "to" : "from"));
    return ArchivedMessage{stream.myJID->bare(), with, *body, outgoing, currentClock().now()};
}

void XMPPMessageArchiving::store(XMPPStream& stream, const XMLElement& message, bool outgoing) {
    if (!store_) return;
    if (auto e = entry(stream, message, outgoing)) store_->archive(*e);
}

void XMPPMessageArchiving::xmppStreamDidReceiveMessage(XMPPStream& stream, const XMLElement& message) {
    store(stream, message, false);
}

// Collects the entries first and hands them over in one call, so that a burst costs one
// transaction instead of one per message.
void XMPPMessageArchiving::xmppStreamDidReceiveMessages(XMPPStream& stream, std::span<const XMLElementPtr> messages) {
    if (!store_) return;
    std::vector<ArchivedMessage> entries;
    entries.reserve(messages.size());
    for (const auto& m : messages)
        if (auto e = entry(stream, *m, false)) entries.push_back(std::move(*e));
    store_->archive(entries);
}

void XMPPMessageArchiving::xmppStreamDidSendMessage(XMPPStream& stream, const XMLElement& message) {
    store(stream, message, true);
}

}  // namespace kv
