// A page of the home list cached as the list screen caches it: the list's
// cached shares replaced and the page's records written in one transaction.
// The Item and ItemImages rows must be the ones the cache has always kept:
// they are compared, column by column, with the rows kept in
// tests/Classes/Items/data/page_cache_rows.txt.
#include <gtest/gtest.h>

#include <functional>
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

// The rows against the ones kept in tests/Classes/Items/data/<file>; the
// rows of this run are written to the test output folder beside it.
void expectKeptRows(const std::string& file, const std::string& rows) {
    const std::string folder = test::outputDirectory() + "/items";
    ASSERT_TRUE(FileManager::createDirectory(folder, true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/" + file, rows).ok());
    auto kept = FileManager::readText(std::string(KV_SOURCE_DIR) + "/tests/Classes/Items/data/" + file);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(rows, *kept);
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
    expectKeptRows("page_cache_rows.txt", rows);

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

// Records of every shape a row is made from, each written on its own: with
// and without an id, an owner, an address or the share's columns, texts that
// are absent or need quoting, photos with a path left empty or no item id.
// The stored Item and ItemImages rows, each record's row dictionary (what an
// update binds and the log line prints) and what a reader reads back from
// each stored row must be what the cache has always made and read: they are
// kept in tests/Classes/Items/data/record_rows.txt. A row whose columns come
// in another order reads back the same.
TEST(PageCacheRows, RecordsOfEveryShapeWriteTheRowsTheyAlwaysWrote) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ItemModel>()> make;
    };
    const Case cases[] = {
        {"a share with everything",
         [] {
             auto record = share(11, 2);
             record->itemOwner->userImage = "http://img.kovanto.com/u/11.png";
             record->itemOwner->true_name = "王小明";
             record->itemOwner->userLevel = "4";
             record->addressModel->address = "文三路90号";
             record->addressModel->cityId = "330100";
             record->addressModel->districtId = "330106";
             record->addressModel->districtName = "西湖区";
             record->addressModel->provinceId = "330000";
             record->addressModel->positionCityCode = "0571";
             record->addressModel->positionCityName = "杭州";
             record->addressModel->coordinate = {30.2741, 120.1551};
             record->contactPhone = "13800000000";
             record->receiveName = "李四";
             record->req_counts = "5";
             record->itemLabelText = "热门";
             record->praise = true;
             record->itemCreateType = 9;
             record->donationCount = "2";
             return std::shared_ptr<ItemModel>(record);
         }},
        {"a share with no owner and no address",
         [] {
             auto record = share(12, 1);
             record->itemOwner = nullptr;
             record->addressModel = nullptr;
             return std::shared_ptr<ItemModel>(record);
         }},
        {"a share with no id",
         [] {
             auto record = share(13, 0);
             record->itemLocalID.reset();
             return std::shared_ptr<ItemModel>(record);
         }},
        {"a share with absent texts and quotes",
         [] {
             auto record = share(14, 0);
             record->title = "it's \"new\"";
             record->story.reset();
             record->state.reset();
             record->whoPays.reset();
             record->maxAppCount.reset();
             record->donationType.reset();
             record->createTime.reset();
             record->firstImageUrl = "";
             return std::shared_ptr<ItemModel>(record);
         }},
        {"a request",
         [] {
             auto record = RequestModel::init();
             record->itemLocalID = "7015";
             record->title = "求一辆儿童自行车";
             record->createTime = "20241101000000000";
             record->updateTime = "20241101000000001";
             record->addressModel->cityName = "宁波市";
             return std::shared_ptr<ItemModel>(record);
         }},
        {"a plain item",
         [] {
             auto record = ItemModel::init();
             record->itemLocalID = "7016";
             record->title = "物品";
             record->updateTime = "20241101000000002";
             return record;
         }},
        {"a draft with local photos",
         [] {
             auto record = share(17, 0);
             record->isDraftItem = true;
             record->itemImagesModelArray.push_back(
                 ItemImageModel::allocWithLocalItemId(std::string("7017"), "/tmp/a.jpg", ""));
             record->itemImagesModelArray.push_back(ItemImageModel::allocWithLocalItemId(std::nullopt, "", "/tmp/b.jpg"));
             return std::shared_ptr<ItemModel>(record);
         }},
    };
    auto db = ShareDatabaseManager::sharedDBManager();
    std::string rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->deleteRecord("Item", Value("")));
        ASSERT_TRUE(db->deleteRecord("ItemImages", Value("")));
        const auto record = c.make();
        rows += std::string("#### ") + c.name + "\n" + record->convertToDictionay().description() + "\n";
        for (const auto& element : record->itemImagesModelArray)
            rows += std::static_pointer_cast<ItemImageModel>(element)->convertToDictionay().description() + "\n";
        EXPECT_TRUE(record->insertIntoDatabase());
        rows += storedRows();
        for (const Value& row : db->queryEntity("Item", Value("order by rowid"))) {
            auto read = [](const Value& columns) {
                if (columns["is_donation_item"].longLongValue() == 1)
                    return readBack(*ItemModel::allocWithDBDict<DonationModel>(columns));
                return readBack(*ItemModel::allocWithDBDict<RequestModel>(columns));
            };
            const std::string inOrder = read(row);
            rows += "read back: " + inOrder + "\n";
            Value reversed = Value::dictionary();
            const Dictionary& columns = row.asDictionary();
            for (auto column = columns.end(); column != columns.begin();) {
                --column;
                reversed.set(column->first, column->second);
            }
            EXPECT_EQ(read(reversed), inOrder);
        }
    }
    expectKeptRows("record_rows.txt", rows);
}

}  // namespace
}  // namespace kv
