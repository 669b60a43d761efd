// The shipping confirmation against the loopback server on the manual clock:
// its cards for the openers' configurations and the rows below the last card,
// the payer, the service window, a booked pick-up asked for by code 10 (the
// picker, then the same operation with the time, as often as asked), the
// pick-up line booking the configured operation, rewards and beans, the
// delayed success steps that stop when the screen goes, the failures, and the
// delivery record's two requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../support/DoubleTaps.h"
#include "addresses_support.h"
#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/OrderDateViewController.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "Publishing/ShareDonationViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapDriving.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// The refusal the service sends when a pick-up time must be booked.
ScriptedAnswer bookingWanted() {
    // The payload repeats the window and time of the CityServiceTime answer in SetUp, so both
    // sources agree on the day and hours. What turns this refusal into a booking is the code 10;
    // the refusals built with code 0 further down must not open the picker.
    return ScriptedAnswer::envelope(
        Value::dictionary({{"serviceTime", "08:00-18:00"}, {"currentTime", "2024-05-10 10:00:00"}}), 10, "请预约取件时间");
}

// Fixture that pins everything a booking time depends on: the device zone, the manual clock and
// the service window. Its helpers leave a screen pushed on the navigation stack, so a test that
// opens several in a loop pops to the root between rounds.
class Shipping : public test::AddressScreensTest {
  protected:
    void SetUp() override {
        // Set before the base fixture builds anything, so that zoneless strings such as
        // "2024-05-10 10:00:00" mean the same instant on a machine in any zone. 8 * 3600 is 28800
        // seconds east of UTC.
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        AddressScreensTest::SetUp();
        // A standing answer rather than a single-use one, because each form that is opened may ask
        // for the window again.
        api.answer(ApiType::CityServiceTime, ScriptedAnswer::envelope(Value::dictionary(
                                                 {{"serviceTime", "08:00-18:00"}, {"currentTime", "2024-05-10 10:00:00"}})));
    }
    void TearDown() override {
        AddressScreensTest::TearDown();
        // The zone is process-wide, so it is put back for the tests that follow, and only after
        // the base teardown has finished with the screens.
        TimeZone::resetDevice();
    }
    // 02:00 UTC on that day, which with the fixed zone is 10:00 local time, the same as the
    // currentTime in the scripted answers. Change one and the others must follow.
    double clockStart() const override { return 1715306400; }  // 2024-05-10 10:00 +0800
    // The delayed success steps must not run while the network is awaited.
    void waitForRequests(int type, std::size_t count) { AddressScreensTest::waitForRequests(type, count, false); }
    // Like the helper above, this hides the base function of the same name and passes false for
    // its last argument. A test that needs the other behaviour has to name the base class
    // explicitly.
    void waitUntil(const std::function<bool()>& predicate) { AddressScreensTest::waitUntil(predicate, false); }
    // Pushes without animation and returns once the service window has been asked for and the
    // driver has settled, so the caller can check the layout at once. Records must be set on the
    // screen before this call.
    std::shared_ptr<MoreRecevicerInfoViewController> open(std::shared_ptr<MoreRecevicerInfoViewController> screen) {
        navigation->pushViewController(screen, false);
        driver->settle();
        waitForRequests(ApiType::CityServiceTime, 1);
        driver->settle();
        return screen;
    }
    // The courier order as an opener would start it from the confirm button,
    // over the detail of the share it hands over.
    std::pair<std::shared_ptr<ViewController>, std::shared_ptr<MoreRecevicerInfoViewController>> openCourierOrder() {
        // The detail page is pushed first and stays below the form, because a placed order returns
        // to it. The share is made the signed-in member's own and is tied to a request with a
        // local id before either screen sees it. The pair gives the detail first, then the form.
        auto shared = test::courierShare();
        shared->itemOwner->setUserId(UserModel::sharedUser()->userId());
        shared->belongToRequest = RequestModel::init();
        shared->belongToRequest->itemLocalID = std::string("3901");
        std::shared_ptr<ViewController> detail = test::shareDetail(shared);
        navigation->pushViewController(detail, false);
        auto screen = MoreRecevicerInfoViewController::init();
        screen->donation = shared;
        // The screen owns confirmBlock, so capturing the screen strongly would make it keep itself
        // alive after it is popped. The block locks the weak pointer and does nothing if the
        // screen has gone.
        std::weak_ptr<MoreRecevicerInfoViewController> weak = screen;
        screen->confirmBlock = [weak] {
            if (auto s = weak.lock()) s->confirmDonationWithBookDate(std::nullopt);
        };
        open(screen);
        return {detail, screen};
    }
    // Configuration 1: the courier form with an applicant row, reached from the share's applicant list.
    std::shared_ptr<MoreRecevicerInfoViewController> withRow(const char* id, const char* name) {
        // The row's id is what the tests later find in the "id" field of the request; the name
        // only labels the applicant.
        return courierFormByRoad(id, name);
    }
};

