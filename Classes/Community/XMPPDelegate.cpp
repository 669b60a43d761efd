#include "Community/XMPPDelegate.h"

#include <deque>
#include <optional>
#include <utility>

#include "Community/ChatMessageModel.h"
#include "Community/ChatViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/FriendListViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "device/LocalNotifications.h"
#include "device/SystemSound.h"
#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "net/Reachability.h"
#include "ui/Application.h"

namespace kv {

namespace {

std::string& overrideStore() {
    static std::string hostPort;
    return hostPort;
}

std::string& trustStore() {
    static std::string path;
    return path;
}

// XEP-0106: a login name holding characters an address may not carry
// (a quote, a space, ...) still names one account.
std::string escapeNode(const std::string& name) {
    std::string out;
    for (char c : name) {
        switch (c) {
            case ' ': out += "\\20"; break;
            case '"': out += "\\22"; break;
            case '&': out += "\\26"; break;
            case '\'': out += "\\27"; break;
            case '/': out += "\\2f"; break;
            case ':': out += "\\3a"; break;
            case '<': out += "\\3c"; break;
            case '>': out += "\\3e"; break;
            case '@': out += "\\40"; break;
            default: out += c;
        }
    }
    return out;
}

std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

std::string localPartOf(const std::string& jid) { return jid.substr(0, jid.find('@')); }

void post(const char* name, const void* object) { NotificationCenter::defaultCenter().post(name, object); }

// Stores the rows, all in one transaction when it can.
void storeReceived(std::span<const ChatMessageModel::RowView> rows) {
    const bool together = ShareDatabaseManager::sharedDBManager()->inTransaction([&] {
        ChatMessageModel::insertIntoDatabase(rows);
        return true;
    });
    // Nothing of the transaction was kept: the rows as they come, each
    // statement on its own.
    if (!together) ChatMessageModel::insertIntoDatabase(rows);
}

}  // namespace

// Receives the stream's and modules' callbacks on the main queue for the session.
class XMPPDelegate::Callbacks : public XMPPStreamDelegate,
                                public XMPPRosterDelegate,
                                public XMPPReconnectDelegate,
                                public XMPPAutoPingDelegate {
  public:
    explicit Callbacks(XMPPDelegate& s) : s_(s) {}
    void xmppStreamWillSecure(XMPPStream&, TLSSettings& settings) override {
        settings.caFile = trustStore();
        if (s_.allowSelfSignedCertificates) settings.allowAnyCertificate = true;
        // The certificate must name the chat host: the password follows.
    }
    void xmppStreamDidConnect(XMPPStream&) override { s_.didConnect(); }
    void xmppStreamDidAuthenticate(XMPPStream&) override { s_.didAuthenticate(); }
    void xmppStreamDidReceiveMessages(XMPPStream&, std::span<const XMLElementPtr> m) override {
        s_.didReceiveMessages(m);
    }
    void xmppStreamDidSendMessage(XMPPStream&, const XMLElement& m) override {
        s_.sentRows_.erase(m.attributeStringValue("id"));
    }
    void xmppStreamDidFailToSendMessage(XMPPStream&, const XMLElement& m, const Error&) override {
        s_.messageWasNotSent(m);
    }
    void xmppStreamDidReceivePresence(XMPPStream&, const XMLElement& p) override { s_.didReceivePresence(p); }
    void xmppStreamDidDisconnect(XMPPStream&, const std::optional<Error>&) override { s_.didDisconnect(); }
    void xmppRosterDidReceivePresenceSubscriptionRequest(const XMLElement& p) override {
        s_.didReceiveSubscriptionRequest(p);
    }
    void xmppRosterDidReceiveRosterPush(const XMLElement& iq) override { s_.didReceiveRosterPush(iq); }
    void xmppRosterDidReceiveRosterItem(const XMLElement& item) override { s_.didReceiveRosterItem(item); }
    void xmppReconnectDidDetectAccidentalDisconnect(XMPPStream&) override { s_.disconnect(); }
    bool xmppReconnectShouldAttemptAutoReconnect(XMPPStream&) override { return s_.isHostReachable(); }
    void xmppAutoPingDidTimeout() override { s_.pingDidTimeout(); }

  private:
    XMPPDelegate& s_;
};

std::shared_ptr<XMPPDelegate> XMPPDelegate::shared() { return SharedInstance<XMPPDelegate>::get(); }

XMPPDelegate::XMPPDelegate() {
    for (const char* name : {"refreshCathDataNotification", "chatBadgeNSNotification", "releflashTDataNotification",
                             "kRefreshNewShareInfoRequestNotification"})
        arrivalPosts_.push_back({name, this, Value()});
    newCount = 0;
    setupStream();
}

XMPPDelegate::~XMPPDelegate() { teardownStream(); }

void XMPPDelegate::setServerOverride(std::string hostPort) { overrideStore() = std::move(hostPort); }
const std::string& XMPPDelegate::serverOverride() { return overrideStore(); }
void XMPPDelegate::setTrustStoreFile(std::string path) { trustStore() = std::move(path); }
const std::string& XMPPDelegate::trustStoreFile() { return trustStore(); }

void XMPPDelegate::setupStream() {
    if (stream_) return;
    stream_ = XMPPStream::make();
    stream_->enableBackgroundingOnSocket = false;
    callbacks_ = std::make_shared<Callbacks>(*this);
    store_ = ChatStore::shared();

    reconnect_ = std::make_unique<XMPPReconnect>();
    reconnect_->addDelegate(callbacks_);
    roster_ = std::make_unique<XMPPRoster>(store_);
    roster_->autoFetchRoster = true;
    roster_->autoAcceptKnownPresenceSubscriptionRequests = true;
    vCardModule_ = std::make_unique<XMPPvCardTempModule>(store_);
    avatar_ = std::make_unique<XMPPvCardAvatarModule>(*vCardModule_);
    archiving_ = std::make_unique<XMPPMessageArchiving>(store_);
    archiving_->clientSideMessageArchivingOnly = true;
    autoPing_ = std::make_unique<XMPPAutoPing>();
    autoPing_->addDelegate(callbacks_);
    capabilities_ = std::make_unique<XMPPCapabilities>(store_);
    capabilities_->autoFetchHashedCapabilities = true;
    capabilities_->autoFetchNonHashedCapabilities = false;

    reconnect_->activate(*stream_);
    roster_->activate(*stream_);
    vCardModule_->activate(*stream_);
    avatar_->activate(*stream_);
    archiving_->activate(*stream_);
    capabilities_->activate(*stream_);
    autoPing_->activate(*stream_);

    stream_->addDelegate(callbacks_);
    roster_->addDelegate(callbacks_);
    allowSelfSignedCertificates = false;
    allowSSLHostNameMismatch = false;
    stream_->disableDigestMD5Authentication = true;
    // The host, port and address are read from the current user at connect.
    roster_->clearAllUsersAndResources();
}

void XMPPDelegate::teardownStream() {
    if (!stream_) return;
    presenceDelegate_.reset();
    roster_->clearAllUsersAndResources();
    stream_->removeDelegate(callbacks_.get());
    roster_->removeDelegate(callbacks_.get());
    reconnect_->removeDelegate(callbacks_.get());
    autoPing_->removeDelegate(callbacks_.get());
    stream_->disconnect();
    for (XMPPModule* m : std::initializer_list<XMPPModule*>{reconnect_.get(), roster_.get(), vCardModule_.get(),
                                                             avatar_.get(), archiving_.get(), capabilities_.get(),
                                                             autoPing_.get()})
        m->deactivate();
    stream_.reset();
    reconnect_.reset();
    roster_.reset();
    avatar_.reset();
    vCardModule_.reset();
    archiving_.reset();
    capabilities_.reset();
    autoPing_.reset();
    callbacks_.reset();
}

bool XMPPDelegate::connect() {
    setupStream();
    if (!stream_->isDisconnected()) return true;
    auto user = UserModel::sharedUser();
    std::string host = user->xmppServer().value_or("");
    int port = 5222;
    if (auto text = user->xmppServerPort(); text && !text->empty()) port = Value(*text).intValue() & 0xffff;
    if (!serverOverride().empty()) {
        const auto parts = split(serverOverride(), ":");
        host = parts[0];
        port = parts.size() > 1 ? (Value(parts[1]).intValue() & 0xffff) : 5222;
    }
    const std::string name = escapeNode(toLower(user->succeedLoginUserName.value_or("")));
    if (name.empty() || host.empty()) stream_->myJID.reset();
    else stream_->setMyJID(name + "@" + host + "/kovantoRes");
    stream_->hostName = host;
    stream_->hostPort = port;
    stream_->trustStoreFile = trustStoreFile();
    if (Status status = stream_->connectWithTimeout(-1); !status) {
        logError(kv::format("error connecting :%@", status.error().localizedDescription));
        return false;
    }
    return true;
}

void XMPPDelegate::sendPresence(const std::string& type) {
    if (!stream_) return;
    sentPresences_.push_back(type);
    stream_->sendElement(presenceOfType(type));
}

void XMPPDelegate::goOnline() { sendPresence(""); }
void XMPPDelegate::goOffline() { sendPresence("unavailable"); }

void XMPPDelegate::disconnect() {
    ++disconnectCount_;
    if (!stream_) return;
    // On a closed stream the presence is reported unsent and nothing goes out.
    goOffline();
    stream_->disconnect();
}

// --- Stream callbacks ---------------------------------------------------------------------

void XMPPDelegate::didConnect() {
    isXmppConnected = true;
    const std::string password = UserModel::userPwd();
    // No keychain item (yet): the login gate authenticates once there is one.
    if (password.empty()) {
        logError("Error authenticating: no password");
        return;
    }
    if (Status status = stream_->authenticateWithPassword(password); !status)
        logError(kv::format("Error authenticating: %@", status.error().localizedDescription));
}

void XMPPDelegate::didAuthenticate() {
    goOnline();
    xmppServerReachbility();
    FriendListUserModel::getBuddiesAtFirstAppLaunch();
}

void XMPPDelegate::didDisconnect() {
    if (!isXmppConnected) logError("Unable to connect to server. Check xmppStream.hostName");
}

void XMPPDelegate::watchSentMessage(const std::string& stanzaId, long long rowId) { sentRows_[stanzaId] = rowId; }

void XMPPDelegate::messageWasNotSent(const XMLElement& message) {
    const auto it = sentRows_.find(message.attributeStringValue("id"));
    if (it == sentRows_.end()) return;
    const long long rowId = it->second;
    sentRows_.erase(it);
    const auto rows = ChatMessageModel::fetchMessageModelsWithCondition(kv::format("where messageId=%lld", rowId));
    if (rows.empty()) return;
    rows.front()->isSendSucceed = false;
    rows.front()->updateInDatabase();
    NotificationCenter::defaultCenter().post(kChatMessageNotSentNotification, this,
                                             Value::dictionary({{"messageId", Value(rowId)}}));
}

void XMPPDelegate::didReceiveMessages(std::span<const XMLElementPtr> messages) {
    std::vector<XMLElementPtr> chats;
    chats.reserve(messages.size());
    for (const auto& m : messages)
        if (m->attributeView("type") == "chat" && m->elementForName("body")) chats.push_back(m);
    archiveMessages(chats);
}

void XMPPDelegate::archvingOneMessageIntoDatabase(const XMLElement& message) {
    const XMLElementPtr one = message.copy();
    archiveMessages(std::span(&one, 1));
}

void XMPPDelegate::archiveMessages(std::span<const XMLElementPtr> messages) {
    if (messages.empty()) return;
    const std::string me = currentUserId();
    struct Sender {
        std::shared_ptr<FriendListUserModel> row;  // read once for the burst
        long unreadBefore = 0;                     // the row's count as read
        long counted = 0;                          // its messages counted in this burst
        std::vector<XMLElementPtr> toFetchFor;     // without a row: those messages
        SenderNotice notice;                       // made at its first notification
    };
    std::map<std::string, Sender> senders;
    std::vector<Sender*> senderOf;
    std::vector<ChatMessageModel::RowView> rows;
    senderOf.reserve(messages.size());
    rows.reserve(messages.size());
    // The texts the rows view that no stanza or friend row holds: each time
    // stamp and bare recipient address, kept once while it repeats.
    std::deque<std::string> texts;
    std::optional<double> stampedAt;
    std::string_view stamp, to, bareTo;
    // A burst mostly comes from one address after another: the same address
    // as the message before is the same sender, found without a lookup.
    std::string_view lastFrom, bareFrom;
    Sender* last = nullptr;
    for (const auto& m : messages) {
        const std::string_view from = m->attributeView("from");
        if (!last || from != lastFrom) {
            auto [it, fresh] = senders.try_emplace(bareJidString(from));
            if (fresh) {
                Sender& sender = it->second;
                sender.row = FriendListUserModel::allocFromDatabaseWithJidStr(it->first, me);
                if (sender.row) sender.unreadBefore = Value(sender.row->unreadMessageCount.value_or("0")).intValue();
            }
            last = &it->second;
            lastFrom = from;
            bareFrom = it->first;
        }
        // Each message is stamped when its row is made, as a record made then would be.
        if (const Date at = now(); stampedAt != at.timeIntervalSince1970) {
            stamp = texts.emplace_back(ShareDate::detailTimeStringFromDate(at));
            stampedAt = at.timeIntervalSince1970;
        }
        if (const std::string_view toText = m->attributeView("to"); bareTo.data() == nullptr || toText != to) {
            bareTo = texts.emplace_back(bareJidString(toText));
            to = toText;
        }
        const XMLElementPtr body = m->elementForName("body");
        rows.push_back(ChatMessageModel::receivedRow(stamp, body ? std::string_view(body->stringValue()) : "", me,
                                                     bareTo, bareFrom, last->row.get()));
        senderOf.push_back(last);
    }
    // A message is in the file before anything counts or shows it.
    storeReceived(rows);

    std::vector<std::size_t> counted;
    counted.reserve(messages.size());
    // The screen shown, and its partner, once for the burst.
    const auto chat = std::dynamic_pointer_cast<ChatViewController>(AppDelegate::shared()->currentViewController());
    const std::string partner = chat ? bareJidString(chat->partnerJid()) : std::string();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (chat) {
            // The open conversation reloads whoever wrote; only its own
            // partner's messages are read there and go uncounted.
            post("kRefreshChatViewControllerForNewMessageNotification", nullptr);
            if (partner == bareJidString(messages[i]->attributeView("from"))) continue;
        }
        ++senderOf[i]->counted;
        if (!senderOf[i]->row) senderOf[i]->toFetchFor.push_back(messages[i]);
        counted.push_back(i);
    }

