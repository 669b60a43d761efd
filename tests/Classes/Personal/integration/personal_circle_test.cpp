// A member's share circle against the loopback service: what the page asks,
// the header of a member, a shop and the member himself, follow and unfollow
// with their failures, paging (also from an empty list), a failed refresh,
// the way back without posts, row heights, praise, replies and where the
// share-out button shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "letter_fingers.h"
#include "circle_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NullHandle.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "net/HttpOperation.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

using personal_test::kFollow;
using personal_test::kUnfollow;
using personal_test::page;
using personal_test::post;
using personal_test::threePosts;
using CircleTest = personal_test::CircleFixture;

// The member opened is 10002, while 10001 is the one logged in, as the reply test shows by the
// userid on his own comment.
TEST_F(CircleTest, PageAsksForTheMemberAndDrawsHisHeader) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts(), "false", "BUSINESS")));
    open();
    const auto request = api.requestsOfType(ApiType::CommunityPosts)[0];
    EXPECT_EQ(request.field("otherUserId"), "10002");
    EXPECT_EQ(request.field("pageSize"), "5");
    // An empty string, not a missing field: the first page sends minTm with nothing in it, and an
    // absent field would not compare equal to "".
    EXPECT_EQ(request.field("minTm"), "");
    EXPECT_EQ(request.field("isFilter"), "false");
    EXPECT_TRUE(driver->showsText("4.6"));
    EXPECT_TRUE(driver->showsText("...8人"));
    EXPECT_TRUE(driver->findByAccessibilityLabel("添加关注"));
    EXPECT_TRUE(driver->findByAccessibilityLabel("站内信"));
    EXPECT_TRUE(driver->findByAccessibilityLabel("TA的店铺"));
    // Nobody's post here is the member's own: no delete button.
    EXPECT_FALSE(driver->findByAccessibilityLabel("删除"));
    circleShot("circle-shop");
}

// Each case opens the circle anew, taps the header's button, then the button of the same name on
// the sheet, and for an unfollow also confirms an alert. The records are cleared at the start of
// each pass, so "one request" and index 0 refer to this case alone.
TEST_F(CircleTest, FollowAndUnfollowChangeOnlyWhatTheServiceTook) {
    struct Case {
        const char* name;
        const char* startFollowed;
        bool succeeds;
        const char* shownAfter;  // the follow button's label afterwards
        const char* alert;
    };
    // In the two refused cases the label afterwards equals the one before: "unfollow refused"
    // starts followed, shows 取消关注, and must still show it once the refusal is in.
    for (const Case& c : {Case{"follow", "false", true, "取消关注", "关注成功"},
                          Case{"follow refused", "false", false, "添加关注", "关注失败，请重新关注"},
                          Case{"unfollow", "true", true, "添加关注", ""},
                          Case{"unfollow refused", "true", false, "取消关注", "取消关注失败，请稍后再试"}}) {
        SCOPED_TRACE(c.name);
        api.clearRecords();
        api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts(), c.startFollowed)));
        // A refusal is an envelope with 0 and the message 忙. None of the expected alerts contains
        // 忙, so the screen has to show its own wording for a failure.
        const auto answer = c.succeeds ? ScriptedAnswer::envelope() : ScriptedAnswer::envelope(Value::dictionary(), 0, "忙");
        api.answer(kFollow, answer);
        api.answer(kUnfollow, answer);
        open();
        const bool adding = std::string(c.startFollowed) == "false";
        auto button = driver->findByAccessibilityLabel(adding ? "添加关注" : "取消关注");
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver->tap(*button).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressSheetButton(*driver, adding ? "添加关注" : "取消关注").ok());
        driver->settle();
        // Only an unfollow asks a second time. Its request goes out after 确定 here, so skipping
        // this step would leave the wait below without a request.
        if (!adding) {
            EXPECT_EQ(driving::topAlert()->message(), "您确认要取消 阿梅 的关注?");
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        ASSERT_TRUE(until([&] { return api.requestsOfType(adding ? kFollow : kUnfollow).size() == 1; }));
        // The answer is in once the alert shows, or (an unfollow says nothing) the button changed.
        ASSERT_TRUE(until([&] {
            // For a refused case the label cannot serve as the signal, because it already reads as
            // expected before the answer arrives and the wait would end at once.
            return std::string(c.alert).empty() ? driver->findByAccessibilityLabel(c.shownAfter) != nullptr
                                                : alertTitle() == c.alert;
        }));
        EXPECT_EQ(api.requestsOfType(adding ? kFollow : kUnfollow)[0].field("toUserId"), "10002");
        EXPECT_TRUE(driver->findByAccessibilityLabel(c.shownAfter));
        // The alert has to be gone before the next case, which decides that its own answer is in
        // by reading the title of the alert on top.
        if (!std::string(c.alert).empty()) {
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The gate keeps the first follow unanswered while the whole way through button and sheet is
// walked a second time. The button still reads 添加关注 on the second pass, since nothing has been
// confirmed yet.
TEST_F(CircleTest, ASecondFollowWhileTheFirstIsOutSendsNothing) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts(), "false")));
    auto held = std::make_shared<test::AnswerGate>();
    api.answer(kFollow, ScriptedAnswer::envelope().heldBy(held));
    open();
    for (int tap = 0; tap < 2; ++tap) {
        auto button = driver->findByAccessibilityLabel("添加关注");
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver->tap(*button).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressSheetButton(*driver, "添加关注").ok());
        driver->settle();
        // On the first pass this waits for the follow to reach the service. On the second it is
        // already true, so it proves nothing about a second request; the count after the last
        // answer does that.
        ASSERT_TRUE(until([&] { return api.requestsOfType(kFollow).size() == 1; }));
    }
    held->open();
    ASSERT_TRUE(until([&] { return alertTitle() == "关注成功"; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    // Whatever was sent has had its answer, so a second follow would be counted.
    ASSERT_TRUE(until([] { return HttpOperation::inFlightCount() == 0; }));
    EXPECT_EQ(api.requestsOfType(kFollow).size(), 1u) << "one follow";
    EXPECT_TRUE(driver->findByAccessibilityLabel("取消关注"));
}

// Both the circle and its posts belong to 10001, the member logged in. The header still offers
// follow and letter, and refuses them when tapped.
TEST_F(CircleTest, OwnCircleRefusesFollowAndLetterAndOffersDelete) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts("10001"))));
    open("10001");
    struct Case {
        const char* button;
        const char* alert;
    };
    for (const Case& c : {Case{"添加关注", "不能对您自己进行添加关注操作"}, Case{"站内信", "不能向您自己发送消息"}}) {
        // The refusal is read right after settling, with no wait for a request: it comes from the
        // screen itself, before any sheet or letter opens.
        ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel(c.button)).ok());
        driver->settle();
        EXPECT_EQ(alertTitle(), c.alert);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
    }
    EXPECT_TRUE(api.requestsOfType(kFollow).empty());
    // The counterpart of the first test, where the posts are someone else's and no 删除 may appear.
    EXPECT_EQ(driver->findAll([](const View& v) { return v.accessibilityLabel() == "删除"; }).size() >= 1, true);
}

