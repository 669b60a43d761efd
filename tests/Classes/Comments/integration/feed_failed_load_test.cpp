// The community feed as a member opens it: its tab tapped in the tab bar.
// Its first page of posts refused three ways, the tab tells the failure and
// its stand-in header reads no figure the service did not send (no 0.0 star
// badge); a pull-down that the service answers draws the tab as a first
// success does.
#include <gtest/gtest.h>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerPulls.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Comments/SharingCommunityViewController.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBar.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

inline constexpr std::size_t kFeedTab = 1;

class FeedTab : public SandboxAppTest {};

TEST_F(FeedTab, ARefusedFirstPageDrawsNoStarBadgeAndAPullBuildsTheTab) {
    showApp();
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerOnce(ApiType::CommunityPosts, std::move(answer));
    };
    road.open = [&] {
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap(*AppDelegate::shared()->tab()->tabBar()->buttons()[kFeedTab]).ok());
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
        ASSERT_TRUE(top<SharingCommunityViewController>());
    };
    road.retry = [&] {
        auto feed = top<SharingCommunityViewController>();
        ASSERT_TRUE(feed);
        ASSERT_TRUE(pullList(finger(), *feed->tableView(), false));
        ASSERT_TRUE(finger().waitUntil([&] {
            finger().advance(0.5);
            return !finger().showsText("加载中...") && !feed->sharingList().empty();
        })) << "the pull brought no posts";
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    };
    // The feed asks for its first page once, as its tab first shows.
    road.leave = [&] { relaunch(); };
    walkRefusals([&]() -> Driver& { return finger(); }, road);
    EXPECT_GE(server->requestsOfType(ApiType::CommunityPosts).size(), 7u);
}

}  // namespace
}  // namespace kv::test
