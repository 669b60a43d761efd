// The registration and password-recovery screens without the service: the
// password rule, the text a phone edit leads to, the token placeholder, the
// live phone check as a finger edits anywhere in the number, the form checks
// and their messages, the password display, the area-code list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shell/RegisteUserModel.h"
#include "Shell/headImageSet.h"
#include "Shell/personMessageView.h"
#include "register_support.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv {
namespace {

using register_test::RegisterScreenFixture;

// --- Password rule ------------------------------------------------------------------------

struct PasswordCase {
    // Streamed into the failure message, so a broken row is recognised by its password.
    const char* password;
    bool valid;
};

// A row passes with 6 to 30 characters and at least three of four classes: upper, lower, digit,
// listed special. The Chinese rows show that other characters are allowed but add no class:
// "密码abc123" has lower and digit only and fails, while "密码Abc123" gains upper and passes.
const PasswordCase kPasswords[] = {
    {"Abcdef1", true},                           // upper, lower, digit
    {"abcd1234", false},                         // two classes only
    {"ab12-x", true},                            // lower, digit, special; exactly 6
    {"Ab1", false},                              // three classes, too short
    {"Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab", true},    // 30
    {"Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1!Ab1", false},  // 31, whatever it holds
    {"ABCDEF12", false},                         // upper and digit
    {"ABCdef", false},                           // upper and lower
    {"abc!@#", false},                           // lower and special
    {"ABC!@#1", true},                           // upper, special, digit
    {"abc^&*Z", true},                           // lower, special, upper
    {"abc_def1", false},                         // "_" is not one of the listed specials
    {"abc~~~1", false},
    {"abcdef１２", false},  // full-width digits are not digits
    {"密码abc123", false},
    {"密码Abc123", true},
    {"", false},
};

// The rule is called on the class itself, so no screen or window is needed. Keep rows on both
// sides of each limit: "ab12-x" has exactly 6 characters, and the two "Ab1!" rows have 7 × 4 + 2 =
// 30 and 7 × 4 + 3 = 31.
TEST(RegisterPasswordRule, NeedsSixToThirtyCharactersOfThreeClasses) {
    for (const PasswordCase& c : kPasswords) {
        EXPECT_EQ(RegisterViewController::isValidToSubmitForSecurityCode(c.password), c.valid) << c.password;
    }
}

// --- The text an edit leads to ---------------------------------------------------------------

struct EditCase {
    const char* text;
    // Location and length of the replaced part, counted in UTF-16 units and not in bytes or
    // visible characters. A length of 0 inserts without removing anything.
    Range range;
    const char* replacement;
    const char* expected;
};

// Each row gives the old text, the edit and the text that must result. In "193800138000" the range
// {1, 1} covers the 9, so an empty replacement leaves "13800138000". For "13" the location 9 is
// pulled back to 2, the end, and the "8" is appended.
const EditCase kEdits[] = {
    {"1380013800", {10, 0}, "0", "13800138000"},      // typing at the end
    {"3800138000", {0, 0}, "1", "13800138000"},       // typing at the start
    {"193800138000", {1, 1}, "", "13800138000"},      // backspace inside the number
    {"13800138000", {10, 1}, "", "1380013800"},       // backspace at the end
    {"99999", {0, 5}, "13800138000", "13800138000"},  // pasting over a selection
    {"138", {1, 2}, "", "1"},                         // deleting a selection of two
    {"1😀3", {1, 2}, "", "13"},                        // an emoji is two units
    {"13", {9, 0}, "8", "138"},                       // a range past the end is clamped
};

// The phone check depends on this result, because it has to judge a number before the field itself
// holds the new text. The cases therefore cover edits at the front, in the middle and at the end.
TEST(RegisterTextAfterEdit, PutsTheReplacementAtItsRange) {
    for (const EditCase& c : kEdits) {
        EXPECT_EQ(textAfterEdit(c.text, c.range, c.replacement), c.expected)
            << c.text << " at " << c.range.location << "+" << c.range.length;
    }
}

// --- The token -----------------------------------------------------------------------------------

TEST(RegisteUserModelToken, ReadingWithoutATokenStoresThePlaceholder) {
    auto model = std::make_shared<RegisteUserModel>();
    // Asked before the first read of the token, since reading changes the model.
    EXPECT_FALSE(model->isSuccessGetPhoneCode());
    EXPECT_EQ(model->encrypt(), RegisteUserModel::kEncryptPlaceholder);
    // The second read must give the same value as the first, so the stored placeholder is stable.
    EXPECT_EQ(model->encrypt(), RegisteUserModel::kEncryptPlaceholder);

    // A new model is needed because the first one already holds the placeholder from being read.
    auto fresh = std::make_shared<RegisteUserModel>();
    // A null value from a reply must count as no token, just like a token that was never set.
    fresh->setEncrypt(Value::null());
    EXPECT_FALSE(fresh->isSuccessGetPhoneCode());
    fresh->setEncrypt(Value("e-77"));
    EXPECT_TRUE(fresh->isSuccessGetPhoneCode());
    EXPECT_EQ(fresh->encrypt(), "e-77");
    // Never the shared current user, and a record of its own kind.
    EXPECT_NE(std::static_pointer_cast<UserModel>(fresh), UserModel::sharedUser());
    // The model derives from UserModel, whose shared instance is treated specially, so a
    // registration in progress must not be mistaken for the logged-in user.
    EXPECT_FALSE(fresh->isSharedUser());
}

// --- The screens --------------------------------------------------------------------------------

class RegisterRulesTest : public ::testing::Test, public RegisterScreenFixture {
  protected:
    // The screen fixture is a second base beside ::testing::Test, so its window set-up has to be
    // called from this hook.
    void SetUp() override { setUpWindow(); }
    void TearDown() override {
        // Alerts go first: they are pressed away through the driver, which needs the window still
        // standing.
        dismissAlerts();
        tearDownWindow();
    }

    // Both buttons of the registration screen enabled, in the strong colour; or both off and pale.
    void expectCodeButtons(bool enabled) {
        // Reads the fixture's registerScreen, which pushRegister() fills, so a test must push the
        // screen before calling this helper.
        for (const auto& button : {registerScreen->getPhoneCodelButton, registerScreen->registAppBtn}) {
            EXPECT_EQ(button->isEnabled(), enabled);
            EXPECT_EQ(button->backgroundColor(),
                      enabled ? Color::rgb(232, 58, 22) : Color::rgb(242, 173, 159));
        }
    }
};

// Records the state the other registration tests start from: terms ticked, picture-code row hidden
// and both buttons off. The submit table relies on it when it compares the tick with what a row
// wants.
TEST_F(RegisterRulesTest, TheSetUpShowsTheFormWithDisabledButtonsAndTermsAccepted) {
    auto screen = pushRegister();
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(screen->btnTextMaxCounter, 90);
    EXPECT_TRUE(driver->showsText("注册新账号"));
    EXPECT_TRUE(driver->showsText("+86"));
    EXPECT_TRUE(driver->showsText("0086\t\t中国大陆"));
    EXPECT_TRUE(driver->showsText("已阅读并同意Kovanto网络使用条款及隐私协议"));
    EXPECT_TRUE(screen->checkButton->isSelected());
    EXPECT_FALSE(driver->isVisible(*screen->verifyCodeView));
    EXPECT_EQ(screen->registerView->frame().origin.y, 205 - 64);
    expectCodeButtons(false);
    screenshot("register_screen");
}

// At the moment a key arrives, the field may still hold the old text. A check that read it then
// would lag one key behind: on the eleventh digit it would see "1380013800" and leave the buttons
// off. Every step here therefore checks the buttons right after a single key.
TEST_F(RegisterRulesTest, ThePhoneCheckJudgesTheTextAsTheEditLeavesIt) {
    auto screen = pushRegister();
    auto& field = *screen->phoneNumberTextField;

    // Ten digits, one short of a full number, so the next key alone decides the state.
    typeInto(screen->phoneNumberTextField, "1380013800");
    expectCodeButtons(false);
    ASSERT_TRUE(test::tapKeys(*driver, "0"));
    expectCodeButtons(true);
    ASSERT_TRUE(driving::pressBackspace().ok());  // the last digit goes again
    expectCodeButtons(false);

    // A digit typed in front: "3800138000" becomes "13800138000".
    fill(screen->phoneNumberTextField, "3800138000");
    expectCodeButtons(false);
    // An empty range is a caret, here in front of the first digit, so the next key is inserted
    // there and not appended.
    field.setSelectedRange(Range{0, 0});
    ASSERT_TRUE(test::tapKeys(*driver, "1"));
    EXPECT_EQ(field.text(), "13800138000");
    expectCodeButtons(true);

    // A backspace inside the number: "193800138000" becomes "13800138000".
    fill(screen->phoneNumberTextField, "193800138000");
    expectCodeButtons(false);
    // The caret stands after "19", so the backspace removes the 9 at index 1. This is the same
    // edit as {1, 1} with an empty replacement in the table above.
    field.setSelectedRange(Range{2, 0});
    ASSERT_TRUE(driving::pressBackspace().ok());
    EXPECT_EQ(field.text(), "13800138000");
    expectCodeButtons(true);

    // A backspace inside a valid number makes it invalid even though the end stays.
    field.setSelectedRange(Range{3, 0});
    // With the caret after "138" the 8 goes, leaving the ten digits "1300138000".
    ASSERT_TRUE(driving::pressBackspace().ok());
    EXPECT_EQ(field.text(), "1300138000");
    expectCodeButtons(false);

    // Other fields never touch the buttons.
    typeInto(screen->phoneCodeTextField, "123456");
    expectCodeButtons(false);
}

// One complete state of the form and the message it must produce. The picture code is typed only
// when pictureRow is true, because otherwise there is no visible field to type into.
struct SubmitCase {
    const char* phone;
    const char* code;
    const char* password;
    bool pictureRow;
    const char* pictureCode;
    bool termsTicked;
    const char* message;
};

// No code is requested in this test, so every row also lacks a token. The earlier rows still
// report their own rule, which shows that the token is checked last. Its message, "请填入正确的验证码",
// differs by one character from "请输入正确的验证码", the message for a code that is not six digits long.
const SubmitCase kSubmits[] = {
    {"", "123456", "Abcdef1", false, "", true, "手机号码不能为空"},
    {"13800138000", "", "Abcdef1", false, "", true, "验证码不能为空"},
    {"13800138000", "123456", "", false, "", true, "请输入密码"},
    {"2380013800", "123456", "Abcdef1", false, "", true, "请输入正确的手机号码"},
    {"13800138000", "123456", "abcd1234", false, "", true,
     "密码长度应在6~30位之间，且必须至少包含数字、大写字母、小写字母或者特殊字符（!-=@$#%^&*）其中的三种"},
    {"13800138000", "12345", "Abcdef1", false, "", true, "请输入正确的验证码"},
    {"13800138000", "1234567", "Abcdef1", false, "", true, "请输入正确的验证码"},
    {"13800138000", "123456", "Abcdef1", true, "", true, "请输入图形验证码"},
    {"13800138000", "123456", "Abcdef1", false, "", false, "请先阅读服务条款，并勾选"},
    // Six digits typed but no code was ever requested: no token.
    {"13800138000", "123456", "Abcdef1", false, "", true, "请填入正确的验证码"},
    {"13800138000", "123456", "Abcdef1", true, "ab12", true, "请填入正确的验证码"},
};

// All rows run on one screen, so each has to set every field, the picture row and the tick again.
// Anything left out would carry over from the row before.
TEST_F(RegisterRulesTest, TheFormCheckRefusesWithTheFirstFailingRule) {
    auto screen = pushRegister();
    for (const SubmitCase& c : kSubmits) {
        SCOPED_TRACE(c.message);
        // Must come before the fields are filled, since the picture field can be tapped only while
        // its row is shown.
        screen->changeVerifyCodeViewForShow(c.pictureRow, false);
        fill(screen->phoneNumberTextField, c.phone);
        fill(screen->phoneCodeTextField, c.code);
        fill(screen->passwordTextField, c.password);
        if (c.pictureRow) fill(screen->pictureCodeTextField, c.pictureCode);
        // Puts the keys away so that they do not lie over the tick box when it is tapped.
        closeKeyboard();
        // A tap toggles the box, so it is tapped only when its state differs. The row with
        // unticked terms turns it off and the following row turns it on again.
        if (screen->checkButton->isSelected() != c.termsTicked) tap(screen->checkButton);
        // The register button is enabled only for a valid number; the password's return key always submits.
        ASSERT_TRUE(driving::typeInto(*driver, *screen->passwordTextField, "").ok());
        // Typing the empty string above only gives the password field the focus, so this return
        // key belongs to that field and submits the form.
        ASSERT_TRUE(driving::pressReturn().ok());
        // alertShown() joins title and message with "|", so both are compared at once.
        EXPECT_EQ(alertShown(), std::string("注册信息不完整|") + c.message);
        pressAlert("好");
        EXPECT_EQ(alertShown(), "");  // one alert for one tap
        // A refused form must not leave the screen covered as if a request were running.
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    }
}

// Phone, code, password is the order of the return key. The unfinished number "138" shows that
// moving on does not depend on a valid entry.
TEST_F(RegisterRulesTest, TheReturnKeyWalksThroughTheFields) {
    auto screen = pushRegister();
    typeInto(screen->phoneNumberTextField, "138");
    ASSERT_TRUE(driving::pressReturn().ok());
    EXPECT_TRUE(screen->phoneCodeTextField->isFirstResponder());
    ASSERT_TRUE(driving::pressReturn().ok());
    EXPECT_TRUE(screen->passwordTextField->isFirstResponder());
}

// The button's title names what the next tap will do: "隐藏" while the password is readable, "显示"
// while it is hidden.
TEST_F(RegisterRulesTest, ThePasswordButtonShowsAndHidesThePassword) {
    auto screen = pushRegister();
    typeInto(screen->passwordTextField, "Abc123");
    EXPECT_TRUE(screen->passwordTextField->isSecureTextEntry());
    // Looks at what is drawn, so the flag alone is not enough: the characters themselves must be
    // absent from the screen.
    EXPECT_FALSE(driver->showsText("Abc123"));
    tap(screen->displayKeyWordBtn);
    EXPECT_FALSE(screen->passwordTextField->isSecureTextEntry());
    EXPECT_EQ(screen->displayKeyWordBtn->currentTitle(), "隐藏");
    EXPECT_TRUE(driver->showsText("Abc123"));
    tap(screen->displayKeyWordBtn);
    EXPECT_TRUE(screen->passwordTextField->isSecureTextEntry());
    EXPECT_EQ(screen->displayKeyWordBtn->currentTitle(), "显示");
}

TEST_F(RegisterRulesTest, TheAreaCodeListOpensBelowTheButtonAndPicksTheEntry) {
    auto screen = pushRegister();
    tap(screen->selectAreaCodeButton);
    driver->settle();
    // Stops the test here if the list was not created, because the lines below dereference it.
    ASSERT_TRUE(screen->areaCodeSelectTableView);
    EXPECT_TRUE(screen->selectAreaCodeButton->isSelected());
    const Rect button = screen->selectAreaCodeButton->frame();
    // The list takes the button's left edge and width, starts at its lower edge and is 44 high.
    EXPECT_EQ(screen->areaCodeSelectTableView->frame(),
              (Rect{button.origin.x, button.maxY(), button.width(), 44}));
    screenshot("register_area_codes");

    ASSERT_TRUE(driver->tap("中国大陆").ok());
    driver->settle();
    EXPECT_FALSE(screen->selectAreaCodeButton->isSelected());
    // A closed list is recognised by its height of 0; the view object itself is kept, so a null
    // check would not tell open from closed.
    EXPECT_EQ(screen->areaCodeSelectTableView->frame().height(), 0);
    EXPECT_EQ(screen->selectedAreaCodeDict["areaCode"].stringValue(), "0086");
    EXPECT_EQ(screen->selectAreaCodeButton->currentTitle(), "0086\t\t中国大陆");

    // A touch outside closes an open list; it lands where the keys would lie, and none are up.
    tap(screen->selectAreaCodeButton);
    driver->settle();
    // With the keys up, the touch at (160, 500) would hit a key and not the area outside the list.
    ASSERT_FALSE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(driver->tapAt(Point{160, 500}).ok());
    driver->settle();
    EXPECT_FALSE(screen->selectAreaCodeButton->isSelected());
    EXPECT_EQ(screen->areaCodeSelectTableView->frame().height(), 0);
}

// Ends on the login screen, so the same run also shows that opening the link left the navigation
// stack intact.
TEST_F(RegisterRulesTest, TheTermsLinkOpensOutsideAndBackPops) {
    auto screen = pushRegister();
    // The application object is shared, so its list may already hold addresses. The test compares
    // with this count and not with zero.
    const std::size_t before = Application::shared()->urlsOpenedOutside().size();
    // The link text sits at the label's right part.
    const Rect frame = screen->protocolLabel->convertRectTo(screen->protocolLabel->bounds(), nullptr);
    // The tap needs window coordinates, which is why the label's bounds were converted with a null
    // target. It lands 160 to the right of the label's left edge and 8 below its top.
    ASSERT_TRUE(driver->tapAt(Point{frame.origin.x + 160, frame.origin.y + 8}).ok());
    // Has to hold before back() is called, which must not be used on an empty list.
    ASSERT_EQ(Application::shared()->urlsOpenedOutside().size(), before + 1);
    EXPECT_TRUE(
        Application::shared()->urlsOpenedOutside().back().ends_with("serviceProtocol.html#PrivacyPolicy"));

    tap(screen->gotoLoginButton);
    driver->settle();
    EXPECT_EQ(topScreen(), login);
}

// --- Password recovery -------------------------------------------------------------------

struct RecoveryCase {
    const char* phone;
    const char* code;
    const char* password;
    const char* confirmation;
    const char* message;
};

// Rows with two faults fix the order of the checks: the mismatch row also has a bad number, yet
// the mismatch is reported. The length limits are tried from outside with 5 and 31 characters.
const RecoveryCase kRecoveries[] = {
    {"", "123456", "abcdef", "abcdef", "手机号码不能为空"},
    {"13800138000", "", "abcdef", "abcdef", "验证码不能为空"},
    {"13800138000", "123456", "", "abcdef", "请输入密码"},
    {"13800138000", "123456", "abcdef", "", "请确认密码"},
    // Different passwords are refused before the number is looked at.
    {"2380013800", "123456", "abcdef", "abcdeg", "两次输入的密码不相同"},
    {"2380013800", "123456", "abcdef", "abcdef", "请输入正确的手机号码"},
    {"13800138000", "123456", "abcde", "abcde", "密码长度应在6~30位之间"},
    {"13800138000", "123456", "abcdefghijabcdefghijabcdefghijk", "abcdefghijabcdefghijabcdefghijk",
     "密码长度应在6~30位之间"},
    {"13800138000", "12345", "abcdef", "abcdef", "请输入正确的验证码"},
};

TEST_F(RegisterRulesTest, TheRecoveryCheckRefusesWithTheFirstFailingRule) {
    auto screen = pushFindPassword();
    EXPECT_TRUE(driver->showsText("找回密码"));
    for (const RecoveryCase& c : kRecoveries) {
        SCOPED_TRACE(c.message);
        fill(screen->phoneNumberTextField, c.phone);
        fill(screen->phoneCodeTextField, c.code);
        fill(screen->passwordTextField, c.password);
        fill(screen->confirmPsdTextField, c.confirmation);
        // The button takes the tap even with an empty or wrong number, unlike the registration
        // button, so the checks must catch those cases.
        tap(screen->submitButton);
        // These alerts have no title, so the joined text starts with "|".
        EXPECT_EQ(alertShown(), std::string("|") + c.message);
        pressAlert("好");
    }
    // Six lower-case letters pass here: no class rule.
    fill(screen->phoneNumberTextField, "13800138000");
    fill(screen->phoneCodeTextField, "123456");
    fill(screen->passwordTextField, "abcdef");
    fill(screen->confirmPsdTextField, "abcdef");
    // Called directly, without the button, so that no request is started. It is true although no
    // code was ever requested: a token is not part of this check.
    EXPECT_TRUE(screen->isValidToSubmit());
    EXPECT_EQ(alertShown(), "");
}

TEST_F(RegisterRulesTest, TheRecoveryPhoneCheckOnlyEnablesTheCodeButton) {
    auto screen = pushFindPassword();
    // Taken while the button is off, to compare with the colour after it has been on and off
    // again.
    const Color colour = screen->getPhoneCodelButton->backgroundColor();
    EXPECT_FALSE(screen->getPhoneCodelButton->isEnabled());
    typeInto(screen->phoneNumberTextField, "3800138000");
    screen->phoneNumberTextField->setSelectedRange(Range{0, 0});
    ASSERT_TRUE(test::tapKeys(*driver, "1"));
    EXPECT_TRUE(screen->getPhoneCodelButton->isEnabled());
    // The caret stands after the leading 1, so the backspace brings back the ten digits
    // "3800138000".
    screen->phoneNumberTextField->setSelectedRange(Range{1, 0});
    ASSERT_TRUE(driving::pressBackspace().ok());
    EXPECT_FALSE(screen->getPhoneCodelButton->isEnabled());
    EXPECT_EQ(screen->getPhoneCodelButton->backgroundColor(), colour);
    screenshot("register_find_password");
}

// --- The two form views ---------------------------------------------------------------------

TEST_F(RegisterRulesTest, TheFormViewsBuildTheirFieldsAndAvatar) {
    auto form = personMessageView::initWithFrame(Rect{0, 0, 320, 140}, nullptr);
    struct Row {
        std::shared_ptr<TextField> field;
        double y;
        const char* placeholder;
        KeyboardType keyboard;
    };
    // The three fields share left edge, width and height and stand 42 apart, so only y,
    // placeholder and keyboard vary by row.
    for (const Row& row : {Row{form->nickNameTextfield, 0, "请输入用户名", KeyboardType::Default},
                           Row{form->phonenumTextfield, 42, "请输入个人手机号", KeyboardType::NumberPad},
                           Row{form->inviteCodeTextField, 84, "请输入邀请码", KeyboardType::NamePhonePad}}) {
        SCOPED_TRACE(row.placeholder);
        EXPECT_EQ(row.field->frame(), (Rect{20, row.y, 280, 30}));
        EXPECT_EQ(row.field->placeholder(), row.placeholder);
        EXPECT_EQ(row.field->keyboardType(), row.keyboard);
        EXPECT_EQ(row.field->superview(), form.get());
        EXPECT_EQ(row.field->clearButtonMode(), TextFieldViewMode::Always);
    }
    // Set in code and not typed, since the form is in no window here; the check reads the field's
    // text when it is called.
    form->phonenumTextfield->setText("12345");
    EXPECT_FALSE(form->isValidForPhoneSubmit());
    form->phonenumTextfield->setText("13800138000");
    EXPECT_TRUE(form->isValidForPhoneSubmit());

    auto head = headImageSet::initWithFrame(Rect{0, 0, 320, 120});
    // The cast gives null both for a missing view and for one that is no Label, and the assertion
    // below covers both. The raw pointer stays usable because head keeps the label.
    auto* prompt = dynamic_cast<Label*>(head->viewWithTag(headImageSet::kPromptTag).get());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text(), "请设置头像、昵称");
    // The avatar is centred: (320 − 50) / 2 = 135 and (120 − 50) / 2 = 35.
    EXPECT_EQ(head->headImageview->frame(), (Rect{135, 35, 50, 50}));
    EXPECT_EQ(head->viewWithTag(headImageSet::kAvatarTag), head->headImageview);
    head->setHeadimageLaberText("换个头像");
    // Read through the pointer fetched earlier, so the label must be changed in place and not
    // replaced.
    EXPECT_EQ(prompt->text(), "换个头像");
    ImagePtr picture = Image::withColor(Color::rgb(10, 20, 30), Size{50, 50});
    head->setHeadimageView(picture);
    // Compares pointers: the view and its image view must both hold this very picture.
    EXPECT_EQ(head->headimage, picture);
    EXPECT_EQ(head->headImageview->image(), picture);
}

}  // namespace
}  // namespace kv
