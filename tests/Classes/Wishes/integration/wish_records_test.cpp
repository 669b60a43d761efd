// The wish record against the loopback service: how each query reads the
// same row, the list's cache files (first pages only), what a request that
// cannot be built answers, following and praise.
#include <gtest/gtest.h>

#include "wishes_support.h"
#include "Foundation/CFileOperate.h"
#include "Items/ItemModel.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/wishDetailModel.h"

namespace kv {
namespace {

using namespace wishes_test;

// What a list callback left behind. The call count lets a test wait for the answer and also notice
// a second one, which a lone flag would hide.
struct Answer {
    int calls = 0;
    bool ok = false;
    WishTableListModel::Records records;
};

// The returned block holds the Answer by reference, so the Answer must stay alive until the
// callback has run. A repeated call overwrites the records but still raises the count.
WishTableListModel::ListBlock keep(Answer& a) {
    return [&a](const WishTableListModel::Records& records, bool ok) {
        ++a.calls;
        a.ok = ok;
        a.records = records;
    };
}

class WishRecords : public WishesFixture {};

TEST_F(WishRecords, EachQueryReadsTheRowItsOwnWay) {
    // One row carries a helper, two pictures and a praise mark, so any difference between the
    // queries below comes from how they read it and not from the data.
    const Value row = wishRow({.id = "5002", .state = "10", .pictures = {"a.png", "b.png"}, .helper = "10010", .kind = "2",
                               .isPraise = "true"});
    // The three list queries get the row inside a "wishes" array, while the detail query gets the
    // bare row as its payload.
    api.answer(ApiType::WishList, ScriptedAnswer::envelope(Value::dictionary({{"wishes", Value::array({row})}})));
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(Value::dictionary({{"wishes", Value::array({row})}})));
    api.answer(ApiType::HelpedWishes, ScriptedAnswer::envelope(Value::dictionary({{"wishes", Value::array({row})}})));
    api.answer(ApiType::WishDetail, ScriptedAnswer::envelope(row));
    // The expected reading for one query. An empty string means the query leaves that field
    // unfilled although the row has a value for it, and helper also decides whether WishimgsArr
    // must be an array.
    struct Case {
        const char* query;
        std::function<void(WishTableListModel::ListBlock)> ask;
        const char* type;
        const char* helpImage;
        bool helper;
        const char* praised;
    };
    // The lists flatten the helper into a picture address in help_img, whereas the detail leaves
    // that empty and builds helpInfoModel. Only "list" and "detail" take over the kind "2"; the
    // two per-member queries leave type empty.
    const Case cases[] = {
        {"list", [](auto b) { WishTableListModel::requestWishList("", "", "10", "等待中", "0", b); }, "2",
         "http://127.0.0.1:9/zhou.png", false, ""},
        {"member", [](auto b) { WishTableListModel::requestPersonWishDetailWithUserID("10002", "", "10", b); }, "",
         "http://127.0.0.1:9/zhou.png", false, ""},
        {"helped", [](auto b) { WishTableListModel::requestPersonHelpWishDetailWithUserID("10001", "", "10", b); }, "",
         "http://127.0.0.1:9/zhou.png", false, ""},
        {"detail", [](auto b) { WishTableListModel::requestWishDetailWishID("5002", b); }, "2", "", true, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Answer a;
        c.ask(keep(a));
        // The callback writes into this iteration's Answer, so the wait has to finish before the
        // loop moves on.
        ASSERT_TRUE(until([&] { return a.calls == 1; }));
        ASSERT_TRUE(a.ok);
        ASSERT_EQ(a.records.size(), 1U);
        const auto& wish = *a.records[0];
        EXPECT_EQ(wish.requestId, "5002");
        EXPECT_EQ(wish.userLevel, "3");
        EXPECT_EQ(wish.newrequestNum, "0");
        EXPECT_EQ(wish.type, c.type);
        EXPECT_EQ(wish.help_img, c.helpImage);
        EXPECT_EQ(wish.helpInfoModel != nullptr, c.helper);
        EXPECT_EQ(wish.isParise, c.praised);
        EXPECT_EQ(wish.WishimgsArr.isArray(), c.helper) << "only the detail fills the header's pictures";
        // The expectation on the pointer above does not stop the test, so this check keeps a
        // missing helper from being dereferenced.
        if (wish.helpInfoModel) {
            EXPECT_EQ(wish.helpInfoModel->owner()->userId(), std::optional<std::string>("10010"));
            EXPECT_EQ(wish.helpInfoModel->owner()->true_name, std::optional<std::string>("小周"));
        }
    }
    const auto member = api.requestsOfType(ApiType::HelpedWishes).front();
    EXPECT_EQ(member.field("otherUserId"), "10001");
    EXPECT_EQ(member.field("pageSize"), "10");
    EXPECT_EQ(member.field("ticket"), "ticket-10001");
}

TEST_F(WishRecords, TheCacheHoldsTheFirstPageAndAnswersAtOnce) {
    api.answer(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "1"}, {.id = "2"}})));
    Answer first;
    // The last string argument decides whether the cache may answer: "1" accepts cached rows,
    // while the calls with "0" below go to the service even though the file already has rows.
    WishTableListModel::requestWishList("", "", "1", "所有心愿", "1", keep(first));
    ASSERT_TRUE(until([&] { return first.calls == 1; }));
    EXPECT_EQ(sent(ApiType::WishList), 1U) << "an empty cache asks the service";

    // A later page leaves the file alone; so does a failure.
    api.answerOnce(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "3"}})));
    Answer later;
    // A non-empty first argument makes this a later page; it goes out as minTm, which is checked
    // at the end.
    WishTableListModel::requestWishList("20241201120000000", "", "1", "所有心愿", "0", keep(later));
    ASSERT_TRUE(until([&] { return later.calls == 1; }));
    api.answerOnce(ApiType::WishList, ScriptedAnswer::drop());
    Answer failed;
    // This asks for the first page again, the one kind of request that may write the file, so it
    // shows that a failed answer does not replace the stored rows.
    WishTableListModel::requestWishList("", "", "1", "所有心愿", "0", keep(failed));
    ASSERT_TRUE(until([&] { return failed.calls == 1; }));
    EXPECT_FALSE(failed.ok);

    Answer cached;
    WishTableListModel::requestWishList("", "", "1", "所有心愿", "1", keep(cached));
    // There is deliberately no wait here, because the callback must already have run inside the
    // call.
    EXPECT_EQ(cached.calls, 1) << "the cached rows come before the call returns";
    // Rows "1" and "2" are those of the first answer. Had the later page been stored, there would
    // be a single row "3".
    ASSERT_EQ(cached.records.size(), 2U);
    EXPECT_EQ(cached.records[1]->requestId, "2");
    EXPECT_EQ(cached.records[0]->help_img, "");
    // Gives a stray request time to arrive before counting. The three expected ones are the first
    // page, the later page and the dropped one.
    settle();
    EXPECT_EQ(sent(ApiType::WishList), 3U) << "no request for the cached answer";
    const auto page = api.requestsOfType(ApiType::WishList)[1];
    EXPECT_EQ(page.field("minTm"), "20241201120000000");
    EXPECT_EQ(page.field("pageSize"), "20");
    EXPECT_EQ(page.field("state"), "1");
}

