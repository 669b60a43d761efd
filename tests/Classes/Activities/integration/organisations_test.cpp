// Gifts to public-welfare organisations against the loopback service: the
// list (rows, a share already given, an empty list, a failed load), the
// confirmation switched off for good, the reason cut for the courier way,
// the face-to-face hand-over naming the organisation, the courier gift (reached
// by the list, the reason and the courier form) with
// one and two pick-up time requests and a cancelled picker, and the
// organisation's page with its letter and friend request.
#include <gtest/gtest.h>

#include "../../../support/FingerSending.h"
#include "../../../support/WordlessAnswers.h"
#include "Activities/CommunityOrgVC.h"
#include "Activities/OrganizeModel.h"
#include "Activities/PublicWelfareListVC.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/OrderDateViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/SenderInfoViewController.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Items/DonationModel.h"
#include "Shell/BasicUserModel.h"
#include "activities_support.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "net/HttpOperation.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// The two rows differ on purpose. 70001 has not been shared with, and its province and city are
// both 上海市, so the tests can see that name printed once. 70002 is marked as shared already, which
// gives its button another title and another answer to a tap. hasShared is the text "true" or
// "false", not a JSON boolean. The tests address the rows by position, so their order matters.
Value organisations() {
    return parse(R"({"ngoUsers":[
        {"userid":"70001","true_name":"春苗助学会","usr_img":"","declaration":"帮助山区孩子读书","whoPays":"1","phone":"021-55550001",
         "hasShared":"false","detailAddress":{"provinceName":"上海市","cityName":"上海市","districtName":"徐汇区","address":"漕溪北路1号"}},
        {"userid":"70002","true_name":"绿色家园","usr_img":"","whoPays":"2","hasShared":"true",
         "detailAddress":{"provinceName":"浙江省","cityName":"杭州市","districtName":"西湖区","address":"文三路2号"}}]})");
}

// Builds a new gift on each call, so a reason or a face-to-face mark left by one flow can't leak
// into the next. The id 8801 is what the tests later look for in the requests and in the stored
// preference. A test that checks what the screens write into the gift keeps the pointer.
std::shared_ptr<DonationModel> share() {
    auto s = DonationModel::init();
    s->itemLocalID = "8801";
    s->title = "九成新童书一箱";
    s->contactPhone = "13800000000";
    test::inShanghai(*s->address());
    return s;
}

