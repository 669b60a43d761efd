// Controls: events from touches, target-action, button states and their
// fallbacks, and the small controls (switch, page control, segmented control).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/PageControl.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

namespace kv {
namespace {

using testing::TestWindow;
using testing::UiTest;

// Feeds touches to controls and checks the events they send, the state they show and the values
// they end up with. The fixture's touch() plays one finger straight into a view's touch methods
// without hit-testing, and record() hangs a logger on ten control events, so a gesture can be
// compared as a list of words. Locations are window points, which is why the tests put a control
// into the window before touching it. Other tests set states or attributes directly, or advance
// the run loop's clock for animations.
class ControlTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<TestWindow>(Rect(0, 0, 320, 568));
    }

    // A finger at window points: down, optional moves, up.
    void touch(View& target, std::vector<Point> path, int taps = 1) {
        // One Touch is carried through all phases. The path must not be empty: its first point is
        // the down, its last the up, and those strictly between are moves. {a, b, b} is thus a
        // down at a, one move to b and an up at b, while two points make a tap without moves.
        std::vector<Touch> t(1);
        t[0].window = window;
        // A weak reference: the touch does not keep its view alive, which the test of a button
        // that removes itself depends on. The target must be owned by a shared pointer.
        t[0].view = target.weak_from_this();
        t[0].tapCount = taps;
        t[0].locationInWindow = path.front();
        target.touchesBegan(t, Event{});
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            t[0].phase = TouchPhase::Moved;
            // Saved before the location is overwritten, so a move carries both where the finger
            // was and where it is.
            t[0].previousLocationInWindow = t[0].locationInWindow;
            t[0].locationInWindow = path[i];
            target.touchesMoved(t, Event{});
        }
        t[0].phase = TouchPhase::Ended;
        t[0].locationInWindow = path.back();
        target.touchesEnded(t, Event{});
    }

    std::shared_ptr<TestWindow> window;
};

// Logs a short name for each event the control sends. The log is held by plain pointer in the
// control's actions, so it must live as long as the control can still send.
std::vector<std::string> record(Control& c, std::vector<std::string>* log) {
    const std::pair<ControlEvents, const char*> names[] = {
        {ControlEvents::TouchDown, "down"},          {ControlEvents::TouchDownRepeat, "repeat"},
        {ControlEvents::TouchDragInside, "drag-in"}, {ControlEvents::TouchDragOutside, "drag-out"},
        {ControlEvents::TouchDragEnter, "enter"},    {ControlEvents::TouchDragExit, "exit"},
        {ControlEvents::TouchUpInside, "up-in"},     {ControlEvents::TouchUpOutside, "up-out"},
        {ControlEvents::TouchCancel, "cancel"},      {ControlEvents::ValueChanged, "value"},
    };
    for (auto [event, name] : names) {
        c.addTarget([log, n = std::string(name)](Control&) { log->push_back(n); }, event);
    }
    return {};
}