TEST_F(WishRecords, RequestsThatCannotBeBuiltFailOnceAndSendNothing) {
    // Without a user id none of the nine calls below can build its request, yet each must still
    // report back.
    UserModel::sharedUser()->setUserId(std::nullopt);
    int calls = 0;
    // A failure adds 1 and a success 100, so one total tells both apart: nine failures give 9,
    // while eight failures and one success give 108.
    auto count = [&calls](const WishTableListModel::Records&, bool ok) { calls += ok ? 100 : 1; };
    WishTableListModel::requestWishDetailWishID("5001", count);
    WishTableListModel::requestPersonWishDetailWithUserID("10002", "", "1", count);
    WishTableListModel::requestPersonHelpWishDetailWithUserID("10002", "", "1", count);
    WishTableListModel::requestWishDetailWishID("", "WISH", 1, count);
    auto wish = WishTableListModel::init();
    wish->requestId = "5001";
    wish->cancelPublicType("WISH", "3", "5001", [&calls](bool ok, const std::optional<Error>&) { calls += ok ? 100 : 1; });
    wish->focuseActiontype("WISH", "5001", "10002", [&calls](bool ok, const std::optional<Error>&) { calls += ok ? 100 : 1; });
    auto gateway = wishDetailModel::init();
    // This callback has no success flag, so the presence of an error is what counts as failure.
    gateway->postGoodComment("5001", "WISH", [&calls](const Value&, const std::optional<Error>& e) { calls += e ? 1 : 100; });
    gateway->postUnparise("5001", "WISH", [&calls](bool ok, const std::optional<Error>&) { calls += ok ? 100 : 1; });
    gateway->postBaskComment("好", "5001", "WISH", [&calls](const Value&, const std::optional<Error>& e) { calls += e ? 1 : 100; });
    // Waiting for at least 9 lets an unexpected success end the wait as well; settling then leaves
    // room for a duplicate callback before the exact comparison.
    ASSERT_TRUE(until([&] { return calls >= 9; }));
    settle();
    EXPECT_EQ(calls, 9);
    // A logged-in member's empty comment is refused the same way.
    UserModel::sharedUser()->setUserId(std::string("10001"));
    // The user id is back, so the blank text is the only reason left to refuse. Spaces and line
    // breaks alone count as empty.
    gateway->postBaskComment(" \n", "5001", "WISH", [&calls](const Value&, const std::optional<Error>& e) { calls += e ? 1 : 100; });
    ASSERT_TRUE(until([&] { return calls == 10; }));
    for (int type : {ApiType::WishDetail, ApiType::MemberWishes, ApiType::HelpedWishes, ApiType::CommentList,
                     ApiType::CancelItem, ApiType::FocusItem, ApiType::Praise, ApiType::WithdrawPraise,
                     ApiType::PostComment})
        EXPECT_EQ(sent(type), 0U) << type;
}

