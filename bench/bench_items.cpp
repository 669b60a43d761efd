// Caching a page of the home share list, 20 or 200 shares with three photos
// each: the list's cached shares are replaced and the page written through
// ItemModel::insertIntoDatabase, then read back with
// getAllNetDonationItemModelsFromDatabaseCache.
// - through the records in one transaction, as the list screen caches a page;
// - record by record, each statement committed on its own (as pages were
//   cached before);
// - the floor: the same rows (every column the records write) and photos
//   written by plain sqlite3, statements prepared once, in one transaction,
//   and read back with one select reading every column.
// Goal: the records at most 1.2 times the floor. The counter "write_share"
// tells how much of the cached path the writes take.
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
#include "GoalReporter.h"

namespace {

using Clock = std::chrono::steady_clock;

// cachePage and the plain variant both call this before they touch sharedDBManager(). The returned
// reference is dropped, because the call is made for its effect.
kv::bench::BenchHome& home() { return kv::bench::home("items"); }

// Builds the same shares for a given count every time, so the record variants and the floor write
// identical content. The ids run from 100000 upwards, so they are unique within a page and keep
// six digits.
std::vector<std::shared_ptr<kv::DonationModel>> page(int count) {
    std::vector<std::shared_ptr<kv::DonationModel>> shares;
    for (int i = 0; i < count; ++i) {
        auto share = kv::DonationModel::init();
        const std::string id = std::to_string(100000 + i);
        share->itemLocalID = id;
        share->title = "九成新儿童自行车 " + id;
        share->story = "孩子长大骑不了了，送给需要的小朋友。";
        // The floor's select filters on state='1', so another value here would leave it with no
        // rows to read.
        share->state = "1";
        // The LL suffix is needed because the value does not fit in 32 bits. Adding i gives each
        // share its own time of equal length, so ordering by text or by number agrees: with 20
        // shares, the one ending in 019 comes first in a descending read.
        share->updateTime = std::to_string(20241201000000000LL + i);
        share->maxAppCount = "3";
        share->donationType = "1";
        share->addressModel->cityName = "杭州市";
        for (int p = 0; p < 3; ++p) {
            const std::string url = "http://img.kovanto.com/2024/12/" + id + "_" + std::to_string(p) + ".jpg";
            // The same URL serves as full picture and thumbnail. The first share's second photo,
            // for example, ends in 100000_1.jpg.
            share->itemImagesModelArray.push_back(kv::ItemImageModel::allocWithNetItemId(id, url, url));
        }
        shares.push_back(std::move(share));
    }
    return shares;
}

// Shared body of the two record variants, which differ only in whether the write runs inside
// inTransaction. The benchmark's own time covers the whole pass, while the two durations summed
// here serve the counter alone.
void cachePage(benchmark::State& state, bool oneTransaction) {
    home();
    auto db = kv::ShareDatabaseManager::sharedDBManager();
    const auto shares = page(static_cast<int>(state.range(0)));
    auto write = [&] {
        // Both tables are emptied before the inserts, so each pass replaces the page rather than
        // adding to it and the tables stay the same size however many passes run.
        kv::DonationModel::deleteAllNetDonationItemModels();
        db->deleteRecord("ItemImages", "");
        for (const auto& share : shares) share->insertIntoDatabase();
        return true;
    };
    // The braces matter: a duration without an initialiser would start with an undefined count.
    Clock::duration writes{}, total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        if (oneTransaction) {
            db->inTransaction(write);
        } else {
            write();
        }
        // Taken after inTransaction has returned, so whatever it does to finish the transaction
        // counts as writing and not as reading.
        const auto written = Clock::now();
        auto back = kv::DonationModel::getAllNetDonationItemModelsFromDatabaseCache();
        benchmark::DoNotOptimize(back);
        writes += written - start;
        total += Clock::now() - start;
    }
    // Both counts are in the same clock ticks, so the quotient needs no conversion: 30 ms of
    // writing in a 40 ms pass gives 0.75. The test avoids dividing by zero when no time was
    // recorded.
    state.counters["write_share"] = total.count() ? double(writes.count()) / double(total.count()) : 0;
    // Counts shares, not rows: 10 passes over a page of 200 report 2000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CachePageThroughTheRecords(benchmark::State& state) { cachePage(state, true); }
BENCHMARK(BM_CachePageThroughTheRecords)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CachePageRecordByRecord(benchmark::State& state) { cachePage(state, false); }
BENCHMARK(BM_CachePageRecordByRecord)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Opens its own connection to the manager's database file. It creates no tables, so Item and
// ItemImages must already exist there when the statements are prepared.
void BM_CachePageWithPlainSqlite(benchmark::State& state) {
    home();
    const std::string path = kv::ShareDatabaseManager::sharedDBManager()->dbPath();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const auto shares = page(static_cast<int>(state.range(0)));
    // The rows as the records write them, in hand before the clock starts.
    std::vector<kv::Value> rows;
    for (const auto& share : shares) rows.push_back(share->convertToDictionay());
    std::string columns, marks;
    // The column list comes from the first row alone, and values are later bound by position.
    // Every row must therefore hold the same names in the same order, which page() provides for by
    // setting the same fields on each share. Three columns would give three marks, "?, ?, ?".
    for (const auto& [name, value] : rows.front().asDictionary()) {
        columns += (columns.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
    }
    sqlite3_stmt* insertItem = nullptr;
    sqlite3_prepare_v2(db, ("insert into Item (" + columns + ") values (" + marks + ")").c_str(), -1, &insertItem,
                       nullptr);
    sqlite3_stmt* insertPhoto = nullptr;
    sqlite3_prepare_v2(db, "insert into ItemImages (item_id, image_url, image_thumb, is_net_source) values (?, ?, ?, 1)",
                       -1, &insertPhoto, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "select * from Item where is_draft_item = 0 and is_donation_item = 1 and state='1' order by "
                       "updateTime Desc",
                       -1, &select, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string need not outlive
    // it.
    auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        // One exec runs both deletes. They also clear what an earlier benchmark left in these
        // tables.
        sqlite3_exec(db, "delete from Item where is_draft_item = 0 and is_donation_item = 1; delete from ItemImages",
                     nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < shares.size(); ++i) {
            int column = 0;
            for (const auto& [name, value] : rows[i].asDictionary()) {
                // Incremented before use because SQLite numbers parameters from 1.
                ++column;
                if (value.isString()) {
                    text(insertItem, column, value.asString());
                } else {
                    sqlite3_bind_int64(insertItem, column, value.longLongValue());
                }
            }
            sqlite3_step(insertItem);
            // A stepped statement must be reset before it can be bound and run again. The old
            // bindings survive the reset, but the next row overwrites each of them.
            sqlite3_reset(insertItem);
            for (const auto& element : shares[i]->itemImagesModelArray) {
                // The cast is unchecked; it holds because page() puts nothing but ItemImageModel
                // objects into the array.
                auto photo = std::static_pointer_cast<kv::ItemImageModel>(element);
                text(insertPhoto, 1, *shares[i]->itemLocalID);
                text(insertPhoto, 2, photo->imageOrignalPath);
                text(insertPhoto, 3, photo->imageThumbPath);
                sqlite3_step(insertPhoto);
                sqlite3_reset(insertPhoto);
            }
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            for (int c = 0, n = sqlite3_column_count(select); c < n; ++c) {
                // Asking for the text first converts integers too, so the byte count that follows
                // is the length of that text.
                sqlite3_column_text(select, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, c));
            }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(bytes);
    }
    // The statements go before the connection, since sqlite3_close refuses to close while any is
    // still unfinalized.
    sqlite3_finalize(insertItem);
    sqlite3_finalize(insertPhoto);
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CachePageWithPlainSqlite)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        // The explicit std::string lets the labels be joined with +. The count also completes the
        // benchmark names, which end in the Arg value, so these two must match the registered
        // Args.
        for (const std::string count : {"20", "200"}) {
            goals.ratio("a page of " + count + " shares, through the records / plain sqlite3 (goal <= 1.2)",
                        "BM_CachePageThroughTheRecords/" + count, "BM_CachePageWithPlainSqlite/" + count);
            goals.ratio("a page of " + count + " shares, record by record / plain sqlite3 (as before)",
                        "BM_CachePageRecordByRecord/" + count, "BM_CachePageWithPlainSqlite/" + count);
        }
    });
}
