// The chat screen: pages of a stored conversation, what a send stores, a
// send over older pages, and, against a real Prosody behind a relay that can
// be cut, failed sends marked on the rows stored for their own stanzas, the
// resend, and a server restart that leaves no message shown as sent that the
// partner never got.
#include "community_screen_support.h"

#include "../../../support/ChatRelay.h"
#include "../../../support/ChatTestClient.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerSending.h"
#include "../../../support/ProsodyServer.h"
#include "../../../support/TypingEnds.h"
#include "Community/ChatListViewController.h"
#include "Community/ChatViewController.h"
#include "Community/FriendSettingViewController.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessagePublicModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDate.h"
#include "Friends/FriendListUserModel.h"
#include "foundation/Clock.h"
#include "foundation/Keychain.h"
#include "foundation/Text.h"
#include "ui/AlertDriving.h"
#include "ui/BadgeView.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"

namespace kv::community_test {
namespace {

using test::ChatRelay;
using test::ChatTestClient;
using test::ProsodyServer;

constexpr const char* kPartner = "13800000002@localhost";

class ChatScreen : public CommunityScreenFixture {
  protected:
    std::shared_ptr<FriendListUserModel> partner(const std::string& jid = kPartner) {
        auto f = std::make_shared<FriendListUserModel>();
        f->jidStr = FriendListUserModel::friendsTableJid(jid);
        f->true_name = "小周";
        f->setUserId(std::string("10002"));
        f->masterUserId = kMe;
        EXPECT_TRUE(f->insertOrUpdateInDatabase());
        return f;
    }
    // The chat list shown with its one conversation, and that row once it names the partner.
    std::shared_ptr<ChatListTableCell> onlyChatRow(const std::string& name) {
        auto list = ChatListViewController::init();
        push(list);
        if (!until([&] { return list->userList.size() == 1 && driver->showsText(name); })) return nullptr;
        return std::dynamic_pointer_cast<ChatListTableCell>(list->tableView()->cellForRow({0, 0}));
    }
    // n stored messages with the partner, alternating sides, a minute apart.
    static void store(int n, const std::string& jid = kPartner) {
        for (int i = 0; i < n; ++i) {
            ChatMessageModel m;
            m.isOutGoing = i % 2 == 0;
            m.messageBody = "第" + std::to_string(i + 1) + "条";
            m.masterUserId = kMe;
            m.chatWithUserJidStr = jid;
            m.isSendSucceed = true;
            m.timeStamp = ShareDate::detailTimeStringFromDate(now().addingSeconds(-60.0 * (n - i) - 3600));
            ASSERT_TRUE(m.insertIntoDatabase());
        }
    }
    std::shared_ptr<ChatViewController> open(const std::shared_ptr<FriendListUserModel>& f) {
        auto chat = ChatViewController::initWithChatUserModel(f);
        push(chat);
        return chat;
    }
    static std::vector<std::string> bodies(const ChatViewController& chat) {
        std::vector<std::string> out;
        for (const auto& m : chat.messageModels) out.push_back(m->messageBody.value_or(""));
        return out;
    }
    // The finger writes in the bar and taps its "发送".
    void send(ChatViewController& chat, const std::string& text) {
        ASSERT_TRUE(test::writeAndSend(*driver, *chat.chatInputView->textView,
                                       *chat.chatInputView->sendButton, text));
    }
    // The finger pulls the conversation down past its threshold for older messages.
    void pullForOlder(ChatViewController& chat) {
        ASSERT_TRUE(settleScrolling(*chat.tableView()));
        ASSERT_FALSE(std::isnan(pullDown(*chat.tableView(), 80))) << "the chat pulls";
        ASSERT_TRUE(settleScrolling(*chat.tableView()));
        driver->settle();
    }
    // The finger on a conversation's right bar button, which opens its settings.
    std::shared_ptr<FriendSettingViewController> openSettings(ViewController& conversation) {
        auto control = driving::rightBarControl(*conversation.navigationItem());
        EXPECT_TRUE(control) << "the conversation has no settings button";
        if (!control) return nullptr;
        EXPECT_TRUE(driver->tap(*control).ok());
        std::shared_ptr<FriendSettingViewController> settings;
        until([&] {
            settings =
                std::dynamic_pointer_cast<FriendSettingViewController>(navigation->topViewController());
            return settings != nullptr;
        });
        driver->settle();
        return settings;
    }
    static long stored() { return ShareDatabaseManager::sharedDBManager()->getRecordCount("MessageHistory"); }
};

TEST_F(ChatScreen, PagesOfTwentyFromTheNewest) {
    store(45);
    auto chat = open(partner());
    EXPECT_EQ(chat->title(), "小周");
    ASSERT_EQ(chat->messageModels.size(), 20u);
    EXPECT_EQ(bodies(*chat).front(), "第26条");
    EXPECT_EQ(bodies(*chat).back(), "第45条");
    for (std::size_t expected : {40u, 45u, 45u}) {
        pullForOlder(*chat);
        EXPECT_EQ(chat->messageModels.size(), expected);
    }
    EXPECT_EQ(bodies(*chat).front(), "第1条");
    shot("chat-pages");
    // A send goes back to the newest twenty, the new message among them.
    send(*chat, "新的一条");
    ASSERT_EQ(chat->messageModels.size(), 20u);
    EXPECT_EQ(bodies(*chat).back(), "新的一条");
}

TEST_F(ChatScreen, AFingerTypesAndSends) {
    auto chat = open(partner());
    ASSERT_TRUE(driving::typeInto(*driver, *chat->chatInputView->textView, "手指发的").ok());
    driver->settle();
    const auto tapped = driver->tap("发送");
    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    ASSERT_TRUE(until([&] { return stored() == 1; }));
    EXPECT_EQ(bodies(*chat), (std::vector<std::string>{"手指发的"}));
}

// The newest message ends above the input bar: when the chat opens, after a
// message typed and sent, and when the chat is opened again.
TEST_F(ChatScreen, TheNewestMessageIsInSightAboveTheBar) {
    store(7);
    auto f = partner();
    auto chat = open(f);
    EXPECT_TRUE(lastRowAboveBar(*chat->tableView(), *chat->chatInputView));
    ASSERT_TRUE(driving::typeInto(*driver, *chat->chatInputView->textView, "第八条").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("发送").ok());
    ASSERT_TRUE(until([&] { return stored() == 8; }));
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*chat->tableView(), *chat->chatInputView));
    shot("chat-newest-in-sight");
    ASSERT_TRUE(test::goBack(*driver, *navigation));
    auto again = open(f);
    driver->advance(1);
    EXPECT_TRUE(lastRowAboveBar(*again->tableView(), *again->chatInputView));
}

