// The DIY activity on the 首页 tab's stack, as its template opens it (the
// sample channels route no DIY template, so it is opened as the tours open
// it), then driven by finger. Its first page of shares refused
// three ways, the page tells the failure and never reads a count of shares
// the service did not send (所有分享:0); a pull-down that the service answers
// draws the page as the first opening did.
#include <gtest/gtest.h>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ApiTypes.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

class DiyActivityOnTheChannelTab : public SandboxAppTest {};

TEST_F(DiyActivityOnTheChannelTab, ARefusedFirstPageTellsNoCountAndAPullBuildsThePage) {
    showApp();
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerOnce(ApiType::DIYActivityShares, std::move(answer));
    };
    road.open = [&] {
        openByName("UserDIYActivityDetailVC", {{"id", "7001"}});
        ASSERT_TRUE(waitForTop<UserDIYActivityDetailVC>());
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    };
    road.retry = [&] {
        auto page = top<UserDIYActivityDetailVC>();
        ASSERT_TRUE(page);
        ASSERT_TRUE(pullList(finger(), *page->activityTableView, false));
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    };
    road.leave = [&] {
        auto stack = std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
        ASSERT_TRUE(stack);
        ASSERT_TRUE(goBack(finger(), *stack));
    };
    walkRefusals(finger(), road);
    EXPECT_GE(server->requestsOfType(ApiType::DIYActivityShares).size(), 7u);
}

}  // namespace
}  // namespace kv::test
