// Chat messages that came in one read of the socket are stored together:
// every row is in the file (as a second connection sees it) before the first
// of them is counted or announced, and the rows, unread counts, friend-list
// order, chat list and what is posted and announced are what the same
// messages give one by one. Real SQLite file, no chat server.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Community/ChatMessageModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/SqliteConnection.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "chat/Jid.h"
#include "device/LocalNotifications.h"
#include "device/SystemSound.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace kv {
namespace {

constexpr const char* kMe = "me@localhost";
constexpr const char* kMeId = "7";

struct Friend {
    const char* jid;
    const char* id;
    const char* name;
    const char* unread;  // stored before the messages come
};

struct Case {
    const char* what;
    std::vector<Friend> friends;
    std::vector<std::pair<const char*, const char*>> messages;  // sender's full address, body
};

// What the member and the screens get from a run of arrivals.
struct Outcome {
    std::vector<std::string> history;  // every row but its key, in key order
    std::vector<std::string> friendList;  // address and unread count in the friend order
    std::vector<std::string> chatList;
    long unreadTotal = 0;
    std::map<std::string, int> posted;
    std::vector<std::string> notifications;
    long sounds = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    for (const auto& h : o.history) out << h << "\n";
    for (const auto& f : o.friendList) out << f << "; ";
    out << "\nchat list:";
    for (const auto& c : o.chatList) out << " " << c;
    out << "\nunread " << o.unreadTotal << ", sounds " << o.sounds << "\n";
    for (const auto& [name, n] : o.posted) out << name << " x" << n << "\n";
    for (const auto& n : o.notifications) out << n << "\n";
    return out;
}

const char* const kPosted[] = {"refreshCathDataNotification", "chatBadgeNSNotification", "releflashTDataNotification",
                               "kRefreshNewShareInfoRequestNotification",
                               "kRefreshChatViewControllerForNewMessageNotification"};

class ChatArrivals : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        UserModel::sharedUser()->setUserId(std::string(kMeId));
        for (const char* name : kPosted)
            NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const Notification&) {
                ++posted[name];
                if (std::string(name) == "chatBadgeNSNotification" && !seenAtFirstCount) seenAtFirstCount = committed();
            });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // Fresh rows for a run: no message, the case's friend rows.
    void prepare() {
        auto db = ShareDatabaseManager::sharedDBManager();
        ASSERT_TRUE(db->executeDeleteSQLString("delete from MessageHistory"));
        ASSERT_TRUE(db->executeDeleteSQLString("delete from MyFriends"));
        for (const Friend& f : GetParam().friends) {
            FriendListUserModel row;
            row.setUserId(std::string(f.id));
            row.jidStr = FriendListUserModel::friendsTableJid(f.jid);
            row.true_name = std::string(f.name);
            row.userImage = std::string("http://img.kovanto.com/u/") + f.id + ".jpg";
            row.masterUserId = kMeId;
            row.unreadMessageCount = std::string(f.unread);
            ASSERT_TRUE(row.insertOrUpdateInDatabase());
        }
        posted.clear();
        seenAtFirstCount.reset();
        notificationsBefore = LocalNotificationCenter::shared()->delivered().size();
        soundsBefore = static_cast<long>(SystemSound::shared()->played().size());
    }

    std::vector<XMLElementPtr> stanzas() const {
        std::vector<XMLElementPtr> out;
        for (const auto& [from, body] : GetParam().messages) {
            auto m = chatMessage(kMe, body);
            m->addAttribute("from", from);
            out.push_back(m);
        }
        return out;
    }

    // What another connection to the file sees now: messages stored, and the
    // unread counts of the friend rows.
    struct Committed {
        long rows = 0;
        long unread = 0;
    };
    static Committed committed() {
        auto other = SqliteConnection::open(ShareDatabaseManager::sharedDBManager()->dbPath());
        Committed c;
        if (!other) return c;
        if (auto rows = other->query("select count(*) as n from MessageHistory"); rows && !rows->empty())
            c.rows = (*rows)[0]["n"].longLongValue();
        if (auto rows = other->query("select sum(unreadMessageCount) as n from MyFriends"); rows && !rows->empty())
            c.unread = (*rows)[0]["n"].longLongValue();
        return c;
    }

    Outcome outcome() {
        RunLoop::main().runUntilIdle();
        Outcome o;
        auto db = ShareDatabaseManager::sharedDBManager();
        for (Value row : db->queryEntity("MessageHistory", Value("order by messageId"))) {
            row.remove("messageId");
            o.history.push_back(row.description());
        }
        FriendListUserModel owner;
        owner.masterUserId = kMeId;
        for (const auto& f : owner.fetchFriendsWhenViewAppears())
            o.friendList.push_back(f->jidStr.value_or("") + "=" + f->unreadMessageCount.value_or(""));
        for (const auto& c : ChatListModel::chatListFriendsWhenViewAppears())
            o.chatList.push_back(c->chatWithUserJidStr.value_or("") + ":" + c->messageBody.value_or(""));
        o.unreadTotal = owner.allocFromDatabaseWithNewCount();
        o.posted = posted;
        const auto& delivered = LocalNotificationCenter::shared()->delivered();
        for (std::size_t i = notificationsBefore; i < delivered.size(); ++i)
            o.notifications.push_back(delivered[i].notification.alertBody);
        o.sounds = static_cast<long>(SystemSound::shared()->played().size()) - soundsBefore;
        return o;
    }

    std::map<std::string, int> posted;
    std::optional<Committed> seenAtFirstCount;
    std::size_t notificationsBefore = 0;
    long soundsBefore = 0;
};

