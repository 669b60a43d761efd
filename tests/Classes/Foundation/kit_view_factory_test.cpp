// The view factory and the small widgets: the credit badge's bands, the
// order of the separator bar items, the input shadow under a view, bundle
// images by base name, the bar-styled segmented control, the progress bar's
// span and the fixed-size keyboard key. A screenshot shows the badges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/CustomedSegmentedControl.h"
#include "Foundation/ExterKeyBoardItem.h"
#include "Foundation/HomeTitleButton.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/UIProgressBar.h"
#include "Foundation/UIViewDraw.h"
#include "foundation/RunLoop.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace {

using kv::Color;
using kv::Rect;
using kv::Value;
namespace Draw = kv::UIViewDraw;

// In these cases the number in an image name is the bound the reputation stays below: 79 gives
// creditPointRank_80, while 80 already gives creditPointRank_90. Values off the scale are held at
// the end bands, so -3 shares the picture of 49 and 120 that of 90. A reputation may arrive as a
// number or as text, and the title prints it as it came, minus sign included.
TEST(KitViewFactoryTest, CreditBadgeBands) {
    struct Case {
        Value reputation;
        std::string image;
        Color title;
        std::string text;
    };
    const Color purple = Color::rgb(129, 18, 162);
    const std::vector<Case> cases = {
        {Value(49), "creditPointRank_50", purple, "信用: 49'"},
        {Value("50"), "creditPointRank_60", Color::rgb(198, 44, 44), "信用: 50'"},
        {Value(79), "creditPointRank_80", Color::rgb(234, 139, 157), "信用: 79'"},
        {Value(80), "creditPointRank_90", Color::rgb(255, 208, 0), "信用: 80'"},
        {Value(90), "creditPointRank_100", Color::rgb(134, 158, 41), "信用: 90'"},
        {Value(120), "creditPointRank_100", Color::rgb(134, 158, 41), "信用: 120'"},
        {Value(-3), "creditPointRank_50", purple, "信用: -3'"},
    };
    auto window = std::make_shared<kv::Window>();
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    // One picture's size serves as the expected size for each band, so the check holds only while
    // the badge pictures used here share the same dimensions.
    const kv::Size badge = Draw::imageWithName(std::string("creditPointRank_50"))->size();
    double y = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The rectangle gives only the origin. Its 300 by 300 is dropped for the picture's size,
        // which the frame check below relies on.
        auto button = Draw::buttonWithReputionPoint(c.reputation, Rect(20, y, 300, 300));
        EXPECT_EQ(Draw::creditBadgeImageName(c.reputation.integerValue()), c.image);
        EXPECT_EQ(button->titleForState(kv::ControlState::Normal), c.text);
        EXPECT_EQ(button->titleColorForState(kv::ControlState::Normal), c.title);
        EXPECT_EQ(button->frame(), Rect({20, y}, badge));  // sized to the image whatever the band
        window->addSubview(button);
        // The 8 points between badges keep them from overlapping in the screenshot.
        y += badge.height + 8;
    }
    ASSERT_TRUE(kv::renderToPNG(*window, kv::test::outputDirectory() + "/kit_credit_badges.png"));
}

TEST(KitViewFactoryTest, ImagesByBaseName) {
    EXPECT_TRUE(Draw::imageWithName(std::string("creditPointRank_90")));
    EXPECT_FALSE(Draw::imageWithName(std::nullopt));
    EXPECT_FALSE(Draw::imageWithName(std::string("")));
    // A zero rectangle means the view takes the picture's own size; the rectangle with a real size
    // in the next call is kept, even though the picture then has to fit 30 by 40.
    auto view = Draw::imageViewWithName("img_loadview_bear3", Rect(), nullptr);
    EXPECT_EQ(view->frame().size, view->image()->size());
    auto framed = Draw::imageViewWithName("img_loadview_bear3", Rect(1, 2, 30, 40), nullptr);
    EXPECT_EQ(framed->frame(), Rect(1, 2, 30, 40));
}

