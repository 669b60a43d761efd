// The fixture of the activity screens' loopback tests: the rewards fixture
// (小林 logged in, a window with a navigation stack, the manual clock) with
// the screenshots named for this folder.
#pragma once

#include <string>

#include "../../Rewards/integration/rewards_support.h"

namespace kv::test {

class ActivitiesFixture : public RewardsFixture {
  protected:
    void shot(const std::string& name) {
        driver->settle();
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/activities_" + name + ".png").ok());
    }
};

}  // namespace kv::test
