// The MyFriends rules on a copy of the seed database with two owners on one
// device: which row a record is, writes that never clear unset fields, the
// counters as numbers, the twins' differences, pins, deletes, the unread
// total and the team row of the official-team pushes; and the pinyin letters.
#include <gtest/gtest.h>

#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendBookUserModel.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/FriendNewsFeedModel.h"
#include "Friends/firstLetterOfHanzi.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

// Some SQL conditions below contain these two ids as literal text, so a change here has to be made
// there as well.
constexpr const char* kMe = "10001";
constexpr const char* kOther = "20002";

// Each test works as the logged-in member and switches members with logIn. The exact row counts
// below rely on the friend table being empty when a test starts.
class FriendRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        db = ShareDatabaseManager::sharedDBManager();
        logIn(kMe);
    }
    // Changes the shared user object, which both store and the record's own write read for the
    // owner. Log in before storing a row for that member.
    static void logIn(const std::string& id) { UserModel::sharedUser()->setUserId(id); }

    // Stores a friend for the logged-in member.
    template <class T = FriendListUserModel>
    static std::shared_ptr<T> store(const std::string& jid, const std::string& name, const std::string& id,
                                    std::optional<std::string> unread = std::nullopt) {
        // Without an unread argument the counter stays unset, which is not the same as an empty
        // text. The returned record can be changed and written again, and it then updates the same
        // row.
        auto f = std::make_shared<T>();
        f->jidStr = jid;
        f->true_name = name;
        f->setUserId(id);
        f->masterUserId = *UserModel::sharedUser()->userId();
        f->unreadMessageCount = unread;
        // A soft check is used because the stopping kind returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(f->insertOrUpdateInDatabase());
        return f;
    }
    // Reads the stored row itself, past the models, and expects exactly one for the address and
    // owner. With no row it reports a failure and returns an empty value, so front() is not called
    // on an empty list.
    Value row(const std::string& jid, const std::string& owner) {
        const Array rows = db->queryEntity("MyFriends", Value(MyFriendsRecord::rowCondition(jid, owner)));
        EXPECT_EQ(rows.size(), 1u) << jid << " of " << owner;
        return rows.empty() ? Value() : rows.front();
    }
    // The query takes its owner from the record it is called on, so the logged-in member does not
    // have to be switched. Friends without a name show up as empty text.
    std::vector<std::string> namesInFriendOrder(const std::string& owner) {
        FriendListUserModel q;
        q.masterUserId = owner;
        std::vector<std::string> names;
        for (const auto& f : q.fetchFriendsWhenViewAppears()) names.push_back(f->true_name.value_or(""));
        return names;
    }

    std::shared_ptr<ShareDatabaseManager> db;
};

TEST_F(FriendRecords, ARowIsTheFriendAndItsOwnerTogether) {
    store("A@k", "阿明", "1");
    logIn(kOther);
    store("A@k", "阿明", "1", "5");
    // The same friend for two owners: two rows, each written only by its own owner.
    EXPECT_EQ(db->getRecordCount("MyFriends", Value("where jidStr='A@k'")), 2);
    // The other owner's count of 5 must not reach this row. It stays NULL, as it was stored
    // without a counter.
    EXPECT_TRUE(row("A@k", kMe)["unreadMessageCount"].isNull());
    EXPECT_EQ(row("A@k", kOther)["unreadMessageCount"].intValue(), 5);

    // The owner written is the member logged in, whatever the record says.
    auto stray = std::make_shared<FriendListUserModel>();
    stray->jidStr = "B@k";
    stray->masterUserId = "someone-else";
    ASSERT_TRUE(stray->insertOrUpdateInDatabase());
    // The stray owner text is replaced by the logged-in member's id, so a record cannot be written
    // into another member's list.
    EXPECT_EQ(row("B@k", kOther)["masterUserId"].stringValue(), kOther);

    // The row was stored as A@k. The lower-case address still finds it, because this class
    // upper-cases the part before the at sign.
    auto found = FriendListUserModel::allocFromDatabaseWithJidStr("a@k", kOther);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unreadMessageCount, "5");
    // An address without an at sign has no such part, so the lookup finds nothing.
    EXPECT_FALSE(FriendListUserModel::allocFromDatabaseWithJidStr("no-at-sign", kOther));
    EXPECT_TRUE(FriendListUserModel::allocFromDatabaseWithUserId("1", kMe));
    EXPECT_FALSE(FriendListUserModel::allocFromDatabaseWithUserId("1", "nobody"));
}

