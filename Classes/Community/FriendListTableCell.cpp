/*
 * Draws one friend or partner row and keeps its name, time and unread dot from overlapping. The
 * constructor builds the subviews once; setBuddy fills them from a record and asks for a layout;
 * layoutSubviews then fits the name into the room the time leaves and sets the dot behind it. The
 * team badge is attached and removed as records change, so a reused row does not keep the badge of
 * the one before.
 */
#include "Community/FriendListTableCell.h"

#include <algorithm>
#include <cmath>

#include "Community/CommunityViews.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/LabelFit.h"
#include "ui/BadgeView.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

std::shared_ptr<Label> plainLabel(const Rect& frame, const Font& font, const Color& color) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(font);
    l->setTextColor(color);
    l->setBackgroundColor(Color::clear());
    return l;
}

}  // namespace

FriendListTableCell::FriendListTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    buddyAvatar = std::make_shared<ImageView>(Rect{7, 12, 45, 45});
    // Half of the 45-point side, which makes the picture a circle.
    buddyAvatar->layer()->setCornerRadius(22.5);
    buddyAvatar->setClipsToBounds(true);
    buddyAvatar->setImage(Image::named("default_avatar"));
    buddyName = plainLabel({62, 12, 280, 25}, Font::boldSystem(16), Color::black());
    buddySignature = plainLabel({62, 32, 240, 40}, Font::system(15), Color::lightGray());
    buddySignature->setNumberOfLines(0);
    buddySignature->setText("个性签名");
    unreadIndicatorLabel = plainLabel({0, 10, 13, 13}, Font::system(9), Color::white());
    // Without the picture the dot falls back to a plain colour, so an unread row is still marked.
    if (auto dot = Image::named("unread_message_indicator")) unreadIndicatorLabel->setBackgroundColor(Color::pattern(dot));
    else unreadIndicatorLabel->setBackgroundColor(community::selectedColor());
    unreadIndicatorLabel->layer()->setBorderWidth(1);
    unreadIndicatorLabel->layer()->setBorderColor(Color::red());
    unreadIndicatorLabel->layer()->setCornerRadius(6.5);
    unreadIndicatorLabel->setClipsToBounds(true);
    unreadIndicatorLabel->setHidden(true);
    lastestMessageTimeStamp = plainLabel({220, 9, 95, 25}, Font::system(13), Color::lightGray());
    lastestMessageTimeStamp->setTextAlignment(TextAlignment::Right);
    lastestMessageTimeStamp->setText("2013-09-18");
    kvteamBadgesView = std::make_shared<View>(Rect{255, 22, 45, 20});
    kvteamBadgesView->setBackgroundColor(Color::clear());
    // Not added to its container yet: callBack attaches it, and setBuddy takes it off again for
    // other records.
    kvteamBadges = std::make_shared<BadgeView>();
    kvteamBadges->setBadgeAlignment(BadgeAlignment::Center);
    kvteamBadges->setFrame({0, 0, 45, 20});
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{buddyAvatar, buddyName, buddySignature,
                                                                     unreadIndicatorLabel, lastestMessageTimeStamp,
                                                                     kvteamBadgesView})
        contentView()->addSubview(v);
    if (auto line = Image::named("friend_list_cell_seperator")) {
        auto separator = std::make_shared<ImageView>(line);
        Rect f = separator->frame();
        f.origin = {0, bounds().size.height + 25};
        separator->setFrame(f);
        contentView()->addSubview(separator);
    }
}

void FriendListTableCell::callBack() {
    const long pending = MessagePublicModel::pendingPushCount();
    // Zero pending gives an empty text rather than "0".
    kvteamBadges->setBadgeText(pending > 0 ? std::to_string(pending) : "");
    if (!kvteamBadges->superview()) kvteamBadgesView->addSubview(kvteamBadges);
}

void FriendListTableCell::setBuddy(std::shared_ptr<BasicUserModel> buddy) {
    // Read before the record is moved into buddy_ below, and also for an unchanged record, whose
    // unread count may have changed meanwhile. No record gives an empty dictionary.
    const Value columns = buddy ? buddy->convertToDictionary() : Value::dictionary();
    // Compares pointers, not contents: a changed record shows its new name or signature here when
    // it comes as another object.
    if (buddy != buddy_) {
        buddy_ = std::move(buddy);
        setImageWithURL(buddyAvatar, buddy_ ? buddy_->userImage.value_or("") : "", Image::named("default_avatar"),
                        ImageLoadOptions::RefreshCached);
        buddySignature->setText(community::shortPreview(buddy_ ? buddy_->signature.value_or("") : ""));
        if (buddy_ && buddy_->symbol == "1") callBack();
        else if (kvteamBadges->superview()) kvteamBadges->removeFromSuperview();
        // The previous record's fitting may have narrowed the label, so the full width is restored
        // before the new name is measured.
        buddyName->setFrame({62, 12, 280, 25});
        buddyName->setText(buddy_ ? buddy_->true_name.value_or("") : "");
        buddyName->sizeToFit();
        lastestMessageTimeStamp->setText(columns["lastestMessageTimeStamp"].stringValue());
    }
    const long unread = columns["unreadMessageCount"].integerValue();
    unreadIndicatorLabel->setHidden(unread == 0);
    setNeedsLayout();
}

void FriendListTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The name ends before the time at the right, or before the row's edge,
    // a long one in "…"; the unread dot of a friend's row follows it.
    const double width = contentView()->bounds().width();
    double right = width - 10;
    if (!lastestMessageTimeStamp->text().empty()) {
        const Rect stamp = lastestMessageTimeStamp->frame();
        // The time is right-aligned, so its text begins at the frame's right edge minus the text
        // width. In a row 320 wide with a time text 70 wide, right becomes min(310, 315 - 70 - 6)
        // = 239; the dot takes 18, leaving 221, and a name starting at 62 may be 159 wide.
        const double textWidth = std::min(stamp.width(), std::ceil(lastestMessageTimeStamp->sizeThatFits({}).width));
        right = std::min(right, stamp.maxX() - textWidth - 6);
    }
    if (buddy_) right -= 18;  // room for the dot
    const Rect name = buddyName->frame();
    // The lower bound of zero covers a row too narrow to leave the name any room.
    sizeLabelToFitWithin(*buddyName, std::max(0.0, right - name.minX()));
    if (buddy_) {
        const Rect fitted = buddyName->frame();
        // Placed from the fitted frame, so this must follow the fitting above. The gap of 5 and
        // the dot's 13 are the 18 reserved there.
        unreadIndicatorLabel->setFrame({fitted.maxX() + 5, fitted.minY() + fitted.height() / 2 - 5, 13, 13});
    }
}

}  // namespace kv
