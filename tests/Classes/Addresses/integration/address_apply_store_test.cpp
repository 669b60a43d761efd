// The apply-address form against the loopback server on the manual clock,
// reached from a request's offers and filled by finger: its checks in order,
// the name and phone typed last time, the member's own store history, the
// card with the record's payer and escaped texts, the accepted offer carrying
// the store picked from the list, and the form's own application (rewards and
// the delayed return to the share, the appeal only for the service's own
// 1000, a refusal that ends the wait).
#include <gtest/gtest.h>

#include "../../../support/DoubleTaps.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "addresses_support.h"
#include "ItemDetail/ApplyingUserListViewController.h"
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
#include "ui/TableViewCell.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TapDriving.h"
#include "ui/NavigationItem.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value store(const char* id = "3301001", const char* name = "文三路服务点") {
    Value made = test::store();
    made.set("store_id", id);
    made.set("store_name", name);
    return made;
}

class ApplyForm : public test::ReceiverFormsTest {
  protected:
    void SetUp() override {
        ReceiverFormsTest::SetUp();
        StoreInfoModel::deleteHistoryStoreInfoTable();
        auto defaults = UserDefaults::standard();
        defaults->removeObjectForKey(AddressForApplyingViewController::kCachedPhoneKey);
        defaults->removeObjectForKey(AddressForApplyingViewController::kCachedNameKey);
        api.answer(ApiType::RequestOffers,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary(
                       {{"id", "2102"}, {"title", "上网本"}, {"state", "5"}, {"story", "小巧轻便"},
                        {"userid", "10005"}, {"nickName", "小周"}, {"createTm", "20241203140000000"},
                        {"isFaceToFaceShareInHelpList", 0}})})));
    }
    // The member's request 3001 and its offers, as its detail opens them: a
    // finger on the ordinary offer's "接受" brings the form with the list's
    // own confirm (accepting the offer with the store).
    std::shared_ptr<AddressForApplyingViewController> openFromOffers(const char* phone = "", const char* whoPays = "1") {
        auto request = RequestModel::init();
        request->itemLocalID = std::string("3001");
        request->itemOwner->setUserId(std::string("10001"));
        request->title = share->title;
        request->whoPays = std::string(whoPays);
        request->contactPhone = std::string(phone);
        auto offers = ApplyingUserListViewController::initWithItemModel(request);
        navigation->pushViewController(offers, false);
        waitUntil([&] { return offers->itemModel->donations.size() == 1 && driver->waitForTouchable("接受"); });
        EXPECT_TRUE(driver->tap("接受").ok());
        waitUntil([&] { return std::dynamic_pointer_cast<AddressForApplyingViewController>(navigation->topViewController()) != nullptr; });
        auto form = std::dynamic_pointer_cast<AddressForApplyingViewController>(navigation->topViewController());
        EXPECT_NE(form, nullptr);
        return form;
    }
    // The form as an opener applying for the share would push it, its
    // confirm calling the form's own application. (No screen of the app opens
    // it so: the offers list above accepts an offer instead.)
    std::shared_ptr<AddressForApplyingViewController> openApplying(const char* phone = "") {
        auto request = RequestModel::init();
        request->title = share->title;
        request->whoPays = std::string("1");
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
    // Name and phone typed with the drawn keys, each field cleared first.
    void fill(AddressForApplyingViewController& form, const std::string& name, const std::string& phone) {
        test::receiver_form::retype(*driver, *form.receiverNameTextField, name);
        test::receiver_form::retype(*driver, *form.phoneTextField, phone);
    }
    // "选择收件的门店" and a finger on the nearby store's row.
    void pickStore(AddressForApplyingViewController& form, Value picked = store()) {
        pickStoreFromList(form, "选择收件的门店", std::move(picked));
    }
    // The form's ✓ in the bar.
    void tapCheck(AddressForApplyingViewController& form) {
        auto check = driving::rightBarControl(*form.navigationItem());
        ASSERT_TRUE(check);
        ASSERT_TRUE(driver->tap(*check).ok());
        driver->settle();
    }
    // The card's "确认提交".
    void tapSubmit() {
        auto confirm = driver->findByAccessibilityLabel("确认提交");
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(driver->tap(*confirm).ok());
        driver->settle();
    }
    std::string lastToast(View& view) {
        auto toasts = Toast::toastsOn(view);
        return toasts.empty() ? std::string() : toasts.back()->text();
    }
    // The form's ✓, then its card's 确认提交 tapped twice 0.15 s apart, the
    // request of `type` answered in `timing`; returns once it was answered,
    // with the tip log's mark from before the taps.
    std::uint64_t doubleTapSubmit(AddressForApplyingViewController& form, int type, test::AnswerTiming timing,
                                  const ScriptedAnswer& success, const ScriptedAnswer& refusal) {
        const std::size_t before = api.requestsOfType(type).size();
        auto gate = std::make_shared<test::AnswerGate>();
        api.answerOnce(type, test::heldAnswer(timing, success, refusal, gate));
        tapCheck(form);
        auto confirm = driver->findByAccessibilityLabel("确认提交");
        EXPECT_TRUE(confirm);
        const std::uint64_t tips = tip_log::mark();
        if (confirm) {
            EXPECT_TRUE(test::doubleTap(*driver, *confirm, *gate, timing));
        }
        gate->open();
        waitForRequests(type, before + 1, false);
        return tips;
    }
};