// 发送 is pressed with nothing typed. The letter still goes out, with empty content and the fixed
// title 无主题, as nothing on the way asks for one.
TEST_F(CircleTest, ALetterGoesUntitledToTheMemberEvenEmpty) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
    api.answer(ApiType::SendLetter, ScriptedAnswer::envelope());
    open();
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("站内信")).ok());
    driver->settle();
    ASSERT_TRUE(driving::topAlert());
    EXPECT_EQ(driving::topAlert()->message(), "发送给：阿梅");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    // The success text counts whether it stands as the alert's title or as its message. The null
    // check comes first because there may be no alert at the moment of asking.
    ASSERT_TRUE(until([&] { return alertTitle() == "发送成功" || (driving::topAlert() && driving::topAlert()->message() == "发送成功"); }));
    const auto sent = api.requestsOfType(ApiType::SendLetter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("title"), "无主题");
    EXPECT_EQ(sent[0].field("toUser"), "10002");
    EXPECT_EQ(sent[0].field("content"), "");
}

// The circle's letter under a nervous finger.
TEST_F(CircleTest, ALetterGoesOnceAndARefusalLetsTheNextTapSend) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
    open();
    // The first lambda only brings the letter up; LetterFinger does the rest. An ASSERT inside it
    // leaves the lambda, not the test. Name, id and title are the same values the test above finds
    // in the alert and the request.
    test::LetterPlace place{"share circle", [&] {
                                auto letter = driver->findByAccessibilityLabel("站内信");
                                ASSERT_TRUE(letter);
                                ASSERT_TRUE(driver->tap(*letter).ok());
                            },
                            [] {}, "阿梅", "10002", "无主题", "发送成功"};
    test::LetterFinger(*driver, api).checkEveryWay(place);
}

