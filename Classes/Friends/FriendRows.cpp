/*
 * Builds and styles the friend rows, words the request badge, finds the newest message time and
 * opens a team's conversation. The functions keep no state of their own: the request counters live
 * in UserDefaults, the unread count in the friend's stored record.
 */
#include "Friends/FriendRows.h"

#include <algorithm>

#include "Community/MessageDetailPublicViewController.h"
#include "Friends/MyFriendsRecord.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

namespace kv {

std::shared_ptr<TableViewCell> dequeueNewFriendsCell(TableView& table) {
    // A reused cell comes back as it was; the text, icon and separator below are added only once,
    // to a new cell.
    if (auto cell = table.dequeueReusableCell(kNewFriendsRowIdentifier)) return cell;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kNewFriendsRowIdentifier);
    cell->textLabel()->setText("新的朋友");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setIndentationLevel(5);
    if (ImagePtr picture = Image::named("friend_list_new_friends")) {
        auto icon = std::make_shared<ImageView>(Rect{14, 14, picture->size().width, picture->size().height});
        icon->setImage(picture);
        cell->contentView()->addSubview(icon);
    }
    addFriendRowSeparator(*cell);
    return cell;
}

void addFriendRowSeparator(TableViewCell& cell) {
    ImagePtr line = Image::named("friend_list_cell_seperator");
    if (!line) return;
    auto separator = std::make_shared<ImageView>(
        Rect{0, cell.frame().maxY() + 25, line->size().width, line->size().height});
    separator->setImage(line);
    cell.contentView()->addSubview(separator);
}

void styleFriendRowOnDisplay(TableViewCell& cell, bool newFriendsRow) {
    if (newFriendsRow) cell.textLabel()->setFont(Font::boldSystem(16));
    cell.setBackgroundColor(Color::clear());
}

std::string newCounts(long count) {
    if (count < 1) return {};
    // 7 gives "7", 99 gives "99", and 100 or more gives "99+".
    return count < 100 ? kv::format("%ld", count) : "99+";
}

// Null messages and those without a stamp are skipped; if none is left, the result is empty.
// Stamps compare as text, which follows time only while they share one format and length.
std::optional<std::string> newestMessageTime(const std::vector<ChatMessageModel::Ptr>& messages) {
    std::optional<std::string> newest;
    for (const auto& m : messages)
        if (m && m->timeStamp && (!newest || *m->timeStamp > *newest)) newest = m->timeStamp;
    return newest;
}

long unviewedFriendRequestCount() { return UserDefaults::standard()->integerForKey("allNewCountKey"); }

void clearFriendRequestCounters(long newFriendCount) {
    auto defaults = UserDefaults::standard();
    // Every key the session numbered, whatever count the page read.
    const long last = std::max(newFriendCount - 1, defaults->integerForKey("APSNTOTAL"));
    // The bound is inclusive: a count of 3 with APSNTOTAL at 5 removes NEW0 to NEW5, and zero for
    // both still removes NEW0.
    for (long i = 0; i <= last; ++i) (void)defaults->removeObjectForKey(kv::format("NEW%ld", i));
    (void)defaults->setInteger(1, "NEWTag");
    (void)defaults->removeObjectForKey("allNewCountKey");
    (void)defaults->removeObjectForKey("APSNTOTAL");
}

// Resets and saves the unread count for any record, before looking at symbol. False leaves the
// opening to the caller; a team returns true even when there is no navigation controller to push
// on.
bool openFriendOrTeam(ViewController& from, MyFriendsRecord& buddy) {
    buddy.unreadMessageCount = "0";
    buddy.insertOrUpdateInDatabase();
    if (buddy.symbol != "1") return false;
    (void)UserDefaults::standard()->setObject(Value(buddy.userImage.value_or("")), "friendModeluserImage");
    auto team = MessageDetailPublicViewController::init();
    team->setMessagePublicVCTitle(buddy.true_name.value_or(""));
    team->setMessagePublicID(buddy.userId().value_or(""));
    if (auto* nav = from.navigationController()) nav->pushViewController(team, true);
    return true;
}

// The empty view, 8 points wide, pushes the text in from the left edge and takes no touches
// itself.
void insetFieldText(TextField& field) {
    auto padding = std::make_shared<View>(Rect{0, 0, 8, field.bounds().height()});
    padding->setBackgroundColor(Color::clear());
    padding->setUserInteractionEnabled(false);
    field.setLeftView(padding);
    field.setLeftViewMode(TextFieldViewMode::Always);
}

}  // namespace kv
