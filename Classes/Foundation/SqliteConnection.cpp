/*
 * Runs SQL on one SQLite handle and keeps compiled statements by their text for reuse. A call
 * finds or compiles its statement, checks the parameter count, binds the arguments, steps to the
 * end and then releases the statement for the next use. Failures come back as false, null or
 * nothing, and the statement path leaves the result code in lastError_. Uses must be serialised by
 * the owner, because the cache is unguarded and the handle is opened without SQLite's mutex. The
 * free functions at the end convert between Value and SQLite's column types.
 */
#include "Foundation/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace kv {

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path) {
    sqlite3* db = nullptr;
    // The owner serialises every use, so SQLite's own mutex would only cost time.
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing a null handle does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Keeps result codes to the primary ones, so lastError_ can be compared directly with
    // constants such as SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

SqliteConnection::~SqliteConnection() {
    // Statements go before the handle: sqlite3_close_v2 would otherwise keep the connection alive
    // until the last of them is finalized.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

namespace {
// Enough for every statement text a run repeats; one-off texts (tails with
// values in them) are dropped together once the cache is full.
constexpr std::size_t kStatementCacheLimit = 64;
}  // namespace

sqlite3_stmt* SqliteConnection::compile(const std::string& sql) {
    // The prepare call takes its length as an int, so a longer text would be cut or turn negative
    // in the cast below.
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        lastError_ = SQLITE_TOOBIG;
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, which fits the
    // cache. tail is set to the first byte after the first statement.
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &statement, &tail);
    if (rc != SQLITE_OK || statement == nullptr) {
        // A blank or comment-only text compiles without an error but yields no statement; it is
        // reported as misuse, so callers never get null with a success code.
        lastError_ = rc != SQLITE_OK ? rc : SQLITE_MISUSE;
        sqlite3_finalize(statement);
        return nullptr;
    }
    // Whatever follows the first statement must be blanks, comments or ";":
    // a formatted tail must never smuggle in a statement of its own.
    const char* end = sql.data() + sql.size();
    if (tail != nullptr && tail < end) {
        sqlite3_stmt* second = nullptr;
        // Compiles the rest without running it. "select 1; " leaves no second statement and
        // passes; "select 1; select 2" yields one and is refused, and so is a rest that does not
        // compile.
        int rc2 = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &second, nullptr);
        bool extra = rc2 != SQLITE_OK || second != nullptr;
        sqlite3_finalize(second);
        if (extra) {
            sqlite3_finalize(statement);
            lastError_ = SQLITE_MISUSE;
            return nullptr;
        }
    }
    return statement;
}

sqlite3_stmt* SqliteConnection::statementFor(std::string_view sql, std::size_t count) {
    sqlite3_stmt* statement = nullptr;
    if (auto found = statements_.find(sql); found != statements_.end()) {
        statement = found->second;
    } else {
        std::string text(sql);
        // Compiled before the cache is emptied, so a text that fails to compile costs no cached
        // statement.
        statement = compile(text);
        if (statement == nullptr) return nullptr;
        if (statements_.size() >= kStatementCacheLimit) {
            // This finalizes statements handed out earlier as well. A statement must therefore be
            // finished with before the next one is looked up; running SQL while another statement
            // is still being bound or stepped could leave that one dangling.
            for (auto& [cachedSql, cached] : statements_) sqlite3_finalize(cached);
            statements_.clear();
        }
        statements_.emplace(std::move(text), statement);
    }
    // SQLite reads an unbound parameter as NULL, so a short argument list would otherwise run with
    // silent gaps. On a mismatch the statement stays cached; nothing is bound yet, so it needs no
    // release.
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(statement)) != count) {
        lastError_ = SQLITE_RANGE;
        return nullptr;
    }
    return statement;
}