// Holds the steps the tests share: openList loads the two organisations, row finds a cell, and
// courierSender goes from a row through the reason to the courier form, which fillCourierForm
// completes. The helpers return pointers, so they can't use the ASSERT macros, which need a void
// function. They record a failure with EXPECT and return what they have, which may be null, so
// callers assert the result.
class Organisations : public test::ActivitiesFixture {
  protected:
    std::shared_ptr<PublicWelfareListVC> openList(const std::shared_ptr<DonationModel>& gift) {
        server->answer(ApiType::Organisations, ScriptedAnswer::envelope(organisations()));
        auto list = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        // The gift is handed over before the push, so that the load can carry its id; the first
        // test reads it back as donationId 8801.
        list->setDonationModel(gift);
        push(list);
        EXPECT_TRUE(until([&] { return list->orgDataArray.size() == 2; }));
        return list;
    }
    // Gives null when the table has no cell at that index or the cell is of another class, since
    // the cast of a null or foreign pointer is null. The section is always 0.
    std::shared_ptr<PublicOrganiCell> row(const std::shared_ptr<PublicWelfareListVC>& list, long index) {
        return std::dynamic_pointer_cast<PublicOrganiCell>(list->publicTableView->cellForRow(IndexPath{0, index}));
    }
    // The courier form as the member fills it: phone, region and street, then the bar's ✓.
    std::shared_ptr<DonOrganizationSenderInfoVC> fillCourierForm(const std::shared_ptr<OrganizationExpressInfoVC>& form) {
        auto senderForm = form->addressViewController;
        EXPECT_TRUE(senderForm);
        // EXPECT_TRUE only records the failure and goes on, so this return is what keeps the lines
        // below from using a null form. The check on the bar button further down works the same
        // way.
        if (!senderForm) return nullptr;
        EXPECT_TRUE(test::retype(*driver, *senderForm->contactPhoneTextField, "13800000000"));
        EXPECT_TRUE(test::pickXihu(*driver, *senderForm->selectAddressButton));
        EXPECT_TRUE(test::retype(*driver, *senderForm->detailAddressTextView, "文三路90号"));
        // The ✓ sits on the outer form's navigation item, while the fields just filled belong to
        // the address controller embedded in it.
        auto done = driving::rightBarControl(*form->navigationItem());
        EXPECT_TRUE(done);
        if (!done) return nullptr;
        EXPECT_TRUE(driver->tap(*done).ok());
        std::shared_ptr<DonOrganizationSenderInfoVC> sender;
        // The condition assigns as it tests, so sender holds the new screen once the wait succeeds
        // and stays null if it times out. The text streamed after it is built only on failure: it
        // names the alert on screen, which tells a form that refused its input from one that did
        // not react.
        EXPECT_TRUE(until([&] { return (sender = top<DonOrganizationSenderInfoVC>()) != nullptr; }))
            << (driving::topAlert() ? driving::topAlert()->title() : std::string("no alert"));
        return sender;
    }
    // From the list: "分享给他" on the first organisation, a reason, "确定", the courier form.
    std::shared_ptr<DonOrganizationSenderInfoVC> courierSender(const std::shared_ptr<PublicWelfareListVC>& list,
                                                               const std::string& reason) {
        // Expects kNoReminderKey to be set already. Without it this tap raises the reminder alert
        // instead of the reason panel, and the wait below would run out. The callers set the key
        // before they open the list.
        EXPECT_TRUE(driver->tap(*row(list, 0)->shareToSBtn).ok());
        EXPECT_TRUE(until([&] { return list->shareReasonTextView && list->shareReasonTextView->window(); }));
        // The text is typed without a tap on the box first, so this step also relies on the panel
        // having taken the keyboard when it opened.
        EXPECT_TRUE(driving::typeComposed("liyou", reason).ok());
        driver->settle();
        EXPECT_TRUE(driver->tap(*list->confirmShareButton).ok());
        std::shared_ptr<OrganizationExpressInfoVC> form;
        EXPECT_TRUE(until([&] { return (form = top<OrganizationExpressInfoVC>()) != nullptr; }));
        return form ? fillCourierForm(form) : nullptr;
    }
};

// Starts with the reminder preference cleared, so that a tap which really began a share would show
// an alert. The absence of one after the tap on the second row therefore has a meaning.
TEST_F(Organisations, TheListItsRowsAndItsFailures) {
    (void)UserDefaults::standard()->removeObjectForKey(PublicWelfareListVC::kNoReminderKey);
    auto list = openList(share());
    const auto sent = server->requestsOfType(ApiType::Organisations).back();
    EXPECT_EQ(sent.field("donationId"), std::string("8801"));
    EXPECT_EQ(sent.field("userId"), std::string("10001"));
    auto first = row(list, 0);
    auto given = row(list, 1);
    ASSERT_TRUE(first && given);
    EXPECT_EQ(first->shareToSBtn->currentTitle(), "分享给他");
    // Province and city are both 上海市 in this row, and the label shows the name once, not 来自上海市上海市.
    EXPECT_EQ(first->publicAddressLbl->text(), "来自上海市");
    EXPECT_EQ(given->shareToSBtn->currentTitle(), "已分享过");
    shot("organisations");
    // The row already shared with still takes the tap, but answers with a passing text and goes no
    // further: neither the reminder nor the reason panel follows.
    ASSERT_TRUE(driver->tap(*given->shareToSBtn).ok());
    EXPECT_TRUE(driver->showsText("您该分享已分享过"));
    EXPECT_FALSE(driving::topAlert());

    // An empty list says nothing; a failed one says why and leaves.
    server->answerOnce(ApiType::Organisations, ScriptedAnswer::envelope(parse(R"({"ngoUsers":[]})")));
    // No gift is set here, and the empty answer still leaves the page quiet and standing. The
    // scripted answer is used for this one load, in place of the two-row answer that openList set
    // up.
    auto empty = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
    push(empty);
    settle();
    EXPECT_TRUE(empty->orgDataArray.empty());
    EXPECT_FALSE(driving::topAlert());
    // Each failure gets a new page, because the page removes itself once its alert is closed. The
    // alert must be gone before the next turn, or the wait for one would be satisfied by the old
    // alert.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::Organisations, failure.answer);
        auto failed = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        push(failed);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_FALSE(ProgressOverlay::overlayFor(*failed->view()));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController() != failed; }));
    }
}

// Follows one gift through two taps on the same row: the first meets the reminder and switches it
// off, the second goes straight to the reason panel. The gift is kept in a variable because the
// later checks read what the screens wrote into it.
TEST_F(Organisations, NoMoreReminderIsKeptAndTheReasonGoesOn) {
    (void)UserDefaults::standard()->removeObjectForKey(PublicWelfareListVC::kNoReminderKey);
    auto gift = share();
    auto list = openList(gift);
    ASSERT_TRUE(driver->tap(*row(list, 0)->shareToSBtn).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->title(), "分享提醒");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "不在提醒").ok());
    driver->settle();
    // Switching the reminder off doesn't carry the share on; the member has to tap the row again
    // to reach the reason.
    EXPECT_FALSE(list->shareReasonTextView && list->shareReasonTextView->window());
    // Stored for good: a fresh read of the preferences file still says so.
    EXPECT_TRUE(UserDefaults::standard()->boolForKey(PublicWelfareListVC::kNoReminderKey));
    ASSERT_TRUE(UserDefaults::standard()->synchronize());

    ASSERT_TRUE(driver->tap(*row(list, 0)->shareToSBtn).ok());
    driver->settle();
    EXPECT_FALSE(driving::topAlert());
    ASSERT_TRUE(list->shareReasonTextView->window());
    // An empty reason can't be confirmed; the button wakes once text has been entered.
    EXPECT_FALSE(list->confirmShareButton->isEnabled());
    // The letter r takes one byte and one UTF-16 unit, so std::string's length and utf16Length
    // agree on it. The gift keeps all 250 here, and the sender screen further on holds 200, so a
    // limit applied too early would show up at the gift.
    ASSERT_TRUE(driving::typeComposed("liyou", std::string(250, 'r')).ok());
    driver->settle();
    EXPECT_TRUE(list->confirmShareButton->isEnabled());
    EXPECT_EQ(gift->shareReason, std::optional<std::string>(std::string(250, 'r')));
    shot("organisation_reason");
    ASSERT_TRUE(driver->tap(*list->confirmShareButton).ok());
    std::shared_ptr<OrganizationExpressInfoVC> form;
    ASSERT_TRUE(until([&] { return (form = top<OrganizationExpressInfoVC>()) != nullptr; }));
    EXPECT_EQ(form->organizeModel->userId, std::optional<std::string>("70001"));
    // By the time the courier form is open, the gift's id has also been written to the preferences
    // under this key.
    EXPECT_EQ(UserDefaults::standard()->objectForKey(PublicWelfareListVC::kShareIdsKey).stringValue(), "8801");
    // By courier (each showing of the form says so): the last step holds the reason cut to 200; the
    // organisation pays on delivery.
    EXPECT_FALSE(gift->isFaceToFaceShare);
    // The member writes the sender's phone, region and street in the embedded form.
    auto sender = fillCourierForm(form);
    ASSERT_TRUE(sender);
    EXPECT_EQ(utf16Length(sender->shareReason), 200u);
    EXPECT_EQ(sender->paymentStyleLabel->text(), "到付");
    // The organisation is the receiver here: its municipality is written once.
    EXPECT_TRUE(driver->showsText("地址：上海市徐汇区漕溪北路1号"));
    EXPECT_FALSE(driver->showsText("地址：上海市上海市徐汇区漕溪北路1号"));
    shot("organisation_sender");
}

TEST_F(Organisations, FaceToFaceNamesTheOrganisationAndClosesTwoSecondsLater) {
    (void)UserDefaults::standard()->setBool(true, PublicWelfareListVC::kNoReminderKey);
    // A plain page is put beneath the list so that the end of the flow can be told apart from a
    // return to the root: finishing must land on this very page, with the list and both forms
    // gone.
    auto detail = std::make_shared<ViewController>();
    navigation->pushViewController(detail, false);
    auto gift = share();
    auto list = openList(gift);
    // The finger: the organisation's share button, a reason, "确定", then "当面送出" on the courier form.
    ASSERT_TRUE(driver->tap(*row(list, 0)->shareToSBtn).ok());
    ASSERT_TRUE(until([&] { return list->shareReasonTextView && list->shareReasonTextView->window(); }));
    ASSERT_TRUE(driving::typeText("送给孩子们").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*list->confirmShareButton).ok());
    std::shared_ptr<OrganizationExpressInfoVC> courier;
    ASSERT_TRUE(until([&] { return (courier = top<OrganizationExpressInfoVC>()) != nullptr; }));
    ASSERT_TRUE(driver->tap(*courier->faceShareButton).ok());
    std::shared_ptr<FaceToFaceShareViewController> form;
    ASSERT_TRUE(until([&] { return (form = top<FaceToFaceShareViewController>()) != nullptr; }));
    // The same gift reads false when the courier form opens, as the test above checks; choosing
    // the hand-over turns it to true.
    EXPECT_TRUE(gift->isFaceToFaceShare);
    // An ASSERT inside a lambda leaves only the lambda, not the test. If the button is missing,
    // the failure is recorded here and the wait that follows each call fails in its turn.
    const auto tapDone = [&] {
        auto done = driving::rightBarControl(*form->navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
    };
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::ApproveApplication, failure.answer);
        // The count is taken before the tap because shownAlerts keeps growing from one failure to
        // the next. Waiting for more than the old count proves that this refusal was told. The
        // form stays on top each time, so the next turn can send again from it.
        const std::size_t told = NetController::shownAlerts().size();
        tapDone();
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
        EXPECT_FALSE(ProgressOverlay::overlayFor(*form->view()));
        EXPECT_EQ(navigation->topViewController(), form);
        ASSERT_TRUE(test::closeAlerts(*driver));
    }
    // The num of 5 in the answer is what the toast shows as +5.
    server->answerOnce(ApiType::ApproveApplication, ScriptedAnswer::envelope(parse(
        R"({"actionProps":[{"prop":"CONTRIBUTION","code":"1","num":"5"}]})")));
    tapDone();
    ASSERT_TRUE(until([&] { return driver->showsText("分享成功贡献度:+5"); }));
    const auto sent = server->requestsOfType(ApiType::ApproveApplication).back();
    EXPECT_EQ(sent.field("ngoUserId"), std::string("70001"));
    // The hand-over sends order 1; the courier gift in the next test sends 0.
    EXPECT_EQ(sent.field("order"), std::string("1"));
    EXPECT_EQ(sent.field("donationId"), std::string("8801"));
    EXPECT_EQ(navigation->topViewController(), form) << "the page closes two seconds after the toast";
    // The two steps straddle the two-second delay: after 1.5 seconds the form is still there, and
    // 0.6 more makes 2.1, by which time it has closed. The alert is looked for only once the page
    // beneath is back on top.
    driver->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), form);
    driver->advance(0.6);
    ASSERT_TRUE(until([&] { return navigation->topViewController() == detail; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "对方已收到你的当面分享邀请，请及时查看站内信。");
}

TEST_F(Organisations, TheCourierGiftAsksForAPickUpTimeAsOftenAsTheServiceDoes) {
    (void)UserDefaults::standard()->setBool(true, PublicWelfareListVC::kNoReminderKey);
    // This answer, with code 10, is the one that makes the sender screen offer a pick-up time. Its
    // data gives the service hours and the current time.
    const auto wanted = ScriptedAnswer::envelope(
        Value::dictionary({{"serviceTime", "08:00-18:00"}, {"currentTime", "2024-05-10 10:00:00"}}), 10, "请预约取件时间");
    auto detail = std::make_shared<ViewController>();
    navigation->pushViewController(detail, false);
    auto list = openList(share());
    auto sender = courierSender(list, std::string(250, 'r'));
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->paymentStyleLabel->text(), "到付");
    // Answers are used up in the order they are queued: two requests for a time, then success. The
    // send button is tapped once only; the second and third requests come from finishing the
    // picker.
    server->answerOnce(ApiType::ApproveApplication, wanted);
    server->answerOnce(ApiType::ApproveApplication, wanted);
    server->answerOnce(ApiType::ApproveApplication, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*sender->sendButton).ok());
    // The first time the member takes the earliest time offered; the second
    // time a finger turns the day wheel on by one.
    for (std::size_t round = 1; round <= 2; ++round) {
        // Waits for both the request count and the picker, because the request reaches the server
        // before its answer can open anything. In round 2 the count must have risen to 2, so the
        // first picker can't be taken for the second.
        ASSERT_TRUE(until([&] { return requests(ApiType::ApproveApplication) == round && sender->orderPicker; })) << round;
        EXPECT_FALSE(ProgressOverlay::overlayFor(*sender->view()));
        EXPECT_TRUE(driver->showsText("预约取件时间")) << round;
        auto& picker = *sender->orderPicker->datePicker;
        // Moving the wheel in the second round only gives two reserve times that must differ in
        // the day and agree in the hour.
        if (round == 2) {
            ASSERT_TRUE(spinPicker(*driver, *picker.pickerView(), picker.componentForDay(), 1));
        }
        ASSERT_TRUE(driver->tap(*sender->orderPicker->finishButton).ok());
        driver->settle();
    }
    ASSERT_TRUE(until([&] { return navigation->topViewController() == detail; }));
    const auto sent = server->requestsOfType(ApiType::ApproveApplication);
    ASSERT_EQ(sent.size(), 3u);
    // The first request goes out before a time has been chosen and says 0; the two sent from the
    // picker say 1.
    EXPECT_EQ(sent[0].field("isBooking"), std::string("0"));
    EXPECT_EQ(sent[1].field("isBooking"), std::string("1"));
    EXPECT_EQ(sent[2].field("isBooking"), std::string("1"));
    // The day turned on by the finger is the day asked for.
    const std::string earliest = sent[1].field("reserveTime").value_or("");
    const std::string turned = sent[2].field("reserveTime").value_or("");
    // Nineteen characters is the length of a time such as 2024-05-10 10:00:00: positions 0 to 9
    // are the day, 10 is the space and the rest from 11 is the hour. The check also guards the
    // cuts below, since substr(11) throws on the empty string that a missing field becomes.
    ASSERT_EQ(earliest.size(), 19u) << earliest;
    ASSERT_EQ(turned.size(), 19u) << turned;
    EXPECT_EQ(turned.substr(11), earliest.substr(11)) << "the same hour";
    EXPECT_NE(turned.substr(0, 10), earliest.substr(0, 10)) << "another day";
    EXPECT_EQ(sent[2].field("ngoUserId"), std::string("70001"));
    EXPECT_EQ(sent[2].field("tel"), std::string("13800000000"));
    // The full 250 characters are sent, although the sender screen's own shareReason is cut to 200
    // for the same input.
    EXPECT_EQ(sent[2].field("shareReason"), std::string(250, 'r'));
    EXPECT_EQ(sent[2].field("order"), std::string("0"));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "请保持电话通畅，Velkor的快递员会尽快上门取件");
    // The alert has to be closed before the second half, which needs to reach a new list with its
    // taps.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // A cancelled picker sends nothing and the screen stays.
    auto again = courierSender(openList(share()), "送给孩子们");
    ASSERT_TRUE(again);
    server->answerOnce(ApiType::ApproveApplication, wanted);
    ASSERT_TRUE(driver->tap(*again->sendButton).ok());
    ASSERT_TRUE(until([&] { return again->orderPicker != nullptr; }));
    ASSERT_TRUE(driver->tap(*again->orderPicker->cancelButton).ok());
    driver->settle();
    EXPECT_FALSE(again->orderPicker);
    settle();
    // Three requests from the first half and one from the tap just made. The settle before it
    // gives a stray fifth request time to arrive and be counted.
    EXPECT_EQ(requests(ApiType::ApproveApplication), 4u);
    EXPECT_EQ(navigation->topViewController(), again);
}

// The page as a member opens it: the organisation's picture in the list.
TEST_F(Organisations, TheOrganisationsPageWritesAndBefriends) {
    auto list = openList(share());
    auto first = row(list, 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(driver->tap(*first->publicHeadImgView).ok());
    std::shared_ptr<CommunityOrgVC> page;
    ASSERT_TRUE(until([&] { return (page = top<CommunityOrgVC>()) != nullptr; }));
    driver->settle();
    EXPECT_TRUE(driver->showsText("春苗助学会"));
    EXPECT_TRUE(driver->showsText("来自上海市"));
    EXPECT_TRUE(driver->showsText("帮助山区孩子读书"));
    shot("organisation_page");
    // Success is the standing answer for letters. Each failure further down replaces it for one
    // request only.
    server->answer(ApiType::SendLetter, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*page->sendMessageButton).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "发送给：春苗助学会");
    auto field = driving::topAlert()->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    ASSERT_TRUE(driving::typeInto(*driver, *field, "想捐一箱童书").ok());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    ASSERT_TRUE(until([&] { return requests(ApiType::SendLetter) == 1; }));
    const auto letter = server->requestsOfType(ApiType::SendLetter).back();
    EXPECT_EQ(letter.field("toUser"), std::string("70001"));
    EXPECT_EQ(letter.field("content"), std::string("想捐一箱童书"));
    // An ordinary letter must leave the key field out altogether; an empty value would fail here.
    EXPECT_FALSE(letter.field("key").has_value());
    ASSERT_TRUE(driver->waitForText("站内信已发送"));
    // A letter that did not go says so in the page's own words, with no offer to resend.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::SendLetter, failure.answer);
        ASSERT_TRUE(driver->tap(*page->sendMessageButton).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        ASSERT_TRUE(driving::typeInto(*driver, *driving::topAlert()->textFieldAtIndex(0), "想捐一箱童书").ok());
        // Letters have already been sent by now, so the wait compares with a count taken just
        // before this one.
        const std::size_t sent = requests(ApiType::SendLetter);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
        // The server counts a request before the page has dealt with the answer. Waiting for
        // nothing in flight as well keeps the checks below from running too early.
        ASSERT_TRUE(until([&] { return requests(ApiType::SendLetter) > sent && HttpOperation::inFlightCount() == 0; }));
        ASSERT_TRUE(driver->waitForText("站内信发送失败"));
        EXPECT_FALSE(driver->showsText("重新发送"));
        EXPECT_FALSE(driving::topAlert());
    }

    // The refusals come before the success because a successful request leaves the button spent,
    // as the next test notes. A refused one must leave it usable, which the next turn of the loop
    // proves by tapping it again.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::AddFriend, failure.answer);
        const std::size_t told = NetController::shownAlerts().size();
        ASSERT_TRUE(driver->tap(*page->addFriendButton).ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
        // The member reads the refusal and closes it before trying again.
        ASSERT_TRUE(test::closeAlerts(*driver));
    }
    server->answer(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 1, "已发送好友请求"));
    ASSERT_TRUE(driver->tap(*page->addFriendButton).ok());
    // Waits for the words themselves, which come from the message of the scripted answer, and not
    // for just any alert.
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr && driving::topAlert()->message() == "已发送好友请求"; }));
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).back().field("friendUserId"), std::string("70001"));
}

// 加好友 on an organisation's page, reached from the list by its picture: an
// answer without words still says something.
TEST_F(Organisations, AFriendRequestAnsweredWithoutWordsStillSaysSomething) {
    NetController::presentAlertsOnScreen();  // as the launch does
    auto list = openList(share());
    for (const test::WordlessAnswer& answer : test::kWordlessAnswers) {
        SCOPED_TRACE(answer.name);
        // The page anew each time: after a success its button stays spent.
        auto first = row(list, 0);
        ASSERT_TRUE(first);
        ASSERT_TRUE(driver->tap(*first->publicHeadImgView).ok());
        std::shared_ptr<CommunityOrgVC> page;
        ASSERT_TRUE(until([&] {
            page = std::dynamic_pointer_cast<CommunityOrgVC>(navigation->topViewController());
            return page != nullptr;
        }));
        // The body is served as raw JSON and not through envelope, so the answer arrives exactly
        // as the table has it. Which words the alert must hold then depends on the answer's
        // meaning.
        server->answerOnce(ApiType::AddFriend, ScriptedAnswer::json(answer.body));
        ASSERT_TRUE(driver->tap(*page->addFriendButton).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_TRUE(test::alertHasWords(*driver, answer.meaning, XMPPDelegate::kFriendRequestSentText));
        if (answer.meaning == test::AnswerMeaning::Success) shot("organisation_friend_request_without_words");
        ASSERT_TRUE(test::closeAlerts(*driver));
        auto back = navigation->navigationBar()->backButton();
        ASSERT_TRUE(back);
        ASSERT_TRUE(driver->tap(*back).ok());
        // The list has to be on top again before the next turn, which taps its first row.
        ASSERT_TRUE(until([&] { return navigation->topViewController() == list; }));
    }
    // One request for each answer in the table: no tap was lost and none sent twice.
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).size(), std::size(test::kWordlessAnswers));
    // The presenter is set through a static call and outlives the fixture, so it is taken away
    // again to keep later tests from getting alerts on screen.
    NetController::setAlertPresenter(nullptr);
}

}  // namespace
}  // namespace kv
