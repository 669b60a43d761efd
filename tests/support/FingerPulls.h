// A finger pulling a screen's list as a member does to page on or refresh:
// past the pull threshold, held still, let go, and the list left to come to
// rest on the manual clock.
#pragma once

#include <cmath>

#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"

namespace kv::test {

// Far enough past the lists' 73-point threshold to count as a pull.
inline constexpr double kPullPast = 80;

// Up past the bottom (the next page) or down past the top (afresh). False
// when the list took no finger: covered, or too short to move.
inline bool pullList(Driver& driver, ScrollView& list, bool up) {
    driver.settle();
    const double at = up ? pullUp(list, kPullPast) : pullDown(list, kPullPast);
    settleScrolling(list);
    driver.settle();
    return !std::isnan(at);
}

}  // namespace kv::test
