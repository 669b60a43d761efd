// Navigation controllers: the order of life-cycle calls through push, pop,
// pop-to-root, pop-to-controller and replacing the stack; animated
// transitions on the clock; the delegate; the bar's geometry, items, back
// button and look.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ControllerTestSupport.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

using testing::ControllerTest;
using testing::Log;
using testing::NavigationLogger;
using testing::Probe;

// Probes, the delegate and the controllers made here all write to one log, so a test can compare
// the order between life-cycle calls and delegate calls as a single sequence. take() hands back
// what was logged since the last take() and empties the log, so each comparison covers only the
// steps between two takes.
class NavigationTest : public ControllerTest {
  public:
    // The probe of a name, made on first use, logging containment too.
    std::shared_ptr<Probe> p(const std::string& name) {
        // The reference into the map makes the assignment below store the new probe. A name then
        // gives the same object until the map is cleared, which lets tests compare p("B") with
        // what the controller returns.
        auto& slot = probes[name];
        if (!slot) {
            slot = probe(name);
            // Set before the probe enters a stack, so that its first willMoveTo is logged too.
            slot->logContainment = true;
        }
        return slot;
    }
    // A navigation controller with the named stack, shown in the window, with a logging delegate.
    void showStack(const std::vector<std::string>& names) {
        // Each call builds a new controller. The delegate is set before the stack is shown, so it
        // takes part from the first screen on.
        nav = std::make_shared<NavigationController>();
        nav->setDelegate(&delegate);
        std::vector<std::shared_ptr<ViewController>> stack;
        for (const auto& n : names) stack.push_back(p(n));
        nav->setViewControllers(stack);
        show(nav);
        // Drops the calls of the set-up, so that a test starts from an empty log.
        take();
    }
    // Names run from the root to the top, in the order of viewControllers().
    std::vector<std::string> stackNames() const {
        std::vector<std::string> out;
        for (auto& c : nav->viewControllers()) out.push_back(testing::nameOf(c.get()));
        return out;
    }

    // Holding the probes here keeps popped controllers alive, so their last calls and their views
    // can still be checked after the stack has let them go.
    std::map<std::string, std::shared_ptr<Probe>> probes;
    NavigationLogger delegate{&log};
    std::shared_ptr<NavigationController> nav;
};

// --- Life-cycle order -------------------------------------------------------------------------