TEST_F(WishRecords, FollowingTwiceFollowsThenUnfollowsAndAFailureChangesNothing) {
    auto wish = WishTableListModel::init();
    int done = 0;
    // Both calls pass identical arguments; the direction comes from isFocused on the record, so
    // the same wish object has to be reused.
    auto follow = [&] {
        wish->focuseActiontype("WISH", "5001", "10002", [&done](bool, const std::optional<Error>&) { ++done; });
    };
    follow();
    ASSERT_TRUE(until([&] { return done == 1; }));
    EXPECT_TRUE(wish->isFocused);
    follow();
    ASSERT_TRUE(until([&] { return done == 2; }));
    EXPECT_FALSE(wish->isFocused);
    ASSERT_EQ(sent(ApiType::FocusItem), 1U);
    ASSERT_EQ(sent(ApiType::UnfocusItem), 1U);
    const auto request = api.requestsOfType(ApiType::FocusItem).front();
    EXPECT_EQ(request.field("key"), "5001");
    EXPECT_EQ(request.field("type"), "WISH");
    // The owner's id is passed to the call but is not sent under this name.
    EXPECT_FALSE(request.field("wishUserId"));
    // The record is unfollowed again at this point, so the next call is a follow and meets this
    // answer. The reply arrives normally but carries code 3, which must surface as the error's
    // code and leave isFocused alone.
    api.answerOnce(ApiType::FocusItem, ScriptedAnswer::envelope(Value::dictionary(), 3, "关注失败"));
    std::optional<Error> error;
    wish->focuseActiontype("WISH", "5001", "10002", [&](bool, const std::optional<Error>& e) {
        error = e;
        ++done;
    });
    ASSERT_TRUE(until([&] { return done == 3; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 3);
    EXPECT_FALSE(wish->isFocused);
}

TEST_F(WishRecords, CommentPagesAndPraiseAnswers) {
    // The page has one comment but a total of 7, so the checks can tell the total in commentNum
    // from the number of comments delivered.
    api.answer(ApiType::CommentList,
               ScriptedAnswer::envelope(commentPage({comment("c1", "10002", "阿梅", "好")}, 7)));
    Answer page;
    // This overload takes a type and a page number, and delivers the whole comment page as a
    // single record.
    WishTableListModel::requestWishDetailWishID("5001", "WISH", 2, keep(page));
    ASSERT_TRUE(until([&] { return page.calls == 1; }));
    ASSERT_EQ(page.records.size(), 1U);
    EXPECT_EQ(page.records[0]->commentNum, "7");
    EXPECT_EQ(page.records[0]->comments.asArray().size(), 1U);
    const auto request = api.requestsOfType(ApiType::CommentList).front();
    EXPECT_EQ(request.field("sPage"), "2");
    EXPECT_EQ(request.field("pageSize"), "10");
    EXPECT_EQ(request.field("key"), "5001");

    api.answer(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary(
                                    {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "1"}, {"prop", "ACTIVE"}})})}})));
    Value answer;
    auto gateway = wishDetailModel::init();
    gateway->postGoodComment("5001", "WISH", [&](const Value& a, const std::optional<Error>&) { answer = a; });
    // The value stays nil until the callback assigns it, so it doubles as the signal that the
    // answer has come.
    ASSERT_TRUE(until([&] { return !answer.isNil(); }));
    // The payload is found under "res", so the callback receives the enclosing reply and not just
    // the payload.
    EXPECT_TRUE(answer.valueForKeyPath("res.actionProps").isArray()) << "the caller reads the rewards";
}

}  // namespace
}  // namespace kv
