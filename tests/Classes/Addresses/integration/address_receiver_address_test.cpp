// The receiver-address screen against the loopback server: each visit turns
// the member's address book into the recent addresses of "history.plist"
// (other members' entries kept), a failed book leaves the list empty and the
// file alone, a chosen row gives the form its whole address and receiver,
// the region field then shows the row's own line, the list ends in a footer
// that lets taps through, the detail is held to 40 characters without
// splitting an emoji, a blank detail is refused, and a district typed by
// hand stays empty.
#include <gtest/gtest.h>

#include <cmath>

#include "addresses_support.h"
#include "Activities/CalendarApplication.h"
#include "Addresses/DIYShareAddressVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/USerDefalut.h"
#include "foundation/Text.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value bookEntry(const std::string& id, const char* name, const char* province, const char* city, const char* detail,
                bool isDefault = false) {
    return Value::dictionary(
        {{"id", id}, {"realName", name}, {"phone", "1380000000" + id}, {"flag", isDefault ? "1" : "0"},
         {"detailAddress", Value::dictionary({{"provinceId", "11"}, {"provinceName", province}, {"cityId", "1101"},
                                              {"cityName", city}, {"districtId", "110101"}, {"districtName", "东城区"},
                                              {"address", detail}})}});
}

ScriptedAnswer book(std::vector<Value> entries) {
    Array list(entries.begin(), entries.end());
    return ScriptedAnswer::envelope(Value::dictionary({{"uaInfos", Value(list)}, {"count", "3"}}));
}

class ReceiverAddress : public test::ApplyRoadTest {
  protected:
    // The receiver form reached from the share's detail, then 填写收件地址:
    // the receiver-address screen with the book the server answers.
    std::shared_ptr<ReceiverAddressViewController> open(std::optional<ScriptedAnswer> answer) {
        if (answer) api.answerOnce(ApiType::AddressList, *answer);
        form = openApplyForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        EXPECT_TRUE(driver->tap("填写收件地址").ok());
        waitForRequests(ApiType::AddressList, ++asked);
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // The template share's form, reached from its reason screen, then its
    // address control: the template's receiver-address screen.
    std::shared_ptr<ReceiverAddressViewController> openTemplate() {
        auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
        reason->shareId = "2003";
        reason->templateId = "7001";
        reason->reqPutUrl = "http://x/diy.html";
        navigation->popToViewController(detail.get(), false);
        form = formAfterReason<DIYShareReceiverInfoVC>(reason, "想给孩子围");
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        EXPECT_TRUE(driver->tap("填写收件地址").ok());
        waitUntil([&] { return std::dynamic_pointer_cast<DIYShareAddressVC>(navigation->topViewController()) != nullptr; });
        auto screen = std::dynamic_pointer_cast<ReceiverAddressViewController>(navigation->topViewController());
        EXPECT_NE(std::dynamic_pointer_cast<DIYShareAddressVC>(screen), nullptr);
        return screen;
    }
    // The address the form shows as read off the screen, after the ✓ took
    // the member back to it.
    std::string addressOnForm() {
        EXPECT_EQ(navigation->topViewController(), form) << "the ✓ took the member back to the form";
        return form ? test::readOn(*driver, *form->otherAddressLbl) : std::string();
    }
    // A ✓ refused: the screen stays and the form shows no address.
    void expectRefused(const std::shared_ptr<ReceiverAddressViewController>& screen) {
        driver->advance(0.5);
        driver->settle();
        EXPECT_EQ(navigation->topViewController(), screen);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->destination(), "none");
    }
    std::size_t asked = 0;
    std::shared_ptr<ReceiverInfoViewController> form;
};

