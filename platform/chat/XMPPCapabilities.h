// Entity capabilities (XEP-0115): the client's own `<c/>` in every available
// presence with its SHA-1 verification string, answers to disco#info, and a
// cache of contacts' capabilities whose hash was checked before it is kept.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/ChatStore.h"
#include "chat/XMPPStream.h"

namespace kv {

class XMPPCapabilities : public XMPPModule {
  public:
    explicit XMPPCapabilities(std::shared_ptr<ChatStore> store) : store_(std::move(store)) {}

    std::string node = "https://kovanto.example/client";
    std::vector<std::string> features = {"http://jabber.org/protocol/caps", "http://jabber.org/protocol/disco#info",
                                         "urn:xmpp:ping", "vcard-temp", "vcard-temp:x:update"};
    bool autoFetchHashedCapabilities = true;
    bool autoFetchNonHashedCapabilities = false;

    // The verification string of an identity and feature list (XEP-0115 §5.1).
    static std::string verificationString(const XMLElement& query);
    std::string myVerificationString() const;
    XMLElementPtr myDiscoInfo() const;

    void willSendPresence(XMPPStream&, XMLElement& presence) override;
    bool xmppStreamDidReceiveIQ(XMPPStream&, const XMLElement& iq) override;
    void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement& presence) override;

  private:
    std::shared_ptr<ChatStore> store_;
    std::set<std::string> fetching_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class XMPPMessageArchiving : public XMPPModule {
  public:
    explicit XMPPMessageArchiving(std::shared_ptr<ChatStore> store) : store_(std::move(store)) {}
    bool clientSideMessageArchivingOnly = true;

    void xmppStreamDidReceiveMessage(XMPPStream&, const XMLElement& message) override;
    void xmppStreamDidReceiveMessages(XMPPStream&, std::span<const XMLElementPtr> messages) override;
    void xmppStreamDidSendMessage(XMPPStream&, const XMLElement& message) override;

  private:
    // The archive's entry of a chat message with a body; none for others.
    static std::optional<ArchivedMessage> entry(XMPPStream& stream, const XMLElement& message, bool outgoing);
    void store(XMPPStream& stream, const XMLElement& message, bool outgoing);
    std::shared_ptr<ChatStore> store_;
};

}  // namespace kv
