// The community feed against the loopback service: the page and its header,
// row heights, praise and its withdrawal, 评论 tapped right after the heart,
// comments and answers, delete, a
// failed refresh, where a post's box leads, refusals that still complete, and
// the feed free of the bar's cover once typing ended.
#include <gtest/gtest.h>

#include "feed_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/TypingEnds.h"
#include "Comments/SharingCommunityViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Shell/UserModel.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"
#include "Foundation/PullingDelegate.h"
#include "ui/ListDriving.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kv {
namespace {

using test::ScriptedAnswer;
using comments_test::page;
using comments_test::snapshot;
using FeedTest = comments_test::FeedFixture;

TEST_F(FeedTest, PageHeaderNoticesAndRows) {
    CFileOperate().saveArrayToFile(Value::array({Value::dictionary({{"msgType", "SSPRAISE"}}),
                                                 Value::dictionary({{"msgType", "SSCOMMENT"}})}),
                                   Value(kPraiseNoticesFile));
    CFileOperate().saveArrayToFile(Value::array({Value::dictionary({{"msgType", "FOLLOW"}})}), Value(kFollowNoticesFile));
    open();
    const auto request = api.requestsOfType(ApiType::CommunityPosts)[0];
    EXPECT_EQ(request.field("minTm"), "");
    EXPECT_EQ(request.field("pageSize"), "5");
    EXPECT_EQ(request.field("isFilter"), "false");
    EXPECT_TRUE(driver->showsText("2条新消息"));
    EXPECT_TRUE(driver->findByAccessibilityLabel("新粉丝"));
    EXPECT_TRUE(driver->showsText("4.5"));
    EXPECT_TRUE(driver->showsText("...8人"));
    EXPECT_EQ(driver->findAllByText("删除").size() + (driver->findByAccessibilityLabel("删除") ? 1u : 0u), 1u);
    screenshot("feed");
    // The follow notices go: the dot goes with them.
    CFileOperate().deleteFilePath(Value(kFollowNoticesFile));
    NotificationCenter::defaultCenter().post(kFollowRefrashNotification);
    driver->settle();
    EXPECT_FALSE(driver->findByAccessibilityLabel("新粉丝"));
}

// The first page is refused: the tab keeps its title and the member's
// header and says so; a pull-down asks again and fills the tab.
TEST_F(FeedTest, AFailedFirstPageSaysSoAndAPullDownFillsTheTab) {
    api.answerOnce(ApiType::CommunityPosts, ScriptedAnswer::envelope(Value(), 0, "服务忙"));
    screen = SharingCommunityViewController::init();
    push(screen);
    ASSERT_TRUE(until([&] { return toastSays(*screen->view(), "请求数据失败"); }));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(driver->showsText("分享圈"));
    ASSERT_TRUE(screen->personalHeader());
    EXPECT_TRUE(driver->findByAccessibilityLabel("晒分享"));
    screenshot("feed-first-page-failed");
    driver->advance(2);
    pullDown(*screen->tableView(), pullingThreshold() + 10);
    driver->advance(2.5);
    ASSERT_TRUE(until([&] { return screen->sharingList().size() == 3; }));
    EXPECT_EQ(api.requestsOfType(ApiType::CommunityPosts).size(), 2u);
    EXPECT_EQ(api.requestsOfType(ApiType::CommunityPosts)[1].field("minTm"), "");
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(driver->showsText("4.5"));
    screenshot("feed-after-pull");
}

TEST_F(FeedTest, RowHeights) {
    SharingCommunityModel empty;
    EXPECT_DOUBLE_EQ(SharingCommunityViewController::rowHeight(empty), 200);
    empty.hasSnapshot = "false";
    EXPECT_DOUBLE_EQ(SharingCommunityViewController::rowHeight(empty), 400);
    SharingCommunityModel praised;
    praised.userInfos.push_back(Value::dictionary({{"userid", "1"}}));
    EXPECT_DOUBLE_EQ(SharingCommunityViewController::rowHeight(praised), 61 + 205.5);
}

// A finger on a post's heart: a second tap while the praise is on its way
// sends nothing more; the red heart then takes it back, and a praised post
// counted at none stays at none when withdrawn.
TEST_F(FeedTest, PraiseOnceWhilePendingAndWithdrawStopsAtNone) {
    api.answer(ApiType::CommunityPosts,
               ScriptedAnswer::envelope(page({snapshot("1", "SHA", "10001", 8, {}),
                                              snapshot("2", "WISH", "10002", 0, {}),
                                              snapshot("3", "SAI", "10002", 0, {}, "true")})));
    open();
    auto held = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::Praise, ScriptedAnswer::envelope().heldBy(held));
    api.answer(ApiType::WithdrawPraise, ScriptedAnswer::envelope());
    auto first = post(1);  // nobody praised it yet
    auto heart = rowControl(1, "赞");
    ASSERT_TRUE(heart);
    ASSERT_TRUE(driver->tap(*heart).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::Praise).size() == 1; }));
    ASSERT_TRUE(driver->tap(*heart).ok()) << "a second tap while the first is on its way";
    driver->settle();
    held->open();
    ASSERT_TRUE(until([&] { return first->isPraise == std::optional<std::string>("true"); }));
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u);
    EXPECT_EQ(first->praiseCount, "1");
    ASSERT_FALSE(first->userInfos.empty());
    EXPECT_EQ(first->userInfos[0]["userid"], Value("10001"));
    EXPECT_EQ(api.requestsOfType(ApiType::Praise)[0].field("type"), "SNAPSHOT");
    EXPECT_EQ(api.requestsOfType(ApiType::Praise)[0].field("key"), "2");
    // The row now offers to take the praise back.
    auto red = rowControl(1, "取消赞");
    ASSERT_TRUE(red);
    ASSERT_TRUE(driver->tap(*red).ok());
    ASSERT_TRUE(until([&] { return first->isPraise == std::optional<std::string>("false"); }));
    EXPECT_EQ(first->praiseCount, "0");
    EXPECT_TRUE(first->userInfos.empty());
    // A post praised with a count of none: taking it back stays at none.
    auto odd = post(2);
    auto oddHeart = rowControl(2, "取消赞");
    ASSERT_TRUE(oddHeart);
    ASSERT_TRUE(driver->tap(*oddHeart).ok());
    ASSERT_TRUE(until([&] { return odd->isPraise == std::optional<std::string>("false"); }));
    EXPECT_EQ(odd->praiseCount, "0");
}

