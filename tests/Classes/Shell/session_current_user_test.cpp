// The current user and its "User" row: the lazy reload (on the shared user
// only), saving, finding the row by login name, the chat address and the
// local end of the session.
#include <gtest/gtest.h>

#include "Foundation/GlobalDataManager.h"
#include "session_support.h"

namespace kv::session_test {
namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class SessionCurrentUser : public SessionTest {};

TEST_F(SessionCurrentUser, TheSharedUserReloadsItsRowAndBringsUpTheChat) {
    // Only the row is stored here. The user's fields are filled when the first getter below is
    // called.
    storeMemberRow("7", "Xiao'Ming", "T7", "小明", "chat.example:5222");
    auto user = UserModel::sharedUser();
    // No account-name column: the shown name stands in for it.
    EXPECT_EQ(user->userName(), "小明");
    EXPECT_EQ(user->ticket(), "T7");
    EXPECT_EQ(user->userId(), "7");
    EXPECT_TRUE(user->isCurrentAuthorized());
    EXPECT_EQ(user->succeedLoginUserName, "Xiao'Ming");  // found although the name holds a quote

    auto stream = XMPPDelegate::shared()->xmppStream();
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isConnecting());
    // Several getters have run by now, but the reload connects once and not per read.
    EXPECT_EQ(stream->connectCount(), 1);
    // The address is built from the lower-cased login name, the host without its port, and the
    // resource. An apostrophe is not allowed in the name part, so it is escaped as \27. The null
    // check keeps a missing address from crashing the test.
    EXPECT_EQ(stream->myJID ? stream->myJID->full() : "", "xiao\\27ming@chat.example/kovantoRes");
    EXPECT_EQ(stream->hostPort, 5222);
}

// A stored member exists, so the absent fields below come from the record not being the shared
// user and not from an empty table.
TEST_F(SessionCurrentUser, OtherRecordsNeverTakeOnTheStoredMember) {
    storeMemberRow("7", "xiaoming", "T7");
    auto owner = std::make_shared<UserModel>();  // an item's owner that nobody filled
    EXPECT_FALSE(owner->userName());
    EXPECT_FALSE(owner->ticket());
    EXPECT_FALSE(owner->userId());
    EXPECT_FALSE(owner->isCurrentAuthorized());
    EXPECT_FALSE(owner->xmppServer());
    EXPECT_FALSE(owner->true_name);
    EXPECT_EQ(XMPPDelegate::shared()->xmppStream()->connectCount(), 0);  // no chat connect either
}

TEST_F(SessionCurrentUser, NobodyStoredMeansAbsentFieldsAndNoChat) {
    auto user = UserModel::sharedUser();
    EXPECT_FALSE(user->ticket());
    EXPECT_FALSE(user->userId());
    EXPECT_FALSE(user->isCurrentAuthorized());
    EXPECT_EQ(XMPPDelegate::shared()->xmppStream()->connectCount(), 0);

    // A name of another member's row selects nothing.
    storeMemberRow("8", "other", "T8");
    // Points the cached login name at a member without a row, so the row of "other" must not be
    // used in its place.
    UserDefaults::standard()->setObject(Value("xiaoming"), kUserDefaultCachedLoginNameKey);
    EXPECT_FALSE(user->ticket());
}

// The rows differ in id, so both stay in the table. Ticket and id are both checked because they
// must come from the same row.
TEST_F(SessionCurrentUser, TheLastOfTwoRowsOfOneLoginNameWins) {
    storeMemberRow("7", "xiaoming", "old");
    storeMemberRow("9", "xiaoming", "new");
    EXPECT_EQ(UserModel::sharedUser()->ticket(), "new");
    EXPECT_EQ(UserModel::sharedUser()->userId(), "9");
}

