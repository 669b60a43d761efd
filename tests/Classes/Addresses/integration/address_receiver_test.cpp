// The receiver form of an application against the loopback server: where the
// item goes (none, a store, an address, and back again), the checks, success
// with and without rewards and the return to the share, the appeal form only
// for the service's own 1000, the bid's address path, and a delayed return
// that stops when the form goes. Also the receiver-address screen's recent
// addresses, kept per member in a file every member shares.
#include <gtest/gtest.h>

#include <algorithm>

#include "Addresses/AddressForApplyingViewController.h"
#include "ItemDetail/ApplyingUserListViewController.h"
#include "Addresses/DirectionTableViewController.h"
#include "Addresses/StoreInfoModel.h"
#include "Addresses/StoreListViewController.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Support/SupportScreens.h"
#include "addresses_support.h"
#include "ui/AlertDriving.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"
#include "ui/Label.h"
#include "ui/Keyboard.h"
#include "ui/MarkupLabel.h"
#include "ui/TextLayout.h"
#include "foundation/Text.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

using test::store;

void cacheAddress(bool withDistrict = true) {
    auto cache = USerDefalut::shareInstance();
    cache->setProvinceName(Value("浙江"));
    cache->setProvinceId(Value("33"));
    cache->setCityName(Value("杭州"));
    cache->setCityId(Value("3301"));
    cache->setDistrictName(withDistrict ? Value("西湖区") : Value());
    cache->setDistrictId(Value("330106"));
    cache->setDetailAddress(Value("文三路90号"));
}

class ReceiverForm : public test::ApplyRoadTest {
  protected:
    // The form as a member reaches it; for a bid, 20 beans typed on the bid
    // screen and 确认出价.
    std::shared_ptr<ReceiverInfoViewController> open(bool auction = false) {
        if (!auction) return openApplyForm();
        navigation->popToViewController(detail.get(), false);
        driver->settle();
        return openFromBid();
    }
    std::shared_ptr<ReceiverInfoViewController> openFromBid() {
        auto auctioned = DonationModel::init();
        auctioned->itemLocalID = share->itemLocalID;
        auctioned->title = share->title;
        auto form = formFromBid(auctioned, "20");
        EXPECT_NE(form, nullptr);
        return form;
    }
    // A finger on the form's ✓.
    void confirm(ReceiverInfoViewController& form) { tapDone(form); }
    // 选择收件门店, then a finger on 文三路服务点, the one store the list finds nearby.
    void pickStoreFromList(ReceiverInfoViewController& form) {
        ApplyRoadTest::pickStoreFromList(form, "选择收件门店");
    }
    // A finger in the field, its text cleared and `text` typed with the drawn keys.
    void retype(View& field, const std::string& text) {
        ASSERT_TRUE(driver->tap(field).ok());
        ASSERT_TRUE(driving::clearText().ok());
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text));
        }
        driver->settle();
    }
};

TEST_F(ReceiverForm, TheDestinationMovesBetweenStoreAndAddress) {
    cacheAddress(false);
    EXPECT_EQ(open()->destination(), "none");  // one name missing
    navigation->popToViewController(detail.get(), false);

    cacheAddress();
    auto form = open();
    EXPECT_EQ(form->destination(), "address");
    EXPECT_EQ(form->otherAddressLbl->text(), "浙江杭州西湖区\n文三路90号");
    EXPECT_EQ(form->receiverNameTextField->text(), "小林");
    EXPECT_GT(form->storeAddressView->frame().origin.y, form->otherView->frame().maxY());
    screenshot("receiver-address");

    pickStoreFromList(*form);
    EXPECT_EQ(form->destination(), "store");
    EXPECT_TRUE(driver->showsText(" 文三路服务点"));
    screenshot("receiver-store");

    // An address handed back empties the store field and removes its box.
    ASSERT_TRUE(driver->tap("填写收件地址").ok());
    waitUntil([&] { return std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController()) != nullptr; });
    confirmAddressOnTop("解放北路988号");
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->destination(), "address");
    EXPECT_EQ(form->otherAddressLbl->text(), "广东广州\n解放北路988号");
    EXPECT_EQ(form->selectedStoreDetailInfoView->superview(), nullptr);
    EXPECT_EQ(USerDefalut::shareInstance()->cityId(), Value("4401"));
}

