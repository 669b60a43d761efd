// The hand-over records and the to-ship list against the loopback service:
// the waybill rule as a table through the record and the screen, what a
// confirmation says in each direction, and the row it removes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/RootViewController.h"
#include "Foundation/ApiTypes.h"
#include "Personal/WaitSendViewController.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Personal/relativeMineModel.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value parse(const std::string& json) { return parseJSON(json).value(); }

Value handOverRows() {
    return parse(R"([
      {"id":"2011","waybill":"","title":"电饭煲","updateTm":"20240302100000000","createTm":"20240101100000000",
       "userInfo":{"userid":"10003","true_name":"王芳"},
       "detailInfo":{"id":"9011","realName":"王芳","phone":"13800000003","detailAddress":{"provinceName":"浙江","cityName":"杭州","address":"文三路90号"}}},
      {"id":"2019","waybill":"368512794023","title":"绘本","updateTm":"20240303100000000",
       "userInfo":{"userid":"10004","true_name":"小周"},"detailInfo":{"id":"9019","realName":"周小宇"}}])");
}

class HandOver : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        logIn("10001", "T-10001");
    }
    std::size_t requests(int type) const { return server->requestsOfType(type).size(); }
};

TEST_F(HandOver, RowsAndNoticesReadFromTheirAnswers) {
    server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
    relativeMineModel::Records rows;
    relativeMineModel::requestWaitForDonationDataWithType(kSendToApplicant, "", [&](const auto& list, const auto&) { rows = list; });
    ASSERT_TRUE(waitFor([&] { return !rows.empty(); }));
    const auto sent = server->requestsOfType(ApiType::HandOverList).front();
    EXPECT_EQ(sent.field("queryType"), std::string("SENDTOAPP"));
    EXPECT_EQ(sent.field("sPage"), std::string("1"));
    EXPECT_EQ(sent.field("pageSize"), std::string("20"));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0]->createTime, std::string("20240302100000000")) << "a row's time is its last change";
    EXPECT_EQ(rows[0]->detailInfo_Id, "9011");
    EXPECT_EQ(rows[0]->addressModel->address, "文三路90号");
    EXPECT_EQ(rows[0]->itemOwner->true_name, std::string("王芳"));
    EXPECT_EQ(rows[1]->wayBill, "368512794023");

    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(parse(R"({"atMeNum":"3","relatedNum":2,
        "replies":[{"content":"好东西[face101]","replyType":"SHA","keyWord":"2002","createTm":"20240301","shareInfo":{}}]})")));
    relativeMineModel::Records notices;
    Value atMe, related;
    relativeMineModel::requestRelativeMineDataWithDictionay(
        Value::dictionary({{"pageSize", "20"}}), true, [&](const auto& list, const auto&, const Value& a, const Value& r) {
            notices = list;
            atMe = a;
            related = r;
        });
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }));
    EXPECT_EQ(server->requestsOfType(ApiType::NoticeList).front().field("isRelated"), std::string("true"));
    EXPECT_EQ(atMe.integerValue(), 3);
    EXPECT_EQ(related.integerValue(), 2);
    EXPECT_EQ(notices[0]->keyWord, "2002");
    EXPECT_EQ(notices[0]->shareInfo_title, "");
}

TEST_F(HandOver, TheWaybillGoesAlongOnlyWhenItIsTwelveDigits) {
    struct Case {
        const char* name;
        std::string wayBill;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"eleven digits", "36851279402", false},
        {"twelve digits", "368512794023", true},
        {"twelve digits and a letter", "368512794023A", false},
        {"a letter and twelve digits", "A368512794023", false},
        {"full-width digits", "３６８５１２７９４０２３", false},
        {"empty", "", false},
    };
    server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRecords();
        int calls = 0;
        relativeMineModel::requestConfirmForDonationDataWithType(kSendToApplicant, "9011", c.wayBill,
                                                                 [&](bool, const auto&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return calls == 1; }));
        const auto sent = server->requestsOfType(ApiType::ConfirmHandOver).front();
        EXPECT_EQ(sent.field("waybill").has_value(), c.sent);
        EXPECT_EQ(sent.field("id"), std::string("9011"));
    }
}

