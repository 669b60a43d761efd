// The layout pass (coalesced per run-loop turn, top-down) and autoresizing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/View.h"

namespace kv {
namespace {

using testing::UiTest;

// Checks when views lay out and what size they get, using views that count or log their
// layoutSubviews() calls. A request marks a view and the work waits for runTurn(), unless
// layoutIfNeeded() asks for it at once. Several tests run a turn first and then zero the counter,
// so that layout caused by the setup is not counted. The autoresizing tests resize a parent and
// read the child's frame directly, without a turn.
class LayoutTest : public UiTest {};

// Records its layout passes in up to three ways: a count, a name in a log shared between views,
// and a hook. The log is held as a plain pointer, may be null, and has to outlive the view.
class Counting : public View {
  public:
    explicit Counting(std::vector<std::string>* log = nullptr, std::string name = {})
        : log_(log), name_(std::move(name)) {}
    int layouts = 0;
    std::function<void()> onLayout;
    void layoutSubviews() override {
        ++layouts;
        // The name is logged before the hook runs, so a view stands in the log ahead of what its
        // hook sets off.
        if (log_) log_->push_back(name_);
        if (onLayout) onLayout();
    }

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(LayoutTest, ManyRequestsMakeOnePassOnTheNextTurn) {
    auto root = std::make_shared<Counting>();
    runTurn();
    root->layouts = 0;
    root->setNeedsLayout();
    root->setNeedsLayout();
    root->setNeedsLayout();
    EXPECT_EQ(root->layouts, 0);  // not before the turn
    runTurn();
    EXPECT_EQ(root->layouts, 1);
    runTurn();
    // The second turn has no new request, so a finished pass must not have left the view marked.
    EXPECT_EQ(root->layouts, 1);
}

TEST_F(LayoutTest, ThePassRunsTopDownOverTheWholeTree) {
    std::vector<std::string> log;
    auto root = std::make_shared<Counting>(&log, "root");
    auto mid = std::make_shared<Counting>(&log, "mid");
    auto leaf = std::make_shared<Counting>(&log, "leaf");
    auto other = std::make_shared<Counting>(&log, "other");
    root->addSubview(mid);
    mid->addSubview(leaf);
    root->addSubview(other);
    runTurn();
    // The order is depth first, not level by level: leaf, inside mid, comes before mid's sibling
    // other.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "mid", "leaf", "other"}));

    // Only marked views lay out again, parents before children, whatever the marking order.
    log.clear();
    leaf->setNeedsLayout();
    root->setNeedsLayout();
    runTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "leaf"}));
}

TEST_F(LayoutTest, LayoutIfNeededRunsNowAndLeavesNothingForTheTurn) {
    auto root = std::make_shared<Counting>();
    auto child = std::make_shared<Counting>();
    root->addSubview(child);
    child->layoutIfNeeded();  // a marked ancestor lays out first
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    // The marks were cleared by the direct call, so both counts stay at 1.
    runTurn();
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    child->layoutIfNeeded();  // nothing pending
    EXPECT_EQ(child->layouts, 1);
}

TEST_F(LayoutTest, ResizingMarksTheViewAndMovingDoesNot) {
    auto v = std::make_shared<Counting>();
    v->setFrame(Rect(0, 0, 10, 10));
    runTurn();
    v->layouts = 0;
    // The origin changes and the size stays 10 x 10, so no layout is needed. The next setFrame
    // changes the width from 10 to 20, which does mark the view.
    v->setFrame(Rect(5, 5, 10, 10));
    runTurn();
    EXPECT_EQ(v->layouts, 0);
    v->setFrame(Rect(5, 5, 20, 10));
    runTurn();
    EXPECT_EQ(v->layouts, 1);
}

TEST_F(LayoutTest, ChangesMadeDuringThePassAreLaidOutInIt) {
    auto root = std::make_shared<Counting>();
    auto child = std::make_shared<Counting>();
    root->addSubview(child);
    runTurn();
    // Runs while the pass is at root and resizes the child to root's new width of 100, which marks
    // the child in the middle of the pass. The same turn must still reach it. Capturing by
    // reference keeps root from owning itself through its own hook.
    root->onLayout = [&] { child->setFrame(Rect(0, 0, root->bounds().size.width, 10)); };
    root->setFrame(Rect(0, 0, 100, 100));
    child->layouts = 0;
    runTurn();
    EXPECT_EQ(child->layouts, 1);
}

