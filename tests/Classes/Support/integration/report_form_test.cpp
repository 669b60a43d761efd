// The report form against the loopback service: the reasons laid out two to
// a row, one choice at a time, the checks before sending, what is sent with
// and without a phone number, a report taken without the service's words, a
// refused report that keeps the form, and a failed reason list whose alert
// closes the form.
#include "support_screen_support.h"

#include <functional>

#include "Foundation/PlaceHolderTextView.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainDetailViewController.h"
#include "Support/ComplainViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/TextDriving.h"

namespace kv::support_test {
namespace {

// Wraps the entries under "sc", the shape in which the service lists its reasons. With no entries
// "sc" is still there but empty, which is a successful answer without reasons and not a failure.
Value reasons(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    return Value::dictionary({{"sc", Value::dictionary(entries)}});
}

class ReportForm : public SupportScreenFixture {
  protected:
    // The answer is scripted before the form opens, because opening is what asks for the reasons.
    // The checks here are EXPECTs: an ASSERT returns nothing and cannot stand in a function that
    // returns the form.
    std::shared_ptr<ComplainViewController> openForm(const Value& answer = reasons({{"1", "广告"}, {"2", "色情"}, {"3", "欺诈"}})) {
        server->answer(ApiType::SystemCheck, ScriptedAnswer::envelope(answer));
        auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
        form->type = "DONATION";
        form->key = "s1";
        form->bcontent = "九成新的旧书";
        form->bturename = "小王";
        form->index = ComplainViewController::kContentIndex;
        auto share = std::make_shared<DonationModel>();
        share->itemOwner = std::make_shared<UserModel>();
        // The sharer's id is what a sent report must carry as "b_userId", so the sending test
        // looks for 20002 again.
        share->itemOwner->setUserId(std::string("20002"));
        form->itemModel = share;
        open(form, ApiType::SystemCheck);
        // The tests tap a reason right after this call, so the form is handed over only when the
        // loading overlay is gone.
        EXPECT_TRUE(until([&] { return !overlayOn(*form->view()); }));
        return form;
    }
    // A finger on the form's empty space (here the "补充说明" label, which
    // takes no touches) ends typing: the keyboard goes and "提交" shows.
    void endTypingOnTheForm(ComplainViewController& form) {
        auto label = driver->findByText("补充说明");
        ASSERT_TRUE(label);
        // The tap goes to a point, the label's centre converted out of its own coordinates, so
        // that whatever lies under the finger takes it as it would on a device.
        const Rect at = label->convertRectTo(label->bounds(), nullptr);
        ASSERT_TRUE(driver->tapAt(Point{at.origin.x + at.size.width / 2, at.origin.y + at.size.height / 2}).ok());
        driver->advance(1);
        // Either field may have been the one in use, so both must have given up the keyboard
        // before "提交" is looked for.
        ASSERT_TRUE(until([&] {
            return !form.supplementTextView()->isFirstResponder() && !form.photoTextView()->isFirstResponder();
        })) << "typing ends";
    }
    // Typing is ended first because the button shows only without the keyboard. A failed ASSERT in
    // a helper leaves just that helper; the calling test runs on with the failure recorded.
    void submit(ComplainViewController& form) {
        endTypingOnTheForm(form);
        ASSERT_TRUE(driver->tap("提交").ok());
        driver->settle();
    }
};

TEST_F(ReportForm, ReasonsStandTwoToARowAndOneIsChosen) {
    auto form = openForm();
    ASSERT_EQ(form->reasonButtons.size(), 3u);
    EXPECT_EQ(server->requestsOfType(ApiType::SystemCheck).front().field("type"), "INFORMTYPE");
    // Columns start at 10 and 155 and a row is 44 high: indexes 0 and 1 share the row at 0, and
    // index 2 wraps to the left of the next one.
    const Point expected[] = {{10, 0}, {155, 0}, {10, 44}};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(form->reasonButtons[i]->frame().origin, expected[i]) << i;
    EXPECT_TRUE(driver->showsText("你正在举报“小王”分享内容“九成新的旧书”,请选择举报原因:"));
    shot("report-form");

    ASSERT_TRUE(driver->tap("广告").ok());
    ASSERT_TRUE(driver->tap("欺诈").ok());
    // The choice is kept as the reason's text and not as its key "3"; the same text is later sent
    // as "informType".
    EXPECT_EQ(form->informType, std::optional<std::string>("欺诈"));
    EXPECT_FALSE(form->reasonButtons[0]->isSelected());
    EXPECT_TRUE(form->reasonButtons[2]->isSelected());
}

TEST_F(ReportForm, NothingIsSentWithoutAReasonOrWithABadPhone) {
    auto form = openForm();
    submit(*form);
    EXPECT_TRUE(driver->showsText("请选择举报原因"));
    ASSERT_TRUE(driver->tap("广告").ok());
    // A reason is chosen by now, so the phone number alone can stop this second attempt.
    ASSERT_TRUE(test::writeInto(*driver, *form->photoTextView(), "12345"));
    submit(*form);
    EXPECT_TRUE(driver->showsText("请输入正确的手机号"));
    // A request that should not exist can only be ruled out after pending work has had its time;
    // checking at once could pass too early.
    settle();
    EXPECT_TRUE(server->requestsOfType(ApiType::ReportUpload).empty());
}

TEST_F(ReportForm, SendsWhatWasChosenAndContactOnlyWhenGiven) {
    struct Case {
        const char* phone;
        // No value means that the request must lack the field altogether, which differs from
        // sending it empty.
        std::optional<std::string> contact;
    };
    const Case cases[] = {{"", std::nullopt}, {"13900001111", "13900001111"}};
    for (const auto& c : cases) {
        server->answer(ApiType::ReportUpload, ScriptedAnswer::envelope(Value::dictionary(), 1, "举报成功"));
        auto form = openForm();
        ASSERT_TRUE(driver->tap("色情").ok());
        ASSERT_TRUE(driving::typeInto(*driver, *form->supplementTextView(), "图片不当").ok());
        // Tests the first character: for "" it is the terminator, so the phone field is never
        // touched in that case.
        if (*c.phone) {
            endTypingOnTheForm(*form);
            ASSERT_TRUE(test::writeInto(*driver, *form->photoTextView(), c.phone));
        }
        // Both cases run against one server and its requests add up, so the wait below counts from
        // here: 0 before the first case, 1 before the second.
        const std::size_t before = server->requestsOfType(ApiType::ReportUpload).size();
        submit(*form);
        ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::ReportUpload).size() == before + 1; }));
        // The last request is this case's own only because the wait above has seen the count grow
        // by one.
        const auto sent = server->requestsOfType(ApiType::ReportUpload).back();
        EXPECT_EQ(sent.field("userId"), kMe);
        EXPECT_EQ(sent.field("b_userId"), "20002");
        EXPECT_EQ(sent.field("type"), "DONATION");
        EXPECT_EQ(sent.field("informType"), "色情");
        EXPECT_EQ(sent.field("key"), "s1");
        EXPECT_EQ(sent.field("b_content"), "九成新的旧书");
        EXPECT_EQ(sent.field("informReason"), "图片不当");
        EXPECT_EQ(sent.field("contact"), c.contact);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        // The service's "举报成功" comes first, then a comma and the form's own sentence. The next
        // test covers the message when the first part is lacking.
        EXPECT_EQ(driving::topAlert()->message(), "举报成功,我们会在24小时内处理,请留意更多栏里的举报列表内容");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        // The next case opens a new form, so this one must have left the stack first.
        ASSERT_TRUE(until([&] { return top() == home.get(); }));
    }
}

