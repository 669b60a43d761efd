// View controllers: lazy views, the appearance state machine, child
// containment (by hand and through the window), child transitions, memory
// warnings and the class helpers.
#include <gtest/gtest.h>

#include <functional>

#include "ControllerTestSupport.h"
#include "ui/Label.h"

namespace kv {
namespace {

using testing::ControllerTest;
using testing::Log;
using testing::Probe;

// Drives view controllers by hand and through a window, and checks the exact order of the
// callbacks they receive. Probes write their callbacks under a short name into one log shared by
// the test; take() hands over what has gathered and empties it, so calling it after the set-up
// drops entries the next check should not see. show() puts a controller on the screen, and
// advance() moves the clock that timed transitions run on. Since the whole log is compared, a
// callback that is extra, missing or out of order fails a test.
class ControllerLifecycleTest : public ControllerTest {};

TEST_F(ControllerLifecycleTest, ViewLoadsOnFirstUseOnly) {
    auto a = probe("A");
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_EQ(a->viewIfLoaded(), nullptr);
    // The first view() call builds the view; the second, below, must return the same object, which
    // is why the log holds one viewDidLoad for two calls.
    const std::shared_ptr<View> view = a->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(take(), (Log{"A.viewDidLoad"}));
    // The default view: the screen's size, clear, following its superview, and
    // the controller is its next responder.
    EXPECT_EQ(view->frame(), Screen::bounds());
    EXPECT_EQ(view->backgroundColor(), Color::clear());
    EXPECT_EQ(view->autoresizingMask(), Autoresizing::FlexibleSize);
    EXPECT_EQ(view->nextResponder(), a.get());
}

// A subclass may override loadView() and set no view; view() must still return one, so callers
// need not check for null.
TEST_F(ControllerLifecycleTest, ALoadViewThatMakesNothingStillGivesAView) {
    struct Lazy : ViewController {
        void loadView() override {}
    };
    auto c = std::make_shared<Lazy>();
    EXPECT_TRUE(c->view());
}

TEST_F(ControllerLifecycleTest, TheWindowsRootAppearsWithTheWindow) {
    auto a = probe("A");
    show(a);
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    EXPECT_EQ(a->view()->window(), window.get());
    EXPECT_EQ(a->appearanceState(), AppearanceState::Appeared);
    // The responder chain goes on from the root controller to the window that shows it.
    EXPECT_EQ(a->nextResponder(), window.get());
}

// Appearance calls pair up whatever order containers call them in.
TEST_F(ControllerLifecycleTest, AppearanceTransitionsIgnoreCallsThatChangeNothing) {
    // Steps: 'A' begins appearing, 'D' begins disappearing, 'E' ends.
    struct Case {
        const char* name;
        std::string steps;
        Log want;
        AppearanceState end;
    };
    // Calls are judged against the current state. In "AAEE" the second A and the second E change
    // nothing, so one pair is logged. In "ADE" the D reverses an unfinished appearance:
    // viewDidAppear is never sent, and the single E completes the disappearance.
    const std::vector<Case> cases = {
        {"appear", "AE", {"A.viewWillAppear", "A.viewDidAppear"}, AppearanceState::Appeared},
        {"appear twice", "AAEE", {"A.viewWillAppear", "A.viewDidAppear"}, AppearanceState::Appeared},
        {"disappear when not shown", "DE", {}, AppearanceState::Disappeared},
        {"appear then disappear",
         "AEDE",
         {"A.viewWillAppear", "A.viewDidAppear", "A.viewWillDisappear", "A.viewDidDisappear"},
         AppearanceState::Disappeared},
        {"turned round while appearing",
         "ADE",
         {"A.viewWillAppear", "A.viewWillDisappear", "A.viewDidDisappear"},
         AppearanceState::Disappeared},
        {"turned round while disappearing",
         "AEDAE",
         {"A.viewWillAppear", "A.viewDidAppear", "A.viewWillDisappear", "A.viewWillAppear",
          "A.viewDidAppear"},
         AppearanceState::Appeared},
        {"end without begin", "E", {}, AppearanceState::Disappeared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = probe("A");
        // Loads the view ahead of the steps and drops its viewDidLoad, so the log compared below
        // holds appearance calls alone.
        a->view();
        take();
        for (char op : c.steps) {
            if (op == 'A') a->beginAppearanceTransition(true, false);
            if (op == 'D') a->beginAppearanceTransition(false, false);
            if (op == 'E') a->endAppearanceTransition();
        }
        EXPECT_EQ(take(), c.want);
        EXPECT_EQ(a->appearanceState(), c.end);
    }
}

// Beginning to appear with no view yet loads it first, so viewDidLoad comes before viewWillAppear.
// The animated flag shows in the "will" entry; the "did" entry carries no mark even here.
TEST_F(ControllerLifecycleTest, AppearingLoadsTheView) {
    auto a = probe("A");
    a->beginAppearanceTransition(true, true);
    a->endAppearanceTransition();
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "A.viewWillAppear(animated)", "A.viewDidAppear"}));
}