TEST_F(ChatScreen, WhatASendStores) {
    auto chat = open(partner());
    send(*chat, "  前后有空格  ");
    ASSERT_EQ(stored(), 1);
    EXPECT_EQ(bodies(*chat), (std::vector<std::string>{"  前后有空格  "}));
    EXPECT_EQ(chat->chatInputView->textView->text(), "");
    // Blank text: nothing is sent or stored, the button works again.
    send(*chat, " \n  ");
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(chat->chatInputView->sendButton->isEnabled());
    // The partner's names for the stored rows.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("chatTrueName"), "小周");
}

TEST_F(ChatScreen, WithoutASignedInStreamEverySendIsMarkedOnItsOwnRow) {
    auto chat = open(partner());
    send(*chat, "同样的话");
    send(*chat, "同样的话");
    ASSERT_TRUE(until([&] {
        return chat->messageModels.size() == 2 && !chat->messageModels[0]->isSendSucceed &&
               !chat->messageModels[1]->isSendSucceed;
    }));
    const auto rows = ChatMessageModel::fetchMessageModelsWithCondition("where isSendSucceed=0");
    EXPECT_EQ(rows.size(), 2u);
    shot("chat-failed");
}

TEST_F(ChatScreen, TheChatListShowsEachConversationsNewestMessageEitherWay) {
    auto f = partner();
    f->unreadMessageCount = "100";
    ASSERT_TRUE(f->insertOrUpdateInDatabase());
    store(3);  // the newest is the partner's (odd rows are received)
    partner("13800000009@localhost");  // a friend without messages: no conversation
    auto list = ChatListViewController::init();
    push(list);
    ASSERT_TRUE(until([&] { return list->userList.size() == 1; }));
    auto cell = std::dynamic_pointer_cast<ChatListTableCell>(list->cellForRow(*list->tableView(), {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->buddySignature->text(), "第3条");
    EXPECT_EQ(cell->kvteamBadges->badgeText(), "99+");
    shot("chat-list");
    // Opening the conversation reads it.
    ASSERT_TRUE(driver->tap("小周").ok());
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<ChatViewController>(navigation->topViewController()) != nullptr; }));
    EXPECT_EQ(FriendListUserModel::allocFromDatabaseWithJidStr(kPartner, kMe)->unreadMessageCount, "0");
}