// A municipality's province and city carry the same name: the shipping card,
// the receiver confirmation and the receivers' list name it once, as the page
// of where a piece went does. Any other repeated name is a place of its own
// (吉林省吉林市) and is written as often as it stands.
TEST_F(Shipping, OnlyAMunicipalityIsNamedOnceOnEveryReceiverScreen) {
    // The field reads is the address without its "收件地址：" prefix, since only the card adds that
    // prefix. The field never is the doubled name that must not appear, or nullptr where the
    // doubling is correct.
    struct Case {
        const char* province;
        const char* city;
        const char* district;
        const char* reads;
        const char* never;
    };
    // The municipality is given once with its 市 suffix and once without, and both forms must
    // collapse. The last row has equal province and city names too, yet keeps both, so equality
    // alone must not trigger the shortening.
    const Case cases[] = {
        {"北京市", "北京市", "海淀区", "北京市海淀区中关村大街27号", "北京市北京市"},
        {"重庆", "重庆", "渝中区", "重庆渝中区中关村大街27号", "重庆重庆"},
        {"吉林", "吉林", "丰满区", "吉林吉林丰满区中关村大街27号", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads);
        // The ids stay the same in each round while the names change, so the expected difference
        // between 北京 and 吉林 can only come from the names.
        const Value where = Value::dictionary({{"provinceId", "11"}, {"provinceName", c.province}, {"cityId", "1101"},
                                               {"cityName", c.city}, {"districtId", "110108"},
                                               {"districtName", c.district}, {"address", "中关村大街27号"}});
        auto card = MoreRecevicerInfoViewController::init();
        card->donation = test::courierShare();
        card->donation->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(where);
        open(card);
        ASSERT_EQ(card->cards.size(), 1u);
        EXPECT_EQ(card->cards[0]->_addressLabel->text(), std::string("收件地址：") + c.reads);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();

        auto share = test::courierShare();
        auto request = RequestModel::init();
        request->contactPhone = std::string("13800000004");
        request->itemOwner->receiverTrueName = std::string("李雷");
        request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(where);
        share->belongToRequest = request;
        auto confirmation = RecevicerInfoViewController::init();
        confirmation->setDonation(share);
        navigation->pushViewController(confirmation, false);
        driver->settle();
        // The confirmation page is searched for any text containing the address, so the test does
        // not depend on which label holds it or what stands before it.
        const auto texts = driver->readTexts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [&](const std::string& text) { return text.find(c.reads) != std::string::npos; }));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();

        const std::string listed = MoreDonationUserListViewController::receiverInfoMarkup(*request);
        EXPECT_NE(listed.find(c.reads), std::string::npos) << listed;
        // The positive search cannot catch a repeated name: "北京市海淀区…" is also found inside
        // "北京市北京市海淀区…". This negative search is what proves the name stands once.
        if (c.never) {
            EXPECT_EQ(listed.find(c.never), std::string::npos) << listed;
        }
    }
}