TEST_P(ChatArrivals, TogetherTheyGiveWhatTheyGiveOneByOne) {
    const Case& c = GetParam();
    auto session = XMPPDelegate::shared();
    const auto messages = stanzas();

    prepare();
    for (const auto& m : messages) {
        session->archvingOneMessageIntoDatabase(*m);
        RunLoop::main().runUntilIdle();
    }
    const Outcome oneByOne = outcome();

    prepare();
    session->archiveMessages(messages);
    const auto atFirstCount = seenAtFirstCount;
    const Outcome together = outcome();

    EXPECT_EQ(together, oneByOne);
    // Every message has its row, and the counts are the senders' own.
    ASSERT_EQ(together.history.size(), messages.size());
    const long counted = static_cast<long>(messages.size());
    long before = 0;
    for (const Friend& f : c.friends) before += std::stol(f.unread);
    EXPECT_EQ(together.unreadTotal, before + counted);
    const auto badges = together.posted.find("chatBadgeNSNotification");
    EXPECT_EQ(badges == together.posted.end() ? 0 : badges->second, counted);
    // Stored and counted in the file before the first count was shown.
    ASSERT_TRUE(atFirstCount);
    EXPECT_EQ(atFirstCount->rows, static_cast<long>(messages.size()));
    EXPECT_EQ(atFirstCount->unread, before + counted);
}

// Away from the app every message of a burst gets its own local notification,
// in order, carrying its own sender's row as counted for the burst (senders
// interleaved: one sender's row must never stand in for another's).
TEST_P(ChatArrivals, EachNotificationCarriesItsOwnSenderAsCounted) {
    const Case& c = GetParam();
    const auto messages = stanzas();
    prepare();
    XMPPDelegate::shared()->archiveMessages(messages);
    RunLoop::main().runUntilIdle();

    std::map<std::string, long> unread;
    for (const Friend& f : c.friends) unread[f.jid] = std::stol(f.unread);
    for (const auto& [from, body] : c.messages) ++unread[bareJidString(from)];
    const auto& delivered = LocalNotificationCenter::shared()->delivered();
    ASSERT_EQ(delivered.size() - notificationsBefore, c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
        const auto& [from, body] = c.messages[i];
        const std::string sender = bareJidString(from);
        const Friend& f = *std::find_if(c.friends.begin(), c.friends.end(),
                                        [&](const Friend& f) { return sender == f.jid; });
        const LocalNotification& n = delivered[notificationsBefore + i].notification;
        SCOPED_TRACE(std::to_string(i) + ": " + body);
        EXPECT_EQ(n.alertBody, std::string("来自：") + f.name + "\n内容：" + body);
        EXPECT_EQ(n.userInfo["senderUserJidStr"], Value(sender));
        EXPECT_EQ(n.userInfo["receiverJidStr"], Value(kMe));
        const Value& row = n.userInfo["senderUserDict"];
        EXPECT_EQ(row["jidStr"], Value(FriendListUserModel::friendsTableJid(f.jid)));
        EXPECT_EQ(row["true_name"], Value(f.name));
        EXPECT_EQ(row["userId"], Value(f.id));
        EXPECT_EQ(row["unreadMessageCount"].stringValue(), std::to_string(unread[sender]));
    }
}