// The official team's row: its unread count and its waiting notices share one
// holder, so the member reads one count there, in the holder's middle.
TEST_F(ChatScreen, TheTeamsRowShowsOneCountCentred) {
    auto team = std::make_shared<FriendListUserModel>();
    team->jidStr = FriendListUserModel::friendsTableJid("kvteam@localhost");
    team->true_name = "Kovanto团队";
    team->setUserId(std::string("1"));
    team->symbol = "1";
    team->masterUserId = kMe;
    team->unreadMessageCount = "1";
    team->lastestMessageTimeStamp = ShareDate::detailTimeStringFromDate(now().addingSeconds(-3600));
    ASSERT_TRUE(team->insertOrUpdateInDatabase());
    for (const char* id : {"101", "102", "103", "104"}) pendingPush(kMe, id);
    auto list = ChatListViewController::init();
    push(list);
    ASSERT_TRUE(until([&] { return list->userList.size() == 1 && driver->showsText("Kovanto团队"); }));
    auto cell = std::dynamic_pointer_cast<ChatListTableCell>(list->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    const auto counts = driver->findAll([&](const View& v) {
        auto* badge = dynamic_cast<const BadgeView*>(&v);
        return badge && !badge->badgeText().empty() && v.isDescendantOf(cell.get());
    });
    ASSERT_EQ(counts.size(), 1u) << "one count on the row";
    auto shown = std::static_pointer_cast<BadgeView>(counts[0]);
    EXPECT_EQ(shown->badgeText(), "1");
    EXPECT_EQ(shown->badgePositionAdjustment(), (Point{0, 0})) << "in the holder's middle";
    shot("chat-list-team-row");
}

// The team writes through pushes, not chat: its row shows the newest of the
// team's messages, fetched or still waiting, with its time.
TEST_F(ChatScreen, TheTeamsRowShowsTheTeamsNewestMessageAndItsTime) {
    FriendListUserModel team;  // as the friend list stores it: no chat address
    team.true_name = "Kovanto团队";
    team.setUserId(std::string("10000"));
    team.symbol = "1";
    team.masterUserId = kMe;
    team.lastestMessageTimeStamp = ShareDate::detailTimeStringFromDate(now().addingSeconds(-3600));
    ASSERT_TRUE(team.insertOrUpdateInDatabase());
    const std::string fetchedAt = ShareDate::detailTimeStringFromDate(now().addingSeconds(-7200));
    const std::string pushedAt = ShareDate::detailTimeStringFromDate(now().addingSeconds(-1800));
    ASSERT_TRUE(MessagePublicModel::insertIntoKvTeamMassageDatabase(
        Value::dictionary({{"timeStamp", Value(fetchedAt)},
                           {"messageContent", Value("欢迎来到Kovanto")},
                           {"kvteamId", Value("9000")},
                           {"msgType", Value("MSG_TEXT")},
                           {"masterUserId", Value(MessagePublicModel::deviceKey())},
                           {"isSendSucceed", Value(1L)}})));
    ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
        MessagePublicModel::tablePushName(),
        Value::dictionary({{"kvteamId", Value("9001")},
                           {"timeStamp", Value(pushedAt)},
                           {"messageContent", Value("本周末社区活动报名开始，欢...")},
                           {"msgType", Value("MSG_TEXT")},
                           {"isSendSucceed", Value(1L)},
                           {"masterUserId", Value(kMe)}})));
    auto cell = onlyChatRow("Kovanto团队");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->buddySignature->text(), "本周末社区活动报名开始，欢...");
    EXPECT_EQ(cell->lastestMessageTimeStamp->text(),
              ShareDate::getSmartDateFormatterTextByTimeString(Value(pushedAt)).value_or("?"));
    EXPECT_FALSE(cell->lastestMessageTimeStamp->text().empty());
    shot("chat-list-team-newest");
}

