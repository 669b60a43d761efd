// The classic item-detail base through the request detail: the request's
// header from its detail answer, its comments in pages of 5 with the comment
// bar (no praise or follow controls, so nothing waits on them), a comment
// posted as the request's, a failed load that leaves, and the place line's
// fallbacks.
#include "../../../support/TypingEnds.h"
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "Items/RequestModel.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

class RequestDetail : public itemdetail_test::DetailFixture {
  protected:
    std::shared_ptr<ApplyingDetailViewController> open() {
        auto request = std::make_shared<RequestModel>();
        request->itemLocalID = "7731";
        auto screen = ApplyingDetailViewController::initWithItemModel(request);
        push(screen);
        return screen;
    }
    // The request with one comment, its rules notice seen, a comment's post answered.
    std::shared_ptr<ApplyingDetailViewController> openReadyToComment() {
        (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
        api.answer(ApiType::RequestDetail, ScriptedAnswer::envelope(answer()));
        api.answer(ApiType::CommentList, commentPage(1, 1));
        api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
        auto screen = open();
        if (!until([&] { return screen->activityTableView->numberOfRows(0) == 1; })) return nullptr;
        return screen;
    }
    // A comment page of `shown` comments out of `total`, as the service sends a request's.
    static ScriptedAnswer commentPage(int total, int shown) {
        Value comments = Value::array();
        for (int i = 1; i <= shown; ++i)
            comments.append(Value::dictionary({{"id", "r" + std::to_string(i)},
                                               {"content", "棉衣还要吗？第" + std::to_string(i) + "条"},
                                               {"true_name", "王芳"},
                                               {"userid", "10004"},
                                               {"createTm", "20241203150000000"},
                                               {"_type", "REQ"}}));
        return ScriptedAnswer::envelope(Value::dictionary({{"commentCount", total}, {"comments", comments}}));
    }
    static Value answer() {
        return Value::dictionary(
            {{"requestInfo", Value::dictionary({{"id", "7731"},
                                                {"title", "求一件<厚>冬衣"},
                                                {"story", "孩子长得快，去年的衣服穿不下了。"},
                                                {"state", "1"},
                                                {"detailAddress", Value::dictionary({{"cityName", "杭州市"}})}})},
             {"reqAction", Value::dictionary({{"isPraise", "0"}, {"isRelation", "0"}})},
             {"userInfo", Value::dictionary({{"userid", "10003"}, {"true_name", "阿芳"}})}});
    }
};

TEST_F(RequestDetail, ShowsTheRequestWithItsCommentsAndTheCommentBar) {
    api.answer(ApiType::RequestDetail, ScriptedAnswer::envelope(answer()));
    api.answer(ApiType::CommentList, commentPage(6, 5));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->titleLabel->text() == "求一件<厚>冬衣"; }));
    const auto sent = api.requestsOfType(ApiType::RequestDetail);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].field("requestId"), "7731");
    EXPECT_EQ(screen->title(), "求助详情");
    EXPECT_TRUE(driver->showsText("孩子长得快，去年的衣服穿不下了。"));
    EXPECT_TRUE(driver->showsText("杭州市"));
    // The request's comments, five a page, under the header.
    ASSERT_TRUE(until([&] { return screen->activityTableView->numberOfRows(0) == 5; }));
    ASSERT_TRUE(screen->commentLoadingView) << "the comments' own spinner served the page";
    EXPECT_FALSE(screen->commentLoadingView->isAnimating());
    const auto pages = api.requestsOfType(ApiType::CommentList);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].field("type"), "REQ");
    EXPECT_EQ(pages[0].field("key"), "7731");
    EXPECT_EQ(pages[0].field("sPage"), "1");
    EXPECT_EQ(pages[0].field("pageSize"), "5");
    EXPECT_TRUE(driver->showsText("棉衣还要吗？第1条"));
    EXPECT_TRUE(driver->showsText("评论:6"));
    // The comment bar: comment and share; a request is not praised or followed here.
    EXPECT_FALSE(screen->sendMessageView()->isHidden());
    EXPECT_FALSE(screen->reviewButton->isHidden());
    EXPECT_FALSE(screen->shareToButton->isHidden());
    EXPECT_TRUE(screen->praiseButton->isHidden());
    EXPECT_TRUE(screen->payFocuseButton->isHidden());
    shot("request-detail");
}

TEST_F(RequestDetail, ACommentGoesOutAsTheRequestsAndTheCommentsLoadAgain) {
    auto screen = openReadyToComment();
    ASSERT_TRUE(screen);
    const auto pagesBefore = api.requestsOfType(ApiType::CommentList).size();
    api.answer(ApiType::CommentList, commentPage(2, 2));
    ASSERT_TRUE(driver->tap(*screen->reviewButton).ok());
    ASSERT_TRUE(afterClock([&] { return !screen->dismissKeyboardButton->isHidden(); }, 2));
    typeAndSend(*screen, "我家有一件，可以送你");
    ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::PostComment).empty(); }));
    const auto posted = api.requestsOfType(ApiType::PostComment)[0];
    EXPECT_EQ(posted.field("type"), "REQ");
    EXPECT_EQ(posted.field("key"), "7731");
    EXPECT_EQ(posted.field("content"), "我家有一件，可以送你");
    EXPECT_EQ(posted.field("userId"), "10001");
    ASSERT_TRUE(until([&] { return screen->activityTableView->numberOfRows(0) == 2; }));
    EXPECT_GT(api.requestsOfType(ApiType::CommentList).size(), pagesBefore);
    EXPECT_TRUE(driver->showsText("评论成功"));
}

