// What the friend book and the friend list page share: the "新的朋友" row,
// the look of rows as they show, the badge text of a count, the newest time
// of a friend's stored messages, the counters cleared when the new-friends
// row is opened, the way into the official team's conversation, and the
// inset of the friend screens' text fields.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Community/ChatMessageModel.h"

namespace kv {

class MyFriendsRecord;
class TableView;
class TextField;
class TableViewCell;
class ViewController;

inline constexpr const char kNewFriendsRowIdentifier[] = "StaticFriendsList";
inline constexpr const char kFriendRowIdentifier[] = "FriendsList";
inline constexpr double kFriendRowHeight = 70;
// The tag of the view that carries the new-friends badge or dot.
inline constexpr long kNewFriendsMarkTag = 22222;

// The "新的朋友" row (reused): its text, picture and separator.
std::shared_ptr<TableViewCell> dequeueNewFriendsCell(TableView& table);
// Rows as they show: the new-friends row's text bold, every background clear.
void styleFriendRowOnDisplay(TableViewCell& cell, bool newFriendsRow);
// The separator under a friend row, 25 points below its initial bottom.
void addFriendRowSeparator(TableViewCell& cell);

// "%ld" below 100, "99+" from 100; "" below 1.
std::string newCounts(long count);

// The newest time of the messages both ways, as stored; nothing without any.
std::optional<std::string> newestMessageTime(const std::vector<ChatMessageModel::Ptr>& messages);

// Opening the requests: every "NEW%d" of the chat session, "allNewCountKey"
// and "APSNTOTAL" go; "NEWTag" becomes 1 so the session numbers afresh.
void clearFriendRequestCounters(long newFriendCount);
// The number of friend requests not yet viewed.
long unviewedFriendRequestCount();

// A friend row was tapped: its unread count becomes "0" (stored). For the
// official team the conversation opens and true comes back; otherwise false
// and the caller opens its own screen.
bool openFriendOrTeam(ViewController& from, MyFriendsRecord& buddy);

// Room at the left of the field's text and placeholder, as the app's other
// fields keep, so they do not touch the field's edge.
void insetFieldText(TextField& field);

}  // namespace kv