    // Senders with a row: each counted once for all its messages. The count
    // is set from what was read, so writing it again after a transaction that
    // was not kept does not count the messages twice.
    auto count = [&] {
        for (auto& [jid, sender] : senders) {
            if (!sender.row || sender.counted == 0) continue;
            sender.row->unreadMessageCount = std::to_string(sender.unreadBefore + sender.counted);
            sender.row->insertOrUpdateInDatabase();
        }
        return true;
    };
    if (!ShareDatabaseManager::sharedDBManager()->inTransaction(count)) count();
    for (std::size_t i : counted)
        if (senderOf[i]->row) postArrival(*messages[i], senderOf[i]->row.get(), &senderOf[i]->notice);

    // Senders without a row: fetched (API 47) and stored with the count.
    for (auto& [jid, sender] : senders)
        if (!sender.toFetchFor.empty()) fetchSenderAndCount(jid, std::move(sender.toFetchFor));
}

void XMPPDelegate::fetchSenderAndCount(const std::string& sender, std::vector<XMLElementPtr> messages) {
    // When the fetch fails the row is stored with the address alone, so the
    // messages still count and a later fetch fills the name.
    const std::string me = currentUserId();
    auto row = std::make_shared<FriendListUserModel>();
    row->jidStr = FriendListUserModel::friendsTableJid(sender);
    row->masterUserId = me;
    std::weak_ptr<bool> alive = alive_;
    row->getFriendInfoWithFinishedBlock([this, alive, row, sender, me, messages = std::move(messages)](bool) {
        if (alive.expired()) return;
        // Messages that came while this row was fetched may have stored it
        // meanwhile: count on from what is stored now.
        const auto stored = FriendListUserModel::allocFromDatabaseWithJidStr(sender, me);
        const std::string before = (stored ? stored : row)->unreadMessageCount.value_or("0");
        row->unreadMessageCount = std::to_string(Value(before).intValue() + static_cast<long>(messages.size()));
        row->insertOrUpdateInDatabase();
        for (const auto& m : messages) postArrival(*m);
    });
}

