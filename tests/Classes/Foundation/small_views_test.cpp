// The small views of the detail and profile screens and the frame accessors:
// edges and sizes, the counter buttons' widths and icons, the arrow button
// rebuilt without stacking, the badge number and the navigation title.
#include <gtest/gtest.h>

#include <memory>

#include "../../support/TestEnvironment.h"
#include "Foundation/BadgeView.h"
#include "Foundation/ImageBackButton.h"
#include "Foundation/RVFrame.h"
#include "Foundation/RightImageButton.h"
#include "Foundation/navigationTitleView.h"
#include "foundation/FileManager.h"
#include "ui/Driver.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Checks small view helpers mostly by exact frames, worked out from the input or from measured
// text. The frame accessors run on bare views; the counter and arrow buttons are retitled on the
// same instance, so leftovers of an earlier title would show. The badge needs a window and a
// Driver, because it is tested by a real touch that has to pass through it.
TEST(SmallFrameTest, EdgesMoveTheViewAndSizesKeepTheOrigin) {
    View v(Rect(10, 20, 50, 30));
    EXPECT_DOUBLE_EQ(RVFrame::top(v), 20);
    EXPECT_DOUBLE_EQ(RVFrame::left(v), 10);
    EXPECT_DOUBLE_EQ(RVFrame::bottom(v), 50);
    EXPECT_DOUBLE_EQ(RVFrame::right(v), 60);
    EXPECT_DOUBLE_EQ(RVFrame::width(v), 50);
    EXPECT_DOUBLE_EQ(RVFrame::height(v), 30);

    struct Case {
        void (*set)(View&, double);
        double value;
        Rect expected;
    };
    // A setter for an edge moves the origin and keeps the size: right 200 less the width 50 gives
    // x 150, and bottom 100 less the height 30 gives y 70. Setting the width or height leaves the
    // origin alone.
    const Case cases[] = {
        {RVFrame::setRight, 200, {150, 20, 50, 30}}, {RVFrame::setBottom, 100, {10, 70, 50, 30}},
        {RVFrame::setTop, 5, {10, 5, 50, 30}},       {RVFrame::setLeft, -4, {-4, 20, 50, 30}},
        {RVFrame::setWidth, 80, {10, 20, 80, 30}},   {RVFrame::setHeight, 12, {10, 20, 50, 12}},
    };
    for (const auto& c : cases) {
        // A new view for each case, so no setter starts from the result of the one before.
        View view(Rect(10, 20, 50, 30));
        c.set(view, c.value);
        EXPECT_EQ(view.frame(), c.expected);
    }
}

// Expected widths are measured rather than written down, since they depend on the font in use.
// They match only while the button sets its title in this same font and size.
double textWidth(const std::string& s) {
    return measureText(s, Font::named("FZLTXHJW--GB1-0", 12)).width;
}

TEST(SmallButtonsTest, CounterButtonWidthsIconsAndTitles) {
    // The factories' names differ by little more than the case of one letter. This one takes no
    // title and gives a disabled button, while initwithImageName below takes a title and gives an
    // enabled one.
    auto b = ImageBackButton::initWithImageName("support", {10, 10, 50, 24});
    EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(b->currentBackgroundImage());
    EXPECT_EQ(b->currentBackgroundImage()->capInsets(), (EdgeInsets{5, 15, 5, 15}));

    b->setTitle("1234", true);
    EXPECT_DOUBLE_EQ(b->frame().size.width, textWidth("1234") + 30);
    // The flag decides the room beside the text, 30 points with it and 20 without. The second call
    // on the same button must start again from the text, not from the width it already has.
    b->setTitle("1234", false);
    EXPECT_DOUBLE_EQ(b->frame().size.width, textWidth("1234") + 20);
    EXPECT_EQ(b->frame().origin, (Point{10, 10}));
    EXPECT_DOUBLE_EQ(b->frame().size.height, 24);

    // The flag is set before the title and the icon is read after both, so this order is the one
    // the test covers.
    b->setIsParise(true);
    b->setExtraTitle("8");
    EXPECT_EQ(b->currentImage(), Image::named("haveSupport"));
    EXPECT_EQ(b->currentTitle(), "8");
    EXPECT_EQ(b->extraTitle(), "8");
    // An extra title takes the wider room of 30 points.
    EXPECT_DOUBLE_EQ(b->frame().size.width, textWidth("8") + 30);
    b->setIsParise(false);
    b->setExtraTitle("9");
    EXPECT_EQ(b->currentImage(), Image::named("support"));

    b->setCommentTitle("12");
    EXPECT_EQ(b->currentTitle(), "评论: 12");

    auto praise = ImageBackButton::initwithImageName("support", "赞", {0, 0, 60, 30});
    EXPECT_TRUE(praise->isEnabled());
    EXPECT_EQ(praise->currentTitle(), "赞");
    EXPECT_EQ(praise->currentTitleColor(), Color::white());
    auto plain = ImageBackButton::initwithImage("support", "支持", {0, 0, 60, 30});
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_FALSE(plain->currentBackgroundImage());
    // Only a background is given here, so the button has no icon and stays disabled.
    auto back = ImageBackButton::initwithBackImage("DonationExtraMessageBV", {0, 0, 60, 30});
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(back->currentImage());
}

