// A share's classic detail as a member opens it: 首页, the drawer's 爱在当下,
// the discovery page's first banner (阿梅's bicycle). Its load refused three
// ways, the alert says so and nothing of a share stands under it that the
// service never sent (the heart's 0, 地址保密); the alert's 好 closes the
// page, and the banner tapped again once the service answers builds the
// detail as the first tap did.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CycleScrollView.h"
#include "Home/DiscoveryViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ui/AlertDriving.h"

namespace kv::test {
namespace {

class ShareDetailFromTheBanner : public SandboxAppTest {
  protected:
    // From the discovery page (reached by the drawer the first time), the
    // first banner tapped where a finger lands, left of and below its centre.
    void openShare() {
        if (!top<DiscoveryViewController>()) {
            tapDrawerRow("爱在当下");
            if (HasFatalFailure()) return;
            ASSERT_TRUE(waitForTop<DiscoveryViewController>());
            answersLanded();
        }
        auto banner = std::dynamic_pointer_cast<CycleScrollView>(finger().findByClass("CycleScrollView"));
        ASSERT_TRUE(banner) << "the discovery page shows no banner";
        for (int swipes = 0; swipes < 3 && banner->currentPageIndex != 0; ++swipes) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(finger().swipe(*banner, SwipeDirection::Right).ok());
            finger().advance(1);
        }
        ASSERT_EQ(banner->currentPageIndex, 0) << "the first banner never came";
        finger().waitSinceLastTap(Driver::kMemberPace);
        const Rect at = inWindow(*banner);
        ASSERT_TRUE(finger().tapAt({at.minX() + at.width() * 0.3, at.minY() + at.height() * 0.6}).ok());
        ASSERT_TRUE(waitForTop<MoreDonationDetailViewController>()) << "the banner opened no share detail";
        answersLanded();
    }
    // The texts drawn inside the detail's own page (its alert aside), sorted.
    std::vector<std::string> drawnOnTheDetail() {
        std::vector<std::string> texts;
        auto detail = top<MoreDonationDetailViewController>();
        if (!detail) return texts;
        for (const ScreenText& text : finger().visibleTexts())
            if (text.view->isDescendantOf(detail->view().get())) texts.push_back(text.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(ShareDetailFromTheBanner, ARefusedDetailShowsNoHeartCountUnderItsAlertAndTheNextTapBuildsItWhole) {
    showApp();
    std::vector<std::string> success;
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerWhere(ApiType::DonationDetail, {{"id", "2001"}}, std::move(answer));
    };
    road.open = [&] {
        openShare();
        if (success.empty() && !driving::topAlert()) {
            ASSERT_TRUE(finger().showsText("九成新儿童自行车")) << "the banner opened another share";
            tipsGone(finger());
            success = drawnOnTheDetail();
        }
    };
    road.judgeRefused = [&] {
        ASSERT_TRUE(driving::topAlert()) << "the refusal is told by the alert, which stays until 好";
        // Under the alert the page stands: it draws nothing the share's
        // first success did not draw (a heart's count, 地址保密).
        std::vector<std::string> extra;
        const auto refused = drawnOnTheDetail();
        std::set_difference(refused.begin(), refused.end(), success.begin(), success.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(extra, std::vector<std::string>{}) << "drawn under the alert, never sent";
    };
    road.retry = [&] {
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driving::pressAlertButton(finger(), "好").ok());
        ASSERT_TRUE(finger().waitUntil([&] { return top<DiscoveryViewController>() != nullptr; }))
            << "the alert's 好 left the page standing";
        finger().settle();
        openShare();
        EXPECT_FALSE(driving::topAlert()) << "the service answered, yet an alert stands";
    };
    road.leave = [&] {
        auto shown = shownStack();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(goBack(finger(), *shown));
    };
    walkRefusals(finger(), road);
    EXPECT_GE(server->requestsWhere(ApiType::DonationDetail, {{"id", "2001"}}).size(), 7u);
}

}  // namespace
}  // namespace kv::test
