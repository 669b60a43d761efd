// A wish as a member opens it: its row on the wish wall tapped (the wall
// itself has no control leading to it and is opened as the tours open it).
// Its first page of comments refused three ways, the detail tells the
// failure and reads no count of comments (评论: 0 under a row that said
// 3人评论); a pull-up, which asks the comments again, draws the detail as the
// first opening did.
#include <gtest/gtest.h>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/detailWishViewController.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

// Wish 5001's row on the wall: its story.
constexpr char kWishRow[] =
    "想给女儿找一辆二手儿童自行车，12寸就好，上下学骑。能骑就行，旧一点没关系，可以当面取。";

class WishFromTheWall : public SandboxAppTest {};

TEST_F(WishFromTheWall, ARefusedCommentListTellsNoCountAndAPullBuildsTheDetail) {
    showApp();
    openByName("WishTableListViewController", {{"title", "心愿墙"}});
    ASSERT_TRUE(waitForAnswers(*server));
    auto stack = std::dynamic_pointer_cast<NavigationController>(
        AppDelegate::shared()->tab()->selectedViewController());
    ASSERT_TRUE(stack);
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerWhere(ApiType::CommentList, {{"key", "5001"}, {"type", "WISH"}}, std::move(answer));
    };
    road.open = [&] {
        ASSERT_TRUE(finger().waitForTouchable(kWishRow));
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap(kWishRow).ok());
        ASSERT_TRUE(waitForTop<detailWishViewController>());
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    };
    road.retry = [&] {
        auto detail = top<detailWishViewController>();
        ASSERT_TRUE(detail);
        ASSERT_TRUE(pullList(finger(), *detail->detailWishTableView, true));
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
        // Back up to the wish, where the first opening stood.
        pullList(finger(), *detail->detailWishTableView, false);
    };
    road.leave = [&] {
        ASSERT_TRUE(goBack(finger(), *stack));
        ASSERT_TRUE(top<WishTableListViewController>());
    };
    walkRefusals(finger(), road);
}

}  // namespace
}  // namespace kv::test
