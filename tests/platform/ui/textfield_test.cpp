// Text fields: the range and replacement the delegate sees for each kind of
// keystroke (composition included), limits applied on change, editing events
// and notifications, return handling, secure entry, the clear button, and a
// picture of the looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using testing::NotificationLog;

// One question put to the delegate. Locations and lengths count UTF-16 units, so after "a" an
// emoji typed at 1 puts the next letter at 3.
struct Change {
    std::size_t location, length;
    std::string replacement;
    // Lets a test compare a whole list of questions at once, so a missing, extra or reordered
    // question fails as well as a wrong one.
    bool operator==(const Change&) const = default;
};

// Found by gtest through the argument's namespace, so a failed comparison prints (1,2,"你") instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << "(" << c.location << "," << c.length << ",\"" << c.replacement << "\")";
}

// Notes what the field asks and answers from its public members, which a test may change between
// keystrokes. As built it agrees to everything.
class RecordingDelegate : public TextFieldDelegate {
  public:
    bool textFieldShouldChangeCharactersInRange(TextField&, Range range,
                                                const std::string& replacement) override {
        // Recorded before the answer is worked out, so refused changes are in the list too.
        changes.push_back(Change{range.location, range.length, replacement});
        // `refuse` returns true to turn a change down, the reverse of what this method returns.
        // While it is empty every change is allowed.
        return !refuse || !refuse(replacement);
    }
    bool textFieldShouldReturn(TextField& field) override {
        ++returns;
        // Runs before the answer is given, so a test can move the focus from inside the question,
        // while the field is still handling the key.
        if (onReturn) onReturn(field);
        return returnAnswer;
    }
    bool textFieldShouldClear(TextField&) override {
        ++clears;
        return clearAnswer;
    }
    bool textFieldShouldEndEditing(TextField&) override { return endAnswer; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }

    std::vector<Change> changes;
    std::vector<std::string> log;
    std::function<bool(const std::string&)> refuse;
    std::function<void(TextField&)> onReturn;
    int returns = 0;
    int clears = 0;
    bool returnAnswer = true;
    bool clearAnswer = true;
    bool endAnswer = true;
};

class TextFieldTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        // The base goes first, because the window it provides is used below.
        WindowTest::SetUp();
        field = std::make_shared<TextField>(Rect(20, 100, 280, 40));
        field->setDelegate(&delegate);
        window->addSubview(field);
    }
    void TearDown() override {
        // Detached before the base tears down, so nothing that happens to the field from here on
        // reaches the delegate.
        field->setDelegate(nullptr);
        WindowTest::TearDown();
    }

    // Declared before `field`, so it is destroyed after the fixture lets go of the field that
    // points to it.
    RecordingDelegate delegate;
    std::shared_ptr<TextField> field;
};

// --- What the delegate is asked ---------------------------------------------------------------

struct TypingCase {
    const char* name;
    std::string initial;
    Range selection;  // set after focusing; not found: the caret stays at the end
    // An ASSERT inside these functions leaves only the function itself; the row's checks below
    // still run.
    std::function<void()> keys;
    // The exact questions in order; an empty list means that nothing may be asked.
    std::vector<Change> asked;
    std::string result;
};