TEST_F(HandOver, AConfirmationWithoutTypeOrIdIsRefusedOnce) {
    for (const auto& [type, id] : std::vector<std::pair<std::string, std::string>>{{"", "9011"}, {"SENDTOAPP", ""}}) {
        int calls = 0;
        bool success = true;
        relativeMineModel::requestConfirmForDonationDataWithType(type, id, "368512794023", [&](bool ok, const auto& error) {
            ++calls;
            success = ok;
            EXPECT_TRUE(error);
        });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(success);
    }
    EXPECT_EQ(requests(ApiType::ConfirmHandOver), 0U);
}

TEST_F(HandOver, ClearingSendsTheLastSeenTimesOnlyWhenStored) {
    relativeMineModel::removeNotificationAllDataFromViewWith(false, {});
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::ClearNotices) == 1; }));
    auto sent = server->requestsOfType(ApiType::ClearNotices).back();
    EXPECT_FALSE(sent.field("atMeTm"));
    EXPECT_FALSE(sent.field("relatedTm"));
    EXPECT_EQ(sent.field("isRelated"), std::string("false"));
    UserDefaults::standard()->setObject(Value("20240301000000000"), "replyMineNotificationCreatTm");
    relativeMineModel::removeNotificationAllDataFromViewWith(true, {});
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::ClearNotices) == 2; }));
    sent = server->requestsOfType(ApiType::ClearNotices).back();
    EXPECT_EQ(sent.field("atMeTm"), std::string("20240301000000000"));
    EXPECT_FALSE(sent.field("relatedTm"));
}

class ToShipList : public HandOver {
  protected:
    void SetUp() override {
        HandOver::SetUp();
        server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window = std::make_shared<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        screen = WaitSendViewController::init();
        navigation->pushViewController(screen, false);
        ASSERT_TRUE(waitFor([&] {
            driver->settle();
            return screen->_listArray.size() == 2 && !ProgressOverlay::overlayFor(*screen->view());
        }));
        driver->settle();
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        HandOver::TearDown();
    }
    std::shared_ptr<WaitSendTableViewCell> row(long index) {
        return std::dynamic_pointer_cast<WaitSendTableViewCell>(
            screen->_waitSendTable->cellForRow(IndexPath::forRow(index, 0)));
    }
    // Types the text into the row's waybill field and leaves it.
    void typeWaybill(long index, const std::string& text) {
        auto cell = row(index);
        cell->billtextField->setText(text);
        cell->textFieldDidEndEditing(*cell->billtextField);
    }
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<WaitSendViewController> screen;
};

TEST_F(ToShipList, TheConfirmButtonTakesOnlyTwelveDigits) {
    auto cell = row(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->sendBtn->isEnabled()) << "no waybill yet";
    EXPECT_TRUE(row(1)->sendBtn->isEnabled());
    for (const std::string text : {"36851279402", "368512794023A", "３６８５１２７９４０２３"}) {
        typeWaybill(0, text);
        EXPECT_TRUE(row(0)->sendBtn->isEnabled()) << text;
        EXPECT_EQ(screen->_listArray[0]->wayBill, "") << "only a valid number is kept: " << text;
        row(0)->ConfirmButtonClick();
        EXPECT_FALSE(driving::topAlert()) << text;
    }
    typeWaybill(0, "368512794099");
    EXPECT_EQ(screen->_listArray[0]->wayBill, "368512794099");
    screen->_waitSendTable->reloadData();
    driver->settle();
    EXPECT_EQ(row(0)->billtextField->text(), "368512794099") << "a kept number shows again";
}