TEST_F(LayoutTest, ADroppedPassDoesNotBlockTheNextOne) {
    auto v = std::make_shared<Counting>();
    runTurn();
    v->setNeedsLayout();
    // If a note that a pass is already posted survived this reset, the next setNeedsLayout() would
    // post nothing and the count would stay 0.
    RunLoop::main().resetForTests();  // the posted pass is thrown away
    v->layouts = 0;
    v->setNeedsLayout();
    runTurn();
    EXPECT_EQ(v->layouts, 1);
}

TEST_F(LayoutTest, DisplayRequestsCallTheHandlerOncePerTurn) {
    int displays = 0;
    View::setDisplayHandler([&] { ++displays; });
    auto v = std::make_shared<View>();
    runTurn();
    // Forgets display requests made while the view was set up, leaving the two below to be merged
    // into one call.
    displays = 0;
    v->setNeedsDisplay();
    v->setNeedsDisplay();
    EXPECT_TRUE(v->needsDisplay());
    runTurn();
    EXPECT_EQ(displays, 1);
}

TEST_F(LayoutTest, SizeToFitKeepsTheOrigin) {
    class Fixed : public View {
      public:
        // Answers 30 x 12 whatever size is offered, so the result cannot come from the old 100 x
        // 100 frame.
        Size sizeThatFits(Size) const override { return Size{30, 12}; }
    };
    auto v = std::make_shared<Fixed>();
    v->setFrame(Rect(7, 9, 100, 100));
    v->sizeToFit();
    EXPECT_EQ(v->frame(), Rect(7, 9, 30, 12));
}

TEST_F(LayoutTest, AutoresizingFollowsTheSuperviewsSize) {
    using A = Autoresizing;
    // Superview 100 x 100 -> 200 x 150; child at (10, 20, 30, 40): right margin 60, bottom margin 40.
    struct Case {
        const char* name;
        Autoresizing mask;
        Rect expected;
    };
    // The parent grows by 100 across and 50 down, shared among the flexible parts in proportion to
    // their old sizes. With both side margins flexible, 10 and 60 share the 100: the left one gets
    // 100 * 10 / 70, about 14.29. With all parts flexible, the width gets 100 * 30 / 100 = 30 and
    // becomes 60.
    const Case cases[] = {
        {"none stays", A::None, Rect(10, 20, 30, 40)},
        {"flexible width takes it all", A::FlexibleWidth, Rect(10, 20, 130, 40)},
        {"flexible left margin", A::FlexibleLeftMargin, Rect(110, 20, 30, 40)},
        {"right margin changes nothing visible", A::FlexibleRightMargin, Rect(10, 20, 30, 40)},
        {"both margins share by size", A::FlexibleLeftMargin | A::FlexibleRightMargin,
         Rect(10 + 100.0 / 7, 20, 30, 40)},
        {"width and height", A::FlexibleWidth | A::FlexibleHeight, Rect(10, 20, 130, 90)},
        {"top margin", A::FlexibleTopMargin, Rect(10, 70, 30, 40)},
        {"all", A::All,
         Rect(10 + 100.0 / 10, 20 + 50.0 * 20 / 100, 30 + 100.0 * 30 / 100, 40 + 50.0 * 40 / 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto child = std::make_shared<View>(Rect(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child has to be in place with its mask set before this, because the resize itself
        // adjusts it.
        parent->setFrame(Rect(0, 0, 200, 150));
        Rect f = child->frame();
        // Shares such as 100 / 7 have no exact floating-point value, hence the tolerance.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
    }
}

TEST_F(LayoutTest, AutoresizingCanBeSwitchedOffAndReachesGrandchildren) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto grandchild = std::make_shared<View>(Rect(0, 0, 100, 10));
    child->setAutoresizingMask(Autoresizing::FlexibleSize);
    grandchild->setAutoresizingMask(Autoresizing::FlexibleWidth);
    parent->addSubview(child);
    child->addSubview(grandchild);
    // Changing the bounds resizes subviews just as changing the frame does. The child's new width
    // of 320 is itself a resize and passes on to the grandchild.
    parent->setBounds(Rect(0, 0, 320, 100));
    EXPECT_EQ(grandchild->frame(), Rect(0, 0, 320, 10));
    parent->setAutoresizesSubviews(false);
    parent->setBounds(Rect(0, 0, 50, 100));
    // The parent shrank to 50, but with the switch off the child keeps its 320.
    EXPECT_EQ(child->frame(), Rect(0, 0, 320, 100));
}

}  // namespace
}  // namespace kv
