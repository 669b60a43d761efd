// The friend circle's record against the loopback service: what each request
// sends, what a list answer gives, and that every request completes exactly
// once, as failed when the service fails, refuses or sends something
// unreadable, or when it is refused before sending.
#include <gtest/gtest.h>

#include "../../Foundation/integration/api_client_support.h"
#include "Friends/FriendFeedinfoModel.h"
#include "friends_failure_support.h"

namespace kv {
namespace {

using test::ApiClientFixture;
using test::ScriptedAnswer;

// Only the id and the creation time vary. The related info is an empty dictionary, so these
// records carry no praise data.
Value snapshot(const std::string& id, const std::string& createTm) {
    return Value::dictionary(
        {{"snapshotInfo", Value::dictionary({{"id", id}, {"_type", "BASK"}, {"createTm", createTm}})},
         {"relateToSnapshotInfo", Value::dictionary()},
         {"user", Value::dictionary({{"userid", "7"}, {"true_name", "小周"}})},
         {"tm", "1"}});
}

// Calls one request of the record and counts its completions.
struct Call {
    const char* name;
    // The number under which the server is scripted for this request and under which it records
    // it.
    int apiType;
    // The requests complete with different arguments; each entry reduces its own to a single ok,
    // so one loop can drive them all.
    std::function<void(const FriendFeedinfoModel&, std::function<void(bool ok)>)> run;
};

std::vector<Call> calls() {
    return {
        {"list", 113,
         [](const FriendFeedinfoModel&, std::function<void(bool)> done) {
             // The list request is static and leaves the record unused. Only the error decides ok
             // here; the records and the flag have a test of their own.
             FriendFeedinfoModel::requestExhibitionAllBaskShareData(
                 [done](const FriendFeedinfoModel::List&, bool, const std::optional<Error>& e) { done(!e); },
                 Value::dictionary({{"userId", "10001"}, {"minTm", ""}}));
         }},
        {"comment", 41,
         [](const FriendFeedinfoModel& m, std::function<void(bool)> done) {
             m.postBaskComment("好", "s1", [done](const Value&, const std::optional<Error>& e) { done(!e); });
         }},
        {"praise", 36,
         [](const FriendFeedinfoModel& m, std::function<void(bool)> done) {
             m.postGoodComment("s1", [done](const Value&, const std::optional<Error>& e) { done(!e); });
         }},
        {"withdraw", 37,
         [](const FriendFeedinfoModel& m, std::function<void(bool)> done) {
             // This request reports a flag besides the error, and it counts as a success only when
             // the flag is true and there is no error.
             m.postDeleteInfo("s1", [done](bool ok, const std::optional<Error>& e) { done(ok && !e); });
         }},
        {"delete", 115,
         [](const FriendFeedinfoModel& m, std::function<void(bool)> done) {
             m.postOutGoodComment("s1", [done](bool ok, const std::optional<Error>& e) { done(ok && !e); });
         }},
    };
}

class FriendCircleModel : public ApiClientFixture {
  protected:
    // The log-in comes after the base set-up and gives the user id and ticket that the requests
    // send. Without either of them a request is refused before sending.
    void SetUp() override {
        ApiClientFixture::SetUp();
        logIn("10001", "t1");
    }
    // Runs the call; true when it completed once as success.
    std::optional<bool> run(const Call& c) {
        // The completion shares ownership of both values, so one that comes late, after this
        // method has returned, still writes to live memory.
        auto count = std::make_shared<int>(0);
        auto ok = std::make_shared<bool>(false);
        c.run(model, [count, ok](bool success) {
            ++*count;
            *ok = success;
        });
        // A completion that does not come gives nullopt, which equals neither true nor false, so
        // the callers' comparisons fail for it too.
        if (!waitFor([&] { return *count > 0; })) return std::nullopt;
        // Waiting stops at the first completion; settling gives a second one the chance to arrive
        // before the count is checked.
        settle();
        EXPECT_EQ(*count, 1) << c.name;
        return *ok;
    }
    FriendFeedinfoModel model;
};

TEST_F(FriendCircleModel, EachRequestSendsItsFields) {
    struct Case {
        int type;
        std::vector<std::pair<const char*, const char*>> fields;
    };
    // The list request, 113, has no row here, so only its success is checked.
    const Case cases[] = {
        {41, {{"type", "SNAPSHOT"}, {"key", "s1"}, {"content", "好"}, {"userId", "10001"}}},
        {36, {{"type", "SNAPSHOT"}, {"key", "s1"}, {"userId", "10001"}, {"ticket", "t1"}}},
        {37, {{"type", "SNAPSHOT"}, {"key", "s1"}, {"userId", "10001"}, {"ticket", "t1"}}},
        {115, {{"id", "s1"}, {"userId", "10001"}, {"ticket", "t1"}}},
    };
    for (const Call& c : calls()) {
        SCOPED_TRACE(c.name);
        // No answer is scripted in this test, so the success rests on what the server answers by
        // default.
        EXPECT_EQ(run(c), true);
        for (const Case& k : cases) {
            if (k.type != c.apiType) continue;
            auto sent = server->requestsOfType(c.apiType);
            ASSERT_EQ(sent.size(), 1u);
            for (const auto& [key, value] : k.fields) EXPECT_EQ(sent[0].field(key), std::string(value)) << key;
        }
    }
}

TEST_F(FriendCircleModel, FailuresAndRefusalsCompleteOnceAsFailed) {
    const auto answers = friends_test::failedAnswers();
    // Every failure meets every request, and the answer is scripted anew for each pair.
    for (const auto& [name, answer] : answers)
        for (const Call& c : calls()) {
            SCOPED_TRACE(std::string(name) + " " + c.name);
            server->answer(c.apiType, answer);
            EXPECT_EQ(run(c), false);
        }
    // The records of the failed requests go, so the zero at the end of the test counts only what
    // the refused calls sent.
    server->clearRecords();
    // Refused before sending: logged out, no ticket, no snapshot id, a blank comment.
    logIn("", "t1");
    // The user id is now absent rather than empty, while the ticket stays, so the missing id alone
    // has to cause the refusal.
    UserModel::sharedUser()->setUserId(std::nullopt);
    // A false result alone could also come from a failed answer. The request count at the end
    // shows that nothing was sent.
    for (const Call& c : calls()) EXPECT_EQ(run(c), false) << c.name;
    logIn("10001", "");
    for (const Call& c : calls()) EXPECT_EQ(run(c), false) << c.name;
    logIn("10001", "t1");
    // Nothing waits for a first completion here: the refusal has to arrive by the time things
    // settle. A count of 0 fails the check just as 2 does.
    auto failedOnce = [&](auto start) {
        auto count = std::make_shared<int>(0);
        start(count);
        settle();
        return *count == 1;
    };
    EXPECT_TRUE(failedOnce([&](auto count) {
        // The comment is made of spaces and a line break, so testing for an empty string would not
        // be enough to refuse it.
        model.postBaskComment(" \n ", "s1", [count](const Value& a, const std::optional<Error>& e) {
            ++*count;
            EXPECT_TRUE(e && a.isNil());
        });
    }));
    EXPECT_TRUE(failedOnce([&](auto count) {
        // An error adds 1 and a success adds 10, so a single wrong success gives 10 and cannot
        // pass for the one expected failure.
        model.postGoodComment("", [count](const Value&, const std::optional<Error>& e) { *count += e ? 1 : 10; });
    }));
    EXPECT_TRUE(failedOnce([&](auto count) {
        model.postOutGoodComment("", [count](bool ok, const std::optional<Error>& e) { *count += (!ok && e) ? 1 : 10; });
    }));
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(FriendCircleModel, AListPageCarriesItsSnapshotFlagIntoEveryRecord) {
    struct Case {
        const char* name;
        Value res;
        std::size_t records;
        bool flag;
    };
    // The flag and the records are independent: "empty circle" says "false" and still delivers its
    // one snapshot, while "no snapshots" says "true" with an empty list. A missing flag reads as
    // false.
    const Case cases[] = {
        {"two snapshots",
         Value::dictionary({{"hasSnapshot", "true"}, {"snapshots", Value::array({snapshot("a", "1"), snapshot("b", "2")})}}),
         2, true},
        {"empty circle", Value::dictionary({{"hasSnapshot", "false"}, {"snapshots", Value::array({snapshot("a", "1")})}}),
         1, false},
        {"no snapshots", Value::dictionary({{"hasSnapshot", "true"}}), 0, true},
        {"no flag", Value::dictionary({{"snapshots", Value::array()}}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->answer(113, ScriptedAnswer::envelope(c.res));
        FriendFeedinfoModel::List got;
        // The flag starts as the opposite of what is expected, so a completion that did not pass
        // the right one on would be noticed.
        bool flag = !c.flag;
        int count = 0;
        FriendFeedinfoModel::requestExhibitionAllBaskShareData(
            [&](const FriendFeedinfoModel::List& records, bool has, const std::optional<Error>&) {
                ++count;
                got = records;
                flag = has;
            },
            Value::dictionary());
        // The completion writes to this round's locals by reference, so the round must not end
        // before it has run.
        ASSERT_TRUE(waitFor([&] { return count > 0; }));
        EXPECT_EQ(got.size(), c.records);
        EXPECT_EQ(flag, c.flag);
        // A record keeps the flag as the text that was sent, such as "false", whereas the
        // completion gets it as a bool.
        for (const auto& r : got) EXPECT_EQ(r->hasSnapshot, c.res["hasSnapshot"].isNil() ? std::nullopt
                                                                   : std::optional<std::string>(c.res["hasSnapshot"].stringValue()));
    }
}

TEST(FriendCircleRecord, CommentsAndTheDictionaryKeepOnlyWhatIsSet) {
    FriendFeedinfoModel m;
    FriendFeedinfoModel::List list;
    // The completion runs within the call, so the list can be checked right after it without
    // waiting.
    m.allBaskShareComment([&](const FriendFeedinfoModel::List& l, bool ok) { list = l; EXPECT_TRUE(ok); },
                          Value::array({Value::dictionary({{"true_name", "Li"}, {"content", "ok"}, {"userid", "3"},
                                                           {"flowers", "2"}, {"nobody", "x"}})}));
    ASSERT_EQ(list.size(), 1u);
    const Value dict = list[0]->convertToDictionary();
    // Five keys went in and "nobody" is not one the record knows. A size of 4 together with the
    // four keys found below leaves no room for anything else, unset fields included.
    EXPECT_EQ(dict.asDictionary().size(), 4u) << dict.description();
    for (const char* key : {"content", "flowers", "true_name", "userid"}) EXPECT_FALSE(dict[key].isNil()) << key;
    // Nil comments must still complete, with an empty list. The variable starts false, so both a
    // missing call and a list with records in it would fail.
    bool called = false;
    m.allBaskShareComment([&](const FriendFeedinfoModel::List& l, bool) { called = l.empty(); }, Value());
    EXPECT_TRUE(called);
    // A missing "isPraise" reads as praised; only "false" is not.
    EXPECT_TRUE(m.praised());
    // The flag is read two levels down, under "praises" in the related info, and is the text
    // "false", not a bool.
    m.relateToSnapshotInfo = Value::dictionary({{"praises", Value::dictionary({{"isPraise", "false"}})}});
    EXPECT_FALSE(m.praised());
}

}  // namespace
}  // namespace kv
