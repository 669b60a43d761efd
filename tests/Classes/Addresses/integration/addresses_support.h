// The fixture of the address screens' loopback tests: the loopback API
// server with the shared client pointed at it, the sample member logged in,
// the manual clock, and a shown window whose navigation controller the
// screens are pushed on, with a finger on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/FingerBack.h"
#include "../../../support/TestEnvironment.h"
#include "../../../support/Waiting.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Addresses/SenderInfoViewController.h"
#include "Addresses/StoreInfoModel.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "ItemDetail/succeedForShareViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Rewards/AttendAuctionViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "device/Location.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace kv::test {

// The share's detail where the forms return to it: it keeps the record as
// the test set it up (its own loads would replace the record's fields with
// this server's empty answers) and counts the reloads the forms ask for.
class ShareDetailStandIn : public DonationDetailViewController {
  public:
    using DonationDetailViewController::DonationDetailViewController;

  protected:
    void refreshItemInfo() override {}
    void refreshComments() override {}
    void refreshUsers() override {}
};
inline std::shared_ptr<DonationDetailViewController> shareDetail(std::shared_ptr<ItemModel> share) {
    return std::make_shared<ShareDetailStandIn>(std::move(share));
}

// 文三路服务点, a store with its whole region, as the store list gives it.
inline Value store() {
    return Value::dictionary({{"store_id", "3301001"}, {"store_name", "文三路服务点"}, {"phone", "0571-88880001"},
                              {"service_time", "08:00-20:00"}, {"virtualAddr", "浙江杭州西湖区文三路90号"},
                              {"detailAddress", Value::dictionary({{"address", "文三路90号"}, {"provinceid", "33"},
                                                                   {"provincename", "浙江"}, {"cityid", "3301"},
                                                                   {"cityname", "杭州"}, {"countyid", "330106"},
                                                                   {"countyname", "西湖区"}})}});
}

// The courier address of the shipping screens' samples, in 文三路 (the district given).
inline std::shared_ptr<ItemAddressModel> courierAddress(const char* district = "西湖区") {
    return ItemAddressModel::allocWithSharePlatformNetDict(
        Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"},
                           {"districtId", "330106"}, {"districtName", district}, {"address", "文三路90号"}}));
}

// The request 3901 that 阿芳 asked a share with, her address in Chengdu.
inline std::shared_ptr<RequestModel> chengduRequest() {
    auto request = RequestModel::init();
    request->itemLocalID = std::string("3901");
    request->contactPhone = std::string("13800000003");
    request->itemOwner->receiverTrueName = std::string("阿芳");
    request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceId", "51"}, {"provinceName", "四川"}, {"cityId", "5101"}, {"cityName", "成都"},
         {"districtId", "510104"}, {"districtName", "锦江区"}, {"address", "人民南路一段86号"}}));
    return request;
}

// The share 5001 its owner 小林 ships, with its payer.
inline std::shared_ptr<DonationModel> courierShare(const char* whoPays = "2") {
    auto s = DonationModel::init();
    s->itemLocalID = std::string("5001");
    s->title = "九成新儿童自行车";
    s->whoPays = std::string(whoPays);
    s->contactPhone = std::string("13800000000");
    s->addressModel = courierAddress();
    s->itemOwner->setUserName(std::string("小林"));
    return s;
}

// One application `id` by the applicant `name` on the share's list, with a
// courier address in 杭州 without a district name.
inline void answerOneApplicant(ApiServer& api, const char* id, const char* name) {
    api.answer(ApiType::Applicants,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"requestList",
                     Value::array({Value::dictionary(
                         {{"requestId", id}, {"nick_name", name}, {"name", name}, {"tel", "13900000000"},
                          {"userId", "u" + std::string(id)}, {"state", "1"}, {"createTm", "20241203150000000"},
                          {"detailAddress", Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"},
                                                               {"cityId", "3301"}, {"cityName", "杭州"},
                                                               {"districtId", "330106"}, {"districtName", ""},
                                                               {"address", "文三路90号"}})}})})}})));
}

