// The sale share detail against the loopback service: the gallery with the
// overlay folding as the first photo slides out, the smaller action list
// whose disabled state entry only closes, no "more" button for a stamped
// share without social apps, praise failures as an alert, the owner's avatar.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "ui/TapDriving.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "ItemDetail/SellShareVC.h"
#include "Items/DonationModel.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// Puts a pushed SellShareVC through scripted service answers and checks what its overlay, action
// list, stamp and praise button do. Each test starts with open, which scripts the detail answer,
// pushes the screen and returns once the load has landed, so the checks read a filled screen.
// Answers for later requests, such as a praise, are scripted after open and before the tap that
// sends them. The screen member links open, the test body and TearDown, which lets it go before
// the base fixture is taken down.
class SaleDetail : public itemdetail_test::DetailFixture {
  protected:
    // The social apps are taken away after the base set-up and before a test can call open,
    // because the screen's right bar button depends on them.
    void SetUp() override {
        DetailFixture::SetUp();
        withoutSocialApps();
    }
    // The pop-up container is shared by the whole process, so an action list left open here would
    // still be showing when the next test starts.
    void TearDown() override {
        screen.reset();
        PopupContainer::shared()->hide(false);
        DetailFixture::TearDown();
    }
    // The donation type is set here, over whatever the caller passed; the caller's other fields go
    // into the answer as they are. It returns void because the ASSERT_ macros need that.
    void open(Share s) {
        s.donationType = "8";
        auto answer = detail(s);
        Value photos = Value::array();
        // The three entries are the same picture: the tests need three pages to slide through, not
        // three different photos.
        for (int i = 0; i < 3; ++i) photos.append(api.baseUrl() + "pictures/items/2001_1.png");
        Value info = answer["shareInfo"];
        info.set("imgs", photos);
        answer.set("shareInfo", info);
        api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(answer));
        // Counted before the screen exists, so the baseline handed to oneLoadLanded leaves out
        // this screen's own request.
        const auto before = api.requestsOfType(ApiType::ShareDetail).size();
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        screen = SellShareVC::initWithItemModel(share);
        push(screen);
        ASSERT_TRUE(until([&] { return screen->isrequestFinist; }));
        ASSERT_TRUE(oneLoadLanded(before));
    }

    std::shared_ptr<SellShareVC> screen;
};

TEST_F(SaleDetail, TheOverlayFoldsAsTheFirstPhotoSlidesOut) {
    open({});
    const Rect whole = screen->overlay()->frame();
    ASSERT_GT(whole.size.height, 0);
    // 160 is half of a 320 wide page, so half of the overlay stays. Its top edge moves down by the
    // lost half and its bottom edge stays where it was: a height of 80 would become 40 with minY
    // 40 lower.
    screen->galleryScrolled(160);
    EXPECT_DOUBLE_EQ(screen->overlay()->frame().size.height, whole.size.height / 2);
    EXPECT_DOUBLE_EQ(screen->overlay()->frame().minY(), whole.minY() + whole.size.height / 2);
    // 500 is more than one page of 320, where the same sum would give a negative height (1 -
    // 500/320). The overlay keeps its last height, here the half from the step before.
    screen->galleryScrolled(500);
    EXPECT_DOUBLE_EQ(screen->overlay()->frame().size.height, whole.size.height / 2) << "past the second photo: kept";
    screen->galleryScrolled(0);
    EXPECT_DOUBLE_EQ(screen->overlay()->frame().size.height, whole.size.height);
    EXPECT_DOUBLE_EQ(screen->gallery()->contentSize().width, 3 * 320);
    shot("sale-detail");
    ASSERT_TRUE(driver->swipe(*screen->gallery(), SwipeDirection::Left).ok());
    // The swipe must rest on exactly one page, offset 320, where the folded part is 320/320 and no
    // height is left.
    ASSERT_TRUE(afterClock([&] { return screen->gallery()->contentOffset().x == 320; }, 3))
        << screen->gallery()->contentOffset().x;
    EXPECT_DOUBLE_EQ(screen->overlay()->frame().size.height, 0) << "folded away on the second photo";
}

