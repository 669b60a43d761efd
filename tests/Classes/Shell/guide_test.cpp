// The guide pages: paging by finger, closing by the start button or by a drag
// past the last page, what closing tells the rest of the app, and the
// pictures chosen for the screen's height.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/CUserInfoDTO.h"
#include "Shell/WelComeViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/ListDriving.h"
#include "ui/PageControl.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Presents the guide over a bare root controller in a new window, works it with simulated swipes,
// drags and taps, and checks page offsets, the indicator, the notifications posted on closing and
// the stored first-login key. A test has to call present() first, since pages() and guideShown()
// read the guide and root it sets. listen() fills posted and objects side by side, one entry in
// each per notification. Tests that loop over a table of screens or closings present a fresh guide
// for each row and end the row with TearDown().
class GuideTest : public testing::Test {
  protected:
    void present(std::shared_ptr<WelComeViewController> controller) {
        guide = std::move(controller);
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        ASSERT_TRUE(root->presentViewController(guide, false));
        driver->runUntilIdle();
    }
    // Table tests call this by hand after each row and the framework calls it once more at the
    // end, so it has to bear being run twice. The screen reset undoes the size that the picture
    // test sets.
    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        Screen::resetForTests();
    }
    // Both names share one pair of lists, so posted keeps the order across the two notifications,
    // not merely within each.
    void listen() {
        for (const char* name : {"showChooseView", "refrashLeftSideView"}) {
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
                    posted.push_back(n.name);
                    objects.push_back(n.object);
                }));
        }
    }
    ScrollView& pages() { return *guide->mainScorllView(); }
    bool guideShown() const { return root->presentedViewController() != nullptr; }

    std::shared_ptr<WelComeViewController> guide;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::vector<ObserverToken> tokens;
    std::vector<std::string> posted;
    std::vector<const void*> objects;
};

TEST_F(GuideTest, PagesFollowTheFingerAndTheIndicatorFollowsThePages) {
    present(WelComeViewController::init());
    auto indicator = guide->pageControl();
    ASSERT_NE(indicator, nullptr);
    // The indicator floats on the window, above the presented pages.
    EXPECT_EQ(indicator->superview(), window.get());

    struct Step {
        int direction;
        long page;
    };
    // The rows form one chain, each starting where the one before it stopped: 0 to 1, to 2, back
    // to 1, then 0. With 320-point pages, page 2 rests at offset 640.
    for (const Step& step : std::vector<Step>{{+1, 1}, {+1, 2}, {-1, 1}, {-1, 0}}) {
        EXPECT_EQ(swipePage(pages(), step.direction), step.page);
        EXPECT_EQ(indicator->currentPage(), step.page);
        EXPECT_DOUBLE_EQ(pages().contentOffset().x, 320.0 * step.page);
    }
    EXPECT_TRUE(guideShown());
    EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/guide_first_page.png").ok());
}

TEST_F(GuideTest, TheIndicatorTurnsThePages) {
    present(WelComeViewController::init());
    auto indicator = guide->pageControl();
    indicator->setCurrentPage(2);
    indicator->sendActionsForControlEvents(ControlEvents::ValueChanged);
    settleScrolling(pages());
    EXPECT_DOUBLE_EQ(pages().contentOffset().x, 640);
}

TEST_F(GuideTest, TheStartButtonSitsOnTheLastPage) {
    present(WelComeViewController::init());
    auto button = guide->startButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(ControlState::Normal).value_or(""), "开始体验");
    // Content coordinates: two pages of 320 plus half of the third, 640 + 160. From the first page
    // that lies outside the 320-point window, so the button shows only after both swipes.
    EXPECT_DOUBLE_EQ(button->center().x, 800);
    EXPECT_DOUBLE_EQ(button->center().y, 568 - 125);
    EXPECT_FALSE(driver->isVisible(*button));
    swipePage(pages(), +1);
    swipePage(pages(), +1);
    EXPECT_TRUE(driver->isVisible(*button));
    EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/guide_last_page.png").ok());
}

// A release far enough past the last page closes the guide; a short
// overshoot springs back.
TEST_F(GuideTest, DraggingPastTheLastPageClosesOnlyWhenFarEnough) {
    struct Case {
        double drag;
        bool closes;
    };
    // The last page rests at 640, and a release should close the guide only past 690, 50 points
    // further. The 90-point drag must leave it open, so the content has to lag behind the finger:
    // moving one to one it would reach 730.
    for (const Case& c : std::vector<Case>{{30, false}, {90, false}, {160, true}, {300, true}}) {
        SCOPED_TRACE(c.drag);
        present(WelComeViewController::init());
        swipePage(pages(), +1);
        swipePage(pages(), +1);
        double released = 0;
        // Sits between the scroll view and the guide and hands on these two callbacks alone; if
        // the guide comes to rely on another, it must be forwarded here too. The offset is noted
        // before the call is passed on, so nothing the guide does in response can alter it.
        struct Spy : ScrollViewDelegate {
            ScrollViewDelegate* inner;
            double* at;
            void scrollViewDidScroll(ScrollView& s) override { inner->scrollViewDidScroll(s); }
            void scrollViewWillBeginDecelerating(ScrollView& s) override {
                *at = s.contentOffset().x;
                inner->scrollViewWillBeginDecelerating(s);
            }
        } spy;
        spy.inner = guide.get();
        spy.at = &released;
        pages().setDelegate(&spy);
        ASSERT_TRUE(dragScrollView(pages(), {-c.drag, 0}, {-200, 0}));
        RunLoop::main().advance(1);
        // The spy dies with this iteration while an open guide is still on screen, so the guide
        // becomes the delegate again before that.
        if (!c.closes) pages().setDelegate(guide.get());
        EXPECT_EQ(released > 690, c.closes) << released;
        EXPECT_EQ(!guideShown(), c.closes);
        EXPECT_EQ(guide->pageControl() == nullptr, c.closes);
        TearDown();
    }
}