// On the courier booking shown: the sender's phone, region and street typed,
// then "下单收件". Without `withRegion` the region is left as the booking
// shows it. False when the booking has no sender form.
inline bool bookTheCourier(Driver& driver, ExpressInfoViewController& booking,
                           const std::function<bool(const std::function<bool()>&)>& until,
                           bool withRegion = true) {
    if (!booking.addressViewController) return false;
    auto& sender = *booking.addressViewController;
    receiver_form::retype(driver, *sender.contactPhoneTextField, "13800000000");
    receiver_form::retype(driver, *sender.detailAddressTextView, "文三路90号");
    // A tap on the words beside the locate button puts the keyboard away
    // (the region's button does too).
    EXPECT_TRUE(driver.tap(*sender.getLocationLabel).ok());
    driver.settle();
    if (withRegion) {
        EXPECT_TRUE(driver.tap(*sender.selectAddressButton).ok());
        driver.settle();
        receiver_form::pickRegion(driver, {"浙江", "杭州", "西湖区"});
        EXPECT_TRUE(until([&] { return !booking.presentedViewController(); }));
    }
    driver.settle();
    EXPECT_TRUE(driver.tap(*booking.confirmButton).ok());
    return true;
}

// The courier booking once it has come up, its sender form with it.
inline std::shared_ptr<ExpressInfoViewController> bookingOnTop(
    NavigationController& navigation, const std::function<bool(const std::function<bool()>&)>& until) {
    std::shared_ptr<ExpressInfoViewController> booking;
    EXPECT_TRUE(until([&] {
        return (booking =
                    std::dynamic_pointer_cast<ExpressInfoViewController>(navigation.topViewController())) &&
               booking->addressViewController;
    })) << "the courier booking";
    return booking;
}

// The courier form for share `given` as its owner 10001 reaches it: the
// share's applicant list with the applicant `name` under application `id`
// (answerOneApplicant), the row turned to its actions, "分享给ta", "跳过",
// "叫快递快件", and the booking made (bookTheCourier). The form's confirm is
// the one the booking gives it. `until` runs the network and the clock until
// its predicate holds.
inline std::shared_ptr<MoreRecevicerInfoViewController> reachCourierForm(
    Driver& driver, NavigationController& navigation, ApiServer& api,
    const std::function<bool(const std::function<bool()>&)>& until, const char* id, const char* name,
    std::shared_ptr<DonationModel> given, bool withRegion = true) {
    given->itemOwner->setUserId(std::string("10001"));
    given->donationCount = std::string("1");
    given->appSuccessNum = std::string("0");
    answerOneApplicant(api, id, name);
    api.answer(ApiType::ConfirmPickedApplicant, ScriptedAnswer::envelope());
    auto list = MoreDonationUserListVC::initWithItemModel(given);
    navigation.pushViewController(list, false);
    EXPECT_TRUE(until([&] { return list->tableView() && !list->reloading && list->cellAt(0); })) << "the applicants";
    auto row = list->cellAt(0);
    if (!row) return nullptr;
    EXPECT_TRUE(driver.tap(*row->rightArrow()).ok());
    // The row slides on the run loop's clock, which a settle does not move for it.
    driver.advance(0.5);
    EXPECT_TRUE(until([&] { return row->pager()->contentOffset().x == 320; })) << "the row's actions";
    EXPECT_TRUE(driver.tap("分享给ta").ok());
    driver.settle();
    EXPECT_TRUE(driver.tap("跳过").ok());
    EXPECT_TRUE(until([&] { return driver.findByText("叫快递快件") && driver.isVisible(*driver.findByText("叫快递快件")); }))
        << "the receiver chosen";
    EXPECT_TRUE(driver.tap("叫快递快件").ok());
    auto booking = bookingOnTop(navigation, until);
    const std::size_t asked = api.requestsOfType(ApiType::CityServiceTime).size();
    if (!booking || !bookTheCourier(driver, *booking, until, withRegion)) return nullptr;
    std::shared_ptr<MoreRecevicerInfoViewController> form;
    EXPECT_TRUE(until([&] {
        return (form = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(navigation.topViewController())) &&
               api.requestsOfType(ApiType::CityServiceTime).size() > asked;
    })) << "the courier form";
    EXPECT_TRUE(waitForAnswers());
    driver.settle();
    return form;
}

