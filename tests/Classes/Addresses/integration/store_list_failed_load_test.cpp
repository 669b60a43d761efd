// 附近服务店 as a member reaches it: on a share's detail the apply button,
// 继续申请, the reason and 下一步, then the receiver form's 选择收件门店.
// Its page of stores refused three ways, the list tells the failure instead
// of standing blank as if no store were near; a pull-down that the service
// answers draws the stores as the first opening did.
#include <gtest/gtest.h>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerPulls.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/StoreInfoModel.h"
#include "Addresses/StoreListViewController.h"
#include "Foundation/ApiTypes.h"
#include "addresses_support.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class StoreListFromTheApplyForm : public test::ApplyRoadTest {
  protected:
    std::shared_ptr<StoreListViewController> shownList() {
        auto presented = form ? form->presentedViewController() : nullptr;
        auto stack = std::dynamic_pointer_cast<NavigationController>(presented);
        return stack ? std::dynamic_pointer_cast<StoreListViewController>(stack->topViewController())
                     : nullptr;
    }
    void openList() {
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tap("选择收件门店").ok());
        waitUntil([&] { return shownList() != nullptr; });
        ASSERT_TRUE(shownList());
        ASSERT_TRUE(test::waitForAnswers());
        driver->settle();
    }
    // The list's own cancel, back on the form.
    void closeList() {
        auto list = shownList();
        ASSERT_TRUE(list);
        std::shared_ptr<View> cancel;
        for (const auto& item : list->navigationItem()->leftBarButtonItems())
            if (!cancel && std::dynamic_pointer_cast<Button>(item->customView())) cancel = item->customView();
        ASSERT_TRUE(cancel);
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tap(*cancel).ok());
        waitUntil([&] { return !form->presentedViewController(); });
        driver->settle();
    }
    std::shared_ptr<ReceiverInfoViewController> form;
};

TEST_F(StoreListFromTheApplyForm, ARefusedPageIsToldAndAPullBringsTheStores) {
    // Near 文三路, where the service names the stores nearby.
    StoreInfoModel::deleteStoreInfoTable();
    StoreInfoModel::deleteHistoryStoreInfoTable();
    locateNearWensanRoad();
    api.answer(ApiType::NearbyStores,
               ScriptedAnswer::envelope(
                   Value::dictionary({{"latitude", 30.0},
                                      {"longitude", 120.0},
                                      {"stores", Value::array({test::store(), [] {
                                                                   Value second = test::store();
                                                                   second.set("store_id", "3301002");
                                                                   second.set("store_name", "学院路服务点");
                                                                   return second;
                                                               }()})}})));
    form = openApplyForm();
    ASSERT_TRUE(form);
    test::RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) { api.answerOnce(ApiType::NearbyStores, std::move(answer)); };
    road.open = [&] { openList(); };
    road.retry = [&] {
        auto list = shownList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(test::pullList(*driver, *list->mainTableView, false));
        ASSERT_TRUE(test::waitForAnswers());
        driver->settle();
    };
    // A list that answered is stored and shown on the next opening without
    // asking; each opening here is a phone's first, with none stored.
    road.leave = [&] {
        closeList();
        StoreInfoModel::deleteStoreInfoTable();
    };
    test::walkRefusals(*driver, road);
}

}  // namespace
}  // namespace kv
