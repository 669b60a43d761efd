// The responder chain: next responders, first responder kept by the window,
// touches and motion passed up the chain.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/View.h"

namespace kv {
namespace {

using testing::TestWindow;
using testing::UiTest;

class ResponderTest : public UiTest {};

// Stands in for a text field. The refusal is a plain flag, so a test can change the answer while
// the view already holds first responder, and try a refused and a granted handover on the same
// object.
class Editable : public View {
  public:
    bool refuseResign = false;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return !refuseResign; }
};

// Plays the view controller in the chain. Its overrides count and pass nothing on, so a count of 1
// means that the event arrived once and ended here.
class Catcher : public Responder {
  public:
    int began = 0, ended = 0, shakes = 0;
    void touchesBegan(const std::vector<Touch>&, const Event&) override { ++began; }
    void touchesEnded(const std::vector<Touch>&, const Event&) override { ++ended; }
    void motionEnded(EventSubtype motion, const Event&) override {
        if (motion == EventSubtype::MotionShake) ++shakes;
    }
};

TEST_F(ResponderTest, NextResponderIsTheControllerOrElseTheSuperview) {
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    parent->addSubview(child);
    EXPECT_EQ(child->nextResponder(), parent.get());
    Catcher controller;
    // A controller set on a view goes ahead of the superview, so the child's answer changes
    // although it is still inside the parent.
    child->setViewControllerResponder(&controller);
    EXPECT_EQ(child->nextResponder(), &controller);
    // The parent has neither a controller nor a superview, so the chain ends there with null.
    EXPECT_EQ(parent->nextResponder(), nullptr);
}

TEST_F(ResponderTest, UnhandledTouchesAndShakesGoUpTheChain) {
    Catcher controller;
    auto root = std::make_shared<View>();
    auto leaf = std::make_shared<View>();
    root->addSubview(leaf);
    // The controller hangs on the root, not on the leaf, so each event has to go from leaf to root
    // to controller to be counted.
    root->setViewControllerResponder(&controller);
    Touch touch;
    touch.view = leaf;
    leaf->touchesBegan({touch}, Event{});
    leaf->touchesEnded({touch}, Event{});
    leaf->motionEnded(EventSubtype::MotionShake, Event{EventType::Motion, EventSubtype::MotionShake, 0});
    EXPECT_EQ(controller.began, 1);
    EXPECT_EQ(controller.ended, 1);
    EXPECT_EQ(controller.shakes, 1);
}

TEST_F(ResponderTest, TouchLocationsConvertToAnyView) {
    auto window = std::make_shared<TestWindow>(Rect(0, 0, 320, 568));
    auto v = std::make_shared<View>(Rect(100, 200, 50, 50));
    window->addSubview(v);
    Touch touch;
    touch.window = window;
    touch.locationInWindow = Point{110, 230};
    // The view starts at (100, 200) in the window: 110 - 100 = 10 and 230 - 200 = 30. A null view
    // asks for the window's own coordinates.
    EXPECT_EQ(touch.locationInView(v.get()), (Point{10, 30}));
    EXPECT_EQ(touch.locationInView(nullptr), (Point{110, 230}));
}

TEST_F(ResponderTest, OnlyViewsInAWindowBecomeFirstResponder) {
    auto window = std::make_shared<TestWindow>();
    auto a = std::make_shared<Editable>();
    auto b = std::make_shared<Editable>();
    auto plain = std::make_shared<View>();
    window->addSubview(plain);

    EXPECT_FALSE(a->becomeFirstResponder());  // not in a window
    window->addSubview(a);
    window->addSubview(b);
    EXPECT_FALSE(plain->becomeFirstResponder());  // cannot
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());

    // The holder resigns for the next one, unless it refuses.
    a->refuseResign = true;
    // The request fails as a whole when the holder refuses, so there is no moment with two holders
    // or with none.
    EXPECT_FALSE(b->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    a->refuseResign = false;
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(b->resignFirstResponder());
    EXPECT_EQ(window->windowFirstResponder(), nullptr);
}

TEST_F(ResponderTest, LeavingTheWindowEndsFirstResponderEvenWhenItRefuses) {
    auto window = std::make_shared<TestWindow>();
    auto container = std::make_shared<View>();
    auto field = std::make_shared<Editable>();
    window->addSubview(container);
    container->addSubview(field);
    // An assertion, since the checks below would pass without meaning if the field had never held
    // the status.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->refuseResign = true;
    // The container is taken out, not the field itself, so the window has to find its first
    // responder deeper in the removed subtree.
    container->removeFromSuperview();
    EXPECT_EQ(window->windowFirstResponder(), nullptr);
}

TEST_F(ResponderTest, EndEditingResignsInsideTheSubtreeOnly) {
    auto window = std::make_shared<TestWindow>();
    auto left = std::make_shared<View>();
    auto right = std::make_shared<View>();
    auto field = std::make_shared<Editable>();
    window->addSubview(left);
    window->addSubview(right);
    left->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Having nothing to resign counts as success, and the holder in the other subtree keeps its
    // status.
    EXPECT_TRUE(right->endEditing(false));  // nothing there
    EXPECT_TRUE(field->isFirstResponder());
    field->refuseResign = true;
    EXPECT_FALSE(left->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    // The argument forces the resignation: the field still refuses here, and the same refusal made
    // the unforced call above return false.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
}

}  // namespace
}  // namespace kv
