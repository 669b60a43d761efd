// The address forms under a finger that types and then ends its typing the
// form's way: a tap on the page beside the fields, or a one-line field's
// return (the area filter's search: a touch on its results, or Search), the
// key past a detail's 40 letters or a phone's bad eleventh digit, or an
// editor's confirm button. Afterwards the keyboard is down, the control it lay over takes a
// finger and no field has a letter more (a tap that lands on the keys types
// one). One row a form, each reached the way a member gets there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/TypingEnds.h"
#include "Activities/CalendarApplication.h"
#include "Activities/OrganizeModel.h"
#include "Addresses/AddressForApplyingViewController.h"
#include "Addresses/DIYShareAddressVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/DirectionTableViewController.h"
#include "Addresses/DonationAddressViewController.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/SenderInfoViewController.h"
#include "Addresses/StoreAddressEditViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Home/HomeViewController.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Personal/WaitForSendDonationCellTableViewCell.h"
#include "Personal/WaitSendViewController.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "addresses_support.h"
#include "foundation/Json.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

Value bookEntry(const std::string& id, const char* detail) {
    return Value::dictionary({{"id", id},
                              {"realName", "小林"},
                              {"phone", "13800000000"},
                              {"flag", "0"},
                              {"detailAddress", Value::dictionary({{"provinceId", "33"},
                                                                   {"provinceName", "浙江"},
                                                                   {"cityId", "3301"},
                                                                   {"cityName", "杭州"},
                                                                   {"districtId", "330106"},
                                                                   {"districtName", "西湖区"},
                                                                   {"address", detail}})}});
}

// Two shares given away and still to ship, the second with its waybill.
ScriptedAnswer toShip() {
    return ScriptedAnswer::envelope(parseJSON(R"([
      {"id":"2011","waybill":"","title":"电饭煲","updateTm":"20240302100000000",
       "userInfo":{"userid":"10003","true_name":"王芳"},
       "detailInfo":{"id":"9011","realName":"王芳","phone":"13800000003","detailAddress":{"provinceName":"浙江","cityName":"杭州","address":"文三路90号"}}},
      {"id":"2019","waybill":"368512794023","title":"绘本","updateTm":"20240303100000000",
       "userInfo":{"userid":"10004","true_name":"小周"},
       "detailInfo":{"id":"9019","realName":"小周","phone":"13800000002","detailAddress":{"provinceName":"北京","cityName":"北京","address":"东长安街1号"}}}])")
                                        .value());
}

ScriptedAnswer book() {
    Value list = Value::array();
    for (const Value& e :
         {bookEntry("1", "文三路90号"), bookEntry("2", "学院路28号"), bookEntry("3", "天目山路12号")})
        list.append(e);
    return ScriptedAnswer::envelope(Value::dictionary({{"count", "3"}, {"uaInfos", list}}));
}

// The middle of the first of `texts` drawn above the keyboard (a caption on
// the page's background), in window points.
std::function<Point(Driver&)> besideAt(std::vector<std::string> texts, Point otherwise) {
    return [texts, otherwise](Driver& driver) {
        for (const std::string& text : texts) {
            auto view = driver.findByText(text);
            if (!view || !driver.isVisible(*view)) continue;
            const Rect r = view->superview()->convertRectTo(view->frame(), nullptr);
            if (r.midY() > 64 && r.midY() < 352 - 10) return Point{r.midX(), r.midY()};
        }
        return otherwise;
    };
}

std::function<std::shared_ptr<View>(Driver&)> byText(std::string text) {
    return [text](Driver& driver) { return driver.findByText(text); };
}

// The list row that shows `text`.
std::function<std::shared_ptr<View>(Driver&)> rowWith(std::string text) {
    return [text](Driver& driver) -> std::shared_ptr<View> {
        auto label = driver.findByText(text);
        View* v = label.get();
        while (v && !dynamic_cast<TableViewCell*>(v)) v = v->superview();
        return v ? v->shared_from_this() : nullptr;
    };
}

