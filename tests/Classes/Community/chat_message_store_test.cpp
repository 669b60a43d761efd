// The MessageHistory store: paging a conversation, finding a sent row again,
// values that look like SQL, the official team's row, messages of one
// millisecond, received rows that carry their own sender's data, and every
// column of a row as it is written, against the rows kept from before.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Community/ChatMessageModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "chat/Jid.h"
#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

constexpr const char* kMe = "me@localhost";
constexpr const char* kMeId = "7";

XMLElementPtr stanza(const std::string& from, const std::string& to, const std::string& body) {
    auto m = chatMessage(to, body);
    m->addAttribute("from", from);
    return m;
}

class ChatStore : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        // Friend rows are written for the member logged in.
        UserModel::sharedUser()->setUserId(std::string(kMeId));
    }

    // One message each way per call, each a millisecond apart.
    ChatMessageModel::Ptr send(const std::string& to, const std::string& body) {
        RunLoop::main().advance(0.001);
        auto record = ChatMessageModel::allocWithSendMessage(*stanza(kMe, to, body), kMeId);
        record->isSendSucceed = true;
        EXPECT_TRUE(record->insertIntoDatabase());
        return record;
    }
    ChatMessageModel::Ptr receive(const std::string& from, const std::string& body) {
        RunLoop::main().advance(0.001);
        auto record = ChatMessageModel::allocWithReceiveMessage(*stanza(from, kMe, body), kMeId);
        EXPECT_TRUE(record->insertIntoDatabase());
        return record;
    }
    static std::vector<std::string> bodies(const std::vector<ChatMessageModel::Ptr>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r->messageBody.value_or(""));
        return out;
    }
    // The member last wrote to Bob: the defaults name Bob.
    static void lastWroteToBob() {
        auto defaults = UserDefaults::standard();
        defaults->setObject(Value("http://img/bob.png"), "chatUserImage");
        defaults->setObject(Value("22"), "chatUserId");
        defaults->setObject(Value("鲍勃"), "chatTrueName");
    }
    static void storeFriend(const std::string& jid, const std::string& id, const std::string& name,
                            const std::string& image) {
        FriendListUserModel f;
        f.setUserId(id);
        f.jidStr = jid;
        f.true_name = name;
        f.userImage = image;
        f.masterUserId = kMeId;
        ASSERT_TRUE(f.insertOrUpdateInDatabase());
    }
};

TEST_F(ChatStore, AConversationIsPagedNewestFirstInPagesOfTwenty) {
    // 45 messages with one partner, both ways; another partner's do not mix in.
    for (int i = 0; i < 45; ++i) {
        if (i % 2) receive("bob@localhost/phone", "m" + std::to_string(i));
        else send("bob@localhost", "m" + std::to_string(i));
        if (i % 10 == 0) send("carol@localhost", "other");
    }
    ChatMessageModel history;
    history.userJidStr = "Bob@localhost";  // the friend record's spelling: upper case is lowered
    history.masterUserId = kMeId;
    std::vector<std::string> expected;
    auto range = [](int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i < to; ++i) v.push_back("m" + std::to_string(i));
        return v;
    };
    EXPECT_EQ(bodies(history.fetchMoreMessageModelsWithFirstTime(true)), range(25, 45));
    EXPECT_EQ(bodies(history.fetchMoreMessageModelsWithFirstTime(false)), range(5, 25));
    EXPECT_EQ(bodies(history.fetchMoreMessageModelsWithFirstTime(false)), range(0, 5));
    const auto cursor = history.minimunMessageTimeStamp;
    EXPECT_TRUE(history.fetchMoreMessageModelsWithFirstTime(false).empty());
    EXPECT_EQ(history.minimunMessageTimeStamp, cursor);  // stays at the oldest
    // A first page starts from the newest again.
    EXPECT_EQ(bodies(history.fetchMoreMessageModelsWithFirstTime(true)), range(25, 45));

    ChatMessageModel empty;
    empty.userJidStr = "nobody@localhost";
    empty.masterUserId = kMeId;
    EXPECT_TRUE(empty.fetchMoreMessageModelsWithFirstTime(true).empty());
    EXPECT_FALSE(empty.minimunMessageTimeStamp);
    EXPECT_TRUE(empty.fetchMoreMessageModelsWithFirstTime(false).empty());
}

