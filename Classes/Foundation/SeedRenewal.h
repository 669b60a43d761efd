// The per-version renewal of the local database: a fresh copy of the seed that
// keeps the member's own rows (login, chats, team messages, friends, drafts),
// which exist nowhere else.
#pragma once

#include <string>

namespace kv {

// Replaces the database at dbPath with a fresh copy of the seed, carrying over
// the rows of User, MessageHistory, KvTeamMassage, KvTeamPush, MyFriends, the
// draft rows of Item and their ItemImages, for the columns both schemas have.
// The switch is one rename, so an interruption leaves the old file or the
// renewed one. True when done (an unreadable old file is simply replaced);
// false when the old file was kept because it could not be carried over now.
bool renewDatabaseFromSeed(const std::string& dbPath, const std::string& seedPath);

// Removes the logs SQLite keeps beside a database file. Only for a file no
// connection has open: a log left beside a replaced file would be replayed
// into the new one.
void removeJournalsOf(const std::string& dbPath);

}  // namespace kv