// The receiver confirmation of a one-piece share as its owner 10001 reaches
// it: the share's applicant list with the applicant `name` under application
// `id` (answerOneApplicant), the row's pick, the reason typed and confirmed,
// and the courier booked (bookTheCourier).
inline std::shared_ptr<RecevicerInfoViewController> reachReceiverConfirmation(
    Driver& driver, NavigationController& navigation, ApiServer& api,
    const std::function<bool(const std::function<bool()>&)>& until, const char* id, const char* name,
    std::shared_ptr<DonationModel> given) {
    given->itemOwner->setUserId(std::string("10001"));
    given->donationCount = std::string("1");
    given->appSuccessNum = std::string("0");
    answerOneApplicant(api, id, name);
    auto list = DonationUserListViewController::initWithItemModel(given);
    navigation.pushViewController(list, false);
    std::shared_ptr<DonationUserListTableCell> row;
    EXPECT_TRUE(until([&] {
        return list->tableView() && !list->rows.empty() &&
               (row = std::dynamic_pointer_cast<DonationUserListTableCell>(
                    list->tableView()->cellForRow(IndexPath::forRow(0, 0))));
    })) << "the applicants";
    if (!row) return nullptr;
    driver.settle();
    EXPECT_TRUE(driver.tap(*row->MyApproveButton).ok());
    driver.settle();
    EXPECT_TRUE(driving::typeText("孩子正好需要").ok());
    EXPECT_TRUE(driver.tap(*list->confirmShareButton()).ok());
    auto booking = bookingOnTop(navigation, until);
    if (!booking || !bookTheCourier(driver, *booking, until)) return nullptr;
    std::shared_ptr<RecevicerInfoViewController> form;
    EXPECT_TRUE(until([&] {
        return (form = std::dynamic_pointer_cast<RecevicerInfoViewController>(
                    navigation.topViewController())) != nullptr;
    })) << "the receiver confirmation";
    EXPECT_TRUE(waitForAnswers());
    driver.settle();
    return form;
}

class AddressScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UserModel::sharedUser()->setUserId(std::string("10001"));
        UserModel::sharedUser()->setTicket(std::string("ticket-10001"));
        UserModel::sharedUser()->nickName = std::string("小林");
        RunLoop::main().useManualClock(clockStart());
        AppDelegate::shared()->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
    }
    virtual double clockStart() const { return 1'700'000'000.0; }

    // The network in real time; with `settling`, the screens' animations on
    // the manual clock meanwhile (which also runs delayed steps that are due).
    void waitUntil(const std::function<bool()>& predicate, bool settling = true) {
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                if (settling) driver->settle();
                return predicate();
            },
            30));
        RunLoop::main().runUntilIdle();
        if (settling) driver->settle();
    }
    // Until the server has that many requests of the type and their answers were handled.
    void waitForRequests(int type, std::size_t count, bool settling = true) {
        waitUntil([&] { return api.requestsOfType(type).size() >= count; }, settling);
        EXPECT_TRUE(kv::test::waitForAnswers());
        if (settling) driver->settle();
    }
    // The next answer of the type, held until its request is out and then let
    // go with the manual clock standing: landHeld gives the clock's time when
    // its completion ran, the moment a delay it starts (a pop, a success
    // page) counts from, whatever moved the clock before.
    std::shared_ptr<kv::test::AnswerGate> holdNextAnswer(int type, ScriptedAnswer answer) {
        auto gate = std::make_shared<kv::test::AnswerGate>();
        api.answerOnce(type, std::move(answer.heldBy(gate)));
        return gate;
    }
    double landHeld(kv::test::AnswerGate& gate, int type, std::size_t count) {
        waitUntil([&] { return gate.held() == 1; }, false);
        gate.open();
        waitForRequests(type, count, false);
        return currentClock().now();
    }
    // Steps the manual clock on to `moment` (never back).
    void advanceTo(double moment) { driver->advance(std::max(0.0, moment - currentClock().now())); }
    // The phone allowed to locate itself, near 文三路 in Hangzhou, and the
    // geocoder's answer for that place.
    void locateNearWensanRoad() {
        auto services = LocationServices::shared();
        services->setServicesEnabled(true);
        services->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        services->setCurrentCoordinate({30.2775, 120.1322});
        api.answer(ApiType::ReverseGeocode,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"result", Value::dictionary({{"addressComponent",
                                                       Value::dictionary({{"province", "浙江省"}, {"city", "杭州市"},
                                                                          {"district", "西湖区"}, {"street", "文三路"},
                                                                          {"street_number", "90号"}})}})}})));
    }
    // The phone near 文三路, where the store list finds `picked` alone.
    void offerNearbyStore(Value picked) {
        StoreInfoModel::deleteStoreInfoTable();
        locateNearWensanRoad();
        picked.set("latitude", 30.0);
        picked.set("longitude", 120.0);
        api.answer(ApiType::NearbyStores,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"latitude", 30.0}, {"longitude", 120.0}, {"stores", Value::array({picked})}})));
    }
    // The store list a form presented: a finger on its first row, back on the form.
    void pickTheStore(ViewController& form) {
        waitUntil([&] { return form.presentedViewController() != nullptr; });
        waitUntil([&] {
            return !driver->findAll([](const View& v) { return dynamic_cast<const StoreListTableViewCell*>(&v); })
                        .empty();
        });
        ASSERT_TRUE(driver->tapAt({160, 64 + 40 + 50}).ok());
        waitUntil([&] { return navigation->topViewController().get() == &form && !form.presentedViewController(); });
    }
    // The phone near 文三路, where the list the server fills holds `picked`
    // alone; a finger on the form's store control (`control`, the words it
    // shows) and then on that row: the form on top again.
    void pickStoreFromList(ViewController& form, const std::string& control, Value picked = store()) {
        offerNearbyStore(std::move(picked));
        ASSERT_TRUE(driver->tap(control).ok()) << control;
        pickTheStore(form);
        driver->settle();
    }
    // A finger on the screen's first right bar item (the image "done" button).
    void tapDone(ViewController& screen) {
        const auto& items = screen.navigationItem()->rightBarButtonItems();
        ASSERT_FALSE(items.empty());
        ASSERT_NE(items.front()->customView(), nullptr);
        ASSERT_TRUE(driver->tap(*items.front()->customView()).ok());
        driver->settle();
    }
    // Runs the network and the clock until `done` holds: a row's pager turns
    // on the clock, so it moves on in tenths while the network is idle.
    bool untilOnRoad(const std::function<bool()>& done) {
        double clock = 0;
        for (int turn = 0; turn < 600 && !done(); ++turn) {
            RunLoop::main().runUntil([&] { return done(); }, 0.05);
            driver->runUntilIdle();
            if (!done() && clock < 10) {
                driver->advance(0.1);
                clock += 0.1;
            }
        }
        return done();
    }
    std::function<bool(const std::function<bool()>&)> onRoad() {
        return [this](const std::function<bool()>& done) { return untilOnRoad(done); };
    }
    // The courier form for share `given` as its owner reaches it (reachCourierForm).
    std::shared_ptr<MoreRecevicerInfoViewController> courierFormByRoad(
        const char* id, const char* name, std::shared_ptr<DonationModel> given = courierShare(), bool withRegion = true) {
        return reachCourierForm(*driver, *navigation, api, onRoad(), id, name, std::move(given), withRegion);
    }
    // The receiver confirmation of one-piece share `given` as its owner reaches it
    // (reachReceiverConfirmation).
    std::shared_ptr<RecevicerInfoViewController> receiverConfirmationByRoad(
        const char* id, const char* name, std::shared_ptr<DonationModel> given) {
        return reachReceiverConfirmation(*driver, *navigation, api, onRoad(), id, name, std::move(given));
    }
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/" + name + ".png").ok());
    }

    ApiServer api;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
};

