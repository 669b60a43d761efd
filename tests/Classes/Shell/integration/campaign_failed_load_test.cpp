// The campaign as a member opens it from the personal centre's banner: by
// its id alone, so the page knows no count of donors until the service tells
// it. Its first answer refused (with words, without words, the connection
// dropped), the page tells the failure and never a count of nothing; the
// failure closes the page, and the picture tapped again once the service
// answers builds the page as the first tap did.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../../../support/FingerBack.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CycleScrollView.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBar.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"

namespace kv::test {
namespace {

// A count the page draws, right or wrong: digits before a measure word.
std::vector<std::string> countsDrawn(const Driver& driver) {
    static const std::regex count("[0-9]+\\s*(人|条)");
    std::vector<std::string> found;
    for (const std::string& text : driver.readTexts())
        if (std::regex_search(text, count)) found.push_back(text);
    std::sort(found.begin(), found.end());
    return found;
}

class CampaignFromTheBanner : public SandboxAppTest {
  protected:
    std::shared_ptr<NavigationController> tabStack(std::size_t tab) {
        return std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->viewControllers()[tab]);
    }
    // On the tab, the member swipes its banner to the picture and taps it.
    void tapPicture(std::size_t tab, long picture) {
        auto stack = tabStack(tab);
        ASSERT_TRUE(stack);
        if (AppDelegate::shared()->tab()->selectedIndex() != tab) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(finger().tap(*AppDelegate::shared()->tab()->tabBar()->buttons()[tab]).ok());
        }
        // The page asks for its pictures as it shows: the banner is the one they built.
        ASSERT_TRUE(finger().waitUntil([&] { return stack->viewControllers().size() == 1; }));
        test::waitForAnswers(*server);
        finger().settle();
        std::shared_ptr<CycleScrollView> banner;
        for (const auto& v : finger().findAll([&](const View& view) {
                 return dynamic_cast<const CycleScrollView*>(&view) &&
                        view.isDescendantOf(stack->topViewController()->view().get()) && finger().canTakeFinger(view).ok();
             }))
            if (!banner) banner = std::static_pointer_cast<CycleScrollView>(v);
        ASSERT_TRUE(banner) << "tab " << tab << " shows no banner a finger reaches";
        for (int swipes = 0; banner->currentPageIndex != picture && swipes < 6; ++swipes) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(finger().drag(*banner, {-200, 0}, 800).ok());
            finger().settle();
        }
        ASSERT_EQ(banner->currentPageIndex, picture) << "the swipes never showed picture " << picture;
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(finger().tap(*banner).ok());
        ASSERT_TRUE(finger().waitUntil([&] { return stack->viewControllers().size() == 2; }))
            << "the picture opened nothing";
        test::waitForAnswers(*server);
        finger().settle();
    }
};

// The personal centre's third picture opens the sample campaign.
inline constexpr std::size_t kCentreTab = 3;
inline constexpr long kCampaignPicture = 2;

TEST_F(CampaignFromTheBanner, AFailedFirstAnswerTellsNoCountAndTheNextTapBuildsThePageWhole) {
    showApp();
    tapPicture(kCentreTab, kCampaignPicture);
    ASSERT_TRUE(finger().showsText("已有10人参与捐助活动:")) << ::testing::PrintToString(finger().readTexts());
    const auto firstCounts = countsDrawn(finger());
    const auto firstTexts = finger().readTexts();
    struct Refusal {
        const char* name;
        ScriptedAnswer answer;
    };
    for (const Refusal& refusal : {Refusal{"refused with words", ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了")},
                                   Refusal{"refused without words", ScriptedAnswer::envelope(Value::dictionary(), 0, "")},
                                   Refusal{"the connection dropped", ScriptedAnswer::drop()}}) {
        SCOPED_TRACE(refusal.name);
        // Back on the centre by the drawn back button, then the picture again, refused.
        ASSERT_TRUE(goBack(finger(), *tabStack(kCentreTab)));
        server->answerWhere(ApiType::CampaignDetail, {{"requestId", "88"}}, refusal.answer);
        tapPicture(kCentreTab, kCampaignPicture);
        ASSERT_TRUE(finger().waitUntil([] { return driving::topAlert() != nullptr; })) << "the failure is told";
        EXPECT_EQ(countsDrawn(finger()), std::vector<std::string>{}) << "as the failure is told";
        ASSERT_TRUE(driving::pressAlertButton(finger(), "好").ok());
        ASSERT_TRUE(finger().waitUntil([&] { return tabStack(kCentreTab)->viewControllers().size() == 1; }))
            << "the failure closes the page";
        finger().settle();
        // The service back: the same picture builds the page as the first tap did.
        tapPicture(kCentreTab, kCampaignPicture);
        EXPECT_EQ(countsDrawn(finger()), firstCounts);
        EXPECT_EQ(finger().readTexts(), firstTexts);
    }
}

}  // namespace
}  // namespace kv::test
