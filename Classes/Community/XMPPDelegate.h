// The chat session of the process: it owns the member's stream and its
// modules (reconnect, roster, vCard and avatars, archive, capabilities,
// ping), connects and authenticates the member, watches whether the chat
// host is reachable, and handles what the server pushes: chat messages
// (stored, counted in the sender's friend row, announced by notifications,
// a sound or a local notification), presences, subscription requests
// (counted into the new-friend badge) and roster removals. It also sends the
// two friend requests of the service's API.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "chat/ChatStore.h"
#include "chat/XMPPAutoPing.h"
#include "chat/XMPPCapabilities.h"
#include "chat/XMPPReconnect.h"
#include "chat/XMPPRoster.h"
#include "chat/XMPPStream.h"
#include "chat/XMPPvCard.h"
#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace kv {

class Reachability;
class XMPPDelegate;

class UserPresenceChangeDelegate {
  public:
    virtual ~UserPresenceChangeDelegate() = default;
    virtual void friendStatusChange(XMPPDelegate& session, const XMLElement& presence) = 0;
};

class XMPPDelegate {
  public:
    // The session of the process; it sets up its stream when created.
    static std::shared_ptr<XMPPDelegate> shared();
    XMPPDelegate();
    ~XMPPDelegate();
    XMPPDelegate(const XMPPDelegate&) = delete;
    XMPPDelegate& operator=(const XMPPDelegate&) = delete;

    // The chat server ("host:port") given on the command line; it takes the
    // place of the one the login answer names. Empty: no override.
    static void setServerOverride(std::string hostPort);
    static const std::string& serverOverride();
    // The PEM file of the certificate authorities the chat server's
    // certificate must chain to; empty: the system's.
    static void setTrustStoreFile(std::string path);
    static const std::string& trustStoreFile();

    // The stream and its modules; nullptr until setupStream.
    const std::shared_ptr<XMPPStream>& xmppStream() const { return stream_; }
    XMPPReconnect* xmppReconnect() const { return reconnect_.get(); }
    XMPPRoster* xmppRoster() const { return roster_.get(); }
    const std::shared_ptr<ChatStore>& xmppRosterStorage() const { return store_; }
    XMPPvCardTempModule* xmppvCardTempModule() const { return vCardModule_.get(); }
    XMPPvCardAvatarModule* xmppvCardAvatarModule() const { return avatar_.get(); }
    XMPPMessageArchiving* xmppMessageArchivingModule() const { return archiving_.get(); }
    XMPPCapabilities* xmppCapabilities() const { return capabilities_.get(); }
    XMPPAutoPing* xmppAutoPing() const { return autoPing_.get(); }
    const std::shared_ptr<XMPPvCardTemp>& xmppvCardTemp() const { return myvCard_; }

    bool isXmppConnected = false;
    bool allowSelfSignedCertificates = false;
    // Never set: the certificate must name the chat host.
    bool allowSSLHostNameMismatch = false;
    std::string addFriendToGroupIQID;
    long newCount = 0;

    // Builds the stream and its modules; nothing when they exist.
    void setupStream();
    // Leaves the stream: modules off, disconnected, all dropped.
    void teardownStream();

    // When disconnected: the address becomes the current user's lower-cased
    // login name "@" the chat server, resource "kovantoRes", and the stream
    // connects. False (and a log line) when it cannot start; true without
    // doing anything when the stream is not disconnected.
    bool connect();
    // "unavailable" presence, then the stream disconnects.
    void disconnect();
    void goOnline();
    void goOffline();

    // The chat host's reachability monitor, made on first use and again when
    // the chat host changed.
    std::shared_ptr<Reachability> xmppServerReachbility();
    // Before a resend: the available block when the host is reachable and
    // the stream not disconnected, else the unavailable block (exactly one).
    void checkXMPPServerAvaliableBlock(std::function<void()> available, std::function<void()> unavailable);
    void postRefreshFriendListViewNotificationIfNecessary();

    // API 82 / 83 for the user; the completion gets (error, nil) or (nil, answer).
    // What a sent friend request says when the service's answer says nothing.
    static constexpr const char* kFriendRequestSentText = "好友请求已发送";
    using FriendFinish = std::function<void(std::optional<Error>, Value)>;
    void addFriendWithUser(const BasicUserModel& user, FriendFinish finished);
    void deleteFriendWithUser(const BasicUserModel& user, FriendFinish finished);
    void addFriendToFriendGroupWithJid(const std::string& jid, const std::string& name, const std::string& group);
    // The completion gets YES once the server confirms the removal, NO when
    // a later removal replaces it.
    void deleteFriendWithJidString(const std::string& jid, std::function<void(bool)> finished);