// The receiver forms' setting: the share's detail at index 1 of the stack
// (where a form returns), and the receiver the member named last time.
class ReceiverFormsTest : public AddressScreensTest {
  protected:
    void SetUp() override {
        AddressScreensTest::SetUp();
        share = DonationModel::init();
        share->itemLocalID = std::string("2001");
        share->title = "九成新儿童自行车";
        detail = shareDetail(share);
        navigation->pushViewController(detail, false);
        USerDefalut::shareInstance()->setReceiveName(Value("小林"));
        USerDefalut::shareInstance()->setPhone(Value("13800000000"));
    }
    // A reason screen pushed on the detail, the reason typed, then "下一步":
    // the form it opens.
    template <class Form, class Reason>
    std::shared_ptr<Form> formAfterReason(const std::shared_ptr<Reason>& reason, const std::string& text) {
        navigation->pushViewController(reason, false);
        driver->settle();
        return formFromReasonOnTop<Form>(*reason, text);
    }
    // On the reason screen shown: the reason typed, then "下一步": the form it opens.
    template <class Form, class Reason>
    std::shared_ptr<Form> formFromReasonOnTop(Reason& reason, const std::string& text) {
        EXPECT_TRUE(test::writeInto(*driver, *reason.placeHolderTextView(), text));
        driver->settle();
        EXPECT_TRUE(driver->tap("下一步").ok());
        waitUntil([&] { return std::dynamic_pointer_cast<Form>(navigation->topViewController()) != nullptr; });
        return std::dynamic_pointer_cast<Form>(navigation->topViewController());
    }
    // The bid screen of `auctioned`, its auction running till 2099 and its
    // owner's 128 beans to bid from: the beans typed, the keyboard put away
    // by a touch beside the field, then 确认出价: the form it opens.
    std::shared_ptr<ReceiverInfoViewController> formFromBid(const std::shared_ptr<DonationModel>& auctioned,
                                                            const std::string& beans) {
        auctioned->auctionEndTime = std::string("20991231235959000");
        auctioned->state = std::string("1");
        auctioned->itemOwner = std::make_shared<UserModel>();
        auctioned->itemOwner->setUserId(std::string("10002"));
        auctioned->itemOwner->ownerBean = std::string("128");
        auto bid = AttendAuctionViewController::initWithItemModel(auctioned);
        navigation->pushViewController(bid, false);
        driver->settle();
        EXPECT_TRUE(test::writeInto(*driver, *bid->spendBeanTextView, beans));
        driver->settle();
        EXPECT_TRUE(driver->tapAt({160, 200}).ok());
        driver->settle();
        EXPECT_TRUE(driver->tap("确认出价").ok());
        waitUntil([&] {
            return std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController()) != nullptr;
        });
        driver->settle();
        return std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController());
    }
    // Drags the list up with a finger, a stroke at a time, until a finger can
    // reach the row reading `text` inside it.
    void revealRow(TableView& list, const std::string& text) {
        const Rect shown = list.convertRectTo(list.bounds(), nullptr);
        for (int stroke = 0; stroke < 20; ++stroke) {
            driver->settle();
            if (auto row = driver->findByText(text); row && driver->canTakeFinger(*row).ok()) {
                const Rect at = row->convertRectTo(row->bounds(), nullptr);
                if (at.minY() >= shown.minY() && at.maxY() <= shown.maxY()) return;
            }
            ASSERT_TRUE(dragScrollView(list, Point{0, -150}, Point{0, 0})) << text;
            settleScrolling(list);
        }
        FAIL() << "no row reads " << text;
    }
    // On the receiver-address screen on top: a finger on its region field,
    // then on each name of the picker's lists in turn, and without a district
    // on the picker's row for typing it by hand.
    void pickRegionByFinger(const std::vector<std::string>& names, bool districtByHand) {
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        ASSERT_NE(screen, nullptr);
        pickRegionByFingerFrom(*screen->addressButton, names, districtByHand);
    }
    // The same from any form's region control, the picker presented over the
    // screen on top.
    void pickRegionByFingerFrom(View& regionControl, const std::vector<std::string>& names, bool districtByHand) {
        auto screen = navigation->topViewController();
        ASSERT_TRUE(driver->tap(regionControl).ok());
        driver->settle();
        auto picker = std::dynamic_pointer_cast<NavigationController>(screen->presentedViewController());
        ASSERT_NE(picker, nullptr);
        for (const std::string& name : names) {
            auto list = std::dynamic_pointer_cast<DeliverAddressPickViewController>(picker->topViewController());
            ASSERT_NE(list, nullptr) << name;
            revealRow(*list->mainTableView(), name);
            ASSERT_TRUE(driver->tap(name).ok()) << name;
            driver->settle();
        }
        if (districtByHand) {
            auto list = std::dynamic_pointer_cast<DeliverAddressPickViewController>(picker->topViewController());
            ASSERT_NE(list, nullptr);
            revealRow(*list->mainTableView(), kDistrictByHand);
            ASSERT_TRUE(driver->tap(kDistrictByHand).ok());
        }
        waitUntil([&] { return screen->presentedViewController() == nullptr; });
    }
    // On the receiver-address screen on top: its detail retyped with the keys.
    void typeDetailByFinger(const std::string& detailText) {
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(driver->tap(*screen->detailTextView).ok());
        ASSERT_TRUE(driving::clearText().ok());
        if (!detailText.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, detailText));
        }
        driver->settle();
    }
    // A finger on the ✓ of the screen's bar.
    void tapBarDone(ViewController& screen) {
        const auto done = driving::rightBarControl(*screen.navigationItem());
        ASSERT_NE(done, nullptr);
        ASSERT_TRUE(driver->tap(*done).ok());
        driver->settle();
    }
    // The receiver-address screen on top, confirmed by finger with 广东 广州
    // (the district left to the detail) and the detail typed.
    void confirmAddressOnTop(const std::string& detailText) {
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        ASSERT_NE(screen, nullptr);
        pickRegionByFinger({"广东", "广州"}, true);
        typeDetailByFinger(detailText);
        tapBarDone(*screen);
        waitUntil([&] { return navigation->topViewController() != screen; });
        ASSERT_NE(navigation->topViewController(), screen) << "the ✓ handed no address back";
    }
    static constexpr const char* kDistrictByHand = "没有您想找的区域？快去手动填写吧";

    std::shared_ptr<DonationModel> share;
    std::shared_ptr<DonationDetailViewController> detail;
};

