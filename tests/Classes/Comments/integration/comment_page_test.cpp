// A campaign's comment page against the loopback service: the list, a reply
// written as prefix, marker and text within 500 characters in all, the rules
// alert once per version, and a failed post that keeps the text.
#include <gtest/gtest.h>


#include "../../../support/FingerBack.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Comments/CommentBaseVC.h"
#include "Comments/CommentPosting.h"
#include "Foundation/ApiTypes.h"
#include "Items/HomePageTemplateModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "loopback_support.h"
#include "ui/AlertDriving.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/AlertView.h"
#include "ui/MarkupLabel.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value campaignComments(const char* first = "支持！", const char* second = "已经捐了") {
    auto entry = [](const char* id, const char* user, const char* name, const char* text) {
        return Value::dictionary({{"content", text}, {"userid", user}, {"true_name", name}, {"id", id},
                                  {"nickName", std::string(name) + "的昵称"}, {"declaration", "旧物有新家"},
                                  {"createTm", "20241203100000000"}, {"_type", "COLL"}, {"key", "C100"}});
    };
    return Value::dictionary({{"commentCount", 2},
                              {"comments", Value::array({entry("m1", "10002", "阿梅", first),
                                                         entry("m2", "10001", "小林", second)})}});
}

class CommentPageTest : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::CommentList, ScriptedAnswer::envelope(campaignComments()));
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "C100";
        screen = CommentsVC::initWithNibName("CommentsVC");
        screen->itemModel = campaign;
        push(screen);
        ASSERT_TRUE(until([&] { return screen->comments().size() == 2; }));
    }
    void TearDown() override {
        screen.reset();
        LoopbackFixture::TearDown();
    }
    // Back to the start, the campaign page opened and its comment button
    // tapped once the campaign loaded: the comment page then on top.
    std::shared_ptr<CommentsVC> openFromTheCampaign() {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        api.answer(ApiType::CampaignDetail, ScriptedAnswer::envelope(comments_test::campaignWithTwoComments()));
        api.answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(Value::dictionary({{"donationList", Value::array()}})));
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "C100";
        push(CampaignDonationsMainVC::initWithItemModel(campaign));
        if (!until([&] { return driver->showsText("2条评论"); })) return nullptr;
        if (!driver->tap("2条评论").ok()) return nullptr;
        std::shared_ptr<CommentsVC> comments;
        until([&] {
            comments = std::dynamic_pointer_cast<CommentsVC>(navigation->topViewController());
            return comments && comments->comments().size() == 2;
        });
        return comments;
    }
    // The member has seen this version's rules alert before.
    static void rulesSeen() { (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey()); }
    // A finger taps the comment's row and chooses "回复<name>" in its menu.
    void replyTo(long row, const std::string& name) {
        auto cell = scrollTableToRow(*screen->activityTableView, {0, row});
        ASSERT_TRUE(cell);
        driver->settle();
        ASSERT_TRUE(driver->tap(*cell).ok());
        driver->settle();
        const auto chosen = driving::pressSheetButton(*driver, "回复" + name);
        ASSERT_TRUE(chosen.ok()) << chosen.error().localizedDescription;
        driver->settle();
    }
    // A finger replaces the bar's text with `text` and taps "发送".
    void retypeAndSend(const std::string& text) {
        ASSERT_TRUE(driving::clearText().ok());
        typeAndSend(*screen, text);
    }
    std::shared_ptr<CommentsVC> screen;
};

TEST_F(CommentPageTest, ReplyIsSentWithPrefixAndMarkerWithinTheLimit) {
    EXPECT_EQ(api.requestsOfType(ApiType::CommentList)[0].field("type"), "COLL");
    screenshot("campaign-comments");
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    rulesSeen();
    replyTo(0, "阿梅");
    EXPECT_EQ(screen->messageTextView()->placeholder(), "回复阿梅：");
    // 500 less "回复阿梅：" (5) and the marker (5).
    EXPECT_EQ(screen->lengthLimit(), 490u);
    // One past the limit: the alert that tells of the cut then covers the keyboard.
    ASSERT_TRUE(driving::typeText(std::string(491, 'a')).ok());
    EXPECT_EQ(utf16Length(screen->messageTextView()->text()), 490u);
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << "the cut is told";
    driver->settle();
    retypeAndSend("谢谢支持");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "回复阿梅：[^_^]谢谢支持");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("type"), "COLL");
}

TEST_F(CommentPageTest, FailedPostKeepsTheTypedText) {
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary(), 0, "太快了"));
    rulesSeen();
    ASSERT_TRUE(driver->tap("写评论").ok());
    driver->settle();
    typeAndSend(*screen, "一起加油");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1 && screen->sendMessageBtn()->isEnabled(); }));
    EXPECT_EQ(screen->messageTextView()->text(), "一起加油");
    EXPECT_TRUE(screen->messageTextView()->isEditable());
}

