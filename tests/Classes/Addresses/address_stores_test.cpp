// The two store tables: the cached store list and each member's picks.
#include <gtest/gtest.h>

#include "Addresses/StoreInfoModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/UserModel.h"

namespace kv {
namespace {

Value store(long id, const std::string& name) {
    return Value::dictionary({{"store_id", Value(id)}, {"store_name", name}, {"service_time", "08:00-18:00"}});
}

std::vector<std::string> namesOf(const Array& stores) {
    std::vector<std::string> names;
    for (const Value& s : stores) names.push_back(s["store_name"].stringValue());
    return names;
}

// Picks are kept per member, so each test starts as member 10001, and as() switches the member on
// the shared user in the middle of a test.
class StoreTables : public ::testing::Test {
  protected:
    void SetUp() override { as("10001"); }
    static void as(const std::string& member) { UserModel::sharedUser()->setUserId(member); }
};

// Archiving an empty list succeeds and stores nothing. A second archive merges into the first:
// store 1 gets its new detail in place, and store 2 stays although the second list lacks it.
TEST_F(StoreTables, ArchiveKeepsOneRowPerStoreWithTheNewerDetail) {
    EXPECT_TRUE(StoreInfoModel::archiveStoreList(Value::array()));
    EXPECT_TRUE(StoreInfoModel::deArchiveStoreList().empty());
    EXPECT_TRUE(StoreInfoModel::archiveStoreList(Value::array({store(1, "旧"), store(2, "二")})));
    EXPECT_TRUE(StoreInfoModel::archiveStoreList(Value::array({store(1, "新")})));
    EXPECT_EQ(namesOf(StoreInfoModel::deArchiveStoreList()), (std::vector<std::string>{"新", "二"}));
    // A store without an id cannot be keyed: reported, the others stored.
    EXPECT_FALSE(StoreInfoModel::archiveStoreList(Value::array({Value::dictionary({{"store_name", "无号"}}), store(3, "三")})));
    // Stores 1, 2 and 3: the one after the store without an id was still written, although the
    // call returned false.
    EXPECT_EQ(StoreInfoModel::deArchiveStoreList().size(), 3u);
    // A row that does not parse back is skipped, never an empty element.
    ShareDatabaseManager::sharedDBManager()->insert("StoreInfo", Value::dictionary({{"store_id", 9}, {"store_detail", " "}}));
    EXPECT_EQ(StoreInfoModel::deArchiveStoreList().size(), 3u);
    EXPECT_TRUE(StoreInfoModel::deleteStoreInfoTable());
    EXPECT_TRUE(StoreInfoModel::deArchiveStoreList().empty());
}

// Picks of 3, 5 and 1 give the order 2, 1, 3.
TEST_F(StoreTables, HistoryCountsPicksPerMemberMostUsedFirst) {
    // Only the first pick carries the first name, so the list shows whether later picks overwrite
    // the stored detail.
    for (int i = 0; i < 3; ++i) StoreInfoModel::insertIntoDatabaseAsHistoryPick(store(1, i == 0 ? "第一次" : "后来"));
    for (int i = 0; i < 5; ++i) StoreInfoModel::insertIntoDatabaseAsHistoryPick(store(2, "五次"));
    StoreInfoModel::insertIntoDatabaseAsHistoryPick(store(3, "一次"));
    // The detail of the first pick stays.
    EXPECT_EQ(namesOf(StoreInfoModel::getHistoryStoreList()), (std::vector<std::string>{"五次", "第一次", "一次"}));
    // Nine picks leave three rows, because a repeated pick raises a count and adds no row.
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->getRecordCount("HistoryStoreInfo", Value("")), 3);

    // Store 1 already has a row for the other member; this member starts empty and gets a separate
    // row with its own detail.
    as("10002");
    EXPECT_TRUE(StoreInfoModel::getHistoryStoreList().empty());
    StoreInfoModel::insertIntoDatabaseAsHistoryPick(store(1, "别人"));
    EXPECT_EQ(namesOf(StoreInfoModel::getHistoryStoreList()), std::vector<std::string>{"别人"});
    EXPECT_TRUE(StoreInfoModel::deleteHistoryStoreInfoTable());
    EXPECT_TRUE(StoreInfoModel::getHistoryStoreList().empty());

    as("10001");
    // The delete ran as member 10002, so it must have left the three rows of 10001 in the shared
    // table.
    EXPECT_EQ(StoreInfoModel::getHistoryStoreList().size(), 3u);
}

}  // namespace
}  // namespace kv