// Each row sets a text, focuses the field, places the selection and plays the keys, then compares
// the questions and the final text. For "ni" committed as "你" after "a", the second letter
// replaces the one marked unit at 1, and the commit replaces both: (1,0,"n"), (1,1,"ni"),
// (1,2,"你").
TEST_F(TextFieldTest, EveryKeystrokeAsksWithThePlatformsRangeAndReplacement) {
    // A default range counts as not found, so rows using it skip the setSelectedRange call below.
    const Range end{};
    const std::vector<TypingCase> cases = {
        {"typing appends at the caret",
         "",
         end,
         [] { ASSERT_TRUE(driving::typeText("ab")); },
         {{0, 0, "a"}, {1, 0, "b"}},
         "ab"},
        {"typing replaces the selection",
         "abc",
         Range{1, 1},
         [] { ASSERT_TRUE(driving::typeText("X")); },
         {{1, 1, "X"}},
         "aXc"},
        {"an emoji is one keystroke of two units",
         "a",
         end,
         [] { ASSERT_TRUE(driving::typeText("😀b")); },
         {{1, 0, "😀"}, {3, 0, "b"}},
         "a😀b"},
        {"backspace removes the whole emoji before the caret",
         "a😀",
         end,
         [] { ASSERT_TRUE(driving::pressBackspace()); },
         {{1, 2, ""}},
         "a"},
        {"backspace removes a selection",
         "abcd",
         Range{1, 2},
         [] { ASSERT_TRUE(driving::pressBackspace()); },
         {{1, 2, ""}},
         "ad"},
        {"backspace at the start asks nothing",
         "ab",
         Range{0, 0},
         [] { ASSERT_TRUE(driving::pressBackspace()); },
         {},
         "ab"},
        {"a composition replaces its own marked range, then commits over it",
         "a",
         end,
         [] { ASSERT_TRUE(driving::typeComposed("ni", "你")); },
         {{1, 0, "n"}, {1, 1, "ni"}, {1, 2, "你"}},
         "a你"},
        {"a composition in the middle of the text",
         "ab",
         Range{1, 0},
         [] { ASSERT_TRUE(driving::typeComposed("hao", "好")); },
         {{1, 0, "h"}, {1, 1, "ha"}, {1, 2, "hao"}, {1, 3, "好"}},
         "a好b"},
        {"backspace during a composition shortens the marked text",
         "",
         end,
         [] {
             // The first two questions come from marking "n" and "ni". Backspace then asks to put
             // "n" in place of the whole marked range (0,2), not to delete the one unit at 1.
             ASSERT_TRUE(driving::typeMarked("ni"));
             ASSERT_TRUE(driving::pressBackspace());
         },
         {{0, 0, "n"}, {0, 1, "ni"}, {0, 2, "n"}},
         "n"},
        {"clearing asks once for everything",
         "a😀c",
         end,
         [] { ASSERT_TRUE(driving::clearText()); },
         {{0, 4, ""}},
         ""},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.initial);
        ASSERT_TRUE(field->becomeFirstResponder());
        // Set only after focusing, so that focusing cannot move the caret away from where the row
        // wants it.
        if (c.selection.found()) field->setSelectedRange(c.selection);
        // Starts the record afresh once the row is set up, so only the questions caused by its
        // keys are compared.
        delegate.changes.clear();
        c.keys();
        EXPECT_EQ(delegate.changes, c.asked);
        EXPECT_EQ(field->text(), c.result);
        // Gives up the focus so that the next row focuses anew. The row with a backspace in a
        // composition still has marked text at this point.
        field->resignFirstResponder();
    }
}

TEST_F(TextFieldTest, ARefusedChangeLeavesTheTextAsItWas) {
    // Refuses every replacement without a digit. In "1a2b3" the two letters are turned down one by
    // one and "123" remains; typeText still reports success, since the keys were delivered.
    delegate.refuse = [](const std::string& r) { return r.find_first_of("0123456789") == std::string::npos; };
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("1a2b3"));
    EXPECT_EQ(field->text(), "123");
    // A refused commit of a composition leaves its letters, unmarked.
    delegate.refuse = [](const std::string& r) { return r == "你"; };
    // The letters "n" and "ni" pass, because only the replacement "你" is refused. The commit
    // therefore changes nothing but the marking.
    ASSERT_TRUE(driving::typeComposed("ni", "你"));
    EXPECT_EQ(field->text(), "123ni");
    EXPECT_FALSE(field->markedTextRange());
}

TEST_F(TextFieldTest, ALengthLimitOnChangeWaitsForTheCompositionToCommit) {
    // What the screens do: cut on every change, unless a composition is running.
    std::vector<bool> markedAtChange;
    // The handler sets the text from inside the change event. That does not call it again, because
    // setText from code sends no event, as the events test below checks.
    field->addTarget(
        [&](Control&) {
            // Noted before the early return, so steps within a composition are recorded as well.
            markedAtChange.push_back(field->markedTextRange().has_value());
            if (field->markedTextRange()) return;
            // A cut during the composition would take away letters that the commit still has to
            // replace: "abnihao" would shrink to "abni".
            if (utf16Length(field->text()) > 4) field->setText(cutToUtf16Length(field->text(), 4));
        },
        ControlEvents::EditingChanged);
    Keyboard::shared()->setInputLanguage("zh-Hans");
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("ab"));
    ASSERT_TRUE(driving::typeMarked("nihao"));
    EXPECT_EQ(field->text(), "abnihao");     // seven units, but still composing: not cut
    ASSERT_TRUE(driving::typeText("你好"));  // the candidate chosen: commits
    EXPECT_EQ(field->text(), "ab你好");
    ASSERT_TRUE(driving::typeText("😀"));
    EXPECT_EQ(field->text(), "ab你好");  // the emoji would make six units
    // One entry for each change: two for "ab", five for the marked letters of "nihao", then three
    // unmarked ones for "你", "好" and the emoji. "你" replaces all the marked letters, so "好" is
    // already plain typing.
    EXPECT_EQ(markedAtChange,
              (std::vector<bool>{false, false, true, true, true, true, true, false, false, false}));

    // Ending editing commits an open composition, and the limit applies to it.
    ASSERT_TRUE(driving::clearText());
    // Six units stand in the field at this point, since the handler leaves marked text alone.
    ASSERT_TRUE(driving::typeMarked("abcdef"));
    window->endEditing(true);
    EXPECT_FALSE(field->markedTextRange());
    // The commit must send a change with the marking already gone; otherwise the handler would
    // return early and all six letters would stay.
    EXPECT_EQ(field->text(), "abcd");
}

