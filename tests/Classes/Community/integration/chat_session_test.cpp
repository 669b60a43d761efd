// The chat session against a real Prosody and the loopback API server: login
// to presence and roster, arrivals stored, counted, announced or notified,
// subscription requests counted, roster removals, a member switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../support/ChatTestClient.h"
#include "../../../support/ProsodyServer.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Community/ChatMessageModel.h"
#include "Community/ChatViewController.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ApiTypes.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/TavorTabBar.h"
#include "device/LocalNotifications.h"
#include "device/SystemSound.h"
#include "foundation/Keychain.h"
#include "foundation/Log.h"
#include <cstdlib>
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "net/Reachability.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv::test {
namespace {

constexpr const char* kMemberId = "7";

class ChatSession : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        if (std::getenv("KV_CHAT_TRACE")) setLogLevel(LogLevel::Verbose);
        prosody = ProsodyServer::shared();
        if (!prosody) GTEST_SKIP() << "Prosody is not installed";
        loginName = "Member" + prosody->uniqueUser("x");
        ASSERT_TRUE(prosody->addAccount(toLower(loginName), "pw"));
        ShareDatabaseManager::sharedDBManager()->insert(
            "User", Value::dictionary({{"userId", kMemberId},
                                       {"ticket", "T7"},
                                       {"nickName", "小明"},
                                       {"loginName", loginName},
                                       {"xmppServerAddress", "localhost:" + std::to_string(prosody->port())}}));
        UserDefaults::standard()->setObject(Value(loginName), kUserDefaultCachedLoginNameKey);
        ASSERT_TRUE(Keychain::setPassword("pw", kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName));
        XMPPDelegate::setTrustStoreFile(prosody->caFile());
        Application::shared()->launch();
        ASSERT_EQ(Application::shared()->applicationState(), ApplicationState::Active);
        AppDelegate::shared()->tab();
        for (const char* name : {"refreshCathDataNotification", "chatBadgeNSNotification", "releflashTDataNotification",
                                 "kRefreshNewShareInfoRequestNotification",
                                 "kRefreshChatViewControllerForNewMessageNotification"})
            NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const Notification&) {
                posted.push_back(name);
            });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        XMPPDelegate::setTrustStoreFile("");
        ApiClientFixture::TearDown();
    }

    std::string myBareJid() const { return toLower(loginName) + "@localhost"; }

    bool login() {
        UserModel::sharedUser()->getXmppServerConnected();
        auto stream = XMPPDelegate::shared()->xmppStream();
        return waitFor([&] { return stream->isAuthenticated(); }, 10);
    }
    // A second member on the server, logged in and online.
    std::unique_ptr<ChatTestClient> peer(const std::string& prefix) {
        const std::string name = prosody->uniqueUser(prefix);
        EXPECT_TRUE(prosody->addAccount(name, "pp"));
        auto c = std::make_unique<ChatTestClient>(name + "@localhost/peer", "127.0.0.1", prosody->port(),
                                                  prosody->caFile());
        EXPECT_TRUE(c->login(std::string("pp")));
        return c;
    }
    static std::string bare(const ChatTestClient& c) { return c.stream->myJID->bare(); }
    static void storeFriend(const std::string& bareJid, const std::string& name, const std::string& id = "31") {
        FriendListUserModel f;
        f.setUserId(id);
        f.jidStr = FriendListUserModel::friendsTableJid(bareJid);
        if (!name.empty()) f.true_name = name;
        f.masterUserId = kMemberId;
        f.unreadMessageCount = "0";
        ASSERT_TRUE(f.insertOrUpdateInDatabase());
    }
    static std::string unreadOf(const std::string& bareJid) {
        auto f = FriendListUserModel::allocFromDatabaseWithJidStr(bareJid, kMemberId);
        return f ? f->unreadMessageCount.value_or("") : "(no row)";
    }
    static long historyCount() { return ShareDatabaseManager::sharedDBManager()->getRecordCount("MessageHistory"); }
    bool waitForRows(long n) { return waitFor([&] { return historyCount() >= n; }, 10); }
    static bool tab2Badge() { return !AppDelegate::shared()->tab()->tabBar()->messageTapLaber()->isHidden(); }
    int countPosted(const std::string& name) const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), name));
    }

    ProsodyServer* prosody = nullptr;
    std::string loginName;
    std::vector<std::string> posted;
};