// The middle of the drawn key `title`: the key a member taps next.
std::function<Point(Driver&)> drawnKeyAt(std::string title) {
    return [title](Driver&) {
        auto key = test::drawnKey(title);
        return key ? key->superview()->convertPointTo(key->center(), nullptr) : Point{};
    };
}

// `under`, once the tip `text` was seen since the row's start.
std::function<std::shared_ptr<View>(Driver&)> afterTip(std::string text,
                                                       std::function<std::shared_ptr<View>(Driver&)> under) {
    return [text, under](Driver& driver) {
        EXPECT_TRUE(driver.sawTip(text)) << "no tip \"" << text << "\"";
        return under(driver);
    };
}

// As many letters as a detail address holds.
const std::string kFortyLetters = "wensanlu" "wensanlu" "wensanlu" "wensanlu" "wensanlu";

class AddressTypingEnds : public test::ReceiverFormsTest, public ::testing::WithParamInterface<std::string> {
  protected:
    void TearDown() override {
        // The recent addresses a row laid down go with it.
        RecentAddresses::saveEntriesOfCurrentMember({});
        ReceiverFormsTest::TearDown();
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // The field of the form on top, by the form's class.
    template <class Screen>
    std::function<std::shared_ptr<View>(Driver&)> fieldOf(std::shared_ptr<TextField> Screen::*member) {
        return [this, member](Driver&) -> std::shared_ptr<View> {
            auto screen = top<Screen>();
            return screen ? (*screen).*member : nullptr;
        };
    }
    template <class Screen>
    std::function<std::shared_ptr<View>(Driver&)> senderName() {
        return [this](Driver&) -> std::shared_ptr<View> {
            auto screen = top<Screen>();
            return screen && screen->addressViewController ? screen->addressViewController->addressReceiveName
                                                           : nullptr;
        };
    }
    // The ship screen of a share not yet ordered, with its waybill field.
    void openShipScreen() {
        api.answerOnce(ApiType::DeliveryData, ScriptedAnswer::envelope(test::deliveryRecord("0")));
        auto ship = DeliverGoodsViewController::init();
        ship->setShareId("2011");
        ship->setApplyId("9011");
        navigation->pushViewController(ship, false);
        driver->settle();
        waitForRequests(ApiType::DeliveryData, 1, false);
    }
    // The courier booking, by "一键快递下单" on the ship screen.
    void openCourierBooking() {
        openShipScreen();
        ASSERT_TRUE(driver->tap("一键快递下单").ok());
        driver->settle();
        ASSERT_NE(top<ExpressInfoViewController>(), nullptr);
    }
    void openOrganisationCourier() {
        auto form = OrganizationExpressInfoVC::init();
        form->setDonationModel(DonationModel::init());
        form->organizeModel = OrganizeModel::init();
        navigation->pushViewController(form, false);
    }
    void openApplyForm() {
        auto request = RequestModel::init();
        request->title = share->title;
        request->whoPays = std::string("1");
        request->belongToDonation = share;
        navigation->pushViewController(AddressForApplyingViewController::initWithRequestModel(request),
                                       false);
    }
    // The receiver form after the apply reason's 下一步.
    void reachReceiverForm() {
        auto form = formAfterReason<ReceiverInfoViewController>(
            ApplyReasonViewController::initWithDonationItem(share), "xuexi");
        ASSERT_NE(form, nullptr);
    }
    void reachTemplateForm() {
        auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
        reason->shareId = "2003";
        reason->templateId = "7001";
        reason->reqPutUrl = "http://x/diy.html";
        ASSERT_NE(formAfterReason<DIYShareReceiverInfoVC>(reason, "weijin"), nullptr);
    }
    // 填写收件地址 on the form that is up: the receiver-address screen with the
    // book's three addresses, or the template one with the same three as the
    // recent addresses the member used.
    void tapToTheAddressScreen(bool loadsBook = true) {
        if (loadsBook) {
            api.answer(ApiType::AddressList, book());
        } else {
            Array recent;
            for (const char* detail : {"文三路90号", "学院路28号", "天目山路12号"})
                recent.push_back(
                    RecentAddresses::entryFor(*test::courierAddress(), " 浙江杭州西湖区", detail));
            ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember(recent));
        }
        ASSERT_TRUE(driver->tap("填写收件地址").ok());
        if (loadsBook) waitForRequests(ApiType::AddressList, 1);
        waitUntil([&] { return driver->findByText("学院路28号") != nullptr; });
    }
    void reachBookAddForm() {
        api.answer(
            ApiType::AddressList,
            ScriptedAnswer::envelope(Value::dictionary({{"count", "0"}, {"uaInfos", Value::array()}})));
        navigation->pushViewController(DirectionTableViewController::init(), false);
        waitForRequests(ApiType::AddressList, 1);
        ASSERT_TRUE(driver->tap("立即添加").ok());
        driver->settle();
    }

