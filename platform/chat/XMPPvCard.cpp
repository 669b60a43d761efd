/*
 * Reads and edits vcard-temp cards, caches them in the chat store and uses photo hashes to decide
 * when a card has to be asked for again. A lookup tries the store first; if that yields nothing
 * and the caller wants it, an iq goes out and its answer lands in the store for a later lookup.
 * Incoming presence with a photo hash unlike the stored one starts the same fetch, and outgoing
 * presence carries the member's own stored hash.
 */
#include "chat/XMPPvCard.h"

#include "foundation/Crypto.h"

namespace kv {

namespace {
constexpr const char* kVCardNs = "vcard-temp";
constexpr const char* kUpdateNs = "vcard-temp:x:update";

// Base64 text may be wrapped over lines, so whitespace goes before decoding. The hash covers the
// decoded image bytes, not the text; it is empty without a photo or when decoding fails.
std::string photoHashOf(const XMPPvCardTemp& card) {
    auto data = card.photoData();
    if (!data) return "";
    std::string compact;
    for (char c : *data)
        if (!isspace(static_cast<unsigned char>(c))) compact += c;
    auto bytes = base64Decode(compact);
    return bytes ? sha1Hex(*bytes) : "";
}
}  // namespace

std::shared_ptr<XMPPvCardTemp> XMPPvCardTemp::vCardTemp() {
    return vCardTempFromElement(XMLElement::elementWithName("vCard", kVCardNs));
}

// Null for a missing element or another name. The card shares the element, so setSignature changes
// the caller's tree too.
std::shared_ptr<XMPPvCardTemp> XMPPvCardTemp::vCardTempFromElement(const XMLElementPtr& element) {
    if (!element || element->name() != "vCard") return nullptr;
    auto card = std::make_shared<XMPPvCardTemp>();
    card->element_ = element;
    return card;
}

std::optional<std::string> XMPPvCardTemp::signature() const { return element_->childText("signature"); }

void XMPPvCardTemp::setSignature(const std::optional<std::string>& text) {
    auto child = element_->elementForName("signature");
    if (!text) {
        if (child) element_->removeChild(child);
        return;
    }
    if (!child) child = element_->addChild("signature");
    child->setStringValue(*text);
}

std::optional<std::string> XMPPvCardTemp::photoData() const {
    auto photo = element_->elementForName("PHOTO");
    return photo ? photo->childText("BINVAL") : std::nullopt;
}

std::shared_ptr<XMPPvCardTemp> XMPPvCardTempModule::vCardTempForJID(const std::string& jid, bool shouldFetch) {
    const std::string bare = bareJidString(jid);
    if (store_)
        if (auto xml = store_->vCard(bare)) {
            XMPPParser parser;
            // The parser reports elements inside a stream, hence the stream header in front.
            // Stored XML that yields no element falls through to the fetch.
            auto events = parser.feed("<stream:stream xmlns='jabber:client' "
                                      "xmlns:stream='http://etherx.jabber.org/streams'>" + *xml);
            for (const auto& e : events)
                if (e.kind == XMPPParserEvent::Kind::Element) return XMPPvCardTemp::vCardTempFromElement(e.element);
        }
    if (shouldFetch) fetchvCardTempForJID(bare);
    return nullptr;
}

std::shared_ptr<XMPPvCardTemp> XMPPvCardTempModule::myvCardTemp() {
    if (!stream_ || !stream_->myJID) return nullptr;
    return vCardTempForJID(stream_->myJID->bare(), true);
}

void XMPPvCardTempModule::fetchvCardTempForJID(const std::string& jid) {
    if (!stream_ || !stream_->isAuthenticated()) return;
    const std::string bare = bareJidString(jid);
    // One request per address at a time: the insert fails while an answer is pending.
    if (!fetching_.insert(bare).second) return;
    const bool mine = stream_->myJID && stream_->myJID->bare() == bare;
    auto iq = iqOfType("get", mine ? "" : bare, generateStanzaId());
    iq->addChild("vCard", kVCardNs);
    std::weak_ptr<bool> alive = alive_;
    stream_->sendIQ(iq, [this, alive, bare](XMLElementPtr answer) {
        // The answer can outlive the module; alive_ dies with it, so this check must precede any
        // use of a member.
        if (alive.expired()) return;
        // Erased before the checks below, so that after an error or a dropped stream (null answer)
        // the address can be asked for again.
        fetching_.erase(bare);
        if (!answer || answer->attributeStringValue("type") != "result") return;
        auto element = answer->elementForName("vCard", kVCardNs);
        // A result without a vCard is stored as an empty card, so the next lookup finds that
        // instead of asking again.
        if (!element) element = XMLElement::elementWithName("vCard", kVCardNs);
        auto card = XMPPvCardTemp::vCardTempFromElement(element);
        if (store_) store_->putVCard(bare, element->XMLString(), photoHashOf(*card));
    });
}

void XMPPvCardAvatarModule::willSendPresence(XMPPStream& stream, XMLElement& presence) {
    // Only presence without a type, which means available, announces the hash.
    if (presence.attribute("type") && !presence.attributeStringValue("type").empty()) return;
    if (presence.elementForName("x", kUpdateNs)) return;
    auto x = presence.addChild("x", kUpdateNs);
    if (stream.myJID && vCards_.storage())
        if (auto hash = vCards_.storage()->vCardPhotoHash(stream.myJID->bare()); hash && !hash->empty())
            x->addChild("photo")->setStringValue(*hash);
}

void XMPPvCardAvatarModule::xmppStreamDidReceivePresence(XMPPStream&, const XMLElement& presence) {
    auto x = presence.elementForName("x", kUpdateNs);
    if (!x) return;
    auto photo = x->childText("photo");
    if (!photo || photo->empty()) return;
    const std::string from = bareJidString(presence.attributeStringValue("from"));
    auto known = vCards_.storage() ? vCards_.storage()->vCardPhotoHash(from) : std::nullopt;
    if (!known || *known != *photo) vCards_.fetchvCardTempForJID(from);
}

}  // namespace kv