// The control's right edge is at x = 150, so the slop ends at 220: a move to 200 is still a drag
// inside, one to 300 is outside. Crossing the border sends two events, first the drag on the new
// side and then exit or enter.
TEST_F(ControlTest, TouchesBecomeControlEvents) {
    struct Case {
        const char* name;
        std::vector<Point> path;
        int taps;
        std::vector<std::string> expected;
    };
    // The control is at (100, 100, 50, 50); a touch up to 70 points out still counts as inside.
    const Case cases[] = {
        {"tap", {{120, 120}, {120, 120}}, 1, {"down", "up-in"}},
        {"double tap's second touch", {{120, 120}, {120, 120}}, 2, {"down", "repeat", "up-in"}},
        {"drag within the slop", {{120, 120}, {200, 120}, {200, 120}}, 1, {"down", "drag-in", "up-in"}},
        {"drag out and up outside",
         {{120, 120}, {300, 120}, {300, 120}},
         1,
         {"down", "drag-out", "exit", "up-out"}},
        {"out and back in",
         {{120, 120}, {300, 120}, {130, 130}, {130, 130}},
         1,
         {"down", "drag-out", "exit", "drag-in", "enter", "up-in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control per case, so that no tracking state or logger is left over from the case
        // before.
        auto control = std::make_shared<Control>(Rect(100, 100, 50, 50));
        window->addSubview(control);
        std::vector<std::string> log;
        record(*control, &log);
        touch(*control, c.path, c.taps);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
    }
}

TEST_F(ControlTest, HighlightFollowsTheFingerAndCancelClearsIt) {
    auto control = std::make_shared<Control>(Rect(100, 100, 50, 50));
    window->addSubview(control);
    std::vector<std::string> log;
    record(*control, &log);
    // The touch is built by hand because touch() ends every path with an up, while here the state
    // is read between the steps.
    std::vector<Touch> t(1);
    t[0].window = window;
    t[0].locationInWindow = Point{120, 120};
    control->touchesBegan(t, Event{});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_EQ(control->state(), ControlState::Highlighted);
    t[0].locationInWindow = Point{300, 300};
    control->touchesMoved(t, Event{});
    // The finger is far beyond the slop, so the highlight goes out although the touch has not
    // ended.
    EXPECT_FALSE(control->isHighlighted());
    control->touchesCancelled(t, Event{});
    // Cancel arrives even though the finger had already left the control, and it ends the
    // tracking.
    EXPECT_EQ(log.back(), "cancel");
    EXPECT_FALSE(control->isTracking());
}

// A disabled control hands the touch to its superview. The Catcher counts what arrives; since
// touch() calls the control directly, its count cannot come from hit-testing having picked the
// parent.
TEST_F(ControlTest, DisabledControlsPassTouchesOn) {
    class Catcher : public View {
      public:
        int began = 0;
        void touchesBegan(const std::vector<Touch>&, const Event&) override { ++began; }
    };
    auto parent = std::make_shared<Catcher>();
    auto control = std::make_shared<Control>(Rect(0, 0, 50, 50));
    parent->addSubview(control);
    window->addSubview(parent);
    std::vector<std::string> log;
    record(*control, &log);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), ControlState::Disabled);
    touch(*control, {{10, 10}, {10, 10}});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parent->began, 1);
}

TEST_F(ControlTest, ActionsCanBeRemovedAlsoWhileRunning) {
    auto control = std::make_shared<Control>();
    int first = 0, second = 0;
    // Captured by reference, because the action is created before addTarget returns the token; it
    // reads the value when it runs.
    Control::ActionToken token = 0;
    token = control->addTarget(
        [&](Control& c) {
            ++first;
            // Removes itself while the send is still working through the actions. The second
            // action, registered later, must nevertheless run in this same send.
            c.removeTarget(token);
        },
        ControlEvents::TouchUpInside);
    control->addTarget([&](Control&) { ++second; },
                       ControlEvents::TouchUpInside | ControlEvents::ValueChanged);
    control->sendActionsForControlEvents(ControlEvents::TouchUpInside | ControlEvents::ValueChanged);
    control->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    // The first send runs both actions; the second send finds just the other one, so the counts
    // end at 1 and 2.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);  // once per send, even when registered for both events
    // The remaining action was registered for two events. Removing by one of them drops the whole
    // registration, so no event is left afterwards, not even TouchUpInside.
    control->removeActions(ControlEvents::ValueChanged);
    EXPECT_EQ(control->allControlEvents(), ControlEvents::None);
}

