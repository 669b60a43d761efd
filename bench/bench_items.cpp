// Caching a page of the home share list: purge the cached shares, write 20
// or 200 shares with three photos each through ItemModel::insertIntoDatabase
// and read them back with getAllNetDonationItemModelsFromDatabaseCache,
// against the same rows written by plain sqlite3 prepared statements in one
// transaction and read back with one select (the floor). The counter
// "write_share" tells how much of the cached path the writes take.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "foundation/Paths.h"
#include "BenchHome.h"

namespace {

using Clock = std::chrono::steady_clock;

kv::bench::BenchHome& home() { return kv::bench::home("items"); }

std::vector<std::shared_ptr<kv::DonationModel>> page(int count) {
    std::vector<std::shared_ptr<kv::DonationModel>> shares;
    for (int i = 0; i < count; ++i) {
        auto share = kv::DonationModel::init();
        const std::string id = std::to_string(100000 + i);
        share->itemLocalID = id;
        share->title = "九成新儿童自行车 " + id;
        share->story = "孩子长大骑不了了，送给需要的小朋友。";
        share->state = "1";
        share->updateTime = std::to_string(20241201000000000LL + i);
        share->maxAppCount = "3";
        share->donationType = "1";
        share->addressModel->cityName = "杭州市";
        for (int p = 0; p < 3; ++p) {
            const std::string url = "http://img.kovanto.com/2024/12/" + id + "_" + std::to_string(p) + ".jpg";
            share->itemImagesModelArray.push_back(kv::ItemImageModel::allocWithNetItemId(id, url, url));
        }
        shares.push_back(std::move(share));
    }
    return shares;
}

void BM_CachePageThroughTheRecords(benchmark::State& state) {
    home();
    auto db = kv::ShareDatabaseManager::sharedDBManager();
    const auto shares = page(static_cast<int>(state.range(0)));
    Clock::duration writes{}, total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        kv::DonationModel::deleteAllNetDonationItemModels();
        db->deleteRecord("ItemImages", "");
        for (const auto& share : shares) share->insertIntoDatabase();
        const auto written = Clock::now();
        auto back = kv::DonationModel::getAllNetDonationItemModelsFromDatabaseCache();
        benchmark::DoNotOptimize(back);
        writes += written - start;
        total += Clock::now() - start;
    }
    state.counters["write_share"] = total.count() ? double(writes.count()) / double(total.count()) : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachePageThroughTheRecords)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CachePageWithPlainSqlite(benchmark::State& state) {
    home();
    const std::string path = kv::ShareDatabaseManager::sharedDBManager()->dbPath();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const auto shares = page(static_cast<int>(state.range(0)));
    sqlite3_stmt* insertItem = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Item (local_id, title, share_story, state, updateTime, maxAppCount, donationType, "
                       "cityName, is_donation_item, is_draft_item) values (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)",
                       -1, &insertItem, nullptr);
    sqlite3_stmt* insertPhoto = nullptr;
    sqlite3_prepare_v2(db, "insert into ItemImages (item_id, image_url, image_thumb, is_net_source) values (?, ?, ?, 1)",
                       -1, &insertPhoto, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "select * from Item where is_draft_item = 0 and is_donation_item = 1 and state='1' order by "
                       "updateTime Desc",
                       -1, &select, nullptr);
    auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "delete from Item where is_draft_item = 0 and is_donation_item = 1; delete from ItemImages",
                     nullptr, nullptr, nullptr);
        for (const auto& share : shares) {
            text(insertItem, 1, *share->itemLocalID);
            text(insertItem, 2, share->title);
            text(insertItem, 3, *share->story);
            text(insertItem, 4, *share->state);
            text(insertItem, 5, *share->updateTime);
            text(insertItem, 6, *share->maxAppCount);
            text(insertItem, 7, *share->donationType);
            text(insertItem, 8, share->addressModel->cityName);
            sqlite3_step(insertItem);
            sqlite3_reset(insertItem);
            for (const auto& element : share->itemImagesModelArray) {
                auto photo = std::static_pointer_cast<kv::ItemImageModel>(element);
                text(insertPhoto, 1, *share->itemLocalID);
                text(insertPhoto, 2, photo->imageOrignalPath);
                text(insertPhoto, 3, photo->imageThumbPath);
                sqlite3_step(insertPhoto);
                sqlite3_reset(insertPhoto);
            }
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) ++rows;
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(insertItem);
    sqlite3_finalize(insertPhoto);
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachePageWithPlainSqlite)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