// Opens three configurations on top of one another: a share alone gives one card, three requests
// plus an applicant row give four, and a wish gives a sender's form. Exact positions are checked
// for the cards, and only relative ones for the rows below them.
TEST_F(Shipping, CardsFollowTheOpenersRecordsAndTheRowsFollowTheLastCard) {
    // Configuration 3: the share itself.
    auto alone = MoreRecevicerInfoViewController::init();
    alone->donation = test::courierShare();
    open(alone);
    ASSERT_EQ(alone->cards.size(), 1u);
    EXPECT_EQ(alone->cards[0]->_recevicerNameLabel->text(), "小林");
    EXPECT_EQ(alone->cards[0]->_addressLabel->text(), "收件地址：浙江杭州西湖区文三路90号");
    // The default share is paid by the sender and reads 寄付; the share made with courierShare("1")
    // below reads 到付. In the delivery record test the default share goes out with whoPay "2".
    EXPECT_EQ(alone->paymentStyleLabel->text(), "寄付");
    EXPECT_FALSE(alone->sendTimeView->isHidden());
    screenshot("shipping-share");

    // Three request records and a row: four cards, the rows below the fourth.
    auto many = MoreRecevicerInfoViewController::init();
    many->donation = test::courierShare("1");
    for (int i = 0; i < 3; ++i) {
        auto request = RequestModel::init();
        request->contactPhone = std::string("1370000000") + std::to_string(i);
        request->addressModel = test::courierAddress();
        many->requestModelArr.push_back(request);
    }
    many->modle = test::applicantRow("71", "阿芳");
    open(many);
    ASSERT_EQ(many->cards.size(), 4u);
    // Cards are stacked at a fixed step of 111 from a first top of 65: 65 + 3 * 111 = 398 for the
    // fourth. A change to card height or spacing must be carried into this table.
    const double tops[] = {65, 176, 287, 398};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(many->cards[i]->frame().origin.y, tops[i]);
    // These three checks follow the chain downwards: the rows start under the last card, the
    // button under the pick-up line, and the scrollable height reaches the button's lower edge.
    // Without the last one, a form with many cards could leave the button out of reach.
    EXPECT_GE(many->jihuiView->frame().origin.y, many->cards[3]->frame().maxY());
    EXPECT_GE(many->sendButton->frame().origin.y, many->sendTimeView->frame().maxY());
    EXPECT_GE(many->scrollView->contentSize().height, many->sendButton->frame().maxY());
    // An empty district: three parts.
    EXPECT_EQ(many->cards[3]->_addressLabel->text(), "收件地址：浙江杭州文三路90号");
    EXPECT_EQ(many->paymentStyleLabel->text(), "到付");

    // A wish help shows the sender.
    auto wish = MoreRecevicerInfoViewController::init();
    wish->helpType = "WISH";
    wish->donation = test::courierShare();
    // The list takes the share itself here, not only request records, and the second card is then
    // filled from it.
    wish->requestModelArr.push_back(wish->donation);
    open(wish);
    EXPECT_EQ(wish->title(), "寄件信息");
    EXPECT_EQ(wish->cards[0]->showReceiveOrSendPeople->text(), "寄件人:");
    EXPECT_EQ(wish->cards[1]->_recevicerNameLabel->text(), "小林");
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix; the rest of the address is left open.
    EXPECT_EQ(wish->cards[1]->_addressLabel->text().rfind("寄件地址：", 0), 0u);
}

TEST_F(Shipping, TheServiceWindowTestIsToTheMinute) {
    struct Case {
        const char* now;
        const char* begin;
        const char* finish;
        bool inside;
    };
    // Both ends belong to the window: 18:00 is inside and 18:01 is not, 09:00 is inside and 08:59
    // is not. A bound without a readable hour and minute, such as "0900" or "x", does not shut the
    // member out, so 00:00 against "x" and "y" counts as inside.
    const Case cases[] = {{"18:00", "09:00", "18:00", true}, {"18:01", "09:00", "18:00", false},
                          {"09:00", "09:00", "18:00", true}, {"08:59", "09:00", "18:00", false},
                          {"12:00", "0900", "18:00", true},  {"00:00", "x", "y", true}};
    for (const Case& c : cases)
        EXPECT_EQ(MoreRecevicerInfoViewController::compareTimeResultFrom(c.now, c.begin, c.finish), c.inside) << c.now;
}