    // The edit form of the book's first entry, by its 编辑 on the list.
    void reachBookEditForm() {
        api.answer(ApiType::AddressList, book());
        navigation->pushViewController(DirectionTableViewController::init(), false);
        waitForRequests(ApiType::AddressList, 1);
        waitUntil([&] { return driver->findByText("编辑") != nullptr; });
        ASSERT_TRUE(driver->tap("编辑").ok());
        driver->settle();
        ASSERT_NE(top<EditDirectionViewController>(), nullptr);
    }
    // The detail address of the book form on top, add or edit.
    std::function<std::shared_ptr<View>(Driver&)> bookDetail() {
        return [this](Driver&) -> std::shared_ptr<View> {
            auto form = top<DirectionFormViewController>();
            return form ? form->detailTextView : nullptr;
        };
    }

    // The area filter's picker, by the home list's area button.
    void openCityPicker() {
        if (!session) session = CFactoryClass::init();  // the session cache the home list writes
        home = std::make_shared<HomeViewController>();
        navigation->pushViewController(home, false);
        home->searchEareTitleView();
        driver->settle();
        ASSERT_TRUE(driver->tap(*home->areaButton).ok());
        driver->advance(1);
        driver->settle();
        ASSERT_NE(cityPicker(), nullptr);
    }
    std::shared_ptr<DonationAddressViewController> cityPicker() const {
        auto stack = home ? std::dynamic_pointer_cast<NavigationController>(home->presentedViewController()) : nullptr;
        return stack ? std::dynamic_pointer_cast<DonationAddressViewController>(stack->viewControllers().front()) : nullptr;
    }
    std::shared_ptr<CFactoryClass> session;
    std::shared_ptr<HomeViewController> home;

    // The hand-over screen's 待发货 page and the to-ship list, each with the two rows.
    void openHandOverToShip() {
        api.answer(ApiType::HandOverList, toShip());
        auto screen = myShareAndRelatedControllerViewController::init();
        screen->setViewType(1);
        navigation->pushViewController(screen, false);
        waitForRequests(ApiType::HandOverList, 1);
        waitUntil([&] { return screen->_sendDataArr.size() == 2; });
    }
    void openToShipList() {
        api.answer(ApiType::HandOverList, toShip());
        auto screen = WaitSendViewController::init();
        navigation->pushViewController(screen, false);
        waitForRequests(ApiType::HandOverList, 1);
        waitUntil([&] { return screen->_listArray.size() == 2; });
    }
    // The waybill field of the row at `index` on the screen on top.
    std::function<std::shared_ptr<View>(Driver&)> handOverWaybill(long index) {
        return [this, index](Driver&) -> std::shared_ptr<View> {
            auto screen = top<myShareAndRelatedControllerViewController>();
            auto cell = screen ? std::dynamic_pointer_cast<WaitForSendDonationCellTableViewCell>(
                                     screen->_mineTableView->cellForRow(IndexPath::forRow(index, 0)))
                               : nullptr;
            return cell ? cell->waybillTextField : nullptr;
        };
    }
    std::function<std::shared_ptr<View>(Driver&)> toShipWaybill(long index) {
        return [this, index](Driver&) -> std::shared_ptr<View> {
            auto screen = top<WaitSendViewController>();
            auto cell = screen ? std::dynamic_pointer_cast<WaitSendTableViewCell>(
                                     screen->_waitSendTable->cellForRow(IndexPath::forRow(index, 0)))
                               : nullptr;
            return cell ? cell->billtextField : nullptr;
        };
    }