TEST_F(ChatSession, LoginReachesPresenceAndRosterWithTheLowerCasedAddress) {
    ASSERT_TRUE(login());
    auto chat = XMPPDelegate::shared();
    EXPECT_EQ(chat->xmppStream()->myJID->full(), myBareJid() + "/kovantoRes");
    EXPECT_TRUE(chat->isXmppConnected);
    EXPECT_EQ(chat->sentPresences(), (std::vector<std::string>{""}));  // available
    ASSERT_TRUE(waitFor([&] { return !chat->xmppRoster()->isPopulating(); }));
    // The first friend-list load went to the service (the table was empty).
    EXPECT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::FriendList).size() == 1; }));
}

TEST_F(ChatSession, MessagesArriveIntactAndAreStoredCountedAndAnnounced) {
    ASSERT_TRUE(login());
    auto bob = peer("bob");
    storeFriend(bare(*bob), "鲍勃");
    const std::vector<std::string> bodies = {"你好[face101]", "say \"hi\"", "<&>", "😀"};
    for (const auto& body : bodies) bob->stream->sendElement(chatMessage(myBareJid(), body));
    ASSERT_TRUE(waitForRows(static_cast<long>(bodies.size())));
    ChatMessageModel history;
    history.userJidStr = bare(*bob);
    history.masterUserId = kMemberId;
    std::vector<std::string> stored;
    for (const auto& m : history.fetchMoreMessageModelsWithFirstTime(true)) stored.push_back(*m->messageBody);
    EXPECT_EQ(stored, bodies);
    EXPECT_EQ(unreadOf(bare(*bob)), "4");
    EXPECT_EQ(countPosted("chatBadgeNSNotification"), 4);
    EXPECT_EQ(countPosted("refreshCathDataNotification"), 4);
    // Active: the new-message sound and tab 2's dot, no local notification.
    EXPECT_EQ(std::count(SystemSound::shared()->played().begin(), SystemSound::shared()->played().end(), 1002u), 4);
    EXPECT_TRUE(tab2Badge());
    EXPECT_TRUE(LocalNotificationCenter::shared()->delivered().empty());
}