TEST_F(CircleTest, PagingRefreshAndAnEmptyList) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
    open();
    // The next page starts after the last post shown; an empty page changes nothing.
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page({})));
    // Called directly rather than by a finger. The empty answer is scripted after the opening, so
    // only this second request gets it.
    screen->getNextPageView();
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::CommunityPosts).size() == 2; }));
    EXPECT_EQ(api.requestsOfType(ApiType::CommunityPosts)[1].field("minTm"), "20241203100000000");
    EXPECT_EQ(screen->sharingList().size(), 3u);
    // Failures keep the posts and the header.
    for (auto failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                         ScriptedAnswer::truncatedJson()}) {
        // The records are not cleared here, so each failure is counted from where the last one
        // ended: 2 becomes 3, then 4, then 5. The wait also needs isLoading to be false, because a
        // request is recorded before its answer has been handled.
        const auto asked = api.requestsOfType(ApiType::CommunityPosts).size();
        api.answer(ApiType::CommunityPosts, failure);
        screen->refreshView();
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::CommunityPosts).size() == asked + 1 && !screen->isLoading(); }));
        driver->settle();
        // A refresh that emptied the list before its answer came would show 0 here instead of 3.
        EXPECT_EQ(screen->sharingList().size(), 3u);
        EXPECT_TRUE(screen->header());
    }
}

TEST_F(CircleTest, WithoutPostsTheWayBackStaysAndAPullUpAsksTheFirstPage) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page({})));
    open("10003", 0);
    // Without posts no header is made, so the way back must not depend on it. The 返回 button is
    // looked up below with the header still missing.
    EXPECT_FALSE(screen->header());
    circleShot("circle-empty");
    screen->getNextPageView();
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::CommunityPosts).size() == 2; }));
    // There is no last post to take a time from, so the pull-up sends the same empty minTm as the
    // opening did.
    EXPECT_EQ(api.requestsOfType(ApiType::CommunityPosts)[1].field("minTm"), "");
    auto back = driver->findByAccessibilityLabel("返回");
    ASSERT_TRUE(back);
    ASSERT_TRUE(driver->tap(*back).ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), home);
}

// Needs no service or screen: rowHeight is static and works from the record alone.
TEST(CircleRows, Heights) {
    // Sets only what the heights are checked against: the snapshot flag, which is text and not a
    // bool, and the number of praisers and comments.
    auto record = [](const char* hasSnapshot, int praisers, int comments) {
        SharingCommunityModel made;
        made.hasSnapshot = hasSnapshot;
        for (int i = 0; i < praisers; ++i) made.userInfos.push_back(Value::dictionary({{"userid", "1"}}));
        for (int i = 0; i < comments; ++i) made.postComments.push_back(Value::dictionary({{"content", "好"}}));
        return OtherCommuntiyViewController::rowHeight(made);
    };
    // One comment's drawn text.
    const double text = record("true", 0, 1) - (26 + 20 + 178);
    EXPECT_GT(text, 0);
    struct Case {
        const char* name;
        double height, expected;
    };
    // Without a snapshot the height is 350 whatever else the record holds. Praisers add 61 to 178,
    // giving 239, whether there are 2 or 3 of them. Each comment adds 26 and its text, so "both"
    // is 239 + 2 × 26 + two texts.
    for (const Case& c : {Case{"no posts", record("false", 3, 2), 350}, Case{"bare", record("true", 0, 0), 172},
                          Case{"praisers only", record("true", 2, 0), 239},
                          Case{"both", record("true", 3, 2), 2 * text + 52 + 61 + 178}}) {
        SCOPED_TRACE(c.name);
        // The expected height of "both" comes from a subtraction and a doubling, so the comparison
        // allows for rounding in the last digits.
        EXPECT_DOUBLE_EQ(c.height, c.expected);
    }
}

TEST_F(CircleTest, PraiseOnceAndAReplyCarriesItsWriterAndTime) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
    open();
    auto held = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::Praise, ScriptedAnswer::envelope().heldBy(held));
    // The first post's heart, the highest "赞" on the page.
    auto hearts = driver->findAll([](const View& v) { return v.accessibilityLabel() == "赞"; });
    ASSERT_FALSE(hearts.empty());
    // The hearts sit in different rows, so their own frames cannot be compared; converting to
    // window coordinates puts them on one scale.
    auto windowY = [](const std::shared_ptr<View>& v) { return v->convertRectTo(v->bounds(), nullptr).minY(); };
    auto heart = *std::min_element(hearts.begin(), hearts.end(),
                                   [&](const auto& a, const auto& b) { return windowY(a) < windowY(b); });
    // A shared pointer to the record on screen: the checks below see the praise and the reply
    // arrive in it without fetching the list again.
    auto first = screen->sharingList()[0];
    ASSERT_TRUE(driver->tap(*heart).ok());
    ASSERT_TRUE(until([&] { return held->held() == 1; })) << "the praise is out";
    // The second tap of a double tap, while the praise is out.
    (void)driver->tapNow(*heart);
    driver->settle();
    held->open();
    ASSERT_TRUE(until([&] { return first->praiseCount == std::optional<std::string>("9"); }));
    driver->settle();
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u);
    // Key 1 ties the highest heart to the first post, the record watched through first.
    EXPECT_EQ(api.requestsOfType(ApiType::Praise)[0].field("key"), "1");
    EXPECT_TRUE(driver->showsText("...9人")) << "the count drawn";

    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    // The comment is found by its raw text, face code included. Tapping it makes the next message
    // a reply to its writer.
    auto comment = driver->findByAccessibilityLabel("还在吗[face101]");
    ASSERT_TRUE(comment);
    ASSERT_TRUE(driver->tap(*comment).ok());
    driver->settle();
    ASSERT_TRUE(driving::typeText("周末来拿[face101]").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*screen->chatInputView->sendButton).ok());
    ASSERT_TRUE(until([&] { return first->postComments.size() == 2; }));
    // Only the text after the colon was typed; the screen puts 回复小周: in front. The new comment
    // goes to the front of the list, so index 0 below is the member's own and the older one moves
    // to 1.
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "回复小周:周末来拿[face101]");
    EXPECT_EQ(first->postComments[0]["userid"], Value("10001"));
    // 17 digits, the length of a time such as 20241203100000000, which the paging test sends as
    // minTm.
    EXPECT_EQ(getRealString(first->postComments[0]["createTm"]).asString().size(), 17u);
    circleShot("circle-replied");
}

