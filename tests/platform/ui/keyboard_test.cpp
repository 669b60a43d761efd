// The keyboard: its will/did notifications in the platform's order with
// frames, duration and curve; focus moves; the pinyin keyboard's height and
// the input language; a swapped-in input view; ends of editing by the window,
// by force and by the input leaving its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Animation.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using testing::NotificationLog;

// Moves first-responder status between text inputs in a test window and compares the
// notifications, frames and editing state that follow with expected values. The fixture's log
// collects the four names in this list, and take() turns what it holds into Posted values and
// empties it, so a comparison covers what happened since the last take(). Time is moved by hand
// with advance(), so a "did" notification can be expected at an exact moment of the 0.25 second
// slide. Steps within one test build on each other and depend on their order.
const std::vector<std::string> kKeyboardNames = {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                                 kKeyboardWillHideNotification, kKeyboardDidHideNotification};

// One notification cut down to what the tests compare. The defaulted equality compares the name
// and both frames exactly, so whole vectors can go into EXPECT_EQ.
struct Posted {
    std::string name;
    Rect begin, end;
    bool operator==(const Posted&) const = default;
};

// gtest prints a Posted through this when a comparison fails; it has to stand in the namespace of
// Posted to be found. Frames read as (x,y,width,height), begin before end.
std::ostream& operator<<(std::ostream& os, const Posted& p) {
    auto r = [&](const Rect& x) {
        os << "(" << x.origin.x << "," << x.origin.y << "," << x.size.width << "," << x.size.height << ")";
    };
    os << p.name << " ";
    r(p.begin);
    os << "->";
    r(p.end);
    return os;
}

class KeyboardTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        a = std::make_shared<TextField>(Rect(20, 100, 280, 40));
        b = std::make_shared<TextField>(Rect(20, 150, 280, 40));
        window->addSubview(a);
        window->addSubview(b);
        log = std::make_unique<NotificationLog>(kKeyboardNames);
    }
    void TearDown() override {
        // The log goes before the base fixture takes down what it set up.
        log.reset();
        WindowTest::TearDown();
    }

    // The notifications so far, checked for duration and curve, then cleared.
    std::vector<Posted> take() {
        std::vector<Posted> out;
        for (const Notification& n : log->posted) {
            auto info = KeyboardInfo::from(n);
            EXPECT_TRUE(info) << n.name;
            // EXPECT_TRUE has already recorded the failure but does not stop the loop, and reading
            // an empty info below would be undefined.
            if (!info) continue;
            EXPECT_EQ(info->animationDuration, 0.25);
            EXPECT_EQ(info->animationCurve, 7);
            out.push_back(Posted{n.name, info->beginFrame, info->endFrame});
        }
        log->posted.clear();
        return out;
    }

    std::shared_ptr<TextField> a, b;
    std::unique_ptr<NotificationLog> log;
};

