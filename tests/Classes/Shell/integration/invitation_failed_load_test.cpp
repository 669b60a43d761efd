// The invitation as a member opens it (个人中心, 设置, 短信邀请好友), its
// record refused three ways: the failure is told in words, and no 分享豆奖励
// stands with nothing after it; back and in again once the service answers,
// the page is the one a first opening draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/invitationFriendsVC.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"

namespace kv::test {
namespace {

class InvitationFailed : public SandboxAppTest, public ::testing::WithParamInterface<std::size_t> {
  protected:
    std::shared_ptr<NavigationController> stack() {
        return std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
    }
    // From the personal centre: its 设置 button, then the row.
    std::shared_ptr<invitationFriendsVC> openInvitation() {
        std::shared_ptr<View> settings;
        EXPECT_TRUE(finger().waitUntil([&] {
            for (const auto& v : finger().findAll([](const View& view) {
                     auto* button = dynamic_cast<const Button*>(&view);
                     return button && button->titleLabel()->text().find("设置") != std::string::npos;
                 }))
                if (!settings) settings = v;
            return settings != nullptr;
        }));
        if (!settings) return nullptr;
        finger().waitSinceLastTap(Driver::kMemberPace);
        EXPECT_TRUE(finger().tap(*settings).ok());
        EXPECT_TRUE(finger().waitForTouchable("短信邀请好友"));
        EXPECT_TRUE(finger().tap("短信邀请好友").ok());
        auto page = waitForTop<invitationFriendsVC>();
        if (!page) return nullptr;
        EXPECT_TRUE(finger().waitUntil([&] { return !ProgressOverlay::overlayFor(*page->view()); }));
        EXPECT_TRUE(waitForAnswers(*server));
        finger().settle();
        return page;
    }
    void backToCentre() {
        auto navigation = stack();
        ASSERT_TRUE(navigation);
        while (navigation->viewControllers().size() > 1) ASSERT_TRUE(goBack(finger(), *navigation));
        finger().settle();
    }
};

TEST_P(InvitationFailed, TheFailureIsToldAndTheRewardNeverStandsEmpty) {
    const LoadRefusal refusal = loadRefusals()[GetParam()];
    SCOPED_TRACE(refusal.name);
    showApp();
    ASSERT_TRUE(finger().tap("个人中心").ok());
    finger().settle();

    server->answerOnce(ApiType::SystemArguments, refusal.answer);
    finger().markTips();
    ASSERT_TRUE(openInvitation());
    const auto words = failureWords(refusal);
    EXPECT_TRUE(toldInWords(finger(), words));
    EXPECT_FALSE(finger().showsText("分享豆奖励")) << "the reward's caption with nothing after it";
    const auto refused = drawnTexts(finger());

    // Back, and in again: the service answers now.
    backToCentre();
    ASSERT_TRUE(openInvitation());
    RunLoop::main().advance(3);
    finger().settle();
    const auto retried = drawnTexts(finger());
    EXPECT_TRUE(finger().showsText("分享豆奖励"));
    EXPECT_EQ(madeUpTexts(refused, retried, words), std::vector<std::string>{});

    // A first opening that succeeds draws the same.
    backToCentre();
    ASSERT_TRUE(openInvitation());
    RunLoop::main().advance(3);
    finger().settle();
    EXPECT_EQ(drawnTexts(finger()), retried);
}

INSTANTIATE_TEST_SUITE_P(Refused, InvitationFailed, ::testing::Range<std::size_t>(0, 3));

}  // namespace
}  // namespace kv::test