TEST_F(ReceiverAddress, EachVisitTurnsTheBookIntoTheRecentAddresses) {
    ItemAddressModel a;
    a.provinceName = "浙江";
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江", "别人的地址")}));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江", "旧地址")}));

    auto screen = open(book({bookEntry("1", "小林", "北京", "北京", "东长安街1号", true),
                             bookEntry("2", "林妈妈", "广东", "广州", "解放北路988号")}));
    const auto sent = api.requestsOfType(ApiType::AddressList)[0];
    EXPECT_EQ(sent.field("sPage"), "1");
    EXPECT_EQ(sent.field("pageSize"), "20");
    ASSERT_EQ(screen->arryContainer.size(), 2u);
    EXPECT_EQ(screen->arryContainer[0]["AddressTextField"], Value("北京市"));
    EXPECT_EQ(screen->arryContainer[1]["AddressTextField"], Value("广东省广州市"));
    EXPECT_EQ(screen->arryContainer[1]["UserName"], Value("林妈妈"));
    EXPECT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 2u);
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 1u);
    EXPECT_EQ(RecentAddresses::entriesOfCurrentMember()[0]["DetailTextView"], Value("别人的地址"));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    screenshot("receiver-address-book");

    // A chosen row is the whole address, ids included, and names the receiver.
    ASSERT_TRUE(driver->tap("解放北路988号").ok());
    driver->settle();
    EXPECT_EQ(screen->addressModel.cityId, "1101");
    EXPECT_EQ(RecentAddresses::pickedRow(ReceiverAddressViewController::kPickedRowList), 1);
    EXPECT_EQ(USerDefalut::shareInstance()->cityId(), Value("1101"));
    tapBarDone(*screen);
    waitUntil([&] { return navigation->topViewController() == form; });
    EXPECT_EQ(addressOnForm(), "广东省广州市\n解放北路988号");
    // The same detail as a recent one adds no entry.
    EXPECT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 2u);
    // The mark is the member's own.
    UserModel::sharedUser()->setUserId(std::string("10002"));
    EXPECT_FALSE(RecentAddresses::pickedRow(ReceiverAddressViewController::kPickedRowList));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    // The next form names the row's receiver.
    auto next = openApplyForm();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(test::readOn(*driver, *next->receiverNameTextField), "林妈妈");
    EXPECT_EQ(test::readOn(*driver, *next->phoneTextField), "13800000002");
}

