// The bidders of the member's own ended auction as he reaches them: 首页, the
// drawer's 闲置好物, the 竞拍 type, the camera's row, its 出豆竞拍 button. Their
// first page refused three ways, the failure is told and no red band stands
// at the list's head without its 分享者预期豆值; a pull-down that the service
// answers draws the list, band and bids, as the first opening did.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Rewards/AuctionSupplyUserListViewController.h"
#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv::test {
namespace {

inline constexpr const char* kCamera = "胶片相机 海鸥DF-1";

class EndedAuctionBidders : public SandboxAppTest {
  protected:
    // The app's day is the service's: the auction the service says ended a
    // day ago has ended on the phone too. Errors reach the screen as the
    // app's launch has them do.
    void SetUp() override {
        SandboxAppTest::SetUp();
        RunLoop::main().useManualClock(static_cast<double>(std::time(nullptr)));
        NetController::presentAlertsOnScreen();
    }
    void TearDown() override {
        NetController::setAlertPresenter({});
        SandboxAppTest::TearDown();
    }
    void tapAtPace(const View& view) {
        finger().waitSinceLastTap(Driver::kMemberPace);
        const Rect at = inWindow(view);
        // Where a finger lands: right of and above the centre.
        ASSERT_TRUE(finger().tapAt({at.midX() + at.width() * 0.2, at.midY() - at.height() * 0.2}).ok());
    }
    // The channel row whose title names the camera, once a finger can take it.
    std::shared_ptr<View> cameraRow() {
        for (const ScreenText& text : finger().visibleTexts()) {
            if (text.text.find(kCamera) == std::string::npos) continue;
            for (View* v = text.view.get(); v; v = v->superview())
                if (auto* row = dynamic_cast<TableViewCell*>(v))
                    if (finger().canTakeFinger(*row).ok()) return row->shared_from_this();
        }
        return nullptr;
    }
    // From the share's detail (reached from the channel's auctions the first
    // time), its 出豆竞拍 button.
    void openBidders() {
        if (!top<moreShareDetailViewController>()) {
            tapDrawerRow("闲置好物");
            if (HasFatalFailure()) return;
            auto types = finger().findByAccessibilityLabel("分类");
            ASSERT_TRUE(types) << "no type button";
            tapAtPace(*types);
            finger().settle();
            finger().waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(finger().tap("竞拍").ok());
            answersLanded();
            auto table = std::dynamic_pointer_cast<TableView>(finger().findByClass("TableView"));
            for (int drags = 0; drags < 4 && !cameraRow() && table; ++drags) {
                finger().waitSinceLastTap(Driver::kMemberPace);
                ASSERT_TRUE(finger().drag(*table, {0, -200}, 600).ok());
                finger().settle();
            }
            auto row = cameraRow();
            ASSERT_TRUE(row) << "the auctions list no camera";
            tapAtPace(*row);
            ASSERT_TRUE(waitForTop<moreShareDetailViewController>()) << "the row opened no share detail";
            answersLanded();
        }
        auto detail = top<moreShareDetailViewController>();
        ASSERT_TRUE(detail);
        ASSERT_TRUE(finger().waitForTouchable("出豆竞拍 3人"));
        tapAtPace(*detail->applicantsButton());
        ASSERT_TRUE(waitForTop<AuctionSupplyUserListViewController>()) << "出豆竞拍 opened no bidders";
        answersLanded();
    }
    // Whether the head of the bidders' list is drawn red, as the band draws
    // it: most of a line of pixels a few points under the list's top edge.
    bool redBandDrawn() {
        auto bidders = top<AuctionSupplyUserListViewController>();
        const auto shot = finger().snapshot();
        if (!bidders || !shot) return false;
        const Bitmap& picture = shot->uprightBitmap();
        const double scale = shot->scale();
        const Rect list = inWindow(*bidders->supplyTableView);
        const int y = static_cast<int>((list.minY() + 8) * scale);
        int red = 0, all = 0;
        for (int x = static_cast<int>((list.minX() + 10) * scale);
             x < static_cast<int>((list.maxX() - 10) * scale); ++x) {
            const Rgba8 c = picture.colorAt(x, y);
            ++all;
            if (c.r > c.g + 60 && c.r > c.b + 60) ++red;
        }
        return all > 0 && red * 2 > all;
    }
};

TEST_F(EndedAuctionBidders, ARefusedFirstPageLeavesNoEmptyBandAndAPullBuildsTheList) {
    showApp();
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) {
        server->answerWhere(ApiType::AuctionBids, {{"id", "3110"}, {"sPage", "1"}}, std::move(answer));
    };
    road.open = [&] { openBidders(); };
    road.judgeRefused = [&] {
        EXPECT_FALSE(redBandDrawn() && !finger().showsText("分享者预期豆值 60"))
            << "the band stands at the list's head without its value";
        EXPECT_FALSE(finger().showsText("分享者预期豆值")) << "a value the service never sent";
    };
    road.retry = [&] {
        finger().waitSinceLastTap(Driver::kMemberPace);
        if (driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButton(finger(), "确定").ok());
        }
        finger().settle();
        auto bidders = top<AuctionSupplyUserListViewController>();
        ASSERT_TRUE(bidders) << "the failure closed the bidders";
        finger().waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(pullList(finger(), *bidders->supplyTableView, false));
        answersLanded();
        EXPECT_TRUE(redBandDrawn()) << "the band came not back with the bids";
    };
    road.leave = [&] {
        auto shown = shownStack();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(goBack(finger(), *shown));
    };
    // The first opening draws the band with its value over the bids.
    openBidders();
    ASSERT_TRUE(finger().showsText("分享者预期豆值 60")) << ::testing::PrintToString(finger().readTexts());
    ASSERT_TRUE(redBandDrawn());
    road.leave();
    walkRefusals(finger(), road);
    EXPECT_GE(server->requestsWhere(ApiType::AuctionBids, {{"id", "3110"}}).size(), 8u);
}

}  // namespace
}  // namespace kv::test