// --- Child containment --------------------------------------------------------------------

class ContainmentTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        parent = probe("P");
        child = probe("C");
        // Makes the child log its willMoveTo and didMoveTo calls as well; the parent's own moves
        // stay out of the expected logs.
        child->logContainment = true;
    }
    // The platform's steps for adding a child and its view.
    void addChild(View* into = nullptr) {
        // Adding sends willMoveTo(P) by itself, but didMoveTo is left to the caller, after the
        // view is in place. Without `into`, the parent's view is asked for before the child's, so
        // a parent not yet loaded logs its viewDidLoad first.
        parent->addChildViewController(child);
        (into ? into : parent->view().get())->addSubview(child->view());
        child->didMoveToParentViewController(parent.get());
    }
    void removeChild() {
        // The reverse of adding: here the caller announces the move to nil, and
        // removeFromParentViewController() sends didMoveTo(nil). The view goes in between, so the
        // child's disappearance is logged while it still has its parent.
        child->willMoveToParentViewController(nullptr);
        child->view()->removeFromSuperview();
        child->removeFromParentViewController();
    }
    std::shared_ptr<Probe> parent;
    std::shared_ptr<Probe> child;
};

TEST_F(ContainmentTest, AChildAddedToAVisibleParentAppearsAndLeavesAgain) {
    show(parent);
    take();
    addChild();
    // The parent has already appeared, so putting the view in runs the child's whole appearance at
    // once, before didMoveTo.
    EXPECT_EQ(take(), (Log{"C.willMoveTo(P)", "C.viewDidLoad", "C.viewWillAppear", "C.viewDidAppear",
                           "C.didMoveTo(P)"}));
    EXPECT_EQ(child->parentViewController(), parent.get());
    EXPECT_EQ(parent->childViewControllers().size(), 1u);

    removeChild();
    EXPECT_EQ(take(),
              (Log{"C.willMoveTo(nil)", "C.viewWillDisappear", "C.viewDidDisappear", "C.didMoveTo(nil)"}));
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(ContainmentTest, ChildrenFollowTheirParentOnAndOffTheScreen) {
    addChild();
    // Nothing appears while the parent is off screen.
    EXPECT_EQ(take(), (Log{"C.willMoveTo(P)", "P.viewDidLoad", "C.viewDidLoad", "C.didMoveTo(P)"}));
    show(parent);
    // The parent goes before the child in each phase, and every "will" comes before the first
    // "did".
    EXPECT_EQ(take(), (Log{"P.viewWillAppear", "C.viewWillAppear", "P.viewDidAppear", "C.viewDidAppear"}));
    window->setRootViewController(probe("Other"));
    // The two roots' changes interleave: the old side's "will" calls, then the new root's loading
    // and "will", then the old side's "did" calls, then the new one's.
    EXPECT_EQ(take(),
              (Log{"P.viewWillDisappear", "C.viewWillDisappear", "Other.viewDidLoad", "Other.viewWillAppear",
                   "P.viewDidDisappear", "C.viewDidDisappear", "Other.viewDidAppear"}));
}

TEST_F(ContainmentTest, AChildViewAddedWhileTheParentAppearsFinishesWithIt) {
    struct Host : Probe {
        using Probe::Probe;
        std::function<void()> onWillAppear;
        void viewWillAppear(bool animated) override {
            Probe::viewWillAppear(animated);
            // Runs after the base class has logged, so P.viewWillAppear stands in the log before
            // anything the callback causes.
            if (onWillAppear) onWillAppear();
        }
    };
    auto host = std::make_shared<Host>("P", &log);
    // addChild() works on the fixture's parent, so the host must replace it before the callback
    // runs.
    parent = host;
    host->onWillAppear = [this] { addChild(); };
    show(host);
    // The child joins a transition already under way: it gets viewWillAppear at once, but its
    // viewDidAppear waits for the parent's. didMoveTo does not wait, so it falls between the two.
    EXPECT_EQ(take(), (Log{"P.viewDidLoad", "P.viewWillAppear", "C.willMoveTo(P)", "C.viewDidLoad",
                           "C.viewWillAppear", "C.didMoveTo(P)", "P.viewDidAppear", "C.viewDidAppear"}));
}

TEST_F(ContainmentTest, AChildViewDeepInsideTheParentsViewCountsToo) {
    // A plain view between the parent's view and the child's: what counts is being somewhere below
    // the parent's view, not being its direct subview.
    auto holder = std::make_shared<View>(Rect(0, 100, 320, 200));
    parent->view()->addSubview(holder);
    addChild(holder.get());
    take();
    show(parent);
    EXPECT_EQ(take(), (Log{"P.viewWillAppear", "C.viewWillAppear", "P.viewDidAppear", "C.viewDidAppear"}));
    // A controller whose view is not inside its parent's view does not follow it.
    auto loose = probe("L");
    parent->addChildViewController(loose);
    // Loaded but put into no view, so only the parent link ties it to P. The log after the root is
    // cleared must hold no L entry.
    loose->view();
    take();
    window->setRootViewController(nullptr);
    EXPECT_EQ(take(), (Log{"P.viewWillDisappear", "C.viewWillDisappear", "P.viewDidDisappear",
                           "C.viewDidDisappear"}));
}

// With the chain P > C > G, P is offered to itself, to its grandchild and to its child. Each would
// close a loop in the parent chain, so each call must leave the tree as it was.
TEST_F(ContainmentTest, AddingRefusesTheControllerItselfAndItsAncestors) {
    parent->addChildViewController(child);
    auto grandchild = probe("G");
    child->addChildViewController(grandchild);
    parent->addChildViewController(parent);
    grandchild->addChildViewController(parent);
    child->addChildViewController(parent);
    EXPECT_EQ(parent->parentViewController(), nullptr);
    EXPECT_EQ(grandchild->childViewControllers().size(), 0u);
    // Adding a child of another parent moves it.
    auto other = probe("O");
    // The old parent's list must lose the grandchild too; a controller stands in one parent's list
    // at a time.
    other->addChildViewController(grandchild);
    EXPECT_EQ(grandchild->parentViewController(), other.get());
    EXPECT_TRUE(child->childViewControllers().empty());
}

TEST_F(ContainmentTest, AChildOutlivingItsParentForgetsIt) {
    parent->addChildViewController(child);
    // The fixture held the parent's owning reference, so this destroys it. The child's link back
    // does not keep the parent alive and must read as null afterwards, as must queries that climb
    // the chain.
    parent.reset();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(child->navigationController(), nullptr);
}

// --- Transitions between children -------------------------------------------------------------

class ChildTransitionTest : public ContainmentTest {};

TEST_F(ChildTransitionTest, AFadeEndsWhenTheClockPassesItsDuration) {
    auto second = probe("D");
    show(parent);
    addChild();
    // The second child is added without its view; the transition itself loads that view and puts
    // it into the parent's.
    parent->addChildViewController(second);
    take();
    int completions = 0;
    bool finished = false;
    ASSERT_TRUE(parent->transitionFromViewController(
        child, second, 0.2, ViewTransitionStyle::CrossDissolve, [] {},
        [&](bool f) {
            ++completions;
            finished = f;
        }));
    // The "will" calls come during the call that starts the fade, marked animated because it has a
    // duration; the "did" calls wait for its end.
    EXPECT_EQ(take(), (Log{"D.viewDidLoad", "C.viewWillDisappear(animated)", "D.viewWillAppear(animated)"}));
    EXPECT_EQ(second->view()->superview(), parent->view().get());
    advance(0.19);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(take().empty());
    // Brings the total to 0.19 + 0.01 = 0.2 s, the full duration: the "did" calls and the
    // completion arrive together here.
    advance(0.01);
    EXPECT_EQ(take(), (Log{"C.viewDidDisappear", "D.viewDidAppear"}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(child->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->alpha(), 1.0);
    // Time passing after the end must not run the completion a second time.
    advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ChildTransitionTest, AFlipWithoutDurationEndsAtOnce) {
    auto second = probe("D");
    show(parent);
    addChild();
    parent->addChildViewController(second);
    take();
    int completions = 0;
    ASSERT_TRUE(parent->transitionFromViewController(child, second, 0, ViewTransitionStyle::FlipFromLeft,
                                                     nullptr, [&](bool) { ++completions; }));
    // With duration 0 nothing is animated, and all callbacks and the completion run inside the
    // call, with no advance() needed.
    EXPECT_EQ(take(), (Log{"D.viewDidLoad", "C.viewWillDisappear", "D.viewWillAppear", "C.viewDidDisappear",
                           "D.viewDidAppear"}));
    EXPECT_EQ(completions, 1);
}

// A card's turn: the old page until it stands edge-on, then the new one,
// never the two over each other (a page with a clear ground would show the
// other's texts through it).
TEST_F(ChildTransitionTest, AFlipShowsOnePageAtATime) {
    auto second = probe("D");
    show(parent);
    addChild();
    parent->addChildViewController(second);
    ASSERT_TRUE(parent->transitionFromViewController(child, second, 0.5, ViewTransitionStyle::FlipFromLeft,
                                                     nullptr, nullptr));
    struct Moment {
        // Seconds since the flip began. The page changes at half of 0.5 s, so 0.24 and 0.26 sit
        // just on either side of 0.25.
        double at;
        bool oldShown, newShown;
    };
    double now = 0;
    for (const Moment m : {Moment{0.1, true, false}, Moment{0.24, true, false}, Moment{0.26, false, true},
                           Moment{0.45, false, true}}) {
        // advance() takes a step, not a time of day, so each moment moves the clock by its
        // distance from the last: 0.1, 0.14, 0.02, then 0.19.
        advance(m.at - now);
        now = m.at;
        // The old page counts as shown only while it is unhidden and still has a superview.
        EXPECT_EQ(!child->view()->isHidden() && child->view()->superview(), m.oldShown) << m.at;
        EXPECT_EQ(!second->view()->isHidden(), m.newShown) << m.at;
    }
    // Reaches 0.55 s, past the flip's end, where the old view is taken out and its hidden flag,
    // used during the turn, is cleared.
    advance(0.1);
    EXPECT_EQ(child->view()->superview(), nullptr);
    EXPECT_FALSE(child->view()->isHidden()) << "shown again later, the old page is not left hidden";
    EXPECT_FALSE(second->view()->isHidden());
}

TEST_F(ChildTransitionTest, IsRefusedForControllersThatAreNotChildren) {
    auto stranger = probe("S");
    addChild();
    int completions = 0;
    auto done = [&](bool) { ++completions; };
    EXPECT_FALSE(
        parent->transitionFromViewController(child, stranger, 0.2, ViewTransitionStyle::None, {}, done));
    // From and to being the same controller is refused too, although it is a child. A refusal
    // returns false and never calls the completion.
    EXPECT_FALSE(
        parent->transitionFromViewController(child, child, 0.2, ViewTransitionStyle::None, {}, done));
    EXPECT_EQ(completions, 0);
}

// --- Memory warnings ---------------------------------------------------------------------------

class MemoryWarningTest : public ControllerTest {};

TEST_F(MemoryWarningTest, UnloadsOnlyTheViewsOfScreensOffTheScreen) {
    auto a = probe("A");
    auto b = probe("B");
    auto nav = NavigationController::initWithRootViewController(a);
    show(nav);
    nav->pushViewController(b, false);
    // Held through the broadcast to show that a controller with no view gets no viewDidUnload.
    auto lonely = probe("Lonely");  // never loaded
    take();

    ViewController::broadcastMemoryWarning();
    EXPECT_EQ(take(), (Log{"A.viewDidUnload"}));
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(b->isViewLoaded());
    EXPECT_TRUE(nav->isViewLoaded());  // containers keep their views

    // Shown again, the screen builds its view anew.
    nav->popViewControllerAnimated(false);
    // The popped-to screen reloads before any "will" call, since its view must exist for the
    // change to begin.
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                           "A.viewDidAppear"}));
    EXPECT_EQ(a->view()->superview(), nav->view().get());
}