// Title, image and colour are given for different sets of states, so that each property has gaps
// of its own. A lookup takes the value for the exact state or else Normal's, separately for each
// property.
TEST_F(ControlTest, ButtonStatesFallBackToNormal) {
    auto red = Image::withColor(Color::red());
    auto blue = Image::withColor(Color::blue());
    auto green = Image::withColor(Color::green());
    auto button = std::make_shared<Button>();
    button->setTitle("普通", ControlState::Normal);
    button->setTitle("按下", ControlState::Highlighted);
    button->setTitle("选中", ControlState::Selected);
    button->setImage(red, ControlState::Normal);
    // Belongs to the combination alone: a button that is merely selected still shows the red
    // image.
    button->setImage(blue, ControlState::Selected | ControlState::Highlighted);
    button->setImage(green, ControlState::Disabled);
    button->setTitleColor(Color::black(), ControlState::Normal);
    button->setTitleColor(Color::gray(), ControlState::Selected);

    struct Case {
        bool selected, highlighted, enabled;
        const char* title;
        ImagePtr image;
        Color color;
    };
    // In the second row the title is Highlighted's own while image and colour come from Normal. In
    // the last row the state is Disabled and Selected together, which has no entry, so even the
    // image is Normal's red and not Disabled's green.
    const Case cases[] = {
        {false, false, true, "普通", red, Color::black()},
        {false, true, true, "按下", red, Color::black()},
        {true, false, true, "选中", red, Color::gray()},
        // Selected | Highlighted has no title of its own: Normal's, not Selected's.
        {true, true, true, "普通", blue, Color::black()},
        {false, false, false, "普通", green, Color::black()},
        {true, false, false, "普通", red, Color::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.selected ? " selected" : "") +
                     (c.highlighted ? " highlighted" : "") + (c.enabled ? "" : " disabled"));
        // All three flags are set for every row, because one button serves the whole table.
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->currentTitle(), c.title);
        // Checks the label as well as the getter: the resolved value has to be what the button
        // actually displays.
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->currentImage(), c.image);
        EXPECT_EQ(button->currentTitleColor(), c.color);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    }
    // Removing a state's value falls back again.
    button->setEnabled(true);
    button->setSelected(false);
    button->setHighlighted(true);
    // An empty optional takes the entry out, which is different from setting an empty title.
    button->setTitle(std::nullopt, ControlState::Highlighted);
    EXPECT_EQ(button->currentTitle(), "普通");
}

// Neither button is given a title colour, so what is read back is the default that comes with its
// type.
TEST_F(ControlTest, ButtonDefaultsByType) {
    auto custom = std::make_shared<Button>(ButtonType::Custom);
    custom->setTitle("x");
    EXPECT_EQ(custom->currentTitleColor(), Color::white());
    auto system = std::make_shared<Button>(ButtonType::System);
    system->setTitle("x");
    EXPECT_EQ(system->currentTitleColor(), Color::rgb(0, 122, 255));
    system->setHighlighted(true);
    EXPECT_LT(system->currentTitleColor().a, 1.0);  // fades while pressed
}

TEST_F(ControlTest, ButtonPlacesImageLeftOfTitleAndHonoursInsets) {
    auto button = std::make_shared<Button>(Rect(0, 0, 200, 60));
    button->setImage(Image::withColor(Color::red(), Size{20, 20}));
    button->setTitle("Title");
    button->layoutIfNeeded();
    Rect image = button->imageView()->frame();
    Rect title = button->titleLabel()->frame();
    // The expected positions are computed from the title's own size, so the test holds whatever
    // the font's metrics are.
    Size titleSize = button->titleLabel()->sizeThatFits(Size{});
    // Centred together: image then title.
    EXPECT_DOUBLE_EQ(image.origin.x, (200 - 20 - titleSize.width) / 2);
    EXPECT_DOUBLE_EQ(title.origin.x, image.maxX());
    EXPECT_DOUBLE_EQ(image.midY(), 30);
    EXPECT_DOUBLE_EQ(title.midY(), 30);

    // The usual trick: title under the image by insets.
    button->setTitleEdgeInsets(EdgeInsets{20, -20, 0, 0});
    // The pair stays centred, so an inset on one side moves a part by half its value. The title's
    // centre was at 110 and -20 on the left moves it to 100; the image's centre was half a title
    // width left of 100 and the negative right inset brings it back.
    button->setImageEdgeInsets(EdgeInsets{0, 0, titleSize.height, -titleSize.width});
    button->layoutIfNeeded();
    image = button->imageView()->frame();
    title = button->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(image.midX(), 100);
    EXPECT_DOUBLE_EQ(title.midX(), 100);
    EXPECT_GT(title.minY(), image.minY());

    button->setContentEdgeInsets(EdgeInsets{5, 6, 7, 8});
    // Cleared so that the content insets are the only ones that count in the size below.
    button->setTitleEdgeInsets(EdgeInsets{});
    button->setImageEdgeInsets(EdgeInsets{});
    // Insets are given as top, left, bottom, right: the width grows by 6 + 8 = 14 and the height
    // by 5 + 7 = 12. Image and title add up in width, while the taller one sets the height.
    Size fit = button->sizeThatFits(Size{});
    EXPECT_DOUBLE_EQ(fit.width, 20 + titleSize.width + 14);
    EXPECT_DOUBLE_EQ(fit.height, std::max(20.0, titleSize.height) + 12);
}

