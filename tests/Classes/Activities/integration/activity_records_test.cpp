// The activity records against the loopback service: the theme list (pages
// of 15 whatever is asked, rows into records), the detail key and mapping,
// comment pages and posts, the application, and the failures each meets.
#include <gtest/gtest.h>

#include "Activities/ActivityModel.h"
#include "Activities/ActivitysMOdel.h"
#include "Foundation/ApiTypes.h"
#include "Items/ItemImageModel.h"
#include "activities_support.h"
#include "foundation/Text.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// These tests call the activity models directly, push no screen, and check both sides of an
// exchange: the fields the request carried and what the callback delivered. The usual path is to
// script an answer, start the call with a callback that sets a local, run until that local
// changes, then read the last recorded request of that type. Where a callback must come once, a
// counter is read again after settle(), which leaves time for a second call to show. The logged-in
// user supplies the userId and ticket in the detail requests; one test clears the user id and must
// log in again before it goes on.
class ActivityRecords : public test::ActivitiesFixture {};

TEST_F(ActivityRecords, ThemePagesAskFifteenAndTurnRowsIntoRecords) {
    // The first row mixes a number and a string among its ids and has a numeric state; the second
    // leaves most keys out. Together they cover conversion and absent values.
    server->answerOnce(ApiType::ThemeActivityList, ScriptedAnswer::envelope(parse(R"([
        {"themeId":"7","title":"春日换书会","activityIds":[301,"302"],"imgUrls":["http://x/a.png","http://x/b.png"],
         "state":2,"approvaReason":"通过","hasMoreCategory":"1","sumApp":"12"},
        {"themeId":"8","title":"旧衣新穿"}])")));
    // Two optionals are nested here: the outer one says that the callback came, the inner one
    // whether it brought a list. That is why the rows are reached with two dereferences.
    std::optional<ActivityModel::Activities> got;
    ActivityModel::getAllThemeActivitiesWith("", 10, "1", [&](const auto& page) { got = page; });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    const auto& rows = **got;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->firstActivityId(), "301");
    EXPECT_EQ(rows[0]->activityArray.asArray().size(), 2u);
    EXPECT_EQ(rows[0]->firstPicture(), "http://x/a.png");
    // The number 2 becomes the string "2", while hasMoreCategory goes the other way, from the
    // string "1" to 1.0f.
    EXPECT_EQ(rows[0]->state, std::optional<std::string>("2"));
    EXPECT_EQ(rows[0]->shareReason, std::optional<std::string>("通过"));
    EXPECT_EQ(rows[0]->hasMoreCategory, 1.0f);
    // Keys absent from the row leave a nil value or an empty optional, not a default that looks
    // like data.
    EXPECT_TRUE(rows[1]->activityArray.isNil());
    EXPECT_FALSE(rows[1]->sumApp.has_value());
    // Neither row brings a local id, yet the records must have different ones.
    EXPECT_NE(rows[0]->itemLocalID, rows[1]->itemLocalID);
    // Mapping rows must not write into the shared instance.
    EXPECT_TRUE(ActivitysMOdel::shareInstance()->activityArray.isNil());
    const auto request = server->requestsOfType(ApiType::ThemeActivityList).back();
    // The call asked for 10, and 15 went out.
    EXPECT_EQ(request.field("pageSize"), std::string("15"));
    EXPECT_EQ(request.field("sPage"), std::string("1"));
    EXPECT_EQ(request.field("state"), std::string(""));

    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool ok;
    };
    // An empty page is a success: the list is there and has no rows. The three failures bring no
    // list at all, so a caller can tell the end of the list from an error.
    const Case cases[] = {{"an empty page", ScriptedAnswer::envelope(Value::array()), true},
                          {"refused", ScriptedAnswer::envelope(Value::array(), 5, "忙"), false},
                          {"no connection", ScriptedAnswer::drop(), false},
                          {"unparsable", ScriptedAnswer::html(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerOnce(ApiType::ThemeActivityList, c.answer);
        int calls = 0;
        ActivityModel::Activities last;
        ActivityModel::getAllThemeActivitiesWith("", 15, "2", [&](const auto& page) {
            ++calls;
            last = page;
        });
        ASSERT_TRUE(until([&] { return calls > 0; }));
        // The wait above ends at the first callback. Settling before the count is checked lets a
        // second one show up.
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(last.has_value(), c.ok);
        if (last) {
            EXPECT_TRUE(last->empty());
        }
    }
}

TEST_F(ActivityRecords, TheDetailKeyIsTheFirstIdElseTheThemeAndNeverActivityId) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ActivitysMOdel>()> make;
        // No value here means that the field must be absent from the request, since field() gives
        // an optional too.
        std::optional<std::string> sent;
    };
    // The first case has both an id and a theme, and the id wins. The number 42 is sent as "42".
    // An empty list or a null first entry falls back to theme 7. An activityId set on its own
    // supplies no key, so nothing is sent for it.
    const Case cases[] = {
        {"an opener's id", [] {
             auto a = ActivitysMOdel::withActivityId("301");
             a->themeId = "7";
             return a;
         }, "301"},
        {"a number id", [] { return ActivitysMOdel::initWithDic(parse(R"({"activityIds":[42],"themeId":"7"})")); }, "42"},
        {"an empty list: the theme", [] { return ActivitysMOdel::initWithDic(parse(R"({"activityIds":[],"themeId":"7"})")); }, "7"},
        {"a null id: the theme", [] { return ActivitysMOdel::initWithDic(parse(R"({"activityIds":[null],"themeId":"7"})")); }, "7"},
        {"neither", [] { return ActivitysMOdel::init(); }, std::nullopt},
        {"activityId alone", [] {
             auto a = ActivitysMOdel::init();
             a->setActivityId("999");
             return a;
         }, std::nullopt},
    };
    // A standing answer, since each case in the loop sends its own detail request.
    server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({"title":"换书"})")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto activity = c.make();
        int calls = 0;
        activity->getItemDetailFromNetFinish([&](const auto&, const auto&) { ++calls; });
        ASSERT_TRUE(until([&] { return calls > 0; }));
        const auto request = server->requestsOfType(ApiType::CalendarActivityDetail).back();
        EXPECT_EQ(request.field("activityId"), c.sent);
        EXPECT_EQ(request.field("userId"), std::string("10001"));
        EXPECT_EQ(request.field("ticket"), std::string("T-10001"));
        // The detail request names its record activityId; key is the field that comment requests
        // use.
        EXPECT_FALSE(request.field("key").has_value());
    }
    // Comments are keyed by the first id alone: activityId never goes.
    auto lone = ActivitysMOdel::init();
    lone->setActivityId("999");
    server->answer(ApiType::CommentList, ScriptedAnswer::envelope(parse(R"({"commentCount":0,"comments":[]})")));
    bool done = false;
    lone->queryCommentsAtPage(1, [&](const auto&, const auto&) { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    // The inequality holds both when the field is absent and when it has another value; what it
    // rules out is 999.
    EXPECT_NE(server->requestsOfType(ApiType::CommentList).back().field("key"), std::optional<std::string>("999"));
}

TEST_F(ActivityRecords, TheDetailAnswerFillsTheRecordInPlace) {
    auto activity = ActivitysMOdel::withActivityId("301");
    // Set beforehand to show where the answer's introduction goes: that text lands in story, and
    // this field keeps its own.
    activity->introduction = "主题介绍";
    server->answerOnce(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({
        "id":"5","activityId":"301","themeId":"7","title":"春日换书会","state":2,"imgUrls":["http://x/1.png","http://x/2.png"],
        "introduction":"带一本旧书来","count":"20","appCount":"3","remainCount":17,"update_at":"20261212080000000",
        "beginTm":"20261201","endTm":"20261231","isApplication":"true","userId":"88","commentCount":null})")));
    std::shared_ptr<ItemModel> got;
    activity->getItemDetailFromNetFinish([&](const auto& record, const auto&) { got = record; });
    ASSERT_TRUE(until([&] { return got != nullptr; }));
    // The callback gets the same object that made the request, so holders of the record see the
    // new values without swapping pointers.
    EXPECT_EQ(got.get(), activity.get());
    struct Field {
        const char* name;
        std::optional<std::string> value;
        std::optional<std::string> expected;
    };
    // The numeric state arrives as the string "2" like its neighbours. The remaining count is
    // checked apart from the table because it is read as an integer.
    const Field fields[] = {
        {"activityId", activity->activityId, "301"},  {"themeId", activity->themeId, "7"},
        {"title", activity->title, "春日换书会"},      {"state", activity->state, "2"},
        {"story", activity->story, "带一本旧书来"},    {"count", activity->count, "20"},
        {"appCount", activity->appCount, "3"},        {"update_at", activity->update_at, "20261212080000000"},
        {"beginTm", activity->beginTm, "20261201"},   {"endTm", activity->endTm, "20261231"},
        {"isApplication", activity->isApplication, "true"}, {"userId", activity->userId, "88"},
        {"commentCount (null)", activity->commentCount, ""},
        {"introduction (untouched)", activity->introduction, "主题介绍"},
    };
    for (const Field& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(activity->remainCount.integerValue(), 17);
    // Two picture addresses give two image records. The size is asserted first because the next
    // line reads element 0.
    ASSERT_EQ(activity->itemImagesModelArray.size(), 2u);
    auto first = std::dynamic_pointer_cast<ItemImageModel>(activity->itemImagesModelArray[0]);
    ASSERT_TRUE(first);
    // Each picture is tied to its activity by the local id; the first one stands for both here.
    EXPECT_EQ(first->itemLocalID, activity->itemLocalID);
    EXPECT_EQ(activity->firstActivityId(), "301");
}

TEST_F(ActivityRecords, CommentsPageAndPostWithTheCutOnAWholeCharacter) {
    auto activity = ActivitysMOdel::withActivityId("301");
    // The count is sent as a string and must still be read as the number 6.
    server->answer(ApiType::CommentList, ScriptedAnswer::envelope(parse(R"({"commentCount":"6","comments":[]})")));
    bool done = false;
    activity->queryCommentsAtPage(2, [&](const auto& list, const auto& error) {
        done = true;
        // Tests the pointer or optional before the list, so a missing list fails the check instead
        // of being read.
        EXPECT_TRUE(list && list->empty());
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(activity->commentCounts, 6);
    const auto page = server->requestsOfType(ApiType::CommentList).back();
    EXPECT_EQ(page.field("key"), std::string("301"));
    EXPECT_EQ(page.field("type"), std::string("ACTIVITY"));
    EXPECT_EQ(page.field("pageSize"), std::string("5"));
    EXPECT_EQ(page.field("sPage"), std::string("2"));

    server->answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    // 499 characters and an emoji across the limit: the emoji goes whole.
    const std::string text = std::string(499, 'a') + "😀" + "b";
    // One counter serves all three posts, so each wait has a higher threshold: above 0, then 1,
    // then 2.
    int calls = 0;
    activity->postComment(text, [&](const auto&, const auto& error) {
        ++calls;
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(until([&] { return calls > 0; }));
    const auto post = server->requestsOfType(ApiType::PostComment).back();
    // In UTF-16 the emoji takes two units, the 500th and 501st, so a cut at 500 would split it.
    // The cut moves back to 499, the emoji and the b are dropped, and the dots follow.
    EXPECT_EQ(post.field("content"), std::string(499, 'a') + "...");
    EXPECT_EQ(post.field("key"), std::string("301"));
    EXPECT_EQ(post.field("type"), std::string("ACTIVITY"));
    // Exactly 500 characters is still within the limit: the text goes unchanged, with no dots.
    const std::string exact(500, 'c');
    activity->postComment(exact, [&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(until([&] { return calls > 1; }));
    EXPECT_EQ(server->requestsOfType(ApiType::PostComment).back().field("content"), exact);
    const std::string over = std::string(501, 'd');
    activity->postComment(over, [&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(until([&] { return calls > 2; }));
    // One character over the limit loses that character and gains the dots, so the text sent is
    // 503 long: the dots come on top of the 500.
    EXPECT_EQ(server->requestsOfType(ApiType::PostComment).back().field("content"), std::string(500, 'd') + "...");
}

TEST_F(ActivityRecords, RefusalsAndFailuresCompleteOnce) {
    auto activity = ActivitysMOdel::withActivityId("301");
    // Counted before the refused calls and compared after them, to show that they sent nothing.
    const std::size_t posts = requests(ApiType::PostComment);
    int calls = 0;
    activity->postComment("", [&](const auto&, const auto& error) {
        ++calls;
        EXPECT_TRUE(error);
    });
    // Checked without running the loop: an empty comment is refused inside the call, before it
    // returns.
    EXPECT_EQ(calls, 1);
    // With no user id, both the detail and the comment below must be refused on the spot, which
    // brings the counter from 1 to 3.
    UserModel::sharedUser()->setUserId(std::nullopt);
    activity->getItemDetailFromNetFinish([&](const auto& record, const auto& error) {
        ++calls;
        EXPECT_FALSE(record);
        EXPECT_TRUE(error);
    });
    activity->postComment("好", [&](const auto&, const auto& error) {
        ++calls;
        EXPECT_TRUE(error);
    });
    EXPECT_EQ(calls, 3);
    // Gives a request sent late the time to reach the server before the counts are compared.
    settle();
    EXPECT_EQ(requests(ApiType::PostComment), posts);
    EXPECT_EQ(requests(ApiType::CalendarActivityDetail), 0u);
    // The calls below have to get as far as the server to meet the scripted failures, and without
    // a user the detail call would be refused first.
    logIn("10001", "T-10001");

    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // Set anew for each failure, so that the check after the call shows whether this failed
        // answer touched the record.
        activity->title = "留着";
        server->answerOnce(ApiType::CalendarActivityDetail, failure.answer);
        int detailCalls = 0;
        std::optional<Error> error;
        activity->getItemDetailFromNetFinish([&](const auto&, const auto& e) {
            ++detailCalls;
            error = e;
        });
        ASSERT_TRUE(until([&] { return detailCalls > 0; }));
        settle();
        EXPECT_EQ(detailCalls, 1);
        EXPECT_TRUE(error);
        EXPECT_EQ(activity->title, "留着");

        // The same failure is scripted again for the application, because the detail request used
        // up the earlier one-time answer.
        server->answerOnce(ApiType::ApplyCalendarActivity, failure.answer);
        int applyCalls = 0;
        ActivityModel::applyActivity(Value::dictionary({{"activityId", "301"}}),
                                     [&](bool ok, const Value& answer, const auto& e) {
                                         ++applyCalls;
                                         EXPECT_FALSE(ok);
                                         EXPECT_TRUE(answer.isNil());
                                         EXPECT_TRUE(e);
                                     });
        ASSERT_TRUE(until([&] { return applyCalls > 0; }));
        settle();
        EXPECT_EQ(applyCalls, 1);
    }
}

// The call asks for 30 rows of page 4, but the request carries 15 and page 0 whatever the
// arguments. The page number starts at 0 here, while the theme list test sends page 1.
TEST_F(ActivityRecords, ThemeApplicationsAreFixedToTheFirstPage) {
    server->answerOnce(ApiType::ThemeApplications, ScriptedAnswer::envelope(parse(R"([
        {"activityAppId":"a1","activityId":"301","reason":"想参加","applicationUserInfo":{"name":"小王"},"detailAddress":"东路1号"}])")));
    std::optional<std::vector<IndexApplicationModel>> got;
    // Kept apart from the list, because an empty optional could mean either a failure or a
    // callback that hasn't come.
    bool done = false;
    ActivityModel::getAllndexApplication("7", 30, 4, [&](const auto& list) {
        got = list;
        done = true;
    });
    ASSERT_TRUE(until([&] { return done; }));
    ASSERT_TRUE(got && got->size() == 1);
    EXPECT_EQ((*got)[0].reason, "想参加");
    // The answer holds a single object for the user, and the record must offer it as an array of
    // one.
    EXPECT_EQ((*got)[0].applicationUserInfo.asArray().size(), 1u);
    const auto request = server->requestsOfType(ApiType::ThemeApplications).back();
    EXPECT_EQ(request.field("themeId"), std::string("7"));
    EXPECT_EQ(request.field("pageSize"), std::string("15"));
    EXPECT_EQ(request.field("sPage"), std::string("0"));
}

}  // namespace
}  // namespace kv
