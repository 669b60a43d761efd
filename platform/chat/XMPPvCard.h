// vCard-temp (XEP-0054) with avatars (XEP-0153): the record, the module that
// fetches vCards and caches them in the chat store, and the avatar module
// that refetches a contact's vCard when its presence names a new photo hash
// and announces the member's own hash in outgoing presence.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "chat/ChatStore.h"
#include "chat/XMPPStream.h"

namespace kv {

// One vCard element ("vCard", namespace "vcard-temp").
class XMPPvCardTemp {
  public:
    static std::shared_ptr<XMPPvCardTemp> vCardTemp();  // empty
    static std::shared_ptr<XMPPvCardTemp> vCardTempFromElement(const XMLElementPtr& element);
    const XMLElementPtr& element() const { return element_; }

    std::optional<std::string> formattedName() const { return element_->childText("FN"); }
    std::optional<std::string> nickname() const { return element_->childText("NICKNAME"); }
    // The member's signature: the text of the child "signature".
    std::optional<std::string> signature() const;
    // Creates the child when missing; none removes it.
    void setSignature(const std::optional<std::string>& text);
    // Base64 text of the photo, when there is one.
    std::optional<std::string> photoData() const;

  private:
    XMLElementPtr element_;
};

class XMPPvCardTempModule : public XMPPModule {
  public:
    explicit XMPPvCardTempModule(std::shared_ptr<ChatStore> store) : store_(std::move(store)) {}
    // The cached vCard; when there is none and `shouldFetch`, asks the server.
    std::shared_ptr<XMPPvCardTemp> vCardTempForJID(const std::string& jid, bool shouldFetch);
    std::shared_ptr<XMPPvCardTemp> myvCardTemp();
    void fetchvCardTempForJID(const std::string& jid);
    const std::shared_ptr<ChatStore>& storage() const { return store_; }

  private:
    std::shared_ptr<ChatStore> store_;
    std::set<std::string> fetching_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class XMPPvCardAvatarModule : public XMPPModule {
  public:
    explicit XMPPvCardAvatarModule(XMPPvCardTempModule& vCards) : vCards_(vCards) {}
    void willSendPresence(XMPPStream&, XMLElement& presence) override;
    void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement& presence) override;

  private:
    XMPPvCardTempModule& vCards_;
};

}  // namespace kv