TEST_F(ControlTest, ButtonRectsAreOverridable) {
    class Stacked : public Button {
      public:
        // Layout must ask this method and not compute the image's place on its own. Without insets
        // the content is the full 80 by 40, so the image gets the top 10 points.
        Rect imageRectForContentRect(const Rect& content) const override {
            return Rect(content.origin.x, content.origin.y, content.size.width, 10);
        }
    };
    auto button = std::make_shared<Stacked>();
    button->setFrame(Rect(0, 0, 80, 40));
    button->setImage(Image::withColor(Color::red()));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(0, 0, 80, 10));
}

TEST_F(ControlTest, ButtonTapRunsTouchUpInside) {
    auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
    window->addSubview(button);
    int taps = 0;
    button->addTarget(
        [&](Control& sender) {
            // The highlight is already gone when the action runs, so an action sees the button in
            // its resting state.
            EXPECT_FALSE(sender.isHighlighted());
            ++taps;
        },
        ControlEvents::TouchUpInside);
    // Through hit-testing: the title label takes no touches, so the button gets them.
    button->setTitle("确定");
    button->layoutIfNeeded();
    auto hit = window->hitTest(Point{60, 30}, nullptr);
    ASSERT_EQ(hit, button);
    touch(*hit, {{60, 30}, {60, 30}});
    EXPECT_EQ(taps, 1);
}

TEST_F(ControlTest, AButtonMayRemoveItselfInItsAction) {
    // The window holds the only reference: the action's removal must not free
    // the button while its touch handling is still running.
    std::weak_ptr<View> weak;
    {
        auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
        button->addTarget([](Control& c) { c.removeFromSuperview(); }, ControlEvents::TouchUpInside);
        window->addSubview(button);
        weak = button;
    }
    auto hit = window->hitTest(Point{20, 20}, nullptr);
    ASSERT_TRUE(hit);
    View* raw = hit.get();
    // Drops the test's own reference, so that the window is the sole owner when the touch begins
    // and the removal could really free the button.
    hit.reset();
    touch(*raw, {{20, 20}, {20, 20}});
    // The button must outlive its touch handling but no longer: nothing may still hold it once
    // touch() has returned.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->subviews().empty());
}

TEST_F(ControlTest, SwitchFlipsOnTapOnly) {
    auto toggle = std::make_shared<Switch>(Rect(10, 10, 100, 100));
    EXPECT_EQ(toggle->frame(), Rect(10, 10, 51, 31));
    toggle->setFrame(Rect(10, 10, 200, 5));
    // The size is fixed at 51 by 31; a new frame has its origin taken over and its size ignored,
    // be it larger or smaller.
    EXPECT_EQ(toggle->frame(), Rect(10, 10, 51, 31));
    window->addSubview(toggle);
    int changes = 0;
    toggle->addTarget([&](Control&) { ++changes; }, ControlEvents::ValueChanged);
    toggle->setOn(true);
    // Changes made from code send no event; ValueChanged is for the user's taps.
    EXPECT_EQ(changes, 0);
    touch(*toggle, {{20, 20}, {20, 20}});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    // The up lands beyond the slop, so this gesture counts as lifted outside.
    touch(*toggle, {{20, 20}, {300, 300}});  // lifted far away: no change
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlTest, PageControlStepsTowardsTheTap) {
    auto pages = std::make_shared<PageControl>(Rect(0, 0, 320, 37));
    window->addSubview(pages);
    pages->setNumberOfPages(5);
    pages->setCurrentPage(9);
    // Pages count from 0, so 9 of 5 is held at the last one, 4.
    EXPECT_EQ(pages->currentPage(), 4);
    pages->setCurrentPage(2);
    std::vector<int> seen;
    pages->addTarget([&](Control& c) { seen.push_back(static_cast<PageControl&>(c).currentPage()); },
                     ControlEvents::ValueChanged);
    // The tap's side gives the direction, and its distance does not matter: from page 2 a tap on
    // the right leads to 3, then three on the left to 2, 1 and 0.
    touch(*pages, {{300, 18}, {300, 18}});
    touch(*pages, {{10, 18}, {10, 18}});
    touch(*pages, {{10, 18}, {10, 18}});
    touch(*pages, {{10, 18}, {10, 18}});
    touch(*pages, {{10, 18}, {10, 18}});  // already at the first page: nothing
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
    // Three dots of 7 points with two gaps of 9 between them: 39.
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3).width, 3 * 7 + 2 * 9);
}