TEST_F(ChatStore, BodiesThatLookLikeSQLAreStoredAndFoundAsText) {
    for (const std::string body : {"it's", "' OR 1=1 --", "say \"hi\"", "[face101]<&>", "😀"}) {
        send("bob@localhost", body);
        send("bob@localhost", "filler");
        auto found = ChatMessageModel::allocSendMessageModelFromDatabaseWithMasterUserId(
            kMeId, *stanza(kMe, "bob@localhost", body));
        ASSERT_TRUE(found) << body;
        EXPECT_EQ(found->messageBody, body);
        found->isSendSucceed = false;
        ASSERT_TRUE(found->updateInDatabase());
        const auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
            "MessageHistory", Value("where isSendSucceed = 0 and isOutGoing = 1"));
        ASSERT_EQ(rows.size(), 1u) << body;  // that row and no other
        EXPECT_EQ(rows[0]["messageBody"], Value(body));
        found->isSendSucceed = true;
        ASSERT_TRUE(found->updateInDatabase());
    }
    // The newer of two equal sent texts is the one found.
    auto first = send("bob@localhost", "same");
    auto second = send("bob@localhost", "same");
    auto found = ChatMessageModel::allocSendMessageModelFromDatabaseWithMasterUserId(
        kMeId, *stanza(kMe, "bob@localhost", "same"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->messageId, second->messageId);
}

TEST_F(ChatStore, TwoMessagesOfOneMillisecondStayTwoRows) {
    auto a = ChatMessageModel::allocWithSendMessage(*stanza(kMe, "bob@localhost", "one"), kMeId);
    auto b = ChatMessageModel::allocWithSendMessage(*stanza(kMe, "bob@localhost", "two"), kMeId);
    ASSERT_EQ(a->timeStamp, b->timeStamp);
    a->isSendSucceed = b->isSendSucceed = true;
    ASSERT_TRUE(a->insertIntoDatabase());
    ASSERT_TRUE(b->insertIntoDatabase());
    ASSERT_NE(a->messageId, b->messageId);

    a->isSendSucceed = false;
    ASSERT_TRUE(a->updateInDatabase());
    auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity("MessageHistory", Value("order by messageId"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["isSendSucceed"].intValue(), 0);
    EXPECT_EQ(rows[1]["isSendSucceed"].intValue(), 1);

    ASSERT_TRUE(b->deleteInDatabase());
    rows = ShareDatabaseManager::sharedDBManager()->queryEntity("MessageHistory");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["messageBody"], Value("one"));
    // Both come back in the page, in the order they were stored.
    ChatMessageModel history;
    history.userJidStr = "bob@localhost";
    history.masterUserId = kMeId;
    a->isSendSucceed = true;
    auto c = ChatMessageModel::allocWithSendMessage(*stanza(kMe, "bob@localhost", "three"), kMeId);
    ASSERT_TRUE(c->insertIntoDatabase());
    EXPECT_EQ(bodies(history.fetchMoreMessageModelsWithFirstTime(true)), (std::vector<std::string>{"one", "three"}));
}

TEST_F(ChatStore, AReceivedRowCarriesItsOwnSendersDataAndUpdatesKeepIt) {
    storeFriend("ALICE@localhost", "11", "爱丽丝", "http://img/alice.png");
    lastWroteToBob();
    send("bob@localhost", "hi bob");

    auto fromAlice = receive("alice@localhost/phone", "hi");
    auto fromStranger = receive("stranger@localhost/x", "who?");
    auto row = [](const ChatMessageModel::Ptr& r) {
        return ShareDatabaseManager::sharedDBManager()->queryEntity(
            "MessageHistory", Value("where messageId = " + std::to_string(*r->messageId)))[0];
    };
    EXPECT_EQ(row(fromAlice)["true_name"], Value("爱丽丝"));
    EXPECT_EQ(row(fromAlice)["userImage"], Value("http://img/alice.png"));
    EXPECT_EQ(row(fromAlice)["chatUserId"], Value("11"));
    EXPECT_EQ(row(fromAlice)["chatWithUserJidStr"], Value("alice@localhost"));
    for (const char* column : {"true_name", "userImage", "chatUserId"})
        EXPECT_TRUE(row(fromStranger)[column].isNull() || row(fromStranger)[column].isNil()) << column;

    // An update after the member wrote to someone else rewrites none of them.
    UserDefaults::standard()->setObject(Value("鲍勃二"), "chatTrueName");
    auto reread = ChatMessageModel::allocWithDatabaseDict(row(fromAlice));
    ASSERT_TRUE(reread->updateInDatabase());
    EXPECT_EQ(row(fromAlice)["true_name"], Value("爱丽丝"));
}