TEST_F(ReceiverForm, ChecksStopBeforeSending) {
    auto form = open();
    pickStoreFromList(*form);
    retype(*form->receiverNameTextField, "");
    confirm(*form);
    ASSERT_FALSE(Toast::toastsOn(*form->view()).empty());
    EXPECT_EQ(Toast::toastsOn(*form->view()).back()->text(), "请填写收件人姓名");
    retype(*form->receiverNameTextField, "小林");
    retype(*form->phoneTextField, "1380000000");
    confirm(*form);
    EXPECT_EQ(Toast::toastsOn(*form->view()).back()->text(), "请输入正确的手机号");
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::ApplyForShare).empty());
}

TEST_F(ReceiverForm, SuccessWithRewardsReturnsAfterTwoSecondsAndWithoutAtOnce) {
    struct Case {
        const char* name;
        Value res;
        bool rewarded;
    };
    const Case cases[] = {
        {"rewards", Value::dictionary({{"actionProps", Value::array({Value::dictionary(
                                                             {{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}}),
         true},
        {"none", Value::dictionary(), false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        cacheAddress();
        auto form = open();
        // The answer goes only once the confirm's animations have settled on the
        // manual clock, so the pop's delay counts from the answer's arrival.
        auto gate = holdNextAnswer(ApiType::ApplyForShare, ScriptedAnswer::envelope(c.res));
        confirm(*form);
        const double answered = landHeld(*gate, ApiType::ApplyForShare, ++sent);
        ASSERT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), sent) << c.name;
        const auto request = api.requestsOfType(ApiType::ApplyForShare).back();
        EXPECT_EQ(request.field("cityId"), "3301") << c.name;
        EXPECT_EQ(request.field("name"), "小林") << c.name;
        if (c.rewarded) {
            EXPECT_EQ(Toast::toastsOn(*form->view()).back()->text(), "申请成功\n活跃度:+2");
            advanceTo(answered + ReceiverInfoViewController::kPopDelay - 0.1);
            EXPECT_EQ(navigation->topViewController(), form) << c.name;
            advanceTo(answered + ReceiverInfoViewController::kPopDelay);
        } else {
            driver->settle();
            EXPECT_TRUE(driver->showsText("申请九成新儿童自行车")) << c.name;
            ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        }
        driver->settle();
        EXPECT_EQ(navigation->topViewController(), detail) << c.name;
        EXPECT_EQ(detail->refreshCount(), static_cast<int>(sent)) << c.name;
        // The address path clears the address it applied with.
        EXPECT_TRUE(USerDefalut::shareInstance()->cityId().isNil()) << c.name;
        EXPECT_EQ(USerDefalut::shareInstance()->receiveName(), Value("小林"));
    }
}

TEST_F(ReceiverForm, OnlyTheServicesOwnThousandLeadsToTheAppeal) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool appeal;
    };
    const Case cases[] = {
        {"service", ScriptedAnswer::envelope(Value::dictionary(), 1000, "账号异常，请申诉"), true},
        {"client", ScriptedAnswer::html(), false},
        {"other", ScriptedAnswer::envelope(Value::dictionary(), 7, "已申请过"), false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto form = open();
        pickStoreFromList(*form);
        form->requestModel->contactPhone = std::string("13800000000");
        // A number other than the one remembered: a failed apply must not keep it.
        ASSERT_TRUE(driver->tap(*form->phoneTextField).ok());
        ASSERT_TRUE(driving::clearText().ok());
        ASSERT_TRUE(test::tapKeys(*driver, "13911112222"));
        driver->settle();
        api.answerOnce(ApiType::ApplyForShare, c.answer);
        confirm(*form);
        waitForRequests(ApiType::ApplyForShare, ++sent);
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        driver->settle();
        EXPECT_EQ(std::dynamic_pointer_cast<AppealViewController>(navigation->topViewController()) != nullptr, c.appeal)
            << c.name;
        EXPECT_EQ(form->phoneTextField->text(), "13911112222") << c.name;
        EXPECT_TRUE(USerDefalut::shareInstance()->phone() == Value("13800000000")) << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

TEST_F(ReceiverForm, ABidOnTheAddressPathOpensTheBidPageAndLeavingStopsTheReturn) {
    cacheAddress();
    auto form = open(true);
    api.answerOnce(ApiType::BidForShare, ScriptedAnswer::envelope());
    confirm(*form);
    waitForRequests(ApiType::BidForShare, 1);
    ASSERT_EQ(api.requestsOfType(ApiType::BidForShare).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::BidForShare)[0].field("auctionBean"), "20");
    EXPECT_NE(std::dynamic_pointer_cast<AuctionDonationViewController>(navigation->topViewController()), nullptr);
    navigation->popToViewController(detail.get(), false);

    // A rewarded application whose form the member leaves by its back
    // button before its return: the member stays on the reason screen.
    cacheAddress();
    auto left = open();
    api.answerOnce(ApiType::ApplyForShare, ScriptedAnswer::envelope(Value::dictionary(
        {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}})));
    confirm(*left);
    waitForRequests(ApiType::ApplyForShare, 1, false);
    backFrom(*left);
    const auto reason = navigation->topViewController();
    ASSERT_NE(std::dynamic_pointer_cast<ApplyReasonViewController>(reason), nullptr);
    driver->advance(3);
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), reason) << "the left form's return still ran";
}

TEST_F(ReceiverForm, AnIncompleteStoredAddressTipsOneSecondForABidAndLongerForAnApplication) {
    const std::string tip = "您填写的地址不完整请重新填写后再试！";
    for (const bool auction : {true, false}) {
        SCOPED_TRACE(auction ? "bid" : "application");
        cacheAddress();
        USerDefalut::shareInstance()->setCityName(Value());
        auto form = open(auction);
        const auto done = driving::rightBarControl(*form->navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
        driver->settle();
        ASSERT_TRUE(driver->showsText(tip));
        driver->advance(1.05);
        driver->settle();
        EXPECT_EQ(driver->showsText(tip), !auction) << "a bid's tip has gone after a second";
        driver->advance(0.6);
        driver->settle();
        EXPECT_FALSE(driver->showsText(tip));
        EXPECT_TRUE(api.requestsOfType(auction ? ApiType::BidForShare : ApiType::ApplyForShare).empty());
        navigation->popToViewController(detail.get(), false);
    }
}

TEST_F(ReceiverForm, RecentAddressesArePerMemberAndOthersAreKept) {
    ItemAddressModel a;
    a.provinceName = "浙江";
    a.cityName = "杭州";
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江杭州", "别人的地址")}));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    EXPECT_TRUE(RecentAddresses::entriesOfCurrentMember().empty());

    // The form's 填写收件地址: the member's book (empty here) replaces the
    // member's recent addresses first.
    auto form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(driver->tap("填写收件地址").ok());
    waitForRequests(ApiType::AddressList, 1);
    auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    pickRegionByFinger({"浙江", "杭州"}, true);
    // Only spaces and line breaks are no detail.
    retype(*screen->detailTextView, " \n ");
    tapDone(*screen);
    EXPECT_TRUE(RecentAddresses::entriesOfCurrentMember().empty());
    EXPECT_EQ(navigation->topViewController(), screen);
    retype(*screen->detailTextView, "文三路90号");
    tapDone(*screen);
    waitUntil([&] { return navigation->topViewController() == form; });
    EXPECT_NE(test::readOn(*driver, *form->otherAddressLbl).find("文三路90号"), std::string::npos);
    ASSERT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 1u);
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 1u);
    EXPECT_EQ(RecentAddresses::entriesOfCurrentMember()[0]["DetailTextView"], Value("别人的地址"));
    // The picked row is the member's own.
    RecentAddresses::setPickedRow(ReceiverAddressViewController::kPickedRowList, 3);
    UserModel::sharedUser()->setUserId(std::string("10001"));
    EXPECT_FALSE(RecentAddresses::pickedRow(ReceiverAddressViewController::kPickedRowList));
}

}  // namespace
}  // namespace kv

