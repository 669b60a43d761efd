// The template (DIY) receiver form, reached by its reason screen's "下一步"
// and used by finger, its receiver-address screen and the edit of a recent
// address, against the loopback server: no cached address at
// opening, no receiver checks, a store without its region refused, state 4
// continuing to the template's page with an encoded query, the failures, the
// row marked per member and list, and an edited entry written back in place.
#include <gtest/gtest.h>

#include "Addresses/DIYShareAddressVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/ReceiverAddressViewController.h"
#include "Addresses/StoreAddressEditViewController.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Support/SupportScreens.h"
#include "Addresses/ItemAddressModel.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "Activities/CalendarApplication.h"
#include "addresses_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// A nil id leaves its key out, while an empty text or a null is written under the key. That lets
// the cases below tell a missing id from a blank one.
Value store(const Value& provinceId, const Value& cityId) {
    Value detail = Value::dictionary({{"address", "文三路90号"}, {"provincename", "浙江"}, {"cityname", "杭州"},
                                      {"countyid", "330106"}, {"countyname", "西湖区"}});
    if (!provinceId.isNil()) detail.set("provinceid", provinceId);
    if (!cityId.isNil()) detail.set("cityid", cityId);
    return Value::dictionary({{"store_id", "3301001"}, {"store_name", "文三路服务点"}, {"phone", "0571-88880001"},
                              {"service_time", "08:00-20:00"}, {"detailAddress", detail}});
}

// Drives the form the way a member reaches it, from the detail through the reason screen. Tests
// that open it more than once pop back to the detail first, so that each form starts on the same
// stack.
class TemplateForm : public test::ReceiverFormsTest {
  protected:
    // The template share's detail pushes its reason screen; the reason typed,
    // "下一步" brings the form with the reason screen's own confirm.
    std::shared_ptr<DIYShareReceiverInfoVC> open() {
        // The two ids and the address are given to the reason screen, not to the form; they
        // reappear in the template page's query once the application is accepted, so the form has
        // to carry them along.
        auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
        reason->shareId = "2001";
        reason->templateId = "61";
        reason->reqPutUrl = "http://www.velkor.example/template/apply";
        auto form = formAfterReason<DIYShareReceiverInfoVC>(reason, "孩子正好需要");
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the failure; callers check the pointer themselves before using it.
        EXPECT_NE(form, nullptr);
        driver->settle();
        return form;
    }
    // 文三路服务点 picked from the list with its whole region, then ✓.
    void applyWithStore(DIYShareReceiverInfoVC& form) {
        // Both region ids are filled, so the store is accepted and the confirm really sends an
        // application.
        pickStoreFromList(form, "选择收件门店", store(Value("33"), Value("3301")));
        tapDone(form);
    }
    // "填写收件地址": the template's address screen on top.
    std::shared_ptr<DIYShareAddressVC> openAddressScreen() {
        EXPECT_TRUE(driver->tap("填写收件地址").ok());
        // Waits for the type of the top screen, as the push may still be under way after the tap.
        // If the screen never comes, the cast below yields null and the caller's assertion stops
        // the test.
        waitUntil([&] { return std::dynamic_pointer_cast<DIYShareAddressVC>(navigation->topViewController()) != nullptr; });
        return std::dynamic_pointer_cast<DIYShareAddressVC>(navigation->topViewController());
    }
};

