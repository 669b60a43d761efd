// A discovery entry's comments against the loopback service: pages of 20
// pulled up only after a full page, the counter moving only with a page that
// arrived, a failed first page that still leaves a table to pull, replies
// from a row's button or menu, new comments from the bar button, the list
// again after a post, a failed post that keeps the text, and the avatars.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Comments/DiscoveryCommViewController.h"
#include "Comments/ItemDetailCommentCell.h"
#include "Foundation/ApiTypes.h"
#include "Personal/OtherUsersHomeVC.h"
#include "loopback_support.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListDriving.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// `count` comments numbered from `first`; odd ones are the member's own.
Value commentPage(int first, int count) {
    Value comments = Value::array();
    const char* names[] = {"阿梅", "阿芳", "老李"};
    // Name and user id come from the same i % 3, so they stay matched: comment 0 is 阿梅 with 10002,
    // comment 2 is 老李 with 10004, comment 4 is 阿芳 with 10003. Comments 1 and 3 are the member's
    // own, 小林 with 10001. Tests that pick a row by index rely on this order.
    for (int i = first; i < first + count; ++i) {
        const bool own = i % 2 == 1;
        comments.append(Value::dictionary({{"content", "第" + std::to_string(i) + "条评论"},
                                           {"usr_img", ""},
                                           {"true_name", own ? "小林" : names[i % 3]},
                                           {"nickName", std::string(own ? "小林" : names[i % 3]) + "的昵称"},
                                           {"declaration", "旧物有新家"},
                                           {"createTm", "20241101120000000"},
                                           {"userid", own ? "10001" : "1000" + std::to_string(2 + i % 3)},
                                           {"id", "c" + std::to_string(i)},
                                           {"key", "88"},
                                           {"_type", "INFO"}}));
    }
    return Value::dictionary({{"comments", comments}});
}

class DiscoveryComments : public comments_test::LoopbackFixture {
  protected:
    void TearDown() override {
        // The screen is released before the base fixture is torn down, so this reference does not
        // keep it alive past that point.
        screen.reset();
        LoopbackFixture::TearDown();
    }
    void open(const ScriptedAnswer& first) {
        // The first answer must be queued before the push, since opening the screen asks for page
        // 1. It serves one request only, so a test sets its own answer for whatever comes next.
        api.answerOnce(ApiType::CommentList, first);
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = "88";
        screen = DiscoveryCommViewController::init();
        screen->setDiscoveryModel(entry);
        push(screen);
        // Waits for the table, not for rows: a failed first page gives a table too, with nothing
        // in it.
        ASSERT_TRUE(until([&] { return screen->tableView != nullptr; }));
    }
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        // Pages in the order they were asked; a request without the field is kept as an empty
        // string, so the number of entries still equals the number of requests.
        for (const auto& request : api.requestsOfType(ApiType::CommentList)) pages.push_back(request.field("sPage").value_or(""));
        return pages;
    }
    // The lists asked again after a post (the service's page "0").
    long reloadsAsked() const {
        const auto pages = pagesAsked();
        return static_cast<long>(std::count(pages.begin(), pages.end(), "0"));
    }
    // Pulls the list up past its end and lets the answer come.
    void pullUpAndWait(std::size_t requestsAfter) {
        settleScrolling(*screen->tableView);
        pullUp(*screen->tableView, 80);
        // Sent, and its answer handled: the footer no longer loads.
        until([&] {
            // requestsAfter is the total number of list requests on record, the first page
            // included, not the number added by this pull. Both halves are needed: the footer is
            // also idle before the pull takes effect, and the count is reached while the answer is
            // still on its way. The result of the wait is dropped, so callers check for themselves
            // what arrived.
            return api.requestsOfType(ApiType::CommentList).size() >= requestsAfter && !screen->footView->isLoading();
        });
        settleScrolling(*screen->tableView);
        driver->settle();
    }
    // The qualified call reaches the base's version that takes a view, which this shorter one
    // hides by sharing its name.
    bool toastSays(const std::string& text) { return LoopbackFixture::toastSays(*screen->view(), text); }

    std::shared_ptr<DiscoveryCommViewController> screen;
};

