// The shipping screen and the code scanner against the loopback server: the
// delivery record shown or not, the courier-order line, the waybill rule
// (11, 13, letters, full-width digits), the confirmation asked and sent with
// its failures, the delayed pop that stops when the screen goes, and the
// scanner taking the first code only, or saying why it cannot.
#include <gtest/gtest.h>

#include <string>

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Publishing/ShareDonationViewController.h"
#include "Addresses/RootViewController.h"
#include "Foundation/ApiTypes.h"
#include "Addresses/ItemAddressModel.h"
#include "addresses_support.h"
#include "media/Capture.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Exercises the shipping screen and the screens reached from it, with scripted server answers and
// a clock the tests move themselves. open() scripts a single delivery answer, pushes the screen
// and waits for its load; enter() then types a waybill and taps confirm, which leads to a toast or
// to a yes/no alert that the test answers. Request counts run on through a test, because the
// server keeps its list across screens. Results are read from the navigation stack, the toasts,
// the screen's model and the recorded requests.
class Waybill : public test::AddressScreensTest {
  protected:
    void TearDown() override {
        // The camera state is a shared object that outlives the fixture, so availability and
        // authorization are put back here; otherwise a later test would start with a denied or
        // missing camera.
        CameraState::shared()->setAvailable(true);
        CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::NotDetermined);
        AddressScreensTest::TearDown();
    }
    // The waybill typed into its field as a member types it on the number
    // pad; a tap beside the field closes the pad, and "确认单号" is tapped.
    void enter(DeliverGoodsViewController& screen, const std::string& bill) {
        // The ASSERTs in this helper end the helper, not the test calling it. The field may still
        // hold the previous bill, so it is cleared before typing; that is also what makes the
        // empty-string case a really empty field.
        ASSERT_TRUE(driver->tap(*screen.waybillField).ok());
        ASSERT_TRUE(driving::clearText().ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, bill)) << bill;
        ASSERT_TRUE(driver->tapAt({160, 100}).ok());
        driver->settle();
        ASSERT_TRUE(driver->tap(*screen.confirmButton).ok()) << bill;
        driver->settle();
    }
    std::shared_ptr<DeliverGoodsViewController> open(const ScriptedAnswer& answer) {
        // The answer is scripted before the push, because the push is what makes the screen ask
        // for its record.
        api.answerOnce(ApiType::DeliveryData, answer);
        auto screen = DeliverGoodsViewController::init();
        screen->setShareId("2011");
        screen->setApplyId("9011");
        screen->setRefreshData([this] { ++refreshed; });
        navigation->pushViewController(screen, false);
        driver->settle();
        // The server's list is cumulative, so the wait is for the total: the third open() in a
        // test waits for three requests. Without the increment the wait would be met at once by an
        // earlier screen's request.
        waitForRequests(ApiType::DeliveryData, ++loads, false);
        driver->settle();
        return screen;
    }
    // Delivery requests expected so far in this test, raised once per open().
    std::size_t loads = 0;
    // How often a screen has run its refresh callback. All screens opened in a test share it, and
    // googletest builds a new fixture for each test, so it starts at zero.
    int refreshed = 0;
};