TEST_F(Shipping, CodeTenOpensThePickerAndSendsTheSameRowWithTheTimeAsOftenAsAsked) {
    auto screen = withRow("71", "阿芳");
    // The two single-use refusals are taken in order before the standing success applies, so
    // requests one and two are told to book and request three goes through.
    api.answerOnce(ApiType::ApproveApplication, bookingWanted());
    api.answerOnce(ApiType::ApproveApplication, bookingWanted());
    api.answer(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("确认发货").ok());
    // The round is also the number of requests expected so far: one after the confirm button, two
    // after the first 完成. The second 完成 sends the third, which is awaited after the loop.
    for (std::size_t round = 1; round <= 2; ++round) {
        waitForRequests(ApiType::ApproveApplication, round);
        driver->settle();
        ASSERT_NE(screen->orderPicker, nullptr) << round;
        // The progress overlay has to be gone by the time the picker is up, or it would lie over
        // the screen while the member chooses a time.
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
        screenshot("shipping-picker");
        // Choosing the picker's own minimum makes the time known in advance, so reserveTime can be
        // compared as an exact string below.
        screen->orderPicker->datePicker->setDate(*screen->orderPicker->datePicker->minimumDate());
        ASSERT_TRUE(driver->tap("完成").ok());
        driver->settle();
    }
    waitForRequests(ApiType::ApproveApplication, 3);
    const auto sent = api.requestsOfType(ApiType::ApproveApplication);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].field("isBooking"), "0");
    // Both repeats must keep the row's id and add the booking. Losing the id would book a pick-up
    // for no applicant or for another one.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(sent[i].field("id"), "71");
        EXPECT_EQ(sent[i].field("isBooking"), "1");
        EXPECT_EQ(sent[i].field("reserveTime"), "2024-05-10 09:00:00");
    }
    EXPECT_EQ(screen->orderPicker, nullptr);
}

