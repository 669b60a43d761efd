// Every screen class the sources declare (every class in Classes/ deriving
// from ViewController, found by reading the headers) is one the screen
// registry opens by name, so the every-screen walks meet it, or one the test
// support names with its reason; the list names no class that is registered
// or gone.
#include <gtest/gtest.h>

#include <iostream>

#include "../../support/ScreenInventory.h"
#include "Foundation/ScreenRegistry.h"

namespace kv::test {
namespace {

TEST(ScreenInventory, EveryScreenClassIsRegisteredOrNamedWithItsReason) {
    const auto screens = viewControllerClassesIn(KV_SOURCE_DIR);
    const ScreenRegistry& registry = ScreenRegistry::shared();
    std::size_t registered = 0;
    for (const auto& [name, declared] : screens) {
        const bool listed = screensNotRegistered().count(name) > 0;
        if (registry.contains(name)) {
            ++registered;
            EXPECT_FALSE(listed) << name << " is registered: take it off the list of screens not registered";
        } else {
            EXPECT_TRUE(listed) << name << " (" << declared.header
                                << ") is neither registered nor named with a reason in screensNotRegistered()";
        }
    }
    for (const auto& [name, reason] : screensNotRegistered())
        EXPECT_TRUE(screens.count(name)) << name << " is listed but declares no screen class";
    // The walk itself finds the screens: a few that must be among them.
    for (const char* known : {"LoginViewController", "CreateShareViewController", "FriendSettingViewController"})
        EXPECT_TRUE(screens.count(known)) << known;
    std::cout << "[ screens ] " << screens.size() << " screen classes, " << registered << " registered, "
              << screens.size() - registered << " named with a reason\n";
}

}  // namespace
}  // namespace kv::test
