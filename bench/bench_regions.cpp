// The region table: a 3,000-row update answer applied through AddressModel
// (one upsert per row, as after a login) against the same rows written by
// plain sqlite3 prepared statements in one transaction (the floor; the
// counter "rows_per_s" of each gives the ratio); and the region picker's
// level queries and the city picker's all-cities search source on the full
// seed table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "Addresses/AddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "BenchHome.h"

namespace {

// Sets the size of both write benchmarks and is the factor in their rate counters, so the two
// rates stay comparable.
constexpr int kRows = 3000;

// Each benchmark here calls this first, before it touches the database, and uses the call for its
// effect, not for the result.
kv::bench::BenchHome& home() { return kv::bench::home("regions"); }

// Gives B900000 to B902999. The leading B is what both cleanup deletes select by, so a change of
// the prefix has to be made there as well.
std::string rowId(int i) { return "B" + std::to_string(900000 + i); }

// An update answer: kRows new districts under Hangzhou.
kv::Value updateAnswer() {
    // The id is also used as addrCode, and the sqlite benchmark binds its id twice to write the
    // same values.
    kv::Value rows = kv::Value::array();
    for (int i = 0; i < kRows; ++i) {
        rows.append(kv::Value::dictionary({{"opCode", "I"},
                                           {"id", rowId(i)},
                                           {"addrCode", rowId(i)},
                                           {"addrName", "新区" + std::to_string(i)},
                                           {"addrLevel", "3"},
                                           {"parentCode", "3301"},
                                           {"opTm", "20240301000000000"}}));
    }
    return kv::Value::dictionary({{"flg", 1}, {"res", rows}});
}

// Puts the table back between iterations. Without it, only the first iteration would meet new
// rows, and the later ones would measure updates of existing rows.
void dropUpdateRows() {
    kv::ShareDatabaseManager::sharedDBManager()->executeDeleteSQLString("delete from TM_ADDRESS where ID like 'B%'");
}

void BM_RegionUpdateThroughAddressModel(benchmark::State& state) {
    home();
    const kv::Value answer = updateAnswer();
    for (auto _ : state) {
        kv::AddressModel::applyRegionUpdate(answer);
        // The delete is needed but is not part of the work being compared, so the clock stands
        // still for it.
        state.PauseTiming();
        dropUpdateRows();
        state.ResumeTiming();
    }
    // kIsRate divides the total by the elapsed time: 10 iterations in 2 seconds would show 30,000
    // / 2 = 15,000 rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegionUpdateThroughAddressModel)->Unit(benchmark::kMillisecond);

void BM_RegionUpdateWithPlainSqlite(benchmark::State& state) {
    home();
    // A separate connection to the same database file, so the plain statements write to the same
    // table as AddressModel.
    const std::string path = kv::ShareDatabaseManager::sharedDBManager()->dbPath();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The three statements are prepared once, outside the timed loop, so parsing the SQL is not
    // counted.
    sqlite3_prepare_v2(db, "select 1 from TM_ADDRESS where ID = ?", -1, &find, nullptr);
    // The numbered parameters mean the same here as in the insert, with ?1 the ID in both, so one
    // set of bind calls serves whichever statement is chosen.
    sqlite3_prepare_v2(db,
                       "update TM_ADDRESS set ADDR_CODE=?2, ADDR_NAME=?3, ADDR_LEVEL=?4, PARENT_CODE=?5, OP_TM=?6 "
                       "where ID=?1",
                       -1, &update, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into TM_ADDRESS (ID, ADDR_CODE, ADDR_NAME, ADDR_LEVEL, PARENT_CODE, OP_TM) "
                       "values (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        // Without an open transaction SQLite would commit after each single write, and the commits
        // would dominate the time.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const std::string id = rowId(i);
            const std::string name = "新区" + std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite copy the text, since id ends with this pass of the
            // loop. The literals below use SQLITE_STATIC because they live as long as the program.
            sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            // The lookup keeps the cost of an upsert in the baseline, although the delete after
            // each iteration means that the insert is normally chosen.
            const bool exists = sqlite3_step(find) == SQLITE_ROW;
            // A statement has to be reset before it can be bound again for the next row.
            sqlite3_reset(find);
            sqlite3_stmt* write = exists ? update : insert;
            sqlite3_bind_text(write, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 4, "3", -1, SQLITE_STATIC);
            sqlite3_bind_text(write, 5, "3301", -1, SQLITE_STATIC);
            sqlite3_bind_text(write, 6, "20240301000000000", -1, SQLITE_STATIC);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "delete from TM_ADDRESS where ID like 'B%'", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegionUpdateWithPlainSqlite)->Unit(benchmark::kMillisecond);

// The three levels a pick walks: provinces, the cities of Guangdong, the districts of Guangzhou.
void BM_PickerLevelQueries(benchmark::State& state) {
    home();
    for (auto _ : state) {
        // The conditions differ in spelling only: SQLite ignores case in column names and takes ==
        // as =.
        auto provinces = kv::AddressModel::getAddressModelsWithCondition("where ADDR_LEVEL = '1'");
        auto cities = kv::AddressModel::getAddressModelsWithCondition("where parent_code == '44' and addr_level='2'");
        auto districts = kv::AddressModel::getAddressModelsWithCondition("where parent_code == '4401' and addr_level='3'");
        benchmark::DoNotOptimize(provinces);
        benchmark::DoNotOptimize(cities);
        benchmark::DoNotOptimize(districts);
    }
}
BENCHMARK(BM_PickerLevelQueries)->Unit(benchmark::kMicrosecond);

// Every city, the source the city picker searches.
void BM_AllCitiesSearchSource(benchmark::State& state) {
    home();
    // Kept outside the loop so that the last result's size can be reported, which shows how many
    // rows the time stands for.
    std::size_t count = 0;
    for (auto _ : state) {
        auto cities = kv::AddressModel::getAddressModelsWithCondition("where addr_level='2'");
        count = cities.size();
        benchmark::DoNotOptimize(cities);
    }
    state.counters["cities"] = double(count);
}
BENCHMARK(BM_AllCitiesSearchSource)->Unit(benchmark::kMicrosecond);

}  // namespace