TEST_F(CommentPageTest, TheLastCommentScrollsFullyIntoSight) {
    Value many = Value::array();
    for (int i = 1; i <= 15; ++i)
        many.append(Value::dictionary({{"content", "第" + std::to_string(i) + "条评论"}, {"userid", "10002"},
                                       {"true_name", "阿梅"}, {"id", "n" + std::to_string(i)},
                                       {"createTm", "20241203100000000"}, {"_type", "COLL"}, {"key", "C100"}}));
    api.answer(ApiType::CommentList,
               ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 15}, {"comments", many}})));
    // The list has no pull-down: the comments are asked again when the page
    // shows again, here back from a commenter's home.
    auto row = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->activityTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->avatarView).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() != screen; }));
    driver->settle();
    ASSERT_TRUE(test::goBack(*driver, *navigation)) << "the commenter's home has its back button";
    ASSERT_TRUE(until([&] { return navigation->topViewController() == screen; }));
    ASSERT_TRUE(until([&] { return screen->comments().size() == 15; }));
    // A pull past the end finds no more.
    api.answer(ApiType::CommentList,
               ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 15}, {"comments", Value::array()}})));
    EXPECT_LE(lastRowBelowBar(*screen->activityTableView, *screen->sendMessageView()), 0);
    screenshot("campaign-comments-at-the-end");
}

// The commenter's page gets the comment's nickname, true name and signature.
TEST_F(CommentPageTest, ACommentersAvatarOpensHisHomeWithHisNames) {
    auto row = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->activityTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->avatarView).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }));
    auto home = std::static_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    EXPECT_EQ(home->userModel->userId(), "10002");
    EXPECT_EQ(home->userModel->nickName, "阿梅的昵称");
    EXPECT_EQ(home->userModel->userName(), "阿梅");
    EXPECT_EQ(home->userModel->signature, "旧物有新家");
}

// A plain comment: the bar comes with "写评论" and goes once the comment is posted.
TEST_F(CommentPageTest, TheCampaignsBarGoesAfterAComment) {
    // The member has seen the rules alert of this version before.
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    EXPECT_TRUE(screen->sendMessageView()->isHidden());
    ASSERT_TRUE(driver->tap("写评论").ok());
    driver->settle();
    EXPECT_FALSE(screen->sendMessageView()->isHidden());
    typeAndSend(*screen, "一起加油");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    ASSERT_TRUE(until([&] { return screen->sendMessageView()->isHidden(); }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "一起加油");
    screenshot("campaign-comments-bar-gone");
}

// The campaign's owner heads the list and leads to the owner's home page: the
// comments reached from the campaign page as a member does, with the record
// that page loaded.
TEST_F(CommentPageTest, TheOwnersRowOpensTheOwnersHome) {
    auto comments = openFromTheCampaign();
    ASSERT_TRUE(comments);
    ASSERT_TRUE(until([&] { return driver->showsText("绿色公益"); }));
    ASSERT_TRUE(driver->tap("绿色公益").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }));
    auto home = std::static_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    EXPECT_EQ(home->userModel->userId(), "30001");
    EXPECT_EQ(home->userModel->nickName, "绿色公益");
}

