/*
 * Checks the table of requests, indexed by ApiType, and the paths NetController builds from it.
 * The first tests read the app's real table for gaps, shared paths and the classes its lists map
 * to. The last puts a small table in its place and follows URLForType, which moves parameters out
 * of the caller's dictionary into the path, so what remains there afterwards matters as much as
 * the URL.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetController.h"
#include "Foundation/URLConfig.h"
#include "api_test_support.h"
#include "foundation/Text.h"

namespace {

using kv::Value;
namespace ApiType = kv::ApiType;

TEST(ApiRequestTable, HasAnEntryAtEveryTypeWithOnePathEach) {
    const Value& table = kv::URLConfig::shared()->table();
    ASSERT_EQ(table.size(), static_cast<std::size_t>(ApiType::kCount));
    // These types keep their place in the table with an empty dictionary, since the position is
    // the type: dropping one would shift the types after it.
    const std::set<int> neverSent = {16, 28, 35, 48, 53, 56, 66, 69, 70, 81, 114, 142, 153, 178};
    std::set<std::string> paths;
    for (int type = 0; type < ApiType::kCount; ++type) {
        const Value& entry = kv::URLConfig::shared()->entry(type);
        ASSERT_TRUE(entry.isDictionary()) << type;
        if (neverSent.count(type)) {
            EXPECT_TRUE(entry.empty()) << type;
            continue;
        }
        const std::string& url = entry["url"].asString();
        EXPECT_TRUE(kv::hasPrefix(url, "api/")) << type;
        EXPECT_TRUE(paths.insert(url).second) << "two types share " << url;
    }
    // The sent types and the 14 empty ones together fill the table: 172 + 14 = 186. Adding a
    // request means changing this count.
    EXPECT_EQ(paths.size(), 172u);
    EXPECT_TRUE(kv::URLConfig::shared()->entry(ApiType::kCount).isNil());
    EXPECT_TRUE(kv::URLConfig::shared()->entry(-1).isNil());
}

TEST(ApiRequestTable, MapsTheListsThatBecomeRecords) {
    for (int type : {ApiType::MyApplications, ApiType::RequestOffers}) {
        const Value& response = kv::URLConfig::shared()->entry(type)["response"];
        EXPECT_EQ(response["rootPath"], Value("res")) << type;
        EXPECT_FALSE(response["mapping"]["@modelClassName"].asString().empty()) << type;
    }
    EXPECT_EQ(
        kv::URLConfig::shared()->entry(ApiType::RequestOffers)["response"]["mapping"]["@modelClassName"],
        Value("DonationModel"));
    EXPECT_EQ(
        kv::URLConfig::shared()->entry(ApiType::MyApplications)["response"]["mapping"]["@modelClassName"],
        Value("ApplyingModel"));
    // Without a "response" part there is no mapping for this type.
    EXPECT_FALSE(kv::URLConfig::shared()->entry(ApiType::Login).contains("response"));
}

TEST(ApiRequestTable, PathsTakeTheirParametersAndTheCouponOverride) {
    kv::test::ScopedRequestTable table(Value::array({
        Value::dictionary({{"url", "api/share/detail"}, {"restfulParmenters", Value::array({"id", "page"})}}),
        Value::dictionary(),
    }));
    auto net = kv::NetController::sharedNetController();

    // "id" and "page" are appended in the order the entry lists them. The slash inside "a b/c"
    // becomes %2F, so it cannot start another path segment. Both are then taken out of the
    // dictionary, and userId stays.
    Value params = Value::dictionary({{"id", 12}, {"page", "a b/c"}, {"userId", 7}});
    EXPECT_EQ(net->URLForType(0, params), "api/share/detail/12/a%20b%2Fc");
    EXPECT_EQ(params, Value::dictionary({{"userId", 7}}));

    // "id" could be filled but "page" is absent, so no URL results.
    Value missing = Value::dictionary({{"id", 12}});
    EXPECT_FALSE(net->URLForType(0, missing));
    EXPECT_EQ(missing, Value::dictionary({{"id", 12}}));  // untouched when it cannot be built
    Value any = Value::dictionary();
    EXPECT_FALSE(net->URLForType(1, any));    // an empty entry
    EXPECT_FALSE(net->URLForType(400, any));  // no entry

    kv::GlobalDataManager::shared()->setUrlAppendString("http://coupons.example/group7/list");
    // The small table has no entries at these positions, so the whole URL comes from the appended
    // string, and no parameter is used up.
    for (int type : {103, 104, 105}) {
        Value coupon = Value::dictionary({{"id", 1}});
        EXPECT_EQ(net->URLForType(type, coupon), "http://coupons.example/group7/list") << type;
        EXPECT_EQ(coupon, Value::dictionary({{"id", 1}}));
    }
    // The override is still set here, yet type 0 keeps its own path.
    Value other = Value::dictionary({{"id", 1}, {"page", 2}});
    EXPECT_EQ(net->URLForType(0, other), "api/share/detail/1/2");
}

}  // namespace