TEST_F(KeyboardTest, ShowMoveAndHidePostTheirNotificationsInOrderWithFrames) {
    // The two frames have the same size and differ by its height: 352 + 216 = 568, so the raised
    // keyboard ends where the lowered one begins.
    const Rect below(0, 568, 320, 216);
    const Rect up(0, 352, 320, 216);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Posted> expected;
    };
    // The steps share one keyboard, and a step starts from the state the one before it left. An
    // empty name continues the step above it, usually by letting time pass. The 0.2 and 0.05
    // second steps add up to the 0.25 of the hide: nothing is posted after the first, did-hide
    // after the second.
    const std::vector<Step> steps = {
        {"focus: will-show at once",
         [&] { a->becomeFirstResponder(); },
         {{kKeyboardWillShowNotification, below, up}}},
        {"did-show when the slide is over",
         [&] { advance(0.25); },
         {{kKeyboardDidShowNotification, below, up}}},
        {"moving the focus keeps it up",
         [&] { b->becomeFirstResponder(); },
         {{kKeyboardWillShowNotification, up, up}}},
        {"", [&] { advance(0.25); }, {{kKeyboardDidShowNotification, up, up}}},
        {"the window ends editing: will-hide",
         [&] { window->endEditing(true); },
         {{kKeyboardWillHideNotification, up, below}}},
        {"", [&] { advance(0.2); }, {}},
        {"", [&] { advance(0.05); }, {{kKeyboardDidHideNotification, up, below}}},
        {"a hide during the slide up first finishes the show",
         [&] {
             a->becomeFirstResponder();
             // At 0.1 of 0.25 seconds did-show is still due. Resigning now posts it first and
             // will-hide after it, so an observer sees a finished show before the hide, and one
             // take() returns three notifications.
             advance(0.1);
             a->resignFirstResponder();
         },
         {{kKeyboardWillShowNotification, below, up},
          {kKeyboardDidShowNotification, below, up},
          {kKeyboardWillHideNotification, up, below}}},
        {"", [&] { advance(1); }, {{kKeyboardDidHideNotification, up, below}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(take(), s.expected);
    }
    EXPECT_FALSE(Keyboard::shared()->isVisible());
}

TEST_F(KeyboardTest, AFieldHearsDidBeginBeforeTheKeyboardATextViewAfter) {
    // Control events and notifications write into this one vector, which makes their relative
    // order visible. Moving from the field to the text view posts a second will-show, hence four
    // entries.
    std::vector<std::string> order;
    ObserverSet observers;
    observers.observe(kKeyboardWillShowNotification,
                      [&](const Notification&) { order.push_back("will-show"); });
    a->addTarget([&](Control&) { order.push_back("field did-begin"); }, ControlEvents::EditingDidBegin);
    auto text = std::make_shared<TextView>(Rect(20, 200, 280, 80));
    window->addSubview(text);
    observers.observe(kTextViewTextDidBeginEditingNotification,
                      [&](const Notification&) { order.push_back("text view did-begin"); });

    a->becomeFirstResponder();
    text->becomeFirstResponder();
    EXPECT_EQ(order,
              (std::vector<std::string>{"field did-begin", "will-show", "will-show", "text view did-begin"}));
}

TEST_F(KeyboardTest, ThePinyinKeyboardIsTallerAndALanguageSwitchComesUpAsAShow) {
    NotificationLog modes({kTextInputCurrentInputModeDidChangeNotification});
    a->becomeFirstResponder();
    advance(0.25);
    // Drops the notifications of the first show, so that the next take() holds what the language
    // switch caused.
    take();
    // The keyboard is already up, so the change starts from its current frame. The height goes
    // from 216 to 252, the top moves up by 36 from 352 to 316, and the bottom stays at 568.
    Keyboard::shared()->setInputLanguage("zh-Hans");
    EXPECT_EQ(Keyboard::shared()->inputLanguage(), "zh-Hans");
    EXPECT_EQ(modes.posted.size(), 1u);
    EXPECT_EQ(take(), (std::vector<Posted>{
                          {kKeyboardWillShowNotification, Rect(0, 352, 320, 216), Rect(0, 316, 320, 252)}}));
    // Number pads have no candidate bar.
    b->setKeyboardType(KeyboardType::NumberPad);
    // The language is still zh-Hans here; the keyboard type of the newly focused field alone
    // brings the height back to 216.
    b->becomeFirstResponder();
    EXPECT_EQ(Keyboard::shared()->frame(), Rect(0, 352, 320, 216));
}

TEST_F(KeyboardTest, AnInputViewTakesTheKeyboardsPlaceAndCanBeTouched) {
    auto panel = std::make_shared<View>(Rect(0, 0, 320, 180));
    panel->setBackgroundColor(Color::rgb(244, 244, 244));
    a->becomeFirstResponder();
    advance(0.25);
    take();
    a->setInputView(panel);
    // The field is already being edited when its input view changes, and this call applies the
    // change. The will-show is there without any time passing, and the panel's height of 180 puts
    // its top at 568 - 180 = 388.
    a->reloadInputViews();
    EXPECT_EQ(take(), (std::vector<Posted>{
                          {kKeyboardWillShowNotification, Rect(0, 352, 320, 216), Rect(0, 388, 320, 180)}}));
    EXPECT_EQ(Keyboard::shared()->view(), panel);
    EXPECT_EQ(panel->superview(), window.get());
    // The point lies inside the panel, which covers y from 388 to 568, so touches reach the panel
    // and not something behind it.
    EXPECT_EQ(window->hitTest(Point{160, 400}, nullptr), panel);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("keyboard_input_view.png")));

    // Back to the system keyboard.
    a->setInputView(nullptr);
    a->reloadInputViews();
    // The replaced panel must leave the window; otherwise it would stay there along with the
    // system keyboard.
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(Keyboard::shared()->frame(), Rect(0, 352, 320, 216));
}

