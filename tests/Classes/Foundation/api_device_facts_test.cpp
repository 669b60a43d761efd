#include <gtest/gtest.h>

#include <string>

#include "Foundation/GlobalDataManager.h"
#include "Shell/AppDelegate.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace {

using kv::GlobalDataManager;

TEST(ApiDeviceFacts, TheDeviceIdStaysAndTheTokenFallsBackToIt) {
    const std::string imei = GlobalDataManager::shared()->imei();
    EXPECT_EQ(imei.size(), 36u);
    EXPECT_EQ(GlobalDataManager::shared()->token(), imei);

    kv::AppDelegate::shared()->deviceToken = "a1b2c3";
    EXPECT_EQ(GlobalDataManager::shared()->token(), "a1b2c3");

    // A new process (a fresh holder) finds the same identifier.
    kv::SharedInstance<GlobalDataManager>::reset();
    EXPECT_EQ(GlobalDataManager::shared()->imei(), imei);
    EXPECT_EQ(GlobalDataManager::shared()->platform(), "iphone");
    EXPECT_FALSE(GlobalDataManager::shared()->model().empty());
}

TEST(ApiDeviceFacts, TheCachedPositionIsReadFromUserDefaults) {
    auto facts = GlobalDataManager::shared();
    EXPECT_EQ(facts->userCoordinate().latitude, 0);
    EXPECT_EQ(facts->userCoordinate().longitude, 0);

    const struct {
        const char* cached;
        double latitude;
        double longitude;
    } cases[] = {
        {"31.230416,121.473701", 31.230416, 121.473701}, {"-33.5,151", -33.5, 151}, {"7.5", 7.5, 7.5}};
    for (const auto& c : cases) {
        kv::UserDefaults::standard()->setObject(kv::Value(c.cached), kv::kCachedUserLocationCoordinateKey);
        EXPECT_DOUBLE_EQ(facts->userCoordinate().latitude, c.latitude) << c.cached;
        EXPECT_DOUBLE_EQ(facts->userCoordinate().longitude, c.longitude) << c.cached;
    }
}

}  // namespace
