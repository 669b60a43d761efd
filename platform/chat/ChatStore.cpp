/*
 * Keeps the chat's roster, presences, vCards, capabilities and message archive in one SQLite file.
 * The public methods are thin: each passes its SQL and text arguments to exec() for changes or
 * query() for reads, and these two prepare, bind, step and finalize. Roster and archive rows carry
 * an owner, so several accounts can share the file, while vCards and capabilities are common to
 * all. If the file cannot be opened, db_ stays null, writes do nothing and reads come back empty.
 * Failed statements are not reported to callers either, so a missing row can also mean a failed
 * read.
 */
#include "chat/ChatStore.h"

#include <sqlite3.h>

#include <cstdio>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"

namespace kv {

namespace {
// Run at each opening, hence IF NOT EXISTS. A table that is already there is left as it is, so a
// column added here does not reach existing files. The primary keys are what makes INSERT OR
// REPLACE overwrite the earlier row instead of adding a second one.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS roster_item (owner TEXT, jid TEXT, name TEXT, subscription TEXT, ask TEXT,
  groups TEXT, PRIMARY KEY (owner, jid));
CREATE TABLE IF NOT EXISTS roster_resource (owner TEXT, jid TEXT, bare TEXT, presence TEXT,
  PRIMARY KEY (owner, jid));
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS vcard (jid TEXT PRIMARY KEY, xml TEXT, photo_hash TEXT);
CREATE TABLE IF NOT EXISTS capabilities (ver TEXT PRIMARY KEY, xml TEXT);
CREATE TABLE IF NOT EXISTS archive (id INTEGER PRIMARY KEY, owner TEXT, with_jid TEXT, outgoing INTEGER,
  body TEXT, time REAL);
CREATE INDEX IF NOT EXISTS archive_by_conversation ON archive (owner, with_jid, time);
)SQL";
}  // namespace

std::shared_ptr<ChatStore> ChatStore::shared() {
    return SharedInstance<ChatStore>::get([] { return std::make_shared<ChatStore>(AppHome::library() + "/chat.sqlite"); });
}

ChatStore::ChatStore(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        logError("chat store cannot be opened: " + path);
        // SQLite usually hands out a handle even when opening fails, and it has to be closed. The
        // null db_ is then what exec() and query() test.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Lets a statement wait up to 2 seconds for a lock held by another connection instead of
    // failing at once.
    sqlite3_busy_timeout(db_, 2000);
    char* err = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        logError(std::string("chat store schema: ") + (err ? err : ""));
        sqlite3_free(err);
    }
}

ChatStore::~ChatStore() {
    if (db_) sqlite3_close(db_);
}