namespace {

// A text or a blob is bound where it lies, not copied: the caller's value
// outlives the statement's run, and release() unbinds it before returning.
bool bindInPlace(sqlite3_stmt* statement, int index, const Value& value) {
    if (value.isString()) {
        const std::string& text = value.asString();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    // An empty blob goes to sqliteBindValue instead, since its data pointer may be null and would
    // bind NULL. The remaining types also go there.
    if (value.isData() && !value.asData().empty()) {
        const Bytes& data = value.asData();
        return sqlite3_bind_blob64(statement, index, data.data(), data.size(), SQLITE_STATIC) == SQLITE_OK;
    }
    return sqliteBindValue(statement, index, value);
}

}  // namespace

// Looks up the statement and calls bind once per parameter in rising order; the dictionary
// overload relies on that order. A non-null result carries bindings into the caller's values and
// must reach release() before those values go away.
template <class Bind>
sqlite3_stmt* SqliteConnection::prepare(std::string_view sql, std::size_t count, Bind&& bind) {
    sqlite3_stmt* statement = statementFor(sql, count);
    if (statement == nullptr) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        // SQLite numbers parameters from 1, the arguments from 0.
        if (!bind(statement, static_cast<int>(i + 1), i)) {
            // Drops the bindings already made, as the statement stays in the cache.
            release(statement);
            lastError_ = SQLITE_RANGE;
            return nullptr;
        }
    }
    return statement;
}

void SqliteConnection::release(sqlite3_stmt* statement) {
    // The reset ends the run, so a cached statement does not hold a read open. It leaves bindings
    // in place, hence the second call.
    sqlite3_reset(statement);
    // Texts and blobs were bound in place: none may stay bound once the
    // caller's values are gone.
    sqlite3_clear_bindings(statement);
}

// Accepts the null of a failed prepare, whose code is already in lastError_, so the execute
// overloads can chain the two calls.
bool SqliteConnection::run(sqlite3_stmt* statement) {
    if (statement == nullptr) return false;
    int rc;
    // Rows are stepped over and dropped; stopping at the first one would leave the statement
    // unfinished.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    release(statement);
    if (rc != SQLITE_DONE) {
        lastError_ = rc;
        return false;
    }
    return true;
}

sqlite3_stmt* SqliteConnection::prepare(std::string_view sql, std::span<const Value> arguments) {
    return prepare(sql, arguments.size(), [arguments](sqlite3_stmt* statement, int place, std::size_t i) {
        return bindInPlace(statement, place, arguments[i]);
    });
}

bool SqliteConnection::execute(std::string_view sql, std::span<const Value> arguments) {
    return run(prepare(sql, arguments));
}

bool SqliteConnection::execute(std::string_view sql, const Dictionary& arguments) {
    // The row's entries in key order, walked once as they are bound.
    auto entry = arguments.begin();
    // Values are matched by position, not by key: the SQL must name its columns in the
    // dictionary's own iteration order. The iterator is captured by reference so that it advances
    // from one call to the next.
    return run(prepare(sql, arguments.size(), [&entry](sqlite3_stmt* statement, int place, std::size_t) {
        return bindInPlace(statement, place, (entry++)->second);
    }));
}

bool SqliteConnection::execute(std::string_view sql, std::span<const RowColumn> arguments) {
    return run(prepare(sql, arguments.size(), [arguments](sqlite3_stmt* statement, int place, std::size_t i) {
        return std::visit(
            [statement, place](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string_view>) {
                    // An empty view may point nowhere; it is still the empty text, not NULL.
                    return sqlite3_bind_text64(statement, place, v.data() ? v.data() : "", v.size(), SQLITE_STATIC,
                                               SQLITE_UTF8) == SQLITE_OK;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return sqlite3_bind_int64(statement, place, v) == SQLITE_OK;
                } else if constexpr (std::is_same_v<T, double>) {
                    return sqlite3_bind_double(statement, place, v) == SQLITE_OK;
                } else {
                    // The remaining alternative is a pointer to a Value; a null pointer binds
                    // NULL.
                    return v ? bindInPlace(statement, place, *v) : sqlite3_bind_null(statement, place) == SQLITE_OK;
                }
            },
            arguments[i].value);
    }));
}

