/*
 * Checks that the system version reads as a number, 7.1.2 giving 7.1, and that resetting the
 * singletons undoes a test's change to it.
 */
#include <gtest/gtest.h>

#include "device/DeviceInfo.h"
#include "foundation/Singleton.h"

namespace kv {
namespace {

TEST(DeviceInfo, ScreensReadTheVersionAsANumberAndTestsCanChangeIt) {
    EXPECT_DOUBLE_EQ(DeviceInfo::current().systemVersionNumber(), 7.1);
    DeviceInfo::current().systemVersion = "8.4";
    EXPECT_DOUBLE_EQ(DeviceInfo::current().systemVersionNumber(), 8.4);
    resetAllSingletons();
    EXPECT_EQ(DeviceInfo::current().systemVersion, "7.1.2");
}

}  // namespace
}  // namespace kv