TEST_F(CommentPageTest, RulesAlertOncePerVersion) {
    (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
    const auto before = AlertView::visibleAlerts().size();
    ASSERT_TRUE(driver->tap("写评论").ok());
    driver->settle();
    EXPECT_EQ(AlertView::visibleAlerts().size(), before + 1);
    EXPECT_TRUE(UserDefaults::standard()->boolForKey(CommentBaseVC::rulesShownKey()));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();
    // Typing ends with a tap beside the bar; the next comment shows no alert.
    auto beside = driver->findByAccessibilityLabel("fullScreenBtn");
    ASSERT_TRUE(beside);
    const Rect besideFrame = beside->convertRectTo(beside->bounds(), nullptr);
    ASSERT_TRUE(besideFrame.contains(Point{160, 150}));
    ASSERT_TRUE(driver->tapAt(Point{160, 150}).ok());
    driver->settle();
    EXPECT_FALSE(screen->messageTextView()->internalTextView()->isFirstResponder());
    ASSERT_TRUE(driver->tap("写评论").ok());
    driver->settle();
    EXPECT_TRUE(screen->messageTextView()->internalTextView()->isFirstResponder());
    EXPECT_EQ(AlertView::visibleAlerts().size(), before);
}

TEST(CommentCellMarkup, PrefixGreyTextDarkAndEscaped) {
    EXPECT_EQ(ItemDetailCommentCell::markupForComment("回复阿梅：[^_^]好的"),
              "<font size=14 color='#AAAAAA'>回复阿梅：</font><font size=14 color='#333333'>好的</font>");
    EXPECT_EQ(ItemDetailCommentCell::markupForComment("没有回复"), "<font size=14 color='#333333'>没有回复</font>");
    // Twice the marker: only the part before the first, dark.
    EXPECT_EQ(ItemDetailCommentCell::markupForComment("a[^_^]b[^_^]c"), "<font size=14 color='#333333'>a</font>");
    // A member's markup stays text.
    EXPECT_EQ(ItemDetailCommentCell::markupForComment("<b>x</b>"),
              "<font size=14 color='#333333'>" + MarkupLabel::escape("<b>x</b>") + "</font>");
    ItemDetailCommentCell cell;
    EXPECT_DOUBLE_EQ(cell.cellHeightForComment(""), ItemDetailCommentCell::kCellHeight);
}

class Target : public CommentReplyTarget {
  public:
    void replyCommentByCommentWithCell(ItemDetailCommentCell&) override { ++calls; }
    int calls = 0;
};

TEST(CommentCellMarkup, ReplyGoesToTheFirstLinkedScreen) {
    auto request = std::make_shared<Target>();
    auto comments = std::make_shared<Target>();
    ItemDetailCommentCell cell;
    cell.replyCommentButtonAction();  // no link: nothing
    cell.reqVC = request;
    cell.commentsVC = comments;
    cell.replyCommentButtonAction();
    EXPECT_EQ(request->calls, 1);
    EXPECT_EQ(comments->calls, 0);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(CommentPageTest, OwnCommentsHaveNoReplyOrReportButtons) {
    for (long row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->activityTableView->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->replyCommentButton->isHidden(), row == 1) << row;
        EXPECT_EQ(cell->complaintButton->isHidden(), row == 1) << row;
    }
}

}  // namespace
}  // namespace kv


namespace kv {
namespace {

TEST_F(CommentPageTest, CampaignPageOpensItsComments) {
    auto comments = openFromTheCampaign();
    ASSERT_TRUE(comments);
    auto page = std::dynamic_pointer_cast<CampaignDonationsMainVC>(navigation->viewControllers()[1]);
    ASSERT_TRUE(page);
    EXPECT_EQ(comments->itemModel, page->itemModel);
    EXPECT_EQ(api.requestsOfType(ApiType::CommentList).back().field("key"), "C100");
}

// Without its bar the list reaches the bottom of the page, so no empty band
// lies under it: on opening and after a posted comment took the bar away.
TEST_F(CommentPageTest, TheListReachesTheBottomWhereNoBarIs) {
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    auto comments = openFromTheCampaign();
    ASSERT_TRUE(comments);
    const auto listBottom = [&] { return comments->activityTableView->frame().maxY(); };
    const double bottom = comments->view()->bounds().size.height;
    EXPECT_TRUE(comments->sendMessageView()->isHidden());
    EXPECT_EQ(listBottom(), bottom);
    screenshot("campaign-comments-from-the-campaign");
    ASSERT_TRUE(driver->tap("写评论").ok());
    driver->settle();
    typeAndSend(*comments, "一起加油");
    ASSERT_TRUE(until([&] { return comments->sendMessageView()->isHidden(); }));
    EXPECT_EQ(listBottom(), bottom) << "after the bar went";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// An emoticon of the panel in a comment is drawn as its picture, in the
// comment and in a reply's prefix alike; a code the panel lacks stays text.
TEST_F(CommentPageTest, AnEmoticonShowsAsItsPictureNotItsCode) {
    api.answer(ApiType::CommentList, ScriptedAnswer::envelope(campaignComments(
                                         "支持这个公益活动！[face132]", "回复阿梅[face101]：[^_^]一起加油[face999]")));
    auto comments = openFromTheCampaign();
    ASSERT_TRUE(comments);
    screenshot("campaign-comments-emoticons");
    EXPECT_FALSE(driver->showsText("[face132]"));
    struct Case {
        long row;
        const char* shown;
        std::size_t pictures;
    };
    const Case cases[] = {{0, "支持这个公益活动！\uFFFC", 1}, {1, "回复阿梅\uFFFC：一起加油[face999]", 1}};
    for (const Case& c : cases) {
        auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(comments->activityTableView->cellForRow({0, c.row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->commentLabel->plainText(), c.shown) << c.row;
        const RichText drawn = cell->commentLabel->richText();
        ASSERT_EQ(drawn.images.size(), c.pictures) << c.row;
        EXPECT_TRUE(drawn.images[0].image) << "the panel's picture of the face, row " << c.row;
    }
}

}  // namespace
}  // namespace kv