// The covered controller is still the window's root, yet its view is unloaded while the
// presentation hides it; dismissing must rebuild it and put it back in the window at full size.
TEST_F(MemoryWarningTest, AScreenCoveredByAPresentationComesBackAfterAnUnload) {
    auto a = probe("A");
    show(a);
    auto b = probe("B");
    a->presentViewController(b, false);
    take();
    ViewController::broadcastMemoryWarning();
    EXPECT_EQ(take(), (Log{"A.viewDidUnload"}));
    a->dismissViewControllerAnimated(false);
    // Unlike the pop above, the returning screen's viewDidAppear comes before the leaving one's
    // viewDidDisappear.
    EXPECT_EQ(take(), (Log{"A.viewDidLoad", "B.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear",
                           "B.viewDidDisappear"}));
    EXPECT_EQ(a->view()->window(), window.get());
    EXPECT_EQ(a->view()->frame(), window->bounds());
}

// --- Parent chain and class helpers ---------------------------------------------------------------

TEST_F(ControllerLifecycleTest, ParentChainQueriesFindTheNearestContainers) {
    auto screen = probe("S");
    auto nav = NavigationController::initWithRootViewController(screen);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav});
    EXPECT_EQ(screen->navigationController(), nav.get());
    EXPECT_EQ(screen->tabBarController(), tabs.get());
    EXPECT_EQ(nav->tabBarController(), tabs.get());
    // The search starts above the controller asked, so a navigation controller does not find
    // itself.
    EXPECT_EQ(nav->navigationController(), nullptr);
    EXPECT_EQ(probe("Alone")->navigationController(), nullptr);
}

