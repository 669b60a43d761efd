// The coupons of a won goods prize as a member reaches them: the bean centre
// (its opener, the member's home page, is opened as the tours open it),
// 去抽奖, 我的奖品, then the goods entry's picture. The coupon list refused
// three ways, the page tells the failure and never says 暂无优惠券; back on
// the prizes and the picture tapped again once the service answers, the page
// draws the coupons as the first opening did.
#include <gtest/gtest.h>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerRoad.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Rewards/RunGameAwardVC.h"

namespace kv::test {
namespace {

// The goods entry on 我的奖品, where a finger lands on its picture.
constexpr Point kGoodsEntry{40, 116};

class PrizeCoupons : public SandboxAppTest {
  protected:
    std::shared_ptr<NavigationController> stack() {
        return std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
    }
    void openCoupons() {
        ASSERT_TRUE(top<RunGameAwardVC>());
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tapAt(kGoodsEntry).ok());
        ASSERT_TRUE(waitForTop<RunGameCouponVC>());
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
    void backToPrizes() {
        ASSERT_TRUE(goBack(finger(), *stack()));
        ASSERT_TRUE(top<RunGameAwardVC>());
        finger().settle();
    }
};

TEST_F(PrizeCoupons, ARefusedListIsToldNeverAsNoCouponsAndTheEntryTappedAgainBuildsIt) {
    showApp();
    openByName("ShareBeansMainVC", {});
    ASSERT_TRUE(waitForAnswers(*server));
    for (std::string_view step : {"去抽奖,赢取丰厚大奖", "我的奖品"}) {
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(tapThrough(finger(), {step})) << step;
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
    ASSERT_TRUE(waitForTop<RunGameAwardVC>());
    RefusedRoad road;
    // The goods entry names its own address for its coupons.
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerPathOnce("coupons/kv/list.json", std::move(answer));
    };
    road.open = [&] { openCoupons(); };
    road.retry = [&] {
        backToPrizes();
        openCoupons();
    };
    road.leave = [&] { backToPrizes(); };
    walkRefusals(finger(), road);
}

}  // namespace
}  // namespace kv::test