// Every column of a row as it is written, for a sent message, one from a
// friend and one from a stranger (whose optional columns stay empty).
TEST_F(ChatStore, EveryColumnOfARowIsWrittenAsBefore) {
    storeFriend("ALICE@localhost", "11", "爱丽丝", "http://img/alice.png");
    lastWroteToBob();
    struct Case {
        const char* name;
        std::function<ChatMessageModel::Ptr()> store;
        const char* row;  // column=value in table order, without messageId and timeStamp, which vary
    };
    const std::vector<Case> cases = {
        {"sent", [&] { return send("bob@localhost", "hi bob"); },
         "isOutGoing=1 messageBody=hi bob masterUserId=7 userImage=http://img/bob.png true_name=鲍勃 "
         "isDeleteMessage=1 masterUserJidStr=bob@localhost userId=<null> unreadMessageCount=0 symbol=0 "
         "chatUserId=22 userJidStr=me@localhost chatWithUserJidStr=bob@localhost isSendSucceed=1 "
         "sessionTopLevel=<null>"},
        {"from a friend", [&] { return receive("alice@localhost/phone", "hi"); },
         "isOutGoing=0 messageBody=hi masterUserId=7 userImage=http://img/alice.png true_name=爱丽丝 "
         "isDeleteMessage=1 masterUserJidStr=me@localhost userId=<null> unreadMessageCount=0 symbol=0 "
         "chatUserId=11 userJidStr=alice@localhost chatWithUserJidStr=alice@localhost isSendSucceed=0 "
         "sessionTopLevel=<null>"},
        {"from a stranger", [&] { return receive("stranger@localhost/x", "who?"); },
         "isOutGoing=0 messageBody=who? masterUserId=7 userImage=<null> true_name=<null> isDeleteMessage=1 "
         "masterUserJidStr=me@localhost userId=<null> unreadMessageCount=0 symbol=0 chatUserId=<null> "
         "userJidStr=stranger@localhost chatWithUserJidStr=stranger@localhost isSendSucceed=0 "
         "sessionTopLevel=<null>"},
    };
    for (const Case& c : cases) {
        const ChatMessageModel::Ptr stored = c.store();
        ASSERT_TRUE(stored->messageId) << c.name;
        const Value row = ShareDatabaseManager::sharedDBManager()->queryEntity(
            "MessageHistory", Value("where messageId = " + std::to_string(*stored->messageId)))[0];
        EXPECT_FALSE(row["timeStamp"].stringValue().empty()) << c.name;
        std::string columns;
        for (const auto& [column, value] : row.asDictionary()) {
            if (column == "messageId" || column == "timeStamp") continue;
            columns += (columns.empty() ? "" : " ") + column + "=" + (value.isNull() ? "<null>" : value.stringValue());
        }
        EXPECT_EQ(columns, c.row) << c.name;
    }
}

TEST_F(ChatStore, TheOfficialTeamRowIsWrittenOnceAndThenUpdated) {
    FriendListUserModel team;
    team.setUserId("900");
    team.jidStr = "KVTEAM@localhost";
    team.true_name = "官方团队";
    team.signature = "欢迎";
    team.lastestMessageTimeStamp = "20261212093000000";
    team.masterUserId = kMeId;
    ASSERT_TRUE(ChatMessageModel::insertOrUpdateInDatabaseChatPublicMessage(team));
    team.signature = "第二条";
    ASSERT_TRUE(ChatMessageModel::insertOrUpdateInDatabaseChatPublicMessage(team));
    const auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity("MessageHistory");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["messageBody"], Value("第二条"));
    EXPECT_EQ(rows[0]["masterUserJidStr"], Value("900"));
}