void XMPPDelegate::postArrival(const XMLElement& message, const FriendListUserModel* sender, SenderNotice* notice) {
    for (const Notification& n : arrivalPosts_) NotificationCenter::defaultCenter().post(n);
    announce(message, sender, notice);
}

void XMPPDelegate::announce(const XMLElement& message, const FriendListUserModel* sender, SenderNotice* notice) {
    postRefreshFriendListViewNotificationIfNecessary();
    if (Application::shared()->applicationState() == ApplicationState::Active) {
        SystemSound::shared()->play(1002);
        AppDelegate::shared()->changeTabBarItemBadgeValueAs(Value(" "), 2);
        return;
    }
    if (sender && sender->true_name && !sender->true_name->empty()) {
        SenderNotice made;
        SenderNotice& shared = notice ? *notice : made;
        if (shared.dictionary.isNil()) shared.dictionary = sender->convertToDictionary();
        presentLocalNotification(message, *sender, shared);
        return;
    }
    // A row of its own for this message: its name is fetched into it.
    auto row = sender ? std::make_shared<FriendListUserModel>(*sender)
                      : FriendListUserModel::allocFromDatabaseWithJidStr(
                            bareJidString(message.attributeStringValue("from")), currentUserId());
    if (!row) return;
    if (row->true_name && !row->true_name->empty()) {
        SenderNotice own{row->convertToDictionary(), {}, {}};
        presentLocalNotification(message, *row, own);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    row->getFriendInfoWithFinishedBlock([this, alive, row, element = message.copy()](bool ok) {
        if (alive.expired() || !ok) return;
        row->insertOrUpdateInDatabase();
        SenderNotice own{row->convertToDictionary(), {}, {}};
        presentLocalNotification(*element, *row, own);
    });
}

void XMPPDelegate::presentLocalNotification(const XMLElement& message, const FriendListUserModel& sender,
                                            SenderNotice& notice) {
    LocalNotification notification;
    notification.alertAction = "确认";
    // Joined in place: the body is not copied on the way.
    const XMLElementPtr body = message.elementForName("body");
    const std::string_view name = sender.true_name ? std::string_view(*sender.true_name) : std::string_view();
    const std::string_view text = body ? std::string_view(body->stringValue()) : std::string_view();
    constexpr std::string_view kFrom = "来自：", kContent = "\n内容：";
    std::string& alert = notification.alertBody;
    alert.reserve(kFrom.size() + name.size() + kContent.size() + text.size());
    alert.append(kFrom).append(name).append(kContent).append(text);
    notification.soundName = kLocalNotificationDefaultSoundName;
    // The new notification's own number (0) plus one, whatever came before.
    notification.applicationIconBadgeNumber = 1;
    // One sender's messages have one bare sender; sent to the same address,
    // they share one user info.
    if (const std::string_view to = message.attributeView("to"); notice.userInfo.isNil() || notice.to != to) {
        notice.userInfo = Value::dictionary();
        Dictionary& userInfo = notice.userInfo.mutableDictionary();
        userInfo.reserve(3);
        userInfo.appendUnchecked("senderUserJidStr", Value(bareJidString(message.attributeView("from"))));
        userInfo.appendUnchecked("receiverJidStr", Value(bareJidString(to)));
        userInfo.appendUnchecked("senderUserDict", notice.dictionary);
        notice.to = to;
    }
    notification.userInfo = notice.userInfo;
    LocalNotificationCenter::shared()->presentLocalNotificationNow(std::move(notification));
}

void XMPPDelegate::didReceivePresence(const XMLElement& presence) {
    if (presence.attributeStringValue("type") == "subscribed") {
        const std::string from = bareJidString(presence.attributeStringValue("from"));
        Tool::showTipsOnViewWithText(kv::format("%@同意了您的好友请求", localPartOf(from)));
        auto row = std::make_shared<FriendListUserModel>();
        row->masterUserId = currentUserId();
        // Spelt as the friends table is searched, so the new friend's
        // messages find the row.
        row->jidStr = FriendListUserModel::friendsTableJid(from);
        std::weak_ptr<bool> alive = alive_;
        row->getFriendInfoWithFinishedBlock([this, alive, row](bool ok) {
            if (alive.expired() || !ok) return;
            if (row->insertOrUpdateInDatabase()) postRefreshFriendListViewNotificationIfNecessary();
        });
    }
    if (auto d = presenceDelegate_.lock()) d->friendStatusChange(*this, presence);
}

void XMPPDelegate::didReceiveSubscriptionRequest(const XMLElement&) {
    auto defaults = UserDefaults::standard();
    // The requests were viewed since the last one: numbering starts again.
    if (defaults->integerForKey("NEWTag") == 1 && newCount > 1) {
        newCount = 0;
        defaults->setInteger(0, "NEWTag");
    }
    const long n = newCount;
    defaults->setObject(Value("1"), kv::format("NEW%ld", n));
    defaults->synchronize();
    if (Application::shared()->applicationState() == ApplicationState::Active && n >= 1) {
        SystemSound::shared()->play(1002);
        AppDelegate::shared()->changeTabBarItemBadgeValueAs(Value("  "), 2);
    }
    defaults->setInteger(n, "APSNTOTAL");
    const long total = defaults->integerForKey("APSNTOTAL");
    long sum = 0;
    for (long i = 0; i <= total; ++i) sum += defaults->objectForKey(kv::format("NEW%ld", i)).intValue();
    defaults->setInteger(total < 0 ? 0 : sum, "allNewCountKey");
    newCount = n + 1;
}

void XMPPDelegate::didReceiveRosterPush(const XMLElement& iq) {
    auto q = iq.children().empty() ? nullptr : iq.children().front();
    auto item = q && !q->children().empty() ? q->children().front() : nullptr;
    if (item && item->attributeStringValue("subscription") == "remove" && deleteFriendBlock_) {
        auto done = std::move(deleteFriendBlock_);
        deleteFriendBlock_ = nullptr;
        done(true);
    }
}

void XMPPDelegate::didReceiveRosterItem(const XMLElement& item) {
    if (item.attributeStringValue("subscription") != "remove") return;
    FriendListUserModel row;
    row.jidStr = FriendListUserModel::friendsTableJid(bareJidString(item.attributeStringValue("jid")));
    row.masterUserId = currentUserId();
    if (row.deleteSelfInDatabase()) postRefreshFriendListViewNotificationIfNecessary();
}

void XMPPDelegate::pingDidTimeout() {
    disconnect();
    if (isHostReachable() && reconnect_) reconnect_->manualStart();
}

// --- Reachability ------------------------------------------------------------------------------

std::shared_ptr<Reachability> XMPPDelegate::xmppServerReachbility() {
    std::string host = UserModel::sharedUser()->xmppServer().value_or("");
    if (!serverOverride().empty()) host = split(serverOverride(), ":")[0];
    // A new chat host gets a monitor of its own.
    if (reachability_ && reachability_->host() == host) return reachability_;
    if (reachability_) reachability_->stopNotifier();
    reachability_ = Reachability::reachabilityWithHostName(host);
    std::weak_ptr<bool> alive = alive_;
    reachability_->reachableBlock = [this, alive](Reachability&) {
        if (alive.expired() || !stream_) return;
        if (stream_->isDisconnected() && !stream_->isConnecting() && reconnect_) reconnect_->manualStart();
    };
    reachability_->unreachableBlock = [this, alive](Reachability&) {
        if (!alive.expired()) disconnect();
    };
    reachability_->startNotifier();
    return reachability_;
}

bool XMPPDelegate::isHostReachable() { return xmppServerReachbility()->isReachable(); }

void XMPPDelegate::checkXMPPServerAvaliableBlock(std::function<void()> available, std::function<void()> unavailable) {
    if (isHostReachable()) {
        if (stream_ && !stream_->isDisconnected()) {
            if (available) available();
            return;
        }
        Tool::showTipsOnViewWithText("您已经离线，正为您重连...");
        UserModel::sharedUser()->getXmppServerConnected();
        if (unavailable) unavailable();
        return;
    }
    if (stream_) stream_->disconnect();
    Tool::alertWithTitle("", "已经断开服务器的连接，请检查网络!", "确认", std::nullopt);
    if (unavailable) unavailable();
}

void XMPPDelegate::postRefreshFriendListViewNotificationIfNecessary() {
    if (std::dynamic_pointer_cast<FriendListViewController>(AppDelegate::shared()->currentViewController()))
        post(kRefreshFriendListViewNotification, this);
}

// --- Friends -------------------------------------------------------------------------------------

namespace {
void postFriendRequest(int type, const BasicUserModel& user, XMPPDelegate::FriendFinish finished) {
    Value parameters = Value::dictionary();
    parameters.set("friendUserId", Value(user.userId().value_or("")));
    parameters.set("userId", Value(currentUserId()));
    NetController::sharedNetController()->postType(
        type, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finished) return;
            if (auto error = operation->error()) finished(error, Value());
            else finished(std::nullopt, answer.value());
        });
}
}  // namespace