// The last argument decides the order: with true the button comes first and the separator picture
// second, with false the other way round. The casts give null for a view of another kind, so each
// check also proves that the item carries a custom view.
TEST(KitViewFactoryTest, SeparatorItemsFollowTheAlignment) {
    int taps = 0;
    auto right = Draw::lineBarButtonsWithTarget([&](kv::Control&) { ++taps; }, "creditPoint",
                                                "creditPointRank_50", true);
    auto left = Draw::lineBarButtonsWithTarget([&](kv::Control&) { ++taps; }, "creditPoint",
                                               "creditPointRank_50", false);
    ASSERT_EQ(right.size(), 2u);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::Button>(right[0]->customView()));
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::ImageView>(right[1]->customView()));
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::ImageView>(left[0]->customView()));
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::Button>(left[1]->customView()));
    auto button = std::dynamic_pointer_cast<kv::Button>(right[0]->customView());
    const kv::Size image = Draw::imageWithName(std::string("creditPoint"))->size();
    // The button is a fifth wider than its picture, so a picture 50 points wide would give a
    // button of 60.
    EXPECT_DOUBLE_EQ(button->frame().size.width, image.width * 1.2);
    // Both lists count into the same variable, so a count of 1 means the handler ran once for this
    // touch and not while the items were built.
    button->sendActionsForControlEvents(kv::ControlEvents::TouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST(KitViewFactoryTest, InputShadowLiesUnderTheView) {
    auto parent = std::make_shared<kv::View>(Rect(0, 0, 320, 200));
    auto input = std::make_shared<kv::View>(Rect(10, 20, 100, 30));
    // The view needs its superview before the shadow is drawn, because the shadow is added to the
    // superview as a sibling and not to the view itself.
    parent->addSubview(input);
    Draw::drawShadowForInputView(*input);
    ASSERT_EQ(parent->subviews().size(), 2u);
    // Index 0 lies at the back, so the shadow view has to be inserted before the input and not
    // appended after it. It copies the input's frame; the input itself is rounded and clipped,
    // which is why the shadow lives on a view of its own.
    auto shadow = parent->subviews()[0];
    EXPECT_EQ(parent->subviews()[1], input);
    EXPECT_EQ(shadow->frame(), Rect(10, 20, 100, 30));
    EXPECT_EQ(shadow->layer()->shadowOffset(), (kv::Size{0, 1}));
    EXPECT_DOUBLE_EQ(shadow->layer()->shadowOpacity(), 0.7);
    EXPECT_DOUBLE_EQ(input->layer()->cornerRadius(), 4);
    EXPECT_TRUE(input->clipsToBounds());

    // Without a superview there is nothing to put it under.
    auto alone = std::make_shared<kv::View>(Rect(0, 0, 10, 10));
    Draw::drawShadowForInputView(*alone);
    EXPECT_TRUE(alone->subviews().empty());
}

TEST(KitViewFactoryTest, FactoriesApplyTheirSettings) {
    auto bar = Draw::segmentedControlBarStyledWithItems({"全部", "附近"}, 1, nullptr);
    EXPECT_EQ(bar->className(), "CustomedSegmentedControl");
    EXPECT_DOUBLE_EQ(bar->frame().size.width, 120);
    EXPECT_EQ(bar->selectedSegmentIndex(), 1);
    EXPECT_EQ(bar->segmentedControlStyle(), kv::SegmentedControlStyle::Bar);

    int handled = 0;
    // The handler runs during the call, before the box is returned, so whatever it captures must
    // already exist.
    auto box = Draw::placeholderTextViewWithFrame(Rect(0, 0, 200, 60), Color::blue(), Color::gray(),
                                                  "说点什么", [&](kv::PlaceHolderTextView&) { ++handled; });
    EXPECT_EQ(handled, 1);
    // While the placeholder shows, text() reads as empty and only realText() gives what is on the
    // screen. Code that sends the text therefore never sends the placeholder. The colours are
    // split likewise: gray is showing, and the blue for typed text waits in realTextColor().
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->realText(), "说点什么");
    EXPECT_EQ(box->textColor(), Color::gray());
    EXPECT_EQ(box->realTextColor(), Color::blue());

    auto view = std::make_shared<kv::View>(Rect(3, 4, 5, 6));
    Draw::setOrigin(*view, {7, 8});
    EXPECT_EQ(view->frame(), Rect(7, 8, 5, 6));
    Draw::setBackGroundViewGlobal(*view);
    EXPECT_EQ(view->backgroundColor(), Color::white(239.0 / 255.0));
}

