// The bubble pop-up: sized as the guide picture whatever image it shows, the
// pop-in scale with its overshoot, staying at full size, and the removal
// calling the completion once (or only removing without one).
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NPPopup.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Window.h"

namespace kv {
namespace {

// A name without an image must not give an empty frame: the size comes from the guide picture, not
// from the picture asked for.
TEST(PopupBubbleTest, SizedAsTheGuidePictureWithDefaults) {
    const Size guide = Image::named("guide_four_1")->size();
    for (const char* name : {"guide_four_1", "support", "no_such_image"}) {
        auto bubble = NPPopup::popupWithImageName(name);
        EXPECT_EQ(bubble->frame().size, guide) << name;
    }
    auto bubble = NPPopup::popupWithText("guide_four_1");
    EXPECT_EQ(bubble->frame().size, guide);
    EXPECT_EQ(bubble->popupColor, Color::white());
    // The default is a float widened to double. It differs from the double 0.4 by about 6e-9, far
    // beyond what EXPECT_DOUBLE_EQ accepts, so the expected value takes the same route.
    EXPECT_DOUBLE_EQ(bubble->forwardAnimationDuration, static_cast<float>(0.4));
    EXPECT_DOUBLE_EQ(bubble->maxWidth, 200);
    EXPECT_EQ(bubble->textInsets, (EdgeInsets{12, 12, 12, 12}));

    // Appearance values apply to bubbles made afterwards and outlive the bubble, so the entry is
    // removed again or later tests would not see white.
    Appearance::set("NPPopup", "popupColor", Color::rgb(10, 20, 30));
    EXPECT_EQ(NPPopup::popupWithText("guide_four_1")->popupColor, Color::rgb(10, 20, 30));
    Appearance::remove("NPPopup", "popupColor");
}

TEST(PopupBubbleTest, PopsInAndStaysUntilRemoved) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    Driver driver(window);
    auto bubble = NPPopup::popupWithText("guide_four_1");
    int completions = 0;
    bubble->showInView(*window, {160, 240}, 0.4, 2, [&] { ++completions; });
    EXPECT_EQ(bubble->superview(), window.get());
    EXPECT_EQ(bubble->center(), (Point{160, 240}));
    auto group = std::dynamic_pointer_cast<AnimationGroup>(
        bubble->layer()->animationForKey(NPPopup::kNPAnimationKeyPopup));
    ASSERT_TRUE(group);
    // The pop-in time and the display time make up one group: 0.4 + 2 = 2.4 seconds.
    EXPECT_DOUBLE_EQ(group->duration, 2.4);
    EXPECT_FALSE(group->removedOnCompletion);

    driver.advance(0.2);  // overshoots past full size on the way
    auto mid = Layer::presentationOf(*bubble->layer());
    ASSERT_TRUE(mid && mid->transform);
    EXPECT_GT(TransformParts::of(*mid->transform).scaleX, 1.0);
    // 2.5 seconds in total, past the group's 2.4. The end of the animation neither removes the
    // bubble nor calls the completion.
    driver.advance(2.3);
    EXPECT_EQ(bubble->superview(), window.get());
    auto after = Layer::presentationOf(*bubble->layer());
    // The presentation may carry no transform once the group has ended, which also means full
    // size. If there is one, its scale must have settled at 1.
    if (after && after->transform) {
        EXPECT_NEAR(TransformParts::of(*after->transform).scaleX, 1.0, 1e-9);
    }
    EXPECT_EQ(completions, 0);

    // Removal takes effect within the call: the superview and the counter are checked without
    // advancing the clock.
    bubble->removeAnimateion();
    EXPECT_FALSE(bubble->superview());
    EXPECT_EQ(completions, 1);

    auto plain = NPPopup::popupWithText("guide_four_1");
    // Added directly and not through showInView, so this bubble has no completion to call.
    window->addSubview(plain);
    plain->removeAnimateion();  // no completion: only removed
    EXPECT_FALSE(plain->superview());
}

}  // namespace
}  // namespace kv