TEST_F(ChatStore, AllRowsOfAFriendAndTheChatListViews) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value("22"), "chatUserId");
    send("bob@localhost", "to bob 1");
    receive("bob@localhost/r", "from bob");
    send("bob@localhost", "to bob 2");
    BasicUserModel bob;
    bob.jidStr = "Bob@localhost";
    EXPECT_TRUE(ChatMessageModel::fetchAllHistoryMessagesForUser(bob).empty());  // as the service spelled it
    EXPECT_EQ(bodies(ChatMessageModel::fetchAllPassBookForUser(bob)),
              (std::vector<std::string>{"to bob 2", "to bob 1", "from bob"}));

    const Value last = ChatListModel::chatListFriendsMessage("22", "", "Bob@localhost");
    EXPECT_EQ(last["messageBody"], Value("to bob 2"));
    EXPECT_TRUE(ChatListModel::chatListFriendsMessage("23", "", "bob@localhost").isNil());
    // Newest per group: the last message to Bob, and the one received (the member's own group).
    std::vector<std::string> newest;
    for (const auto& m : ChatListModel::chatListFriendsWhenViewAppears()) newest.push_back(*m->messageBody);
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(newest, (std::vector<std::string>{"from bob", "to bob 2"}));
}

// The rows written for a table of messages (sent, received from a friend,
// from a stranger, records with absent and unusual texts, and a burst through
// the session), each column with its SQLite type, and the row dictionaries
// updates and log lines are made from, against the rows the store has always
// written (tests/Classes/Community/data/message_rows.txt).
void storeFriendRow(const std::string& jid, const std::string& id, const FriendListUserModel::Text& name,
                 const FriendListUserModel::Text& image) {
    FriendListUserModel f;
    f.setUserId(id);
    f.jidStr = FriendListUserModel::friendsTableJid(jid);
    f.true_name = name;
    f.userImage = image;
    f.masterUserId = kMeId;
    f.unreadMessageCount = "0";
    ASSERT_TRUE(f.insertOrUpdateInDatabase());
}

// Every MessageHistory row but its key, in key order: each column as
// name=type:literal, so a number stored as text (or the other way) shows.
std::string storedRows() {
    auto db = ShareDatabaseManager::sharedDBManager();
    std::string select;
    for (const Value& column : db->executeQuerySQLString("pragma table_info(MessageHistory)")) {
        const std::string name = column["name"].stringValue();
        if (name == "messageId") continue;
        select += std::string(select.empty() ? "" : " || ' ' || ") + "'" + name + "=' || typeof(" + name +
                  ") || ':' || quote(" + name + ")";
    }
    std::string text;
    for (const Value& row :
         db->executeQuerySQLString("select " + select + " as line from MessageHistory order by messageId"))
        text += row["line"].stringValue() + "\n";
    return text;
}