TEST_F(TemplateForm, OpensWithoutTheCachedAddressAndRefusesAStoreWithoutItsRegion) {
    // Fills the cache with a complete address so that the "none" below means something: the form
    // had an address at hand and did not take it.
    auto cache = USerDefalut::shareInstance();
    cache->setProvinceName(Value("浙江"));
    cache->setCityName(Value("杭州"));
    cache->setDistrictName(Value("西湖区"));
    cache->setDetailAddress(Value("文三路90号"));
    auto form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->destination(), "none");
    EXPECT_EQ(form->receiverNameTextField->text(), "小林");
    screenshot("template-form");

    struct Case {
        const char* name;
        Value provinceId;
        Value cityId;
        bool taken;
    };
    // Present but blank ids, whether an empty text or null, keep a store out. The last case has no
    // province key at all and is accepted, the same distinction the store list makes.
    const Case cases[] = {
        {"empty province id", Value(""), Value("3301"), false},
        {"empty city id", Value("33"), Value(""), false},
        {"null province id", Value::null(), Value("3301"), false},
        {"no province id at all", Value(), Value("3301"), true},
    };
    // The refused ones first: a taken store stays on the form. A store whose
    // id is an empty text (or null) never shows in the list: nothing to pick,
    // the member cancels it.
    const auto storeRows = [&] {
        // Searches anew at each call, so the result reflects the screen at that moment and not at
        // the time the lambda was made.
        return driver->findAll([](const View& v) { return dynamic_cast<const StoreListTableViewCell*>(&v); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.taken) {
            pickStoreFromList(*form, "选择收件门店", store(c.provinceId, c.cityId));
        } else {
            offerNearbyStore(store(c.provinceId, c.cityId));
            // The requests of earlier cases are still counted, so the wait below is for one more
            // than the total before the tap.
            const std::size_t asked = api.requestsOfType(ApiType::NearbyStores).size();
            ASSERT_TRUE(driver->tap("选择收件门店").ok());
            waitForRequests(ApiType::NearbyStores, asked + 1);
            EXPECT_TRUE(storeRows().empty()) << c.name;
            // The list is presented inside a navigation controller, so the cancel button has to be
            // sought on the top screen of that wrapper, not on the wrapper itself.
            auto wrapper = std::dynamic_pointer_cast<NavigationController>(form->presentedViewController());
            ASSERT_NE(wrapper, nullptr) << c.name;
            std::shared_ptr<View> cancel;
            // Items without a control as their custom view are passed over. There is no early
            // exit, so with several controls the last one would be tapped.
            for (const auto& item : wrapper->topViewController()->navigationItem()->leftBarButtonItems())
                if (std::dynamic_pointer_cast<Control>(item->customView())) cancel = item->customView();
            ASSERT_NE(cancel, nullptr) << c.name;
            ASSERT_TRUE(driver->tap(*cancel).ok()) << c.name;
            // The form can present only one screen at a time, so the next case must wait until
            // this list is gone.
            waitUntil([&] { return !form->presentedViewController(); });
        }
        EXPECT_EQ(form->destination(), c.taken ? "store" : "none") << c.name;
        // The refusal is silent: the store is simply not offered, and no message comes up.
        EXPECT_EQ(driving::topAlert(), nullptr) << c.name;
    }
    EXPECT_EQ(form->selectedStoreDetailInfoView->tag(), DIYShareReceiverInfoVC::kStoreDetailTag);
}

TEST_F(TemplateForm, StateFourOpensTheTemplatePageWithAnEncodedQueryElseItReturns) {
    // The ticket contains characters that have a meaning in a query. Left as it is, the "&" would
    // end the value early and the "+" could be read as a space.
    UserModel::sharedUser()->setTicket(std::string("t+k/e y&1"));
    auto form = open();
    ASSERT_NE(form, nullptr);
    // No receiver checks here: an empty name goes to the service.
    test::receiver_form::retype(*driver, *form->receiverNameTextField, "");
    // The state comes as a text here and as a number in the second half, so both forms of the
    // field pass through the form.
    api.answerOnce(ApiType::ApplyForShare, ScriptedAnswer::envelope(Value::dictionary({{"state", "4"}})));
    applyWithStore(*form);
    waitForRequests(ApiType::ApplyForShare, 1);
    ASSERT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), 1u);
    // The name is sent as an empty value and not left out, which shows that the form itself did
    // not stop at it.
    EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare)[0].field("name"), "");
    auto page = std::dynamic_pointer_cast<ActivitysReleaseToHtmlVC>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    // The query keeps a fixed order, with the encoded ticket last: "+" becomes %2B, "/" becomes
    // %2F, the space %20 and "&" %26.
    EXPECT_EQ(page->urlstr,
              "http://www.velkor.example/template/apply?shareId=2001&templateId=61&userid=10001&ticket=t%2Bk%2Fe%20y%261");
    const auto stack = navigation->viewControllers();
    // Must hold before the next line, where size() - 2 on an unsigned number would wrap around for
    // a shorter stack.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], form) << "the form stays beneath the page";
    navigation->popToViewController(detail.get(), false);
    driver->settle();

    auto again = open();
    ASSERT_NE(again, nullptr);
    // Any state but 4 would do for this half; with 2 the form shows an alert and, once that is
    // confirmed, gives way to the detail.
    api.answerOnce(ApiType::ApplyForShare, ScriptedAnswer::envelope(Value::dictionary({{"state", 2}})));
    applyWithStore(*again);
    waitForRequests(ApiType::ApplyForShare, 2);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), detail);
    // Returning is not enough: the detail must also have been told to load again, since the
    // application may have changed what it shows.
    EXPECT_GE(detail->refreshCount(), 1);
}

