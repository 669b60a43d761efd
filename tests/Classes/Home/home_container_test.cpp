// The tag home container's region lookup: a picked name gives its region
// code for the shares home's "cityId", and a name with quotes in it is a
// value, never SQL.
#include <gtest/gtest.h>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Home/HomeViewController.h"

namespace kv::test {
namespace {

TEST(HomeContainer, ARegionNameGivesItsCodeAndQuotesStayInTheValue) {
    auto factory = CFactoryClass::init();
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_TRUE(db->insert("TM_ADDRESS", Value::dictionary({{"ADDR_CODE", "990100"}, {"ADDR_NAME", "测试市"}})));
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {{"测试市", "990100"}, {"火星", ""}, {"x' or '1'='1", ""}, {"测试市'; drop table TM_ADDRESS; --", ""}};
    auto container = HomeViewController::sharedHomePageViewController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HomeViewController::regionCodeOf(c.name), c.code);
        container->DonationCityName(c.name);
        EXPECT_EQ(CUserInfoDTO::instance()->getCityName().stringValue(), c.code);
        EXPECT_EQ(container->allDonationsVC()->cityID, c.code) << "the same code in the all-shares list";
    }
    container->classFicationsearch("家居");
    EXPECT_EQ(container->allDonationsVC()->keyword, "家居");
    EXPECT_EQ(container->currentChildViewController, container->allDonationsVC());
    container->classFicationsearch("全部");
    EXPECT_FALSE(container->allDonationsVC()->keyword);
    EXPECT_FALSE(container->keyword);
    EXPECT_EQ(HomeViewController::regionCodeOf("测试市"), "990100") << "the table is still there";
    EXPECT_EQ(HomeViewController::sharedHomePageViewController(), container);
    EXPECT_EQ(container->homeDonations(), container->homeDonations()) << "one shares home";
}

}  // namespace
}  // namespace kv::test
