// One open SQLite database file: statements with "?" arguments bound by the
// kind of each value, and result rows read back as column-name dictionaries.
// The local database manager and its per-version upgrade are built on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Foundation/RowColumns.h"
#include "foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class SqliteConnection {
  public:
    // Opens the file for reading and writing, creating an empty database when
    // it is missing. Nothing when it cannot be opened.
    static std::unique_ptr<SqliteConnection> open(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement to its end. A text holding a second statement after
    // the first is refused rather than half run.
    bool execute(std::string_view sql, std::span<const Value> arguments = {});
    // As execute, the "?" bound to the dictionary's values in its key order
    // (a row written by column names binds straight from the row).
    bool execute(std::string_view sql, const Dictionary& arguments);
    // As execute, the "?" bound to the columns' values in order, each where
    // it lies.
    bool execute(std::string_view sql, std::span<const RowColumn> arguments);
    // The rows of one statement, in result order; nothing when it fails.
    std::optional<Array> query(std::string_view sql, std::span<const Value> arguments = {});

    // The rowid of the last row this connection inserted.
    long long lastInsertRowId() const;

    bool tableExists(std::string_view table);
    // Column names of a table, in declaration order; empty when there is no such table.
    std::vector<std::string> columnNames(std::string_view table);

    // The primary result code of the last failure (SQLITE_NOTADB and the like).
    int lastErrorCode() const { return lastError_; }

  private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    // A prepared statement for the text, from the cache or made now, with its
    // `count` arguments bound by `bind` (argument i at place i + 1); nullptr
    // (with lastError_ set) on failure. The caller hands it back with release().
    // `bind` is called for every argument of every row a statement writes, so
    // it is a template (defined in the .cpp, the only place that calls it).
    template <class Bind>
    sqlite3_stmt* prepare(std::string_view sql, std::size_t count, Bind&& bind);
    sqlite3_stmt* prepare(std::string_view sql, std::span<const Value> arguments);
    // The cached or newly compiled statement of the text, checked to take
    // `count` arguments; nullptr (with lastError_ set) otherwise.
    sqlite3_stmt* statementFor(std::string_view sql, std::size_t count);
    bool run(sqlite3_stmt* statement);
    sqlite3_stmt* compile(const std::string& sql);
    // Resets the statement for its next use and unbinds its arguments (texts
    // and blobs are bound in place, not copied).
    void release(sqlite3_stmt* statement);

    sqlite3* db_;
    int lastError_ = 0;
    // Prepared statements by their text: the same few statements run again and
    // again (an insert of a model's row, the share-table check), and preparing
    // one costs more than running it.
    // The hash reads the length and the text's two ends only: a page's inserts
    // ask for statements hundreds of characters long, and texts that share
    // both ends are still told apart by comparing them whole.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            constexpr std::size_t kEnd = 48;
            if (text.size() <= 2 * kEnd) return std::hash<std::string_view>{}(text);
            const std::size_t head = std::hash<std::string_view>{}(text.substr(0, kEnd));
            const std::size_t tail = std::hash<std::string_view>{}(text.substr(text.size() - kEnd));
            return head ^ (tail * 31) ^ (text.size() * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

// A column value as the platform reads it: integers and reals as numbers, text
// as a string, a blob as data, NULL as the null value.
Value sqliteColumnValue(sqlite3_stmt* statement, int column);
// Binds by kind: nil and null as NULL, data as a blob, a date as a real (seconds
// since 1970), a number as an integer or a real as it is stored (a boolean as
// 0 or 1), a string as text, anything else as the text of its description.
bool sqliteBindValue(sqlite3_stmt* statement, int index, const Value& value);

// An identifier in double quotes, inner double quotes doubled.
std::string sqliteQuotedIdentifier(std::string_view name);

}  // namespace kv