    std::vector<TypingEndRow> rows() {
        auto citySearch = [this](Driver&) -> std::shared_ptr<View> {
            auto picker = cityPicker();
            return picker ? picker->contactSearchBar->textField() : nullptr;
        };
        // The search stays with its results; 取消 is the finger's way back to the list.
        auto searchCancel = [this](Driver&) -> std::shared_ptr<View> {
            auto picker = cityPicker();
            if (!picker) return nullptr;
            EXPECT_TRUE(picker->searchResultDisplayVC->showsResults());
            return picker->contactSearchBar->cancelButton();
        };
        auto detailField = [](Driver& driver) -> std::shared_ptr<View> {
            return driver.findByClass("PlaceHolderTextView");
        };
        auto secondRecent = rowWith("学院路28号");
        // The address screen as the receiver form and the template form open it.
        auto toReceiverAddress = [this](Driver&) {
            reachReceiverForm();
            tapToTheAddressScreen();
        };
        auto toTemplateAddress = [this](Driver&) {
            reachTemplateForm();
            tapToTheAddressScreen(false);
        };
        // The key past a detail's 40 letters ends the typing: the 40 stay, told,
        // and `next` takes the next finger.
        auto pastFortyLetters = [this](std::string name, std::function<void(Driver&)> reach,
                                       std::function<std::shared_ptr<View>(Driver&)> field,
                                       std::function<std::shared_ptr<View>(Driver&)> next) {
            return TypingEndRow{std::move(name),
                                [this, reach](Driver& d) {
                                    reach(d);
                                    driver->markTips();
                                },
                                std::move(field),
                                kFortyLetters,
                                TypingEndWay::TouchAt,
                                {},
                                drawnKeyAt("a"),
                                "",
                                afterTip("请限制字符在40字以内", std::move(next))};
        };
        // A recent address's 编辑 on the template's address screen, and its detail.
        auto reachRecentEdit = [this](Driver&) {
            reachTemplateForm();
            tapToTheAddressScreen(false);
            ASSERT_TRUE(driver->tap("编辑").ok());
            driver->settle();
            ASSERT_NE(top<StoreAddressEditViewController>(), nullptr);
        };
        auto recentEditDetail = [this](Driver&) -> std::shared_ptr<View> {
            auto edit = top<StoreAddressEditViewController>();
            return edit ? edit->detailTextView : nullptr;
        };
        return {
            {"CourierBooking",
             [this](Driver&) { openCourierBooking(); },
             senderName<ExpressInfoViewController>(),
             "lin",
             TypingEndWay::TouchAt,
             {},
             besideAt({"寄件人"}, {40, 130}),
             "",
             byText("下单收件")},
            {"CourierBookingReturn",
             [this](Driver&) { openCourierBooking(); },
             senderName<ExpressInfoViewController>(),
             "lin",
             TypingEndWay::Return,
             {},
             {},
             "",
             byText("当面送出")},
            {"OrganisationCourier",
             [this](Driver&) { openOrganisationCourier(); },
             senderName<OrganizationExpressInfoVC>(),
             "lin",
             TypingEndWay::TouchAt,
             {},
             besideAt({"寄件人"}, {40, 130}),
             "",
             byText("当面送出")},
            {"ApplyForm",
             [this](Driver&) { openApplyForm(); },
             fieldOf(&AddressForApplyingViewController::receiverNameTextField),
             "lin",
             TypingEndWay::TouchAt,
             {160, 250},
             {},
             "",
             rowWith("选择收件的门店")},
            {"ReceiverAddress",
             toReceiverAddress,
             detailField,
             "wensan",
             TypingEndWay::TouchAt,
             {},
             besideAt({"最近使用的地址"}, {160, 64 + 167}),
             "",
             secondRecent},
            {"TemplateAddress",
             toTemplateAddress,
             detailField,
             "xueyuan",
             TypingEndWay::TouchAt,
             {},
             besideAt({"最近使用的地址"}, {160, 64 + 167}),
             "",
             secondRecent},
            pastFortyLetters("ReceiverAddressPastLimit", toReceiverAddress, detailField, secondRecent),
            pastFortyLetters("TemplateAddressPastLimit", toTemplateAddress, detailField, secondRecent),
            // The sender's detail on the courier booking, the same way.
            pastFortyLetters(
                "CourierSenderDetailPastLimit", [this](Driver&) { openCourierBooking(); },
                [this](Driver&) -> std::shared_ptr<View> {
                    auto screen = top<ExpressInfoViewController>();
                    return screen && screen->addressViewController ? screen->addressViewController->detailAddressTextView
                                                                   : nullptr;
                },
                byText("下单收件")),
            // The eleventh digit of a phone no mobile has ends the typing, told;
            // the field holds that digit too (not a stray one), so it is
            // checked here instead of as the kept text.
            {"CourierSenderBadPhone",
             [this](Driver&) {
                 openCourierBooking();
                 driver->markTips();
             },
             [this](Driver&) -> std::shared_ptr<View> {
                 auto screen = top<ExpressInfoViewController>();
                 return screen && screen->addressViewController ? screen->addressViewController->contactPhoneTextField
                                                                : nullptr;
             },
             "1234567890",
             TypingEndWay::TouchAt,
             {},
             drawnKeyAt("1"),
             "",
             afterTip("请输入正确的电话号码",
                      [this](Driver& driver) {
                          auto screen = top<ExpressInfoViewController>();
                          EXPECT_EQ(screen->addressViewController->contactPhoneTextField->text(), "12345678901");
                          return driver.findByText("当面送出");
                      }),
             {},
             false},
            // The district typed by hand: the picker's last row puts the
            // cursor into the sender's detail, which comes up above the keys;
            // a touch beside ends its typing.
            {"CourierSenderDistrictByHand",
             [this](Driver&) {
                 openCourierBooking();
                 auto sender = top<ExpressInfoViewController>()->addressViewController;
                 pickRegionByFingerFrom(*sender->selectAddressButton, {"广东", "广州"}, true);
                 driver->settle();
                 EXPECT_TRUE(sender->detailAddressTextView->isFirstResponder() && Keyboard::shared()->isVisible())
                     << "the detail takes the keys once the district is left to it";
             },
             [this](Driver&) -> std::shared_ptr<View> {
                 return top<ExpressInfoViewController>()->addressViewController->detailAddressTextView;
             },
             "abc",
             TypingEndWay::TouchAt,
             {},
             besideAt({"寄件人"}, {40, 130}),
             "",
             byText("下单收件")},
            {"ReceiverFormPhonePad",
             [this](Driver&) { reachReceiverForm(); },
             fieldOf(&ReceiverInfoViewController::phoneTextField),
             "139",
             TypingEndWay::TouchAt,
             {},
             besideAt({"手机号码"}, {160, 100}),
             "",
             byText("填写收件地址")},
            {"ReceiverFormNameReturn",
             [this](Driver&) { reachReceiverForm(); },
             fieldOf(&ReceiverInfoViewController::receiverNameTextField),
             "lin",
             TypingEndWay::Return,
             {},
             {},
             "",
             byText("选择收件门店")},
            // A recent address's 编辑: a touch beside its detail ends the typing.
            {"RecentAddressEdit",
             reachRecentEdit,
             recentEditDetail,
             "hao",
             TypingEndWay::TouchAt,
             {160, 300},
             {},
             "",
             [this](Driver&) -> std::shared_ptr<View> {
                 auto edit = top<StoreAddressEditViewController>();
                 return edit ? edit->distTextField : nullptr;
             }},
            // The confirm button ends the typing and closes the editor; the
            // recent addresses, under the keys, take the next finger.
            {"RecentAddressEditConfirm",
             reachRecentEdit,
             recentEditDetail,
             "hao",
             TypingEndWay::TouchAt,
             {},
             [this](Driver&) {
                 auto edit = top<StoreAddressEditViewController>();
                 const auto& items = edit->navigationItem()->rightBarButtonItems();
                 auto button = items.empty() ? nullptr : items.front()->customView();
                 return button ? button->superview()->convertPointTo(button->center(), nullptr) : Point{};
             },
             "",
             [this, secondRecent](Driver& driver) -> std::shared_ptr<View> {
                 EXPECT_NE(top<DIYShareAddressVC>(), nullptr) << "the editor closed";
                 return secondRecent(driver);
             },
             test::acts::until("the second recent address picked",
                               [this] {
                                   auto screen = top<DIYShareAddressVC>();
                                   return screen && screen->detailTextView->text() == "学院路28号";
                               })},
            // The waybill's digit pad has no return key: the clear cover over the
            // page ends the typing, and 确认单号 comes back from under the keys.
            {"ShipWaybillCover",
             [this](Driver&) { openShipScreen(); },
             [this](Driver&) -> std::shared_ptr<View> {
                 auto ship = top<DeliverGoodsViewController>();
                 return ship ? ship->waybillField : nullptr;
             },
             "123",
             TypingEndWay::TouchAt,
             {160, 90},
             {},
             "",
             byText("确认单号")},
            // The same digit pad on the hand-over screen's 待发货 page and on the
            // to-ship list: the clear cover over the screen ends the typing, and
            // the next row's waybill, under the keys, takes a finger.
            {"HandOverWaybillCover",
             [this](Driver&) { openHandOverToShip(); },
             handOverWaybill(0),
             "123",
             TypingEndWay::TouchAt,
             {160, 125},
             {},
             "",
             handOverWaybill(1),
             test::acts::focuses(handOverWaybill(1))},
            {"ToShipWaybillCover",
             [this](Driver&) { openToShipList(); },
             toShipWaybill(0),
             "123",
             TypingEndWay::TouchAt,
             {160, 90},
             {},
             "",
             toShipWaybill(1),
             test::acts::focuses(toShipWaybill(1))},
            // The last row's waybill, where the pad comes: the list brings it
            // up above the keys while its digits are typed, and back down when
            // they go, where the next tap finds it again.
            {"HandOverWaybillLastRowCover",
             [this](Driver&) { openHandOverToShip(); },
             handOverWaybill(1),
             "123",
             TypingEndWay::TouchAt,
             {160, 125},
             {},
             "",
             handOverWaybill(1),
             test::acts::focuses(handOverWaybill(1))},
            {"ToShipWaybillLastRowCover",
             [this](Driver&) { openToShipList(); },
             toShipWaybill(1),
             "123",
             TypingEndWay::TouchAt,
             {160, 90},
             {},
             "",
             toShipWaybill(1),
             test::acts::focuses(toShipWaybill(1))},
            {"AddressBookAddName",
             [this](Driver&) { reachBookAddForm(); },
             byText("请输入收件人姓名"),
             "lin",
             TypingEndWay::Return,
             {},
             {},
             "",
             byText("确定")},
            {"AddressBookAddPhone",
             [this](Driver&) { reachBookAddForm(); },
             byText("请输入手机号码"),
             "139",
             TypingEndWay::TouchAt,
             {},
             besideAt({"所在地区"}, {160, 300}),
             "",
             byText("确定")},
            // The detail address ends with a touch beside it, which also puts
            // the lifted detail block back; 确定 then lies where the keys were
            // and checks the form (no name yet).
            {"AddressBookAddDetail",
             [this](Driver&) { reachBookAddForm(); },
             bookDetail(),
             "wensan",
             TypingEndWay::TouchAt,
             {},
             besideAt({"详细地址"}, {40, 120}),
             "",
             byText("确定"),
             test::acts::shows("请输入收件人姓名")},
            // On a filled entry 确定 sends the edit with the detail as typed.
            {"AddressBookEditDetail",
             [this](Driver&) { reachBookEditForm(); },
             bookDetail(),
             "wensan",
             TypingEndWay::TouchAt,
             {},
             besideAt({"详细地址"}, {40, 120}),
             "",
             byText("确定"),
             test::acts::until("the edit sent with the typed detail",
                               [this] {
                                   for (const auto& sent : api.requestsOfType(ApiType::EditAddress))
                                       for (const auto& [key, value] : sent.fields)
                                           if (key == "address" && value == "文三路90号wensan") return true;
                                   return false;
                               })},
            // A touch on the (empty) results below the bar.
            {"CitySearchBeside",
             [this](Driver&) { openCityPicker(); },
             citySearch,
             "ab",
             TypingEndWay::TouchAt,
             {160, 330},
             {},
             "",
             searchCancel},
            {"CitySearchKey",
             [this](Driver&) { openCityPicker(); },
             citySearch,
             "ab",
             TypingEndWay::Return,
             {},
             {},
             "",
             searchCancel},
        };
    }
};