TEST_F(GuideTest, ClosingTellsTheAppInOrder) {
    struct Case {
        const char* name;
        // The flag runs against its name: the two launch rows set it false, while the row that
        // sets it true expects no post and no stored key.
        bool isFirstLoad;
        bool channelToChoose;
        std::vector<std::string> posts;
        bool storesFirstLogin;
    };
    const std::vector<Case> cases = {
        {"first launch, no channel yet", false, true, {"showChooseView", "refrashLeftSideView"}, true},
        {"first launch, channel chosen", false, false, {}, true},
        {"from the about page", true, true, {}, false},
    };
    auto session = CUserInfoDTO::init();
    if (!session) session = CUserInfoDTO::instance();
    ASSERT_NE(session, nullptr);
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        objects.clear();
        (void)UserDefaults::standard()->removeObjectForKey("newUserFirstLoginKey");
        session->setChannelState(c.channelToChoose);
        auto controller = WelComeViewController::init();
        controller->isFirstLoad = c.isFirstLoad;
        present(controller);
        swipePage(pages(), +1);
        swipePage(pages(), +1);
        ASSERT_TRUE(driver->tap("开始体验").ok());
        driver->runUntilIdle();
        EXPECT_FALSE(guideShown());
        EXPECT_EQ(posted, c.posts);
        for (const void* object : objects) EXPECT_EQ(object, guide.get());
        EXPECT_EQ(UserDefaults::standard()->objectForKey("newUserFirstLoginKey").isNilOrNull(),
                  !c.storesFirstLogin);
        if (c.storesFirstLogin) {
            EXPECT_TRUE(UserDefaults::standard()->boolForKey("newUserFirstLoginKey"));
        }
        // The indicator left the window with the guide.
        EXPECT_TRUE(window->overlays().empty());
        TearDown();
    }
}

TEST_F(GuideTest, TheStartButtonAndADragCloseOnce) {
    auto session = CUserInfoDTO::init();
    if (!session) session = CUserInfoDTO::instance();
    session->setChannelState(true);
    listen();
    present(WelComeViewController::init());
    // Two closes in a row before the loop is run, both through the button's action. With no
    // channel chosen one close posts two notifications, so a total of 2 means the second call
    // added nothing; 4 would mean it closed again.
    guide->startBtnAction();
    guide->startBtnAction();
    driver->runUntilIdle();
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(GuideTest, AGivenTitleNamesTheStartButton) {
    auto controller = WelComeViewController::init();
    controller->buttonTitle = "进入分享";
    present(controller);
    swipePage(pages(), +1);
    swipePage(pages(), +1);
    EXPECT_TRUE(driver->showsText("进入分享"));
    EXPECT_FALSE(driver->showsText("开始体验"));
}

TEST_F(GuideTest, PicturesFitTheScreenHeight) {
    struct Case {
        double height;
        std::vector<std::string> names;
        double buttonY;
        // The top of the indicator as first laid out, not its centre: 568 - 100 leads to a centre
        // of 492, and 480 - 50 to one of 454.
        double indicatorY;
    };
    const std::vector<Case> cases = {
        {568, {"welcome_page_1-568h", "welcome_page_2-568h", "welcome_page_3-568h"}, 568 - 125, 568 - 100},
        {480, {"welcome_page_1", "welcome_page_2", "welcome_page_3"}, 480 - 82, 480 - 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // The size has to be in place before the guide is created and presented, because pictures
        // and positions follow from the height.
        Screen::setSize({320, c.height});
        present(WelComeViewController::init());
        std::vector<ImagePtr> shown;
        for (const auto& sub : pages().subviews()) {
            if (auto picture = std::dynamic_pointer_cast<ImageView>(sub)) shown.push_back(picture->image());
        }
        ASSERT_EQ(shown.size(), c.names.size());
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            EXPECT_EQ(WelComeViewController::pictureName(static_cast<int>(k) + 1, c.height), c.names[k]);
            // Two null images would compare equal in the next check, so null is ruled out first.
            ASSERT_NE(shown[k], nullptr);
            EXPECT_EQ(shown[k], Image::named(c.names[k]));
        }
        EXPECT_DOUBLE_EQ(guide->startButton()->center().y, c.buttonY);
        // 48 points high before the bounds shrank to 10 around the same centre.
        EXPECT_DOUBLE_EQ(guide->pageControl()->center().y, c.indicatorY + 24);
        if (c.height == 480) {
            EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/guide_480.png").ok());
        }
        TearDown();
    }
}

}  // namespace
}  // namespace kv