#include "Addresses/StoreInfoModel.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "device/Location.h"
#include "ui/MarkupLabel.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace kv {
namespace {

// "收件方式说明" pops the explanation up over a grey page; a touch on the
// page shrinks it away.
TEST_F(ReceiverForm, TheExplanationPopsUpAndATouchOnThePageHidesIt) {
    auto form = open();
    ASSERT_TRUE(driver->tap("收件方式说明").ok());
    driver->advance(ReceiverInfoViewController::kPopDuration + 0.1);
    driver->settle();
    ASSERT_NE(form->STAlertView->superview(), nullptr);
    ASSERT_NE(form->view()->viewWithTag(ReceiverInfoViewController::kDimViewTag), nullptr);
    EXPECT_TRUE(driver->showsText("收件方式说明"));
    EXPECT_EQ(form->STAlertView->center(), form->view()->bounds().center());
    screenshot("receiver-explanation");

    // The touch on the page lands where the keys would lie: none are up.
    ASSERT_FALSE(Keyboard::shared()->isVisible());
    ASSERT_TRUE(driver->tapAt({40, 500}).ok());
    EXPECT_EQ(form->view()->viewWithTag(ReceiverInfoViewController::kDimViewTag), nullptr);
    driver->advance(ReceiverInfoViewController::kPopDuration + 0.1);
    driver->settle();
    EXPECT_EQ(form->STAlertView->superview(), nullptr);
    // The form works on: the name field takes a finger.
    ASSERT_TRUE(driver->tap(*form->receiverNameTextField).ok());
    EXPECT_TRUE(form->receiverNameTextField->isFirstResponder());
}

// A store picked from the list heads the page in its framed box (a 16-point
// heading, then address, phone and hours); editing the receiver then lifts
// the receiver block above the keyboard.
TEST_F(ReceiverForm, APickedStoreHeadsThePageAndEditingLiftsTheReceiver) {
    offerNearbyStore(store());
    auto form = open();
    ASSERT_TRUE(driver->tap("选择收件门店").ok());
    waitForRequests(ApiType::NearbyStores, 1);
    ASSERT_TRUE(driver->tapAt({160, 64 + 40 + 50}).ok());
    waitUntil([&] { return navigation->topViewController() == form && !form->presentedViewController(); });
    ASSERT_EQ(form->destination(), "store");
    ASSERT_NE(form->selectedStoreDetailLabel, nullptr);
    EXPECT_NE(form->selectedStoreDetailLabel->text().find("<font size=16 color=gray>详细信息"), std::string::npos);
    EXPECT_EQ(form->selectedStoreDetailLabel->plainText(),
              "详细信息\n地址：文三路90号\n电话：0571-88880001\n服务时间：08:00-20:00\n");
    const Rect box = form->selectedStoreDetailInfoView->convertRectTo(form->selectedStoreDetailInfoView->bounds(),
                                                                       form->scrollview.get());
    EXPECT_EQ(box.minY(), 71);
    EXPECT_EQ(form->receiView->frame().minY(), ReceiverInfoViewController::kStoreReceiverTop);
    screenshot("receiver-store-picked");

    ASSERT_TRUE(driver->tap(*form->receiverNameTextField).ok());
    driver->advance(0.5);
    driver->settle();
    EXPECT_EQ(form->scrollview->contentOffset().y, 160);
    screenshot("receiver-store-editing");
}

// Presented as the first screen of its own navigation, the form can be cancelled.
TEST_F(ReceiverForm, PresentedOnItsOwnItCanBeCancelled) {
    auto request = RequestModel::init();
    request->title = share->title;
    auto form = ReceiverInfoViewController::initWithNibName(request);
    auto wrapped = CustomedNavigationBarViewController::initWithRootViewController(form);
    detail->presentViewController(wrapped, false);
    driver->settle();
    ASSERT_TRUE(driver->tap("取消").ok());
    driver->settle();
    EXPECT_EQ(detail->presentedViewController(), nullptr);
}

// The member's book: 小林's default in 杭州 and 林妈妈's address in 广州.
Value bookEntry(const char* id, const char* name, bool isDefault, const char* provinceId, const char* province,
                const char* cityId, const char* city, const char* districtId, const char* district,
                const char* detailLine) {
    return Value::dictionary(
        {{"id", id}, {"realName", name}, {"phone", "13800000000"}, {"flag", isDefault ? "1" : "0"},
         {"detailAddress", Value::dictionary({{"provinceId", provinceId}, {"provinceName", province}, {"cityId", cityId},
                                              {"cityName", city}, {"districtId", districtId},
                                              {"districtName", district}, {"address", detailLine}})}});
}
constexpr const char* kDefaultDetail = "文三路90号东部软件园1号楼";
constexpr const char* kMotherDetail = "解放北路988号越秀公园东门";

// What the member did before the form in hand: nothing, 林妈妈's row picked
// and confirmed on this form's 填写收件地址, or on an earlier form that was
// left (this form then opens showing it), or on an earlier form whose
// application went through (which clears it).
enum class Before { Nothing, ConfirmedHere, ConfirmedOnALeftForm, AppliedWithIt };
// How a member goes over the receiver form before ✓: what came before, and
// on the last visit of 填写收件地址 the row picked before going back (none:
// opened and left at once).
struct ReceiverRoad {
    const char* name;
    Before before;
    const char* pickedThenBack;
    bool showsMother() const { return before == Before::ConfirmedHere || before == Before::ConfirmedOnALeftForm; }
};
void PrintTo(const ReceiverRoad& road, std::ostream* out) { *out << road.name; }

class ReceiverRoads : public ReceiverForm, public ::testing::WithParamInterface<ReceiverRoad> {
  protected:
    void SetUp() override {
        ReceiverForm::SetUp();
        api.answer(ApiType::AddressList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"count", "2"},
                        {"uaInfos", Value::array({bookEntry("1", "小林", true, "33", "浙江", "3301", "杭州", "330106",
                                                            "西湖区", kDefaultDetail),
                                                  bookEntry("2", "林妈妈", false, "44", "广东", "4401", "广州",
                                                            "440104", "越秀区", kMotherDetail)})}})));
    }
    // 填写收件地址 tapped: the receiver-address screen with the book's rows.
    std::shared_ptr<ReceiverAddressViewController> openAddressScreen() {
        const std::size_t asked = api.requestsOfType(ApiType::AddressList).size();
        EXPECT_TRUE(driver->tap("填写收件地址").ok());
        waitForRequests(ApiType::AddressList, asked + 1);
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        EXPECT_NE(screen, nullptr);
        EXPECT_NE(driver->waitForTouchable(kMotherDetail), nullptr);
        return screen;
    }
    // On the form: 填写收件地址, a finger on 林妈妈's row, ✓.
    void confirmMother(ReceiverInfoViewController& form) {
        auto screen = openAddressScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(driver->tap(kMotherDetail).ok());
        driver->settle();
        tapBarDone(*screen);
        waitUntil([&] { return navigation->topViewController().get() == &form; });
    }
};

