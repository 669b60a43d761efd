// The apply-address form against the loopback server on the manual clock:
// its checks in order, the name and phone typed last time, the member's own
// store history, the card with the record's payer and escaped texts, and the
// application (rewards and the delayed return to the share, the appeal only
// for the service's own 1000, a refusal that ends the wait).
#include <gtest/gtest.h>

#include "addresses_support.h"
#include "Addresses/AddressForApplyingViewController.h"
#include "Addresses/StoreInfoModel.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/ApiTypes.h"
#include "Items/RequestModel.h"
#include "Support/SupportScreens.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/MarkupLabel.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TapDriving.h"
#include "ui/NavigationItem.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value store(const char* id = "3301001", const char* name = "文三路服务点") {
    return Value::dictionary({{"store_id", id}, {"store_name", name}, {"phone", "0571-88880001"},
                              {"service_time", "08:00-20:00"}, {"virtualAddr", "浙江杭州西湖区文三路90号"},
                              {"detailAddress", Value::dictionary({{"address", "文三路90号"}, {"provinceid", "33"},
                                                                   {"provincename", "浙江"}, {"cityid", "3301"},
                                                                   {"cityname", "杭州"}, {"countyid", "330106"},
                                                                   {"countyname", "西湖区"}})}});
}

class ApplyForm : public test::ReceiverFormsTest {
  protected:
    void SetUp() override {
        ReceiverFormsTest::SetUp();
        StoreInfoModel::deleteHistoryStoreInfoTable();
        auto defaults = UserDefaults::standard();
        defaults->removeObjectForKey(AddressForApplyingViewController::kCachedPhoneKey);
        defaults->removeObjectForKey(AddressForApplyingViewController::kCachedNameKey);
    }
    std::shared_ptr<AddressForApplyingViewController> open(const char* phone = "", const char* whoPays = "1") {
        auto request = RequestModel::init();
        request->title = share->title;
        request->whoPays = std::string(whoPays);
        request->contactPhone = std::string(phone);
        request->belongToDonation = share;
        auto form = AddressForApplyingViewController::initWithRequestModel(request);
        std::weak_ptr<AddressForApplyingViewController> weak = form;
        form->confirmBlock = [weak] {
            if (auto f = weak.lock()) f->applyDonation();
        };
        navigation->pushViewController(form, false);
        driver->settle();
        return form;
    }
    void fill(AddressForApplyingViewController& form, const std::string& name, const std::string& phone) {
        form.receiverNameTextField->setText(name);
        form.phoneTextField->setText(phone);
        form.requestModel->owner()->receiverTrueName = name;
        form.requestModel->contactPhone = phone;
    }
    // "选择收件的门店" and a finger on the nearby store's row.
    void pickStore(AddressForApplyingViewController& form) {
        offerNearbyStore(store());
        ASSERT_TRUE(driver->tap("选择收件的门店").ok());
        pickTheStore(form);
        driver->settle();
    }
    // The form's ✓ in the bar.
    void tapCheck(AddressForApplyingViewController& form) {
        auto check = driving::rightBarControl(*form.navigationItem());
        ASSERT_TRUE(check);
        ASSERT_TRUE(driver->tap(*check).ok());
        driver->settle();
    }
    std::string lastToast(View& view) {
        auto toasts = Toast::toastsOn(view);
        return toasts.empty() ? std::string() : toasts.back()->text();
    }
};

TEST_F(ApplyForm, ChecksInOrderAndTheCardShowsTheRecordsPayer) {
    auto form = open();
    struct Case {
        const char* name;
        bool store;
        const char *receiver, *phone, *problem;
    };
    const Case cases[] = {
        {"no store", false, "小林", "13800000000", "请选择收件门店"},
        {"a bad phone", true, "小林", "13800", "请输入正确的联系电话"},
        {"no name", true, "", "0571-88880001", "收件人姓名不能为空"},
        {"eleven characters", true, "林林林林林林林林林林林", "13800000000", "收件人姓名长度不能超过10个字符"},
        {"ten characters", true, "林林林林林林林林林林", "13800000000", ""},
    };
    bool picked = false;
    for (const Case& c : cases) {
        if (c.store && !picked) {
            pickStore(*form);
            picked = true;
        }
        fill(*form, c.receiver, c.phone);
        tapCheck(*form);
        EXPECT_EQ(PopupContainer::shared()->isShowing(), *c.problem == '\0') << c.name;
        if (*c.problem) {
            EXPECT_EQ(lastToast(*form->view()), c.problem) << c.name;
        }
        if (*c.problem) driver->advance(1);  // the tip goes
    }
    screenshot("apply-card");
    // The payer by the record's mapping; the store's name escaped.
    const std::string text = form->confirmLabel->plainText();
    EXPECT_NE(text.find("我要求助"), std::string::npos);
    EXPECT_NE(text.find("运费承担：接收者"), std::string::npos) << text;
    form->requestModel->whoPays = std::string("2");
    form->storeDidPicked(store("3301009", "<b>老街</b>店"));
    EXPECT_NE(form->confirmText().find("运费承担：分享者"), std::string::npos);
    EXPECT_NE(form->confirmText().find("&lt;b&gt;老街&lt;/b&gt;店"), std::string::npos);
    // The name and phone are kept for next time.
    EXPECT_EQ(UserDefaults::standard()->objectForKey(AddressForApplyingViewController::kCachedNameKey),
              Value("林林林林林林林林林林"));
    PopupContainer::shared()->hide(false);
}

