/*
 * Lays out and fills the cards of a member's applications. The base cell builds the card with
 * picture, name, date, state and reason, and the derived one adds the address line and a badge
 * with the item count. setApplication sets the texts and lets the card grow with the reason, and
 * layoutSubviews later fits the widths to the room the row has. heightForApplication uses the same
 * reason height as the card, so row and card grow together.
 */
#include "Personal/UserHomeTableViewCells.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDate.h"
#include "Items/ApplyingModel.h"
#include "Personal/PersonalLook.h"
#include "foundation/Text.h"
#include "ui/BadgeView.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// Both lengths count UTF-16 units, not bytes or characters. The first is the longest reason shown
// whole, the second what is left of a longer one.
constexpr std::size_t kWholeReason = 100;
constexpr std::size_t kCutReason = 30;
constexpr double kReasonY = 80;

}  // namespace

UserHomeTableViewCell::UserHomeTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    auto& content = *contentView();
    // The card leaves 6 points free above and below, hence the 12, and 8 on either side of a row
    // 320 wide.
    itemView = std::make_shared<View>(Rect{8, 6, 304, UserHomeApplicationCell::kDesignedHeight - 12});
    itemView->setBackgroundColor(Color::white());
    content.addSubview(itemView);
    itemImageView = std::make_shared<ImageView>(Rect{10, 10, 60, 60});
    itemImageView->setContentMode(ContentMode::ScaleAspectFill);
    itemImageView->setClipsToBounds(true);
    itemView->addSubview(itemImageView);
    nameLabel = personal::addLabel(*itemView, {80, 10, 150, 18}, 14, Color::rgb(51, 51, 51));
    dateLabel = personal::addLabel(*itemView, {80, 32, 150, 14}, 11, Color::rgb(155, 155, 155));
    statusBG = std::make_shared<ImageView>(Rect{228, 10, 68, 20});
    statusBG->setBackgroundColor(personal::accent());
    itemView->addSubview(statusBG);
    statusLabel = personal::addLabel(*itemView, {228, 10, 68, 20}, 11, Color::white());
    statusLabel->setTextAlignment(TextAlignment::Center);
    storyLabel = personal::addLabel(*itemView, {80, kReasonY, UserHomeApplicationCell::kTextWidth,
                                                UserHomeApplicationCell::kAddressHeight},
                                    12, Color::rgb(105, 105, 105));
    // Zero lets the reason wrap over as many lines as its frame has room for.
    storyLabel->setNumberOfLines(0);
    // Has to come last, as it styles views that are created above.
    awakeFromNib();
}

void UserHomeTableViewCell::awakeFromNib() {
    itemView->layer()->setCornerRadius(3);
    itemView->layer()->setShadowColor(Color::lightGray());
    itemView->layer()->setShadowOpacity(1);
    itemView->layer()->setShadowOffset({0, 0.5});
    statusBG->layer()->setCornerRadius(10);
    statusBG->setClipsToBounds(true);
    itemImageView->layer()->setBorderColor(Color::white());
    itemImageView->layer()->setBorderWidth(3);
}

std::shared_ptr<UserHomeApplicationCell> UserHomeApplicationCell::fromNib() {
    return std::make_shared<UserHomeApplicationCell>();
}

UserHomeApplicationCell::UserHomeApplicationCell() : UserHomeTableViewCell(kIdentifier) {
    // This label's font is also the one the reason is measured with. It matches storyLabel's size
    // of 12, and the two should be changed together.
    addressLabel = personal::addLabel(*itemView, {80, 52, kTextWidth, kAddressHeight}, 12, Color::rgb(105, 105, 105));
    addressLabel->setNumberOfLines(1);
    addressLabel->setLineBreakMode(LineBreakMode::TruncateTail);
}

void UserHomeApplicationCell::didMoveToSuperview() {
    UserHomeTableViewCell::didMoveToSuperview();
    // The number of items, on the picture's corner.
    if (!activityCount) {
        // Made once, however often the row is put into a table. A record set before that had no
        // badge to write to, so its count is filled in here.
        activityCount = BadgeView::make(*itemView, BadgeAlignment::TopRight);
        activityCount->setBadgePositionAdjustment({-238, 4});
        activityCount->setBadgeBackgroundColor(Color::rgb(201, 87, 108));
        if (application) activityCount->setBadgeText(application->donationCount.value_or(""));
    }
}

