// The friend records and the news-feed store against the loopback service:
// a friend-list refresh keeps what only the device knows for friends who
// remain, an empty or failed answer changes nothing, the request pager stops
// after a short page, and the feed store keeps its bounds, trim and fresh
// values per owner.
#include <gtest/gtest.h>

#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendBookUserModel.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/FriendNewsFeedModel.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

using test::ApiClientFixture;
using test::ScriptedAnswer;

// Both the logged-in member and the masterUserId of the rows the tests store for themselves, so
// the lookups by owner below find what a refresh wrote for this login.
constexpr const char* kMe = "10001";

// The service spells its keys differently from the stored columns: jid here is jidStr in
// MyFriends. The username is derived, so id "1" gives "u1"; true_name is what Outcome::names
// collects.
Value friendEntry(const std::string& id, const std::string& name, const std::string& jid) {
    return Value::dictionary({{"userid", id}, {"username", "u" + id}, {"true_name", name}, {"jid", jid}});
}
// Type 38 carries its list under "friends", whereas the request pager's type 45 is answered with a
// bare array.
ScriptedAnswer friendsAnswer(std::initializer_list<Value> friends) {
    return ScriptedAnswer::envelope(Value::dictionary({{"friends", Value::array(friends)}}));
}

// What one request reported. The callback adds to it and resets nothing, so a second call would
// show as calls == 2 and as names appended twice.
struct Outcome {
    int calls = 0;
    bool ok = false;
    std::vector<std::string> names;
    std::optional<Error> error;
};

class FriendRecordsNet : public ApiClientFixture {
  protected:
    // The base comes first because it sets up what logIn and the database use. The login has to
    // precede any refresh: without a ticket the model answers at once and sends nothing.
    void SetUp() override {
        ApiClientFixture::SetUp();
        logIn(kMe, "t1");
        db = ShareDatabaseManager::sharedDBManager();
    }
    // A template because the list model and the friend book share the method name but not the
    // record type; the callback's generic records parameter serves both.
    template <class Model>
    std::shared_ptr<Outcome> refresh(const std::shared_ptr<Model>& model) {
        auto out = std::make_shared<Outcome>();
        // The callback holds its own reference to the outcome, so an answer that arrives after a
        // failed wait has ended the test still writes to live memory.
        model->refreshFriendsFromNetWithResult([out](bool ok, const auto& records, const std::optional<Error>& e) {
            ++out->calls;
            out->ok = ok;
            out->error = e;
            for (const auto& r : records) out->names.push_back(r->true_name.value_or(""));
        });
        return out;
    }
    // The owner is set by hand, since a refresh files its records under the model's masterUserId.
    std::shared_ptr<FriendListUserModel> owner() {
        auto m = std::make_shared<FriendListUserModel>();
        m->masterUserId = kMe;
        return m;
    }
    // Stores a friend as the device knew him before a refresh. No user id is written, so a refresh
    // can't pair this row with an answered friend by id; the tests give both the same address
    // apart from letter case.
    void storeRow(const std::string& jid, const std::string& name, const std::string& unread,
                  const std::string& pin, const std::string& time = "") {
        FriendListUserModel f;
        f.jidStr = jid;
        f.true_name = name;
        f.masterUserId = kMe;
        f.unreadMessageCount = unread;
        f.sessionTopLevel = pin;
        // Left unset rather than stored as an empty string when the caller gives no time.
        if (!time.empty()) f.lastestMessageTimeStamp = time;
        ASSERT_TRUE(f.insertOrUpdateInDatabase());
    }
    std::shared_ptr<ShareDatabaseManager> db;
};