// What a finger's eye reads in `view`: its text as the driver reads it off
// the screen (empty when it shows none).
inline std::string readOn(const Driver& driver, const View& view) {
    for (const ScreenText& t : driver.visibleTexts())
        if (t.view.get() == &view) return t.text;
    return {};
}

// The receiver form on the road of an application: the share's own detail
// (loaded from the loopback server) at index 1, and the form opened from it
// by finger.
class ApplyRoadTest : public ReceiverFormsTest {
  protected:
    void SetUp() override {
        ReceiverFormsTest::SetUp();
        // A whole member: the apply road asks for the chat login, and a
        // member without name or chat address would be reloaded from storage.
        UserModel::sharedUser()->setUserName(std::string("13800000000"));
        UserModel::sharedUser()->xmppServerAddress = "127.0.0.1:9";
        // The share's own detail at index 1, loaded from the service with the
        // rules it applies by: a member with credit to spare, none applied today.
        api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(shareAnswer()));
        api.answer(ApiType::SystemArguments,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"lowRPInSC", Value::dictionary({{"limitApplyTimes", "3"}, {"lowRP", "60"},
                                                         {"lowRPCannotLE", "20"}, {"maxApplyOneDay", "10"},
                                                         {"beanForMaxApply", "2"}})}})));
        navigation->popToRootViewControllerAnimated(false);
        detail = DonationDetailViewController::initWithItemModel(share);
        navigation->pushViewController(detail, false);
        waitUntil([&] { return detail->isrequestFinist() && detail->titleLabel->text() == share->title; });
    }
    static Value shareAnswer() {
        return Value::dictionary(
            {{"donationInfo", Value::dictionary({{"id", "2001"}, {"title", "九成新儿童自行车"}, {"state", "1"},
                                                 {"maxAppCount", "3"},
                                                 {"detailAddress", Value::dictionary({{"cityName", "杭州市"}})}})},
             {"donationAction", Value::dictionary({{"req_num", "1"}, {"userAppCountOneDay", "0"},
                                                   {"reputation", "80"}, {"appState", "0"},
                                                   {"donationCount", "1"}, {"appSuccessNum", "0"}})},
             {"userInfo", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})}});
    }
    // The form as a member reaches it: on the share's detail the apply
    // button, 继续申请 on the card, the reason typed and 下一步.
    std::shared_ptr<ReceiverInfoViewController> openApplyForm() {
        navigation->popToViewController(detail.get(), false);
        driver->settle();
        const auto apply = driver->tap(*detail->actionButton);
        EXPECT_TRUE(apply.ok()) << apply.error().localizedDescription;
        driver->settle();
        const auto go = driver->findByAccessibilityLabel("继续申请");
        EXPECT_NE(go, nullptr);
        if (!go) return nullptr;
        EXPECT_TRUE(driver->tap(*go).ok());
        waitUntil([&] { return std::dynamic_pointer_cast<ApplyReasonViewController>(navigation->topViewController()) != nullptr; });
        auto reason = std::dynamic_pointer_cast<ApplyReasonViewController>(navigation->topViewController());
        EXPECT_NE(reason, nullptr);
        if (!reason) return nullptr;
        auto form = formFromReasonOnTop<ReceiverInfoViewController>(*reason, "孩子正好需要");
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_EQ(form->requestModel->applyReason, std::optional<std::string>("孩子正好需要"));
        }
        driver->settle();
        return form;
    }
    // A finger on the screen's way back (its own left button or the bar's).
    void backFrom(ViewController& screen) {
        ASSERT_EQ(navigation->topViewController().get(), &screen);
        ASSERT_TRUE(goBack(*driver, *navigation));
        driver->advance(0.5);
        driver->settle();
    }
};