// The record's hasOrdered flag chooses between the existing-order line and the courier button. The
// test goes back to the root between screens, so that text found by the driver belongs to the
// screen just opened.
TEST_F(Waybill, TheRecordDecidesWhatIsShown) {
    auto ordered = open(ScriptedAnswer::envelope(test::deliveryRecord("1")));
    const auto sent = api.requestsOfType(ApiType::DeliveryData)[0];
    EXPECT_EQ(sent.field("id"), "2011");
    EXPECT_EQ(sent.field("applyId"), "9011");
    EXPECT_TRUE(driver->showsText("您的本次分享已有下单记录"));
    EXPECT_FALSE(driver->showsText("一键快递下单"));
    EXPECT_TRUE(driver->showsText("收件地址: 浙江杭州西湖区文三路90号"));
    screenshot("waybill-ordered");
    navigation->popToRootViewControllerAnimated(false);

    auto fresh = open(ScriptedAnswer::envelope(test::deliveryRecord("0")));
    EXPECT_TRUE(driver->showsText("需要快递上门收件?"));
    screenshot("waybill-not-ordered");
    // Without a courier order, confirming stops before any waybill check, and the toast sits on
    // the screen's own view; the toasts of the waybill rule are looked up on the window instead.
    fresh->ConfirmButtonAction();
    driver->settle();
    EXPECT_EQ(Toast::toastsOn(*fresh->view()).back()->text(), "需要快递下单发货,才能确认单号");
    ASSERT_TRUE(driver->tap("一键快递下单").ok());
    driver->settle();
    auto courier = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_NE(courier, nullptr);
    // The booking must get the very model object the shipping screen holds, not an equal copy.
    EXPECT_EQ(courier->deliverModle(), fresh->dataArray.front());
    navigation->popToRootViewControllerAnimated(false);

    // An empty applicantInfo still lets the share's title show, but the table has no sections.
    auto empty = open(ScriptedAnswer::envelope(test::deliveryRecord("1", false)));
    EXPECT_TRUE(driver->showsText("九成新电饭煲，功能完好"));
    EXPECT_EQ(empty->deliverGoodsTableView->numberOfSections(), 0);
    navigation->popToRootViewControllerAnimated(false);

    // A refusal by the service, an answer that is HTML and a dropped connection all end the same
    // way: no overlay left, no table built, and one general network message. The refusal's own
    // text, 没有记录, is not what the member sees.
    for (const auto& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "没有记录"), ScriptedAnswer::html(),
                                ScriptedAnswer::drop()}) {
        auto failed = open(failure);
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*failed->view()).empty());
        ASSERT_FALSE(Toast::toastsOn(*failed->view()).empty());
        EXPECT_EQ(Toast::toastsOn(*failed->view()).back()->text(), "网络有问题，请稍候再试");
        EXPECT_EQ(failed->deliverGoodsTableView, nullptr);
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(Waybill, OnlyTwelveDigitsAreConfirmedAndNoSendsNothing) {
    auto screen = open(ScriptedAnswer::envelope(test::deliveryRecord("1")));
    // Each entry breaks the rule in its own way. "12345678901a" has the right length of twelve, so
    // the letter alone must refuse it; the full-width entry is also twelve characters but takes 36
    // bytes in UTF-8, and none of them is an ASCII digit.
    const char* refused[] = {"12345678901", "1234567890123", "12345678901a", "１２３４５６７８９０１２", ""};
    auto window = Application::shared()->keyWindow();
    for (const char* bill : refused) {
        enter(*screen, bill);
        EXPECT_FALSE(driving::topAlert()) << bill;
        ASSERT_FALSE(Toast::toastsOn(*window).empty()) << bill;
        EXPECT_EQ(Toast::toastsOn(*window).back()->text(), "请输入12位有效的运单号") << bill;
    }
    enter(*screen, "368512794023");
    ASSERT_NE(driving::topAlert(), nullptr);
    EXPECT_EQ(driving::topAlert()->title(), "请确认您的运单信息是否正确!");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "否").ok());
    // Lets answers still under way be handled before the list is found empty.
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::ConfirmHandOver).empty());
}