TEST_F(ChatSession, InTheBackgroundALocalNotificationCarriesTheSenderAndBadgeOne) {
    ASSERT_TRUE(login());
    auto bob = peer("bob");
    auto carol = peer("carol");
    storeFriend(bare(*bob), "鲍勃");
    storeFriend(bare(*carol), "");  // no name yet: fetched first
    server->answer(ApiType::FriendInfo, ScriptedAnswer::envelope(Value::dictionary({{"true_name", "卡罗尔"}})));
    Application::shared()->enterBackground();
    bob->stream->sendElement(chatMessage(myBareJid(), "在吗"));
    auto center = LocalNotificationCenter::shared();
    ASSERT_TRUE(waitFor([&] { return center->delivered().size() == 1; }));
    carol->stream->sendElement(chatMessage(myBareJid(), "hello"));
    ASSERT_TRUE(waitFor([&] { return center->delivered().size() == 2; }));
    const LocalNotification& first = center->delivered()[0].notification;
    EXPECT_FALSE(center->delivered()[0].whileActive);
    EXPECT_EQ(first.alertBody, "来自：鲍勃\n内容：在吗");
    EXPECT_EQ(first.alertAction, "确认");
    EXPECT_EQ(first.soundName, kLocalNotificationDefaultSoundName);
    EXPECT_EQ(first.applicationIconBadgeNumber, 1);
    EXPECT_EQ(first.userInfo["senderUserJidStr"], Value(bare(*bob)));
    EXPECT_EQ(first.userInfo["receiverJidStr"], Value(myBareJid()));
    EXPECT_EQ(first.userInfo["senderUserDict"]["true_name"], Value("鲍勃"));
    EXPECT_EQ(center->delivered()[1].notification.alertBody, "来自：卡罗尔\n内容：hello");
    EXPECT_EQ(center->delivered()[1].notification.applicationIconBadgeNumber, 1);  // not the icon's badge plus one
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 1);
    EXPECT_EQ(server->requestsOfType(ApiType::FriendInfo).size(), 1u);

    // When the name cannot be fetched, no notification appears.
    auto dave = peer("dave");
    storeFriend(bare(*dave), "");
    server->answer(ApiType::FriendInfo, ScriptedAnswer::envelope(Value::dictionary(), 0));
    dave->stream->sendElement(chatMessage(myBareJid(), "hi"));
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::FriendInfo).size() == 2; }));
    waitFor([] { return false; }, 0.3);
    EXPECT_EQ(center->delivered().size(), 2u);
    EXPECT_EQ(unreadOf(bare(*dave)), "1");  // counted all the same

    // The member opens the first from the phone's list: the app comes back
    // and its delegate takes the notification (the icon's badge 3 less one).
    Application::shared()->setDelegate(AppDelegate::shared());
    ASSERT_TRUE(center->open(0));
    EXPECT_EQ(Application::shared()->applicationState(), ApplicationState::Active);
    EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 2);
    EXPECT_FALSE(center->open(0)) << "opened once";
}

TEST_F(ChatSession, ASenderWithoutAFriendRowIsFetchedAndCountedEvenWhenTheFetchFails) {
    ASSERT_TRUE(login());
    auto erin = peer("erin");
    auto finn = peer("finn");
    server->answerOnce(ApiType::FriendInfo,
                       ScriptedAnswer::envelope(Value::dictionary({{"userid", "55"}, {"true_name", "艾琳"}})));
    erin->stream->sendElement(chatMessage(myBareJid(), "one"));
    ASSERT_TRUE(waitFor([&] { return unreadOf(bare(*erin)) == "1"; }));
    auto row = FriendListUserModel::allocFromDatabaseWithJidStr(bare(*erin), kMemberId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->true_name, "艾琳");
    EXPECT_EQ(row->userId(), "55");
    EXPECT_EQ(countPosted("chatBadgeNSNotification"), 1);

    server->answerOnce(ApiType::FriendInfo, ScriptedAnswer::drop());
    finn->stream->sendElement(chatMessage(myBareJid(), "two"));
    ASSERT_TRUE(waitFor([&] { return unreadOf(bare(*finn)) == "1"; }));
    EXPECT_EQ(countPosted("chatBadgeNSNotification"), 2);
}

TEST_F(ChatSession, MessagesThatArriveWhileTheSendersRowIsFetchedAreAllCounted) {
    ASSERT_TRUE(login());
    auto gail = peer("gail");
    // The row's fetch answers once all three are in, so they arrive before any
    // row is stored, as kept messages do right after a login.
    auto late = std::make_shared<AnswerGate>();
    server->answer(ApiType::FriendInfo,
                   ScriptedAnswer::envelope(Value::dictionary({{"userid", "56"}, {"true_name", "盖尔"}})).heldBy(late));
    for (const char* body : {"one", "two", "three"}) gail->stream->sendElement(chatMessage(myBareJid(), body));
    ASSERT_TRUE(waitForRows(3));
    EXPECT_EQ(countPosted("chatBadgeNSNotification"), 0);
    late->open();
    ASSERT_TRUE(waitFor([&] { return countPosted("chatBadgeNSNotification") == 3; }));
    EXPECT_EQ(unreadOf(bare(*gail)), "3");
    EXPECT_EQ(FriendListUserModel().allocFromDatabaseWithNewCount(), 3);
}