// Both screens: the field shows the chosen row's line (one leading blank),
// and confirming a new detail saves that line with the row's ids and store
// fields, so the application never reads empty ids.
TEST_F(ReceiverAddress, AChosenRowShowsItsOwnLineAndConfirmsItsWholeAddress) {
    ItemAddressModel store;
    store.provinceName = "浙江";
    store.provinceId = "33";
    store.cityName = "杭州";
    store.cityId = "3301";
    store.districtName = "西湖区";
    store.districtId = "330106";
    store.storeName = "文三路服务点";
    store.storeId = "5001";
    store.virtualAddr = "ZJHZ0571";
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ReceiverAddressViewController>()> open;
        const char* row;
        const char* line;
        const char* cityId;
        const char* storeId;
        const char* virtualAddr;
        const char* shot;
    };
    const Case cases[] = {
        {"a book row",
         [&] {
             return open(book({bookEntry("1", "小林", "北京", "北京", "东长安街1号", true),
                               bookEntry("2", "林妈妈", "广东", "广州", "解放北路988号")}));
         },
         "解放北路988号", " 广东省广州市", "1101", "", "", "receiver-address-row-chosen"},
        {"a saved store row",
         [&] {
             EXPECT_TRUE(RecentAddresses::saveEntriesOfCurrentMember(
                 {RecentAddresses::entryFor(store, " 浙江杭州西湖区", "文三路90号")}));
             return openTemplate();
         },
         "文三路90号", " 浙江杭州西湖区", "3301", "5001", "ZJHZ0571", "template-address-row-chosen"},
    };
    for (const Case& c : cases) {
        auto screen = c.open();
        ASSERT_NE(screen, nullptr) << c.name;
        ASSERT_TRUE(driver->tap(c.row).ok()) << c.name;
        driver->settle();
        EXPECT_EQ(screen->addressButton->titleForState(ControlState::Normal), std::string(c.line)) << c.name;
        EXPECT_TRUE(driver->showsText(c.line)) << c.name;
        screenshot(c.shot);
        typeDetailByFinger(std::string(c.row) + "旁");
        tapBarDone(*screen);
        waitUntil([&] { return navigation->topViewController() == form; });
        EXPECT_EQ(addressOnForm(), std::string(c.line).substr(1) + "\n" + c.row + "旁") << c.name;
        const Array mine = RecentAddresses::entriesOfCurrentMember();
        ASSERT_FALSE(mine.empty()) << c.name;
        EXPECT_EQ(mine[0]["AddressTextField"], Value(c.line)) << c.name;
        EXPECT_EQ(mine[0]["cityId"], Value(c.cityId)) << c.name;
        EXPECT_EQ(mine[0]["storeId"], Value(c.storeId)) << c.name;
        EXPECT_EQ(mine[0]["virtualAddr"], Value(c.virtualAddr)) << c.name;
        EXPECT_EQ(USerDefalut::shareInstance()->cityId(), Value(c.cityId)) << c.name;
        EXPECT_EQ(USerDefalut::shareInstance()->storeId(), Value(c.storeId)) << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

// The footer is there only under rows, 109 points high; where it floats over
// a row's buttons a finger still reaches them.
TEST_F(ReceiverAddress, TheRecentAddressesEndInAFooterThatLetsTapsThrough) {
    auto empty = open(book({}));
    EXPECT_EQ(empty->tableView->rectForFooter(0).size.height, 0);
    navigation->popToViewController(detail.get(), false);
    driver->settle();

    auto screen = open(book({bookEntry("1", "小林", "北京", "北京", "东长安街1号", true),
                             bookEntry("2", "林妈妈", "广东", "广州", "解放北路988号")}));
    EXPECT_EQ(screen->tableView->rectForFooter(0).size.height, 109);
    const auto footers = driver->findAll([&](const View& v) {
        return v.superview() == screen->tableView.get() && v.frame().size.height == 109;
    });
    ASSERT_EQ(footers.size(), 1u);
    screenshot("receiver-address-footer");

    auto cell = std::dynamic_pointer_cast<ReceiveAddressCell>(screen->tableView->cellForRow(IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    const Rect button = cell->deleteButton->convertRectTo(cell->deleteButton->bounds(), nullptr);
    const Rect footer = footers[0]->convertRectTo(footers[0]->bounds(), nullptr);
    const Rect overlap = button.intersection(footer);
    ASSERT_FALSE(overlap.isNull()) << "the footer floats over the second row's buttons";
    ASSERT_TRUE(driver->tapAt(Point{overlap.midX(), overlap.midY()}).ok());
    driver->settle();
    ASSERT_NE(driving::topAlert(), nullptr);
    EXPECT_EQ(driving::topAlert()->message(), "确定要删除该收货地址吗?");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_EQ(screen->arryContainer.size(), 1u);
    EXPECT_EQ(screen->tableView->rectForFooter(0).size.height, 109);
}

TEST_F(ReceiverAddress, AFailedBookLeavesTheListEmptyAndTheFileAlone) {
    ItemAddressModel a;
    a.provinceName = "浙江";
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江", "旧地址")}));
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "查询失败")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::html()},
    };
    for (const Case& c : cases) {
        auto screen = open(c.answer);
        waitUntil([] { return driving::topAlert() != nullptr; });
        ASSERT_NE(driving::topAlert(), nullptr) << c.name;
        EXPECT_EQ(driving::topAlert()->title(), "") << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        EXPECT_TRUE(screen->arryContainer.empty()) << c.name;
        EXPECT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 1u) << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

TEST_F(ReceiverAddress, TheDetailIsHeldToFortyWholeCharactersAndMustNotBeBlank) {
    auto screen = open(book({}));
    const std::string forty(40, 'a');
    typeDetailByFinger(forty);
    EXPECT_EQ(screen->detailTextView->text(), forty);
    EXPECT_EQ(screen->counterLabel->text(), "0");
    // 39 characters and an emoji of two units: the emoji goes whole.
    typeDetailByFinger(std::string(39, 'a') + "😀");
    EXPECT_EQ(screen->detailTextView->text(), std::string(39, 'a'));
    EXPECT_TRUE(isValidUtf8(screen->detailTextView->text()));
    EXPECT_EQ(screen->counterLabel->text(), "1");

    pickRegionByFinger({"浙江", "杭州", "西湖区"}, false);
    typeDetailByFinger(" \n ");
    tapBarDone(*screen);
    expectRefused(screen);
    EXPECT_TRUE(driver->showsText("请输入详细地址"));
}

TEST_F(ReceiverAddress, ADistrictTypedByHandStaysEmpty) {
    auto screen = open(book({}));
    pickRegionByFinger({"浙江", "杭州"}, true);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(screen->addressModel.cityName, "杭州");
    EXPECT_EQ(screen->addressModel.districtId, "");
    EXPECT_EQ(screen->addressModel.districtName, "");
    EXPECT_EQ(USerDefalut::shareInstance()->districtId(), Value(""));
    EXPECT_TRUE(screen->detailTextView->isFirstResponder());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The detail box says what it wants while empty, on both receiver-address
// screens; a chosen recent address counts its own characters; a confirm with
// nothing typed never sends the hint as the address.
TEST_F(ReceiverAddress, TheEmptyDetailShowsItsHintAndAChosenRowCountsItsText) {
    auto screen = open(book({bookEntry("1", "小林", "北京", "北京", "东长安街1号", true),
                             bookEntry("2", "林妈妈", "广东", "广州", "解放北路988号越秀公园东门")}));
    EXPECT_TRUE(driver->showsText("请输入详细地址..."));
    EXPECT_TRUE(driver->showsText("40"));
    screenshot("receiver-address-hint");
    // Confirming the hint alone is refused as an empty detail.
    ASSERT_TRUE(driver->tap("选择所在地区").ok());
    driver->settle();
    for (const char* region : {"浙江", "杭州", "西湖区"}) {
        ASSERT_TRUE(driver->tap(region).ok()) << region;
        driver->settle();
    }
    tapDone(*screen);
    expectRefused(screen);
    EXPECT_TRUE(driver->showsText("请输入详细地址"));

    ASSERT_TRUE(driver->tap("解放北路988号越秀公园东门").ok());
    driver->settle();
    EXPECT_FALSE(driver->showsText("请输入详细地址..."));
    EXPECT_EQ(screen->counterLabel->text(), std::to_string(40 - utf16Length("解放北路988号越秀公园东门")));
    screenshot("receiver-address-chosen-counted");
}

TEST_F(ReceiverAddress, TheTemplateScreenShowsTheHintToo) {
    ASSERT_NE(openTemplate(), nullptr);
    EXPECT_TRUE(driver->showsText("请输入详细地址..."));
}

// A member who changes his mind between two neighbouring recent rows, 0.2 s
// apart and 20 points apart, keeps the row he tapped last, on both screens,
// though the first tap took the mark from the row he tapped next: the region
// and detail shown, and what the ✓ leaves for the application.
TEST_F(ReceiverAddress, ANeighbourWhoseMarkMovedTakesItsTapRightAfter) {
    ItemAddressModel guangzhou;
    guangzhou.provinceName = "广东";
    guangzhou.cityName = "广州";
    ItemAddressModel hangzhou;
    hangzhou.provinceName = "浙江";
    hangzhou.cityName = "杭州";
    struct Row {
        const char* line;
        const char* detail;
        const char* city;
    };
    const Row rows[] = {{" 广东省广州市", "解放北路988号", "广州"}, {" 浙江省杭州市", "文三路90号", "杭州"}};
    struct Case {
        const char* name;
        bool templateScreen;
        long markedFirst;        // tapped calmly a second before
        std::vector<long> fast;  // then each 0.2 s after the last
    };
    const Case cases[] = {
        {"book: marked row's neighbour, then the marked row", false, 1, {0, 1}},
        {"book: there and back", false, 0, {1, 0, 1}},
        {"template: marked row's neighbour, then the marked row", true, 1, {0, 1}},
        {"template: there and back", true, 0, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ReceiverAddressViewController> screen;
        if (c.templateScreen) {
            ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember(
                {RecentAddresses::entryFor(guangzhou, rows[0].line, rows[0].detail),
                 RecentAddresses::entryFor(hangzhou, rows[1].line, rows[1].detail)}));
            screen = openTemplate();
        } else {
            screen = open(book({bookEntry("1", "小林", "广东", "广州", rows[0].detail),
                                bookEntry("2", "林妈妈", "浙江", "杭州", rows[1].detail)}));
        }
        ASSERT_NE(screen, nullptr) << c.name;
        driver->settle();
        // Where a finger lands on each row: left of the middle, below the
        // first row's centre and above the second's, 20 points apart.
        const auto pointIn = [&](long row) -> Point {
            auto cell = screen->tableView->cellForRow(IndexPath::forRow(row, 0));
            EXPECT_NE(cell, nullptr) << c.name;
            if (!cell) return {};
            const Rect frame = cell->convertRectTo(cell->bounds(), nullptr);
            return row == 0 ? Point{frame.minX() + 90, frame.maxY() - 8}
                            : Point{frame.minX() + 96, frame.minY() + 11};
        };
        const Point at[] = {pointIn(0), pointIn(1)};
        ASSERT_LE(std::hypot(at[0].x - at[1].x, at[0].y - at[1].y), 21.0) << c.name;
        ASSERT_TRUE(driver->tapAt(at[c.markedFirst]).ok()) << c.name;
        driver->settle();
        driver->advance(1.0);
        for (std::size_t i = 0; i < c.fast.size(); ++i) {
            if (i > 0) driver->advance(0.2 - Driver::kTapHold);
            ASSERT_TRUE(driver->tapAt(at[c.fast[i]]).ok()) << c.name;
        }
        driver->settle();
        const Row& last = rows[c.fast.back()];
        EXPECT_EQ(screen->addressButton->titleForState(ControlState::Normal), std::string(last.line))
            << c.name;
        EXPECT_TRUE(driver->showsText(last.detail)) << c.name;
        tapBarDone(*screen);
        waitUntil([&] { return navigation->topViewController() == form; });
        EXPECT_EQ(addressOnForm(), std::string(last.line).substr(1) + "\n" + last.detail) << c.name;
        EXPECT_EQ(USerDefalut::shareInstance()->cityName(), Value(last.city)) << c.name;
        if (!c.templateScreen) {
            // The application goes out with the row tapped last.
            const std::size_t sent = api.requestsOfType(ApiType::ApplyForShare).size();
            tapDone(*form);
            waitForRequests(ApiType::ApplyForShare, sent + 1);
            EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).back().field("cityName"), last.city)
                << c.name;
            EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).back().field("address"), last.detail)
                << c.name;
            // The member puts the success away before he applies again.
            waitUntil([&] { return driver->showsText("申请成功"); });
            EXPECT_TRUE(driver->tap("好").ok()) << c.name;
            driver->settle();
        }
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv
