// The badge counters kept in user defaults. Each family numbers its unread
// events with item keys ("1" each), stores the last index as its total and
// the number of unread events as its sum, which the message centre and the
// friend book show; a family with a tag restarts its numbering after a reader
// cleared it. One increment writes every family.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct BadgeCounterFamily {
    const char* itemKeyFormat;  // "%li": the decimal index
    const char* totalKey;
    const char* tagKey;  // nullptr for a family without a tag
    const char* sumKey;
};

// Letters ("MSG" pushes), friend requests (the chat session) and shares.
inline constexpr BadgeCounterFamily kLetterCounters{"MessageDetailNew%li", "MessageDetailAPSNTOTAL",
                                                    "MessageDetailAPSNTOTALTag",
                                                    "allNewMessageDetailCountKey"};
inline constexpr BadgeCounterFamily kFriendRequestCounters{"NEW%li", "APSNTOTAL", "NEWTag", "allNewCountKey"};
inline constexpr BadgeCounterFamily kShareCounters{"NEWSHARE%li", "APNSSHARETOTAL", nullptr,
                                                   "allNewShareCountKey"};

class BadgeCounters {
  public:
    static std::string itemKey(const BadgeCounterFamily& family, std::int64_t index);

    // One event: restarts the numbering when a reader cleared the family
    // (tag 1) and the index reached 2; writes the item key of the index, the
    // total and the sum; then moves the index on. The caller keeps the index
    // (the application delegate, from 0 at every launch). Answers the sum.
    static long increment(const BadgeCounterFamily& family, std::int64_t& index);

    // The reader's clear after the member saw the family: the item keys below
    // the sum (and up to the total), the sum and the total go; the tag becomes 1.
    static void clear(const BadgeCounterFamily& family);

    // The stored number of unread events (never negative).
    static long sum(const BadgeCounterFamily& family);
};

}  // namespace kv
