// The keyboard's keys under a finger, found by their titles and tapped through
// the window as the driver's scripts do: letters with a one-letter shift, the
// digit page and back, space, a delete key that takes whole characters, a
// return key titled by the field's return-key type that asks the delegate once;
// digit pads; the pinyin keyboard's candidates committed under a length limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/DrawnLayout.h"
#include "ui/KeyboardView.h"
#include "ui/Renderer.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

class Returns : public TextFieldDelegate {
  public:
    bool textFieldShouldReturn(TextField&) override {
        ++asked;
        return true;
    }
    int asked = 0;
};

class KeyboardKeysTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        field = std::make_shared<TextField>(Rect(20, 100, 280, 40));
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        window->addSubview(field);
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        field->setDelegate(nullptr);
        driver.reset();
        WindowTest::TearDown();
    }

    // Taps each key by its title, as `tap TITLE` in a script does.
    void keys(const std::vector<std::string>& titles) {
        for (const std::string& title : titles) {
            auto key = driver->findByText(title);
            ASSERT_NE(key, nullptr) << "no key titled " << title;
            ASSERT_TRUE(key->isDescendantOf(Keyboard::shared()->view().get())) << title << " is not a key";
            const Status tapped = driver->tap(*key);
            ASSERT_TRUE(tapped.ok()) << title << ": " << tapped.error().localizedDescription;
        }
    }
    void focus() {
        ASSERT_TRUE(driver->tap(*field).ok());
        ASSERT_TRUE(Keyboard::shared()->isVisible());
    }
    void picture(const std::string& name) {
        driver->settle();
        EXPECT_TRUE(renderToPNG(*window, testing::outputPath(name)));
    }

    std::shared_ptr<TextField> field;
    std::unique_ptr<Driver> driver;
};

TEST_F(KeyboardKeysTest, LettersShiftDigitsDeleteAndReturnTypeAsAFingerPressesThem) {
    Returns returns;
    field->setDelegate(&returns);
    field->setReturnKeyType(ReturnKeyType::Done);
    int exits = 0;
    field->addTarget([&](Control&) { ++exits; }, ControlEvents::EditingDidEndOnExit);
    focus();
    // Lower case until shift; shift holds for one letter.
    EXPECT_NE(driver->findByText("q"), nullptr);
    EXPECT_EQ(driver->findByText("Q"), nullptr);
    picture("keyboard_letters.png");
    keys({"⇧"});
    picture("keyboard_shift.png");
    keys({"A", "b", "123"});
    picture("keyboard_digits.png");
    keys({"1", "⌫", "ABC"});
    EXPECT_EQ(field->text(), "Ab");
    EXPECT_EQ(returns.asked, 0);
    keys({"Done"});
    EXPECT_EQ(field->text(), "Ab");
    EXPECT_EQ(returns.asked, 1);
    // The field's action runs after the should-return answer, and the editing ends.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared()->isVisible());
}

// Each page's titles are drawn whole: a glyph reaching left of its advance
// (the "j") is not cut by the cap.
TEST_F(KeyboardKeysTest, EveryKeysTitleIsDrawnWhole) {
    focus();
    View* board = Keyboard::shared()->view()->window();
    ASSERT_NE(board, nullptr);
    for (const std::vector<std::string>& page : std::vector<std::vector<std::string>>{{}, {"⇧"}, {"123"}}) {
        keys(page);
        driver->settle();
        std::vector<std::string> found;
        for (const DrawnLayoutFinding& f : checkDrawnLayout(*board)) found.push_back(f.describe());
        EXPECT_EQ(found, std::vector<std::string>{}) << (page.empty() ? "letters" : page.front());
    }
}

TEST_F(KeyboardKeysTest, SpaceDeleteAndATouchBetweenKeys) {
    focus();
    keys({"o", "k", "space", "123", "!"});
    EXPECT_EQ(field->text(), "ok !");
    // Delete takes a whole character: a Chinese one, an emoji's two halves.
    field->setText("好😀");
    keys({"⌫"});
    EXPECT_EQ(field->text(), "好");
    keys({"⌫", "⌫"});
    EXPECT_EQ(field->text(), "");

    // A finger landing in the gap between "q" and "w" still types the nearer one.
    keys({"ABC"});
    auto q = driver->findByText("q");
    auto w = driver->findByText("w");
    ASSERT_TRUE(q && w);
    const Rect qf = q->convertRectTo(q->bounds(), nullptr);
    const Rect wf = w->convertRectTo(w->bounds(), nullptr);
    ASSERT_LT(qf.maxX(), wf.minX());
    ASSERT_TRUE(driver->tapAt(Point{qf.maxX() + 1, qf.midY()}).ok());
    EXPECT_EQ(field->text(), "q");
}