// One screen serves all three cases, so the confirmed one must come last: it is the case that pops
// the screen. The refresh count therefore stays 0 through both failures and becomes 1 at the end.
TEST_F(Waybill, AConfirmedShipmentRefreshesAndLeavesAFailureSaysWhy) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool success;
    };
    const Case cases[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "运单号不存在"), false},
        {"no connection", ScriptedAnswer::drop(), false},
        {"confirmed", ScriptedAnswer::envelope(), true},
    };
    auto screen = open(ScriptedAnswer::envelope(test::deliveryRecord("1")));
    // Running total of confirmation requests: three after the loop, and a fourth for the screen
    // that is left early.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        // The answer is held back so that the clock's time when its completion runs is known
        // exactly; the pop delay is measured from that moment, whatever typing and settling did to
        // the clock before.
        auto gate = holdNextAnswer(ApiType::ConfirmHandOver, c.answer);
        enter(*screen, "368512794023");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
        const double answered = landHeld(*gate, ApiType::ConfirmHandOver, ++sent);
        const auto request = api.requestsOfType(ApiType::ConfirmHandOver).back();
        EXPECT_EQ(request.field("type"), "SENDTOAPP");
        // Here id carries the application, 9011, while in the delivery request id is the share,
        // 2011, and the application goes in applyId.
        EXPECT_EQ(request.field("id"), "9011");
        EXPECT_EQ(request.field("waybill"), "368512794023");
        const auto toast = Toast::toastsOn(*screen->view()).back()->text();
        EXPECT_EQ(refreshed, c.success ? 1 : 0) << c.name;
        if (!c.success) {
            // For the dropped connection the wording is left open; it just must not announce
            // success. The refusal must show the service's own message.
            EXPECT_NE(toast, "确认发货成功") << c.name;
            if (std::string(c.name) == "refused") {
                EXPECT_EQ(toast, "运单号不存在");
            }
            driver->advance(2);
            EXPECT_EQ(navigation->topViewController(), screen) << c.name;
            continue;
        }
        EXPECT_EQ(toast, "确认发货成功");
        // The pop is pinned from both sides: a tenth of a second before the delay ends the screen
        // is still on top, and once the delay is reached it goes.
        advanceTo(answered + DeliverGoodsViewController::kPopDelay - 0.1);
        EXPECT_EQ(navigation->topViewController(), screen);
        advanceTo(answered + DeliverGoodsViewController::kPopDelay);
        waitUntil([&] { return navigation->topViewController() != screen; }, false);
    }

    // Leaving before the pop: nothing is popped later.
    auto left = open(ScriptedAnswer::envelope(test::deliveryRecord("1")));
    // Confirming reads the waybill from the model, so setting it there replaces the typing.
    left->dataArray.front()->waybill = "368512794023";
    api.answerOnce(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    left->ConfirmButtonAction();
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    // Waits without settling, so the answer is handled and the success delay has begun, but the
    // clock has not moved on to the pop.
    waitForRequests(ApiType::ConfirmHandOver, ++sent, false);
    navigation->popViewControllerAnimated(false);
    // A late pop would take this screen off the stack and so be noticed. The test still holds
    // `left`, so the pop has to be stopped by leaving the screen, not by its destruction.
    auto other = std::make_shared<ViewController>();
    navigation->pushViewController(other, false);
    driver->advance(2);
    EXPECT_EQ(navigation->topViewController(), other);
}

TEST_F(Waybill, TheScannerTakesTheFirstCodeOnlyAndFillsTheField) {
    CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::Authorized);
    auto screen = open(ScriptedAnswer::envelope(test::deliveryRecord("1")));
    struct Case {
        const char* type;
        const char* text;
    };
    const Case cases[] = {{kMetadataObjectTypeQRCode, "368512794023"}, {kMetadataObjectTypeCode128Code, "VK12ab"}};
    // The second pass scans on the same shipping screen, so its code must also replace the one
    // filled in by the first.
    for (const Case& c : cases) {
        screen->phontBtnAction();
        driver->settle();
        auto scanner = std::dynamic_pointer_cast<RootViewController>(navigation->topViewController());
        ASSERT_NE(scanner, nullptr);
        ASSERT_TRUE(scanner->session && scanner->session->isFilming());
        screenshot("scanner");
        int calls = 0;
        // The block set by the shipping screen is wrapped, not replaced: calls are counted and
        // passed on, so the field is still filled.
        auto block = scanner->getWayBillBlock;
        scanner->setGetWayBillBlock([&calls, block](const std::string& code) {
            ++calls;
            block(code);
        });
        // Two codes come into view together and a third follows after the run loop has settled;
        // the block must have run once, with the first code.
        EXPECT_EQ(CaptureScene::shared()->show({{c.type, c.text}, {kMetadataObjectTypeQRCode, "second"}}), 1u);
        driver->settle();
        CaptureScene::shared()->showCode(c.type, "later");
        driver->settle();
        EXPECT_EQ(calls, 1) << c.type;
        EXPECT_EQ(navigation->topViewController(), screen) << c.type;
        EXPECT_EQ(screen->dataArray.front()->waybill, c.text) << c.type;
        EXPECT_EQ(screen->waybillField->text(), c.text) << c.type;
    }
    // A scanned code with letters is refused only when confirming.
    screen->ConfirmButtonAction();
    driver->settle();
    EXPECT_FALSE(driving::topAlert());
}

