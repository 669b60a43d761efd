// The appeal form, reached by "申诉" on the member's report list and filled by
// finger: the counter of characters left, the cut at 500 whole characters
// (told only on the Chinese keyboard, after the composition), the checks
// before sending, a refused appeal that keeps the entries, and an appeal
// without a logged-in member that ends its overlay.
#include "support_screen_support.h"

#include "Foundation/PlaceHolderTextView.h"
#include "../../../support/FingerSending.h"
#include "../../../support/TypingEnds.h"
#include "Support/AppealViewController.h"
#include "Support/ReportContents.h"
#include "foundation/Text.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv::support_test {
namespace {

// Drives the appeal screen by taps and drawn keys against a scripted server, and checks what the
// screen shows as well as which requests arrive. Each test gets its screen from openForm, which
// goes through the report list, then fills the two fields with paste and writeContact and sends
// with submit. Writing the contact comes right before a submit, since it ends by closing the
// keyboard. The server's answer has to be queued before the tap that causes the request.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class AppealForm : public SupportScreenFixture {
  protected:
    std::shared_ptr<AppealViewController> openForm() {
        server->answer(ApiType::ReportList, ScriptedAnswer::envelope(Value::array()));
        push(ReportContents::init());
        settle();
        EXPECT_TRUE(driver->tap("申诉").ok());
        std::shared_ptr<AppealViewController> form;
        // The assignment inside the condition keeps the cast result, so once the wait succeeds
        // form is the screen on top. If it runs out, form is still null and is returned, because
        // EXPECT does not end the helper.
        EXPECT_TRUE(until([&] {
            return (form = std::dynamic_pointer_cast<AppealViewController>(navigation->topViewController())) != nullptr;
        }));
        driver->settle();
        return form;
    }
    // The contact typed anew on the drawn keys (erased with the delete key)
    // and ended with the drawn return key, so 提交 is in reach.
    void writeContact(AppealViewController& form, std::string_view contact) {
        ASSERT_TRUE(driver->tap(*form.appealBrenlowText).ok());
        driver->settle();
        // Without the erasing, a second call would add to the contact left by the first. An empty
        // contact then types nothing, which is how a test blanks the field.
        ASSERT_TRUE(test::eraseWithKeys(*driver, *form.appealBrenlowText));
        ASSERT_TRUE(test::tapKeys(*driver, contact));
        EXPECT_EQ(form.appealBrenlowText->text(), contact);
        ASSERT_TRUE(test::pressDrawnReturn(*driver, form.appealBrenlowText.get()));
        driver->settle();
        EXPECT_FALSE(Keyboard::shared()->isVisible()) << "the return key ends the typing";
    }
    // As a paste: the whole text arrives in one edit.
    void paste(AppealViewController& form, const std::string& text) {
        ASSERT_TRUE(driver->tap(*form.placeHolderBrenlowTextView).ok());
        // The text is added to what is already there: "账号被误" followed by "封" makes five
        // characters, not one.
        form.placeHolderBrenlowTextView->insertText(text);
        driver->settle();
    }
    void submit() {
        ASSERT_TRUE(driver->tap("提交").ok());
        driver->settle();
    }
};

TEST_F(AppealForm, TheCounterTurnsRedNearTheLimitAndAPasteIsCutToWholeCharacters) {
    auto form = openForm();
    EXPECT_EQ(form->reminingBrenlowCountLabel->text(), "500");
    shot("appeal-form");
    // 500 - 490 leaves 10, not yet red; one more character leaves 9 and turns it red, so the two
    // steps pin the threshold from both sides.
    paste(*form, repeat("字", 490));
    EXPECT_EQ(form->reminingBrenlowCountLabel->text(), "10");
    EXPECT_NE(form->reminingBrenlowCountLabel->textColor(), Color::red());
    paste(*form, "字");
    EXPECT_EQ(form->reminingBrenlowCountLabel->text(), "9");
    EXPECT_EQ(form->reminingBrenlowCountLabel->textColor(), Color::red());
    // An emoji takes two UTF-16 units. With 491 used, four emoji reach 499 and a fifth would need
    // 501, so the text stops one unit short of the limit.
    paste(*form, repeat("😀", 100));
    EXPECT_EQ(form->placeHolderBrenlowTextView->text(), repeat("字", 491) + repeat("😀", 4));
    EXPECT_EQ(utf16Length(form->placeHolderBrenlowTextView->text()), 499u) << "no emoji is split";
    EXPECT_FALSE(driver->showsText("请限制字符在500字以内")) << "told only on the Chinese keyboard";
}