TEST_F(Shipping, ThePickupLineBooksTheConfiguredRowAndCancelSendsNothing) {
    auto screen = withRow("72", "小周");
    api.answer(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    ASSERT_NE(screen, nullptr);
    // The pick-up line opens the picker directly, with no earlier request and no code 10 refusal,
    // so the configured operation has to be known to the screen already.
    ASSERT_TRUE(driver->tap("点击预约上门取件时间 >").ok());
    driver->settle();
    ASSERT_NE(screen->orderPicker, nullptr);
    ASSERT_TRUE(driver->tap("取消").ok());
    driver->settle();
    EXPECT_EQ(screen->orderPicker, nullptr);
    ASSERT_TRUE(driver->tap("点击预约上门取件时间 >").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("完成").ok());
    waitForRequests(ApiType::ApproveApplication, 1);
    const auto sent = api.requestsOfType(ApiType::ApproveApplication);
    // The count covers the whole test, so a single request after both rounds also proves that 取消
    // sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("id"), "72");
    EXPECT_EQ(sent[0].field("donationId"), "5001");
}

TEST_F(Shipping, RewardsBeansAndTheSuccessPageAndNothingAfterLeaving) {
    // The field delay is the number of seconds from the answer's arrival to the success alert, and
    // withInfo says whether the success page receives a dictionary in showInfoMessage.
    struct Case {
        const char* name;
        Value res;
        const char* toast;  // nullptr: none
        double delay;
        bool beanShown;
        bool withInfo;
    };
    // An answer carrying bcInfo waits 3 seconds even when its bean count is 0, but a zero shows no
    // bean view. An answer with empty data waits 2 seconds and passes no information on.
    const Case cases[] = {
        {"rewards and beans",
         Value::dictionary({{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "5"}, {"prop", "CONTRIBUTION"}})})},
                            {"bcInfo", Value::dictionary({{"bean", "3"}})}}),
         "成功分享\n贡献度:+5", 3.0, true, true},
        {"no rewards, no beans", Value::dictionary({{"bcInfo", Value::dictionary({{"bean", "0"}})}}), nullptr, 3.0, false, true},
        {"nothing", Value::dictionary(), nullptr, 2.0, false, false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto screen = withRow("73", "阿芳");
        // The answer is held back so that the moment it lands is known exactly. The delays below
        // are measured from that moment, not from the tap.
        auto gate = holdNextAnswer(ApiType::ApproveApplication, ScriptedAnswer::envelope(c.res));
        ASSERT_TRUE(driver->tap("确认发货").ok());
        // A count of its own: the server's may already hold this request.
        const double answered = landHeld(*gate, ApiType::ApproveApplication, ++sent);
        driver->runUntilIdle();
        const auto toasts = Toast::toastsOn(*screen->view());
        // A missing toast and a nullptr expectation are both turned into an empty string, since a
        // std::string must not be built or compared from a null pointer.
        EXPECT_EQ(toasts.empty() ? "" : toasts.front()->text(), c.toast ? c.toast : "") << c.name;
        EXPECT_EQ(screen->beanView != nullptr, c.beanShown) << c.name;
        // The alert is bracketed from both sides: for a delay of 3.0 it must be absent at 2.9
        // seconds and present at 3.0. This fails if the steps run early as well as if they run
        // late.
        advanceTo(answered + c.delay - 0.1);
        EXPECT_FALSE(driver->showsText("您已成功送出分享\n记得去待发货做运单确认")) << c.name;
        advanceTo(answered + c.delay);
        EXPECT_TRUE(driver->waitForText("您已成功送出分享\n记得去待发货做运单确认")) << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        driver->settle();
        auto page = std::dynamic_pointer_cast<ShareDonationViewController>(navigation->topViewController());
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->showInfoMessage.isDictionary(), c.withInfo) << c.name;
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // Leaving before the delay: no alert over the next screen.
    auto screen = withRow("74", "阿芳");
    api.answerOnce(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("确认发货").ok());
    // The fourth request: the loop above sent three and the server's record is never cleared in
    // between.
    waitForRequests(ApiType::ApproveApplication, 4);
    driver->runUntilIdle();
    navigation->popViewControllerAnimated(false);
    driver->settle();
    // Five seconds outlast both delays in the table, so an alert still pending for the popped
    // screen would have shown by now.
    driver->advance(5);
    EXPECT_FALSE(driver->showsText("您已成功送出分享\n记得去待发货做运单确认"));
}

TEST_F(Shipping, FailuresEndTheOverlayAndSayWhy) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* alert;  // nullptr: no alert (a refusal shows its own tip)
    };
    // The three ways to fail: the service answers and refuses, the body cannot be parsed, and the
    // connection is dropped before an answer. Only the first has a message of the service's own to
    // compare.
    const Case cases[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "该申请已失效"), "该申请已失效"},
        {"unparsable", ScriptedAnswer::html(), nullptr},
        {"no connection", ScriptedAnswer::drop(), nullptr},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto screen = withRow("75", "阿芳");
        // Shown alerts pile up from one round to the next, so each round compares against the
        // number it started with.
        const auto alertsBefore = NetController::shownAlerts().size();
        api.answerOnce(ApiType::ApproveApplication, c.answer);
        ASSERT_TRUE(driver->tap("确认发货").ok());
        waitForRequests(ApiType::ApproveApplication, ++sent);
        // Seeing the request at the server says nothing about the answer having reached the
        // screen. Without this wait the overlay could be checked while it is still rightly
        // showing.
        EXPECT_TRUE(kv::test::waitForAnswers());
        driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty()) << c.name;
        EXPECT_EQ(screen->orderPicker, nullptr) << c.name;
        const auto alerts = NetController::shownAlerts();
        // Each row adds exactly one alert, including those with a nullptr expectation; there only
        // the wording is left unchecked.
        ASSERT_EQ(alerts.size(), alertsBefore + 1) << c.name;
        if (c.alert) {
            EXPECT_EQ(alerts.back().message, c.alert) << c.name;
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // A booking left without a region (none remembered from before) hands a
    // share without a complete courier address on: it is refused before
    // sending, and the overlay goes all the same.
    for (const char* key : {"kCachedProvinceIdKey", "kCachedProvinceNameKey", "kCachedCityIdKey", "kCachedCityNameKey",
                            "kCachedDistrictIdKey", "kCachedDistrictNameKey"})
        UserDefaults::standard()->removeObjectForKey(key);
    // The last argument leaves the region out of the booking. The cached keys are removed first
    // because a remembered region could fill the gap and let the request go out.
    auto screen = courierFormByRoad("76", "阿芳", test::courierShare(), false);
    ASSERT_NE(screen, nullptr);
    const auto alertsBefore = NetController::shownAlerts().size();
    ASSERT_TRUE(driver->tap("确认发货").ok());
    driver->settle();
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    EXPECT_EQ(NetController::shownAlerts().size(), alertsBefore);
    // The count still equals the three requests of the loop, which shows the refusal happened
    // before anything was sent.
    EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).size(), sent);
}