// Whatever the address screen's book load or a pick left behind, ✓ sends
// the address the form shows, and a form that shows none sends nothing.
TEST_P(ReceiverRoads, DoneSendsTheAddressTheFormShows) {
    const ReceiverRoad& road = GetParam();
    std::size_t applied = 0;
    if (road.before == Before::ConfirmedOnALeftForm || road.before == Before::AppliedWithIt) {
        auto earlier = open();
        ASSERT_NE(earlier, nullptr);
        confirmMother(*earlier);
        if (road.before == Before::AppliedWithIt) {
            api.answerOnce(ApiType::ApplyForShare, ScriptedAnswer::envelope(Value::dictionary()));
            tapBarDone(*earlier);
            waitForRequests(ApiType::ApplyForShare, ++applied);
            ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
            driver->settle();
            ASSERT_EQ(navigation->topViewController(), detail);
        } else {
            backFrom(*earlier);
        }
    }
    auto form = open();
    ASSERT_NE(form, nullptr);
    if (road.before == Before::ConfirmedHere) confirmMother(*form);
    auto screen = openAddressScreen();
    ASSERT_NE(screen, nullptr);
    if (road.pickedThenBack) {
        ASSERT_TRUE(driver->tap(road.pickedThenBack).ok());
        driver->settle();
    }
    backFrom(*screen);
    ASSERT_EQ(navigation->topViewController(), form);
    screenshot(std::string("receiver-road-") + road.name);
    const auto reads = [&](std::string_view part) {
        for (const std::string& text : driver->readTexts())
            if (text.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_EQ(reads(kMotherDetail), road.showsMother());
    EXPECT_FALSE(reads(kDefaultDetail));

    api.answerOnce(ApiType::ApplyForShare, ScriptedAnswer::envelope(Value::dictionary()));
    driver->markTips();
    tapBarDone(*form);
    if (!road.showsMother()) {
        driver->advance(0.3);
        driver->settle();
        EXPECT_TRUE(driver->sawTip(RequestModel::kApplyAddressTip));
        EXPECT_TRUE(kv::test::waitForAnswers());
        EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), applied);
        return;
    }
    waitForRequests(ApiType::ApplyForShare, applied + 1);
    ASSERT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), applied + 1);
    const auto sent = api.requestsOfType(ApiType::ApplyForShare).back();
    const std::pair<const char*, const char*> fields[] = {
        {"provinceId", "44"}, {"provinceName", "广东"},  {"cityId", "4401"},        {"cityName", "广州"},
        {"districtId", "440104"}, {"districtName", "越秀区"}, {"address", kMotherDetail}};
    for (const auto& [name, value] : fields) EXPECT_EQ(sent.field(name), std::string(value)) << name;
}