TEST_F(TemplateForm, FailuresRemoveTheOverlayAndOnlyTheServicesThousandAppeals) {
    // One way an application can fail. Each has to end in an alert, and appeal says whether
    // confirming it leads on to the appeal screen.
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool appeal;
    };
    // The four cover a refusal with code 1000, an answer that is no envelope, a plain refusal with
    // code 0 and a dropped connection. Only the first goes on to the appeal.
    const Case cases[] = {
        {"service 1000", ScriptedAnswer::envelope(Value::dictionary(), 1000, "账号异常，请申诉"), true},
        {"unparsable", ScriptedAnswer::html(), false},
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "已申请过"), false},
        {"no connection", ScriptedAnswer::drop(), false},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto form = open();
        ASSERT_NE(form, nullptr) << c.name;
        api.answerOnce(ApiType::ApplyForShare, c.answer);
        applyWithStore(*form);
        waitForRequests(ApiType::ApplyForShare, ++sent);
        // Checked before the alert is answered, so the overlay must already be gone while the
        // message is up, not just after the form has been left.
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        driver->settle();
        // Compares in both directions: the appeal screen has to appear for code 1000 and must not
        // appear for the other three.
        EXPECT_EQ(std::dynamic_pointer_cast<AppealViewController>(navigation->topViewController()) != nullptr, c.appeal)
            << c.name;
        // Leaves from the form or from the appeal screen above it alike, so the next case begins
        // at the detail again.
        navigation->popToViewController(detail.get(), false);
        driver->settle();
    }
    // One request per case, 4 in all: no failure made the form send its application again.
    ASSERT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), sent);
    // An incomplete address is refused by the record before sending: the overlay goes too.
    auto form = open();
    ASSERT_NE(form, nullptr);
    // Neither a store nor an address was chosen on this new form, so the confirm ends before the
    // network and the total stays at 4.
    tapDone(*form);
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty());
    EXPECT_EQ(api.requestsOfType(ApiType::ApplyForShare).size(), sent);
}

TEST_F(TemplateForm, TheTemplateAddressScreenHandsBackTwoTextsAndMarksItsOwnRow) {
    auto form = open();
    ASSERT_NE(form, nullptr);
    auto screen = openAddressScreen();
    ASSERT_NE(screen, nullptr);
    confirmAddressOnTop("解放北路988号");
    EXPECT_EQ(navigation->topViewController(), form);
    // The form joins what the screen hands back into one label: the region on the first line, the
    // detail on the second.
    EXPECT_EQ(form->otherAddressLbl->text(), "广东广州\n解放北路988号");

    // The template list keeps its own picked row beside the receiver list's.
    RecentAddresses::setPickedRow(ReceiverAddressViewController::kPickedRowList, 4);
    screen = openAddressScreen();
    ASSERT_NE(screen, nullptr);
    // The address confirmed a moment ago is now the only recent entry, which makes the tap below
    // hit row 0.
    ASSERT_EQ(screen->arryContainer.size(), 1u);
    ASSERT_TRUE(driver->tap("解放北路988号").ok());
    driver->settle();
    EXPECT_EQ(RecentAddresses::pickedRow(DIYShareAddressVC::kPickedRowList), 0);
    EXPECT_EQ(RecentAddresses::pickedRow(ReceiverAddressViewController::kPickedRowList), 4);
    EXPECT_EQ(USerDefalut::shareInstance()->cityId(), Value("4401"));
    screenshot("template-address-screen");
}

