// The sliding share panel: the first toggle brings the panel down from above
// the host with its background and white captions and lays a strip over the
// top; a tap on the strip or a second toggle sends it back up; a third toggle
// shows the same panel again.
#include <gtest/gtest.h>

#include <memory>

#include "../../support/TestEnvironment.h"
#include "Shell/SharePackage.h"
#include "Shell/ShareView.h"
#include "foundation/RunLoop.h"
#include "ui/Control.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

class SharePackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        window = std::make_shared<Window>(Screen::bounds());
        screen = std::make_shared<ViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
        package = SharePackage::initWithTitle("标题", "内容", nullptr, "http://k.example/s");
    }
    void TearDown() override {
        package.reset();
        driver.reset();
        window->setRootViewController(nullptr);
    }
    void slide() {
        driver->advance(SharePackage::kSlideSeconds);
        driver->settle();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> screen;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<SharePackage> package;
};

TEST_F(SharePackageTest, TogglesThePanelInAndOutWithTheStripOverTheTop) {
    View& host = *screen->view();
    package->shareInfoForView(host);
    ASSERT_TRUE(package->shareView);
    ASSERT_TRUE(package->control);
    EXPECT_TRUE(package->isShowView);
    slide();
    auto panel = package->shareView;
    EXPECT_EQ(panel->frame(), Rect(13, 0, 294, 100));
    EXPECT_EQ(panel->superview(), &host);
    EXPECT_EQ(panel->shareTitle, "标题");
    EXPECT_EQ(panel->shareUrl, "http://k.example/s");
    ASSERT_TRUE(panel->bgImg);
    EXPECT_FALSE(panel->bgImg->isHidden());
    ASSERT_TRUE(panel->sinaWeiboLabel);
    EXPECT_EQ(panel->sinaWeiboLabel->textColor(), Color::white());
    EXPECT_EQ(package->control->frame(), Rect(0, 0, 320, 90));
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/share_package_shown.png").ok());

    // A tap on the strip beside the panel puts it away.
    ASSERT_TRUE(driver->tapAt({5, 80}).ok());
    slide();
    EXPECT_FALSE(package->isShowView);
    EXPECT_FALSE(package->control);
    EXPECT_EQ(panel->frame(), Rect(13, -120, 294, 100));

    // Shown again: the same panel, a new strip; a second toggle hides it.
    package->shareInfoForView(host);
    slide();
    EXPECT_EQ(package->shareView, panel);
    EXPECT_EQ(panel->frame(), Rect(13, 0, 294, 100));
    ASSERT_TRUE(package->control);
    package->shareInfoForView(host);
    slide();
    EXPECT_FALSE(package->isShowView);
    EXPECT_EQ(panel->frame(), Rect(13, -120, 294, 100));
}

}  // namespace
}  // namespace kv
