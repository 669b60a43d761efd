// Modal presentation: the order of life-cycle calls when presenting and
// dismissing (also a navigation controller inside a modal and a whole chain),
// completions on the clock, the presented/presenting queries and the refusals.
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"

namespace kv {
namespace {

using testing::ControllerTest;
using testing::Log;
using testing::LoggedNavigation;
using testing::Probe;

// Presents and dismisses view controllers in a test window and compares the calls they log with
// the expected order. The fixture shows A as the starting screen and empties the log, and
// completions write into that same log, so their place among the life-cycle calls is checked too.
// Animated transitions finish when advance() moves the clock, the others before the call returns.
// A check of the log therefore covers what has happened since the last take(), and leaving one out
// would mix two steps.
class ModalTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        a = probe("A");
        show(a);
        take();
    }
    // A completion that logs when it runs.
    ViewController::Completion done(const std::string& what = "done") {
        // The text is copied into the closure, because the completion may run long after this
        // call's argument is gone.
        return [this, what] { log.push_back(what); };
    }
    bool inWindow(const std::shared_ptr<ViewController>& c) const {
        // Asks whether the view is loaded before touching it, so the query does not load one and
        // add a viewDidLoad to the log.
        return c->isViewLoaded() && c->viewIfLoaded()->window() == window.get();
    }
    std::shared_ptr<Probe> a;
};

TEST_F(ModalTest, PresentingAndDismissingCallTheLifeCycleInThePlatformsOrder) {
    // Both rounds use the same A with a new B, so the second also relies on the first dismissal
    // having put everything back.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        // The suffix belongs to the "will" calls; the "did" calls are logged without it in both
        // rounds.
        const std::string will = animated ? "(animated)" : "";
        auto b = probe("B");
        ASSERT_TRUE(a->presentViewController(b, animated, done()));
        Log started = {"B.viewDidLoad", "A.viewWillDisappear" + will, "B.viewWillAppear" + will};
        Log ended = {"B.viewDidAppear", "A.viewDidDisappear", "done"};
        if (animated) {
            EXPECT_EQ(take(), started);
            // The presented view covers the window from the start.
            EXPECT_EQ(b->view()->frame(), window->bounds());
            // The presenter's view stays in the window while the transition runs and leaves when
            // it ends.
            EXPECT_TRUE(inWindow(a));
            // Stops 0.01 seconds before the end, where nothing may be logged yet. The remaining
            // 0.01 brings both "did" calls and the completion together.
            advance(ViewController::kModalTransitionDuration - 0.01);
            EXPECT_TRUE(take().empty());
            advance(0.01);
            EXPECT_EQ(take(), ended);
        } else {
            // Without animation both halves arrive within the one call, in the same order.
            started.insert(started.end(), ended.begin(), ended.end());
            EXPECT_EQ(take(), started);
        }
        EXPECT_TRUE(inWindow(b));
        EXPECT_FALSE(inWindow(a));  // a full-screen presentation takes the presenter's view away
        EXPECT_EQ(a->presentedViewController(), b);
        EXPECT_EQ(b->presentingViewController(), a.get());

        a->dismissViewControllerAnimated(animated, done());
        Log dismissing = {"B.viewWillDisappear" + will, "A.viewWillAppear" + will};
        Log dismissed = {"A.viewDidAppear", "B.viewDidDisappear", "done"};
        if (animated) {
            EXPECT_EQ(take(), dismissing);
            EXPECT_TRUE(inWindow(a));
            advance(ViewController::kModalTransitionDuration);
            EXPECT_EQ(take(), dismissed);
        } else {
            dismissing.insert(dismissing.end(), dismissed.begin(), dismissed.end());
            EXPECT_EQ(take(), dismissing);
        }
        EXPECT_TRUE(inWindow(a));
        EXPECT_FALSE(b->viewIfLoaded()->superview());
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentingViewController(), nullptr);
        advance(1);
        EXPECT_TRUE(take().empty());  // each completion ran once
    }
}