// --- Events and notifications -------------------------------------------------------------------

TEST_F(TextFieldTest, EditingSendsEventsAndPostsNotificationsOnlyForTheUsersEdits) {
    NotificationLog posted({kTextFieldTextDidBeginEditingNotification, kTextFieldTextDidChangeNotification,
                            kTextFieldTextDidEndEditingNotification});
    std::vector<std::string> events;
    field->addTarget([&](Control&) { events.push_back("begin"); }, ControlEvents::EditingDidBegin);
    // Reads the text during the event, so the expected strings also show that the field is updated
    // before it tells anyone.
    field->addTarget([&](Control&) { events.push_back("changed:" + field->text()); },
                     ControlEvents::EditingChanged);
    field->addTarget([&](Control&) { events.push_back("end"); }, ControlEvents::EditingDidEnd);

    field->setText("from code");  // no event, no notification
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(driving::clearText());
    ASSERT_TRUE(driving::typeText("hi"));
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());

    // Clearing counts as one change with an empty text, and each letter of "hi" as one more. No
    // entry holds "from code".
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed:", "changed:h", "changed:hi", "end"}));
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"didBegin", "didEnd"}));
    // The same five steps as the control events, in the same order: one begin, three changes, one
    // end.
    EXPECT_EQ(posted.names(),
              (std::vector<std::string>{
                  kTextFieldTextDidBeginEditingNotification, kTextFieldTextDidChangeNotification,
                  kTextFieldTextDidChangeNotification, kTextFieldTextDidChangeNotification,
                  kTextFieldTextDidEndEditingNotification}));
    // The sender is the field itself, which is how an observer of several fields can tell them
    // apart.
    for (const Notification& n : posted.posted) EXPECT_EQ(n.object, field.get());
}

TEST_F(TextFieldTest, ATapThroughTheWindowStartsEditingAndDisabledFieldsRefuse) {
    Driver driver(window);
    // Nothing has focused the field before this, so the focus checked next must come from
    // typeInto.
    ASSERT_TRUE(driving::typeInto(driver, *field, "hello"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "hello");
    // Editing has to end first, so that the call below is a new request for focus and not one from
    // a field that already has it.
    window->endEditing(true);

    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(driving::typeText("x"));  // no keyboard is up
    EXPECT_EQ(field->text(), "hello");
}

// Three presses change one condition at a time: a yes without an exit action keeps the focus, an
// exit action with a no does too, and only the two together end editing.
TEST_F(TextFieldTest, ReturnAsksTheDelegateAndEndsEditingOnlyWithAnExitAction) {
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(delegate.returns, 1);
    EXPECT_TRUE(field->isFirstResponder());  // no exit action: it stays
    EXPECT_EQ(field->text(), "");            // a field never takes a line break

    int exits = 0;
    // Registering this action is what lets a return end editing; the handler also counts how often
    // it is sent.
    field->addTarget([&](Control&) { ++exits; }, ControlEvents::EditingDidEndOnExit);
    delegate.returnAnswer = false;
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(exits, 0);
    delegate.returnAnswer = true;
    ASSERT_TRUE(driving::pressReturn());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, ReturnCanMoveTheFocusToTheNextFieldWithTheKeyboardStayingUp) {
    auto password = std::make_shared<TextField>(Rect(20, 150, 280, 40));
    password->setSecureTextEntry(true);
    window->addSubview(password);
    // Moves the focus while the first field is still asking about the return, so the letters after
    // the line break go to the second field.
    delegate.onReturn = [&](TextField&) { password->becomeFirstResponder(); };
    // Created before the first focus, so it sees the keyboard come up for both fields.
    NotificationLog keyboard({kKeyboardWillHideNotification, kKeyboardWillShowNotification});

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("name\nsecret"));
    EXPECT_EQ(field->text(), "name");
    EXPECT_EQ(password->text(), "secret");
    // One bullet stands for each of the six letters, while text() still gives the real ones.
    EXPECT_EQ(password->displayedText(), "••••••");
    // Each field that takes the focus posts one "will show". The hide notification is watched too,
    // so its absence here proves that the keyboard never went down in between.
    EXPECT_EQ(keyboard.names(),
              (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardWillShowNotification}));

    // Only the display was masked: switching secure entry off brings back the same text.
    password->setSecureTextEntry(false);
    EXPECT_EQ(password->displayedText(), "secret");
}