const Friend kBob{"bob@localhost", "31", "鲍勃", "0"};
const Friend kCarol{"carol@localhost", "32", "卡罗尔", "2"};
const Friend kDave{"dave@localhost", "33", "戴夫", "0"};

INSTANTIATE_TEST_SUITE_P(
    Bursts, ChatArrivals,
    ::testing::Values(
        Case{"OneSender", {kBob}, {{"bob@localhost/phone", "在吗"}, {"bob@localhost/phone", "这件衣服还在吗？"}}},
        Case{"SeveralSendersInterleaved",
             {kBob, kCarol, kDave},
             {{"bob@localhost/phone", "一"},
              {"carol@localhost/pad", "二"},
              {"bob@localhost/phone", "三[face101]"},
              {"dave@localhost/phone", "四"},
              {"carol@localhost/phone", "五"},
              {"bob@localhost/pad", "O'Brien \"六\""}}},
        Case{"OneMessageEach",
             {kBob, kCarol, kDave},
             {{"dave@localhost/phone", "一"}, {"carol@localhost/phone", "二"}, {"bob@localhost/phone", "三"}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// One sender's notifications in a burst share what they can; each still names
// the address its own message was sent to.
TEST(ChatArrivalNotices, EachNamesTheAddressItsOwnMessageWasSentTo) {
    RunLoop::main().useManualClock();
    UserModel::sharedUser()->setUserId(std::string(kMeId));
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_TRUE(db->executeDeleteSQLString("delete from MyFriends"));
    FriendListUserModel row;
    row.setUserId(std::string(kBob.id));
    row.jidStr = FriendListUserModel::friendsTableJid(kBob.jid);
    row.true_name = std::string(kBob.name);
    row.masterUserId = kMeId;
    row.unreadMessageCount = std::string("0");
    ASSERT_TRUE(row.insertOrUpdateInDatabase());

    const char* const to[] = {"me@localhost/kovantoRes", "me@localhost/kovantoRes", "me@localhost",
                              "other@localhost/pad", "me@localhost/kovantoRes"};
    std::vector<XMLElementPtr> burst;
    for (std::size_t i = 0; i < std::size(to); ++i) {
        auto m = chatMessage(to[i], "#" + std::to_string(i));
        m->addAttribute("from", "bob@localhost/phone");
        burst.push_back(m);
    }
    auto center = LocalNotificationCenter::shared();
    const std::size_t before = center->delivered().size();
    XMPPDelegate::shared()->archiveMessages(burst);
    RunLoop::main().runUntilIdle();

    ASSERT_EQ(center->delivered().size() - before, std::size(to));
    for (std::size_t i = 0; i < std::size(to); ++i) {
        const LocalNotification& n = center->delivered()[before + i].notification;
        SCOPED_TRACE(to[i]);
        EXPECT_EQ(n.alertBody, std::string("来自：") + kBob.name + "\n内容：#" + std::to_string(i));
        EXPECT_EQ(n.userInfo["receiverJidStr"], Value(bareJidString(to[i])));
        EXPECT_EQ(n.userInfo["senderUserJidStr"], Value(kBob.jid));
        EXPECT_EQ(n.userInfo["senderUserDict"]["unreadMessageCount"].stringValue(), std::to_string(std::size(to)));
    }
}

}  // namespace
}  // namespace kv