TEST_F(ModalTest, ANavigationControllerInsideAModal) {
    auto x = probe("X");
    auto nav = std::make_shared<LoggedNavigation>(&log);
    nav->pushViewController(x, false);
    ASSERT_TRUE(a->presentViewController(nav, false));
    // The container passes its calls on to the screen it shows, and its own entry comes before
    // that of its child, both for "will" and for "did".
    EXPECT_EQ(take(), (Log{"X.viewDidLoad", "A.viewWillDisappear", "nav.viewWillAppear", "X.viewWillAppear",
                           "nav.viewDidAppear", "X.viewDidAppear", "A.viewDidDisappear"}));
    EXPECT_EQ(x->navigationController(), nav.get());
    // The navigation controller was presented, not X. X finds the presenter through its parent.
    EXPECT_EQ(x->presentingViewController(), a.get());
    EXPECT_EQ(x->presentedViewController(), nullptr);

    auto y = probe("Y");
    nav->pushViewController(y, false);
    take();
    // A screen deep inside the modal closes the whole modal.
    y->dismissViewControllerAnimated(false, done());
    // Y is now the top screen, so it gets the calls, while X below it gets none. Y itself presents
    // nothing, so its request closes the modal that contains it.
    EXPECT_EQ(take(), (Log{"nav.viewWillDisappear", "Y.viewWillDisappear", "A.viewWillAppear",
                           "A.viewDidAppear", "nav.viewDidDisappear", "Y.viewDidDisappear", "done"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_TRUE(inWindow(a));
    EXPECT_FALSE(inWindow(nav));
}

TEST_F(ModalTest, DismissingAChainShowsOnlyItsTopLeaving) {
    auto b = probe("B");
    auto c = probe("C");
    ASSERT_TRUE(a->presentViewController(b, false));
    ASSERT_TRUE(b->presentViewController(c, false));
    EXPECT_FALSE(inWindow(b));
    take();
    std::weak_ptr<ViewController> weakB = b;
    std::weak_ptr<ViewController> weakC = c;
    // The test gives up its own references, so from here B and C live through the chain alone and
    // the weak pointers can show that it lets them go.
    b.reset();
    c.reset();

    a->dismissViewControllerAnimated(true, done());
    // B lies between A and C and logs nothing: it went out of sight when C was presented, and it
    // does not come back on the way down.
    EXPECT_EQ(take(), (Log{"C.viewWillDisappear(animated)", "A.viewWillAppear(animated)"}));
    advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(take(), (Log{"A.viewDidAppear", "C.viewDidDisappear", "done"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    // The window holds only the presenter again, and the chain is released.
    EXPECT_TRUE(weakB.expired());
    EXPECT_TRUE(weakC.expired());
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), a->view());
}

TEST_F(ModalTest, DismissingFromTheMiddleOfAChainClosesWhatLiesAbove) {
    struct Case {
        const char* name;
        char caller;  // 'B' dismisses what it presents, 'C' dismisses itself
    };
    // A controller that presents something dismisses that; one that presents nothing is dismissed
    // by its presenter. Both callers must therefore log the same, with B left showing.
    for (const Case& k : {Case{"the presenter", 'B'}, Case{"the top itself", 'C'}}) {
        SCOPED_TRACE(k.name);
        auto b = probe("B");
        auto c = probe("C");
        a->presentViewController(b, false);
        b->presentViewController(c, false);
        take();
        (k.caller == 'B' ? b : c)->dismissViewControllerAnimated(false, done());
        EXPECT_EQ(take(), (Log{"C.viewWillDisappear", "B.viewWillAppear", "B.viewDidAppear",
                               "C.viewDidDisappear", "done"}));
        EXPECT_EQ(a->presentedViewController(), b);
        EXPECT_EQ(b->presentedViewController(), nullptr);
        EXPECT_TRUE(inWindow(b));
        // Returns to A alone, so the next round can present again.
        a->dismissViewControllerAnimated(false);
        take();
    }
}

TEST_F(ModalTest, PresentationQueriesGoThroughTheParentChain) {
    auto inner = probe("Inner");
    auto nav = NavigationController::initWithRootViewController(inner);
    // Replaces A as the root, which puts inner and its container in the window; a controller
    // outside a window would be refused.
    window->setRootViewController(nav);
    auto x = probe("X");
    auto modal = NavigationController::initWithRootViewController(x);
    // A screen inside a container presents for the whole container.
    ASSERT_TRUE(inner->presentViewController(modal, false));
    // The request came from inner, but the outermost container is recorded as the presenter. Both
    // inner and nav then name the modal as what they present.
    EXPECT_EQ(modal->presentingViewController(), nav.get());
    EXPECT_EQ(x->presentingViewController(), nav.get());
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(inner->presentedViewController(), modal);
    // Neither inner nor its container was itself presented, so there is no presenter to find.
    EXPECT_EQ(inner->presentingViewController(), nullptr);
    // The presented controller's next responder is its presenter.
    EXPECT_EQ(modal->nextResponder(), nav.get());
}

TEST_F(ModalTest, RefusedPresentationsChangeNothing) {
    auto b = probe("B");
    ASSERT_TRUE(a->presentViewController(b, false));
    take();
    int completions = 0;
    // Shared by the calls below, which are all refused. The final count of 0 shows that a refusal
    // does not run the completion, so a caller has to look at the returned value.
    auto count = [&] { ++completions; };
    // Already presenting.
    EXPECT_FALSE(a->presentViewController(probe("C"), false, count));
    // Already presented.
    EXPECT_FALSE(b->presentViewController(b, false, count));
    EXPECT_FALSE(b->presentViewController(nullptr, false, count));
    // Not in a window.
    auto offscreen = probe("Off");
    // Loads the view first, so that the missing window is what causes the refusal, not an unloaded
    // view.
    offscreen->view();
    EXPECT_FALSE(offscreen->presentViewController(probe("D"), false, count));
    // A controller inside a container cannot be presented.
    auto child = probe("Child");
    a->addChildViewController(child);
    // B presents nothing at this point and is in the window, so the refusal comes from the child
    // having a parent.
    EXPECT_FALSE(b->presentViewController(child, false, count));
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentedViewController(), nullptr);
}

TEST_F(ModalTest, DismissingWithNothingPresentedStillCompletes) {
    a->dismissViewControllerAnimated(true, done());
    // No time is advanced, so the completion ran within the call although an animated dismissal
    // was asked for.
    EXPECT_EQ(take(), (Log{"done"}));
}

TEST_F(ModalTest, ANewPresentationEndsTheOneStillRunning) {
    auto b = probe("B");
    a->presentViewController(b, true, done("presented"));
    take();
    a->dismissViewControllerAnimated(true, done("dismissed"));
    // The dismissal starts with the presentation still in progress. The presentation is brought to
    // its end first, with its "did" calls and its completion, and the "will" calls of the
    // dismissal follow. This keeps "will" and "did" paired for both controllers.
    EXPECT_EQ(take(), (Log{"B.viewDidAppear", "A.viewDidDisappear", "presented",
                           "B.viewWillDisappear(animated)", "A.viewWillAppear(animated)"}));
    advance(1);
    // The clock has now passed the end of the first transition as well, yet "presented" does not
    // appear a second time.
    EXPECT_EQ(take(), (Log{"A.viewDidAppear", "B.viewDidDisappear", "dismissed"}));
}

TEST_F(ModalTest, AControllerOutsideAnyContainerPresentsWithoutLosingItsPlace) {
    // Its view was put into the root's view by hand, without containment.
    auto loose = probe("Loose");
    auto holder = std::make_shared<View>(Rect(0, 100, 320, 200));
    a->view()->addSubview(holder);
    holder->addSubview(loose->view());
    auto b = probe("B");
    take();
    ASSERT_TRUE(loose->presentViewController(b, false));
    // Neither Loose nor A logs anything: unlike the root in the tests above, the presenter keeps
    // its view where it is, so nobody disappears.
    EXPECT_EQ(take(), (Log{"B.viewDidLoad", "B.viewWillAppear", "B.viewDidAppear"}));
    EXPECT_EQ(loose->view()->superview(), holder.get());
    EXPECT_TRUE(inWindow(b));
    b->dismissViewControllerAnimated(false, done());
    EXPECT_EQ(take(), (Log{"B.viewWillDisappear", "B.viewDidDisappear", "done"}));
    // The view is still in its holder, once, so dismissing did not add it again or move it to the
    // window.
    EXPECT_EQ(loose->view()->superview(), holder.get());
    EXPECT_EQ(holder->subviews().size(), 1u);
}

TEST_F(ModalTest, WindowOverlaysStayAbovePresentedViews) {
    auto tip = std::make_shared<View>(Rect(0, 0, 100, 20));
    window->addOverlay(tip);
    auto b = probe("B");
    a->presentViewController(b, false);
    const auto& subs = window->subviews();
    // Calling back() on an empty vector is undefined, so the test stops here if there are no
    // subviews.
    ASSERT_FALSE(subs.empty());
    // The last subview is drawn on top. The overlay was added before B was presented, so B's view
    // must have gone in below it instead of at the end.
    EXPECT_EQ(subs.back(), tip);
    EXPECT_TRUE(inWindow(b));
}

}  // namespace
}  // namespace kv