TEST_F(FriendRecordsNet, ARefreshKeepsDeviceStateOfFriendsWhoRemain) {
    // Three device-only values are stored for A: 3 unread, pin "1" and a last message time. None
    // of them is in the service's answer, so finding them afterwards proves they were carried
    // over.
    storeRow("a@k", "A", "3", "1", "20240101120000000");
    storeRow("c@k", "C", "2", "0");
    // A remains, B is new and C is missing from the answer, which covers the three fates a row can
    // have in one refresh.
    server->answer(38, friendsAnswer({friendEntry("1", "A", "a@k"), friendEntry("2", "B", "b@k")}));
    auto out = refresh(owner());
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    EXPECT_TRUE(out->ok);
    EXPECT_EQ(out->names, (std::vector<std::string>{"A", "B"}));

    // Looking up by user id works only if the refresh filled it in, because the stored row had
    // none.
    auto a = FriendListUserModel::allocFromDatabaseWithUserId("1", kMe);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->unreadMessageCount, "3");
    EXPECT_EQ(a->sessionTopLevel, "1");
    EXPECT_EQ(a->lastestMessageTimeStamp, "20240101120000000");
    auto b = FriendListUserModel::allocFromDatabaseWithUserId("2", kMe);
    ASSERT_TRUE(b);
    // A new friend has nothing to carry over: his unread count is an empty string, not "0", and
    // his pin is unset.
    EXPECT_EQ(b->unreadMessageCount, "");
    EXPECT_FALSE(b->sessionTopLevel);
    // C had 2 unread messages, but device state doesn't save a friend the service no longer lists.
    EXPECT_EQ(db->getRecordCount("MyFriends", Value("where jidStr='c@k'")), 0);

    // What was sent.
    const auto sent = server->requestsOfType(38);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("sPage"), "1");
    EXPECT_EQ(sent[0].field("pageSize"), "500");
    EXPECT_EQ(sent[0].field("userId"), kMe);
}

TEST_F(FriendRecordsNet, TheChatSessionsSpellingOfAnAddressFindsTheSameFriend) {
    // The chat session stores the local part upper-cased; the service sends it lower-cased.
    storeRow("ALICE@k", "Alice", "4", "");
    // The local part differs only in case, ALICE@k against alice@k. An exact comparison would
    // treat Alice as new and lose her 4 unread messages.
    server->answer(38, friendsAnswer({friendEntry("5", "Alice", "alice@k")}));
    auto out = refresh(owner());
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    auto alice = FriendListUserModel::allocFromDatabaseWithUserId("5", kMe);
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->unreadMessageCount, "4");
}

TEST_F(FriendRecordsNet, AnEmptyOrFailedAnswerChangesNothing) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool ok;
    };
    // An empty list is a success without an error, the other three are failures with one; in all
    // four the stored friend has to survive. So an empty answer must not be read as "every friend
    // was removed".
    const Case cases[] = {
        {"no friends", friendsAnswer({}), true},
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0), false},
        {"no connection", ScriptedAnswer::drop(), false},
        {"unparsable", ScriptedAnswer::html(), false},
    };
    storeRow("a@k", "A", "3", "1");
    for (const auto& c : cases) {
        server->answer(38, c.answer);
        auto out = refresh(owner());
        ASSERT_TRUE(waitFor([&] { return out->calls > 0; })) << c.name;
        // Waiting ends at the first callback. Settling gives a second one time to arrive, so that
        // the count of exactly 1 means something.
        settle();
        EXPECT_EQ(out->calls, 1) << c.name;
        EXPECT_EQ(out->ok, c.ok) << c.name;
        EXPECT_EQ(out->error.has_value(), !c.ok) << c.name;
        // The row is checked with its unread count, so one deleted and written again without its
        // device state would fail too.
        EXPECT_EQ(db->getRecordCount("MyFriends", Value("where jidStr='a@k' and unreadMessageCount=3")), 1)
            << c.name;
    }
    // Without a ticket nothing is asked and the answer comes at once.
    UserModel::sharedUser()->setTicket(std::nullopt);
    auto out = refresh(owner());
    // Read without waiting: the callback has to run inside the refresh call itself.
    EXPECT_EQ(out->calls, 1);
    EXPECT_FALSE(out->ok);
    // One request for each of the four cases, the dropped connection included, and none for the
    // refresh without a ticket.
    EXPECT_EQ(server->requestsOfType(38).size(), 4u);
}

TEST_F(FriendRecordsNet, TheFriendBookNamesTheTeamWithoutAnAddress) {
    // The team is the friend with user id 10000, and the service sends an empty jid for it.
    server->answer(38, friendsAnswer({friendEntry("10000", "团队", "")}));
    auto book = std::make_shared<FriendBookUserModel>();
    book->masterUserId = kMe;
    auto out = refresh(book);
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    // The book builds the missing address from the id, "10000" plus "@kovantoteam", and also
    // leaves it in the user defaults. The next line finds the stored record by that same address.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kovantoteamJidStr"), "10000@kovantoteam");
    EXPECT_TRUE(FriendBookUserModel::allocFromDatabaseWithJidStr("10000@kovantoteam", kMe));

    // The list twin keeps the address empty.
    db->deleteRecord("MyFriends", Value(""));
    auto out2 = refresh(owner());
    ASSERT_TRUE(waitFor([&] { return out2->calls > 0; }));
    EXPECT_EQ(db->getRecordCount("MyFriends", Value("where jidStr=''")), 1);
}