TEST_F(KeyboardTest, AForcedEndOfEditingEndsTheSessionEvenWhenTheDelegateRefuses) {
    class Stubborn : public TextFieldDelegate {
      public:
        // Refusing here makes resignFirstResponder() return false and keeps the field editing,
        // while endEditing(true) below goes ahead regardless.
        bool textFieldShouldEndEditing(TextField&) override { return false; }
        void textFieldDidEndEditing(TextField&) override { ++ended; }
        int ended = 0;
    } stubborn;
    a->setDelegate(&stubborn);
    a->becomeFirstResponder();
    EXPECT_FALSE(a->resignFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());

    window->endEditing(true);
    runTurn();
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_FALSE(a->isEditing());
    // The delegate is still told that editing ended, and just once, although it was asked first
    // and refused.
    EXPECT_EQ(stubborn.ended, 1);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    // The delegate is a local object and the field belongs to the fixture, so the pointer is
    // cleared before the object goes out of scope.
    a->setDelegate(nullptr);
}

TEST_F(KeyboardTest, AnInputLeavingItsWindowTakesTheKeyboardDown) {
    b->becomeFirstResponder();
    ASSERT_TRUE(driving::typeText("x"));
    b->removeFromSuperview();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    // With no input left to type into, typeText reports false, and the removed field keeps the
    // text it had.
    EXPECT_FALSE(driving::typeText("y"));
    EXPECT_EQ(b->text(), "x");

    // An input that goes away while editing leaves no keyboard behind either.
    a->becomeFirstResponder();
    a->removeFromSuperview();
    // Gives up the fixture's own reference too, so the keyboard is checked after the test has let
    // go of the field.
    a.reset();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
}

TEST_F(KeyboardTest, ScreensMoveTheirBarsWithTheKeyboardsOwnAnimation) {
    // What the input bars do: read the end frame, animate with its duration and curve.
    auto bar = std::make_shared<View>(Rect(0, 520, 320, 48));
    window->addSubview(bar);
    ObserverSet observers;
    observers.observe(kKeyboardWillShowNotification, [&](const Notification& n) {
        auto info = KeyboardInfo::from(n);
        // ASSERT_TRUE returns from the lambda, not from the test, and needs the lambda to return
        // void. It keeps the lines below from reading an empty info.
        ASSERT_TRUE(info);
        View::animate(info->animationDuration, 0, animationOptionsForCurve(info->animationCurve),
                      [&] { bar->setFrame(Rect(0, info->endFrame.minY() - 48, 320, 48)); });
    });
    a->becomeFirstResponder();
    // The frame reads as its final value while the animation is still running: the end frame's top
    // of 352 less the bar's height of 48 gives 304.
    EXPECT_EQ(bar->frame(), Rect(0, 304, 320, 48));
    EXPECT_GT(Animations::runningCount(), 0u);
    advance(0.25);
    EXPECT_EQ(Animations::runningCount(), 0u);
}

}  // namespace
}  // namespace kv