TEST_F(ApplyForm, ChecksInOrderAndTheCardShowsTheRecordsPayer) {
    auto form = openFromOffers();
    ASSERT_NE(form, nullptr);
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
    // The payer by the record's mapping.
    ASSERT_NE(form->confirmLabel, nullptr);
    const std::string text = form->confirmLabel->plainText();
    EXPECT_NE(text.find("我要求助"), std::string::npos);
    EXPECT_NE(text.find("运费承担：接收者"), std::string::npos) << text;
    EXPECT_NE(text.find("取件门店：文三路服务点"), std::string::npos) << text;
    PopupContainer::shared()->hide(false);
    navigation->popToViewController(detail.get(), false);
    driver->settle();

    // The next form shows the name and phone kept; the store the server
    // lists with markup in its name is drawn as written, and "确认提交"
    // accepts the offer with that store.
    auto next = openFromOffers("", "2");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->receiverNameTextField->text(), "林林林林林林林林林林");
    EXPECT_EQ(next->phoneTextField->text(), "13800000000");
    pickStore(*next, store("3301009", "<b>老街</b>店"));
    tapCheck(*next);
    ASSERT_NE(next->confirmLabel, nullptr);
    const std::string card = next->confirmLabel->plainText();
    EXPECT_NE(card.find("运费承担：分享者"), std::string::npos) << card;
    EXPECT_NE(card.find("取件门店：<b>老街</b>店"), std::string::npos) << card;
    screenshot("apply-card-markup-store");
    api.answer(ApiType::ConfirmOffer, ScriptedAnswer::envelope());
    tapSubmit();
    waitForRequests(ApiType::ConfirmOffer, 1);
    const auto sent = api.requestsOfType(ApiType::ConfirmOffer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("donationId"), "2102");
    EXPECT_EQ(sent[0].field("storeId"), "3301009");
    EXPECT_EQ(sent[0].field("storeName"), "<b>老街</b>店");
    EXPECT_EQ(sent[0].field("cityId"), "3301");
    EXPECT_EQ(sent[0].field("name"), "林林林林林林林林林林");
    EXPECT_EQ(sent[0].field("tel"), "13800000000");
}

