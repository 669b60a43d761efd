// Every way a request fails on the community feed: the first page says
// "请求数据失败" on the feed itself (no alert), the loading ends with no post
// shown and the feed's header still there, and the member's pull fills it.
// A comment written on a campaign's comment page by finger shows the error's
// text in the app's alert, never "评论成功", and the next send posts it.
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

class CommentsFaults : public FaultRoadTest {};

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
                     auto campaign = HomePageTemplateModel::init();
                     campaign->redirect_param = "C100";
                     page = CommentsVC::initWithNibName("CommentsVC");
                     page->itemModel = campaign;
                     navigation()->pushViewController(page, false);
                     RunLoop::main().advance(1);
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

}  // namespace
}  // namespace kv::test
