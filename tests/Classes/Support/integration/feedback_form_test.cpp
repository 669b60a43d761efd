// The plain feedback form and the reason-text report form: the submit button
// follows the text, the counters, the cuts at 500 and 1000 whole characters,
// a failed submit that keeps the text and says why, and what is sent.
#include "support_screen_support.h"

#include "Foundation/PlaceHolderTextView.h"
#include "Support/ComplainDetailViewController.h"
#include "Support/FeedbackViewController.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextDriving.h"

namespace kv::support_test {
namespace {

// Exercises two text forms that report to the server: the feedback form with its submit button,
// and the reason form sent from the navigation bar. Text enters through paste or typed keys, and
// the tests read the counter, the stored text and the request that arrives. Counters and cuts are
// checked in UTF-16 units. A refused submit comes before an accepted one in the feedback test,
// because the second relies on the text the first left behind.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class FeedbackForms : public SupportScreenFixture {
  protected:
    void paste(TextView& field, const std::string& text) {
        ASSERT_TRUE(driver->tap(field).ok());
        // The insertion adds to the present text, so a test that needs an exact length has to
        // start from an empty field.
        field.insertText(text);
        driver->settle();
    }
};

TEST_F(FeedbackForms, TheSubmitButtonFollowsTheTextAndTheCounterTheLength) {
    auto form = FeedbackViewController::init();
    push(form);
    EXPECT_FALSE(form->submitButton->isEnabled());
    EXPECT_EQ(form->reminingInputTextCounter()->text(), "500");
    EXPECT_TRUE(driver->showsText("500")) << "the counter reads on the text view's corner";
    ASSERT_TRUE(driving::typeInto(*driver, *form->mainTextView, "好").ok());
    EXPECT_TRUE(form->submitButton->isEnabled());
    EXPECT_TRUE(driver->showsText("499"));
    // Takes back the single character, which both disables the button again and leaves the field
    // empty for the exact 500 that follow.
    ASSERT_TRUE(driving::pressBackspace().ok());
    driver->settle();
    EXPECT_FALSE(form->submitButton->isEnabled());
    // At the limit the counter gives way to a sentence; it does not read "0" as the reason form's
    // counter does.
    paste(*form->mainTextView, repeat("字", 500));
    EXPECT_EQ(form->reminingInputTextCounter()->text(), "请限制吐槽长度在500字以内哦");
    EXPECT_TRUE(driver->showsText("请限制吐槽长度在500字以内哦"));
    // Twenty letters more would make 520; the text stays at 500 units.
    paste(*form->mainTextView, repeat("a", 20));
    EXPECT_EQ(utf16Length(form->mainTextView->text()), 500u) << "a Latin keyboard cuts without a message";
    EXPECT_FALSE(driver->showsText("请限制字符在500字以内"));
    shot("feedback-form");
}

// On the 568-point screen the form stays where it stands while the member
// types: the text he writes is never pushed under the navigation bar.
TEST_F(FeedbackForms, TheTextBeingTypedStaysInSight) {
    auto form = FeedbackViewController::init();
    push(form);
    // Taken before the typing, because the keyboard that comes up with it is what could shift the
    // view.
    const Rect before = form->view()->frame();
    ASSERT_TRUE(driving::typeInto(*driver, *form->mainTextView, "上传第三张图片时闪退").ok());
    // Gives a shift that is animated the time to finish, so the frame is not compared while still
    // at its old place.
    driver->advance(1);
    EXPECT_EQ(form->view()->frame().origin.y, before.origin.y);
    EXPECT_TRUE(driver->showsText("上传第三张图片时闪退")) << "the typed text is under the navigation bar";
}

TEST_F(FeedbackForms, AFailedSubmitKeepsTheTextAndSaysWhy) {
    auto form = FeedbackViewController::init();
    push(form);
    ASSERT_TRUE(driving::typeInto(*driver, *form->mainTextView, "希望增加夜间模式").ok());
    struct Case {
        ScriptedAnswer answer;
        std::string message;
    };
    const Case cases[] = {{ScriptedAnswer::envelope(Value::dictionary(), 0, "提交太频繁"), "提交太频繁"}};
    for (const auto& c : cases) {
        server->answerOnce(ApiType::Feedback, c.answer);
        // The first touch outside the text only ends editing.
        ASSERT_FALSE(form->fullScreenButton->isHidden());
        ASSERT_TRUE(driver->tap(*form->fullScreenButton).ok());
        driver->advance(1);
        EXPECT_FALSE(form->mainTextView->isFirstResponder());
        ASSERT_TRUE(driver->tap(*form->submitButton).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), c.message);
        EXPECT_FALSE(overlayOn(*form->view()));
        // The kept text is also what the accepted submit below sends, as nothing is typed again.
        EXPECT_EQ(form->mainTextView->text(), "希望增加夜间模式");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
    }
    server->answerOnce(ApiType::Feedback, ScriptedAnswer::envelope());
    driver->advance(1);
    // The button can be tapped directly this time: editing already ended in the loop above.
    ASSERT_TRUE(driver->tap(*form->submitButton).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() && driving::topAlert()->title() == "提交成功"; }));
    const auto sent = server->requestsOfType(ApiType::Feedback).back();
    EXPECT_EQ(sent.field("content"), "希望增加夜间模式");
    EXPECT_EQ(sent.field("userId"), kMe);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return top() == home.get(); }));
}

TEST_F(FeedbackForms, TheReasonTextFormCutsAtAThousandAndSendsItsNamedReason) {
    auto form = pushReasonReport("虚假信息");
    EXPECT_EQ(form->title(), "虚假信息");
    EXPECT_EQ(form->indicatorLabel()->text(), "剩余输入字数：1000");
    // Of 1200 characters 200 are dropped, and the counter ends at 1000 - 1000 = 0.
    paste(*form->placeHolderTextView(), repeat("字", 1200));
    EXPECT_EQ(utf16Length(form->placeHolderTextView()->text()), 1000u);
    EXPECT_EQ(form->indicatorLabel()->text(), "剩余输入字数：0");
    EXPECT_TRUE(driver->showsText("请限制输入字符在1000以内"));
    shot("reason-text-report");

    // clearText names no field, so the tap first makes this one the field being edited.
    ASSERT_TRUE(driver->tap(*form->placeHolderTextView()).ok());
    ASSERT_TRUE(driving::clearText().ok());
    driver->settle();
    EXPECT_EQ(form->indicatorLabel()->text(), "剩余输入字数：1000");
    server->answerOnce(ApiType::ReportUpload, ScriptedAnswer::envelope(Value::dictionary(), 0, "举报失败"));
    // A bar button item is not itself a view, so the tap goes to the custom view it carries.
    const auto done = form->navigationItem()->rightBarButtonItems();
    ASSERT_FALSE(done.empty());
    ASSERT_TRUE(driver->tap(*done.front()->customView()).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    const auto sent = server->requestsOfType(ApiType::ReportUpload).back();
    EXPECT_EQ(sent.field("informType"), "虚假信息");
    // An emptied reason is still sent, as a field that is present with no text. The contact below
    // is different: that field is absent from the request altogether.
    EXPECT_EQ(sent.field("informReason"), "");
    EXPECT_EQ(sent.field("b_userId"), "20002");
    EXPECT_FALSE(sent.field("contact"));
    // After the refusal the bar buttons have to be enabled again, or the member could not send a
    // second time.
    for (const auto& item : form->navigationItem()->rightBarButtonItems()) EXPECT_TRUE(item->isEnabled());
}

}  // namespace
}  // namespace kv::support_test
