// The deal detail's "提醒发货" sits on the logistics card at the foot of the
// deal: a member scrolls down to it before tapping it.
#pragma once

#include "Personal/MyDealDetailsViewController.h"
#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"

namespace kv::test {

// Drags the deal up until its reminder takes a finger; false when it never does.
inline bool scrollToReminder(Driver& driver, MyDealDetailsViewController& detail) {
    if (!detail.remindButton || !detail.myDealDetailsTableView) return false;
    for (int drags = 0; drags < 5 && !driver.touchPoint(*detail.remindButton).ok(); ++drags) {
        if (!dragScrollView(*detail.myDealDetailsTableView, {0, -200}, {0, 0})) return false;
        settleScrolling(*detail.myDealDetailsTableView);
    }
    return driver.waitForTouchable("提醒发货") != nullptr;
}

}  // namespace kv::test