const ReceiverRoad kReceiverRoads[] = {
    {"ShownThenOpenedAndLeft", Before::ConfirmedHere, nullptr},
    {"ShownThenAnotherRowPickedAndLeft", Before::ConfirmedHere, kDefaultDetail},
    {"RememberedThenOpenedAndLeft", Before::ConfirmedOnALeftForm, nullptr},
    {"RememberedThenAnotherRowPickedAndLeft", Before::ConfirmedOnALeftForm, kDefaultDetail},
    {"NoneThenOpenedAndLeft", Before::Nothing, nullptr},
    {"NoneThenARowPickedAndLeft", Before::Nothing, kMotherDetail},
    {"AppliedThenOpenedAndLeft", Before::AppliedWithIt, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Roads, ReceiverRoads, ::testing::ValuesIn(kReceiverRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// A recent address picked from the book brings its receiver: the next form
// names the one whose phone and address it shows, even when the pick was
// left without confirming. The row's name is written with its phone and
// address on purpose: without it the next form would pair the default
// member's name with another person's phone and address.
TEST_F(ReceiverForm, APickedRecentAddressBringsItsReceiver) {
    const auto entry = [](const char* id, const char* name, const char* phone, bool isDefault, const char* detail) {
        return Value::dictionary(
            {{"id", id}, {"realName", name}, {"phone", phone}, {"flag", isDefault ? "1" : "0"},
             {"detailAddress",
              Value::dictionary({{"provinceId", "44"}, {"provinceName", "广东"}, {"cityId", "4401"},
                                 {"cityName", "广州"}, {"districtId", "440104"}, {"districtName", "越秀区"},
                                 {"address", detail}})}});
    };
    api.answer(ApiType::AddressList,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"count", "2"},
                    {"uaInfos", Value::array({entry("1", "小林", "13800000000", true, "环市东路1号"),
                                              entry("2", "林妈妈", "13800000005", false, "解放北路988号")})}})));
    // As the login leaves them: the default entry's receiver.
    USerDefalut::shareInstance()->setReceiveName(Value("小林"));
    USerDefalut::shareInstance()->setPhone(Value("13800000000"));
    auto form = open();
    ASSERT_TRUE(driver->tap("填写收件地址").ok());
    waitForRequests(ApiType::AddressList, 1);
    ASSERT_NE(driver->waitForTouchable("解放北路988号"), nullptr);
    ASSERT_TRUE(driver->tap("解放北路988号").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*navigation->navigationBar()->backButton()).ok());
    driver->advance(0.5);
    driver->settle();
    ASSERT_EQ(navigation->topViewController(), form);
    navigation->popViewControllerAnimated(false);
    driver->settle();

    auto again = open();
    screenshot("receiver-form-after-recent-pick");
    EXPECT_EQ(again->phoneTextField->text(), "13800000005");
    EXPECT_EQ(again->receiverNameTextField->text(), "林妈妈");
    EXPECT_NE(again->otherAddressLbl->text().find("解放北路988号"), std::string::npos);
}