TEST_F(DiscoveryComments, OnlyAFullPageIsFollowedByAnother) {
    struct Case {
        int shown;
        bool asksMore;
    };
    // The two sides of the page size of 20: a full page of 20 is followed by page 2 and grows to
    // 23 rows, while 19 rows count as the end of the list.
    for (const Case& c : {Case{20, true}, Case{19, false}}) {
        SCOPED_TRACE(c.shown);
        // The pages asked are compared as a whole list, so requests of the previous case must not
        // be in it.
        api.clearRecords();
        open(ScriptedAnswer::envelope(commentPage(0, c.shown)));
        EXPECT_EQ(screen->commArray.size(), static_cast<std::size_t>(c.shown));
        // Queued in both cases. The short page leaves it unused, which does no harm as that case
        // runs last and no later open could take it for its first page.
        api.answerOnce(ApiType::CommentList, ScriptedAnswer::envelope(commentPage(c.shown, 3)));
        if (c.asksMore) {
            pullUpAndWait(2);
        } else {
            // The pull is made by hand here, because pullUpAndWait would wait for a second request
            // that should not come. The extra advance gives a request sent by mistake time to show
            // up.
            settleScrolling(*screen->tableView);
            pullUp(*screen->tableView, 80);
            settleScrolling(*screen->tableView);
            driver->advance(1);
        }
        if (c.asksMore) {
            EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(screen->commArray.size(), static_cast<std::size_t>(c.shown + 3));
            EXPECT_EQ(screen->page, 2);
        } else {
            EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
        }
        const auto first = api.requestsOfType(ApiType::CommentList).at(0);
        EXPECT_EQ(first.field("key"), "88");
        EXPECT_EQ(first.field("type"), "INFO");
        EXPECT_EQ(first.field("pageSize"), "20");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(DiscoveryComments, AFailedPageKeepsTheRowsEndsTheFooterAndIsAskedAgain) {
    open(ScriptedAnswer::envelope(commentPage(0, 20)));
    // Three kinds of failure: the service refuses, the connection drops, the JSON breaks off. All
    // must end alike, with 20 rows, counter 1 and page 2 asked again by the next pull.
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                          ScriptedAnswer::truncatedJson()}) {
        const std::size_t before = api.requestsOfType(ApiType::CommentList).size();
        api.answerOnce(ApiType::CommentList, failure);
        pullUpAndWait(before + 1);
        ASSERT_TRUE(until([&] { return !screen->footView->isLoading(); })) << "the footer ends";
        EXPECT_EQ(screen->commArray.size(), 20u) << "the rows stay";
        EXPECT_EQ(screen->page, 1) << "the counter waits for a page that arrived";
        EXPECT_EQ(pagesAsked().back(), "2");
    }
    api.answerOnce(ApiType::CommentList, ScriptedAnswer::envelope(commentPage(20, 2)));
    // The fifth request: the first page, the three failures and this one. It still asks for page
    // 2, so no comments are skipped, and 20 + 2 rows are shown.
    pullUpAndWait(5);
    EXPECT_EQ(pagesAsked().back(), "2");
    EXPECT_EQ(screen->commArray.size(), 22u);
}

TEST_F(DiscoveryComments, AFailedFirstPageStillGivesATableToPull) {
    open(ScriptedAnswer::drop());
    ASSERT_TRUE(until([&] { return screen->footView && !screen->footView->isLoading(); }));
    EXPECT_TRUE(screen->commArray.empty());
    api.answerOnce(ApiType::CommentList, ScriptedAnswer::envelope(commentPage(0, 3)));
    pullUpAndWait(2);
    // Page 1 is asked twice: the counter did not move with the failure, so the pull repeats the
    // first page instead of going on to the second.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "1"}));
    ASSERT_TRUE(until([&] { return screen->commArray.size() == 3; }));
    screenshot("discovery-comments-after-failed-first-page");
    EXPECT_TRUE(driver->showsText("第0条评论"));
}

TEST_F(DiscoveryComments, RepliesNameTheirRowAndNewCommentsGoAsTyped) {
    open(ScriptedAnswer::envelope(commentPage(0, 4)));
    screenshot("discovery-comments");
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    // One comment more than the 4 the screen opened with, so the first case can see the new list
    // arrive. Later cases already start from 5 rows, and there the count of reloads tells that the
    // list was asked again.
    api.answer(ApiType::CommentList, ScriptedAnswer::envelope(commentPage(0, 5)));
    enum class Way { ReplyButton, Menu, BarButton };
    struct Case {
        Way way;
        const char* isApplied;
        const char* content;
    };
    // Both replies go to row 2, 老李's comment, and carry his name as a prefix and isApplied "1".
    // The bar button's comment is sent as typed, with "0".
    const Case cases[] = {
        {Way::ReplyButton, "1", "回复老李:谢谢分享"},
        {Way::Menu, "1", "回复老李:谢谢分享"},
        {Way::BarButton, "0", "谢谢分享"},
    };
    for (const Case& c : cases) {
        const std::size_t before = api.requestsOfType(ApiType::PostComment).size();
        if (c.way == Way::ReplyButton) {
            auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(
                screen->tableView->cellForRow(IndexPath{0, 2}));
            ASSERT_TRUE(cell);
            ASSERT_TRUE(driver->tap(*cell->replyCommentButton).ok());
        } else if (c.way == Way::Menu) {
            ASSERT_TRUE(driver->tap("第2条评论").ok());
            driver->settle();
            auto sheet = driving::topSheet();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(driving::sheetButtonTitles(*sheet), (std::vector<std::string>{"举报", "回复老李", "取消"}));
            ASSERT_TRUE(driving::pressSheetButton(*driver, "回复老李").ok());
        } else {
            ASSERT_TRUE(driver->tap("评论").ok());
        }
        driver->settle();
        EXPECT_EQ(screen->messageTextView()->placeholder(), c.way == Way::BarButton ? "请输入评论内容" : "请输入回复内容");
        // Read before the send, so that the wait below can ask for exactly one reload more.
        const auto reloads = reloadsAsked();
        typeAndSend(*screen, "谢谢分享");
        // The success is told (the tip is short: look for it while waiting).
        bool told = false;
        ASSERT_TRUE(until([&] {
            // Once seen, the tip stays noted: it may be gone by the time the reloaded list
            // arrives, and the wait needs both.
            told = told || toastSays("评论成功");
            return told && reloadsAsked() == reloads + 1 &&
                   screen->commArray.size() == 5;
        }));
        const auto sent = api.requestsOfType(ApiType::PostComment).back();
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), before + 1);
        EXPECT_EQ(sent.field("isApplied"), c.isApplied);
        EXPECT_EQ(sent.field("content"), c.content);
        EXPECT_EQ(sent.field("type"), "INFO");
        EXPECT_EQ(sent.field("key"), "88");
        EXPECT_EQ(sent.field("userId"), "10001");
        // The list again from the service's page "0"; the counter stays.
        EXPECT_EQ(screen->page, 1);
        EXPECT_EQ(screen->messageTextView()->text(), "");
    }
}

