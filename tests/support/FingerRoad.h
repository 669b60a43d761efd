// A finger's road over the controls a member reads, in turn: each tapped
// once a finger can take it, as a member walks from a tab to a screen.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "ui/Driver.h"

namespace kv::test {

inline ::testing::AssertionResult tapThrough(Driver& driver, std::initializer_list<std::string_view> road) {
    for (std::string_view name : road) {
        if (!driver.waitForTouchable(name)) return ::testing::AssertionFailure() << name << " never took a finger";
        if (Status tapped = driver.tap(name); !tapped)
            return ::testing::AssertionFailure() << name << ": " << tapped.error().localizedDescription;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test