TEST_F(ControlTest, SegmentedControlSelectsOnTap) {
    auto segments =
        std::make_shared<SegmentedControl>(std::vector<SegmentedControl::Item>{"全部", "物品", "求助"});
    // Three segments of 100 points each, so x = 50, 150 and 250 fall in the middle of segments 0,
    // 1 and 2.
    segments->setFrame(Rect(0, 0, 300, 30));
    window->addSubview(segments);
    std::vector<int> seen;
    segments->addTarget(
        [&](Control& c) { seen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
        ControlEvents::ValueChanged);
    segments->setSelectedSegmentIndex(0);  // from code: no event
    touch(*segments, {{150, 15}, {150, 15}});
    touch(*segments, {{150, 15}, {150, 15}});  // the selected one again: no event
    segments->setEnabled(false, 2);
    touch(*segments, {{250, 15}, {250, 15}});  // disabled segment
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);

    segments->setMomentary(true);
    touch(*segments, {{50, 15}, {50, 15}});
    // A momentary control still has the tapped index while the event is sent, which is how the
    // action could record 0; afterwards nothing stays selected.
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);

    segments->insertSegment(std::string("新"), 0);
    EXPECT_EQ(segments->numberOfSegments(), 4);
    EXPECT_EQ(segments->titleForSegment(0), "新");
    // Four segments now share 300 points, 75 each, and the old first one has moved to index 1.
    EXPECT_EQ(segments->segmentRect(1), Rect(75, 0, 75, 30));
}

TEST_F(ControlTest, SegmentedControlAttributesPerStateFallBackToNormal) {
    SegmentedControl segments({"a", "b"});
    segments.setTitleTextAttributes(TextAttributes{Font::system(12), Color::gray(), {}, {}},
                                    ControlState::Normal);
    // Leaves the font empty. The attributes are merged field by field, so Selected reads its
    // colour from here and its font from Normal.
    segments.setTitleTextAttributes(TextAttributes{{}, Color::white(), {}, {}}, ControlState::Selected);
    TextAttributes selected = segments.titleTextAttributesForState(ControlState::Selected);
    EXPECT_EQ(selected.font, Font::system(12));
    EXPECT_EQ(selected.color, Color::white());
    auto normalBg = Image::withColor(Color::white());
    segments.setBackgroundImage(normalBg, ControlState::Normal);
    EXPECT_EQ(segments.backgroundImageForState(ControlState::Selected), normalBg);
}

TEST_F(ControlTest, SpinnerAndImageSequenceRunOnTheClock) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    int before = spinner->phase();
    RunLoop::main().advance(0.25);
    // A quarter of a second moves 3 of 12 steps, one turn per second. The modulo covers a start
    // close to the end of the turn.
    EXPECT_EQ(spinner->phase(), (before + 3) % 12);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    auto frames = std::make_shared<ImageView>();
    auto a = Image::withColor(Color::red()), b = Image::withColor(Color::blue());
    frames->setImage(a);
    frames->setAnimationImages({a, b});
    frames->setAnimationDuration(1.0);
    frames->setAnimationRepeatCount(2);
    frames->startAnimating();
    RunLoop::main().advance(0.5);
    // Two images share a cycle of 1.0 s, so the second one shows from 0.5 s.
    EXPECT_EQ(frames->displayedImage(), b);
    RunLoop::main().advance(1.0);
    // At 1.5 s the second of the two cycles is half done, so it must still run.
    EXPECT_TRUE(frames->isAnimating());
    RunLoop::main().advance(0.5);  // two full cycles
    EXPECT_FALSE(frames->isAnimating());
    // After the last cycle the view goes back to the image set with setImage and does not stay on
    // the final frame b.
    EXPECT_EQ(frames->displayedImage(), a);
}

}  // namespace
}  // namespace kv
