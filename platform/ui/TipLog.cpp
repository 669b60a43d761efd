/*
 * Keeps a bounded queue of noted texts under rising serials: note appends, noteGoing flags a
 * view's entries, and shownSince copies entries out.
 */
#include "ui/TipLog.h"

#include <deque>

namespace kv::tip_log {

namespace {

struct Log {
    std::deque<Entry> entries;
    std::uint64_t next = 1;
};

Log& log() {
    static Log l;
    return l;
}

}  // namespace

void note(std::string text, std::shared_ptr<View> view) {
    if (text.empty()) return;
    Log& l = log();
    l.entries.push_back({l.next++, std::move(text), std::move(view)});
    while (l.entries.size() > kKept) l.entries.pop_front();
}

void noteGoing(const View* view) {
    if (!view) return;
    for (Entry& e : log().entries) {
        if (e.view.get() == view) e.going = true;
    }
}

std::uint64_t mark() {
    return log().next;
}

// Serials start at 1, so a mark of 0 gives whatever is still kept: after 70 notes, serials 7 to
// 70.
std::vector<Entry> shownSince(std::uint64_t mark) {
    std::vector<Entry> out;
    for (const Entry& e : log().entries) {
        if (e.serial >= mark) out.push_back(e);
    }
    return out;
}

}  // namespace kv::tip_log