TEST_F(Waybill, WithoutACameraOrItsPermissionTheScannerSaysSoAndGoesBack) {
    struct Case {
        const char* name;
        bool available;
        CaptureAuthorizationStatus status;
        bool asked;
    };
    // The first case is authorized, so the missing camera alone explains its alert. The last
    // starts undetermined, so the scanner has to ask, and the answer set below is no.
    const Case cases[] = {
        {"no camera", false, CaptureAuthorizationStatus::Authorized, false},
        {"denied", true, CaptureAuthorizationStatus::Denied, false},
        {"refused when asked", true, CaptureAuthorizationStatus::NotDetermined, true},
    };
    for (const Case& c : cases) {
        CameraState::shared()->setAvailable(c.available);
        CameraState::shared()->setAuthorizationStatus(c.status);
        CameraState::shared()->setGrantsWhenAsked(false);
        auto scanner = RootViewController::init();
        navigation->pushViewController(scanner, false);
        driver->settle();
        // The alert may come only after the permission question is answered, so it is waited for.
        waitUntil([] { return driving::topAlert() != nullptr; });
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->message(), c.available ? "请在设置中允许Kovanto使用相机" : "此设备没有可用的相机") << c.name;
        screenshot("scanner-refused");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_NE(navigation->topViewController(), scanner) << c.name;
        // The test's own pointer keeps the popped scanner alive, which allows checking that its
        // timer was stopped.
        EXPECT_FALSE(scanner->timer->isValid()) << c.name;
    }
}

// The record must say "0", since the courier button that leads to the face-to-face screen is not
// shown for a share already ordered.
TEST_F(Waybill, FaceToFaceTheDeliveryIsHandedOverWithItsRewardsAndBeans) {
    auto screen = open(ScriptedAnswer::envelope(test::deliveryRecord("0")));
    ASSERT_TRUE(driver->tap("一键快递下单").ok());
    driver->settle();
    auto courier = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_NE(courier, nullptr);
    ASSERT_TRUE(driver->tap("当面送出").ok());
    driver->settle();
    auto face = std::dynamic_pointer_cast<FaceToFaceShareViewController>(navigation->topViewController());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->nameLabel->text(), "王芳");
    EXPECT_EQ(face->phoneLabel->text(), "13800000003");

    const auto done = driving::rightBarControl(*face->navigationItem());
    ASSERT_TRUE(done);
    // A refusal keeps the member on the screen, able to confirm again.
    api.answerOnce(ApiType::ApproveApplication, ScriptedAnswer::envelope(Value::dictionary(), 0, "该申请已失效"));
    ASSERT_TRUE(driver->tap(*done).ok());
    waitForRequests(ApiType::ApproveApplication, 1, false);
    driver->settle();
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*face->view()).empty());
    EXPECT_EQ(navigation->topViewController(), face);

    // num 3 of the CONTRIBUTION entry becomes "贡献度:+3" in the toast, and bean 5 becomes "+5" on
    // the bean label.
    api.answerOnce(ApiType::ApproveApplication,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "3"}, {"prop", "CONTRIBUTION"}})})},
                        {"bcInfo", Value::dictionary({{"bean", "5"}})}})));
    // Two taps before the run loop turns, at the member's pace after the
    // refused one: the second sends nothing more.
    driver->waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *done).ok());
    waitForRequests(ApiType::ApproveApplication, 2, false);
    driver->runUntilIdle();
    const auto sent = api.requestsOfType(ApiType::ApproveApplication);
    // One refused request plus one for the double tap makes two; a third would mean the second tap
    // got through.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("order"), "1");
    EXPECT_EQ(sent[1].field("id"), "9011");
    EXPECT_EQ(sent[1].field("donationId"), "2011");
    EXPECT_FALSE(face->beanView->isHidden());
    EXPECT_EQ(face->beanLabel->text(), "+5");
    ASSERT_FALSE(Toast::toastsOn(*face->view()).empty());
    EXPECT_EQ(Toast::toastsOn(*face->view()).back()->text(), "分享成功\n贡献度:+3");
    screenshot("face-to-face-rewarded");
    // The rewards page replaces this screen between 2.9 and 3.1 seconds on; the beans are already
    // hidden by 2.9, while the screen is still on top.
    driver->advance(2.9);
    EXPECT_EQ(navigation->topViewController(), face);
    EXPECT_TRUE(face->beanView->isHidden());
    driver->advance(0.2);
    driver->settle();
    auto page = std::dynamic_pointer_cast<ShareDonationViewController>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showInfoMessage.isDictionary());
}

}  // namespace
}  // namespace kv