TEST_F(TextFieldTest, TheClearButtonShowsWhileEditingWithTextAndAsksFirst) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("abc");
    // The button is added and removed during layout, so each check of its superview comes after a
    // layout pass.
    window->layoutIfNeeded();
    EXPECT_EQ(field->clearButton()->superview(), nullptr);  // not editing

    ASSERT_TRUE(field->becomeFirstResponder());
    window->layoutIfNeeded();
    // Fatal, because the taps below need the button in the window.
    ASSERT_EQ(field->clearButton()->superview(), field.get());

    int changes = 0;
    // Counted across both taps. The refused one must send no change and the accepted one exactly
    // one.
    field->addTarget([&](Control&) { ++changes; }, ControlEvents::EditingChanged);
    Driver driver(window);
    delegate.clearAnswer = false;
    ASSERT_TRUE(driver.tap(*field->clearButton()));
    EXPECT_EQ(field->text(), "abc");
    delegate.clearAnswer = true;
    ASSERT_TRUE(driver.tap(*field->clearButton()));
    // Both taps asked, the refused one included.
    EXPECT_EQ(delegate.clears, 2);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 1);
    window->layoutIfNeeded();
    EXPECT_EQ(field->clearButton()->superview(), nullptr);  // no text left to clear
}

TEST_F(TextFieldTest, TheDriverReadsTheTextOrElseThePlaceholder) {
    field->setPlaceholder("请输入手机号");
    Driver driver(window);
    // Compares the pointers, so it must be this very field that is found and not merely some view
    // with that text.
    EXPECT_EQ(driver.findByText("请输入手机号"), field);
    field->setText("13800000000");
    EXPECT_EQ(driver.findByText("13800000000"), field);
    // With a text set, the placeholder no longer counts as shown, even though it is still set on
    // the field.
    EXPECT_FALSE(driver.showsText("请输入手机号"));
}

TEST_F(TextFieldTest, LooksArePaintedForEachBorderStyle) {
    window->setBackgroundColor(Color::rgb(239, 239, 239));
    // The fixture's field covers y 100 to 140 and would lie over the second and third rows, at 70
    // to 106 and 120 to 156.
    field->removeFromSuperview();
    const TextBorderStyle styles[] = {TextBorderStyle::None, TextBorderStyle::Line, TextBorderStyle::Bezel,
                                      TextBorderStyle::RoundedRect};
    std::vector<std::shared_ptr<TextField>> fields;
    for (int i = 0; i < 4; ++i) {
        auto f = std::make_shared<TextField>(Rect(20, 20 + 50.0 * i, 280, 36));
        f->setBorderStyle(styles[i]);
        f->setPlaceholder("占位文字 placeholder");
        f->setPlaceholderColor(Color::rgb(210, 210, 210));
        window->addSubview(f);
        fields.push_back(f);
    }
    // The picture is 20 points wide in a 40 point frame, so centring leaves 10 points free on
    // either side.
    auto left = std::make_shared<ImageView>(Image::withColor(Color::rgb(134, 168, 41), {20, 20}));
    left->setFrame(Rect(0, 0, 40, 20));
    left->setContentMode(ContentMode::Center);
    fields[1]->setLeftView(left);
    fields[1]->setLeftViewMode(TextFieldViewMode::Always);
    fields[1]->setText("带左视图 with a left view");
    fields[2]->setText("password");
    fields[2]->setSecureTextEntry(true);
    fields[3]->setClearButtonMode(TextFieldViewMode::WhileEditing);
    fields[3]->setContentVerticalAlignment(ContentVerticalAlignment::Top);
    // The clear button of this field shows only while editing, so it needs the focus to appear in
    // the picture.
    ASSERT_TRUE(fields[3]->becomeFirstResponder());
    ASSERT_TRUE(driving::typeText("编辑中"));
    // Left uncommitted, so the picture holds plain and marked text side by side.
    ASSERT_TRUE(driving::typeMarked("hao"));

    // The checks below use pixels, two to a point. The last field spans x 20 to 300 and y 170 to
    // 206, so point (290,200) lies inside its lower right corner.
    Bitmap picture = renderView(*window);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("textfield_styles.png")));
    // The rounded field is white inside, over the grey page.
    EXPECT_TRUE(testing::pixelIs(picture, 2 * 290, 2 * 200, testing::kWhite));
    // Ten points to the left of the field's edge, where only the window's background is painted.
    EXPECT_TRUE(testing::pixelIs(picture, 2 * 10, 2 * 200, Rgba8{239, 239, 239, 255}));
}

}  // namespace
}  // namespace kv