// Runs one statement with each argument bound as text; parameters count from 1, so args[0] fills
// the first question mark. Returns false if there is no database or if preparing or stepping
// fails.
bool ChatStore::exec(const char* sql, const std::vector<std::string>& args) const {
    if (!db_) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()),
                          SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // A statement that yields a row has succeeded too; the row is ignored.
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// Returns the rows as text, whatever the column type, with NULL turned into an empty string. A
// failed prepare looks the same as no match: an empty list.
std::vector<std::vector<std::string>> ChatStore::query(const char* sql, const std::vector<std::string>& args) const {
    std::vector<std::vector<std::string>> rows;
    if (!db_) return rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return rows;
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(), static_cast<int>(args[i].size()),
                          SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Fetched before sqlite3_column_bytes, which then gives the length of this same UTF-8
            // text. Passing the length keeps text with embedded zero bytes whole.
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// Forgets one account's contacts and their presences; its archive and the shared vCards stay.
void ChatStore::clearRoster(const std::string& owner) {
    exec("DELETE FROM roster_item WHERE owner = ?", {owner});
    exec("DELETE FROM roster_resource WHERE owner = ?", {owner});
}

void ChatStore::putRosterItem(const std::string& owner, const RosterItem& item) {
    // The groups share one column, a line for each: Friends and Work are stored as two lines. A
    // group name must therefore not contain a line break itself.
    exec("INSERT OR REPLACE INTO roster_item (owner, jid, name, subscription, ask, groups) VALUES (?,?,?,?,?,?)",
         {owner, item.jid, item.name, item.subscription, item.ask, join(item.groups, "\n")});
}

// Matching on bare removes the presences of all the contact's resources along with the contact.
void ChatStore::removeRosterItem(const std::string& owner, const std::string& jid) {
    exec("DELETE FROM roster_item WHERE owner = ? AND jid = ?", {owner, jid});
    exec("DELETE FROM roster_resource WHERE owner = ? AND bare = ?", {owner, jid});
}

namespace {
// Reads columns by position, so the SELECTs in rosterItem and rosterItems must keep the order jid,
// name, subscription, ask, groups. Empty groups text means no groups, not one group with an empty
// name.
RosterItem itemFromRow(const std::vector<std::string>& r) {
    RosterItem item{r[0], r[1], r[2], r[3], {}};
    if (!r[4].empty()) item.groups = split(r[4], "\n");
    return item;
}
}  // namespace

std::optional<RosterItem> ChatStore::rosterItem(const std::string& owner, const std::string& jid) const {
    auto rows = query("SELECT jid, name, subscription, ask, groups FROM roster_item WHERE owner = ? AND jid = ?",
                      {owner, jid});
    if (rows.empty()) return std::nullopt;
    return itemFromRow(rows[0]);
}

std::vector<RosterItem> ChatStore::rosterItems(const std::string& owner) const {
    std::vector<RosterItem> out;
    for (const auto& r :
         query("SELECT jid, name, subscription, ask, groups FROM roster_item WHERE owner = ? ORDER BY jid", {owner}))
        out.push_back(itemFromRow(r));
    return out;
}

void ChatStore::putResource(const std::string& owner, const std::string& fullJid, const std::string& presenceXml) {
    exec("INSERT OR REPLACE INTO roster_resource (owner, jid, bare, presence) VALUES (?,?,?,?)",
         {owner, fullJid, fullJid.substr(0, fullJid.find('/')), presenceXml});
}

void ChatStore::removeResource(const std::string& owner, const std::string& fullJid) {
    exec("DELETE FROM roster_resource WHERE owner = ? AND jid = ?", {owner, fullJid});
}

std::vector<std::string> ChatStore::resources(const std::string& owner, const std::string& bareJid) const {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT jid FROM roster_resource WHERE owner = ? AND bare = ? ORDER BY jid", {owner, bareJid}))
        out.push_back(r[0]);
    return out;
}

// Empty when no owner has been stored yet; the key in meta allows only one at a time.
std::string ChatStore::rosterOwner() const {
    auto rows = query("SELECT value FROM meta WHERE key = 'roster_owner'", {});
    return rows.empty() ? std::string() : rows[0][0];
}

void ChatStore::setRosterOwner(const std::string& owner) {
    exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('roster_owner', ?)", {owner});
}

void ChatStore::putVCard(const std::string& jid, const std::string& xml, const std::string& photoHash) {
    exec("INSERT OR REPLACE INTO vcard (jid, xml, photo_hash) VALUES (?,?,?)", {jid, xml, photoHash});
}

std::optional<std::string> ChatStore::vCard(const std::string& jid) const {
    auto rows = query("SELECT xml FROM vcard WHERE jid = ?", {jid});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

// No value means there is no vCard row for the address, whereas an empty string means the card was
// stored with an empty hash.
std::optional<std::string> ChatStore::vCardPhotoHash(const std::string& jid) const {
    auto rows = query("SELECT photo_hash FROM vcard WHERE jid = ?", {jid});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

void ChatStore::putCapabilities(const std::string& ver, const std::string& xml) {
    exec("INSERT OR REPLACE INTO capabilities (ver, xml) VALUES (?,?)", {ver, xml});
}

std::optional<std::string> ChatStore::capabilities(const std::string& ver) const {
    auto rows = query("SELECT xml FROM capabilities WHERE ver = ?", {ver});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

// The time is written with three decimals, so it is kept to the millisecond: 12.34567 is stored as
// 12.346. The columns' declared types turn the bound text back into numbers.
void ChatStore::archive(const ArchivedMessage& m) {
    char time[64];
    std::snprintf(time, sizeof time, "%.3f", m.time);
    exec("INSERT INTO archive (owner, with_jid, outgoing, body, time) VALUES (?,?,?,?,?)",
         {m.owner, m.with, m.outgoing ? "1" : "0", m.body, time});
}

void ChatStore::archive(std::span<const ArchivedMessage> messages) {
    if (messages.empty()) return;
    // One transaction saves a commit for each message. If BEGIN fails, the loop still inserts, and
    // each message is then committed by itself.
    const bool together = exec("BEGIN", {});
    for (const auto& m : messages) archive(m);
    // Done when the messages were stored singly or the common COMMIT succeeded. Only a failed
    // COMMIT goes on to the rollback, which has to come before the second pass or the messages
    // could be stored twice.
    if (!together || exec("COMMIT", {})) return;
    // Nothing of the transaction was kept: each message on its own.
    exec("ROLLBACK", {});
    for (const auto& m : messages) archive(m);
}

// Gives the conversation in the order the messages were stored, by id, which can differ from the
// order of their times. The columns arrive as outgoing, body, time and are put into the order of
// ArchivedMessage.
std::vector<ArchivedMessage> ChatStore::archivedMessages(const std::string& owner, const std::string& with) const {
    std::vector<ArchivedMessage> out;
    for (const auto& r : query("SELECT outgoing, body, time FROM archive WHERE owner = ? AND with_jid = ? ORDER BY id",
                               {owner, with}))
        out.push_back({owner, with, r[1], r[0] == "1", std::stod(r[2])});
    return out;
}

}  // namespace kv
