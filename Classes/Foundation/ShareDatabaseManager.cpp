#include "Foundation/ShareDatabaseManager.h"

#include <algorithm>
#include <limits>

#include "Foundation/SeedRenewal.h"
#include "Foundation/SqliteConnection.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

constexpr const char* kShareDirectory = "Share_DB";
constexpr const char* kDatabaseFile = "Lindoval.sqlite";
constexpr const char* kSeedName = "Lindoval";
constexpr const char* kSeedType = "sqlite";
constexpr const char* kVersionMarkerPrefix = "kCurrentVersionFirstLaunchForDeleteDatabaseFileKey";

constexpr const char* kCreateShareTable =
    "CREATE TABLE share_table_person (shareid integer NOT NULL,flg integer,msg VARCHAR,commentNum integer,"
    "createTm  VARCHAR,address VARCHAR,cityId VARCHAR,cityName VARCHAR,donationCount VARCHAR,districtId "
    "VARCHAR,districtName VARCHAR,positionCityCode VARCHAR,positionCityName VARCHAR,provinceId VARCHAR,"
    "provinceName VARCHAR,fisrtImgUrl VARCHAR,id VARCHAR,praiseNum integer,req_counts integer,state integer,"
    "storeId integer,storeName VARCHAR,story VARCHAR,tel VARCHAR,title VARCHAR,tm VARCHAR,userId VARCHAR,"
    "username VARCHAR,donationId VARCHAR,usr_img VARCHAR,whoPays SMALLINT,statetag integer,isOrder VARCHAR,"
    "applicantId VARCHAR,applyState VARCHAR,applyStateText VARCHAR,reason VARCHAR ,donationType VARCHAR)";

std::string versionMarkerKey() {
    return kVersionMarkerPrefix + Bundle::main().shortVersion();
}

// A select or count tail: only text counts, and empty text means none.
std::string selectTail(const Value& tail) {
    return tail.isString() ? tail.asString() : std::string();
}

}  // namespace