TEST_F(KeyboardKeysTest, TheReturnKeyIsTitledByTheReturnKeyTypeAndATextViewTakesALine) {
    const struct {
        ReturnKeyType type;
        const char* english;
        const char* chinese;
    } cases[] = {
        {ReturnKeyType::Default, "return", "换行"}, {ReturnKeyType::Go, "Go", "前往"},
        {ReturnKeyType::Next, "Next", "下一项"},    {ReturnKeyType::Search, "Search", "搜索"},
        {ReturnKeyType::Send, "Send", "发送"},      {ReturnKeyType::Done, "Done", "完成"},
    };
    for (const auto& c : cases) {
        Keyboard::shared()->setInputLanguage("en-US");
        field->setReturnKeyType(c.type);
        focus();
        EXPECT_NE(driver->findByText(c.english), nullptr) << c.english;
        Keyboard::shared()->setInputLanguage("zh-Hans");
        EXPECT_NE(driver->findByText(c.chinese), nullptr) << c.chinese;
        window->endEditing(true);
    }
    Keyboard::shared()->setInputLanguage("en-US");

    // A text view's return key types a line break.
    auto text = std::make_shared<TextView>(Rect(20, 160, 280, 80));
    window->addSubview(text);
    ASSERT_TRUE(driver->tap(*text).ok());
    keys({"h", "i", "return", "o"});
    EXPECT_EQ(text->text(), "hi\no");
}

TEST_F(KeyboardKeysTest, DigitPadsTypeDigitsAndHaveNoLetters) {
    const struct {
        KeyboardType type;
        const char* corner;  // the bottom-left key
        const char* picture;
    } cases[] = {
        {KeyboardType::NumberPad, nullptr, "keyboard_number_pad.png"},
        {KeyboardType::DecimalPad, ".", "keyboard_decimal_pad.png"},
        {KeyboardType::PhonePad, "+", "keyboard_phone_pad.png"},
    };
    for (const auto& c : cases) {
        field->setText("");
        field->setKeyboardType(c.type);
        focus();
        EXPECT_EQ(Keyboard::shared()->frame().height(), Keyboard::kHeight);
        for (const char* absent : {"q", "space", "123", "return"}) {
            EXPECT_EQ(driver->findByText(absent), nullptr) << absent;
        }
        keys({"4", "2", "⌫", "7", "0"});
        if (c.corner) keys({c.corner});
        EXPECT_EQ(field->text(), std::string("470") + (c.corner ? c.corner : "")) << c.picture;
        picture(c.picture);
        window->endEditing(true);
    }
}

TEST_F(KeyboardKeysTest, PinyinCandidatesCommitAndTheFieldsLimitAppliesAfterTheCommit) {
    // What the screens do: cut to three characters on change, never during a composition.
    field->addTarget(
        [&](Control&) {
            if (!field->markedTextRange() && utf16Length(field->text()) > 3) {
                field->setText(substringToIndex(field->text(), 3));
            }
        },
        ControlEvents::EditingChanged);
    Keyboard::shared()->setInputLanguage("zh-Hans");
    focus();
    EXPECT_EQ(Keyboard::shared()->frame().height(), Keyboard::kChineseHeight);
    keys({"⇧", "A", "b"});  // a shifted letter is typed as it stands, "b" composes
    keys({"⌫"});
    EXPECT_EQ(field->text(), "A");
    keys({"n", "i", "h", "a", "o"});
    EXPECT_EQ(field->text(), "Anihao");
    EXPECT_EQ(field->markedText(), "nihao");
    auto view = std::dynamic_pointer_cast<SystemKeyboardView>(Keyboard::shared()->view());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->candidates().empty());
    EXPECT_EQ(view->candidates().front()->currentTitle(), "你");
    picture("keyboard_pinyin.png");

    // "你" takes the letters of its syllable; "hao" goes on composing, uncut.
    keys({"你"});
    EXPECT_EQ(field->text(), "A你hao");
    EXPECT_EQ(field->markedText(), "hao");
    EXPECT_EQ(view->candidates().front()->currentTitle(), "好");
    keys({"好"});
    EXPECT_EQ(field->text(), "A你好");
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_TRUE(view->candidates().empty());
    // At the limit a composition still runs; its commit (space takes the first
    // candidate) is cut.
    keys({"d", "e"});
    EXPECT_EQ(field->text(), "A你好de");
    keys({"空格"});
    EXPECT_EQ(field->text(), "A你好");
    EXPECT_FALSE(field->markedTextRange());
    // Chinese punctuation on the digit page.
    keys({"⌫", "123", "，"});
    EXPECT_EQ(field->text(), "A你，");
    Keyboard::shared()->setInputLanguage("en-US");
}

}  // namespace
}  // namespace kv
