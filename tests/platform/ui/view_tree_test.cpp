// Subview order, layer order, hooks around moves, tags and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace kv {
namespace {

using testing::TestWindow;
using testing::UiTest;

class ViewTreeTest : public UiTest {};

// Joins the labels from back to front. The result is easy to read only while each label is a
// single letter, as in the order tests.
std::string order(const View& parent) {
    std::string out;
    for (const auto& s : parent.subviews()) out += s->accessibilityLabel();
    return out;
}

std::shared_ptr<View> named(const char* name) {
    auto v = std::make_shared<View>();
    v->setAccessibilityLabel(name);
    return v;
}

TEST_F(ViewTreeTest, SubviewOrderOperations) {
    auto p = std::make_shared<View>();
    auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
    p->addSubview(a);
    p->addSubview(b);
    p->addSubview(c);
    EXPECT_EQ(order(*p), "abc");

    // The steps build on each other: every expected string starts from the order the previous step
    // left, so moving, adding or removing one changes the expectations after it.
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* expected;
    };
    // An index counts the siblings without the view being moved: taking a out of "adbc" leaves
    // "dbc", and index 3 then puts it last, "dbca". Moving above c in "cdba" likewise goes through
    // "cdb" to "cadb". An exchange with an index out of range changes nothing, while an insertion
    // past the end is brought back to the end.
    const Step steps[] = {
        {"insert at 1", [&] { p->insertSubview(d, 1); }, "adbc"},
        {"move to index 3", [&] { p->insertSubview(a, 3); }, "dbca"},
        {"move to index 0", [&] { p->insertSubview(c, 0); }, "cdba"},
        {"bring to front", [&] { p->bringSubviewToFront(c.get()); }, "dbac"},
        {"send to back", [&] { p->sendSubviewToBack(a.get()); }, "adbc"},
        {"above a later sibling", [&] { p->insertSubviewAbove(a, c.get()); }, "dbca"},
        {"below an earlier sibling", [&] { p->insertSubviewBelow(c, d.get()); }, "cdba"},
        {"above an earlier sibling", [&] { p->insertSubviewAbove(a, c.get()); }, "cadb"},
        {"exchange", [&] { p->exchangeSubviews(0, 3); }, "badc"},
        {"exchange out of range", [&] { p->exchangeSubviews(0, 9); }, "badc"},
        {"re-adding moves to front", [&] { p->addSubview(b); }, "adcb"},
        {"remove", [&] { d->removeFromSuperview(); }, "acb"},
        {"index past the end appends", [&] { p->insertSubview(d, 99); }, "acbd"},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(order(*p), s.expected) << s.name;
    }
    // The insertion past the end must also have set the parent, not just the order.
    EXPECT_EQ(d->superview(), p.get());
    d->removeFromSuperview();
    EXPECT_EQ(d->superview(), nullptr);
}

TEST_F(ViewTreeTest, CyclesAreRefused) {
    auto a = named("a"), b = named("b");
    a->addSubview(b);
    b->addSubview(a);  // a is b's ancestor
    a->addSubview(a);
    // A refused call leaves both trees as they were: a stays a root, still holds b, and b gains no
    // child.
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(order(*a), "b");
    EXPECT_TRUE(b->subviews().empty());
}

TEST_F(ViewTreeTest, ExtraLayersKeepTheirPlaceAmongSubviews) {
    auto p = std::make_shared<View>();
    auto picture = named("picture"), caption = named("caption");
    p->addSubview(picture);
    p->addSubview(caption);
    auto shadow = std::make_shared<Layer>();
    // The parent's layer list mixes the layers of its subviews with layers that belong to no
    // subview. It now reads shadow, picture, caption.
    p->layer()->insertSublayerBelow(shadow, picture->layer());
    auto overlay = std::make_shared<Layer>();
    p->layer()->addSublayer(overlay);
    auto late = named("late");
    p->addSubview(late);  // a new subview goes above the overlay
    auto first = named("first");
    // The index counts subviews, not layers. Taken as a layer index, 0 would put the new view
    // under the shadow; it goes directly below the picture's layer instead.
    p->insertSubview(first, 0);  // before the first subview, still above the shadow

    std::vector<Layer*> expected{shadow.get(),     first->layer(), picture->layer(),
                                 caption->layer(), overlay.get(),  late->layer()};
    EXPECT_EQ(p->layer()->sublayers(), expected);

    p->sendSubviewToBack(late.get());  // the very back: below the shadow too
    EXPECT_EQ(p->layer()->sublayerAt(0), late->layer());
    overlay->removeFromSuperlayer();
    EXPECT_EQ(overlay->superlayer(), nullptr);
    // Six layers were in the list and only the overlay has left. Sending a subview to the back
    // moved its layer without adding one.
    EXPECT_EQ(p->layer()->sublayerCount(), 5u);
    // A layer cannot be added into itself.
    shadow->addSublayer(shadow);
    EXPECT_EQ(shadow->sublayerCount(), 0u);
}

