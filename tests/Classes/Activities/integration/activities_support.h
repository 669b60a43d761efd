// The fixture of the activity screens' loopback tests: the rewards fixture
// (小林 logged in, a window with a navigation stack, the manual clock) with
// the screenshots named for this folder.
#pragma once

#include <string>

#include "../../Rewards/integration/rewards_support.h"
#include "Addresses/ItemAddressModel.h"

namespace kv::test {

// The sender form's region as a finger picks it: its button, then 浙江, 杭州, 西湖区.
inline ::testing::AssertionResult pickXihu(Driver& driver, const View& regionButton) {
    if (Status s = driver.tap(regionButton); !s)
        return ::testing::AssertionFailure() << "the region button: " << s.error().localizedDescription;
    driver.settle();
    for (const char* place : {"浙江", "杭州", "西湖区"}) {
        if (Status s = driver.tap(place); !s)
            return ::testing::AssertionFailure() << place << ": " << s.error().localizedDescription;
        driver.settle();
    }
    return ::testing::AssertionSuccess();
}

// A courier address in Shanghai down to the city, with a detail line.
inline void inShanghai(ItemAddressModel& where, const std::string& detail = "漕溪北路88号") {
    where.provinceId = "310000";
    where.provinceName = "上海市";
    where.cityId = "310100";
    where.cityName = "上海市";
    where.address = detail;
}

class ActivitiesFixture : public RewardsFixture {
  protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // A whole member: the login gate's chat connection would otherwise
        // reload the stored one (none) and leave nobody logged in.
        auto user = UserModel::sharedUser();
        user->setUserName(std::string("13800000000"));
        user->xmppServerAddress = "127.0.0.1:9";
        user->true_name = "小林";
    }
    void shot(const std::string& name) {
        driver->settle();
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/activities_" + name + ".png").ok());
    }
};

}  // namespace kv::test
