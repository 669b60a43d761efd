// The friend list of a member with 500 friends: a refresh stored through the
// friend records (the owner's stored unread counts, pins and times carried
// over, then the rows replaced one write at a time), against the same rows
// written by plain sqlite3 prepared statements in one transaction (the
// floor); and the friend book's lettered sections for 500 friends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendBookUserModel.h"
#include "Friends/FriendPassBookViewController.h"
#include "Shell/UserModel.h"
#include "BenchHome.h"

namespace {

constexpr int kFriends = 500;
// friendList() indexes this table with i % 10, so it must keep at least ten entries.
const char* const kNames[] = {"张伟", "Alice", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周杰"};

kv::bench::BenchHome& home() { return kv::bench::home("friends"); }

// Ids run from 20000 to 20499 and double as the name suffix, so entry 12 is 王芳20012. The owner id
// 10001 has to match the one used by both refresh benchmarks, since the plain case deletes and
// rewrites rows by that owner.
std::vector<std::shared_ptr<kv::FriendBookUserModel>> friendList() {
    std::vector<std::shared_ptr<kv::FriendBookUserModel>> list;
    for (int i = 0; i < kFriends; ++i) {
        auto f = std::make_shared<kv::FriendBookUserModel>();
        const std::string id = std::to_string(20000 + i);
        f->setUserId(id);
        f->setUserName("member" + id);
        f->true_name = std::string(kNames[i % 10]) + id;
        f->jidStr = "member" + id + "@chat.kovanto.com";
        f->userImage = "http://img.kovanto.com/avatar/" + id + ".jpg";
        f->signature = "闲置的东西送给需要的人";
        f->symbol = "0";
        f->masterUserId = "10001";
        list.push_back(std::move(f));
    }
    return list;
}

void BM_RefreshThroughTheRecords(benchmark::State& state) {
    home();
    kv::UserModel::sharedUser()->setUserId(std::string("10001"));
    const auto fresh = friendList();
    auto owner = std::make_shared<kv::FriendBookUserModel>();
    owner->masterUserId = "10001";
    // Stored state for every tenth friend, to be carried over.
    for (int i = 0; i < kFriends; i += 10) {
        // The unread count and pin are set on a copy, so the fresh list stays without them. Steps
        // of ten from 0 to 490 give 50 stored rows.
        auto stored = std::make_shared<kv::FriendBookUserModel>(*fresh[static_cast<std::size_t>(i)]);
        stored->unreadMessageCount = "3";
        stored->sessionTopLevel = "1";
        stored->insertOrUpdateInDatabase();
    }
    for (auto _ : state) owner->replaceFriendsKeepingDeviceState(fresh);
    state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_RefreshThroughTheRecords)->Unit(benchmark::kMillisecond);

void BM_RefreshPlainSqlite(benchmark::State& state) {
    home();
    const auto fresh = friendList();
    sqlite3* db = nullptr;
    // A second connection to the app's own database file, so both cases write the same table.
    // MyFriends must already exist there when the insert is prepared.
    sqlite3_open(kv::ShareDatabaseManager::sharedDBManager()->dbPath().c_str(), &db);
    sqlite3_stmt* insert = nullptr;
    // Prepared once outside the loop, which keeps the parsing of the SQL out of the measured time.
    sqlite3_prepare_v2(db,
                       "insert into MyFriends (userId, userName, true_name, jidStr, userImage, signature, symbol, "
                       "masterUserId) values (?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        // Without the explicit transaction SQLite would commit after every insert, and the loop
        // would mostly measure commits.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        // Clears the rows of the previous turn, so each turn writes 500 rows for an owner who has
        // none.
        sqlite3_exec(db, "delete from MyFriends where masterUserId='10001'", nullptr, nullptr, nullptr);
        for (const auto& f : fresh) {
            // The order follows the column list of the insert. Each dereferenced field must have
            // been filled by friendList().
            const std::string values[] = {*f->userId(),  *f->userName(), *f->true_name, *f->jidStr,
                                          *f->userImage, *f->signature,  *f->symbol,    "10001"};
            // SQLite numbers parameters from 1, hence c + 1. SQLITE_TRANSIENT makes it copy the
            // text, so no binding points into values once the array is gone.
            for (int c = 0; c < 8; ++c) sqlite3_bind_text(insert, c + 1, values[c].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A stepped statement has to be reset before it can be bound and run again.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_RefreshPlainSqlite)->Unit(benchmark::kMillisecond);

void BM_FriendBookSections(benchmark::State& state) {
    home();
    const auto list = friendList();
    for (auto _ : state) {
        auto letters = kv::FriendPassBookViewController::getFirstWord(list);
        std::size_t filed = 0;
        // The whole list is passed again for each letter, so this measures the full cost of
        // filling the sections, not just finding the letters.
        for (const auto& letter : letters) filed += kv::FriendPassBookViewController::getArrayFrom(list, letter).size();
        benchmark::DoNotOptimize(filed);
    }
    state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_FriendBookSections)->Unit(benchmark::kMicrosecond);

}  // namespace