// Records the hooks in the order they run.
class Recorder : public View {
  public:
    // The log is borrowed, not owned, so it must outlive the recorder. The test declares it before
    // the views, which means it is destroyed after them.
    explicit Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void willMoveToSuperview(View* s) override {
        log_->push_back(name_ + ".willMoveToSuperview(" + tag(s) + ")");
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    void willMoveToWindow(View* w) override { log_->push_back(name_ + ".willMoveToWindow(" + tag(w) + ")"); }
    void didMoveToWindow() override { log_->push_back(name_ + ".didMoveToWindow"); }
    void didAddSubview(View*) override { log_->push_back(name_ + ".didAddSubview"); }
    void willRemoveSubview(View*) override { log_->push_back(name_ + ".willRemoveSubview"); }

  private:
    // The argument is a plain View, so it is identified by its accessibility label and not by
    // name_. That is why the test sets a label on each view that can appear as an argument; null
    // marks a view leaving its parent or window.
    static std::string tag(View* v) { return v ? v->accessibilityLabel() : "null"; }
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(ViewTreeTest, HooksRunAroundMovesAndReachTheSubtreeForWindowChanges) {
    std::vector<std::string> log;
    auto window = std::make_shared<TestWindow>();
    window->setAccessibilityLabel("window");
    auto parent = std::make_shared<Recorder>(&log, "parent");
    parent->setAccessibilityLabel("parent");
    auto child = std::make_shared<Recorder>(&log, "child");
    window->addSubview(parent);
    // Drops the entries from adding the parent to the window, so that the next comparison sees
    // only the child's move.
    log.clear();

    parent->addSubview(child);
    // Both "will" hooks run before the parent hears of its new subview, and both "did" hooks run
    // after it. Code in a hook may depend on this order, so the comparison is exact.
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMoveToSuperview(parent)",
                                             "child.willMoveToWindow(window)", "parent.didAddSubview",
                                             "child.didMoveToSuperview", "child.didMoveToWindow"}));
    EXPECT_EQ(child->window(), window.get());

    log.clear();
    parent->removeFromSuperview();
    // The child gets window hooks but no superview hooks, because it still hangs under the same
    // parent. The window is not a recorder, so its side of the removal leaves no entry.
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent.willMoveToSuperview(null)", "parent.willMoveToWindow(null)",
                                        "child.willMoveToWindow(null)", "parent.didMoveToSuperview",
                                        "parent.didMoveToWindow", "child.didMoveToWindow"}));
    EXPECT_EQ(child->window(), nullptr);

    // A move between two parents of the same window tells no window hooks.
    auto other = std::make_shared<Recorder>(&log, "other");
    other->setAccessibilityLabel("other");
    window->addSubview(parent);
    window->addSubview(other);
    log.clear();
    // The child came back into the window together with its parent. Adding it elsewhere takes it
    // out of the old parent without a separate removal call.
    other->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"child.willMoveToSuperview(other)", "parent.willRemoveSubview",
                                             "other.didAddSubview", "child.didMoveToSuperview"}));
}

TEST_F(ViewTreeTest, ViewWithTagSearchesDepthFirstFromItself) {
    auto root = std::make_shared<View>();
    auto a = named("a"), a1 = named("a1"), b = named("b");
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    a1->setTag(7);
    b->setTag(7);
    // Both a1 and b carry the tag. The search finishes a's subtree before it reaches b; a search
    // level by level would return b.
    EXPECT_EQ(root->viewWithTag(7), a1);
    // A view without a tag of its own has tag 0, so the root matches itself before its children
    // are looked at.
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewTreeTest, SubviewsOutliveTheirParentWithoutDanglingPointers) {
    auto child = named("child");
    auto extra = std::make_shared<Layer>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
        parent->layer()->addSublayer(extra);
    }
    // The child and the layers are kept alive by the test while the parent is gone. Their links
    // upward must have been cleared, or they would point at freed memory.
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->layer()->superlayer(), nullptr);
    EXPECT_EQ(extra->superlayer(), nullptr);
}

TEST_F(ViewTreeTest, ClassNameComesFromTheDynamicType) {
    std::shared_ptr<View> label = std::make_shared<Label>();
    // The variable's declared type is View, yet the name is that of the object created. It comes
    // without its namespace, as the TestWindow case shows.
    EXPECT_EQ(label->className(), "Label");
    EXPECT_EQ(std::make_shared<View>()->className(), "View");
    EXPECT_EQ(std::make_shared<TestWindow>()->className(), "TestWindow");
}

TEST_F(ViewTreeTest, GestureRecognizersAttachToOneView) {
    auto a = named("a"), b = named("b");
    auto recognizer = std::make_shared<GestureRecognizer>();
    a->addGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), a.get());
    b->addGestureRecognizer(recognizer);  // moves
    EXPECT_TRUE(a->gestureRecognizers().empty());
    EXPECT_EQ(recognizer->view(), b.get());
    // Drops the view while the test still holds the recognizer, so the recognizer must not keep
    // the view alive or keep pointing at it.
    b.reset();
    EXPECT_EQ(recognizer->view(), nullptr);
}

}  // namespace
}  // namespace kv