TEST_F(SaleDetail, ADisabledStateEntryOnlyClosesTheList) {
    Share full;
    full.applyNum = "3";
    open(full);
    ASSERT_TRUE(driver->tap(*driving::rightBarControl(*screen->navigationItem())).ok());
    driver->settle();
    // The size is asserted first because the next line reads entry 0. With no social apps the
    // state entry is the only one.
    ASSERT_EQ(screen->popoverEntries().size(), 1u);
    EXPECT_EQ(screen->popoverEntries()[0].title, "超过人数上限");
    ASSERT_TRUE(driver->tap("超过人数上限").ok());
    driver->settle();
    EXPECT_FALSE(PopupContainer::shared()->isShowing()) << "no apply card for a full share";
}

// It takes both the stamp of state "2" and the missing social apps: the unstamped share in the
// test above still has a right bar button to tap.
TEST_F(SaleDetail, AStampedShareWithoutSocialAppsHasNoMoreButton) {
    Share ended;
    ended.state = "2";
    open(ended);
    EXPECT_FALSE(screen->stampView()->isHidden());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
}

TEST_F(SaleDetail, PraiseFailsWithAnAlertAndTheOwnerDoesNotOpenHisOwnPage) {
    Share own;
    // "10001" is the signed-in member, which makes the share his own.
    own.owner = "10001";
    open(own);
    api.answer(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary(), 0, "操作太频繁"));
    ASSERT_TRUE(driver->tap(*screen->praiseButton()).ok());
    ASSERT_TRUE(until([&] { return !NetController::shownAlerts().empty(); }));
    EXPECT_EQ(NetController::shownAlerts().back().message, "操作太频繁");
    EXPECT_TRUE(screen->praiseButton()->isEnabled());
    const auto depth = navigation->viewControllers().size();
    auto seller = driver->findByAccessibilityLabel("卖家");
    ASSERT_TRUE(seller);
    ASSERT_TRUE(driver->tap(*seller).ok());
    // The condition is never true, so a full second passes and a page pushed late would still be
    // counted in the depth.
    afterClock([] { return false; }, 1);
    EXPECT_EQ(navigation->viewControllers().size(), depth);
}

// A praise starts the heart at the praise button: it rises and fades in 1.2 s
// of the clock, then goes; the count goes up once the service took it.
TEST_F(SaleDetail, APraiseRaisesTheHeartFromTheButton) {
    open({});
    api.answer(ApiType::Praise, ScriptedAnswer::envelope());
    // Looks only at the direct subviews of the screen's root view, where the heart is added, and
    // collects them so that a second heart would show in the count.
    const auto hearts = [&] {
        std::vector<std::shared_ptr<View>> found;
        for (const auto& part : screen->view()->subviews())
            if (part->accessibilityLabel() == "haveSupport") found.push_back(part);
        return found;
    };
    ASSERT_TRUE(hearts().empty());
    ASSERT_TRUE(driver->tap(*screen->praiseButton()).ok());
    // Read straight after the tap, before the wait for the request, so the heart has to start with
    // the tap itself.
    const auto shown = hearts();
    ASSERT_EQ(shown.size(), 1u);
    // The heart's centre is in the root view's coordinates, so the button's bounds are converted
    // to the same ones before the two are compared.
    const Rect button = screen->praiseButton()->convertRectTo(screen->praiseButton()->bounds(), screen->view().get());
    EXPECT_NEAR(shown[0]->center().x, button.midX(), 1);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::Praise).size() == 1; }));
    ASSERT_TRUE(afterClock([&] { return hearts().empty(); }, 2)) << "gone after its rise";
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).size(), 1u);
}

}  // namespace
}  // namespace kv