// The card fills the width the row's content has (the whole row, or what edit
// mode's minus and "删除" leave of it); the state stays at its right end, the
// texts end before it or at the card's edge, and the count stays on the
// picture's corner.
void UserHomeApplicationCell::layoutSubviews() {
    UserHomeTableViewCell::layoutSubviews();
    const double content = contentView()->bounds().width();
    // Before the row has a width, the designed frames stay as they are.
    if (content <= 0) return;
    // For a content width of 320 the card is 304 wide and the state starts at 228, as designed. At
    // 240 the card is 224, the state starts at 148 and the name is left with 66. The lower bounds
    // of 0 keep very narrow rows from getting negative widths.
    const double card = std::max(0.0, content - 16);
    Rect item = itemView->frame();
    item.size.width = card;
    itemView->setFrame(item);
    const double stateX = card - 76;
    statusBG->setFrame({stateX, 10, 68, 20});
    statusLabel->setFrame({stateX, 10, 68, 20});
    const double textWidth = std::max(0.0, std::min(kTextWidth, card - 80 - 8));
    nameLabel->setFrame({80, 10, std::max(0.0, std::min(150.0, stateX - 2 - 80)), 18});
    dateLabel->setFrame({80, 32, std::max(0.0, std::min(150.0, stateX - 2 - 80)), 14});
    addressLabel->setFrame({80, 52, textWidth, kAddressHeight});
    // Just the width changes here; the height is the one setApplication took from the reason.
    Rect story = storyLabel->frame();
    story.size.width = textWidth;
    storyLabel->setFrame(story);
    // The offset counts from the card's right edge, so subtracting the card's width holds the
    // badge 66 from the left: 304 gives the -238 set at its creation, 224 gives -158.
    if (activityCount) activityCount->setBadgePositionAdjustment({66 - card, 4});
}

// A reason of 100 units is returned as it is; one of 101 becomes its first 30 and three dots.
std::string UserHomeApplicationCell::shownReason(const std::string& reason) {
    if (utf16Length(reason) <= kWholeReason) return reason;
    return cutToUtf16Length(reason, kCutReason) + "...";
}

// An address with a storeId shows its address field alone, others put province, city and district
// before it. If nothing was added, because there is no address or its parts are empty, the line
// says that the address is kept private.
std::string UserHomeApplicationCell::addressText(const ApplyingModel& application) {
    const auto& address = application.detailAddress;
    std::string text = "收件地址:";
    if (address) {
        if (!address->storeId.empty())
            text += address->address;
        else
            text += address->provinceName + address->cityName + address->districtName + address->address;
    }
    return text == "收件地址:" ? "收件地址:保密" : text;
}

void UserHomeApplicationCell::setApplication(const std::shared_ptr<ApplyingModel>& record) {
    application = record;
    if (!record) return;
    setImageWithURL(itemImageView, record->firstImgUrl.value_or(""), Image::named("home_cell_image_default"));
    nameLabel->setText(record->title.value_or(""));
    dateLabel->setText(ShareDate::messageListFormattedFromTimeString(Value(record->createTm.value_or(""))).value_or(""));
    // The label and the card below both use this one height, so the card's lower edge follows the
    // reason.
    const double reasonHeight = reasonLabelHeightForApplication(record);
    storyLabel->setText(shownReason(record->reason.value_or("")));
    storyLabel->setFrame({80, kReasonY, kTextWidth, reasonHeight});
    // If the reason is 30 higher than kAddressHeight, the card grows by 30. The width goes back to
    // 304 until layoutSubviews fits it again.
    itemView->setFrame({8, 6, 304, kDesignedHeight + reasonHeight - kAddressHeight - 12});
    // There is no badge until the row has been put into a view; didMoveToSuperview then takes the
    // count from application.
    if (activityCount) activityCount->setBadgeText(record->donationCount.value_or(""));
    addressLabel->setText(addressText(*record));
    statusLabel->setText(record->applyStateText());
}

double UserHomeApplicationCell::reasonLabelHeightForApplication(const std::shared_ptr<ApplyingModel>& record) const {
    if (!record) return kAddressHeight;
    // Writes an empty reason into the caller's record when it has none, so that the lines below
    // can dereference it.
    if (!record->reason) record->reason = std::string();
    const std::string shown = utf16Length(*record->reason) > kWholeReason ? cutToUtf16Length(*record->reason, kCutReason)
                                                                           : *record->reason;
    const double measured = measureText(shown, addressLabel->font(), {kTextWidth, kTextUnbounded}).height;
    // Short or empty reasons still get kAddressHeight, so a row doesn't become lower than
    // kDesignedHeight.
    return std::max(measured, kAddressHeight);
}

// The designed height already holds one kAddressHeight for the reason, which is why it is taken
// off. The result is 12 more than the card's height, the free space above and below it.
double UserHomeApplicationCell::heightForApplication(const std::shared_ptr<ApplyingModel>& record) const {
    return kDesignedHeight + reasonLabelHeightForApplication(record) - kAddressHeight;
}

}  // namespace kv