// The request's bar offers only what works on a request, its parts never lie
// over one another, idle or typing, and after a posted comment the empty field
// shows its hint again.
TEST_F(RequestDetail, TheBarOffersOnlyWorkingControlsApartAndGetsItsHintBack) {
    auto screen = openReadyToComment();
    ASSERT_TRUE(screen);
    const auto idleLooksRight = [&](const char* when) {
        EXPECT_TRUE(driver->showsText("评论")) << when;
        EXPECT_TRUE(driver->showsText("分享")) << when;
        EXPECT_FALSE(driver->showsText("送花")) << when << ": nothing sends a request flowers";
        EXPECT_FALSE(driver->findByAccessibilityLabel("表情")) << when << ": the bar has no place for emoticons";
        EXPECT_EQ(barOverlaps(*screen), "") << when;
    };
    idleLooksRight("before typing");
    shot("request-bar-idle");

    // The keyboard up and put away with "收起".
    ASSERT_TRUE(driver->tap(*screen->reviewButton).ok());
    ASSERT_TRUE(afterClock([&] { return !screen->dismissKeyboardButton->isHidden(); }, 2));
    EXPECT_FALSE(driver->findByAccessibilityLabel("表情"));
    EXPECT_EQ(barOverlaps(*screen), "") << "typing";
    shot("request-bar-typing");
    ASSERT_TRUE(driver->tap(*screen->dismissKeyboardButton).ok());
    ASSERT_TRUE(afterClock([&] { return screen->sendMessageBtn()->isHidden(); }, 2));
    idleLooksRight("after 收起");
    EXPECT_TRUE(driver->showsText("说点什么吧"));

    // A comment posted: the field empties and its hint comes back.
    ASSERT_TRUE(driver->tap(*screen->reviewButton).ok());
    ASSERT_TRUE(afterClock([&] { return !screen->dismissKeyboardButton->isHidden(); }, 2));
    EXPECT_FALSE(driver->showsText("说点什么吧")) << "no hint while typing";
    typeAndSend(*screen, "我家有一件，可以送你");
    ASSERT_TRUE(until([&] { return driver->showsText("评论成功"); }));
    ASSERT_TRUE(afterClock([&] { return screen->sendMessageBtn()->isHidden(); }, 2));
    EXPECT_EQ(screen->messageTextView()->text(), "");
    EXPECT_TRUE(driver->showsText("说点什么吧")) << "the empty field's hint";
    idleLooksRight("after a posted comment");
    shot("request-bar-after-comment");
}

// The bar's 发送 ends the typing and sends what the drawn keys typed; 评论,
// which lay under the keys, takes the bar back on the member's next tap.
TEST_F(RequestDetail, SendEndsTypingAndTheCommentTileTakesTheNextTap) {
    auto screen = openReadyToComment();
    ASSERT_TRUE(screen);
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return screen->messageTextView()->internalTextView(); };
    const auto row = test::sendRow(
        "itemdetail-request-bar-send",
        [&](Driver&) {
            ASSERT_TRUE(driver->tap(*screen->reviewButton).ok());
            ASSERT_TRUE(afterClock([&] { return !screen->dismissKeyboardButton->isHidden(); }, 2));
        },
        bar, [&](Driver&) -> std::shared_ptr<View> { return screen->reviewButton; }, test::acts::focuses(bar));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
}

TEST_F(RequestDetail, AFailedLoadShowsTheServerAlertAndLeaves) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "求助不存在"),
                                       ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()};
    for (const auto& failure : failures) {
        api.answer(ApiType::RequestDetail, failure);
        open();
        ASSERT_TRUE(until([&] { return driver->showsText("服务器异常"); }));
        ASSERT_TRUE(driver->tap("好").ok());
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == home; }, 2));
    }
}

TEST(ItemDetailPlace, FallsBackFromThePositionToTheCityToPrivate) {
    struct Case {
        std::string position, city, shown;
    };
    const Case cases[] = {{"上海市", "杭州市", "来自 上海市"}, {" \n ", "杭州市", "杭州市"}, {"", " ", "地址保密"}};
    for (const Case& c : cases) {
        RequestModel item;
        item.addressModel = std::make_shared<ItemAddressModel>();
        item.addressModel->positionCityName = c.position;
        item.addressModel->cityName = c.city;
        EXPECT_EQ(ItemDetailViewController::placeText(item), c.shown) << c.position << "/" << c.city;
    }
    EXPECT_EQ(ItemDetailViewController::placeText(RequestModel()), "地址保密");
}

}  // namespace
}  // namespace kv