// A cut preview ends before an emoticon code it would split.
TEST_F(ChatScreen, TheChatListsCutPreviewKeepsEmoticonCodesWhole) {
    partner();
    ChatMessageModel m;
    m.isOutGoing = false;
    m.messageBody = "谢谢你的毛线，已经收到啦[face101]";
    m.masterUserId = kMe;
    m.chatWithUserJidStr = kPartner;
    m.isSendSucceed = true;
    m.timeStamp = ShareDate::detailTimeStringFromDate(now().addingSeconds(-60));
    ASSERT_TRUE(m.insertIntoDatabase());
    auto cell = onlyChatRow("小周");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->buddySignature->text(), "谢谢你的毛线，已经收到啦...");
}

TEST_F(ChatScreen, SettingsShowThePinAndClearTheWholeConversation) {
    // The friend row spells the address with capitals; the rows do not.
    auto f = partner("Alice@localhost");
    ASSERT_TRUE(f->setTopDisplayInFriendsList());
    store(4, "alice@localhost");
    store(2);  // another conversation stays
    auto chat = open(f);
    auto settings = openSettings(*chat);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->topSessionSwitch->isOn());
    EXPECT_TRUE(settings->messageRemindSwitch->isOn());
    EXPECT_FALSE(settings->deleteFriendBut->isHidden());
    shot("partner-settings");
    ASSERT_TRUE(driver->tap("清空聊天记录").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return stored() == 2; }));
    EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(ChatScreen, DeletingTheFriendWaitsForTheService) {
    auto f = partner();
    store(2);
    auto chat = open(f);
    auto settings = openSettings(*chat);
    ASSERT_TRUE(settings);
    for (auto failure : {ScriptedAnswer::envelope(Value(), 0, "不能删除"), ScriptedAnswer::drop(),
                         ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(83, failure);
        const auto sent = server->requestsOfType(83).size();
        ASSERT_TRUE(driver->tap(*settings->deleteFriendBut).ok());
        driver->settle();
        EXPECT_TRUE(driver->showsText("是否删除好友小周?"));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        ASSERT_TRUE(until([&] { return server->requestsOfType(83).size() > sent; }));
        ASSERT_TRUE(until([&] { return driver->showsText("确定"); }));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_TRUE(FriendListUserModel::allocFromDatabaseWithJidStr(kPartner, kMe));
        EXPECT_EQ(stored(), 2);
    }
    server->answerOnce(83, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*settings->deleteFriendBut).ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return driver->showsText("已经删除好友:小周"); }));
    EXPECT_FALSE(FriendListUserModel::allocFromDatabaseWithJidStr(kPartner, kMe));
    EXPECT_EQ(stored(), 0);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
}

TEST_F(ChatScreen, TheTeamsSettingsHaveNoDeleteAndClearTheTeamsMessages) {
    ASSERT_TRUE(MessagePublicModel::insertIntoKvTeamMassageDatabase(
        Value::dictionary({{"messageContent", Value("团队消息")}, {"masterUserId", Value(MessagePublicModel::deviceKey())}})));
    // The member opens the team's conversation and its settings from the bar.
    auto team = MessageDetailPublicViewController::init();
    team->setMessagePublicVCTitle("Kovanto团队");
    team->setMessagePublicID(MessagePublicModel::kTeamAccountId);
    push(team);
    ASSERT_TRUE(until([&] { return team->pendingFetchAnswered; }));
    auto settings = openSettings(*team);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->deleteFriendBut->isHidden());
    ASSERT_TRUE(driver->tap("清空聊天记录").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return MessagePublicModel::conversation().empty(); }));
}