// The heart tapped twice 0.15 s apart, in every timing: one praise goes and
// the post stays praised. With the answer between, the first answer redraws
// the heart as "取消赞" under the finger; the second tap must not take the
// praise back. With a refusal between, the heart reads "赞" again under the
// finger; the second tap must not praise again.
TEST_F(FeedTest, AHeartTappedTwiceStaysPraised) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        open();
        const std::size_t praisedBefore = api.requestsOfType(ApiType::Praise).size();
        const std::size_t withdrawnBefore = api.requestsOfType(ApiType::WithdrawPraise).size();
        auto gate = std::make_shared<test::AnswerGate>();
        api.answerOnce(ApiType::Praise, test::heldAnswer(timing, ScriptedAnswer::envelope(),
                                                         ScriptedAnswer::envelope(Value(), 0, "点赞失败"), gate));
        auto target = post(1);  // nobody praised it yet
        auto heart = rowControl(1, "赞");
        ASSERT_TRUE(heart);
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *heart, *gate, timing));
        gate->open();
        ASSERT_TRUE(until([&] { return !screen->isPraisePending(*target); }));
        driver->advance(1);
        driver->settle();
        if (test::refusedBetween(timing)) {
            EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), praisedBefore + 1) << "one praise for a double tap";
            EXPECT_EQ(api.requestsOfType(ApiType::WithdrawPraise).size(), withdrawnBefore);
            EXPECT_NE(target->isPraise, std::optional<std::string>("true"));
            EXPECT_LE(test::toldSince(tips, "点赞失败"), 1u) << "the refusal told once at most";
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
            navigation->popViewControllerAnimated(false);
            driver->settle();
            continue;
        }

        const auto praised = api.requestsOfType(ApiType::Praise);
        ASSERT_EQ(praised.size(), praisedBefore + 1) << "one praise for a double tap";
        EXPECT_EQ(praised.back().field("key"), "2");
        EXPECT_EQ(praised.back().field("type"), "SNAPSHOT");
        EXPECT_EQ(api.requestsOfType(ApiType::WithdrawPraise).size(), withdrawnBefore) << "nothing taken back";
        EXPECT_EQ(target->isPraise, std::optional<std::string>("true"));
        EXPECT_EQ(target->praiseCount, "1");
        EXPECT_TRUE(rowControl(1, "取消赞")) << "the heart reads praised";
        EXPECT_EQ(navigation->topViewController(), screen);
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