// A report the service takes without words of its own reads the form's own
// words, whole, on both report forms; its 确定 still closes the form.
TEST_F(ReportForm, AReportTakenWithoutWordsReadsTheFormsOwnWordsWhole) {
    // The form's sentence alone, with no comma left over from the missing service words.
    const std::string handled = "我们会在24小时内处理,请留意更多栏里的举报列表内容";
    // Four ways of having no words: no "msg" at all, an empty one, one of spaces only, and null.
    // The second also gives "flg" as a string, which must still count as success.
    const char* answers[] = {R"({"flg":1,"res":{}})", R"({"flg":"1","msg":""})", R"({"flg":1,"msg":"  "})",
                             R"({"flg":1,"msg":null})"};
    // Each form as it sends: the report form with a reason tapped, the reason-text report by its ✓.
    const std::pair<const char*, std::function<void()>> forms[] = {
        {"report form",
         [&] {
             auto form = openForm();
             ASSERT_TRUE(driver->tap("广告").ok());
             submit(*form);
         }},
        {"reason-text report",
         [&] {
             auto form = pushReasonReport("广告");
             // The ✓ is the custom view of the first right-hand item, and it is that view which
             // gets tapped. The list is checked first because front() on an empty one is
             // undefined.
             const auto done = form->navigationItem()->rightBarButtonItems();
             ASSERT_FALSE(done.empty());
             ASSERT_TRUE(driver->tap(*done.front()->customView()).ok());
         }},
    };
    // Two forms times four answers make eight runs; the trace names the pair that failed.
    for (const auto& [formName, send] : forms) {
        for (const char* answer : answers) {
            SCOPED_TRACE(std::string(formName) + " answered " + answer);
            server->answerOnce(ApiType::ReportUpload, ScriptedAnswer::json(answer));
            send();
            ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
            EXPECT_EQ(driving::topAlert()->message(), handled);
            // The message read above is only what the alert was given; this asks what is on the
            // screen.
            EXPECT_TRUE(driver->showsText(handled)) << "drawn whole";
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
            ASSERT_TRUE(until([&] { return top() == home.get(); })) << "the form closes";
        }
    }
}

TEST_F(ReportForm, ARefusedOrFailedReportKeepsTheFormReadyToSendAgain) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string message;
    };
    // Every failure, a refusal with the service's own reason included, reads "举报失败".
    const Case cases[] = {{"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "举报过于频繁"), "举报失败"},
                          {"refused without a reason", ScriptedAnswer::envelope(Value::dictionary(), 0, ""), "举报失败"},
                          {"no connection", ScriptedAnswer::drop(), "举报失败"},
                          {"unparsable", ScriptedAnswer::truncatedJson(), "举报失败"}};
    // One form and one tapped reason serve every case below, so a failure that cleared the choice
    // would show in the next round.
    auto form = openForm();
    ASSERT_TRUE(driver->tap("广告").ok());
    // One report at a time: the button waits for the answer.
    auto held = std::make_shared<kv::test::AnswerGate>();
    // Without the gate the answer could arrive before the button is looked at. Once let through,
    // it drops the connection, so the form stays open for the cases.
    server->answerOnce(ApiType::ReportUpload, ScriptedAnswer::drop().heldBy(held));
    submit(*form);
    EXPECT_FALSE(form->submitButton->isEnabled());
    held->open();
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    for (const auto& c : cases) {
        server->answerOnce(ApiType::ReportUpload, c.answer);
        const std::size_t before = server->requestsOfType(ApiType::ReportUpload).size();
        submit(*form);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; })) << c.name;
        // One tap makes exactly one request: a failed report is not sent again by itself.
        EXPECT_EQ(server->requestsOfType(ApiType::ReportUpload).size(), before + 1);
        EXPECT_EQ(driving::topAlert()->message(), c.message) << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_EQ(top(), form.get()) << c.name;
        EXPECT_TRUE(form->submitButton->isEnabled()) << c.name;
        EXPECT_EQ(form->informType, std::optional<std::string>("广告"));
    }
}

TEST_F(ReportForm, AnEmptyReasonListGivesTheFieldsAtTheTopAndAFailedOneClosesTheForm) {
    auto form = openForm(reasons({}));
    EXPECT_TRUE(form->reasonButtons.empty());
    // No rows of buttons push the field down, so it starts at 59.
    EXPECT_EQ(form->supplementTextView()->frame().origin.y, 37 + 22);

    server->answer(ApiType::SystemCheck, ScriptedAnswer::envelope(Value::dictionary(), 0, "系统繁忙"));
    auto failed = ComplainViewController::init();
    // The first form stays open beneath and has already asked for its reasons, so this is the
    // test's second SystemCheck request.
    open(failed, ApiType::SystemCheck, 2);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "系统繁忙");
    EXPECT_FALSE(overlayOn(*failed->view()));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // Closing uncovers the first form, not home, which shows that just the failed form was
    // removed.
    ASSERT_TRUE(until([&] { return top() == form.get(); }));
}

}  // namespace
}  // namespace kv::support_test