// In the team's conversation a touch on the messages above the bar ends the
// typing: the keyboard goes, the bar comes back down and takes a finger.
TEST_F(ChatScreen, ATouchOnTheTeamsMessagesEndsTyping) {
    ASSERT_TRUE(MessagePublicModel::insertIntoKvTeamMassageDatabase(
        Value::dictionary({{"messageContent", Value("团队消息")}, {"masterUserId", Value(MessagePublicModel::deviceKey())}})));
    std::shared_ptr<MessageDetailPublicViewController> team;
    const test::TypingEndRow row{
        "chat-team-messages-touch",
        [&](Driver&) {
            team = MessageDetailPublicViewController::init();
            team->setMessagePublicVCTitle("Kovanto团队");
            team->setMessagePublicID(MessagePublicModel::kTeamAccountId);
            push(team);
            ASSERT_TRUE(until([&] { return team->pendingFetchAnswered; }));
        },
        [&](Driver&) -> std::shared_ptr<View> { return team->messageTextView()->internalTextView(); },
        "hao",
        test::TypingEndWay::TouchAt,
        {160, 160},
        {},
        "",
        [&](Driver&) -> std::shared_ptr<View> { return team->messageTextView()->internalTextView(); },
        test::acts::focuses([&](Driver&) -> std::shared_ptr<View> { return team->messageTextView()->internalTextView(); })};
    EXPECT_TRUE(test::endsTyping(*driver, row));
}

// In a chat with a friend, reached by its row in the chat list, a touch on
// the messages ends the typing; the bar comes back down with the text kept
// and takes the keys again on the member's next tap.
TEST_F(ChatScreen, ATouchOnTheMessagesEndsTypingInAChat) {
    store(7);
    auto f = partner();
    std::shared_ptr<ChatViewController> chat;
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return chat->chatInputView->textView->internalTextView(); };
    const test::TypingEndRow row{
        "chat-friend-messages-touch",
        [&](Driver&) {
            auto cell = onlyChatRow("小周");
            ASSERT_TRUE(cell);
            ASSERT_TRUE(driver->tap(*cell).ok());
            ASSERT_TRUE(until([&] {
                return (chat = std::dynamic_pointer_cast<ChatViewController>(navigation->topViewController())) != nullptr;
            }));
            driver->settle();
        },
        bar,
        "hao",
        test::TypingEndWay::TouchAt,
        {160, 160},
        {},
        "",
        bar,
        test::acts::focuses(bar)};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_EQ(stored(), 7) << "a touch sends nothing";
}

// --- Against Prosody ---------------------------------------------------------------------------------

class ChatScreenOnline : public ChatScreen {
  protected:
    void SetUp() override {
        ChatScreen::SetUp();
        prosody = ProsodyServer::shared();
        if (!prosody) GTEST_SKIP() << "Prosody is not installed";
        const std::string name = prosody->uniqueUser("me");
        ASSERT_TRUE(prosody->addAccount(name, "pw"));
        peerName = prosody->uniqueUser("peer");
        ASSERT_TRUE(prosody->addAccount(peerName, "pp"));
        relay = std::make_unique<ChatRelay>(prosody->port());
        auto user = UserModel::sharedUser();
        user->succeedLoginUserName = name;
        user->xmppServerAddress = "localhost:" + std::to_string(relay->port());
        user->insertIntoDatabase();
        UserDefaults::standard()->setObject(Value(name), kUserDefaultCachedLoginNameKey);
        ASSERT_TRUE(Keychain::setPassword("pw", kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName));
        XMPPDelegate::setTrustStoreFile(prosody->caFile());
        user->getXmppServerConnected();
        auto stream = XMPPDelegate::shared()->xmppStream();
        ASSERT_TRUE(until([&] { return stream && stream->isAuthenticated(); }));
        peer = std::make_unique<ChatTestClient>(peerName + "@localhost/peer", "127.0.0.1", prosody->port(),
                                                prosody->caFile());
        ASSERT_TRUE(peer->login(std::string("pp")));
    }
    void TearDown() override {
        XMPPDelegate::shared()->disconnect();
        XMPPDelegate::setTrustStoreFile("");
        ChatScreen::TearDown();
    }
    std::string peerJid() const { return peerName + "@localhost"; }
    std::vector<std::string> peerBodies() const {
        std::vector<std::string> out;
        for (const auto& m : peer->recorder->messages)
            if (auto body = m->childText("body")) out.push_back(*body);
        return out;
    }