// An applicant's row of a share with many receivers.
inline std::shared_ptr<MoreDonationUserListModle> applicantRow(const char* id, const char* name) {
    auto r = std::make_shared<MoreDonationUserListModle>();
    r->applyLocalID = std::string(id);
    r->applyName = std::string(name);
    r->applyTel = std::string("13900000000");
    r->addressModel = courierAddress("");
    return r;
}

// The shipping screen's delivery record: share 2011, application 9011, with
// or without a courier order ("1" or "0") and its applicant 王芳.
inline Value deliveryRecord(const char* hasOrdered, bool applicant = true) {
    Value res = Value::dictionary(
        {{"applyId", "9011"},
         {"hasOrdered", hasOrdered},
         {"waybill", ""},
         {"shareInfo", Value::dictionary({{"id", "2011"}, {"title", "九成新电饭煲，功能完好"}, {"firstImg", ""}})}});
    res.set("applicantInfo",
            applicant ? Value::dictionary({{"nickName", "王芳"},
                                           {"stars", "4"},
                                           {"userId", "10003"},
                                           {"expressInfo", Value::dictionary({{"provinceName", "浙江"},
                                                                              {"cityName", "杭州"},
                                                                              {"districtName", "西湖区"},
                                                                              {"address", "文三路90号"},
                                                                              {"name", "王芳"},
                                                                              {"tel", "13800000003"}})}})
                      : Value::dictionary());
    return res;
}

}  // namespace kv::test