TEST_F(AppealForm, OnTheChineseKeyboardTheCutFollowsTheCommitAndIsTold) {
    Keyboard::shared()->setInputLanguage("zh-Hans");
    auto form = openForm();
    paste(*form, repeat("字", 499));
    // The two letters stay marked as an unfinished composition, so 499 + 2 = 501 is allowed to
    // stand for now.
    ASSERT_TRUE(driving::typeMarked("ni").ok());
    driver->settle();
    EXPECT_EQ(utf16Length(form->placeHolderBrenlowTextView->text()), 501u) << "not cut while composing";
    EXPECT_FALSE(driver->showsText("请限制字符在500字以内"));

    // The letters taken back with the delete key: the 499 stand again, uncut.
    ASSERT_TRUE(driving::pressBackspace(2).ok());
    driver->settle();
    ASSERT_EQ(form->placeHolderBrenlowTextView->text(), repeat("字", 499));
    // The commit would give 499 + 2 = 501 again, but no composition is open any more, so 好 is cut
    // and 500 remain.
    ASSERT_TRUE(driving::typeComposed("nihao", "你好").ok());
    driver->settle();
    EXPECT_EQ(form->placeHolderBrenlowTextView->text(), repeat("字", 499) + "你");
    EXPECT_TRUE(driver->showsText("请限制字符在500字以内"));
    shot("appeal-limit-told");
    // The keyboard is one shared object, so the Chinese setting could otherwise reach the tests
    // that run after this one.
    Keyboard::shared()->setInputLanguage("en-US");
}

TEST_F(AppealForm, ChecksBeforeSendingAndARefusalKeepsTheEntries) {
    auto form = openForm();
    // Four characters, one below the minimum of five. The contact is filled in so that only the
    // reason can stop the submit.
    paste(*form, "账号被误");
    writeContact(*form, "qq123");
    submit();
    ASSERT_TRUE(driving::topAlert()) << "申诉理由不能少于5个字";
    EXPECT_EQ(driving::topAlert()->message(), "申诉理由不能少于5个字");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
    // The fifth character satisfies the first check, so the empty contact is what stops the next
    // submit.
    paste(*form, "封");
    writeContact(*form, "");
    submit();
    ASSERT_TRUE(driving::topAlert()) << "联系方式不能为空";
    EXPECT_EQ(driving::topAlert()->message(), "联系方式不能为空");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
    // Has to stand before the first submit that passes the checks, as the server keeps every
    // request it got.
    EXPECT_TRUE(server->requestsOfType(ApiType::Appeal).empty());

    writeContact(*form, "qq123");
    server->answerOnce(ApiType::Appeal, ScriptedAnswer::envelope(Value::dictionary(), 0, "今天已申诉过"));
    submit();
    ASSERT_TRUE(until([&] { return driver->showsText("今天已申诉过"); }));
    EXPECT_FALSE(overlayOn(*form->view()));
    EXPECT_EQ(form->placeHolderBrenlowTextView->text(), "账号被误封");
    const auto sent = server->requestsOfType(ApiType::Appeal).back();
    EXPECT_EQ(sent.field("context"), "账号被误封");
    EXPECT_EQ(sent.field("contact"), "qq123");

    // Nothing is typed again: this submit relies on the entries that the refusal left in place.
    server->answerOnce(ApiType::Appeal, ScriptedAnswer::envelope(Value::dictionary()));
    driver->advance(2);
    submit();
    ASSERT_TRUE(until([&] { return driving::topAlert() && driving::topAlert()->message() == "申诉成功"; }));
    EXPECT_EQ(top(), home.get());
}

TEST_F(AppealForm, WithoutALoggedInMemberTheOverlayEndsAndTheErrorShows) {
    auto form = openForm();
    // The ticket goes only after the form is open, so it is the sending, not the opening, that
    // meets the missing login.
    UserModel::sharedUser()->resetUserTicket();
    // Six characters and a contact pass both checks, which leaves the login as the only obstacle.
    paste(*form, "账号被误封了");
    writeContact(*form, "qq123");
    submit();
    ASSERT_TRUE(until([&] { return !overlayOn(*form->view()); }));
    settle();
    EXPECT_TRUE(server->requestsOfType(ApiType::Appeal).empty());
    EXPECT_EQ(top(), form.get());
}

}  // namespace
}  // namespace kv::support_test