// The heart of a post nobody praised, then 0.2 s later that post's 评论 by a
// finger 20 points away: the praise's answer lands between and the row is
// drawn anew with the count and the member's face, yet 评论 is the same
// post's own control and opens the bar for it, as it does at a member's
// pace; the praise goes out once and the comment goes to that post.
TEST_F(FeedTest, CommentTappedRightAfterTheHeartOpensTheBarForThatPost) {
    open();
    api.answer(ApiType::Praise, ScriptedAnswer::envelope());
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    auto target = post(1);  // nobody praised it yet
    auto heart = rowControl(1, "赞");
    auto comment = rowControl(1, "评论");
    ASSERT_TRUE(heart && comment);
    const Rect onHeart = heart->convertRectTo(heart->bounds(), nullptr);
    const Rect onComment = comment->convertRectTo(comment->bounds(), nullptr);
    // 评论 lies over the heart's right end: a finger lands on the heart a few
    // points short of where 评论 begins, and on 评论 a few points past where
    // the heart ends, above and below the middle.
    const Point first{std::min(onHeart.maxX(), onComment.minX()) - 4,
                      onHeart.minY() + onHeart.height() * 0.35};
    const Point second{std::max(onHeart.maxX(), onComment.minX()) + 4,
                       onComment.minY() + onComment.height() * 0.65};
    ASSERT_LE(std::hypot(first.x - second.x, first.y - second.y), 30)
        << "the two lie within a double tap's reach";
    const auto hits = [&](Point at, const View& control) {
        auto window = driver->windowAt(at);
        auto hit = window ? window->hitTest(at, nullptr) : nullptr;
        return hit && (hit.get() == &control || hit->isDescendantOf(&control));
    };
    ASSERT_TRUE(hits(first, *heart));
    ASSERT_TRUE(hits(second, *comment));
    const auto shown = [&](const std::string& name) {
        return !driver->findAll([&](const View& v) { return v.accessibilityLabel() == name; }).empty();
    };
    ASSERT_FALSE(shown("小林")) << "no face of the member's before the praise";

    driver->waitSinceLastTap(Driver::kMemberPace);
    const double down = currentClock().now();
    ASSERT_TRUE(driver->tapAt(first).ok());
    // The loop turns on the wall clock: the answer lands with the finger's
    // clock standing where the tap left it.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return target->isPraise == std::optional<std::string>("true") &&
                   !screen->isPraisePending(*target);
        },
        20));
    ASSERT_TRUE(shown("小林") && shown("取消赞")) << "the row shows the member's face before the next tap";
    driver->waitSinceLastTap(0.2 - Driver::kTapHold);
    ASSERT_LE(currentClock().now() - down, 0.2 + 1e-6) << "the next tap comes 0.2 s after the first";
    ASSERT_TRUE(driver->tapAt(second).ok());
    driver->settle();

    ASSERT_TRUE(screen->chatInputView->textView->internalTextView()->isFirstResponder() &&
                Keyboard::shared()->isVisible())
        << "no comment bar";
    comments_test::typeInBarAndSend(*driver, *screen->chatInputView, "想要");
    ASSERT_TRUE(until([&] { return target->postComments.size() == 1; }));
    ASSERT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "2");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "想要");
    ASSERT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u) << "one praise";
    EXPECT_EQ(api.requestsOfType(ApiType::Praise)[0].field("key"), "2");
    EXPECT_TRUE(api.requestsOfType(ApiType::WithdrawPraise).empty()) << "nothing taken back";
    EXPECT_EQ(target->praiseCount, "1");
}

TEST_F(FeedTest, AnswerIsSentWithItsPrefixAndShownFirst) {
    open();
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    auto target = post(0);
    tapRowControl(0, "还在吗[face101]");
    comments_test::typeInBarAndSend(*driver, *screen->chatInputView, "在的");
    ASSERT_TRUE(until([&] { return target->postComments.size() == 2; }));
    const auto sent = api.requestsOfType(ApiType::PostComment)[0];
    EXPECT_EQ(sent.field("content"), "回复阿梅:在的");
    EXPECT_EQ(sent.field("type"), "SNAPSHOT");
    EXPECT_EQ(sent.field("key"), "1");
    EXPECT_EQ(target->postComments[0]["content"], Value("回复阿梅:在的"));
    EXPECT_EQ(target->commentCount, "2");
    screenshot("feed-answered");
}

TEST_F(FeedTest, FailedCommentKeepsTheText) {
    open();
    for (auto answer : {ScriptedAnswer::envelope(Value::dictionary(), 0, "不行"), ScriptedAnswer::drop(),
                        ScriptedAnswer::truncatedJson()}) {
        api.clearRecords();
        api.answer(ApiType::PostComment, answer);
        tapRowControl(1, "评论");
        comments_test::typeInBarAndSend(*driver, *screen->chatInputView, "想要");
        ASSERT_TRUE(until([&] { return screen->chatInputView->sendButton->isEnabled(); }));
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u);
        EXPECT_EQ(screen->chatInputView->textView->text(), "想要");
        EXPECT_TRUE(post(1)->postComments.empty());
        // Nothing left over the feed takes the member's next tap.
        auto again = rowControl(1, "评论");
        ASSERT_TRUE(again);
        EXPECT_TRUE(driver->canTakeFinger(*again).ok());
    }
}