// The bar's 发送 ends the typing and sends what the drawn keys typed; the
// member's next tap, 0.4 s later, on 老李's 回复 opens the bar for a reply.
TEST_F(DiscoveryComments, SendEndsTypingAndTheNextTapRepliesToTheRowBelow) {
    open(ScriptedAnswer::envelope(commentPage(0, 4)));
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    api.answer(ApiType::CommentList, ScriptedAnswer::envelope(commentPage(0, 5)));
    auto bar = [this](Driver&) -> std::shared_ptr<View> { return screen->messageTextView()->internalTextView(); };
    test::layoutNote("comments-discovery-send-typing", "小林", test::kBarOverRowsWhileTyping);
    // The row is made of callbacks: how the bar is opened, which view takes the typing, which view
    // is tapped next, and how to read that this tap worked. The last reads the placeholder, which
    // is "请输入回复内容" only when the bar is open for a reply.
    const auto row = test::sendRow(
        "comments-discovery-send",
        [this](Driver&) {
            ASSERT_TRUE(driver->tap("评论").ok());
            driver->settle();
        },
        bar,
        [this](Driver&) -> std::shared_ptr<View> {
            // Finds the button through the comment's text: from each matching label it climbs the
            // superviews to the enclosing cell. Null means that no cell shows the text at that
            // moment.
            for (const auto& text : driver->findAllByText("第2条评论"))
                for (auto* up = text.get(); up; up = up->superview())
                    if (auto* cell = dynamic_cast<ItemDetailCommentCell*>(up)) return cell->replyCommentButton;
            return nullptr;
        },
        test::acts::opensBarReading(bar, [this] { return screen->messageTextView()->placeholder(); }, "请输入回复内容"));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
    // Still a plain comment: the tap on 回复 came after the send and must not turn the post already
    // sent into a reply.
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("isApplied"), "0");
}

TEST_F(DiscoveryComments, AFailedPostIsToldAndTheTextWaitsInTheBar) {
    open(ScriptedAnswer::envelope(commentPage(0, 2)));
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                          ScriptedAnswer::truncatedJson()}) {
        const std::size_t before = api.requestsOfType(ApiType::PostComment).size();
        api.answerOnce(ApiType::PostComment, failure);
        ASSERT_TRUE(driver->tap("评论").ok());
        driver->settle();
        // Only the first round types. The later rounds find the text kept from the failed post and
        // send it again as it is, which also shows that the button works after each kind of
        // failure.
        if (before == 0) {
            typeAndSend(*screen, "活动几点开始？");
        } else {
            EXPECT_EQ(screen->messageTextView()->text(), "活动几点开始？");
            ASSERT_TRUE(driver->tap(*screen->sendMessageBtn()).ok());
        }
        ASSERT_TRUE(until([&] { return toastSays("评论失败,请重新评论"); }));
        EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), before + 1);
        EXPECT_TRUE(screen->sendMessageBtn()->isEnabled());
        // A failed post adds no row of its own; the list stays at the 2 comments it opened with.
        EXPECT_EQ(screen->commArray.size(), 2u);
    }
}

TEST_F(DiscoveryComments, AnotherMembersAvatarOpensTheirPageAndOnesOwnNothing) {
    open(ScriptedAnswer::envelope(commentPage(0, 2)));
    // Row 1 is odd and so the member's own comment; row 0 below is 阿梅's, with user id 10002.
    auto own = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->tableView->cellForRow(IndexPath{0, 1}));
    ASSERT_TRUE(own);
    ASSERT_TRUE(driver->tap(*own->avatarView).ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    auto other = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->tableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(driver->tap(*other->avatarView).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }));
    // As the item comments do: nickname, true name and signature from the comment.
    auto home = std::static_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    EXPECT_EQ(home->userModel->userId(), "10002");
    EXPECT_EQ(home->userModel->nickName, "阿梅的昵称");
    EXPECT_EQ(home->userModel->userName(), "阿梅");
    EXPECT_EQ(home->userModel->signature, "旧物有新家");
}

}  // namespace
}  // namespace kv