// Returns an empty array when nothing matched and nothing at all when the query failed, so callers
// can tell the two apart. Values are copied out of SQLite row by row and outlive the release.
std::optional<Array> SqliteConnection::query(std::string_view sql, std::span<const Value> arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (statement == nullptr) return std::nullopt;
    Array rows;
    const int columns = sqlite3_column_count(statement);
    std::vector<std::string> names;
    bool uniqueNames = true;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // The names are read at the first row: a query that finds nothing
        // (most look-ups of a row by its key) never needs them.
        if (names.empty() && columns > 0) {
            names.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                const char* name = sqlite3_column_name(statement, i);
                names.emplace_back(name ? name : "");
            }
            // A join may name a column twice; then the last one wins, as in a dictionary.
            std::vector<std::string> sorted = names;
            // Sorting a copy brings equal names together while names keeps the column order. id,
            // title, id sorts to id, id, title; the neighbours match, so rows are filled through
            // set().
            std::sort(sorted.begin(), sorted.end());
            uniqueNames = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        }
        Dictionary row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            if (uniqueNames) {
                row.appendUnchecked(name, sqliteColumnValue(statement, i));
            } else {
                row.set(name, sqliteColumnValue(statement, i));
            }
        }
        rows.emplace_back(std::move(row));
    }
    release(statement);
    if (rc != SQLITE_DONE) {
        lastError_ = rc;
        // An error after some rows drops those rows too; a partial result is never returned.
        return std::nullopt;
    }
    return rows;
}

long long SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool SqliteConnection::tableExists(std::string_view table) {
    const Value args[] = {Value(table)};
    // Both sides are lowered because SQLite treats table names without regard to ASCII case. Views
    // do not count, and a failed query also reads as false.
    auto rows = query("select 1 from sqlite_master where type = 'table' and lower(name) = lower(?)", args);
    return rows && !rows->empty();
}

std::vector<std::string> SqliteConnection::columnNames(std::string_view table) {
    std::vector<std::string> names;
    auto rows = query("pragma table_info(" + sqliteQuotedIdentifier(table) + ")");
    if (!rows) return names;
    for (const Value& row : *rows) names.push_back(row["name"].asString());
    return names;
}

Value sqliteColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            // The text is fetched before its length, because the fetch may convert the encoding
            // and change the byte count. Using the length keeps zero bytes inside the text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            int length = sqlite3_column_bytes(statement, column);
            return Value(std::string(text ? text : "", static_cast<std::size_t>(length)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
            int length = sqlite3_column_bytes(statement, column);
            // SQLite returns a null pointer for a zero-length blob; it becomes empty Bytes,
            // distinct from the null value below.
            return Value(bytes ? Bytes(bytes, bytes + length) : Bytes());
        }
        default:
            return Value::null();
    }
}

// Binds with SQLITE_TRANSIENT, so SQLite copies texts and blobs and the value need not outlive the
// call, unlike in bindInPlace.
bool sqliteBindValue(sqlite3_stmt* statement, int index, const Value& value) {
    int rc;
    switch (value.type()) {
        case Value::Type::Nil:
        case Value::Type::Null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case Value::Type::Data: {
            const Bytes& data = value.asData();
            // A zero-length blob still needs a non-null pointer to stay a blob, not NULL.
            static const std::uint8_t empty = 0;
            rc = sqlite3_bind_blob64(statement, index, data.empty() ? &empty : data.data(), data.size(),
                                     SQLITE_TRANSIENT);
            break;
        }
        case Value::Type::Date:
            // Stored as a real number of seconds, so it reads back as a number and not as a Date.
            // Booleans likewise come back as integers.
            rc = sqlite3_bind_double(statement, index, value.asDate().timeIntervalSince1970);
            break;
        case Value::Type::Bool:
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(statement, index, value.longLongValue());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(statement, index, value.doubleValue());
            break;
        case Value::Type::String: {
            const std::string& text = value.asString();
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        default: {
            std::string text = value.description();
            // The description is a local of this block, so the copy is essential here.
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
    }
    return rc == SQLITE_OK;
}

// Doubles each inner quote, so a name cannot end the identifier early: a"b becomes "a""b". The
// quotes also let a keyword such as order serve as a name.
std::string sqliteQuotedIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace kv