TEST_F(NavigationTest, StackChangesCallTheLifeCycleInThePlatformsOrder) {
    // One row of the table: the stack before, the change made to it, the exact log of that change
    // alone, and the stack after. The change gets the fixture as an argument because the lambdas
    // capture nothing.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::function<void(NavigationTest&)> change;
        Log want;
        std::vector<std::string> after;
    };
    // How a probe logs its new parent; a controller that is leaving logs nil instead.
    const std::string navName = "NavigationController";
    // In the rows that change the top, willMoveTo comes first, then the view load, the delegate's
    // willShow, the appearance calls, didShow and last didMoveTo. Screens under the top load their
    // views only when uncovered, as showStack never displayed them, hence B.viewDidLoad in the pop
    // row. When several leave, willMoveTo(nil) runs from the top down and didMoveTo(nil) from the
    // bottom up; those in between get no appearance calls.
    const std::vector<Case> cases = {
        {"push",
         {"A", "B"},
         [](NavigationTest& t) { t.nav->pushViewController(t.p("C"), false); },
         {"C.willMoveTo(" + navName + ")", "C.viewDidLoad", "delegate.willShow(C)", "B.viewWillDisappear",
          "C.viewWillAppear", "B.viewDidDisappear", "C.viewDidAppear", "delegate.didShow(C)",
          "C.didMoveTo(" + navName + ")"},
         {"A", "B", "C"}},
        {"pop",
         {"A", "B", "C"},
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popViewControllerAnimated(false), t.p("C")); },
         {"C.willMoveTo(nil)", "B.viewDidLoad", "delegate.willShow(B)", "C.viewWillDisappear",
          "B.viewWillAppear", "C.viewDidDisappear", "B.viewDidAppear", "delegate.didShow(B)",
          "C.didMoveTo(nil)"},
         {"A", "B"}},
        {"pop to root",
         {"A", "B", "C"},
         [](NavigationTest& t) {
             // The popped controllers come back in stack order, B before C, though C is the first
             // to be told that it leaves.
             auto popped = t.nav->popToRootViewControllerAnimated(false);
             EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{t.p("B"), t.p("C")}));
         },
         {"C.willMoveTo(nil)", "B.willMoveTo(nil)", "A.viewDidLoad", "delegate.willShow(A)",
          "C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear",
          "delegate.didShow(A)", "B.didMoveTo(nil)", "C.didMoveTo(nil)"},
         {"A"}},
        {"pop to a controller",
         {"A", "B", "C", "D"},
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popToViewController(t.p("B").get(), false).size(), 2u); },
         {"D.willMoveTo(nil)", "C.willMoveTo(nil)", "B.viewDidLoad", "delegate.willShow(B)",
          "D.viewWillDisappear", "B.viewWillAppear", "D.viewDidDisappear", "B.viewDidAppear",
          "delegate.didShow(B)", "C.didMoveTo(nil)", "D.didMoveTo(nil)"},
         {"A", "B"}},
        {"pop at the root does nothing",
         {"A"},
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popViewControllerAnimated(false), nullptr); },
         {},
         {"A"}},
        {"pop to the top or a stranger does nothing",
         {"A", "B"},
         [](NavigationTest& t) {
             // B is already the top, so there is nothing above it to pop, and the result is empty.
             EXPECT_TRUE(t.nav->popToViewController(t.p("B").get(), false).empty());
             // p() makes Z here for the first time, so it is a valid controller that was never in
             // this stack.
             EXPECT_TRUE(t.nav->popToViewController(t.p("Z").get(), false).empty());
         },
         {},
         {"A", "B"}},
        {"replace the stack with a new top",
         {"A", "B"},
         [](NavigationTest& t) {
             // A is in both stacks and gets no containment calls; only B leaves and D enters. The
             // leaving B hears willMoveTo first but didMoveTo last, around the calls of D.
             t.nav->setViewControllers({t.p("A"), t.p("D")});
         },
         {"B.willMoveTo(nil)", "D.willMoveTo(" + navName + ")", "D.viewDidLoad", "delegate.willShow(D)",
          "B.viewWillDisappear", "D.viewWillAppear", "B.viewDidDisappear", "D.viewDidAppear",
          "delegate.didShow(D)", "D.didMoveTo(" + navName + ")", "B.didMoveTo(nil)"},
         {"A", "D"}},
        {"replace what lies under the top",
         {"A", "B"},
         [](NavigationTest& t) {
             // The repeated B and the null are dropped, leaving X and B. As B stays on top, no
             // view appears or disappears, the delegate hears nothing, and X does not even load
             // its view.
             t.nav->setViewControllers({t.p("X"), t.p("B"), t.p("B"), nullptr});
         },
         {"A.willMoveTo(nil)", "X.willMoveTo(" + navName + ")", "X.didMoveTo(" + navName + ")",
          "A.didMoveTo(nil)"},
         {"X", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New probes for each case, since a probe kept from the last one would already have its
        // view loaded and would not log viewDidLoad again.
        probes.clear();
        showStack(c.before);
        c.change(*this);
        EXPECT_EQ(take(), c.want);
        EXPECT_EQ(stackNames(), c.after);
        // The changes are not animated, so they must be complete when the call returns, with no
        // clock step.
        EXPECT_FALSE(nav->isTransitioning());
        // Only the top's view is in the navigation controller's view.
        for (auto& controller : nav->childViewControllers()) {
            // isViewLoaded() is asked first because view() loads a view that does not exist yet,
            // which would change the very state being checked.
            const bool top = controller == nav->topViewController();
            EXPECT_EQ(controller->isViewLoaded() && controller->view()->window() != nullptr, top)
                << testing::nameOf(controller.get());
        }
        // Children and stack must stay in step: a popped controller left behind as a child, or a
        // repeated one added twice, would make the counts differ.
        EXPECT_EQ(nav->childViewControllers().size(), nav->viewControllers().size());
    }
}