TEST(KitViewFactoryTest, ProgressBarSpan) {
    auto bar = kv::UIProgressBar::initWithFrame(Rect(0, 0, 200, 20));
    bar->setCurrentValue(0.5f);
    // The span is an optional, so it must be tested before it is read. At 0.5 of a 200 wide bar it
    // runs from 4 to 110.
    auto span = bar->progressSpan(200, 20);
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->from, 4);
    EXPECT_DOUBLE_EQ(span->to, 110);
    bar->setCurrentValue(0.99f);
    // The ends are bounded: 0.99 stops at 196, as far from the right edge as the start is from the
    // left, and 0.01 still reaches 10, so a small value remains visible. Exactly zero gives no
    // span at all, and drawing has to cope with that.
    EXPECT_DOUBLE_EQ(bar->progressSpan(200, 20)->to, 196);
    bar->setCurrentValue(0.01f);
    EXPECT_DOUBLE_EQ(bar->progressSpan(200, 20)->to, 10);
    bar->setCurrentValue(0);
    EXPECT_FALSE(bar->progressSpan(200, 20));
    kv::snapshot(*bar);  // draws without progress

    // The key takes only the origin of a rectangle, at creation and in setFrame alike; the size
    // stays 100 by 80. Picture and title split that height evenly, 40 points each, with the title
    // below.
    auto key = kv::ExterKeyBoardItem::initWithItemName("相册", Rect(5, 6, 30, 30));
    EXPECT_EQ(key->frame(), Rect(5, 6, 100, 80));
    key->setFrame(Rect(1, 2, 3, 4));
    EXPECT_EQ(key->frame(), Rect(1, 2, 100, 80));
    EXPECT_EQ(key->imageRectForContentRect(Rect(0, 0, 100, 80)), Rect(0, 0, 100, 40));
    EXPECT_EQ(key->titleRectForContentRect(Rect(0, 0, 100, 80)), Rect(0, 40, 100, 40));
}

}  // namespace

namespace {

// A press shrinks the title button to 85 % about its centre, then it springs back.
TEST(KitViewFactoryTest, TitleButtonShrinksWhilePressed) {
    // With the manual clock no time passes until advance, so the shrunken state can be read
    // without racing the animation.
    kv::RunLoop::main().useManualClock();
    auto window = std::make_shared<kv::Window>();
    window->makeKeyAndVisible();
    auto button = kv::HomeTitleButton::initWithFrame(Rect(100, 100, 100, 40));
    button->setTitle("首页");
    window->addSubview(button);
    EXPECT_TRUE(button->layer()->shadowPath());
    button->sendActionsForControlEvents(kv::ControlEvents::TouchDown);
    EXPECT_EQ(button->originalSize, (kv::Size{100, 40}));
    EXPECT_EQ(button->originalCenter, (kv::Point{150, 120}));
    // 85 % of 100 by 40 is 85 by 34. The centre stays at 150, 120, since 100 + 100 / 2 = 150 and
    // 100 + 40 / 2 = 120.
    EXPECT_EQ(button->frame().size, (kv::Size{85, 34}));
    EXPECT_EQ(button->center(), (kv::Point{150, 120}));
    // Only a touch down was sent, so the return to full size comes from elapsed time and not from
    // a release. The extra 0.1 s carries the clock past the end of the animation.
    kv::RunLoop::main().advance(kv::HomeTitleButton::kPressDuration + 0.1);
    EXPECT_EQ(button->frame(), Rect(100, 100, 100, 40));
}

}  // namespace

namespace {

// A load that cannot start shows the placeholder and reports the failure once.
TEST(KitViewFactoryTest, ImageViewFromAddressReportsFailureOnce) {
    kv::RunLoop::main().useManualClock();
    int successes = 0;
    int failures = 0;
    auto view = Draw::imageViewWithURLString(
        "", "img_loadview_bear3", [&](kv::ImagePtr) { ++successes; }, [&](const kv::Error&) { ++failures; });
    // The counters are read after a second of run loop time, so a report that is queued counts,
    // and a second one would be noticed.
    kv::RunLoop::main().advance(1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(view->image(), Draw::imageWithName(std::string("img_loadview_bear3")));
}

}  // namespace