TEST_F(Shipping, TheDeliveryRecordReadsItsDataAndOrdersWithTheSharesAddressLast) {
    api.answer(ApiType::DeliveryData, ScriptedAnswer::envelope(Value::dictionary(
        {{"applyId", "88"}, {"hasOrdered", "0"}, {"waybill", ""},
         {"shareInfo", Value::dictionary({{"id", "5001"}, {"title", "九成新儿童自行车"}})},
         {"applicantInfo", Value::dictionary({{"nickName", "阿芳"}, {"userId", "10003"},
                                              {"expressInfo", Value::dictionary({{"name", "阿芳"}, {"tel", "13800000003"},
                                                                                 {"cityId", "5101"}, {"cityName", "成都"},
                                                                                 {"provinceId", "51"}, {"provinceName", "四川"},
                                                                                 {"address", "人民南路一段86号"}})}})}})));
    std::vector<std::shared_ptr<DeliverGoodsModel>> records;
    int calls = 0;
    DeliverGoodsModel::requestDeliverGoodsData(
        [&](const auto& list, bool ok) {
            ++calls;
            if (ok) records = list;
        },
        Value::dictionary({{"id", "88"}}));
    waitUntil([&] { return calls > 0; });
    ASSERT_EQ(records.size(), 1u);
    // The nested answer is flattened into the record: the apply id from the top level, the city
    // from expressInfo inside applicantInfo, and the title from shareInfo.
    EXPECT_EQ(records[0]->applyId, "88");
    EXPECT_EQ(records[0]->addressName, "阿芳");
    EXPECT_EQ(records[0]->addressModel->cityName, "成都");
    EXPECT_EQ(records[0]->shareInfoTitle, "九成新儿童自行车");

    api.answer(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    bool done = false;
    // The record supplies the apply id, while the address and telephone come from the share passed
    // after it. The receiver's city 5101 is therefore sent as 3301, and the receiver's number
    // ending in 3 is replaced by the one ending in 0. The nullopt stands for no booked time.
    DeliverGoodsModel::deliverGoodsShareRequest("5001", records[0], test::courierShare(), std::nullopt,
                                                [&](bool ok, const Value&, const auto&) { done = ok; });
    waitForRequests(ApiType::ApproveApplication, 1);
    EXPECT_TRUE(done);
    const auto sent = api.requestsOfType(ApiType::ApproveApplication)[0];
    EXPECT_EQ(sent.field("id"), "88");
    EXPECT_EQ(sent.field("order"), "0");
    EXPECT_EQ(sent.field("cityId"), "3301");  // the share's address replaces the receiver's
    EXPECT_EQ(sent.field("whoPay"), "2");
    EXPECT_EQ(sent.field("tel"), "13800000000");

    // Without a member: nothing sent, and the caller still hears back once.
    UserModel::sharedUser()->setUserId(std::nullopt);
    calls = 0;
    // A success would add 100 and a failure 1, so a total of exactly 1 means one failing call: 0
    // would be silence and 2 a double report. It is checked without waiting, so the callback has
    // to run before the function returns.
    DeliverGoodsModel::requestDeliverGoodsData([&](const auto&, bool ok) { calls += ok ? 100 : 1; }, Value());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::DeliveryData).size(), 1u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The reward message and the "+N" beans are both in sight while the message shows.
TEST_F(Shipping, TheRewardMessageLeavesTheBeansInSight) {
    struct Case {
        const char* name;
        int rewards;
    };
    // One reward line, and four: a toast of several lines.
    const Case cases[] = {{"one reward", 1}, {"four rewards", 4}};
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto screen = withRow("77", "阿芳");
        // A case with n rewards uses the first n kinds, so four rewards give four different lines
        // and the tallest message of the test.
        const char* props[] = {"CONTRIBUTION", "ACTIVE", "POPULARITY", "INFLUENCE"};
        Array rewards;
        for (int i = 0; i < c.rewards; ++i)
            rewards.push_back(Value::dictionary({{"code", "1"}, {"num", "3"}, {"prop", props[i]}}));
        api.answerOnce(ApiType::ApproveApplication,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"actionProps", Value(rewards)}, {"bcInfo", Value::dictionary({{"bean", "5"}})}})));
        ASSERT_TRUE(driver->tap("确认发货").ok()) << c.name;
        waitForRequests(ApiType::ApproveApplication, ++sent);
        driver->runUntilIdle();
        // Long enough for the message and beans to be on screen, and well inside the 3 seconds
        // after which the success alert would appear.
        driver->advance(0.3);
        const auto toasts = Toast::toastsOn(*screen->view());
        ASSERT_EQ(toasts.size(), 1u) << c.name;
        ASSERT_NE(screen->beanView, nullptr) << c.name;
        EXPECT_TRUE(driver->showsText("+5")) << c.name;
        // The toast and the button are converted into the coordinates of the screen's root view,
        // because rectangles from different parents cannot be compared directly.
        const Rect message = toasts.front()->convertRectTo(toasts.front()->bounds(), screen->view().get());
        const Rect beans = screen->beanView->frame();
        EXPECT_FALSE(message.intersects(beans)) << c.name << ": the message covers the beans";
        // The confirm button, still on the page until the success alert, is not covered.
        auto confirm = driver->findByText("确认发货");
        ASSERT_NE(confirm, nullptr) << c.name;
        const Rect button = confirm->convertRectTo(confirm->bounds(), screen->view().get());
        EXPECT_FALSE(button.intersects(beans)) << c.name << ": the beans cover the confirm button";
        // Moving the beans clear of the message and the button must not push them over the edge of
        // the screen.
        EXPECT_TRUE(screen->view()->bounds().contains(beans)) << c.name;
        screenshot(std::string("shipping-rewards-and-beans-") + (c.rewards == 1 ? "one" : "four"));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The courier order as an opener would start it from the confirm button: the