    ProsodyServer* prosody = nullptr;
    std::string peerName;
    std::unique_ptr<ChatRelay> relay;
    std::unique_ptr<ChatTestClient> peer;
};

// The member sends and leaves the chat before the stream gives up on the
// message: its stored row is still marked unsent, so the chat shows the
// resend button when opened again.
TEST_F(ChatScreenOnline, AFailureReportedAfterTheChatWasLeftStillMarksTheRow) {
    auto f = partner(peerJid());
    auto chat = open(f);
    relay->pause(true);
    ASSERT_TRUE(driving::typeInto(*driver, *chat->chatInputView->textView, "走之前发的").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("发送").ok());
    ASSERT_TRUE(until([&] { return stored() == 1; }));
    ASSERT_TRUE(test::goBack(*driver, *navigation));
    chat.reset();
    relay->cut();
    ASSERT_TRUE(until([&] {
        return ChatMessageModel::fetchMessageModelsWithCondition("where isSendSucceed=0").size() == 1;
    }));
    auto again = open(f);
    ASSERT_EQ(again->messageModels.size(), 1u);
    EXPECT_FALSE(again->messageModels[0]->isSendSucceed);
}

TEST_F(ChatScreenOnline, ACutRelayMarksTheSendAndAResendClearsIt) {
    auto chat = open(partner(peerJid()));
    send(*chat, "你好[face101]");
    ASSERT_TRUE(until([&] { return peerBodies().size() == 1 && chat->pendingSends() == 0; }));
    EXPECT_EQ(peerBodies().front(), "你好[face101]");
    // The relay drops the connection: what is on its way is reported failed,
    // each on the row stored for it.
    relay->pause(true);
    send(*chat, "断了吗");
    send(*chat, "断了吗");
    relay->cut();
    ASSERT_TRUE(until([&] {
        return chat->messageModels.size() == 3 && !chat->messageModels[1]->isSendSucceed &&
               !chat->messageModels[2]->isSendSucceed;
    }));
    EXPECT_TRUE(chat->messageModels[0]->isSendSucceed);
    shot("chat-resend");
    relay->pause(false);
    // Signed in again, as the next login gate does.
    UserModel::sharedUser()->getXmppServerConnected();
    auto stream = XMPPDelegate::shared()->xmppStream();
    ASSERT_TRUE(waitFor(
        [&] {
            driver->settle();
            return stream->isAuthenticated();
        },
        15));
    // The resend from the first failed bubble clears only that one.
    {
        // The keyboard goes first: while it is up a tap beside it only ends the typing.
        if (chat->fullScreenBtn && !chat->fullScreenBtn->isHidden()) {
            ASSERT_TRUE(test::tapBeside(*driver, *chat->fullScreenBtn));
        }
        auto cell = std::dynamic_pointer_cast<ChatTableViewCell>(
            scrollTableToRow(*chat->tableView(), {0, 1}, TableViewScrollPosition::Bottom));
        ASSERT_TRUE(cell && cell->reSendMessageButton);
        ASSERT_FALSE(cell->reSendMessageButton->isHidden()) << "the failed bubble shows its resend mark";
        const auto tapped = driver->tap(*cell->reSendMessageButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }
    ASSERT_TRUE(until([&] { return chat->messageModels[1]->isSendSucceed && chat->pendingSends() == 0; }));
    EXPECT_FALSE(chat->messageModels[2]->isSendSucceed);
    ASSERT_TRUE(until([&] { return peerBodies().size() >= 2; }));
    // No bubble is shown as sent that the partner did not get.
    std::size_t sentShown = 0;
    for (const auto& m : chat->messageModels) sentShown += m->isSendSucceed ? 1 : 0;
    EXPECT_LE(sentShown, peerBodies().size());
}

}  // namespace
}  // namespace kv::community_test
