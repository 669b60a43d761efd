// The local database: 1,000 inserts of a chat row and a select of them,
// through ShareDatabaseManager and through plain sqlite3 with one prepared
// statement (the floor), and plain sqlite3 opening the file for every insert
// (the manager's other allowed design). All three use the same file settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Paths.h"
#include "BenchHome.h"
#include "foundation/Singleton.h"

namespace {

// Rows written in each iteration, and the count each select must return for the run to pass.
constexpr int kRows = 1000;
using Clock = std::chrono::steady_clock;

// The share of the select in the timed work, reported beside each result.
struct SelectShare {
    // Covers the inserts and the select together, summed over all iterations of a run; `select` is
    // the tail of the same span. With 8 ms of inserts and 2 ms of select the share is 2 / 10 =
    // 0.2.
    Clock::duration total{};
    Clock::duration select{};
    void report(benchmark::State& state) const {
        state.counters["select_share"] =
            total.count() ? static_cast<double>(select.count()) / static_cast<double>(total.count()) : 0;
    }
};

kv::bench::BenchHome& home() { return kv::bench::home("db"); }

kv::Value messageRow(int i) {
    return kv::Value::dictionary({{"isOutGoing", 1},
                                  {"timeStamp", std::to_string(20240101000000000LL + i)},
                                  {"messageBody", "你好，这件衣服还在吗？[face101]"},
                                  {"masterUserId", "1001"},
                                  {"masterUserJidStr", "friend@chat.kovanto"},
                                  {"userJidStr", "me@chat.kovanto"},
                                  {"chatWithUserJidStr", "friend@chat.kovanto"},
                                  {"isSendSucceed", 1}});
}

void BM_ManagerInsertThenSelect(benchmark::State& state) {
    home();
    auto db = kv::ShareDatabaseManager::sharedDBManager();
    SelectShare share;
    for (auto _ : state) {
        state.PauseTiming();
        db->deleteRecord("MessageHistory", "");
        kv::Array rowsToWrite;
        for (int i = 0; i < kRows; ++i) rowsToWrite.push_back(messageRow(i));
        state.ResumeTiming();
        auto start = Clock::now();
        for (const kv::Value& row : rowsToWrite) {
            if (!db->insert("MessageHistory", row)) state.SkipWithError("insert failed");
        }
        auto selectStart = Clock::now();
        kv::Array rows = db->queryEntity("MessageHistory", "where masterUserId='1001' order by timeStamp");
        if (rows.size() != kRows) state.SkipWithError("select lost rows");
        benchmark::DoNotOptimize(rows);
        share.total += Clock::now() - start;
        share.select += Clock::now() - selectStart;
    }
    share.report(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ManagerInsertThenSelect)->Unit(benchmark::kMillisecond);

// The same statements on a connection set up as the manager sets up its own.
sqlite3* openLikeTheManager(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "pragma journal_mode = wal; pragma synchronous = normal; pragma busy_timeout = 5000",
                 nullptr, nullptr, nullptr);
    return db;
}

const char* kInsert =
    "insert into MessageHistory (isOutGoing,timeStamp,messageBody,masterUserId,masterUserJidStr,userJidStr,"
    "chatWithUserJidStr,isSendSucceed) values (?,?,?,?,?,?,?,?)";

void bindRow(sqlite3_stmt* insert, int i) {
    static const std::string body = "你好，这件衣服还在吗？[face101]";
    std::string stamp = std::to_string(20240101000000000LL + i);
    sqlite3_bind_int64(insert, 1, 1);
    sqlite3_bind_text(insert, 2, stamp.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, body.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, "1001", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, "friend@chat.kovanto", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, "me@chat.kovanto", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 7, "friend@chat.kovanto", -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 8, 1);
}

// Reads every column of every row, as the manager does, without building dictionaries.
int selectAll(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "select * from MessageHistory where masterUserId='1001' order by timeStamp", -1,
                       &select, nullptr);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(select); ++c) {
            if (sqlite3_column_type(select, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(select, c));
        }
        ++rows;
    }
    sqlite3_finalize(select);
    return rows;
}

std::string plainDatabasePath() {
    // The manager's file, prepared from the seed, so both run on the same schema.
    auto manager = kv::ShareDatabaseManager::sharedDBManager();
    return manager->dbPath();
}

void BM_PlainPreparedOnceInsertThenSelect(benchmark::State& state) {
    home();
    sqlite3* db = openLikeTheManager(plainDatabasePath());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
    SelectShare share;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "delete from MessageHistory", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        auto start = Clock::now();
        for (int i = 0; i < kRows; ++i) {
            bindRow(insert, i);
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(insert);
        }
        auto selectStart = Clock::now();
        if (selectAll(db) != kRows) state.SkipWithError("select lost rows");
        share.total += Clock::now() - start;
        share.select += Clock::now() - selectStart;
    }
    share.report(state);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainPreparedOnceInsertThenSelect)->Unit(benchmark::kMillisecond);

void BM_PlainOpenPerInsertThenSelect(benchmark::State& state) {
    home();
    const std::string path = plainDatabasePath();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* cleaner = openLikeTheManager(path);
        sqlite3_exec(cleaner, "delete from MessageHistory", nullptr, nullptr, nullptr);
        sqlite3_close_v2(cleaner);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            sqlite3* db = openLikeTheManager(path);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
            bindRow(insert, i);
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_finalize(insert);
            sqlite3_close_v2(db);
        }
        sqlite3* db = openLikeTheManager(path);
        if (selectAll(db) != kRows) state.SkipWithError("select lost rows");
        sqlite3_close_v2(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainOpenPerInsertThenSelect)->Unit(benchmark::kMillisecond);

}  // namespace
