// A page of the home list cached as the list screen caches it: the list's
// cached shares replaced and the page's records written in one transaction.
// The Item and ItemImages rows must be the ones the cache has always kept:
// they are compared, column by column, with the rows kept in
// tests/Classes/Items/data/page_cache_rows.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/FileManager.h"

namespace kv {
namespace {

std::shared_ptr<DonationModel> share(int n, int photos) {
    auto record = DonationModel::init();
    const std::string id = std::to_string(7000 + n);
    record->itemLocalID = id;
    record->title = "九成新儿童自行车 " + id;
    record->story = "孩子长大骑不了了，送给需要的小朋友。";
    record->state = n == 3 ? "2" : "1";
    record->updateTime = std::to_string(20241201000000000LL + n);
    record->createTime = "20241130120000000";
    record->maxAppCount = "3";
    record->donationType = "1";
    record->whoPays = n % 2 ? "1" : "2";
    record->praiseNum = n;
    record->commentNum = 2 * n;
    record->firstImageUrl = "http://img.kovanto.com/2024/12/" + id + "_0.jpg";
    record->addressModel->cityName = "杭州市";
    record->addressModel->provinceName = "浙江省";
    record->owner()->setUserId(std::string("1000") + std::to_string(n));
    record->itemOwner->setUserName("member" + std::to_string(n));
    for (int p = 0; p < photos; ++p) {
        const std::string url = "http://img.kovanto.com/2024/12/" + id + "_" + std::to_string(p) + ".jpg";
        record->itemImagesModelArray.push_back(ItemImageModel::allocWithNetItemId(id, url, url + "_thumb"));
    }
    return record;
}

// Every row of the two tables, one line each, in the order they were written.
std::string storedRows() {
    auto db = ShareDatabaseManager::sharedDBManager();
    std::string text;
    for (const char* table : {"Item", "ItemImages"}) {
        text += std::string("== ") + table + "\n";
        for (const Value& row : db->executeQuerySQLString(std::string("select * from ") + table + " order by rowid"))
            text += row.description() + "\n";
    }
    return text;
}

TEST(PageCacheRows, APageWrittenInOneTransactionKeepsTheRowsTheCacheKept) {
    auto db = ShareDatabaseManager::sharedDBManager();
    // What the cache holds before the page: an older cached share (replaced),
    // a draft of an id the page brings again and a cached request (both kept).
    ASSERT_TRUE(share(90, 2)->insertIntoDatabase());
    auto draft = share(2, 1);
    draft->isDraftItem = true;
    draft->title = "草稿";
    ASSERT_TRUE(draft->insertIntoDatabase());
    auto request = RequestModel::init();
    request->itemLocalID = "7001";
    request->createTime = "20241101000000000";
    ASSERT_TRUE(request->insertIntoDatabase());

    std::vector<std::shared_ptr<DonationModel>> page;
    for (int n = 0; n < 6; ++n) page.push_back(share(n, n % 4));
    page.push_back(share(4, 3));  // the same share twice in a page: the second updates the first
    ASSERT_TRUE(db->inTransaction([&] {
        DonationModel::deleteAllNetDonationItemModels();
        for (const auto& record : page) record->insertIntoDatabase();
        return true;
    }));

    const std::string rows = storedRows();
    const std::string folder = test::outputDirectory() + "/items";
    ASSERT_TRUE(FileManager::createDirectory(folder, true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/page_cache_rows.txt", rows).ok());
    auto kept = FileManager::readText(std::string(KV_SOURCE_DIR) + "/tests/Classes/Items/data/page_cache_rows.txt");
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(rows, *kept);

    // Readers read the page as before: the shares in state "1", newest first.
    auto cached = DonationModel::getAllNetDonationItemModelsFromDatabaseCache();
    std::vector<std::string> ids;
    for (const auto& record : cached) ids.push_back(record->itemLocalID.value_or(""));
    EXPECT_EQ(ids, (std::vector<std::string>{"7005", "7004", "7002", "7001", "7000"}));
}

// What a reader learns of a record: its row as it would write it (id,
// owner, address, counts, times), the fields the row form leaves out, and
// the kind.
std::string readBack(ItemModel& record) {
    return record.description() + " address=" + record.address()->address +
           " level=" + record.owner()->userLevel.value_or("<none>") + " kind=" +
           (record.isDonationsItem() ? "share" : "request") + " draft=" + (record.isDraftItem ? "1" : "0");
}

template <class T>
std::string madeFresh(const Value& row) {
    auto record = T::init();
    record->setValuesWithDBDict(row);
    return readBack(*record);
}

// Records read back from the file are made straight from their rows, without
// a fresh id or address first: each must read as a record made the long way
// (a fresh record filled from the same row) does.
TEST(PageCacheRows, RecordsReadBackFromTheFileAreTheRecordsTheirRowsDescribe) {
    auto db = ShareDatabaseManager::sharedDBManager();
    auto request = RequestModel::init();
    request->itemLocalID = "7001";
    request->title = "求一辆儿童自行车";
    request->createTime = "20241101000000000";
    request->addressModel->cityName = "宁波市";
    request->addressModel->address = "中山路1号";
    ASSERT_TRUE(request->insertIntoDatabase());
    auto draft = share(8, 2);
    draft->isDraftItem = true;
    draft->addressModel->address = "文三路90号";
    draft->itemOwner->userLevel = "3";
    ASSERT_TRUE(draft->insertIntoDatabase());
    std::vector<std::shared_ptr<DonationModel>> page;
    for (int n = 0; n < 5; ++n) page.push_back(share(n, n % 3));
    page[1]->itemLocalID.reset();  // a row without an id reads back without one
    ASSERT_TRUE(db->inTransaction([&] {
        for (const auto& record : page) record->insertIntoDatabase();
        return true;
    }));

    // The home list's read, share by share, in the reader's order.
    const Array rows =
        db->queryEntity("Item", Value("where is_draft_item = 0 and is_donation_item = 1 and state='1' order by "
                                      "updateTime Desc"));
    auto cached = DonationModel::getAllNetDonationItemModelsFromDatabaseCache();
    ASSERT_EQ(cached.size(), rows.size());
    ASSERT_EQ(cached.size(), 4u);  // share 3 is in state "2"
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(readBack(*cached[i]), madeFresh<DonationModel>(rows[i])) << "share " << i;
    EXPECT_FALSE(cached[2]->itemLocalID.has_value());  // share 1, newest first after 4 and 2

    // Every row of either kind through the record constructor the drafts and
    // applications screens use.
    for (const Value& row : db->queryEntity("Item", Value("order by rowid"))) {
        if (row["is_donation_item"].longLongValue() == 1) {
            EXPECT_EQ(readBack(*ItemModel::allocWithDBDict<DonationModel>(row)), madeFresh<DonationModel>(row));
        } else {
            EXPECT_EQ(readBack(*ItemModel::allocWithDBDict<RequestModel>(row)), madeFresh<RequestModel>(row));
        }
    }
}

}  // namespace
}  // namespace kv