TEST_F(TemplateForm, EditingARecentAddressWritesThatEntryBackAndKeepsOthers) {
    // The region has no district yet, so the district found after the edit can only come from the
    // picker. The virtualAddr is there to see whether a field the test never edits survives.
    ItemAddressModel a;
    a.provinceName = "浙江";
    a.provinceId = "33";
    a.cityName = "杭州";
    a.cityId = "3301";
    a.virtualAddr = "虚拟地址";
    // Entries are saved for whoever is the current member, so the id is switched before each save.
    // Member 10002's entry is the control that the edit must not touch.
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江杭州", "别人的地址")}));
    UserModel::sharedUser()->setUserId(std::string("10001"));
    // Two entries with the same region differ only in their detail, so a write to the wrong
    // position would show up.
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember(
        {RecentAddresses::entryFor(a, " 浙江杭州", "文三路90号"), RecentAddresses::entryFor(a, " 浙江杭州", "文一路8号")}));

    auto list = DIYShareAddressVC::initWithNibName();
    navigation->pushViewController(list, false);
    driver->settle();
    ASSERT_TRUE(driver->tap("编辑").ok());  // the first row's
    driver->settle();
    auto edit = std::dynamic_pointer_cast<StoreAddressEditViewController>(navigation->topViewController());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->detailTextView->text(), "文三路90号");
    EXPECT_TRUE(driver->showsText("浙江杭州"));
    screenshot("store-address-edit");

    // Without a detail nothing is written.
    test::receiver_form::retype(*driver, *edit->detailTextView, "  ");
    tapDone(*edit);
    EXPECT_EQ(navigation->topViewController(), edit);
    EXPECT_TRUE(driver->showsText("请输入详细地址"));

    // The region picked again in the drawn picker, the detail retyped.
    ASSERT_TRUE(driver->tap(*edit->distTextField).ok());
    driver->settle();
    test::receiver_form::pickRegion(*driver, {"浙江", "杭州", "西湖区"});
    // The picker must be closed before typing goes on, as it still covers the edit screen until
    // then.
    waitUntil([&] { return !edit->presentedViewController(); });
    test::receiver_form::retype(*driver, *edit->detailTextView, "文三路100号");
    tapDone(*edit);
    waitUntil([&] { return navigation->topViewController() == list; });
    EXPECT_EQ(navigation->topViewController(), list);
    const Array mine = RecentAddresses::entriesOfCurrentMember();
    // The size stays 2, so the edit replaced its entry; the checks on mine[0] and mine[1] show
    // that it also kept its place.
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]["DetailTextView"], Value("文三路100号"));
    // The stored region text keeps its leading space, as in the entries saved above, with the
    // newly picked district at the end.
    EXPECT_EQ(mine[0]["AddressTextField"], Value(" 浙江杭州西湖区"));
    EXPECT_EQ(mine[0]["districtId"], Value("330106"));
    EXPECT_EQ(mine[0]["virtualAddr"], Value("虚拟地址"));
    EXPECT_EQ(mine[1]["DetailTextView"], Value("文一路8号"));
    // The list on screen holds its own array, so it has to pick up the change as well as the saved
    // entries.
    EXPECT_EQ(list->arryContainer[0]["DetailTextView"], Value("文三路100号")) << "the list shows the edit";
    UserModel::sharedUser()->setUserId(std::string("10002"));
    ASSERT_EQ(RecentAddresses::entriesOfCurrentMember().size(), 1u);
    EXPECT_EQ(RecentAddresses::entriesOfCurrentMember()[0]["DetailTextView"], Value("别人的地址"));
    // Puts member 10001 back on the shared user, which outlives this block.
    UserModel::sharedUser()->setUserId(std::string("10001"));
}

TEST_F(TemplateForm, DeletingARowKeepsTheMarkOnItsEntry) {
    ItemAddressModel a;
    a.provinceName = "浙江";
    a.cityName = "杭州";
    // The three entries share their region and differ only in the detail text, which is what the
    // search for the cell goes by.
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember({RecentAddresses::entryFor(a, " 浙江杭州", "一号"),
                                                             RecentAddresses::entryFor(a, " 浙江杭州", "二号"),
                                                             RecentAddresses::entryFor(a, " 浙江杭州", "三号")}));
    // Index 2 is 三号, the last entry. The mark is a position and not a reference to an entry, so it
    // has to be moved when a row before it goes.
    RecentAddresses::setPickedRow(DIYShareAddressVC::kPickedRowList, 2);
    auto list = DIYShareAddressVC::initWithNibName();
    navigation->pushViewController(list, false);
    driver->settle();
    // A finger on 一号's "删除".
    std::shared_ptr<ReceiveAddressCell> first;
    // Matches by the detail text and does not rely on the order in which views are found. The
    // static cast is sound because the predicate already tested the type.
    for (const auto& found : driver->findAll([](const View& v) { return dynamic_cast<const ReceiveAddressCell*>(&v); })) {
        auto cell = std::static_pointer_cast<ReceiveAddressCell>(found);
        if (cell->detailAddressLbl->text() == "一号") first = cell;
    }
    ASSERT_NE(first, nullptr);
    // Each row has its own delete button, so the tap goes to the button of the cell found and not
    // to a text shown in several rows.
    ASSERT_TRUE(driver->tap(*first->deleteButton).ok());
    driver->settle();
    // The row is removed only once the question is confirmed.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    ASSERT_EQ(list->arryContainer.size(), 2u);
    // With row 0 removed, 三号 moves from index 2 to 1 and the mark must follow. Left at 2 it would
    // point past the end of a list of two.
    EXPECT_EQ(RecentAddresses::pickedRow(DIYShareAddressVC::kPickedRowList), 1) << "still on 三号";
}

}  // namespace
}  // namespace kv