TEST_F(ApplyForm, AnEmptyPhoneTakesWhatWasTypedLastTime) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value("13800000009"), AddressForApplyingViewController::kCachedPhoneKey);
    defaults->setObject(Value("林阿姨"), AddressForApplyingViewController::kCachedNameKey);
    auto empty = open();
    EXPECT_EQ(empty->phoneTextField->text(), "13800000009");
    EXPECT_EQ(empty->receiverNameTextField->text(), "林阿姨");
    EXPECT_EQ(empty->requestModel->owner()->receiverTrueName, std::optional<std::string>("林阿姨"));
    navigation->popViewControllerAnimated(false);
    auto set = open("13800000001");
    EXPECT_EQ(set->phoneTextField->text(), "13800000001");
    EXPECT_EQ(set->receiverNameTextField->text(), "");

    // A long text that is no phone leaves the last good number in the record.
    set->phoneTextField->setText("13800000001x");
    set->phoneTextField->sendActionsForControlEvents(ControlEvents::EditingChanged);
    EXPECT_EQ(set->requestModel->contactPhone, std::optional<std::string>("13800000001x"));
    set->phoneTextField->setText("13800000001xyz");
    set->phoneTextField->sendActionsForControlEvents(ControlEvents::EditingChanged);
    EXPECT_EQ(set->requestModel->contactPhone, std::optional<std::string>("13800000001x"));
    EXPECT_EQ(lastToast(*set->view()), "请输入正确的联系方式");
}

TEST_F(ApplyForm, TheHistoryIsTheMembersOwn) {
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store("3301007", "别人的店")));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store("3301002", "武林广场服务点")));
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store()));
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store()));
    auto form = open("13800000000");
    ASSERT_EQ(form->historyPickedStoreList.size(), 2u);
    EXPECT_EQ(form->historyPickedStoreList[0]["store_name"], Value("文三路服务点"));  // picked twice
    EXPECT_TRUE(driver->showsText("历史选择"));
    screenshot("apply-history");

    // "清空" takes only this member's picks.
    ASSERT_TRUE(driver->tap("清空").ok());
    driver->settle();
    ASSERT_NE(driving::topAlert(), nullptr);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();
    EXPECT_TRUE(form->historyPickedStoreList.empty());
    EXPECT_TRUE(StoreInfoModel::getHistoryStoreList().empty());
    UserModel::sharedUser()->setUserId(std::string("10002"));
    EXPECT_EQ(StoreInfoModel::getHistoryStoreList().size(), 1u);
    UserModel::sharedUser()->setUserId(std::string("10001"));

    // A history row chooses its store; the history goes and the details show.
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store("3301002", "武林广场服务点")));
    auto again = open("13800000000");
    ASSERT_TRUE(driver->tap("武林广场服务点").ok());
    driver->settle();
    EXPECT_EQ(again->lastPickedStoreDict["store_id"], Value("3301002"));
    EXPECT_FALSE(driver->showsText("历史选择"));
    EXPECT_NE(again->selectedStoreDetailInfoView->plainText().find("服务时间：08:00-20:00"), std::string::npos);
    screenshot("apply-store-chosen");

    // The store list marks it when opened from here.
    auto list = StoreListViewController::initWithCreatingModel(again->requestModel);
    list->parentVC = again;
    EXPECT_EQ(list->lastPickedStoreId(), "3301002");
}

TEST_F(ApplyForm, ARewardedApplicationReturnsToTheShareTwoSecondsLater) {
    auto form = open("13800000000");
    pickStore(*form);
    fill(*form, "小林", "13800000000");
    api.answerOnce(ApiType::ApplyForShare,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}}),
                                                      Value::dictionary({{"code", "1"}, {"num", "1"}, {"prop", "POPULARITY"}})})}})));
    tapCheck(*form);
    // A double tap on the card's "确认提交": the second lands while the application is out.
    auto confirm = driver->findByAccessibilityLabel("确认提交");
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *confirm).ok());
    waitForRequests(ApiType::ApplyForShare, 1, false);
    const auto sent = api.requestsOfType(ApiType::ApplyForShare);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("storeId"), "3301001");
    EXPECT_EQ(sent[0].field("name"), "小林");
    EXPECT_EQ(form->requestModel->address()->storeId, "3301001");
    EXPECT_EQ(lastToast(*form->view()), "申请成功\n活跃度:+2人气:+1");
    EXPECT_EQ(StoreInfoModel::getHistoryStoreList().size(), 1u);
    const int refreshes = detail->refreshCount();
    driver->advance(1.9);
    EXPECT_EQ(navigation->topViewController(), form);
    driver->advance(0.2);
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_EQ(detail->refreshCount(), refreshes + 1);
}

TEST_F(ApplyForm, FailuresAreToldAndOnlyTheServicesThousandAppeals) {
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;  // none: the record refuses before sending
        bool appeal;
    };
    const Case cases[] = {
        {"the service's 1000", ScriptedAnswer::envelope(Value::dictionary(), 1000, "账号异常，请申诉"), true},
        {"an unparsable answer", ScriptedAnswer::html(), false},
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "已申请过"), false},
        {"no connection", ScriptedAnswer::drop(), false},
        {"refused by the record", std::nullopt, false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto form = open(c.answer ? "13800000000" : "");
        form->storeDidPicked(store());
        if (c.answer) {
            api.answerOnce(ApiType::ApplyForShare, *c.answer);
        } else {
            form->requestModel->contactPhone.reset();  // the record needs a phone
        }
        form->applyDonation();
        if (c.answer) waitForRequests(ApiType::ApplyForShare, ++sent);
        driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        auto alert = driving::topAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->title(), "申请九成新儿童自行车") << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        driver->settle();
        EXPECT_EQ(std::dynamic_pointer_cast<AppealViewController>(navigation->topViewController()) != nullptr, c.appeal)
            << c.name;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
    EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), sent);
}

}  // namespace
}  // namespace kv
