// The one local database of the client (Documents/Share_DB/Lindoval.sqlite):
// prepared from the bundled seed, renewed on the first launch of each app
// version with the member's own rows carried over, and reached by table name
// plus an SQL tail or a column dictionary. Rows come back as dictionaries.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/RowColumns.h"
#include "foundation/Value.h"

namespace kv {

class SqliteConnection;

// A value as a literal for an SQL tail: text in single quotes with each single
// quote doubled ("O'Brien" gives 'O''Brien'), a number as its decimal text in
// quotes, nil and null as NULL (which equals nothing, so a tail built from a
// missing id selects no row). Every value formatted into a tail goes through it:
//   db->queryEntity("User", kv::format("where loginName = %@", sqlQuote(name)));
std::string sqlQuote(const Value& value);

class ShareDatabaseManager {
  public:
    // The manager of the process; its database file is prepared before the
    // first caller receives it.
    static std::shared_ptr<ShareDatabaseManager> sharedDBManager();

    ShareDatabaseManager();
    ~ShareDatabaseManager();
    ShareDatabaseManager(const ShareDatabaseManager&) = delete;
    ShareDatabaseManager& operator=(const ShareDatabaseManager&) = delete;

    // "select * from <table> <tail>"; a nil, null or empty tail selects every
    // row. The rows in result order; empty when nothing matches or on failure.
    Array queryEntity(std::string_view table, const Value& tail = Value());
    // As queryEntity with the table aliased a ("select * from <table> a <tail>"),
    // so the tail may hold a sub-query that names the outer row.
    Array queryEntityMessage(std::string_view table, const Value& tail = Value());
    // As queryEntity, the tail's "?" bound to the arguments in order: one
    // statement text serves every value, so it is prepared once.
    Array queryEntity(std::string_view table, std::string_view tail, std::span<const Value> arguments);
    // "select count(*) from <table> <tail>"; 0 when the statement fails.
    long getRecordCount(std::string_view table, const Value& tail = Value());

    // One row whose columns are the dictionary's keys, each value bound by kind.
    // False without touching the file for an empty dictionary.
    bool insert(std::string_view table, const Value& values);
    // As insert, the row given as views of the writer's fields (RowColumns.h):
    // the same statement and the same stored row as its dictionary's.
    bool insert(std::string_view table, std::span<const RowColumn> columns);
    // As insert, answering the new row's rowid (read under the same lock, so
    // another thread's insert cannot come between); nothing when it failed.
    std::optional<long long> insertReturningRowId(std::string_view table, const Value& values);
    std::optional<long long> insertReturningRowId(std::string_view table, std::span<const RowColumn> columns);
    // Rows that all have the same columns in the same order (`cells` holds
    // them one after another, `columns` cells a row), written as insert
    // writes each, but many to a statement: SQLite opens the table and its
    // indexes once for them, and a row is appended where the one before ended.
    // Each row takes the key SQLite gives it (the largest so far plus one),
    // so rows [0, count) have keys firstRowId, firstRowId + 1, ... Rows from
    // `count` on were not written (a statement failed, or the keys are about
    // to run out): the caller writes them on its own.
    struct InsertedRows {
        long long firstRowId = 0;
        std::size_t count = 0;
    };
    InsertedRows insertRows(std::string_view table, std::span<const RowColumn> cells, std::size_t columns);
    // "update <table> set k1=? ,k2=? " followed by the condition as given
    // (beginning with "where"); a nil condition or an empty dictionary fails.
    bool update(std::string_view table, const Value& values, const Value& condition);
    // "delete from <table> " followed by the condition; "" deletes every row,
    // a nil condition fails.
    bool deleteRecord(std::string_view table, const Value& condition);
    // One complete statement, run as given.
    bool executeDeleteSQLString(std::string_view sql);
    // The rows of one complete query.
    Array executeQuerySQLString(std::string_view sql);

    // Runs `body` as one transaction, the way a serial database queue runs a
    // block: every statement of the body joins it, statements of other threads
    // wait until it ends, and one body inside another joins the outer. Committed
    // when the body answers true, rolled back when it answers false; true
    // when the body's work was committed.
    bool inTransaction(const std::function<bool()>& body);

    // True when share_table_person exists or was created.
    bool createShareTable();
    // Prepares the file: the seed copy, and on the first launch of this
    // version a fresh seed copy that keeps the member's own rows.
    void createDatabase();
    // The per-version test: true (and the version marked) the first time it is
    // asked in this app version, false afterwards.
    bool shouldDeleteOldSQLiteFile();

    const std::string& dbPath() const { return dbPath_; }

  private:
    // All below but insertRow run with mutex_ held.
    SqliteConnection* connection();
    bool createShareTableLocked();
    Array queryLocked(const std::string& sql);
    // "insert into <table> (<columns>) values (?, ...)" for the row's keys in
    // order, with `rows` groups of "?", built once for each table, set of
    // columns and number of rows: a page of rows with the same columns reuses
    // one text (and so one prepared statement). `nameAt(i)` names the row's
    // column i of `count`.
    const std::string& insertText(std::string_view table, std::size_t count,
                                  const std::function<std::string_view(std::size_t i)>& nameAt, std::size_t rows = 1);
    // Inserts a row of `count` columns named by `nameAt`, whose values `run`
    // binds as it executes the statement text; the new row's id. Takes the lock.
    std::optional<long long> insertRow(std::string_view table, std::size_t count,
                                       const std::function<std::string_view(std::size_t i)>& nameAt,
                                       const std::function<bool(SqliteConnection& db, const std::string& sql)>& run);

    // Recursive: a transaction's body holds it while its statements take it again.
    std::recursive_mutex mutex_;
    std::string dbPath_;
    // One connection for the life of the process (see the benchmark): opened
    // at the first operation, so nothing is opened before the file is ready.
    std::unique_ptr<SqliteConnection> connection_;
    // share_table_person was seen on this connection; only a complete
    // statement of a caller (which may drop it) makes the check run again.
    bool shareTableSeen_ = false;
    // Bodies of inTransaction running now, outermost first.
    int transactionDepth_ = 0;
    struct InsertText {
        std::string table;
        std::vector<std::string> columns;
        std::size_t rows = 1;
        std::string sql;
    };
    std::vector<InsertText> insertTexts_;
};

}  // namespace kv