// Saving goes by user id. On insert an absent field becomes "", but on update it leaves the column
// alone: after phone.reset() the row keeps "13800000000" while the ticket changes from T1 to T2.
TEST_F(SessionCurrentUser, SavingInsertsOnceThenUpdatesKeepingAbsentColumns) {
    auto user = std::make_shared<UserModel>();
    user->setUserId(std::string("7"));
    user->setTicket(std::string("T1"));
    user->phone = "13800000000";
    user->succeedLoginUserName = "xiaoming";
    ASSERT_TRUE(user->insertIntoDatabase());
    // Checked with ASSERT because the next lines index the first row.
    ASSERT_EQ(userRows().size(), 1u);
    EXPECT_EQ(userRows()[0]["xmppServerAddress"], Value(""));  // absent is stored as ""
    EXPECT_EQ(userRows()[0]["loginName"], Value("xiaoming"));

    user->setTicket(std::string("T2"));
    user->phone.reset();
    ASSERT_TRUE(user->insertIntoDatabase());
    ASSERT_EQ(userRows().size(), 1u);
    EXPECT_EQ(userRows()[0]["ticket"], Value("T2"));
    EXPECT_EQ(userRows()[0]["phone"], Value("13800000000"));

    // An id made to break out of its quotes deletes nothing but its own row.
    auto other = std::make_shared<UserModel>();
    // Placed between quotes as it stands, this id would turn the condition into 'x' or '1'='1',
    // which is true for every row. The count staying at 1 shows that it is compared as a plain
    // value.
    other->setUserId(std::string("x' or '1'='1"));
    other->deleteInDatabase();
    EXPECT_EQ(userRows().size(), 1u);
    user->deleteInDatabase();
    EXPECT_TRUE(userRows().empty());
}

// An address without a colon is all host, and its port stays absent; no default is filled in here.
// An absent address gives neither part.
TEST_F(SessionCurrentUser, TheChatServerAddressSplitsIntoHostAndPort) {
    struct Case {
        std::optional<std::string> address;
        std::optional<std::string> host;
        std::optional<std::string> port;
    };
    const std::vector<Case> cases = {
        {"chat.example:5222", "chat.example", "5222"},
        {"chat.example", "chat.example", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        UserModel record;
        record.xmppServerAddress = c.address;
        EXPECT_EQ(record.xmppServer(), c.host) << c.address.value_or("(absent)");
        EXPECT_EQ(record.xmppServerPort(), c.port) << c.address.value_or("(absent)");
    }
}

// Copying is selective: id, names and ticket are carried over, invite code and signature are not.
// Equality must hold all the same, so it cannot depend on those two fields.
TEST_F(SessionCurrentUser, ACopyIsACurrentUserRecordWithTheShownValues) {
    auto original = std::make_shared<UserModel>();
    original->setUserId(std::string("7"));
    original->setUserName(std::string("xiaoming"));
    original->setTicket(std::string("T"));
    original->true_name = "小明";
    original->inviteCode = "ABC";
    original->signature = "hi";
    auto copy = original->copy();
    EXPECT_EQ(copy->userId(), "7");
    EXPECT_EQ(copy->userName(), "xiaoming");
    EXPECT_EQ(copy->ticket(), "T");
    EXPECT_EQ(copy->true_name, "小明");
    EXPECT_FALSE(copy->inviteCode);
    EXPECT_FALSE(copy->signature);
    EXPECT_TRUE(copy->isEqual(*original));
}

TEST_F(SessionCurrentUser, TicketResetEndsTheLocalSessionAndKeepsTheLoginName) {
    storeMemberRow("7", "xiaoming", "T7");
    auto user = UserModel::sharedUser();
    // This read loads the row into the shared user, so the reset below has a real session to end.
    ASSERT_EQ(user->ticket(), "T7");
    UserDefaults::standard()->setObject(Value("1.0,2.0"), kCachedUserLocationCoordinateKey);
    // The chat object is shared and may have counted earlier disconnects, so only the difference
    // of one is checked.
    const int disconnects = XMPPDelegate::shared()->disconnectCount();

    user->resetUserTicket();
    EXPECT_TRUE(userRows().empty());
    EXPECT_EQ(XMPPDelegate::shared()->disconnectCount(), disconnects + 1);
    EXPECT_EQ(XMPPDelegate::shared()->sentPresences().back(), "unavailable");
    EXPECT_TRUE(XMPPDelegate::shared()->xmppStream()->isDisconnected());
    EXPECT_TRUE(UserDefaults::standard()->objectForKey(kCachedUserLocationCoordinateKey).isNil());
    // The login name outlives the session, so it is the deleted row, not a missing name, that
    // keeps the next read from finding a member.
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey), "xiaoming");
    // The reload finds no row: nobody is logged in any more.
    EXPECT_FALSE(user->ticket());
    EXPECT_FALSE(user->isCurrentAuthorized());
}

}  // namespace
}  // namespace kv::session_test