TEST(ChatMessageRows, EveryKindOfMessageWritesTheRowsItAlwaysWrote) {
    RunLoop::main().useManualClock();
    // The stamps are written in the device's zone.
    TimeZone::setDevice(TimeZone::fixed(8 * 3600));
    UserModel::sharedUser()->setUserId(std::string(kMeId));
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_TRUE(db->executeDeleteSQLString("delete from MessageHistory"));
    storeFriendRow("alice@localhost", "11", std::string("爱丽丝"), std::string("http://img/alice.png"));
    storeFriendRow("nameless@localhost", "12", std::nullopt, std::nullopt);
    storeFriendRow("blank@localhost", "13", std::string(), std::string());

    auto received = [](const std::string& from, const std::string& body) {
        return ChatMessageModel::allocWithReceiveMessage(*stanza(from, kMe, body), kMeId);
    };
    auto sent = [](const std::string& to, const std::string& body) {
        return ChatMessageModel::allocWithSendMessage(*stanza(kMe, to, body), kMeId);
    };
    struct Case {
        const char* what;
        std::function<ChatMessageModel::Ptr()> make;
    };
    const std::vector<Case> cases = {
        {"from a friend", [&] { return received("alice@localhost/phone", "这件衣服还在吗？[face101]"); }},
        {"from a friend spelt in capitals", [&] { return received("ALICE@LOCALHOST/pad", "hi"); }},
        {"from a friend without a name or picture", [&] { return received("nameless@localhost/x", "在吗"); }},
        {"from a friend with empty texts", [&] { return received("blank@localhost/x", "在吗"); }},
        {"from a stranger", [&] { return received("stranger@localhost/x", "who?"); }},
        {"texts that look like SQL and markup",
         [&] { return received("alice@localhost", "O'Brien \"x\"; drop table MessageHistory; -- <b>&amp;</b>"); }},
        {"an empty body", [&] { return received("alice@localhost/phone", ""); }},
        {"lines, tabs and an emoji", [&] { return received("alice@localhost/phone", "一\n二\t三 😀"); }},
        {"sent without a partner named", [&] { return sent("bob@localhost", "hi bob"); }},
        {"sent to the partner named",
         [&] {
             auto defaults = UserDefaults::standard();
             defaults->setObject(Value("http://img/bob.png"), "chatUserImage");
             defaults->setObject(Value("鲍勃"), "chatTrueName");
             defaults->setObject(Value(22), "chatUserId");
             auto m = sent("bob@localhost/phone", "hi again");
             m->isSendSucceed = true;
             return m;
         }},
        {"a record with every text absent", [] { return std::make_shared<ChatMessageModel>(); }},
        {"a record with every field set",
         [] {
             auto m = std::make_shared<ChatMessageModel>();
             m->isOutGoing = true;
             m->isDeleteMessage = true;
             m->isSendSucceed = true;
             m->timeStamp = "20261214010203004";
             m->messageBody = "body";
             m->userImage = "image";
             m->true_name = "name";
             m->masterUserId = "8";
             m->masterUserJidStr = "master@localhost";
             m->userId = "9";
             m->userJidStr = "user@localhost";
             m->chatWithUserJidStr = "with@localhost";
             m->unreadMessageCount = "5";
             m->symbol = "3";
             m->sessionTopLevel = "1";
             m->chatUserId = "10";
             return m;
         }},
    };
    std::string text;
    for (const Case& c : cases) {
        RunLoop::main().advance(0.001);
        const ChatMessageModel::Ptr record = c.make();
        ASSERT_TRUE(record->insertIntoDatabase()) << c.what;
        ASSERT_TRUE(record->messageId) << c.what;
        text += std::string("#### ") + c.what + "\n" + record->convertToDictionary().description() + "\n";
    }
    // A burst as the session stores it.
    RunLoop::main().advance(0.001);
    XMPPDelegate::shared()->archiveMessages(std::vector<XMLElementPtr>{
        stanza("alice@localhost/phone", kMe, "一"), stanza("alice@localhost/pad", kMe, "O'Brien"),
        stanza("Alice@localhost/pad", kMe, "三")});
    RunLoop::main().runUntilIdle();
    text += "== MessageHistory\n" + storedRows();

    const std::string folder = test::outputDirectory() + "/community";
    ASSERT_TRUE(FileManager::createDirectory(folder, true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/message_rows.txt", text).ok());
    auto kept = FileManager::readText(std::string(KV_SOURCE_DIR) + "/tests/Classes/Community/data/message_rows.txt");
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(text, *kept);
}

// Received rows written together (as a burst writes them) are the rows and
// keys their records give written one by one: long runs of one sender, runs
// whose rows have other columns (a stranger's lack the name, picture and id;
// a friend without a name and one without a picture have as many columns as
// each other), and keys about to run out, where SQLite picks them itself.
TEST(ChatMessageRows, ReceivedRowsWrittenTogetherAreTheRowsTheirRecordsWrite) {
    RunLoop::main().useManualClock();
    UserModel::sharedUser()->setUserId(std::string(kMeId));
    auto db = ShareDatabaseManager::sharedDBManager();
    storeFriendRow("alice@localhost", "11", std::string("爱丽丝"), std::string("http://img/alice.png"));
    storeFriendRow("nameless@localhost", "12", std::nullopt, std::string("http://img/nameless.png"));
    storeFriendRow("faceless@localhost", "13", std::string("无脸"), std::nullopt);
    enum Kind { kFriend, kNameless, kFaceless, kStranger };
    const char* const from[] = {"alice@localhost/phone", "nameless@localhost/x", "faceless@localhost/x",
                                "stranger@localhost/x"};
    struct Case {
        const char* what;
        std::vector<std::pair<Kind, int>> runs;  // kind, how many
        long long largestKeyBefore;              // 0: an empty table
    };
    const long long kLast = std::numeric_limits<long long>::max();
    const Case cases[] = {
        {"one sender's long burst", {{kFriend, 37}}, 0},
        {"runs of other columns",
         {{kFriend, 20}, {kStranger, 3}, {kFriend, 17}, {kStranger, 18}, {kNameless, 17}, {kFaceless, 17}},
         5},
        {"keys about to run out", {{kFriend, 20}}, kLast - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunLoop::main().advance(0.001);
        std::vector<XMLElementPtr> stanzas;
        for (const auto& [kind, count] : c.runs)
            for (int i = 0; i < count; ++i)
                stanzas.push_back(stanza(from[kind], kMe, "#" + std::to_string(stanzas.size())));
        auto start = [&] {
            ASSERT_TRUE(db->executeDeleteSQLString("delete from MessageHistory"));
            if (c.largestKeyBefore) {
                ASSERT_TRUE(db->executeDeleteSQLString(kv::format(
                    "insert into MessageHistory (messageId, messageBody) values (%lld, 'before')", c.largestKeyBefore)));
            }
        };
        auto keysAndBodies = [&db] {
            std::vector<std::string> out;
            for (const Value& row : db->executeQuerySQLString("select messageId, messageBody from MessageHistory"))
                out.push_back(row["messageBody"].stringValue() + "=" + row["messageId"].stringValue());
            std::sort(out.begin(), out.end());
            return out;
        };
        auto sortedLines = [](const std::string& text) {
            std::vector<std::string> lines;
            for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
                end = text.find('\n', at);
                lines.push_back(text.substr(at, end - at));
            }
            std::sort(lines.begin(), lines.end());
            return lines;
        };

        start();
        for (const auto& m : stanzas) ASSERT_TRUE(ChatMessageModel::allocWithReceiveMessage(*m, kMeId)->insertIntoDatabase());
        const std::string rowsAlone = storedRows();
        const auto keysAlone = keysAndBodies();

        start();
        const std::string stamp = ShareDate::detailTimeStringFromDate(now());
        std::deque<std::string> bare;
        std::vector<std::shared_ptr<FriendListUserModel>> senders;
        std::vector<ChatMessageModel::RowView> rows;
        for (const auto& m : stanzas) {
            const std::string& to = bare.emplace_back(bareJidString(m->attributeView("to")));
            const std::string& sender = bare.emplace_back(bareJidString(m->attributeView("from")));
            senders.push_back(FriendListUserModel::allocFromDatabaseWithJidStr(sender, kMeId));
            rows.push_back(ChatMessageModel::receivedRow(stamp, m->elementForName("body")->stringValue(), kMeId, to,
                                                         sender, senders.back().get()));
        }
        ASSERT_TRUE(db->inTransaction([&] {
            ChatMessageModel::insertIntoDatabase(rows);
            return true;
        }));
        if (c.largestKeyBefore < kLast - 100) {
            EXPECT_EQ(storedRows(), rowsAlone);
            EXPECT_EQ(keysAndBodies(), keysAlone);
        } else {
            // Keys picked at random come in no order.
            EXPECT_EQ(sortedLines(storedRows()), sortedLines(rowsAlone));
        }
    }
    ASSERT_TRUE(db->executeDeleteSQLString("delete from MessageHistory"));
}

}  // namespace
}  // namespace kv