// order with "下单中...", "下单成功" and back to the share; code 10 books a
// time and orders again with it; a refusal says why.
TEST_F(Shipping, TheCourierOrderPlacesOnceBooksOnCodeTenAndReturnsToTheShare) {
    // Sends three orders in all: one refused with a message, one refused with code 10, and one
    // with the booked time. The same screen has to recover after each refusal.
    auto [detail, screen] = openCourierOrder();

    // A nervous double tap places one order and meets one refusal.
    api.answerOnce(ApiType::ConfirmApplication, ScriptedAnswer::envelope(Value::dictionary(), 0, "运单已存在"));
    // Both taps fall in one turn of the run loop, before any answer can arrive, so the screen
    // itself has to ignore the second.
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *driver->findByText("确认发货")).ok());
    waitForRequests(ApiType::ConfirmApplication, 1);
    waitUntil([&] { return driver->showsText("运单已存在"); });
    driver->settle();
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    // The refusal has to be dismissed before the confirm button is tapped again below.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();

    api.answerOnce(ApiType::ConfirmApplication, bookingWanted());
    api.answerOnce(ApiType::ConfirmApplication, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("确认发货").ok());
    waitForRequests(ApiType::ConfirmApplication, 2);
    driver->settle();
    ASSERT_NE(screen->orderPicker, nullptr);
    screen->orderPicker->datePicker->setDate(*screen->orderPicker->datePicker->minimumDate());
    ASSERT_TRUE(driver->tap("完成").ok());
    driver->settle();
    waitForRequests(ApiType::ConfirmApplication, 3);
    waitUntil([&] { return driver->showsText("下单成功"); });
    driver->settle();
    const auto sent = api.requestsOfType(ApiType::ConfirmApplication);
    // Index 0 is the order refused at first, index 1 the one that was told to book, and index 2
    // its repeat with the time.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].field("isBooking"), "0");
    EXPECT_EQ(sent[2].field("isBooking"), "1");
    EXPECT_EQ(navigation->topViewController(), detail);
}

