#include "Foundation/SeedRenewal.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "Foundation/SqliteConnection.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDraftItems = "where cast(is_draft_item as integer) = 1";

struct CarriedTable {
    std::string_view table;
    std::string_view filter;              // tail of the select from the old table
    std::vector<std::string_view> needs;  // old columns the filter reads
};

// The member's own rows: nothing else holds them (the rest of the database is
// caches the service fills again, and the seed's own content).
const std::vector<CarriedTable>& carriedTables() {
    static const std::vector<CarriedTable> tables = {
        {"User", "", {}},
        {"MessageHistory", "", {}},
        {"KvTeamMassage", "", {}},
        {"KvTeamPush", "", {}},
        {"MyFriends", "", {}},
        {"Item", kDraftItems, {"is_draft_item"}},
        // Photos belong to an item by its local id; cached shares and drafts
        // may share an id, so photos of such an id come along too.
        {"ItemImages",
         "where cast(item_id as text) in (select cast(local_id as text) from old.Item "
         "where cast(is_draft_item as integer) = 1)",
         {"item_id"}},
    };
    return tables;
}

bool unreadable(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void removeIfPresent(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

void removeJournalsOf(const std::string& dbPath) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) removeIfPresent(dbPath + suffix);
}

namespace {

// Lower-cased column names, as SQLite compares them.
std::set<std::string> lowered(const std::vector<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& name : names) out.insert(toLower(name));
    return out;
}

struct OldSchema {
    std::vector<std::vector<std::string>> columns;  // per carried table
    bool readable = true;
    bool ok = true;
};

// Reads the old file's columns and leaves it without a write-ahead log, so the
// renamed fresh copy can never be paired with a stale log of the old file.
OldSchema inspectOld(const std::string& dbPath) {
    OldSchema schema;
    auto old = SqliteConnection::open(dbPath);
    if (!old) {
        schema.ok = false;
        return schema;
    }
    if (!old->query("pragma journal_mode = delete")) {
        schema.readable = !unreadable(old->lastErrorCode());
        schema.ok = false;
        return schema;
    }
    for (const CarriedTable& carried : carriedTables())
        schema.columns.push_back(old->columnNames(carried.table));
    auto checked = old->query("select count(*) from sqlite_master");
    if (!checked) {
        schema.readable = !unreadable(old->lastErrorCode());
        schema.ok = false;
    }
    return schema;
}

// Copies the carried rows from the old file into the fresh copy, all or nothing.
// Fails with the SQLite code of the failure.
int carryOver(const std::string& freshPath, const std::string& dbPath, const OldSchema& old) {
    auto fresh = SqliteConnection::open(freshPath);
    if (!fresh) return SQLITE_CANTOPEN;
    const Value attachArgs[] = {Value(dbPath)};
    if (!fresh->execute("attach database ? as old", attachArgs)) return fresh->lastErrorCode();
    if (!fresh->execute("begin")) return fresh->lastErrorCode();
    const auto& tables = carriedTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CarriedTable& carried = tables[i];
        std::set<std::string> oldColumns = lowered(old.columns[i]);
        if (oldColumns.empty()) continue;  // the old file has no such table
        bool filterable = true;
        for (std::string_view need : carried.needs)
            filterable = filterable && oldColumns.count(std::string(need));
        if (!filterable) continue;
        // The drafts' photos need the old Item table's id and draft flag.
        if (carried.table == "ItemImages") {
            std::set<std::string> itemColumns;
            for (std::size_t j = 0; j < tables.size(); ++j) {
                if (tables[j].table == "Item") itemColumns = lowered(old.columns[j]);
            }
            if (!itemColumns.count("local_id") || !itemColumns.count("is_draft_item")) continue;
        }
        std::vector<std::string> shared;
        for (const std::string& column : fresh->columnNames(carried.table)) {
            if (oldColumns.count(toLower(column))) shared.push_back(sqliteQuotedIdentifier(column));
        }
        if (shared.empty()) continue;
        std::string list = join(shared, ",");
        std::string table = sqliteQuotedIdentifier(carried.table);
        std::string sql = "insert or ignore into main." + table + " (" + list + ") select " + list +
                          " from old." + table + " " + std::string(carried.filter);
        if (!fresh->execute(sql)) {
            int code = fresh->lastErrorCode();
            fresh->execute("rollback");
            return code;
        }
    }
    if (!fresh->execute("commit")) {
        int code = fresh->lastErrorCode();
        fresh->execute("rollback");
        return code;
    }
    fresh->execute("detach database old");
    return SQLITE_OK;
}

}  // namespace

bool renewDatabaseFromSeed(const std::string& dbPath, const std::string& seedPath) {
    const std::string freshPath = dbPath + ".renew";
    removeIfPresent(freshPath);
    removeIfPresent(freshPath + "-journal");

    if (!FileManager::exists(dbPath)) {
        removeJournalsOf(dbPath);
        return FileManager::copyItem(seedPath, dbPath).ok();
    }

    OldSchema old = inspectOld(dbPath);
    // A file that is busy or cannot be read right now is kept for a later launch;
    // one that is not a database at all holds nothing to keep.
    if (!old.ok && old.readable) return false;

    if (!FileManager::copyItem(seedPath, freshPath).ok()) {
        removeIfPresent(freshPath);
        return false;
    }
    if (old.ok) {
        int code = carryOver(freshPath, dbPath, old);
        if (code != SQLITE_OK && !unreadable(code)) {
            removeIfPresent(freshPath);
            removeIfPresent(freshPath + "-journal");
            return false;
        }
    }
    removeJournalsOf(dbPath);
    std::error_code ec;
    fs::rename(freshPath, dbPath, ec);
    if (ec) {
        removeIfPresent(freshPath);
        return false;
    }
    return true;
}

}  // namespace kv