void XMPPDelegate::addFriendWithUser(const BasicUserModel& user, FriendFinish finished) {
    postFriendRequest(82, user, std::move(finished));
}

void XMPPDelegate::deleteFriendWithUser(const BasicUserModel& user, FriendFinish finished) {
    postFriendRequest(83, user, std::move(finished));
}

void XMPPDelegate::addFriendToFriendGroupWithJid(const std::string& jid, const std::string& name,
                                                 const std::string& group) {
    if (jid.empty() || !stream_) return;
    const std::string bare = bareJidString(jid);
    if (stream_->myJID && stream_->myJID->bare() == bare) return;
    auto iq = iqOfType("set", bare, generateStanzaId());
    addFriendToGroupIQID = *iq->attribute("id");
    auto item = iq->addChild("query", "jabber:iq:roster")->addChild("item");
    item->addAttribute("jid", bare);
    item->addAttribute("name", name);
    item->addAttribute("subscription", "from");
    item->addChild("group")->setStringValue(group);
    stream_->sendElement(iq);
    stream_->sendElement(presenceOfType(group == "好友" ? "subscribe" : "subscribed", bare));
}

void XMPPDelegate::deleteFriendWithJidString(const std::string& jid, std::function<void(bool)> finished) {
    if (roster_) roster_->removeUser(jid);
    if (deleteFriendBlock_) {
        auto previous = std::move(deleteFriendBlock_);
        deleteFriendBlock_ = nullptr;
        previous(false);
    }
    deleteFriendBlock_ = std::move(finished);
}

std::shared_ptr<XMPPvCardTemp> XMPPDelegate::getMyvCard() {
    if (vCardModule_) myvCard_ = vCardModule_->myvCardTemp();
    return myvCard_;
}

std::shared_ptr<XMPPvCardTemp> XMPPDelegate::getvCardForJID(const std::string& jid) {
    return vCardModule_ ? vCardModule_->vCardTempForJID(jid, true) : nullptr;
}

}  // namespace kv