TEST_F(FriendRecordsNet, TheFirstLaunchLoadLooksAtTheCurrentMembersRowsOnly) {
    server->answer(38, friendsAnswer({friendEntry("1", "A", "a@k")}));
    // Another member's rows on this device do not count.
    ASSERT_TRUE(db->insert("MyFriends", Value::dictionary({{"jidStr", "x@k"}, {"masterUserId", "other"}})));
    FriendListUserModel::getBuddiesAtFirstAppLaunch();
    ASSERT_TRUE(waitFor([&] { return db->getRecordCount("MyFriends", Value("where jidStr='a@k'")) == 1; }));
    // Now that the member has a row of his own, the second call must ask nothing. Settling lets a
    // wrong request reach the server before the total is compared with 1.
    FriendListUserModel::getBuddiesAtFirstAppLaunch();
    settle();
    EXPECT_EQ(server->requestsOfType(38).size(), 1u);
}

TEST_F(FriendRecordsNet, TheRequestPagerStopsAfterAShortPage) {
    Array full;
    // Twenty entries fill a page exactly (pageSize is 20), so the pager must expect more; the
    // single entry of the second answer is what ends it.
    for (int i = 0; i < 20; ++i) full.push_back(friendEntry(std::to_string(i), "R" + std::to_string(i), ""));
    server->answerOnce(45, ScriptedAnswer::envelope(Value(full)));
    server->answerOnce(45, ScriptedAnswer::envelope(Value::array({friendEntry("99", "last", "")})));
    // One pager serves every load, because the page number and the end flag live on the instance.
    auto pager = std::make_shared<FriendListUserModel>();
    std::vector<std::size_t> pages;
    int calls = 0;
    // Captures by reference, unlike the fixture's refresh: the counters belong to this test, which
    // waits for each answer before going on.
    auto load = [&](bool refresh) {
        pager->loadAddFriendRequestsFromNewWithResult(
            [&](bool ok, const FriendListUserModel::List& records, const std::optional<Error>&) {
                ++calls;
                EXPECT_TRUE(ok);
                pages.push_back(records.size());
            },
            refresh);
    };
    load(true);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // pageCount names the page to ask for next, so after page 1 it already stands at 2.
    EXPECT_EQ(pager->pageCount, 2);
    load(false);
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    EXPECT_TRUE(pager->isDataFetchCompleted);
    const auto sent = server->requestsOfType(45);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("sPage"), "2");
    EXPECT_EQ(sent[1].field("pageSize"), "20");

    // The end was reached: nothing is asked, an empty page comes 1.0 s later.
    load(false);
    // Simulated time stops just short of the delay at 0.9 s and reaches it with the next 0.1 s,
    // pinning the delay from both sides.
    RunLoop::main().advance(0.9);
    EXPECT_EQ(calls, 2);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(pages.back(), 0u);
    EXPECT_EQ(server->requestsOfType(45).size(), 2u);
    // A refresh starts at page 1 again.
    server->answer(45, ScriptedAnswer::envelope(Value::array()));
    load(true);
    ASSERT_TRUE(waitFor([&] { return calls == 4; }));
    EXPECT_EQ(server->requestsOfType(45).back().field("sPage"), "1");
}

// --- The news-feed store ----------------------------------------------------------------------------

Value feedEntry(const std::string& id, const std::string& createTm, const std::string& title = "t",
                bool praised = false) {
    // The entry's "id" comes back as feedId once stored, and the praise flag travels as the text
    // "true" or "false".
    return Value::dictionary({{"id", id},
                              {"title", title},
                              {"createTm", createTm},
                              {"userId", "2"},
                              {"praiseNum", "1"},
                              {"isPraise", praised ? "true" : "false"}});
}

class FeedStore : public FriendRecordsNet {
  protected:
    // The flag picks the direction: true asks for entries newer than the stored ones by sending
    // maxTm, false for older ones by sending minTm. The names collected are feed ids in the order
    // handed over.
    std::shared_ptr<Outcome> fetch(bool refresh) {
        auto out = std::make_shared<Outcome>();
        FriendNewsFeedModel::sharedInstance()->fetchFriendNewsFeedFromNetWithFinishBlock(
            [out](bool ok, const FriendNewsFeedModel::List& feed, const std::optional<Error>&) {
                ++out->calls;
                out->ok = ok;
                for (const auto& e : feed) out->names.push_back(e->feedId.value_or(""));
            },
            refresh);
        return out;
    }
    // Writes straight to the table, past the model, so that rows can belong to a member who isn't
    // logged in.
    static void storeFor(const std::string& owner, const std::string& id, const std::string& createTm) {
        ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
            "FriendNewsFeed", Value::dictionary({{"feedId", id}, {"createTm", createTm}, {"masterUserId", owner}})));
    }
};