TEST_F(ApplyForm, AnEmptyPhoneTakesWhatWasTypedLastTime) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value("13800000009"), AddressForApplyingViewController::kCachedPhoneKey);
    defaults->setObject(Value("林阿姨"), AddressForApplyingViewController::kCachedNameKey);
    auto empty = openFromOffers();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->phoneTextField->text(), "13800000009");
    EXPECT_EQ(empty->receiverNameTextField->text(), "林阿姨");
    EXPECT_EQ(empty->requestModel->owner()->receiverTrueName, std::optional<std::string>("林阿姨"));
    navigation->popToViewController(detail.get(), false);
    auto set = openFromOffers("13800000001");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->phoneTextField->text(), "13800000001");
    EXPECT_EQ(set->receiverNameTextField->text(), "");

    // A long text that is no phone leaves the last good number in the record.
    test::receiver_form::retype(*driver, *set->phoneTextField, "13800000001x");
    EXPECT_EQ(set->requestModel->contactPhone, std::optional<std::string>("13800000001x"));
    ASSERT_TRUE(test::writeOnKeys(*driver, "yz"));
    EXPECT_EQ(set->phoneTextField->text(), "13800000001xyz");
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
    auto form = openFromOffers("13800000000");
    ASSERT_NE(form, nullptr);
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
    navigation->popToViewController(detail.get(), false);
    ASSERT_TRUE(StoreInfoModel::insertIntoDatabaseAsHistoryPick(store("3301002", "武林广场服务点")));
    auto again = openFromOffers("13800000000");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(driver->tap("武林广场服务点").ok());
    driver->settle();
    EXPECT_EQ(again->lastPickedStoreDict["store_id"], Value("3301002"));
    EXPECT_FALSE(driver->showsText("历史选择"));
    EXPECT_NE(again->selectedStoreDetailInfoView->plainText().find("服务时间：08:00-20:00"), std::string::npos);
    screenshot("apply-store-chosen");

    // The store control, named after the store now, opens the list with that store's row marked.
    offerNearbyStore(store("3301002", "武林广场服务点"));
    ASSERT_TRUE(driver->tap("武林广场服务点").ok());
    waitUntil([&] {
        return !driver->findAll([](const View& v) { return dynamic_cast<const StoreListTableViewCell*>(&v); }).empty();
    });
    const auto rows = driver->findAll([](const View& v) { return dynamic_cast<const StoreListTableViewCell*>(&v); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(static_cast<StoreListTableViewCell&>(*rows[0]).accessoryType(), TableViewCellAccessoryType::Checkmark);
    screenshot("apply-store-list-marked");
}

TEST_F(ApplyForm, ARewardedApplicationReturnsToTheShareTwoSecondsLater) {
    auto form = openApplying("13800000000");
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

// The card's 确认提交 tapped twice 0.15 s apart, with the rewarded answer
// held past both taps and with it arriving between them (the form then
// stands two seconds under the finger): one application, the reward tip,
// and the member back on the share. With a refusal between them: one
// application and one alert.
TEST_F(ApplyForm, ARewardedApplicationTappedTwiceAppliesOnce) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        auto form = openApplying("13800000000");
        pickStore(*form);
        fill(*form, "小林", "13800000000");
        const std::size_t before = api.requestsOfType(ApiType::ApplyForShare).size();
        const std::uint64_t tips = doubleTapSubmit(
            *form, ApiType::ApplyForShare, timing,
            ScriptedAnswer::envelope(Value::dictionary({{"actionProps", Value::array({Value::dictionary(
                                                             {{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}})),
            ScriptedAnswer::envelope(Value::dictionary(), 0, "已申请过"));
        if (test::refusedBetween(timing)) {
            driver->settle();
            EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), before + 1) << "one application for a double tap";
            EXPECT_EQ(test::toldSince(tips, "已申请过"), 1u) << "the refusal told once";
            // The one alert pressed away (a press waits for a fading alert's button in vain).
            const Status pressed = driving::pressAlertButtonAtIndex(*driver, 0);
            EXPECT_TRUE(pressed.ok()) << pressed.error().localizedDescription;
            navigation->popToViewController(detail.get(), false);
            driver->settle();
            continue;
        }
        waitUntil([&] { return lastToast(*form->view()) == "申请成功\n活跃度:+2"; }, false);
        EXPECT_EQ(lastToast(*form->view()), "申请成功\n活跃度:+2");
        driver->advance(3);
        driver->settle();
        const auto sent = api.requestsOfType(ApiType::ApplyForShare);
        ASSERT_EQ(sent.size(), before + 1) << "one application for a double tap";
        EXPECT_EQ(sent.back().field("storeId"), "3301001");
        EXPECT_EQ(sent.back().field("name"), "小林");
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        EXPECT_EQ(navigation->topViewController(), detail);
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
}

// The offer's form reached from the offers list, its card's 确认提交
// tapped twice 0.15 s apart: with the answer held past both taps or a
// success between them, one acceptance and one notice; with a refusal
// between them (told in a tip that takes no finger), one acceptance, the
// refusal told once, the member on the form, and his next ✓ and 确认提交,
// at his pace, accept once.
TEST_F(ApplyForm, AcceptingAnOfferTappedTwiceAcceptsOnce) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        auto form = openFromOffers("13800000000");
        ASSERT_NE(form, nullptr);
        pickStore(*form);
        fill(*form, "小林", "13800000000");
        const auto accepted = [&] { return api.requestsOfType(ApiType::ConfirmOffer).size(); };
        const std::size_t before = accepted();
        const std::uint64_t tips =
            doubleTapSubmit(*form, ApiType::ConfirmOffer, timing, ScriptedAnswer::envelope(),
                            ScriptedAnswer::envelope(Value::dictionary(), 0, "该分享已被接受"));
        driver->settle();
        EXPECT_EQ(accepted(), before + 1) << "one acceptance for a double tap";
        EXPECT_FALSE(form->receiverNameTextField->isFirstResponder() || form->phoneTextField->isFirstResponder())
            << "the second tap typed nothing beneath the card";
        if (test::refusedBetween(timing)) {
            EXPECT_EQ(test::toldSince(tips, "该分享已被接受"), 1u) << "the refusal told once";
            EXPECT_EQ(navigation->topViewController(), form) << "the member stays on the form";
            api.answerOnce(ApiType::ConfirmOffer, ScriptedAnswer::envelope());
            tapCheck(*form);
            tapSubmit();
            waitForRequests(ApiType::ConfirmOffer, before + 2, false);
            EXPECT_EQ(accepted(), before + 2) << "the next tap accepts once";
        }
        driver->settle();
        ASSERT_EQ(AlertView::visibleAlerts().size(), 1u) << "told once";
        EXPECT_EQ(AlertView::visibleAlerts().front()->title(), "您已接受对方的分享，请耐心等待对方下单");
        const Status pressed = driving::pressAlertButtonAtIndex(*driver, 0);
        EXPECT_TRUE(pressed.ok()) << pressed.error().localizedDescription;
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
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
        auto form = openApplying("13800000000");
        // A store the list gives without its district's name: the record refuses it.
        Value picked = store();
        if (!c.answer) {
            Value where = picked["detailAddress"];
            where.remove("countyname");
            picked.set("detailAddress", where);
        }
        pickStore(*form, picked);
        fill(*form, "小林", "13800000000");
        if (c.answer) api.answerOnce(ApiType::ApplyForShare, *c.answer);
        tapCheck(*form);
        tapSubmit();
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
