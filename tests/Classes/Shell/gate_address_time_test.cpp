// The region time stamp the version check sends: the newest change the local
// region table holds, or the oldest date when it holds none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Addresses/AddressModel.h"
#include "Foundation/ShareDatabaseManager.h"

namespace kv {
namespace {

TEST(GateAddressTimeTest, NewestRegionChangeOrTheOldestDate) {
    struct Case {
        const char* name;
        std::vector<Value> times;  // OP_TM of each row; null for a row without one
        std::string expected;
    };
    const Value null = Value::null();
    const std::vector<Case> cases = {
        {"no rows", {}, "20130718000000000"},
        {"one row", {"20150301120000000"}, "20150301120000000"},
        {"newest wins whatever the order",
         {"20150301120000000", "20160102000000000", "20140909000000000"},
         "20160102000000000"},
        {"rows without a time are passed over", {null, "20150301120000000"}, "20150301120000000"},
        {"only rows without a time", {null, null}, "20130718000000000"},
    };
    auto db = ShareDatabaseManager::sharedDBManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->executeDeleteSQLString("delete from TM_ADDRESS"));
        int id = 0;
        for (const Value& time : c.times) {
            ASSERT_TRUE(db->insert("TM_ADDRESS", Value::dictionary({{"ID", std::to_string(++id)},
                                                                    {"ADDR_CODE", "310000"},
                                                                    {"ADDR_NAME", "上海"},
                                                                    {"OP_TM", time}})));
        }
        EXPECT_EQ(AddressModel::getLastestAddressUpdateTime(), c.expected);
    }
}

}  // namespace
}  // namespace kv