// A text cut to its box: read whole off the screen, valid UTF-8, each line
// the start of `full`'s line in whole characters then "…" where it is cut.
void expectCutInWholeCharacters(const std::string& shown, const std::vector<std::string>& fulls,
                                const std::string& where) {
    EXPECT_TRUE(isValidUtf8(shown)) << where << ": " << shown;
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
        const auto at = shown.find('\n', from);
        lines.push_back(shown.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    std::size_t cuts = 0;
    for (const std::string& full : fulls) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return !l.empty() && full.rfind(l.substr(0, std::min(l.size(), std::size_t{6})), 0) == 0;
        });
        ASSERT_NE(line, lines.end()) << where << ": no line starts " << full << " in " << shown;
        if (*line == full) continue;
        ++cuts;
        const std::string ellipsis = "…";
        ASSERT_GE(line->size(), ellipsis.size()) << where << ": " << *line;
        EXPECT_EQ(line->substr(line->size() - ellipsis.size()), ellipsis) << where << ": " << *line;
        const std::string kept = line->substr(0, line->size() - ellipsis.size());
        EXPECT_GE(utf16Length(kept), 4u) << where << ": " << *line;
        EXPECT_EQ(full.rfind(kept, 0), 0u) << where << ": " << *line << " is not the start of " << full;
    }
    EXPECT_GT(cuts, 0u) << where << ": " << shown;
}