// 确认发货 tapped twice 0.15 s apart, with the order's answer held past both
// taps and with it arriving between them: one order, one "下单成功", and the
// member back on the share. With a refusal between them: one order, told once.
TEST_F(Shipping, TheCourierOrderTappedTwicePlacesOneOrder) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        auto [detail, screen] = openCourierOrder();
        // Requests accumulate over the timings, so each round counts from its own starting point.
        const std::size_t before = api.requestsOfType(ApiType::ConfirmApplication).size();
        auto gate = std::make_shared<test::AnswerGate>();
        // Both a success and a refusal are handed over, and the timing decides which is used and
        // when it is let through the gate.
        api.answerOnce(ApiType::ConfirmApplication,
                       test::heldAnswer(timing, ScriptedAnswer::envelope(),
                                        ScriptedAnswer::envelope(Value::dictionary(), 0, "运单已存在"), gate));
        auto confirm = driver->findByText("确认发货");
        ASSERT_NE(confirm, nullptr);
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *confirm, *gate, timing));
        // Releases the answer where the timing held it past both taps; without this the waits
        // below would have nothing to wait for.
        gate->open();
        if (test::refusedBetween(timing)) {
            waitForRequests(ApiType::ConfirmApplication, before + 1);
            EXPECT_TRUE(test::waitForAnswers());
            // Gives a wrongly accepted second tap a second in which to send its order or show its
            // tip before the counts are taken.
            driver->advance(1);
            driver->settle();
            EXPECT_EQ(api.requestsOfType(ApiType::ConfirmApplication).size(), before + 1) << "one order for a double tap";
            EXPECT_EQ(test::toldSince(tips, "运单已存在"), 1u) << "the refusal told once";
            EXPECT_EQ(navigation->topViewController(), screen);
            // Alerts are closed until none is left, so the next timing starts clear. The break
            // keeps a button that cannot be pressed from turning this into an endless loop.
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
            navigation->popToRootViewControllerAnimated(false);
            driver->settle();
            continue;
        }
        waitUntil([&] { return driver->showsText("下单成功"); });
        driver->advance(1);
        driver->settle();
        const auto sent = api.requestsOfType(ApiType::ConfirmApplication);
        ASSERT_EQ(sent.size(), before + 1) << "one order for a double tap";
        EXPECT_EQ(sent.back().field("isBooking"), "0");
        EXPECT_EQ(AlertView::visibleAlerts().size(), 1u) << "told once";
        EXPECT_TRUE(driver->showsText("下单成功"));
        // The form has already been popped while the success alert is still up; the member is back
        // on the share before pressing 确定.
        EXPECT_EQ(navigation->topViewController(), detail);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        // Each round pushed a detail page and a form, so the stack goes back to the root before
        // the next timing.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv
