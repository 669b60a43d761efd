// The receiver confirmation of a share its request confirmed, against the
// loopback server on the manual clock: the texts (store or address, the one
// payer mapping), the return by the shape of the stack, a booked pick-up
// asked for by code 10, the failures with their overlay gone, no order
// without a share, and the approval's delayed end that stops when the screen
// goes.
#include <gtest/gtest.h>

#include "Addresses/OrderDateViewController.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Addresses/ItemAddressModel.h"
#include "addresses_support.h"
#include "foundation/TimeZone.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Builds a share whose request is already attached, which is the state the confirmation screen
// starts from. The owner is 10001, and confirming goes through with that id; the failures test
// swaps in 10009 to be refused. The share carries the payer code while the request carries the
// receiver, so a case can vary the two independently.
std::shared_ptr<DonationModel> confirmedShare(const char* whoPays, bool store) {
    auto share = DonationModel::init();
    share->itemLocalID = std::string("2001");
    share->title = "九成新儿童自行车";
    share->whoPays = std::string(whoPays);
    share->itemOwner->setUserId(std::string("10001"));
    auto request = test::chengduRequest();
    // A store request differs from an address one by its storeId and by the address text, which
    // then names the service point instead of the receiver's street.
    if (store) {
        request->addressModel->storeId = "3301001";
        request->addressModel->address = "文三路90号 文三路服务点";
    }
    share->belongToRequest = request;
    return share;
}

class ReceiverConfirmation : public test::AddressScreensTest {
  protected:
    // The zone is fixed before the base fixture starts and reset after it has been torn down, so
    // whatever the base builds sees +0800 throughout. Without it the booked times would depend on
    // the zone of the machine running the tests.
    void SetUp() override {
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        AddressScreensTest::SetUp();
    }
    void TearDown() override {
        AddressScreensTest::TearDown();
        TimeZone::resetDevice();
    }
    double clockStart() const override { return 1715306400; }  // 2024-05-10 10:00 +0800
    // Pushes a screen for the share, with its confirm block wired to an order without a book date.
    // Tests that tap the send button depend on this wiring, as the block is what carries the
    // confirmation on.
    std::shared_ptr<RecevicerInfoViewController> open(std::shared_ptr<DonationModel> share) {
        auto screen = RecevicerInfoViewController::init();
        screen->setDonation(std::move(share));
        // The screen owns confirmBlock, so capturing a shared_ptr in it would make a cycle that
        // keeps the screen alive after it is popped.
        std::weak_ptr<RecevicerInfoViewController> weak = screen;
        screen->confirmBlock = [weak] {
            if (auto s = weak.lock()) s->confirmDonationWithBookDate(std::nullopt);
        };
        navigation->pushViewController(screen, false);
        driver->settle();
        return screen;
    }
};

TEST_F(ReceiverConfirmation, ShowsTheRequestsReceiverAndTheRecordsPayer) {
    struct Case {
        const char* whoPays;
        bool store;
        const char* address;
        const char* payer;
    };
    // Code "2" reads 寄付; both "1" and an empty code read 到付, so a record without a payer falls on
    // the receiver's side. The store row also proves that the store's text replaces the street
    // address.
    const Case cases[] = {
        {"2", false, "四川成都锦江区人民南路一段86号", "寄付"},
        {"1", true, "文三路90号 文三路服务点", "到付"},
        {"", false, "四川成都锦江区人民南路一段86号", "到付"},
    };
    for (const Case& c : cases) {
        auto screen = open(confirmedShare(c.whoPays, c.store));
        EXPECT_EQ(screen->titleLabel->text(), "九成新儿童自行车");
        EXPECT_EQ(screen->recevicerNameLabel->text(), "阿芳");
        EXPECT_EQ(screen->phoneNumberLabel->text(), "13800000003");
        EXPECT_EQ(screen->addressLabel->text(), c.address) << c.whoPays;
        EXPECT_EQ(screen->paymentStyleLabel->text(), c.payer) << c.whoPays;
        screenshot(std::string("receiver-confirmation-") + (c.store ? "store" : "address"));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// After the success alert is dismissed, the stack returns to whatever sits at index 1, counting
// the list as 0. A share detail found there is refreshed once; a detail higher up is popped
// without a refresh.
TEST_F(ReceiverConfirmation, SuccessReturnsByTheShapeOfTheStack) {
    struct Case {
        const char* name;
        bool detailAtOne;
        bool otherAtOne;
        bool stays;  // the screen itself is at index 1
    };
    // In "list, other, detail, this" index 1 is the plain screen, so the detail at index 2 goes
    // away with its count still 0. In "list, this" index 1 is the confirmation itself, so nothing
    // is popped.
    const Case cases[] = {
        {"list, detail, this", true, false, false},
        {"list, other, detail, this", false, true, false},
        {"list, this", false, false, true},
    };
    api.answer(ApiType::ConfirmApplication, ScriptedAnswer::envelope());
    // The server's record of requests runs on across the rows, so the count to wait for is the
    // running total: 1, 2, then 3.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto share = confirmedShare("2", false);
        std::shared_ptr<DonationDetailViewController> detail;
        std::shared_ptr<ViewController> other;
        if (c.otherAtOne) {
            other = std::make_shared<ViewController>();
            navigation->pushViewController(other, false);
        }
        if (c.detailAtOne || c.otherAtOne) {
            detail = test::shareDetail(share);
            navigation->pushViewController(detail, false);
        }
        auto screen = open(share);
        ASSERT_TRUE(driver->tap("确认发货").ok());
        driver->settle();
        waitForRequests(ApiType::ConfirmApplication, ++sent);
        EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).back().field("requestId"), "3901");
        EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).back().field("isBooking"), "0");
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->title(), "下单成功");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        if (c.stays) {
            EXPECT_EQ(navigation->topViewController(), screen) << c.name;
        }
        if (c.detailAtOne) {
            EXPECT_EQ(navigation->topViewController(), detail) << c.name;
            EXPECT_EQ(detail->refreshCount(), 1) << c.name;
        }
        if (c.otherAtOne) {
            EXPECT_EQ(navigation->topViewController(), other) << c.name;
            EXPECT_EQ(detail->refreshCount(), 0) << c.name;
        }
        // Each row builds its stack from the list upwards; a screen left over from the previous
        // row would shift the indexes being tested.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// Code 10 is not treated as a failure: it opens the picker, and finishing the picker sends the
// order again with the chosen time. The service may answer 10 to that order as well, so the picker
// has to be able to come back.
TEST_F(ReceiverConfirmation, CodeTenOpensThePickerAndOrdersAgainWithTheTimeCancelKeepsTheScreen) {
    const auto wanted = ScriptedAnswer::envelope(
        Value::dictionary({{"serviceTime", "08:00-18:00"}, {"currentTime", "2024-05-10 10:00:00"}}), 10, "请预约取件时间");
    auto screen = open(confirmedShare("2", false));
    // The two single answers go to the first two orders; the standing success serves the third.
    api.answerOnce(ApiType::ConfirmApplication, wanted);
    api.answerOnce(ApiType::ConfirmApplication, wanted);
    api.answer(ApiType::ConfirmApplication, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("确认发货").ok());
    // Round 1 waits for the plain order and round 2 for the first booked one. Each 完成 sends the
    // next order, so two rounds end with three requests.
    for (std::size_t round = 1; round <= 2; ++round) {
        waitForRequests(ApiType::ConfirmApplication, round);
        ASSERT_NE(screen->orderPicker, nullptr) << round;
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
        // Choosing the earliest date the picker allows gives both rounds the same time, which the
        // reserveTime checks below count on.
        screen->orderPicker->datePicker->setDate(*screen->orderPicker->datePicker->minimumDate());
        ASSERT_TRUE(driver->tap("完成").ok());
        driver->settle();
    }
    waitForRequests(ApiType::ConfirmApplication, 3);
    const auto sent = api.requestsOfType(ApiType::ConfirmApplication);
    // Starts at 1 because sent[0] is the plain order, made before a time was chosen.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(sent[i].field("isBooking"), "1");
        EXPECT_EQ(sent[i].field("reserveTime"), "2024-05-10 09:00:00");
    }
    EXPECT_EQ(screen->orderPicker, nullptr);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();

    // The second half cancels instead. The standing success is still in place, so an order sent by
    // mistake would be answered and would show up as a fifth request.
    auto again = open(confirmedShare("2", false));
    api.answerOnce(ApiType::ConfirmApplication, wanted);
    ASSERT_TRUE(driver->tap("确认发货").ok());
    waitForRequests(ApiType::ConfirmApplication, 4);
    ASSERT_NE(again->orderPicker, nullptr);
    screenshot("receiver-confirmation-picker");
    ASSERT_TRUE(driver->tap("取消").ok());
    driver->settle();
    EXPECT_EQ(again->orderPicker, nullptr);
    EXPECT_EQ(navigation->topViewController(), again);
    // Waiting for outstanding answers first makes the count meaningful: three orders from the
    // first half and one from this screen, with none added by 取消.
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).size(), 4u);
}

