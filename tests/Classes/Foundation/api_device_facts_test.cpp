/*
 * Checks the facts about the phone that GlobalDataManager hands out, above all the member's
 * position. The position travels through one user default: resetUserLocation leads to a fix from
 * LocationServices, the fix is stored as "latitude,longitude" text, and userCoordinate parses that
 * text back into numbers. The tests set the services or the default first, then read the cache,
 * the alerts and the prompts. The run loop has to be drained between a reset and its checks, and
 * the shared objects carry state from one step to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Foundation/GlobalDataManager.h"
#include "Shell/AppDelegate.h"
#include "device/Location.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

namespace {

using kv::GlobalDataManager;

// The order matters: the fallback can only be seen while no device token is set, so the token is
// compared with the identifier before "a1b2c3" is assigned.
TEST(ApiDeviceFacts, TheDeviceIdStaysAndTheTokenFallsBackToIt) {
    const std::string imei = GlobalDataManager::shared()->imei();
    EXPECT_EQ(imei.size(), 36u);
    EXPECT_EQ(GlobalDataManager::shared()->token(), imei);

    kv::AppDelegate::shared()->deviceToken = "a1b2c3";
    EXPECT_EQ(GlobalDataManager::shared()->token(), "a1b2c3");

    // A new process (a fresh holder) finds the same identifier.
    kv::SharedInstance<GlobalDataManager>::reset();
    // The string was copied before the reset, so this compares the new holder's answer with the
    // old one's instead of one object with itself.
    EXPECT_EQ(GlobalDataManager::shared()->imei(), imei);
    EXPECT_EQ(GlobalDataManager::shared()->platform(), "iphone");
    EXPECT_FALSE(GlobalDataManager::shared()->model().empty());
}

TEST(ApiDeviceFacts, TheCachedPositionIsReadFromUserDefaults) {
    // One holder serves the whole test, so each changed default must show through it without a
    // reset; a coordinate remembered inside the holder would fail the second row.
    auto facts = GlobalDataManager::shared();
    EXPECT_EQ(facts->userCoordinate().latitude, 0);
    EXPECT_EQ(facts->userCoordinate().longitude, 0);

    // The last row has no comma: "7.5" gives 7.5 for the latitude and for the longitude too, not 0
    // for the missing half.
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

// What a login's request for the member's position leads to in each state of
// the phone: the cache written from the first fix, an alert that says why no
// position can come, or nothing; updates never keep running after an answer.
TEST(ApiDeviceFacts, ResettingTheLocationAfterALogin) {
    using A = kv::AuthorizationStatus;
    constexpr const char* kDeniedText = "请在系统设置中允许Kovanto获取您的位置";
    constexpr const char* kRestrictedText = "由于某些限制，如家长控制、活跃限制等，暂不能获取您的位置。";
    struct Case {
        const char* name;
        const char* cached;  // the position left by an earlier login, or null
        bool enabled;
        A status;
        kv::LocationPromptAnswer answer;
        bool hasPosition;
        const char* expectedCache;  // null: no position stored
        const char* expectedAlert;  // null: no alert
        bool asks;
    };
    const auto allow = kv::LocationPromptAnswer::Allow;
    const auto deny = kv::LocationPromptAnswer::Deny;
    // Only the denied and restricted rows expect an alert, and only the undetermined rows expect
    // the system's question. The "off" row is authorized and still ends in silence, so the switch
    // for the services counts before the status. The "cached" row keeps 22.543096,114.057865
    // although the phone stands at 31.230416,121.473701: a position already stored is not
    // replaced.
    const Case cases[] = {
        {"granted", nullptr, true, A::AuthorizedAlways, allow, true, "31.230416,121.473701", nullptr, false},
        {"asked and allowed", nullptr, true, A::NotDetermined, allow, true, "31.230416,121.473701", nullptr, true},
        {"asked and refused", nullptr, true, A::NotDetermined, deny, true, nullptr, nullptr, true},
        {"denied", nullptr, true, A::Denied, allow, true, nullptr, kDeniedText, false},
        {"restricted", nullptr, true, A::Restricted, allow, true, nullptr, kRestrictedText, false},
        {"off", nullptr, false, A::AuthorizedAlways, allow, true, nullptr, nullptr, false},
        {"only while in use", nullptr, true, A::AuthorizedWhenInUse, allow, true, nullptr, nullptr, false},
        {"no position: an error", nullptr, true, A::AuthorizedAlways, allow, false, nullptr, nullptr, false},
        {"cached", "22.543096,114.057865", true, A::AuthorizedAlways, allow, true, "22.543096,114.057865", nullptr,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<kv::Window>();
        window->makeKeyAndVisible();
        auto services = kv::LocationServices::shared();
        services->setServicesEnabled(c.enabled);
        services->setAuthorizationStatus(c.status);
        services->setPromptAnswer(c.answer);
        // The row without a position depends on no coordinate being left over from the row before
        // it.
        if (c.hasPosition) services->setCurrentCoordinate({31.230416, 121.473701});
        auto defaults = kv::UserDefaults::standard();
        // Cleared first, so that a row whose cached field is null starts with no position at all.
        defaults->removeObjectForKey(kv::kCachedUserLocationCoordinateKey);
        if (c.cached) defaults->setObject(kv::Value(c.cached), kv::kCachedUserLocationCoordinateKey);

        auto facts = GlobalDataManager::shared();
        facts->resetUserLocation();
        kv::RunLoop::main().runUntilIdle();

        const std::string stored = defaults->stringForKey(kv::kCachedUserLocationCoordinateKey);
        // A missing default reads as empty text here, which is why a null expectation is compared
        // with "".
        EXPECT_EQ(stored, c.expectedCache ? c.expectedCache : "");
        EXPECT_FALSE(facts->locationManager()->isUpdatingLocation());
        const auto alerts = kv::AlertView::visibleAlerts();
        if (c.expectedAlert) {
            // Asserted, not just expected, because the lines below index the first alert.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), "定位服务不可用");
            EXPECT_EQ(alerts[0]->message(), c.expectedAlert);
            ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确认");
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        // Comparing the whole list checks the wording and the count together: a question asked
        // twice fails just as a missing one does.
        EXPECT_EQ(services->promptsShown(),
                  c.asks ? std::vector<std::string>{"将根据您的位置获取您所在的城市"} : std::vector<std::string>{});
        if (c.expectedCache) {
            // "%f" prints six decimals, as many as the coordinates in the table have, so the
            // parsed numbers must print back to exactly the stored text.
            EXPECT_EQ(kv::format("%f,%f", facts->userCoordinate().latitude, facts->userCoordinate().longitude),
                      c.expectedCache);
        }
        // Stopped after the answer: a later move of the phone changes nothing.
        services->setCurrentCoordinate({39.9042, 116.4074});
        kv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(defaults->stringForKey(kv::kCachedUserLocationCoordinateKey), stored);
        // Clears up for the next row: an alert still showing would be counted there, and settings
        // of the shared objects would leak into it.
        for (const auto& alert : kv::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        kv::resetAllSingletons();
        kv::RunLoop::main().runUntilIdle();
    }
}

TEST(ApiDeviceFacts, AFreshLoginAfterALogoutTakesANewPositionWhereThePhoneIs) {
    auto services = kv::LocationServices::shared();
    services->applySetting("31.230416,121.473701");
    auto facts = GlobalDataManager::shared();
    facts->resetUserLocation();
    kv::RunLoop::main().runUntilIdle();
    auto defaults = kv::UserDefaults::standard();
    EXPECT_EQ(defaults->stringForKey(kv::kCachedUserLocationCoordinateKey), "31.230416,121.473701");

    // The logout removes the cache; the phone has not moved, and still the
    // next login stores the position again.
    defaults->removeObjectForKey(kv::kCachedUserLocationCoordinateKey);
    // The removal above is what lets this reset store again; as the "cached" row of the table
    // shows, a position still present would simply be kept.
    facts->resetUserLocation();
    kv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(defaults->stringForKey(kv::kCachedUserLocationCoordinateKey), "31.230416,121.473701");
}

}  // namespace