TEST_F(ChatSession, AMessageFromBWhileTheChatWithAIsOpenIsCounted) {
    ASSERT_TRUE(login());
    auto a = peer("a");
    auto b = peer("b");
    storeFriend(bare(*a), "甲", "41");
    storeFriend(bare(*b), "乙", "42");
    auto partner = std::make_shared<BasicUserModel>();
    partner->jidStr = bare(*a);
    auto screen = ChatViewController::initWithChatUserModel(partner);
    AppDelegate::shared()->navigationController()->pushViewController(screen, false);
    ASSERT_EQ(AppDelegate::shared()->currentViewController(), screen);

    a->stream->sendElement(chatMessage(myBareJid(), "from A"));
    ASSERT_TRUE(waitForRows(1));
    b->stream->sendElement(chatMessage(myBareJid(), "from B"));
    ASSERT_TRUE(waitFor([&] { return unreadOf(bare(*b)) == "1"; }));
    EXPECT_EQ(unreadOf(bare(*a)), "0");  // read where it is shown
    EXPECT_EQ(countPosted("kRefreshChatViewControllerForNewMessageNotification"), 2);
    EXPECT_EQ(countPosted("chatBadgeNSNotification"), 1);
}

TEST_F(ChatSession, SubscriptionRequestsAreCountedAndRingFromTheSecond) {
    ASSERT_TRUE(login());
    auto chat = XMPPDelegate::shared();
    std::vector<std::unique_ptr<ChatTestClient>> askers;
    for (int i = 1; i <= 3; ++i) {
        askers.push_back(peer("asker"));
        askers.back()->stream->sendElement(presenceOfType("subscribe", myBareJid()));
        ASSERT_TRUE(waitFor([&] { return chat->newCount == i; }));
        EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewCountKey"), i);
        const auto rings = std::count(SystemSound::shared()->played().begin(), SystemSound::shared()->played().end(), 1002u);
        EXPECT_EQ(rings, i - 1) << "request " << i;
        EXPECT_EQ(tab2Badge(), i >= 2) << "request " << i;
    }
    // The requests were viewed: numbering restarts with the next one.
    UserDefaults::standard()->setInteger(1, "NEWTag");
    for (int i = 0; i < 3; ++i) UserDefaults::standard()->removeObjectForKey("NEW" + std::to_string(i));
    askers.push_back(peer("late"));
    askers.back()->stream->sendElement(presenceOfType("subscribe", myBareJid()));
    ASSERT_TRUE(waitFor([&] { return chat->newCount == 1; }));
    EXPECT_EQ(UserDefaults::standard()->integerForKey("allNewCountKey"), 1);
}

TEST_F(ChatSession, AContactsRequestIsAcceptedAndSubscribedShowsATip) {
    ASSERT_TRUE(login());
    auto chat = XMPPDelegate::shared();
    auto g = peer("g");
    // The member asks G; G accepts: "subscribed" reaches the member.
    server->answer(ApiType::FriendInfo, ScriptedAnswer::envelope(Value::dictionary({{"true_name", "吉"}, {"userid", "77"}})));
    chat->xmppStream()->sendElement(presenceOfType("subscribe", bare(*g)));
    ASSERT_TRUE(g->waitFor([&] {
        return std::any_of(g->recorder->presences.begin(), g->recorder->presences.end(),
                           [](const XMLElementPtr& p) { return p->attributeStringValue("type") == "subscribe"; });
    }));
    g->stream->sendElement(presenceOfType("subscribed", myBareJid()));
    ASSERT_TRUE(waitFor([&] { return FriendListUserModel::allocFromDatabaseWithJidStr(bare(*g), kMemberId) != nullptr; }));
    // G, now a contact, asks back: accepted without asking the member, so G
    // starts to see the member's presence.
    const long before = chat->newCount;
    const std::string me = myBareJid();
    g->stream->sendElement(presenceOfType("subscribe", me));
    ASSERT_TRUE(g->waitFor([&] {
        return std::any_of(g->recorder->presences.begin(), g->recorder->presences.end(), [&](const XMLElementPtr& p) {
            return bareJidString(p->attributeStringValue("from")) == me && !p->attribute("type");
        });
    }));
    EXPECT_EQ(chat->newCount, before);
}