// The post's heart, then 0.2 s later its 评论 20 points to the right, the
// praise's answer landing between and the row redrawn with one more: 评论
// is another control of the same post, so it opens the bar for that post,
// as the two taps at a member's pace do; the heart's praise goes once.
TEST_F(CircleTest, TheCommentTappedRightAfterItsOwnHeartOpensTheBar) {
    api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
    open();
    api.answer(ApiType::Praise, ScriptedAnswer::envelope());
    auto hearts = driver->findAll([](const View& v) { return v.accessibilityLabel() == "赞"; });
    ASSERT_FALSE(hearts.empty());
    auto windowRect = [](const std::shared_ptr<View>& v) { return v->convertRectTo(v->bounds(), nullptr); };
    auto heart = *std::min_element(hearts.begin(), hearts.end(), [&](const auto& a, const auto& b) {
        return windowRect(a).minY() < windowRect(b).minY();
    });
    // Off centre on the heart's words, then on the bubble beside them.
    const Rect wide = windowRect(heart);
    const Point onHeart{wide.minX() + 43, wide.midY() + 4};
    // The taps fall 43 and 63 points from the heart's left edge, at the same height.
    const Point onComment{onHeart.x + 20, onHeart.y};
    auto first = screen->sharingList()[0];
    // The bar has to be down beforehand, or finding it up at the end would say nothing about the
    // second tap.
    ASSERT_FALSE(screen->chatInputView->textView->isFirstResponder());

    driver->waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver->tapAt(onHeart).ok());
    // The record changes first and the row is drawn afterwards. Running until idle and then
    // looking for the new count makes sure the second tap meets the redrawn row, which is the case
    // under test.
    ASSERT_TRUE(until([&] { return first->praiseCount == std::optional<std::string>("9"); }));
    driver->runUntilIdle();
    ASSERT_TRUE(driver->showsText("...9人")) << "the answer redrew the post before the second tap";
    // The time a tap is held is taken off the wait, so the two taps come 0.2 s apart in all.
    driver->waitSinceLastTap(0.2 - Driver::kTapHold);
    // Kept and checked with EXPECT, so a dropped tap reports its own error and the checks on the
    // bar and the requests still run.
    const Status comment = driver->tapAt(onComment);
    EXPECT_TRUE(comment.ok()) << "the 评论 tap was dropped: "
                              << (comment.ok() ? "" : comment.error().localizedDescription);
    driver->settle();
    EXPECT_TRUE(screen->chatInputView->textView->isFirstResponder()) << "the bar is up for the post";
    // One praise in all means the second tap did not praise again, and no withdrawal means it was
    // not taken for a second touch of the heart either.
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u);
    EXPECT_TRUE(api.requestsOfType(ApiType::WithdrawPraise).empty()) << "评论 withdraws nothing";
}

TEST_F(CircleTest, ShareOutButtonNeedsQQOrWeChat) {
    struct Case {
        bool weChat, qq, weibo, shown;
    };
    // In the order WeChat, QQ, Weibo, shown. Weibo alone is not enough, and either of the other
    // two is.
    for (const Case& c : {Case{false, false, true, false}, Case{false, true, true, true}, Case{true, false, false, true}}) {
        // The kits are shared by the whole process, so each case sets all three and inherits
        // nothing from the case before. They are set ahead of open(), so the circle is built with
        // them in place.
        WeChatKit::shared()->setWXAppInstalled(c.weChat);
        QQKit::shared()->setQQInstalled(c.qq);
        WeiboKit::shared()->setWeiboAppInstalled(c.weibo);
        api.answer(ApiType::CommunityPosts, ScriptedAnswer::envelope(page(threePosts())));
        open();
        EXPECT_EQ(driver->findByAccessibilityLabel("转发") != nullptr, c.shown);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv
