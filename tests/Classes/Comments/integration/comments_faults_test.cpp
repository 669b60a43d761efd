// Every way a request fails on the community feed: the first page says
// "请求数据失败" on the feed itself (no alert), the loading ends with no post
// shown and the feed's header still there, and the member's pull fills it.
// A comment written on a campaign's comment page by finger shows the error's
// text in the app's alert, never "评论成功", and the next send posts it. The
// comment page itself says nothing of a failed load: its loading ends with no
// comment shown, and the next opening shows the comments.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "Comments/CommentBaseVC.h"
#include "Comments/SharingCommunityViewController.h"
#include "Foundation/PullingDelegate.h"
#include "Items/HomePageTemplateModel.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/ListDriving.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv::test {
namespace {

// A first page of one post from another member, named by `id`.
ScriptedAnswer feedPage(const std::string& id) {
    const Value post = Value::dictionary(
        {{"user", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})},
         {"snapshotInfo", Value::dictionary({{"_key", "s" + id},
                                             {"_type", "SHA"},
                                             {"content", "好东西" + id},
                                             {"createTm", "20241201100000000"},
                                             {"id", id},
                                             {"imgs", Value::array()}})}});
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"snapshots", Value::array({post})},
         {"userInfo", Value::dictionary({{"userId", "10001"}, {"nickName", "小林"}, {"stars", "4.5"}})},
         {"hasSnapshot", "true"}}));
}

class CommentsFaults : public FaultRoadTest {
  protected:
    // The comment page of the campaign C100, as its campaign page opens it.
    std::shared_ptr<CommentsVC> openCampaignComments() {
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "C100";
        auto page = CommentsVC::initWithNibName("CommentsVC");
        page->itemModel = campaign;
        navigation()->pushViewController(page, false);
        RunLoop::main().advance(1);
        return page;
    }
};

TEST_F(CommentsFaults, TheFeedSaysEveryFailureOnItselfAndThePullFillsIt) {
    std::shared_ptr<SharingCommunityViewController> feed;
    runLoadRoad(
        {ApiType::CommunityPosts, feedPage,
         [&](const std::string&) {
             feed = SharingCommunityViewController::init();
             navigation()->pushViewController(feed, false);
             RunLoop::main().advance(1);
         },
         [&](const std::string& id) {
             return feed->sharingList().size() == 1 && feed->sharingList()[0]->deleteId == id &&
                    app->driver->showsText("阿梅");
         },
         [&] { return feed->sharingList().empty(); },
         [&] { return ProgressOverlay::allOverlaysFor(*feed->view()).empty(); },
         [&] {
             // The header stays, so the member still has the feed to pull.
             ASSERT_TRUE(feed->personalHeader());
             settleScrolling(*feed->tableView());
             pullDown(*feed->tableView(), pullingThreshold() + 10);
         },
         [&] { leave(); },
         "请求数据失败", [&] { return toastOn(*feed->view()); }},
        6001);
}

TEST_F(CommentsFaults, ACommentShowsEveryFailureAndTheNextSendPostsIt) {
    // The member has seen the rules alert of this version before.
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    server->answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    std::shared_ptr<CommentsVC> page;
    std::size_t alertsBefore = 0;
    const auto toastSays = [&](const std::string& text) {
        for (const auto& shown : Toast::toastsOn(*page->view()))
            if (shown->text() == text) return true;
        return false;
    };
    runFormRoad({ApiType::PostComment, ScriptedAnswer::envelope(),
                 [&] {
                     page = openCampaignComments();
                     ASSERT_TRUE(until([&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); }));
                     alertsBefore = NetController::shownAlerts().size();
                 },
                 [&] {
                     // The bar comes with "写评论"; what it still holds goes, and the comment is typed.
                     ASSERT_TRUE(app->driver->tap("写评论").ok());
                     app->driver->settle();
                     ASSERT_TRUE(page->messageTextView()->internalTextView()->isFirstResponder());
                     (void)driving::clearText();
                     ASSERT_TRUE(driving::typeText("一起加油").ok());
                     app->driver->settle();
                     ASSERT_TRUE(app->driver->tap(*page->sendMessageBtn()).ok());
                 },
                 [&] { return toastSays("评论成功"); },
                 [&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); },
                 [&] {
                     EXPECT_FALSE(toastSays("评论成功"));
                     return recordedAlertSince(alertsBefore);
                 },
                 [] {},
                 [&] {
                     EXPECT_EQ(server->requestsOfType(ApiType::PostComment).back().field("content"), "一起加油");
                     leave();
                 },
                 {},
                 1});
}

// The campaign's comments: one, named by `id`.
ScriptedAnswer campaignComments(const std::string& id) {
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"commentCount", 1},
         {"comments", Value::array({Value::dictionary({{"content", "支持" + id},
                                                       {"userid", "10002"},
                                                       {"true_name", "阿梅"},
                                                       {"id", id},
                                                       {"nickName", "阿梅的昵称"},
                                                       {"createTm", "20241203100000000"},
                                                       {"_type", "COLL"},
                                                       {"key", "C100"}})})}}));
}

TEST_F(CommentsFaults, TheCommentPageSaysNothingOfAFailureEndsItsLoadingAndTheNextOpeningShowsThem) {
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    std::shared_ptr<CommentsVC> page;
    const auto open = [&](const std::string&) { page = openCampaignComments(); };
    runLoadRoad({ApiType::CommentList, campaignComments, open,
                 [&](const std::string& id) {
                     return page->comments().size() == 1 && page->comments()[0]["id"].stringValue() == id &&
                            app->driver->showsText("支持" + id);
                 },
                 [&] { return page->comments().empty(); },
                 // The page shows its loading as it appears, until the answer.
                 [&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); },
                 [&] {
                     // Nothing on the page asks again: the member comes again.
                     leave();
                     open("");
                 },
                 [&] { leave(); }, "", {}, {}, true},
                6101);
}

}  // namespace
}  // namespace kv::test