TEST_P(AddressTypingEnds, TheFormsWayEndsTypingAndTheControlUnderTheKeyboardTakesAFinger) {
    for (const TypingEndRow& row : rows()) {
        if (row.name != GetParam()) continue;
        EXPECT_TRUE(test::endsTyping(*driver, row));
        return;
    }
    FAIL() << "no row " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Forms, AddressTypingEnds,
                         ::testing::Values("CourierBooking", "CourierBookingReturn", "OrganisationCourier",
                                           "ApplyForm", "ReceiverAddress", "TemplateAddress",
                                           "ReceiverFormPhonePad", "ReceiverFormNameReturn",
                                           "AddressBookAddName", "AddressBookAddPhone",
                                           "AddressBookAddDetail", "AddressBookEditDetail",
                                           "ShipWaybillCover", "HandOverWaybillCover", "ToShipWaybillCover",
                                           "HandOverWaybillLastRowCover", "ToShipWaybillLastRowCover",
                                           "RecentAddressEdit", "CitySearchBeside",
                                           "CitySearchKey", "ReceiverAddressPastLimit",
                                           "TemplateAddressPastLimit", "CourierSenderDetailPastLimit",
                                           "CourierSenderBadPhone", "CourierSenderDistrictByHand",
                                           "RecentAddressEditConfirm"),
                         [](const auto& info) { return info.param; });