TEST_F(ToShipList, AConfirmedShipmentRemovesItsOwnRowAndAFailedOneSaysShipping) {
    server->answerOnce(ApiType::ConfirmHandOver, ScriptedAnswer::envelope(Value::dictionary(), 4, "运单号无效"));
    typeWaybill(1, "368512794023");
    row(1)->ConfirmButtonClick();
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return requests(ApiType::ConfirmHandOver) == 1 && !Toast::toastsOn(*screen->view()).empty();
    }));
    EXPECT_TRUE(driver->showsText("发货失败，请重新再试"));
    EXPECT_EQ(screen->_listArray.size(), 2U);
    RunLoop::main().advance(3);

    server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    const auto second = screen->_listArray[1];
    row(1)->ConfirmButtonClick();
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return screen->_listArray.size() == 1;
    }));
    EXPECT_TRUE(driver->showsText("确认发货成功"));
    EXPECT_NE(screen->_listArray[0], second);
    const auto sent = server->requestsOfType(ApiType::ConfirmHandOver).back();
    EXPECT_EQ(sent.field("id"), std::string("9019"));
    EXPECT_EQ(sent.field("type"), std::string("SENDTOAPP"));
    EXPECT_EQ(sent.field("waybill"), std::string("368512794023"));
}

TEST_F(ToShipList, AScannedCodeLandsInItsRow) {
    row(0)->photoButtonClick();
    driver->settle();
    auto scanner = std::dynamic_pointer_cast<RootViewController>(navigation->topViewController());
    ASSERT_TRUE(scanner);
    scanner->didReadCode("12345");
    driver->settle();
    EXPECT_EQ(screen->_listArray[0]->wayBill, "12345");
    EXPECT_EQ(row(0)->billtextField->text(), "12345");
    row(0)->ConfirmButtonClick();
    EXPECT_FALSE(driving::topAlert()) << "a scanned code that is no waybill is refused at the button";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class HandOverPages : public HandOver {
  protected:
    void SetUp() override {
        HandOver::SetUp();
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window = std::make_shared<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
        HandOver::TearDown();
    }
    std::shared_ptr<myShareAndRelatedControllerViewController> open(int type) {
        auto screen = myShareAndRelatedControllerViewController::init();
        screen->setViewType(type);
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return !ProgressOverlay::overlayFor(*screen->view());
        }));
        return screen;
    }
    std::vector<std::string> queried() const {
        std::vector<std::string> types;
        for (const auto& request : server->requestsOfType(ApiType::HandOverList))
            types.push_back(request.field("queryType").value_or(""));
        return types;
    }
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(HandOverPages, TheRightPageLoadsOnASwipeOrAPullNotOnTheTabTap) {
    server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
    auto screen = open(1);
    EXPECT_EQ(queried(), std::vector<std::string>{"SENDTOAPP"});
    screen->selectPage(1, false);
    settle();
    EXPECT_EQ(queried(), std::vector<std::string>{"SENDTOAPP"}) << "a tap on the tab loads nothing";
    screen->pageCameToRest();
    ASSERT_TRUE(waitFor([&] { return queried().size() == 2; }));
    EXPECT_EQ(queried().back(), "SENDTOWISH");
    ASSERT_TRUE(waitFor([&] { return screen->_wishDataArr.size() == 2; }));
    screen->pageCameToRest();
    settle();
    EXPECT_EQ(queried().size(), 2U) << "a page with rows does not load again";
    screen->refreshData();
    ASSERT_TRUE(waitFor([&] { return queried().size() == 3; }));
    EXPECT_EQ(server->requestsOfType(ApiType::HandOverList).back().field("sPage"), std::string("1"));
}

TEST_F(HandOverPages, TheNoticeDotsFollowTheCounts) {
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(parse(
        R"({"atMeNum":"0","relatedNum":"3","replies":[{"content":"好","replyType":"XYZ","keyWord":"k1","createTm":"20240301"}]})")));
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 1; }));
    EXPECT_TRUE(screen->_MineImageViewIcon->isHidden());
    EXPECT_FALSE(screen->_RelativeImageViewIcon->isHidden());
    EXPECT_EQ(UserDefaults::standard()->objectForKey("replyMineNotificationCreatTm").stringValue(), "20240301");
    // A notice of a kind that opens nothing is still remembered as read.
    screen->pushToDetailViewController(screen->_NetMineDataArr[0]);
    EXPECT_TRUE(screen->_NetMineDataArr[0]->isRead);
    EXPECT_EQ(navigation->topViewController(), screen);
    screen->selectPage(1, false);
    screen->pageCameToRest();
    EXPECT_TRUE(screen->_MineImageViewIcon->isHidden());
}

}  // namespace
}  // namespace kv