TEST_F(ReceiverConfirmation, FailuresEndTheOverlayAndSayWhy) {
    struct Case {
        const char* name;
        bool owner;
        std::optional<ScriptedAnswer> answer;  // nothing: refused before sending
        const char* message;                   // nullptr: any text
    };
    // A refusal from the service shows the service's own words. For an unreadable answer or a
    // dropped connection the wording is left open, and the test asks just for an alert.
    const Case cases[] = {
        {"flg 0", true, ScriptedAnswer::envelope(Value::dictionary(), 0, "该申请已失效"), "该申请已失效"},
        {"unparsable", true, ScriptedAnswer::html(), nullptr},
        {"no connection", true, ScriptedAnswer::drop(), nullptr},
        // Refused before sending: still says something, never an empty alert.
        {"not the owner", false, std::nullopt, "好像有点小问题，要不再试试？"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto share = confirmedShare("2", false);
        if (!c.owner) share->itemOwner->setUserId(std::string("10009"));
        auto screen = open(share);
        if (c.answer) api.answerOnce(ApiType::ConfirmApplication, *c.answer);
        ASSERT_TRUE(driver->tap("确认发货").ok());
        // A row refused before sending leaves the total alone, so sent ends at 3 for four rows,
        // and the last check of the test proves that the fourth never reached the server.
        if (c.answer) waitForRequests(ApiType::ConfirmApplication, ++sent);
        EXPECT_TRUE(kv::test::waitForAnswers());
        driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty()) << c.name;
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->title(), "") << c.name;
        if (c.message) {
            EXPECT_EQ(alert->message(), c.message) << c.name;
        }
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        driver->settle();
        // A failure must leave the member on this screen, where the confirmation can be tried
        // again.
        EXPECT_EQ(navigation->topViewController(), screen) << c.name;
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).size(), sent);
}

TEST_F(ReceiverConfirmation, WithoutAShareNothingCanBeConfirmed) {
    auto screen = RecevicerInfoViewController::init();
    int runs = 0;
    // This block counts instead of confirming, so a press that got past the missing share would be
    // seen in runs.
    screen->confirmBlock = [&runs] { ++runs; };
    navigation->pushViewController(screen, false);
    driver->settle();
    EXPECT_FALSE(screen->sendButton->isEnabled());
    // Both methods are called directly, since a disabled button would stop a tap before it reached
    // their own checks for a share.
    screen->sendButtonDidPressed();
    screen->confirmDonationWithBookDate(std::nullopt);
    driver->settle();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
}

TEST_F(ReceiverConfirmation, TheApprovalEndsTwoSecondsLaterUnlessTheScreenWent) {
    // The reward entry becomes the toast's second line: CONTRIBUTION with num 3 reads 贡献度:+3.
    const auto approved = ScriptedAnswer::envelope(Value::dictionary(
        {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "3"}, {"prop", "CONTRIBUTION"}})})}}));
    api.answer(ApiType::ApproveApplication, approved);
    auto share = confirmedShare("2", false);
    share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"}}));
    auto screen = open(share);
    // Holding the answer lets the test learn the clock time at which it lands. The delay runs from
    // that moment and not from the call, so both limits below are measured from answered.
    auto gate = holdNextAnswer(ApiType::ApproveApplication, approved);
    screen->approveRequestWithBookTime(std::nullopt);
    const double answered = landHeld(*gate, ApiType::ApproveApplication, 1);
    ASSERT_FALSE(Toast::toastsOn(*screen->view()).empty());
    EXPECT_EQ(Toast::toastsOn(*screen->view()).back()->text(), "分享成功\n贡献度:+3");
    // A tenth of a second before the delay is up there must be no alert; at the full delay it must
    // come. Together the two checks pin the delay from both sides.
    advanceTo(answered + RecevicerInfoViewController::kSuccessDelay - 0.1);
    EXPECT_FALSE(driving::topAlert());
    advanceTo(answered + RecevicerInfoViewController::kSuccessDelay);
    waitUntil([] { return driving::topAlert() != nullptr; });
    auto alert = driving::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "分享成功");
    EXPECT_EQ(alert->message(), "请保持电话通畅，Velkor的快递员会尽快上门取件");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    // The first alert has to be gone here, or the final check would find it and blame the screen
    // that was left.
    ASSERT_FALSE(driving::topAlert());

    // The local left keeps the screen object alive after the pop. The delayed end must therefore
    // be stopped by the screen leaving the stack, and cannot rely on the object being destroyed.
    auto left = open(share);
    left->approveRequestWithBookTime(std::nullopt);
    waitForRequests(ApiType::ApproveApplication, 2, false);
    navigation->popToRootViewControllerAnimated(false);
    driver->settle();
    // Three seconds goes past the two-second delay, so an end that was still pending would have
    // shown its alert by now.
    driver->advance(3);
    // The streamed title is evaluated only when the expectation fails, so a passing run never
    // dereferences the null alert.
    EXPECT_FALSE(driving::topAlert()) << driving::topAlert()->title();
}

}  // namespace
}  // namespace kv