    // Stores and counts one received message (steps 1 to 4 of an arrival).
    void archvingOneMessageIntoDatabase(const XMLElement& message);
    // Stores and counts the received chat messages of one read of the
    // socket, in order: every row in one transaction, committed before any
    // of them is counted or shown; each sender's friend row read once and
    // counted once for all of its messages. What is stored, counted, posted
    // and announced is what the messages would give one by one.
    void archiveMessages(std::span<const XMLElementPtr> messages);

    // Sent chat messages: the stored row of each stanza stays watched until
    // the server acknowledged the stanza or the stream reported it unsent,
    // whether or not a chat screen is still open by then. An unsent one is
    // marked failed in the store and announced with
    // kChatMessageNotSentNotification (user info "messageId").
    void watchSentMessage(const std::string& stanzaId, long long rowId);
    void messageWasNotSent(const XMLElement& message);
    std::size_t pendingSends() const { return sentRows_.size(); }

    std::shared_ptr<XMPPvCardTemp> getMyvCard();
    std::shared_ptr<XMPPvCardTemp> getvCardForJID(const std::string& jid);

    void setPresenceDelegate(const std::shared_ptr<UserPresenceChangeDelegate>& delegate) { presenceDelegate_ = delegate; }
    std::shared_ptr<UserPresenceChangeDelegate> presenceDelegate() const { return presenceDelegate_.lock(); }

    // For tests: disconnects asked for, and presences the session sent ("" = available).
    int disconnectCount() const { return disconnectCount_; }
    const std::vector<std::string>& sentPresences() const { return sentPresences_; }

    class Callbacks;

  private:
    friend class Callbacks;
    void didConnect();
    void didAuthenticate();
    void didReceiveMessages(std::span<const XMLElementPtr> messages);
    void didReceivePresence(const XMLElement& presence);
    void didDisconnect();
    void didReceiveSubscriptionRequest(const XMLElement& presence);
    void didReceiveRosterPush(const XMLElement& iq);
    void didReceiveRosterItem(const XMLElement& item);
    void pingDidTimeout();
    bool isHostReachable();
    // A sender without a friend row: the row is fetched, then counted for
    // its messages of one burst, which are then announced.
    void fetchSenderAndCount(const std::string& sender, std::vector<XMLElementPtr> messages);
    // What the local notifications of one sender's messages in a burst
    // share, made at the first of them: the sender's row as counted, and the
    // user info for the address the messages were sent to.
    struct SenderNotice {
        Value dictionary;
        Value userInfo;
        std::string to;  // the `to` text the user info was made for
    };
    // What follows one counted message: the refreshes and the announcement.
    // `sender`: the sender's row just counted, else it is read from the file.
    // `notice`: where the burst keeps what that sender's notifications share.
    void postArrival(const XMLElement& message, const class FriendListUserModel* sender = nullptr,
                     SenderNotice* notice = nullptr);
    void announce(const XMLElement& message, const FriendListUserModel* sender, SenderNotice* notice);
    void presentLocalNotification(const XMLElement& message, const FriendListUserModel& sender, SenderNotice& notice);
    void sendPresence(const std::string& type);

    // The refreshes every counted message posts, named once for the session.
    std::vector<Notification> arrivalPosts_;
    std::shared_ptr<XMPPStream> stream_;
    std::shared_ptr<ChatStore> store_;
    std::unique_ptr<XMPPReconnect> reconnect_;
    std::unique_ptr<XMPPRoster> roster_;
    std::unique_ptr<XMPPvCardTempModule> vCardModule_;
    std::unique_ptr<XMPPvCardAvatarModule> avatar_;
    std::unique_ptr<XMPPMessageArchiving> archiving_;
    std::unique_ptr<XMPPCapabilities> capabilities_;
    std::unique_ptr<XMPPAutoPing> autoPing_;
    std::shared_ptr<Callbacks> callbacks_;
    std::shared_ptr<XMPPvCardTemp> myvCard_;
    std::shared_ptr<Reachability> reachability_;
    std::weak_ptr<UserPresenceChangeDelegate> presenceDelegate_;
    std::function<void(bool)> deleteFriendBlock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int disconnectCount_ = 0;
    std::vector<std::string> sentPresences_;
    // Rows stored for stanzas still on their way, by stanza id.
    std::map<std::string, long long> sentRows_;
};

inline constexpr const char kChatMessageNotSentNotification[] = "kChatMessageNotSentNotification";

}  // namespace kv