// The bar takes emoticons only and lays a clear cover over the feed while
// the member types. "发送" ends the typing: the cover goes with the keyboard,
// so while the comment is on its way the feed takes the member's next tap.
TEST_F(FeedTest, WhileACommentIsOnItsWayTheFeedTakesTheNextTap) {
    open();
    auto held = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope().heldBy(held));
    tapRowControl(1, "评论");
    ASSERT_TRUE(driver->tap(*screen->chatInputView->textView->internalTextView()).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "hi"));
    ASSERT_TRUE(driver->tap(*screen->chatInputView->sendButton).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_TRUE(screen->fullScreenBtn->isHidden()) << "no cover without the keyboard";
    auto heart = rowControl(2, "取消赞");
    ASSERT_TRUE(heart);
    EXPECT_TRUE(driver->canTakeFinger(*heart).ok());
    held->open();
    ASSERT_TRUE(until([&] { return post(1)->postComments.size() == 1; }));
    EXPECT_EQ(post(1)->postComments[0]["content"], Value("hi"));
}

TEST_F(FeedTest, FailedRefreshKeepsThePosts) {
    open();
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    driver->advance(2);
    ASSERT_FALSE(std::isnan(pullDown(*screen->tableView(), pullingThreshold() + 10)));
    driver->advance(2.5);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::CommunityPosts).size() == 2; }));
    driver->settle();
    EXPECT_EQ(screen->sharingList().size(), 3u);
}

TEST_F(FeedTest, DeleteRemovesThePostItselfAfterConfirmation) {
    open();
    api.answer(ApiType::DeletePost, ScriptedAnswer::envelope());
    auto own = post(0);
    tapRowControl(0, "删除");
    ASSERT_TRUE(driving::pressSheetButton(*driver, "确定").ok());
    ASSERT_TRUE(until([&] { return screen->sharingList().size() == 2; }));
    EXPECT_EQ(api.requestsOfType(ApiType::DeletePost)[0].field("id"), "1");
    EXPECT_NE(screen->sharingList()[0], own);
}

TEST_F(FeedTest, BoxOpensTheItemByKind) {
    struct Case {
        const char* type;
        const char* opened;
    };
    const Case cases[] = {Case{"WISH", "detailWishViewController"}, Case{"TRIAL", "SellShareVC"},
                          Case{"AUCTION", "moreShareDetailViewController"}, Case{"SHA", "moreShareDetailViewController"},
                          Case{"SAI", ""}};
    // One post of each kind, post i + 1 about item "s<i + 1>".
    Array posts;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        posts.push_back(snapshot(std::to_string(i + 1), cases[i].type, "10002", 0, {}));
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(posts)));
    screen = SharingCommunityViewController::init();
    push(screen);
    ASSERT_TRUE(until([&] { return screen->sharingList().size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        tapRowControl(static_cast<long>(i), "九成新儿童自行车");
        auto top = navigation->topViewController();
        if (!*c.opened) {
            EXPECT_EQ(top, screen);
            continue;
        }
        EXPECT_EQ(top->className(), c.opened);
        if (auto detail = std::dynamic_pointer_cast<moreShareDetailViewController>(top)) {
            EXPECT_EQ(detail->shareDetailType(), std::string(c.type) == "AUCTION" ? 2 : 0);
            EXPECT_EQ(detail->isDonationShare, std::string(c.type) == "SHA");
            EXPECT_EQ(detail->baseComentModel->itemLocalID, "s" + std::to_string(i + 1));
        }
        navigation->popToViewController(screen.get(), false);
        driver->settle();
    }
}

TEST_F(FeedTest, RefusalsWithoutAMemberStillComplete) {
    UserModel::sharedUser()->setUserId(std::nullopt);
    UserModel::sharedUser()->setTicket(std::nullopt);
    int pages = 0;
    SharingCommunityModel::requestSharingCommunityData([&](const auto& posts, bool ok) {
        ++pages;
        EXPECT_FALSE(posts);
        EXPECT_FALSE(ok);
    }, Value::dictionary());
    SharingCommunityModel model;
    int comments = 0;
    model.postBaskComment("好", "1", [&](const Value&, const std::optional<Error>& error) {
        ++comments;
        EXPECT_TRUE(error);
    });
    ASSERT_TRUE(until([&] { return pages == 1 && comments == 1; }));
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
}  // namespace kv
