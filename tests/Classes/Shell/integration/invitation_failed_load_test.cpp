// The invitation as a member opens it (个人中心, 设置, 短信邀请好友), its
// record refused three ways: the failure is told in words, and no 分享豆奖励
// stands with nothing after it; back on the settings and 短信邀请好友 again
// once the service answers, the page is the one a first opening draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Shell/AppDelegate.h"
#include "Shell/invitationFriendsVC.h"
#include "Support/MoreViewController.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"

namespace kv::test {
namespace {

class InvitationFailed : public SandboxAppTest {
  protected:
    std::shared_ptr<NavigationController> stack() {
        return std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->selectedViewController());
    }
    // The personal centre's 设置 button.
    void openSettings() {
        std::shared_ptr<View> settings;
        ASSERT_TRUE(finger().waitUntil([&] {
            for (const auto& v : finger().findAll([](const View& view) {
                     auto* button = dynamic_cast<const Button*>(&view);
                     return button && button->titleLabel()->text().find("设置") != std::string::npos;
                 }))
                if (!settings && finger().canTakeFinger(*v).ok()) settings = v;
            return settings != nullptr;
        }));
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap(*settings).ok());
        ASSERT_TRUE(waitForTop<MoreViewController>());
    }
    // On the settings, the invitation's row.
    void openInvitation() {
        ASSERT_TRUE(finger().waitForTouchable("短信邀请好友"));
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap("短信邀请好友").ok());
        auto page = waitForTop<invitationFriendsVC>();
        ASSERT_TRUE(page);
        ASSERT_TRUE(finger().waitUntil([&] { return !ProgressOverlay::overlayFor(*page->view()); }));
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
};

TEST_F(InvitationFailed, TheFailureIsToldAndTheRewardNeverStandsEmpty) {
    showApp();
    ASSERT_TRUE(finger().tap("个人中心").ok());
    finger().settle();
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerOnce(ApiType::SystemArguments, std::move(answer));
    };
    road.open = [&] {
        openSettings();
        openInvitation();
    };
    // The page asks nothing again: back on the settings and in again.
    road.retry = [&] {
        ASSERT_TRUE(goBack(finger(), *stack()));
        openInvitation();
    };
    road.leave = [&] {
        auto navigation = stack();
        ASSERT_TRUE(navigation);
        while (navigation->viewControllers().size() > 1) ASSERT_TRUE(goBack(finger(), *navigation));
        finger().settle();
    };
    road.judgeRefused = [&] {
        EXPECT_FALSE(finger().showsText("分享豆奖励")) << "the reward's caption with nothing after it";
    };
    walkRefusals(finger(), road);
}

}  // namespace
}  // namespace kv::test
