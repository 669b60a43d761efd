// The template-activity form's way back through the navigation stack: the
// lowest share detail (reloaded), DIY activity detail (reloaded) or member
// home page wins, else the root; and its bar buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ComonWebViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "ui/BarButtonItem.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

namespace kv {
namespace {

// The page classes below write the name of each reload here, in call order. It is shared by the
// whole file, because the pages are made inside the tests, and it outlives a single test, so it
// has to be cleared before each use.
std::vector<std::string> reloads;

// Stands in for a share detail page. Its three refresh methods only note their names, so the list
// shows which were asked for and in what order, with nothing loaded.
class ShareDetail : public MoreDonationDetailViewController {
  public:
    // The detail also reloads whenever it appears; this one does not, so the
    // reloads counted are the web page's own request.
    void viewWillAppear(bool animated) override { ViewController::viewWillAppear(animated); }

  protected:
    void refreshItemInfo() override { reloads.push_back("info"); }
    void refreshComments() override { reloads.push_back("comments"); }
    void refreshUsers() override { reloads.push_back("users"); }
};

// Notes its reloads in the same way, but its first load is not held back. Loading its view can add
// names too, so a test that counts the reloads after a return has to load the view and clear the
// list first.
class DiyDetail : public UserDIYActivityDetailVC {
  protected:
    void reloadImages() override { reloads.push_back("images"); }
    void refreshView() override { reloads.push_back("view"); }
    void requestDataSource() override { reloads.push_back("data"); }
};

class WebBackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Names left by an earlier test would otherwise be counted in this one.
        reloads.clear();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
    }
    // Builds the stack (the form on top) and goes back.
    std::shared_ptr<ViewController> goBackFrom(std::vector<std::shared_ptr<ViewController>> below) {
        // The list must hold at least one controller, as its first entry becomes the root. It is
        // passed by value, so adding the form does not change the caller's list.
        auto nav = NavigationController::initWithRootViewController(below.front());
        window->setRootViewController(nav);
        auto form = std::make_shared<ActivitysReleaseToHtmlVC>();
        below.push_back(form);
        nav->setViewControllers(below, false);
        driver->settle();
        // Calls the button's handler directly, so the result does not depend on where the bar
        // button is drawn.
        form->rightBarButtonGoBack();
        // Gives the pop animation time to end before the top controller is read.
        driver->advance(1);
        return nav->topViewController();
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(WebBackTest, ReturnsToTheShareDetailAndReloadsIt) {
    auto root = std::make_shared<ViewController>();
    auto detail = std::make_shared<ShareDetail>();
    auto other = std::make_shared<ViewController>();
    // The plain controller between the detail page and the form is skipped, so going back can pop
    // several pages at once.
    EXPECT_EQ(goBackFrom({root, detail, other}), detail);
    EXPECT_EQ(reloads, (std::vector<std::string>{"info", "comments", "users"}));
}

TEST_F(WebBackTest, LowestMatchWinsOverLaterOnes) {
    auto root = std::make_shared<ViewController>();
    auto detail = std::make_shared<ShareDetail>();
    auto diy = std::make_shared<DiyDetail>();
    // Both the detail and the DIY page would match. The one nearer the root wins, and the list
    // shows that the other is not reloaded.
    EXPECT_EQ(goBackFrom({root, detail, diy}), detail);
    EXPECT_EQ(reloads, (std::vector<std::string>{"info", "comments", "users"}));

    reloads.clear();
    auto home = std::make_shared<OtherUsersHomeVC>();
    auto diy2 = std::make_shared<DiyDetail>();
    EXPECT_EQ(goBackFrom({std::make_shared<ViewController>(), home, diy2}), home);
    // A member home page is returned to without any reload, and the DIY page popped from above it
    // must not reload either.
    EXPECT_TRUE(reloads.empty());

    auto diy3 = std::make_shared<DiyDetail>();
    // The page was shown before the web page covered it: its first load is done.
    (void)diy3->view();
    // Has to come after the view is loaded and before going back, so that only the reloads asked
    // for by the form remain.
    reloads.clear();
    EXPECT_EQ(goBackFrom({std::make_shared<ViewController>(), diy3, std::make_shared<OtherUsersHomeVC>()}),
              diy3);
    EXPECT_EQ(reloads, (std::vector<std::string>{"images", "view", "data"}));
}

TEST_F(WebBackTest, NoMatchReturnsToTheRoot) {
    auto root = std::make_shared<ViewController>();
    // The plain controller directly below the form does not count as a match, so the stack goes
    // all the way down to its root.
    EXPECT_EQ(goBackFrom({root, std::make_shared<ViewController>()}), root);
}

TEST_F(WebBackTest, BarButtonsKeepGivenRightOnesAndAlwaysSetTheCancelPair) {
    auto form = std::make_shared<ActivitysReleaseToHtmlVC>();
    auto given = std::make_shared<BarButtonItem>();
    // Set before the view is loaded, because loading is when the form fills in its own bar
    // buttons.
    form->navigationItem()->setRightBarButtonItems({given});
    form->view();  // loads
    EXPECT_EQ(form->title(), "完善资料");
    ASSERT_EQ(form->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(form->navigationItem()->rightBarButtonItems()[0], given);
    // The left pair is put in even when the right buttons were supplied.
    EXPECT_EQ(form->navigationItem()->leftBarButtonItems().size(), 2u);

    auto fresh = std::make_shared<ActivitysReleaseToHtmlVC>();
    fresh->view();
    // With nothing supplied, the form adds two right buttons of its own.
    EXPECT_EQ(fresh->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_EQ(fresh->navigationItem()->leftBarButtonItems().size(), 2u);
}

}  // namespace
}  // namespace kv