TEST_F(FriendRecords, AWriteNeverClearsWhatTheRecordDoesNotCarry) {
    auto full = store("A@k", "阿明", "1", "4");
    full->signature = "签名";
    full->lastestMessageTimeStamp = "20240101120000000";
    // The second write finds the row made by store and adds the two new fields to it.
    ASSERT_TRUE(full->insertOrUpdateInDatabase());

    // The chat session's sparse record: only the address and a new count.
    FriendListUserModel sparse;
    sparse.jidStr = "A@k";
    sparse.masterUserId = kMe;
    sparse.unreadMessageCount = "5";
    // Fields that are unset are left out of the write. If they were written as NULL, each new chat
    // message would wipe the friend's name and signature.
    ASSERT_TRUE(sparse.insertOrUpdateInDatabase());

    const Value r = row("A@k", kMe);
    EXPECT_EQ(r["unreadMessageCount"].intValue(), 5);
    EXPECT_EQ(r["true_name"].stringValue(), "阿明");
    EXPECT_EQ(r["signature"].stringValue(), "签名");
    EXPECT_EQ(r["lastestMessageTimeStamp"].stringValue(), "20240101120000000");
    EXPECT_EQ(r["userId"].stringValue(), "1");
}

TEST_F(FriendRecords, AnEmptyCounterIsStoredAsNullAndReadBackAsEmptyText) {
    store("A@k", "阿明", "1", "");
    auto f = FriendListUserModel::allocFromDatabaseWithJidStr("A@k", kMe);
    ASSERT_TRUE(f);
    // The empty text becomes NULL in the table, yet the read gives back an empty text and not an
    // unset field. The record therefore carries the counter again when it is written, and that
    // second write has to turn it into NULL once more.
    EXPECT_TRUE(row("A@k", kMe)["unreadMessageCount"].isNull());
    EXPECT_EQ(f->unreadMessageCount, "");
    // Written back unchanged, it stays NULL: never an empty text above the numbers.
    ASSERT_TRUE(f->insertOrUpdateInDatabase());
    EXPECT_TRUE(row("A@k", kMe)["unreadMessageCount"].isNull());
    store("B@k", "阿布", "2", "1");
    // One unread message ranks ahead of NULL, although the other friend was stored first.
    EXPECT_EQ(namesInFriendOrder(kMe), (std::vector<std::string>{"阿布", "阿明"}));
}

TEST_F(FriendRecords, TheTwinsDifferAsTheirTableSays) {
    const Value entry = Value::dictionary({{"userid", "10000"},
                                           {"username", "KVTeam"},
                                           {"true_name", "团队"},
                                           {"jid", ""},
                                           {"symbol", "1"},
                                           {"checkId", "c9"},
                                           {"declaration", "你好"}});
    auto book = FriendBookUserModel::allocWithNetDictionary(entry);
    auto list = FriendListUserModel::allocWithNetDictionary(entry);
    // Only the book class takes over checkId. Both get the same entry, so each difference below
    // comes from the class and not from the data.
    EXPECT_EQ(book->checkId, "c9");
    EXPECT_FALSE(list->checkId);
    EXPECT_EQ(book->signature, "你好");
    // The entry has no owner, so the logged-in member is filled in.
    EXPECT_EQ(book->masterUserId, kMe);

    const Value bookColumns = book->convertToDictionary();
    const Value listColumns = list->convertToDictionary();
    // Only the column is put in lower case by the book class. The list class keeps the name as it
    // came.
    EXPECT_EQ(bookColumns["userName"].stringValue(), "kvteam");
    EXPECT_EQ(listColumns["userName"].stringValue(), "KVTeam");
    EXPECT_EQ(bookColumns["checkId"].stringValue(), "c9");
    EXPECT_FALSE(listColumns.contains("checkId"));
    // The columns in table order; masterUserId always there.
    std::vector<std::string> keys;
    for (const auto& [k, v] : listColumns.asDictionary()) keys.push_back(k);
    // The empty jid still gives a jidStr column, since an empty text counts as set. Fields the
    // entry does not have, such as the unread counter, give no column at all.
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "userName", "true_name", "jidStr", "symbol", "signature",
                                              "masterUserId"}));

    // Lookups: the list twin upper-cases the local part, the book takes the address as given.
    store("ALICE@k", "Alice", "3");
    EXPECT_TRUE(FriendListUserModel::allocFromDatabaseWithJidStr("alice@k", kMe));
    // The same row that the list class finds is missed here, since the stored text is in upper
    // case and the address is not changed before the search.
    EXPECT_FALSE(FriendBookUserModel::allocFromDatabaseWithJidStr("alice@k", kMe));
    EXPECT_TRUE(FriendBookUserModel::allocFromDatabaseWithJidStr("ALICE@k", kMe));
}