TEST_F(FeedStore, TimeBoundsAreTheOwnersOwn) {
    storeFor(kMe, "m1", "20240101000000000");
    storeFor(kMe, "m2", "20240102000000000");
    // The other owner's times lie outside both ends of the member's, 2023 before and 2025 after,
    // so a bound taken over the whole table would show up in either request.
    storeFor("other", "o1", "20230101000000000");
    storeFor("other", "o2", "20250101000000000");
    server->answer(43, ScriptedAnswer::envelope(Value::array()));
    auto out = fetch(true);
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    auto out2 = fetch(false);
    ASSERT_TRUE(waitFor([&] { return out2->calls > 0; }));
    const auto sent = server->requestsOfType(43);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].field("maxTm"), "20240102000000000");
    EXPECT_EQ(sent[0].field("minTm"), "");
    EXPECT_EQ(sent[1].field("minTm"), "20240101000000000");
    EXPECT_EQ(sent[1].field("maxTm"), "");
    // The service sent nothing, so these are the stored rows of the member, newest first.
    EXPECT_EQ(out2->names, (std::vector<std::string>{"m2", "m1"}));
}

TEST_F(FeedStore, ARefreshOfTwentyKeepsTheNewestTwentyAndNoOtherOwnersRows) {
    storeFor(kMe, "old", "20200101000000000");
    storeFor("other", "theirs", "20200101000000000");
    Array page;
    // Runs from n00 on 20240101 to n19 on 20240120, sent oldest first, so the reversed order
    // expected below has to come from sorting by createTm.
    for (int i = 0; i < 20; ++i) page.push_back(feedEntry(kv::format("n%02d", i), kv::format("202401%02d000000000", i + 1)));
    server->answer(43, ScriptedAnswer::envelope(Value(page)));
    auto out = fetch(true);
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    // With "old" there were 21 rows for the member; the full page pushes out the one from 2020.
    ASSERT_EQ(out->names.size(), 20u);
    EXPECT_EQ(out->names.front(), "n19");
    EXPECT_EQ(out->names.back(), "n00");
    // The other owner's row is just as old as the trimmed one, so only the owner can have spared
    // it.
    EXPECT_EQ(db->getRecordCount("FriendNewsFeed", Value("where feedId='theirs'")), 1);
}

TEST_F(FeedStore, AnEntryFetchedAgainTakesFreshValuesWithoutADuplicate) {
    server->answerOnce(43, ScriptedAnswer::envelope(Value::array({feedEntry("f", "20240101000000000", "旧")})));
    // Same id and time as before, but a new title and praise: the second fetch has to update the
    // row and not skip it as known.
    server->answerOnce(43, ScriptedAnswer::envelope(Value::array({feedEntry("f", "20240101000000000", "新", true)})));
    for (int i = 0; i < 2; ++i) {
        auto out = fetch(true);
        ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    }
    const auto feed = FriendNewsFeedModel::fetchAllNewsFeedFromDatabase();
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed[0]->title, "新");
    EXPECT_TRUE(feed[0]->isPraise());
}

TEST_F(FeedStore, AFailedFetchLeavesTheStoreAndTheFriendCheckAnswersOnce) {
    storeFor(kMe, "m1", "20240101000000000");
    server->answer(43, ScriptedAnswer::envelope(Value(), 0));
    auto out = fetch(true);
    ASSERT_TRUE(waitFor([&] { return out->calls > 0; }));
    EXPECT_FALSE(out->ok);
    // The count covers the member's one stored row, which the flg 0 answer must neither remove nor
    // add to.
    EXPECT_EQ(FriendNewsFeedModel::countForAllNewsFeedInDatabase(), 1);

    server->answer(51, ScriptedAnswer::drop());
    int calls = 0;
    bool success = true;
    FriendNewsFeedModel::sharedInstance()->passFriendCheckDict(
        Value::dictionary({{"friendUserId", "9"}}), [&](const Value& answer, bool ok) {
            ++calls;
            success = ok;
            // A dropped connection hands over nil, so a caller has to look at the flag before
            // reading the answer.
            EXPECT_TRUE(answer.isNil());
        });
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_FALSE(success);
}

}  // namespace
}  // namespace kv