TEST(SmallButtonsTest, ArrowButtonRebuildsWithoutStacking) {
    auto b = std::make_shared<RightImageButton>(Rect(0, 0, 10, 40));
    b->setTitle("查看全部", true, {60, 20});
    // The second title has another text, flag and size, so anything kept from the first would show
    // in the checks below.
    b->setTitle("查看更多", false, {70, 20});
    int labels = 0, arrows = 0;
    // Counted over all subviews, because a lookup by tag returns a single view and would hide a
    // second label or arrow.
    for (const auto& sub : b->subviews()) {
        if (sub->tag() == RightImageButton::kLabelTag) ++labels;
        if (sub->tag() == RightImageButton::kArrowTag) ++arrows;
    }
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(arrows, 1);
    // The width follows the latest text size: 70 + 20 = 90. The label runs from 5 for 70 + 5
    // points, so it ends at 80, where the arrow begins.
    EXPECT_DOUBLE_EQ(b->frame().size.width, 90);
    auto label = std::dynamic_pointer_cast<Label>(b->viewWithTag(RightImageButton::kLabelTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "查看更多");
    EXPECT_EQ(label->frame(), Rect(5, 10, 75, 20));
    EXPECT_EQ(b->viewWithTag(RightImageButton::kArrowTag)->frame().origin, (Point{80, 12}));
}

TEST(SmallBadgeTest, ShowsTheNumberAndLetsTouchesThrough) {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    Driver driver(window);

    int taps = 0;
    auto under = std::make_shared<Button>(Rect(100, 100, 60, 60));
    under->addTarget([&](Control&) { ++taps; }, ControlEvents::TouchUpInside);
    window->addSubview(under);
    auto badge = app::BadgeView::initWithFrame({0, 0, 30, 20});
    // The badge covers 115 to 145 across and 120 to 140 down, wholly inside the button, so the tap
    // at its centre falls on both views.
    badge->setCenter({130, 130});
    window->addSubview(badge);
    badge->setBadge(7);
    EXPECT_TRUE(driver.showsText("7"));
    auto label = badge->viewWithTag(app::BadgeView::kNumberTag);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->center(), (Point{17, 12}));  // created at the origin: 2 right of and below the middle

    ASSERT_TRUE(driver.tapAt({130, 130}).ok());
    EXPECT_EQ(taps, 1);  // the badge takes no touches, the button under it does

    // No frame is passed in; the view takes 100 by 20 by itself.
    auto title = navigationTitleView::initWithViewTitle("我的主页");
    EXPECT_EQ(title->frame(), Rect(0, 0, 100, 20));
    auto titleLabel = std::dynamic_pointer_cast<Label>(title->viewWithTag(navigationTitleView::kLabelTag));
    ASSERT_TRUE(titleLabel);
    EXPECT_EQ(titleLabel->text(), "我的主页");
}

}  // namespace
}  // namespace kv