// The root is given before anything is on screen, so its containment calls come early and are
// taken away; what remains is the order of the first appearance, with the delegate's calls around
// those of the view.
TEST_F(NavigationTest, TheDelegateHearsOfTheFirstScreenWhenTheControllerAppears) {
    nav = NavigationController::initWithRootViewController(p("A"));
    nav->setDelegate(&delegate);
    take();
    show(nav);
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "delegate.willShow(A)", "A.viewWillAppear", "A.viewDidAppear",
                           "delegate.didShow(A)"}));
    // Coming back on screen with the same top tells the delegate nothing new.
    auto cover = p("M");
    // Covering the stack takes A off the screen without changing the top. The calls of the
    // presentation itself are dropped by the take() that follows.
    nav->presentViewController(cover, false);
    take();
    nav->dismissViewControllerAnimated(false);
    // Here A.viewDidAppear comes before M.viewDidDisappear. In a push or pop the order is the
    // other way round: the leaving screen finishes first.
    EXPECT_EQ(take(),
              (Log{"M.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "M.viewDidDisappear"}));
}

TEST_F(NavigationTest, StackChangesOffTheScreenShowWhenTheControllerAppears) {
    nav = NavigationController::initWithRootViewController(p("A"));
    nav->setDelegate(&delegate);
    // Loads the view without putting it in a window. This is what makes A load its view before the
    // push.
    nav->view();
    nav->pushViewController(p("B"), true);
    EXPECT_FALSE(nav->isTransitioning());  // nothing to animate off screen
    // Containment is completed off screen, with B.didMoveTo straight after its view load, while
    // appearance and delegate calls wait for a window.
    EXPECT_EQ(take(), (Log{"A.willMoveTo(NavigationController)", "A.didMoveTo(NavigationController)",
                           "A.viewDidLoad", "B.willMoveTo(NavigationController)", "B.viewDidLoad",
                           "B.didMoveTo(NavigationController)"}));
    show(nav);
    // The delegate hears only of B, the top at the time of showing, and never of A. No viewDidLoad
    // follows, as B loaded its view during the push.
    EXPECT_EQ(take(),
              (Log{"delegate.willShow(B)", "B.viewWillAppear", "B.viewDidAppear", "delegate.didShow(B)"}));
    // The top's view lies directly in the controller's own view, and the covered one is in no view
    // at all.
    EXPECT_EQ(p("B")->view()->superview(), nav->view().get());
    EXPECT_EQ(p("A")->view()->superview(), nullptr);
}

// --- Animated transitions ---------------------------------------------------------------------------

TEST_F(NavigationTest, AnimatedPushAndPopEndWhenTheClockPassesTheirDuration) {
    showStack({"A"});
    ASSERT_TRUE(nav->pushViewController(p("B"), true));
    // An animated change splits the sequence in two. These calls come at the start; the did calls
    // and didMoveTo wait for the end of the animation.
    EXPECT_EQ(take(), (Log{"B.willMoveTo(NavigationController)", "B.viewDidLoad", "delegate.willShow(B)",
                           "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)"}));
    EXPECT_TRUE(nav->isTransitioning());
    // The stack changes at once, so the new top is reported while its view is still moving.
    EXPECT_EQ(nav->topViewController(), p("B"));
    // Both views are in the container while B slides in.
    EXPECT_EQ(p("A")->view()->superview(), nav->view().get());
    // B's frame is already the resting one when the slide starts, so code that reads it during the
    // transition sees the final layout.
    EXPECT_EQ(p("B")->view()->frame(), nav->contentFrame());
    // Stops just short of the end, where nothing more may be logged; the next 0.01 reaches the
    // duration, and that is enough to finish.
    advance(NavigationController::kTransitionDuration - 0.01);
    EXPECT_TRUE(take().empty());
    advance(0.01);
    EXPECT_EQ(take(), (Log{"A.viewDidDisappear", "B.viewDidAppear", "delegate.didShow(B)",
                           "B.didMoveTo(NavigationController)"}));
    EXPECT_FALSE(nav->isTransitioning());
    // The covered view leaves the container only when the transition ends, unlike at its start,
    // when both were there.
    EXPECT_EQ(p("A")->view()->superview(), nullptr);

    // The popped controller is returned at once, although its view stays on screen until the
    // animation is over.
    EXPECT_EQ(nav->popViewControllerAnimated(true), p("B"));
    EXPECT_EQ(take(), (Log{"B.willMoveTo(nil)", "delegate.willShow(A)", "B.viewWillDisappear(animated)",
                           "A.viewWillAppear(animated)"}));
    // No end after 0.2, but an end after 0.2 + 0.15 = 0.35, so the duration must be above 0.2 and
    // at most 0.35.
    advance(0.2);
    EXPECT_TRUE(take().empty());
    advance(0.15);
    EXPECT_EQ(take(),
              (Log{"B.viewDidDisappear", "A.viewDidAppear", "delegate.didShow(A)", "B.didMoveTo(nil)"}));
    // A was out of the container while B covered it, so its frame is checked again on its return.
    EXPECT_EQ(p("A")->view()->frame(), nav->contentFrame());
}

TEST_F(NavigationTest, AChangeDuringATransitionEndsTheRunningOneFirst) {
    showStack({"A"});
    nav->pushViewController(p("B"), true);
    take();
    // The clock has not moved since the push, so the push is still running when this pop arrives.
    nav->popViewControllerAnimated(true);
    // The first four entries finish the push and the last four start the pop. Each will call thus
    // gets its did call, and B is fully contained before it is told to leave.
    EXPECT_EQ(take(), (Log{"A.viewDidDisappear", "B.viewDidAppear", "delegate.didShow(B)",
                           "B.didMoveTo(NavigationController)", "B.willMoveTo(nil)", "delegate.willShow(A)",
                           "B.viewWillDisappear(animated)", "A.viewWillAppear(animated)"}));
    advance(1);
    EXPECT_EQ(take(),
              (Log{"B.viewDidDisappear", "A.viewDidAppear", "delegate.didShow(A)", "B.didMoveTo(nil)"}));
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"A"}));
}

// Every refusal returns false and leaves the stack as it was; the check at the end covers all four
// together.
TEST_F(NavigationTest, PushRefusesControllersShownElsewhere) {
    showStack({"A", "B"});
    auto other = std::make_shared<NavigationController>();
    // A is already in this stack, and a controller may stand in it only once.
    EXPECT_FALSE(nav->pushViewController(p("A"), false));
    EXPECT_FALSE(nav->pushViewController(nullptr, false));
    // A navigation controller is not accepted as a screen of another one.
    EXPECT_FALSE(nav->pushViewController(other, false));
    auto child = p("C");
    // C now has B as its parent, and a controller that is the child of another cannot be pushed.
    p("B")->addChildViewController(child);
    EXPECT_FALSE(nav->pushViewController(child, false));
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(NavigationTest, TheVisibleControllerIsWhatIsPresentedOverTheStack) {
    showStack({"A", "B"});
    EXPECT_EQ(nav->visibleViewController(), p("B"));
    auto modal = NavigationController::initWithRootViewController(p("M"));
    ASSERT_TRUE(p("B")->presentViewController(modal, false));
    // The visible controller is the presented one itself, not M inside it, while the top of the
    // stack stays B.
    EXPECT_EQ(nav->visibleViewController(), modal);
    EXPECT_EQ(nav->topViewController(), p("B"));
}

// --- The bar --------------------------------------------------------------------------------------------

TEST_F(NavigationTest, TheBarSitsUnderTheStatusBarAndTheContentUnderTheBar) {
    showStack({"A"});
    // The status bar takes the first 20 points and the bar the next 44. The content then starts at
    // 20 + 44 = 64 and gets 568 - 64 = 504 points of height.
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 20, 320, 44));
    EXPECT_EQ(p("A")->view()->frame(), Rect(0, 64, 320, 504));
    // A null target converts to window coordinates. The result equals the frame, so the
    // controller's view itself starts at the window's origin.
    EXPECT_EQ(p("A")->view()->convertRectTo(p("A")->view()->bounds(), nullptr), Rect(0, 64, 320, 504));
}