std::string sqlQuote(const Value& value) {
    if (value.isNilOrNull()) return "NULL";
    std::string text = value.isString() ? value.asString() : value.description();
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::shared_ptr<ShareDatabaseManager> ShareDatabaseManager::sharedDBManager() {
    // The file is prepared inside the factory, under the instance lock, so no
    // caller receives the manager before its file is ready.
    return SharedInstance<ShareDatabaseManager>::get([] {
        auto manager = std::make_shared<ShareDatabaseManager>();
        manager->createDatabase();
        return manager;
    });
}

ShareDatabaseManager::ShareDatabaseManager() = default;
ShareDatabaseManager::~ShareDatabaseManager() = default;

void ShareDatabaseManager::createDatabase() {
    std::lock_guard lock(mutex_);
    connection_.reset();
    shareTableSeen_ = false;
    const std::string directory = AppHome::documents() + "/" + kShareDirectory;
    dbPath_ = directory + "/" + kDatabaseFile;
    if (!FileManager::isDirectory(directory)) (void)FileManager::createDirectory(directory, false);

    const auto seed = Bundle::main().pathForResource(kSeedName, kSeedType);
    bool freshCopy = false;
    if (seed && !FileManager::exists(dbPath_)) {
        removeJournalsOf(dbPath_);
        freshCopy = FileManager::copyItem(*seed, dbPath_).ok();
    }

    // First launch of this version: a fresh seed copy that keeps the member's
    // own rows. The version is marked only once that is done, so an interrupted
    // renewal runs again at the next launch. Without a seed there is nothing to
    // renew from, and the old file stays.
    auto defaults = UserDefaults::standard();
    const std::string marker = versionMarkerKey();
    if (defaults->boolForKey(marker)) return;
    bool done = freshCopy || !seed || renewDatabaseFromSeed(dbPath_, *seed);
    if (done) (void)defaults->setBool(true, marker);
}

bool ShareDatabaseManager::shouldDeleteOldSQLiteFile() {
    auto defaults = UserDefaults::standard();
    const std::string marker = versionMarkerKey();
    if (defaults->boolForKey(marker)) return false;
    (void)defaults->setBool(true, marker);
    return true;
}

SqliteConnection* ShareDatabaseManager::connection() {
    if (connection_) return connection_.get();
    if (dbPath_.empty()) return nullptr;
    connection_ = SqliteConnection::open(dbPath_);
    if (!connection_) return nullptr;
    // One connection for the process: the write-ahead log makes each write one
    // append (still durable across a killed process), and the busy time-out
    // covers a second process, such as a tool reading the file.
    connection_->query("pragma journal_mode = wal");
    connection_->execute("pragma synchronous = normal");
    connection_->execute("pragma busy_timeout = 5000");
    return connection_.get();
}

Array ShareDatabaseManager::queryLocked(const std::string& sql) {
    SqliteConnection* db = connection();
    if (!db) return {};
    auto rows = db->query(sql);
    return rows ? std::move(*rows) : Array();
}

Array ShareDatabaseManager::queryEntity(std::string_view table, const Value& tail) {
    std::string sql = "select * from " + std::string(table);
    std::string text = selectTail(tail);
    if (!text.empty()) sql += " " + text;
    std::lock_guard lock(mutex_);
    return queryLocked(sql);
}

Array ShareDatabaseManager::queryEntityMessage(std::string_view table, const Value& tail) {
    std::string sql = "select * from " + std::string(table);
    std::string text = selectTail(tail);
    sql += text.empty() ? " " : " a " + text;
    std::lock_guard lock(mutex_);
    return queryLocked(sql);
}

Array ShareDatabaseManager::queryEntity(std::string_view table, std::string_view tail,
                                        std::span<const Value> arguments) {
    std::string sql = "select * from " + std::string(table);
    if (!tail.empty()) sql += " " + std::string(tail);
    std::lock_guard lock(mutex_);
    SqliteConnection* db = connection();
    if (!db) return {};
    auto rows = db->query(sql, arguments);
    return rows ? std::move(*rows) : Array();
}

long ShareDatabaseManager::getRecordCount(std::string_view table, const Value& tail) {
    std::string sql = "select count(*) from " + std::string(table);
    std::string text = selectTail(tail);
    if (!text.empty()) sql += " " + text;
    std::lock_guard lock(mutex_);
    Array rows = queryLocked(sql);
    if (rows.empty()) return 0;
    const Dictionary& row = rows.front().asDictionary();
    if (row.empty()) return 0;
    // Read as a 32-bit integer, as the platform's reader does, then widened.
    return static_cast<long>(static_cast<std::int32_t>(row.begin()->second.longLongValue()));
}

bool ShareDatabaseManager::insert(std::string_view table, const Value& values) {
    return insertReturningRowId(table, values).has_value();
}

std::optional<long long> ShareDatabaseManager::insertReturningRowId(std::string_view table, const Value& values) {
    if (!values.isDictionary()) return std::nullopt;
    const Dictionary& row = values.asDictionary();
    return insertRow(
        table, row.size(), [&row](std::size_t i) -> std::string_view { return (row.begin() + i)->first; },
        [&row](SqliteConnection& db, const std::string& sql) { return db.execute(sql, row); });
}

bool ShareDatabaseManager::insert(std::string_view table, std::span<const RowColumn> columns) {
    return insertReturningRowId(table, columns).has_value();
}

std::optional<long long> ShareDatabaseManager::insertReturningRowId(std::string_view table,
                                                                    std::span<const RowColumn> columns) {
    return insertRow(
        table, columns.size(), [columns](std::size_t i) { return columns[i].name; },
        [columns](SqliteConnection& db, const std::string& sql) { return db.execute(sql, columns); });
}

std::optional<long long> ShareDatabaseManager::insertRow(
    std::string_view table, std::size_t count, const std::function<std::string_view(std::size_t i)>& nameAt,
    const std::function<bool(SqliteConnection& db, const std::string& sql)>& run) {
    if (count == 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    SqliteConnection* db = connection();
    if (!db || !createShareTableLocked()) return std::nullopt;
    if (!run(*db, insertText(table, count, nameAt))) return std::nullopt;
    return db->lastInsertRowId();
}

const std::string& ShareDatabaseManager::insertText(std::string_view table, std::size_t count,
                                                    const std::function<std::string_view(std::size_t i)>& nameAt,
                                                    std::size_t rows) {
    auto sameColumns = [&](const InsertText& t) {
        if (t.rows != rows || t.table != table || t.columns.size() != count) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (t.columns[i] != nameAt(i)) return false;
        return true;
    };
    for (const InsertText& t : insertTexts_)
        if (sameColumns(t)) return t.sql;
    // A handful of tables with a few shapes each; a stray shape must not grow it for ever.
    constexpr std::size_t kLimit = 32;
    if (insertTexts_.size() >= kLimit) insertTexts_.erase(insertTexts_.begin());
    InsertText made{std::string(table), {}, rows, {}};
    for (std::size_t i = 0; i < count; ++i) made.columns.emplace_back(nameAt(i));
    std::string columns;
    std::string placeholders = "(";
    for (const std::string& key : made.columns) {
        if (!columns.empty()) {
            columns += ",";
            placeholders += ",";
        }
        columns += sqliteQuotedIdentifier(key);
        placeholders += "?";
    }
    placeholders += ")";
    made.sql = "insert into " + made.table + " (" + columns + ") values " + placeholders;
    for (std::size_t r = 1; r < rows; ++r) made.sql += "," + placeholders;
    return insertTexts_.emplace_back(std::move(made)).sql;
}

ShareDatabaseManager::InsertedRows ShareDatabaseManager::insertRows(std::string_view table,
                                                                    std::span<const RowColumn> cells,
                                                                    std::size_t columns) {
    InsertedRows done;
    if (columns == 0 || cells.empty() || cells.size() % columns != 0) return done;
    const std::size_t rows = cells.size() / columns;
    // Enough rows to a statement that opening the table is paid rarely, few
    // enough that the statement stays small and within the 999 arguments
    // older SQLite builds allow.
    const std::size_t perStatement = std::clamp<std::size_t>(999 / columns, 1, 16);
    std::lock_guard lock(mutex_);
    SqliteConnection* db = connection();
    if (!db || !createShareTableLocked()) return done;
    // SQLite gives a new row the largest key plus one, unless the largest is
    // the last there is: then it picks keys at random, and the rows' keys
    // could no longer be told from the last one's.
    const auto largest = db->query("select max(rowid) as largest from " + std::string(table));
    if (!largest || largest->empty()) return done;
    const Value& key = (*largest)[0]["largest"];
    if (key.isNumber() &&
        key.longLongValue() > std::numeric_limits<long long>::max() - static_cast<long long>(rows))
        return done;
    auto nameAt = [cells](std::size_t i) { return cells[i].name; };
    while (done.count < rows) {
        const std::size_t n = rows - done.count >= perStatement ? perStatement : 1;
        if (!db->execute(insertText(table, columns, nameAt, n), cells.subspan(done.count * columns, n * columns)))
            break;
        done.count += n;
        // Read after each statement that was kept: one that failed leaves the
        // key of a row it took back.
        done.firstRowId = db->lastInsertRowId() - static_cast<long long>(done.count) + 1;
    }
    return done;
}

bool ShareDatabaseManager::update(std::string_view table, const Value& values, const Value& condition) {
    // Without a column the statement would end after "set" and fail.
    if (!values.isDictionary() || values.empty() || !condition.isString()) return false;
    std::string sql = "update " + std::string(table) + " set ";
    bool first = true;
    for (const auto& [key, value] : values.asDictionary()) {
        if (!first) sql += ",";
        first = false;
        sql += sqliteQuotedIdentifier(key) + "=? ";
    }
    sql += condition.asString();
    std::lock_guard lock(mutex_);
    SqliteConnection* db = connection();
    return db && db->execute(sql, values.asDictionary());
}

bool ShareDatabaseManager::deleteRecord(std::string_view table, const Value& condition) {
    if (!condition.isString()) return false;
    std::string sql = "delete from " + std::string(table) + " " + condition.asString();
    std::lock_guard lock(mutex_);
    SqliteConnection* db = connection();
    if (!db || !createShareTableLocked()) return false;
    return db->execute(sql);
}

bool ShareDatabaseManager::executeDeleteSQLString(std::string_view sql) {
    std::lock_guard lock(mutex_);
    shareTableSeen_ = false;
    SqliteConnection* db = connection();
    return db && db->execute(sql);
}

Array ShareDatabaseManager::executeQuerySQLString(std::string_view sql) {
    std::lock_guard lock(mutex_);
    shareTableSeen_ = false;
    return queryLocked(std::string(sql));
}

bool ShareDatabaseManager::inTransaction(const std::function<bool()>& body) {
    std::lock_guard lock(mutex_);
    if (transactionDepth_ > 0) return body();  // joins the outer one, which commits or rolls back
    SqliteConnection* db = connection();
    if (!db || !db->execute("begin immediate")) return false;
    ++transactionDepth_;
    bool keep = false;
    try {
        keep = body();
    } catch (...) {
        --transactionDepth_;
        db->execute("rollback");
        throw;
    }
    --transactionDepth_;
    if (keep && db->execute("commit")) return true;
    db->execute("rollback");
    return false;
}

bool ShareDatabaseManager::createShareTable() {
    std::lock_guard lock(mutex_);
    return createShareTableLocked();
}

bool ShareDatabaseManager::createShareTableLocked() {
    SqliteConnection* db = connection();
    if (!db) return false;
    if (!shareTableSeen_)
        shareTableSeen_ = db->tableExists("share_table_person") || db->execute(kCreateShareTable);
    return shareTableSeen_;
}

}  // namespace kv