TEST_F(ControllerLifecycleTest, ClassHelpersFindControllersOfAKindInAStack) {
    struct Detail : ViewController {};
    struct SpecialDetail : Detail {};
    auto a = probe("A");
    auto d1 = std::make_shared<Detail>();
    auto d2 = std::make_shared<SpecialDetail>();
    auto nav = NavigationController::initWithRootViewController(a);
    nav->pushViewController(d1, false);
    nav->pushViewController(d2, false);
    EXPECT_TRUE(d2->isKindOf<Detail>());
    EXPECT_FALSE(a->isKindOf<Detail>());
    // The search runs from the root up and stops at the first match, d1. The search for the last
    // gives d2, as a subclass counts as its base's kind.
    EXPECT_EQ(findViewController<Detail>(nav->viewControllers()), d1);
    EXPECT_EQ(findLastViewController<Detail>(nav->viewControllers()), d2);
    // The stack lists the screens but not the navigation controller that holds them, so nothing
    // matches and the result is null.
    EXPECT_EQ(findViewController<NavigationController>(nav->viewControllers()), nullptr);
    // The bare name, without the namespace or the enclosing test.
    EXPECT_EQ(d2->className(), "SpecialDetail");
}

TEST_F(ControllerLifecycleTest, TheTitleNamesTheNavigationAndTabItems) {
    auto a = probe("A");
    a->setTitle("分享详情");
    EXPECT_EQ(a->navigationItem()->title(), "分享详情");
    EXPECT_EQ(a->tabBarItem()->title(), "分享详情");
    // Both items have already been handed out by now, so a later title must reach existing items
    // as well.
    a->setTitle("消息");
    EXPECT_EQ(a->navigationItem()->title(), "消息");
    EXPECT_EQ(a->tabBarItem()->title(), "消息");
}

}  // namespace
}  // namespace kv