// A city found by its name stays found when the typing ends, by the Search
// key or by a touch beside the bar, and the first tap on it chooses it for
// the home list. The name comes in as the input method delivers it.
TEST_F(AddressTypingEnds, AFoundCityIsChosenByTheFirstTapAfterTheTypingEnds) {
    const std::vector<std::pair<const char*, std::function<Status()>>> ways{
        {"the Search key",
         [this] {
             auto key = test::drawnKey("Search");
             return key ? driver->tap(*key) : Status(Error("", 0, "no Search key"));
         }},
        {"a touch beside", [this] { return driver->tapAt({160, 330}); }},
    };
    for (const auto& [way, end] : ways) {
        SCOPED_TRACE(way);
        openCityPicker();
        auto picker = cityPicker();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(driver->tap(*picker->contactSearchBar->textField()).ok());
        ASSERT_TRUE(driving::typeComposed("hangzhou", "杭州").ok());
        driver->settle();
        ASSERT_TRUE(end().ok());
        driver->settle();
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        EXPECT_EQ(picker->contactSearchBar->text(), "杭州");
        auto results = picker->searchResultDisplayVC->searchResultsTableView();
        ASSERT_TRUE(picker->searchResultDisplayVC->showsResults());
        ASSERT_EQ(results->numberOfRows(0), 1);
        auto found = results->cellForRow({0, 0});
        ASSERT_TRUE(found);
        ASSERT_TRUE(driver->tap(*found).ok());
        driver->advance(1);
        driver->settle();
        EXPECT_EQ(cityPicker(), nullptr) << "the choice closes the picker";
        EXPECT_EQ(home->areaLabel->text(), "杭州");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv
