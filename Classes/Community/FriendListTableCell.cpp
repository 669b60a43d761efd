#include "Community/FriendListTableCell.h"

#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {
std::shared_ptr<Label> label(const Rect& frame, double size, const Color& color) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(Font::named("FZLTXHJW--GB1-0", size));
    l->setTextColor(color);
    l->setBackgroundColor(Color::clear());
    return l;
}
}  // namespace

FriendListTableCell::FriendListTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    buddyAvatar = std::make_shared<ImageView>(Rect{7, 12, 45, 45});
    buddyAvatar->layer()->setCornerRadius(22.5);
    buddyAvatar->setClipsToBounds(true);
    buddyAvatar->setImage(Image::named("default_avatar"));
    buddyName = label({62, 12, 150, 22}, 15, Color::black());
    buddySignature = label({62, 36, 200, 20}, 12, Color::gray());
    timeLabel = label({210, 12, 100, 16}, 11, Color::gray());
    timeLabel->setTextAlignment(TextAlignment::Right);
    unreadLabel = label({290, 36, 20, 20}, 11, Color::white());
    unreadLabel->setTextAlignment(TextAlignment::Center);
    unreadLabel->setBackgroundColor(Color::rgb(232, 58, 22));
    unreadLabel->layer()->setCornerRadius(10);
    unreadLabel->setClipsToBounds(true);
    teamBadge = label({0, 14, 30, 16}, 10, Color::white());
    teamBadge->setText("官方");
    teamBadge->setTextAlignment(TextAlignment::Center);
    teamBadge->setBackgroundColor(Color::rgb(232, 58, 22));
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{buddyAvatar, buddyName, buddySignature,
                                                                     timeLabel, unreadLabel, teamBadge})
        contentView()->addSubview(v);
}

void FriendListTableCell::setBuddy(std::shared_ptr<BasicUserModel> buddy) {
    buddy_ = std::move(buddy);
    const Value columns = buddy_ ? buddy_->convertToDictionary() : Value::dictionary();
    setImageWithURL(buddyAvatar, buddy_ ? buddy_->userImage.value_or("") : "", Image::named("default_avatar"));
    const std::string name = buddy_ ? buddy_->true_name.value_or("") : "";
    buddyName->setText(name);
    std::string signature = buddy_ ? buddy_->signature.value_or("") : "";
    if (utf16Length(signature) > kSignatureLength) signature = substringToIndex(signature, kSignatureLength) + "...";
    buddySignature->setText(signature);
    const bool team = buddy_ && buddy_->symbol == "1";
    teamBadge->setHidden(!team);
    if (team) {
        const double nameWidth = std::min(110.0, buddyName->sizeThatFits({150, 22}).width);
        teamBadge->setFrame({62 + nameWidth + 6, 15, 30, 16});
    }
    timeLabel->setText(columns["lastestMessageTimeStamp"].stringValue());
    const long unread = columns["unreadMessageCount"].integerValue();
    unreadLabel->setHidden(unread < 1);
    unreadLabel->setText(unread > 99 ? "99+" : std::to_string(unread));
}

}  // namespace kv