TEST_F(NavigationTest, WithoutAStatusBarTheBarStartsAtTheTop) {
    // Hidden before the stack is shown, so that the first layout already goes without the 20
    // points: the content starts at 44 and is 568 - 44 = 524 high.
    Application::shared()->setStatusBarHidden(true);
    showStack({"A"});
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(p("A")->view()->frame(), Rect(0, 44, 320, 524));
}

TEST_F(NavigationTest, HidingTheBarGivesTheContentTheWholeView) {
    showStack({"A"});
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // The content starts at 0 and not at 20, so without the bar it runs under the status bar as
    // well.
    EXPECT_EQ(p("A")->view()->frame(), Rect(0, 0, 320, 568));
    // A screen pushed while the bar is hidden gets the full height too, as the setting belongs to
    // the controller and not to one screen.
    nav->pushViewController(p("B"), false);
    EXPECT_EQ(p("B")->view()->frame(), Rect(0, 0, 320, 568));

    // When the bar is shown with animation, its hidden flag and the content frame take their final
    // values at once.
    nav->setNavigationBarHidden(false, true);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(p("B")->view()->frame(), Rect(0, 64, 320, 504));
    nav->setNavigationBarHidden(true, true);
    // The bar stays drawn while it slides away.
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    // Only now is the bar marked hidden. Setting the flag at the start would make it vanish
    // instead of sliding.
    advance(NavigationController::kBarHideDuration + 0.01);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // Its bottom edge rests at 0, so the whole bar is parked just above the view.
    EXPECT_EQ(nav->navigationBar()->frame().maxY(), 0);
}

// A screen that shows or hides the stack's bar as it appears, as screens
// with their own header do.
class BarProbe : public Probe {
  public:
    BarProbe(std::string name, Log* log, bool hidesBar) : Probe(std::move(name), log), hidesBar_(hidesBar) {}
    // Changes the bar in the middle of a push or pop, after the controller has begun the
    // transition. The screen must be in a navigation stack by then, since navigationController()
    // is used without a check.
    void viewWillAppear(bool animated) override {
        Probe::viewWillAppear(animated);
        navigationController()->setNavigationBarHidden(hidesBar_, animated);
    }

  private:
    bool hidesBar_;
};