TEST_F(FriendRecords, PinsRankTheLatestFirstAndCompareAsNumbers) {
    auto a = store("A@k", "A", "1");
    auto b = store("B@k", "B", "2");
    auto c = store("C@k", "C", "3");
    EXPECT_FALSE(a->isCurrentUserTopDisplayInFriendsList());
    // A new pin takes the highest level of the member's friends plus one: the first gets 1 and the
    // next 2, so the latest pin is on top.
    ASSERT_TRUE(a->setTopDisplayInFriendsList());
    EXPECT_EQ(a->sessionTopLevel, "1");
    ASSERT_TRUE(b->setTopDisplayInFriendsList());
    EXPECT_EQ(b->sessionTopLevel, "2");
    EXPECT_TRUE(b->isCurrentUserTopDisplayInFriendsList());
    // Only the friend with the highest level counts as top. The older pin still has level 1 but no
    // longer answers true.
    EXPECT_FALSE(a->isCurrentUserTopDisplayInFriendsList());
    EXPECT_EQ(namesInFriendOrder(kMe), (std::vector<std::string>{"B", "A", "C"}));

    ASSERT_TRUE(b->cancelTopDisplayInFriendsList());
    // Unpinning writes 0 and does not go back to NULL.
    EXPECT_EQ(row("B@k", kMe)["sessionTopLevel"].intValue(), 0);
    EXPECT_FALSE(b->isCurrentUserTopDisplayInFriendsList());
    // An unpinned "0" still ranks above a friend never pinned.
    EXPECT_EQ(namesInFriendOrder(kMe), (std::vector<std::string>{"A", "B", "C"}));

    // "10" ranks above "9".
    c->sessionTopLevel = "9";
    ASSERT_TRUE(c->insertOrUpdateInDatabase());
    // The highest level is now 9, so this pin has to become 10. Compared as text, "9" would beat
    // "10" and the newest pin would end up below.
    ASSERT_TRUE(b->setTopDisplayInFriendsList());
    EXPECT_EQ(b->sessionTopLevel, "10");
    // The levels are now 10 for B, 9 for C and 1 for A.
    EXPECT_EQ(namesInFriendOrder(kMe), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(FriendRecords, DeletingAFriendRemovesItsRowAndFeedAndSaysWhetherItWorked) {
    auto a = store("A@k", "A", "1");
    logIn(kOther);
    store("A@k", "A", "1");
    logIn(kMe);
    // Both owners get a feed entry with the same feed id and friend id, so only the owner column
    // can keep the second one from being deleted along with the first.
    for (const char* owner : {kMe, kOther})
        ASSERT_TRUE(db->insert("FriendNewsFeed",
                               Value::dictionary({{"feedId", "f1"}, {"userId", "1"}, {"masterUserId", owner}})));
    EXPECT_TRUE(a->deleteSelfInDatabase());
    EXPECT_EQ(db->getRecordCount("MyFriends", Value("where masterUserId='10001'")), 0);
    EXPECT_EQ(db->getRecordCount("MyFriends", Value("where masterUserId='20002'")), 1);
    EXPECT_EQ(db->getRecordCount("FriendNewsFeed", Value("where masterUserId='10001'")), 0);
    EXPECT_EQ(db->getRecordCount("FriendNewsFeed", Value("where masterUserId='20002'")), 1);

    // A value that looks like SQL deletes nothing else.
    FriendListUserModel odd;
    // The quotes have to stay part of the value. Read as SQL, the condition would be true for each
    // row, and the other owner's friend would go as well.
    odd.jidStr = "x' or '1'='1";
    odd.masterUserId = kMe;
    odd.deleteSelfInDatabase();
    EXPECT_EQ(db->getRecordCount("MyFriends"), 1);

    // With the table gone the next delete must fail, which makes the false result visible. It has
    // to be the last step, as nothing can be read from the table afterwards.
    db->executeDeleteSQLString("drop table MyFriends");
    EXPECT_FALSE(a->deleteSelfInDatabase());
}

TEST_F(FriendRecords, TheUnreadTotalCountsTheCurrentMembersRows) {
    store("A@k", "A", "1", "3");
    store("B@k", "B", "2", "0");
    store("C@k", "C", "3", "");
    store("D@k", "D", "4", "10");
    logIn(kOther);
    store("E@k", "E", "5", "7");
    // The query record has no owner, so the total follows the logged-in member: only the row with
    // 7 belongs to this one.
    EXPECT_EQ(FriendListUserModel().allocFromDatabaseWithNewCount(), 7);
    logIn(kMe);
    // 3 + 0 + 10 = 13. The empty counter was stored as NULL and adds nothing.
    EXPECT_EQ(FriendListUserModel().allocFromDatabaseWithNewCount(), 13);
}

TEST_F(FriendRecords, TheChatListHoldsTheOwnersRowsWithATime) {
    auto a = store("A@k", "A", "1");
    a->lastestMessageTimeStamp = "20240101120000000";
    ASSERT_TRUE(a->insertOrUpdateInDatabase());
    // This friend has no time of a last message, so it stays out of the chat list although it is
    // in the friend list.
    store("B@k", "B", "2");
    FriendListUserModel q;
    q.masterUserId = kMe;
    const auto chats = q.chatListFriendsWhenViewAppears();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->true_name, "A");
    EXPECT_FALSE(chats[0]->unreadMessageCount);  // as stored: no count
}

TEST_F(FriendRecords, ATeamPushMarksOnlyTheCurrentMembersTeamRow) {
    auto team = store<FriendBookUserModel>("10000@kovantoteam", "团队", "10000", "0");
    team->symbol = "1";
    // The symbol was not part of the first write by store, so the record is written a second time
    // to put it in the row.
    ASSERT_TRUE(team->insertOrUpdateInDatabase());
    store("A@k", "A", "1", "0");
    logIn(kOther);
    auto othersTeam = store<FriendBookUserModel>("10000@kovantoteam", "团队", "10000", "0");
    othersTeam->symbol = "1";
    ASSERT_TRUE(othersTeam->insertOrUpdateInDatabase());
    logIn(kMe);

    FriendBookUserModel push;  // as the handlers make it: no owner
    // The push has no address, name or owner of its own, so the row has to be found without them,
    // and only the fields set here may change in it.
    push.unreadMessageCount = "1";
    push.lastestMessageTimeStamp = "20261212";
    ASSERT_TRUE(push.UpdateInDatabase("20261212", "10000"));
    EXPECT_EQ(row("10000@kovantoteam", kMe)["unreadMessageCount"].intValue(), 1);
    EXPECT_EQ(row("10000@kovantoteam", kMe)["lastestMessageTimeStamp"].stringValue(), "20261212");
    EXPECT_EQ(row("A@k", kMe)["unreadMessageCount"].intValue(), 0);
    // The other member has a team row with the same address and friend id. It has to keep its 0,
    // because the push is for the member logged in.
    EXPECT_EQ(row("10000@kovantoteam", kOther)["unreadMessageCount"].intValue(), 0);
    // The name survives because the push does not carry one.
    EXPECT_EQ(row("10000@kovantoteam", kMe)["true_name"].stringValue(), "团队");
}

TEST(PinyinInitials, LettersOfTheTableAndHashForEverythingElse) {
    struct Case {
        std::uint32_t code;
        char letter;
    };
    // 0x4E00 and 0x9FA5 are the ends of the range, and 0x4DFF and 0x9FA6 lie just outside. 0x14E00
    // would turn into 0x4E00 if it were cut to 16 bits, and would then wrongly give y, so the
    // whole code has to be compared before the table is used.
    const Case cases[] = {{0x4E00, 'y'}, {0x9FA5, 'y'}, {0x5F20, 'z'}, {0x674E, 'l'}, {0x6B27, 'o'},
                          {0x7231, 'a'}, {0x4E8C, 'e'}, {0x4DFF, '#'}, {0x9FA6, '#'}, {'A', '#'},
                          {'a', '#'},    {'0', '#'},    {' ', '#'},    {0x1F600, '#'}, {0x14E00, '#'},
                          {0x4E01, 'd'}, {0x4E09, 's'}, {0x4E2D, 'z'}, {0x5341, 's'}, {0x53F6, 'y'},
                          {0x5218, 'l'}, {0x5973, 'n'}, {0x5B57, 'z'}, {0x738B, 'w'}, {0x6C49, 'h'},
                          {0xFFFF, '#'}, {0x10000, '#'}, {0xFFFFFFFF, '#'}};
    for (const auto& c : cases) EXPECT_EQ(firstLetterOfHanzi(c.code), c.letter) << std::hex << c.code;
    // Every character of the range has a lower-case initial; no syllable starts with i, u or v.
    for (std::uint32_t code = 0x4E00; code <= 0x9FA5; ++code) {
        const char letter = firstLetterOfHanzi(code);
        // Stops at the first bad character, so a broken table gives one message and not thousands.
        ASSERT_TRUE(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' && letter != 'v')
            << std::hex << code << " " << letter;
    }
    // Only the first character counts, here 0x5F20, which is z in the cases above.
    EXPECT_EQ(firstLetterOfName("张伟"), 'z');
    // Latin names are not filed under their own first letter but under the hash sign, and so is an
    // empty name.
    EXPECT_EQ(firstLetterOfName("Alice"), '#');
    EXPECT_EQ(firstLetterOfName(""), '#');
}

}  // namespace
}  // namespace kv