TEST_F(ChatSession, ARosterRemovalDeletesTheFriendAndConfirmsThePendingDeletion) {
    ASSERT_TRUE(login());
    auto chat = XMPPDelegate::shared();
    auto h = peer("h");
    storeFriend(bare(*h), "哈");
    chat->addFriendToFriendGroupWithJid(bare(*h), "哈", "好友");
    ASSERT_TRUE(waitFor([&] { return chat->xmppRosterStorage()->rosterItem(myBareJid(), bare(*h)).has_value(); }));
    std::vector<std::string> outcomes;
    chat->deleteFriendWithJidString(bare(*h), [&](bool ok) { outcomes.push_back(ok ? "first YES" : "first NO"); });
    chat->deleteFriendWithJidString(bare(*h), [&](bool ok) { outcomes.push_back(ok ? "second YES" : "second NO"); });
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first NO", "second YES"}));
    EXPECT_FALSE(FriendListUserModel::allocFromDatabaseWithJidStr(bare(*h), kMemberId));
    EXPECT_FALSE(chat->xmppRosterStorage()->rosterItem(myBareJid(), bare(*h)));
    // The own address is never added.
    const auto before = chat->addFriendToGroupIQID;
    chat->addFriendToFriendGroupWithJid(myBareJid() + "/other", "me", "好友");
    EXPECT_EQ(chat->addFriendToGroupIQID, before);
}

TEST_F(ChatSession, AnotherMemberOnTheDeviceStartsWithAnEmptyRoster) {
    ASSERT_TRUE(login());
    auto chat = XMPPDelegate::shared();
    auto k = peer("k");
    chat->addFriendToFriendGroupWithJid(bare(*k), "K", "好友");
    ASSERT_TRUE(waitFor([&] { return chat->xmppRosterStorage()->rosterItem(myBareJid(), bare(*k)).has_value(); }));
    const std::string first = myBareJid();
    chat->disconnect();

    // The second member logs in on the same device.
    loginName = "Other" + prosody->uniqueUser("y");
    ASSERT_TRUE(prosody->addAccount(toLower(loginName), "pw"));
    UserModel::sharedUser()->succeedLoginUserName = loginName;
    ASSERT_TRUE(login());
    EXPECT_EQ(chat->xmppStream()->myJID->bare(), myBareJid());
    EXPECT_TRUE(chat->xmppRosterStorage()->rosterItems(first).empty());
    // A request from the first member's contact is not accepted on its own.
    k->stream->sendElement(presenceOfType("subscribe", myBareJid()));
    ASSERT_TRUE(waitFor([&] { return chat->newCount == 1; }));
}

TEST_F(ChatSession, BeforeAResendTheServerIsCheckedOnThreeRoads) {
    auto chat = XMPPDelegate::shared();
    std::vector<std::string> roads;
    auto check = [&] {
        chat->checkXMPPServerAvaliableBlock([&] { roads.push_back("available"); },
                                            [&] { roads.push_back("unavailable"); });
    };
    // Reachable, stream up: go ahead.
    ASSERT_TRUE(login());
    check();
    // Reachable, stream down: a tip, a reconnect, and no resend now.
    chat->disconnect();
    check();
    EXPECT_TRUE(waitFor([&] { return chat->xmppStream()->isAuthenticated(); }, 10));
    // Host unreachable: disconnected, an alert, no resend.
    Reachability::setHostReachable("localhost", false);
    RunLoop::main().runUntilIdle();
    check();
    EXPECT_TRUE(chat->xmppStream()->isDisconnected());
    EXPECT_EQ(roads, (std::vector<std::string>{"available", "unavailable", "unavailable"}));
    Reachability::clearHostSetting("localhost");
}

}  // namespace
}  // namespace kv::test