// Long store texts from the store list and a long detail typed on an
// earlier form stay inside their boxes as drawn, each line cut with "…" on
// whole characters, none lost: the receiver form's store box and store
// field, the apply form's store box, and the receiver form's two-line address.
TEST_F(ReceiverForm, LongStoreTextsAndDetailsStayInsideTheirBoxes) {
    const std::string longName = "文三路与学院路交叉口西北角数码城一楼东侧便民综合服务点";
    const std::string longHours = "周一至周五08:00-20:00，周六周日09:00-18:00，法定节假日另行通知";
    const std::string longAddress = "浙江省杭州市西湖区文三路与学院路交叉口西北角颐高数码城一楼东侧第三个门面进门左手边";
    Value picked = store();
    picked.set("store_name", longName);
    picked.set("service_time", longHours);
    Value where = picked["detailAddress"];
    where.set("address", longAddress);
    picked.set("detailAddress", where);
    offerNearbyStore(picked);
    // The store box as drawn: every line read off the screen, cut whole, and
    // the laid-out text no taller than the box it is drawn in.
    const auto staysInside = [&](const MarkupLabel& box, const std::string& name) {
        EXPECT_LE(box.optimumSize().height, box.bounds().height()) << name;
        const std::string shown = test::readOn(*driver, box);
        expectCutInWholeCharacters(shown,
                                   {"地址：" + longAddress, "电话：0571-88880001", "服务时间：" + longHours}, name);
        std::size_t cuts = 0;
        for (auto at = shown.find("…"); at != std::string::npos; at = shown.find("…", at + 1)) ++cuts;
        EXPECT_EQ(cuts, 2u) << name << ": " << shown;
    };

    // The receiver form: 选择收件门店 and a finger on the list's one store.
    auto form = open();
    ASSERT_TRUE(driver->tap("选择收件门店").ok());
    pickTheStore(*form);
    ASSERT_EQ(form->destination(), "store");
    ASSERT_NE(form->selectedStoreDetailLabel, nullptr);
    staysInside(*form->selectedStoreDetailLabel, "receiver form");
    const std::string name = test::readOn(*driver, *form->doorNoTextFeild);
    expectCutInWholeCharacters(name.substr(name.find_first_not_of(' ')), {longName}, "store field");
    EXPECT_LE(measureText(name, form->doorNoTextFeild->font()).width,
              form->doorNoTextFeild->textRectForBounds(form->doorNoTextFeild->bounds()).width())
        << name;
    screenshot("receiver-store-long-texts");
    navigation->popToViewController(detail.get(), false);
    driver->settle();

    // The apply form, as the offers to the member's request open it: 接受 on
    // an offer, then 选择收件的门店 and the same store.
    api.answer(ApiType::RequestOffers,
               ScriptedAnswer::envelope(Value::array({Value::dictionary(
                   {{"id", "2102"}, {"title", "上网本"}, {"state", "5"}, {"story", "小巧轻便"},
                    {"createTm", "20241203140000000"}, {"isFaceToFaceShareInHelpList", 0}})})));
    auto request = RequestModel::init();
    request->itemLocalID = std::string("3001");
    request->title = "想要一台上网本";
    request->itemOwner->setUserId(std::string("10001"));
    navigation->pushViewController(ApplyingUserListViewController::initWithItemModel(request), false);
    ASSERT_NE(driver->waitForTouchable("接受"), nullptr);
    ASSERT_TRUE(driver->tap("接受").ok());
    waitUntil([&] {
        return std::dynamic_pointer_cast<AddressForApplyingViewController>(navigation->topViewController()) != nullptr;
    });
    auto apply = std::dynamic_pointer_cast<AddressForApplyingViewController>(navigation->topViewController());
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(driver->tap("选择收件的门店").ok());
    pickTheStore(*apply);
    driver->settle();
    ASSERT_NE(apply->selectedStoreDetailInfoView, nullptr);
    staysInside(*apply->selectedStoreDetailInfoView, "apply form");
    screenshot("apply-store-long-texts");
    navigation->popToViewController(detail.get(), false);
    driver->settle();

    // A detail of 38 characters typed on an earlier form's 填写收件地址 with
    // 浙江 杭州 西湖区 picked; that form left, the next opens with it: region
    // and detail one drawn line each.
    const std::string longDetail = "文三路与学院路交叉口西北角颐高数码城一楼东侧第三个门面进门左手边的小区里三幢";
    auto earlier = open();
    ASSERT_NE(earlier, nullptr);
    ASSERT_TRUE(driver->tap("填写收件地址").ok());
    waitUntil([&] {
        return std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController()) != nullptr;
    });
    auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    pickRegionByFinger({"浙江", "杭州", "西湖区"}, false);
    typeDetailByFinger(longDetail);
    tapBarDone(*screen);
    waitUntil([&] { return navigation->topViewController() == earlier; });
    ASSERT_EQ(navigation->topViewController(), earlier) << "the ✓ handed no address back";
    backFrom(*earlier);
    ASSERT_NE(navigation->topViewController(), earlier);

    auto again = open();
    ASSERT_NE(again, nullptr);
    const Label& label = *again->otherAddressLbl;
    const std::string shown = test::readOn(*driver, label);
    ASSERT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "浙江杭州西湖区");
    expectCutInWholeCharacters(shown, {"浙江杭州西湖区", longDetail}, "address");
    // Drawn as read: laid out in the label's box, nothing more is left out.
    TextStyle style = label.effectiveStyle(label.bounds().width());
    const TextFrame drawn = layoutText(label.attributedText(), style, label.bounds().size);
    EXPECT_FALSE(drawn.truncated) << shown;
    EXPECT_EQ(drawn.lineCount, 2) << shown;
    screenshot("receiver-form-long-detail");
}

}  // namespace
}  // namespace kv