TEST_F(NavigationTest, AScreenUnderOneWithoutTheBarKeepsItsFrameAndItsScrollingThere) {
    // Both ways are tried because an animated change ends later, on the clock, and lays out its
    // views at other moments than an immediate one.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        auto below = std::make_shared<BarProbe>("A", &log, false);
        auto above = std::make_shared<BarProbe>("B", &log, true);
        nav = NavigationController::initWithRootViewController(below);
        show(nav);
        auto list = std::make_shared<ScrollView>(below->view()->bounds());
        // The list follows the size of the view around it, so a wrong frame given to that view,
        // even for a moment, would reach the list.
        list->setAutoresizingMask(Autoresizing::FlexibleSize);
        list->setContentSize({320, 600});
        below->view()->addSubview(list);
        // Scrolls to the very end: 600 - 504 = 96. If the view below were stretched to 568 while
        // away, the largest offset would be only 600 - 568 = 32, and the list could lose its
        // place.
        list->setContentOffset({0, 600 - list->bounds().height()});
        const Rect rest = below->view()->frame();
        const Point offset = list->contentOffset();
        ASSERT_EQ(rest, Rect(0, 64, 320, 504));

        nav->pushViewController(above, animated);
        advance(NavigationController::kTransitionDuration + 0.01);
        EXPECT_EQ(above->view()->frame(), Rect(0, 0, 320, 568));
        // Checked while the bar is hidden: the full height goes to the screen above only, not to
        // the one it covers.
        EXPECT_EQ(below->view()->frame(), rest) << "the screen away keeps its own frame";
        // On the way back the lower screen shows the bar again from its viewWillAppear, so its old
        // frame must come out of that change as well.
        nav->popViewControllerAnimated(animated);
        advance(NavigationController::kTransitionDuration + 0.01);
        EXPECT_EQ(below->view()->frame(), rest);
        EXPECT_EQ(list->contentOffset(), offset) << "the list stands where it stood";
    }
}

class NavigationBarTest : public NavigationTest {
  protected:
    std::shared_ptr<View> box(double w, double h) { return std::make_shared<View>(Rect(0, 0, w, h)); }
    // Forces the pending layout first, so that frames and texts read from the bar reflect the item
    // changes made just before.
    NavigationBar& bar() {
        nav->navigationBar()->layoutIfNeeded();
        return *nav->navigationBar();
    }
};

TEST_F(NavigationBarTest, ItemsRunInwardsFromTheEdgesAndTheTitleKeepsToTheMiddle) {
    showStack({"A"});
    auto item = p("A")->navigationItem();
    item->setTitle("标题");
    auto left = box(40, 30);
    auto right1 = box(30, 30);
    item->setLeftBarButtonItem(BarButtonItem::initWithCustomView(left));
    // Right items are listed from the edge inwards: the first one is the outermost and the titled
    // button stands to its left.
    item->setRightBarButtonItems(
        {BarButtonItem::initWithCustomView(right1), BarButtonItem::initWithTitle("保存")});
    NavigationBar& b = bar();
    ASSERT_EQ(b.rightViews().size(), 2u);
    // Items start 16 points from the edge and are centred in the height: (44 - 30) / 2 = 7.
    EXPECT_EQ(left->frame(), Rect(16, 7, 40, 30));
    EXPECT_EQ(right1->frame(), Rect(320 - 16 - 30, 7, 30, 30));
    // right1 starts at 320 - 16 - 30 = 274, so the next item ends one item spacing before that.
    EXPECT_EQ(b.rightViews()[1]->frame().maxX(), right1->frame().minX() - NavigationBar::kItemSpacing);
    EXPECT_EQ(b.titleLabel()->text(), "标题");
    EXPECT_NEAR(b.titleLabel()->frame().midX(), 160, 1);
    EXPECT_EQ(b.backButton(), nullptr);  // the root has no way back

    // A wide left item pushes the title aside; a long title is cut to the room left.
    left->setFrame(Rect(0, 0, 150, 30));
    item->setTitle("一个非常非常长的标题文字会被截断");
    NavigationBar& b2 = bar();
    const Rect title = b2.titleLabel()->frame();
    // The title keeps one item spacing from its neighbours on both sides, even when that moves it
    // off the middle.
    EXPECT_GE(title.minX(), left->frame().maxX() + NavigationBar::kItemSpacing);
    EXPECT_LE(title.maxX(), b2.rightViews()[1]->frame().minX() - NavigationBar::kItemSpacing);
}

TEST_F(NavigationBarTest, ASpaceMovesTheItemsAndATitleViewTakesTheTitlesPlace) {
    showStack({"A"});
    auto item = p("A")->navigationItem();
    auto spacer = BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem::FixedSpace);
    // A negative width pulls the following item towards the edge: 16 - 10 = 6. The space adds no
    // item spacing of its own, or the result would be larger.
    spacer->setWidth(-10);
    auto left = box(40, 30);
    item->setLeftBarButtonItems({spacer, BarButtonItem::initWithCustomView(left)});
    auto titleView = box(120, 30);
    item->setTitle("不显示");
    item->setTitleView(titleView);
    NavigationBar& b = bar();
    EXPECT_EQ(left->frame().minX(), 6);
    EXPECT_EQ(titleView->superview(), &b);
    // Centred both ways with its own size kept: (320 - 120) / 2 = 100 and (44 - 30) / 2 = 7.
    EXPECT_EQ(titleView->frame(), Rect(100, 7, 120, 30));
    // The item still has its title text, but the label gives way to the view.
    EXPECT_TRUE(b.titleLabel()->isHidden());
}

TEST_F(NavigationBarTest, TheBackButtonNamesTheScreenBelow) {
    struct Case {
        const char* name;
        std::function<void(NavigationTest&)> setUp;
        std::optional<std::string> want;  // nullopt: no back button
    };
    // The text comes from the screen below: its back item's title if it has one, else its own
    // title if that fits, else a general word for going back. The screen on top decides whether
    // there is a button at all, by hiding it or by having left items.
    const std::vector<Case> cases = {
        {"previous title", [](NavigationTest& t) { t.p("A")->setTitle("首页"); }, "首页"},
        {"no previous title", [](NavigationTest&) {}, "返回"},
        {"a title too long to fit",
         [](NavigationTest& t) { t.p("A")->setTitle("这是一个长得放不进返回按钮的标题"); }, "返回"},
        {"the back item's title",
         [](NavigationTest& t) {
             t.p("A")->setTitle("首页");
             t.p("A")->navigationItem()->setBackBarButtonItem(BarButtonItem::initWithTitle("上一页"));
         },
         "上一页"},
        {"hidden", [](NavigationTest& t) { t.p("B")->navigationItem()->setHidesBackButton(true); },
         std::nullopt},
        {"left items take its place",
         [](NavigationTest& t) {
             t.p("B")->navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitle("取消"));
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before setUp, which makes the probes of this case through p(); showStack then
        // finds the same ones, with their titles and items already set.
        probes.clear();
        c.setUp(*this);
        showStack({"A", "B"});
        auto back = bar().backButton();
        if (!c.want) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentTitle(), *c.want);
        // The back button starts 8 points from the edge, closer than the 16 of ordinary items.
        EXPECT_EQ(back->frame().minX(), 8);
    }
}

TEST_F(NavigationBarTest, TappingTheBackButtonPopsAnimated) {
    showStack({"A", "B"});
    auto back = bar().backButton();
    ASSERT_TRUE(back);
    tap(*back);
    // A pop without animation would be over by now, so a running transition shows that the button
    // asked for an animated one.
    EXPECT_TRUE(nav->isTransitioning());
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"A"}));
}

TEST_F(NavigationBarTest, BarButtonsRunTheirActionWhenTappedAndEnabled) {
    showStack({"A"});
    int taps = 0;
    auto done = BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem::Done,
                                                           [&](BarButtonItem&) { ++taps; });
    p("A")->navigationItem()->setRightBarButtonItem(done);
    // Called for its layout alone, so that the item's button is in place before it is tapped.
    bar();
    ASSERT_TRUE(done->view());
    EXPECT_EQ(done->view()->superview(), nav->navigationBar().get());
    tap(*done->view());
    EXPECT_EQ(taps, 1);
    done->setEnabled(false);
    // The tap on the disabled item must not run the action, so the count stays at 1.
    tap(*done->view());
    EXPECT_EQ(taps, 1);
    // A renamed item keeps its place in the bar.
    done->setEnabled(true);
    done->setTitle("好了");
    // The item's view is asked for again after the renaming, so this holds whether the button was
    // kept or made anew.
    EXPECT_EQ(bar().rightViews().front(), done->view());
    tap(*done->view());
    EXPECT_EQ(taps, 2);
}

TEST_F(NavigationBarTest, ItemChangesOfTheTopScreenShowAtOnce) {
    showStack({"A", "B"});
    p("B")->setTitle("详情");
    EXPECT_EQ(bar().titleLabel()->text(), "详情");
    auto more = box(30, 30);
    p("B")->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(more));
    // Read without forcing a layout first: the item's view enters the bar as soon as the item is
    // set.
    EXPECT_EQ(more->superview(), nav->navigationBar().get());
    // The screen below changes only the back button.
    p("A")->setTitle("列表");
    EXPECT_EQ(bar().titleLabel()->text(), "详情");
    EXPECT_EQ(bar().backButton()->currentTitle(), "列表");
    nav->popViewControllerAnimated(false);
    // The items of a popped screen leave the bar with it.
    EXPECT_EQ(more->superview(), nullptr);
    // The title given to A while it was covered shows once A is on top again.
    EXPECT_EQ(bar().titleLabel()->text(), "列表");
}

// The app's own navigation controller class, for settings made only inside it.
class CustomedNavigation : public NavigationController {};

TEST_F(NavigationBarTest, BarsTakeTheirLookFromTheAppearanceUnlessSetOnTheBar) {
    // The looks are set before the stack is built, so the bar has them from the start.
    Appearance::set("NavigationBar", "tintColor", Color::white());
    Appearance::set("NavigationBar", "barTintColor", Color::rgb(232, 58, 22));
    Appearance::set("NavigationBar", "titleTextAttributes",
                    TextAttributes{Font::system(19), Color::white(), std::nullopt, std::nullopt});
    // The last argument limits this font to bar buttons inside a CustomedNavigation; the plain
    // controller shown first must not pick it up.
    Appearance::set("BarButtonItem", Appearance::qualified("titleTextAttributes", "Normal"),
                    TextAttributes{Font::system(13), std::nullopt, std::nullopt, std::nullopt},
                    "CustomedNavigation");
    showStack({"A"});
    auto save = BarButtonItem::initWithTitle("保存");
    p("A")->navigationItem()->setRightBarButtonItem(save);
    NavigationBar& b = bar();
    EXPECT_EQ(b.titleLabel()->textColor(), Color::white());
    EXPECT_EQ(b.titleLabel()->font().pointSize(), 19);
    EXPECT_EQ(b.tintColor(), Color::white());
    auto button = std::dynamic_pointer_cast<Button>(save->view());
    ASSERT_TRUE(button);
    // No title colour was set for bar buttons, so the text takes the tint colour of the bar.
    EXPECT_EQ(button->currentTitleColor(), Color::white());
    // The bar-button font was set only inside the app's navigation class.
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 17);

    auto custom = std::make_shared<CustomedNavigation>();
    auto item = BarButtonItem::initWithTitle("完成");
    auto screen = p("B");
    screen->navigationItem()->setRightBarButtonItem(item);
    custom->pushViewController(screen, false);
    // Replaces the first controller in the window, so that the second one builds its bar on
    // screen, inside the class the font was set for.
    window->setRootViewController(custom);
    auto customButton = std::dynamic_pointer_cast<Button>(item->view());
    ASSERT_TRUE(customButton);
    EXPECT_EQ(customButton->titleLabel()->font().pointSize(), 13);

    // A value set on the bar wins.
    b.setTitleTextAttributes(TextAttributes{std::nullopt, Color::black(), std::nullopt, std::nullopt});
    EXPECT_EQ(b.titleLabel()->textColor(), Color::black());
    // The override counts for one property only: the bar tint still comes from the appearance.
    EXPECT_EQ(b.barTintColor(), Color::rgb(232, 58, 22));
}

}  // namespace
}  // namespace kv
