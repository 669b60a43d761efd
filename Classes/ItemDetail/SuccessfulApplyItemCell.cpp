/*
 * Draws one successful gift as a card row: giver, item, receiver and a praise heart with its
 * count. The constructor builds the views once, and setItemModel then pours a record into them, so
 * one row can serve many records in turn. A tap on the heart goes through the guard, then the
 * user's authorization, then the share's own request, and its answer comes back to whatever the
 * row shows by then. Rows for different receivers may hold the same share object, so its praise
 * state is shared and the other visible rows are redrawn after an answer.
 */
#include "ItemDetail/SuccessfulApplyItemCell.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/DetailViews.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"

namespace kv {

namespace {

std::string orEmpty(const std::optional<std::string>& t) { return t.value_or(""); }

using detail_views::addLabel;

// Text for the count once an answer has arrived: 3 with praise gives "3人（已赞）", 3 without gives
// "3人".
std::string praisedCount(long count, bool praised) {
    return std::to_string(count) + "人" + (praised ? "（已赞）" : "");
}

}  // namespace

SuccessfulApplyItemCell::SuccessfulApplyItemCell(const std::string& identifier)
    : TableViewCell(TableViewCellStyle::Default, identifier) {
    setFrame({0, 0, 320, kHeight});
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    auto& content = *contentView();
    // Added first so that everything else lies on top of it. It is not clipped, since its shadow
    // falls outside its bounds.
    _cellBKImageView = std::make_shared<ImageView>(Rect{6, 4, 308, 179});
    _cellBKImageView->setBackgroundColor(Color::white());
    _cellBKImageView->layer()->setShadowColor(Color::gray());
    _cellBKImageView->layer()->setShadowOpacity(0.5);
    _cellBKImageView->layer()->setShadowOffset({0, 1});
    _cellBKImageView->layer()->setShadowRadius(2);
    content.addSubview(_cellBKImageView);
    // The giver's avatar: a white-ringed circle over a soft black shadow.
    ownerAvatarShadow = std::make_shared<View>(Rect{16, 12, 40, 40});
    ownerAvatarShadow->setBackgroundColor(Color::white());
    ownerAvatarShadow->layer()->setCornerRadius(20);
    ownerAvatarShadow->layer()->setShadowColor(Color::black());
    ownerAvatarShadow->layer()->setShadowOpacity(0.8);
    ownerAvatarShadow->layer()->setShadowRadius(1);
    content.addSubview(ownerAvatarShadow);
    // Clipping rounds the picture but would also cut off a shadow on the same layer, which is why
    // the shadow has a view of its own with the same frame beneath.
    _ownerAvatarView = std::make_shared<ImageView>(Rect{16, 12, 40, 40});
    _ownerAvatarView->layer()->setCornerRadius(20);
    _ownerAvatarView->layer()->setBorderWidth(2);
    _ownerAvatarView->layer()->setBorderColor(Color::white());
    _ownerAvatarView->setClipsToBounds(true);
    content.addSubview(_ownerAvatarView);
    _ownerInfoLabel = std::make_shared<MarkupLabel>(Rect{64, 12, 140, 40});
    content.addSubview(_ownerInfoLabel);
    _dateLabel = addLabel(content, {204, 14, 100, 14}, 11, Color::gray());
    _dateLabel->setTextAlignment(TextAlignment::Right);
    _itemImageView = std::make_shared<ImageView>(Rect{16, 60, 66, 66});
    _itemImageView->setClipsToBounds(true);
    content.addSubview(_itemImageView);
    _itemTitleLabel = addLabel(content, {90, 60, 214, 18}, 14, Color::black());
    _itemStoryLabel = addLabel(content, {90, 78, 214, 16}, 12, Color::gray());
    // The x of 0 here, and on the receiver's avatar and name below, is only provisional:
    // setItemModel places all three once the name's width is known.
    _successfulApplyLabel = addLabel(content, {0, 97, 52, 20}, 12, Color::gray());
    _successfulApplyLabel->setText("成功获赠");
    _successfulApplyLabel->setTextAlignment(TextAlignment::Right);
    _receiverAvatarView = std::make_shared<ImageView>(Rect{0, 97, 20, 20});
    _receiverAvatarView->layer()->setCornerRadius(10);
    _receiverAvatarView->setClipsToBounds(true);
    content.addSubview(_receiverAvatarView);
    _receiverNameLabel = addLabel(content, {0, 97, kReceiverNameWidth, 20}, 12, Color::darkGray());
    _totalApplyCountLabel = addLabel(content, {16, 150, 140, 20}, 12, Color::gray());
    _praiseButton = std::make_shared<Button>(Rect{196, 149, 22, 22});
    _praiseButton->setImage(Image::named("support"));
    _praiseButton->setImage(Image::named("haveSupport"), ControlState::Selected);
    _praiseButton->setAccessibilityLabel("赞");
    // Captures the bare pointer because the cell owns the button and the button owns this closure;
    // a shared pointer would make the cell keep itself alive.
    _praiseButton->addTarget([this](Control& sender) { praiseButtonAction(static_cast<Button&>(sender)); },
                             ControlEvents::TouchUpInside);
    content.addSubview(_praiseButton);
    _praiseCountLabel = addLabel(content, {220, 150, 90, 20}, 12, Color::gray());
}

// The fields are refilled only when a different model object arrives, compared by pointer. A
// record changed in place and set again therefore refreshes nothing but the heart and its count.
void SuccessfulApplyItemCell::setItemModel(std::shared_ptr<SuccessfulSharedItemModel> model) {
    if (model != itemModel_) {
        itemModel_ = std::move(model);
        // Every field is set from the new record, so a reused row keeps
        // nothing of the one it showed before.
        const DonationModel empty;
        const DonationModel& share = itemModel_ && itemModel_->donatedItem ? *itemModel_->donatedItem : empty;
        const SuccessfulGetShareItemUser noReceiver;
        const SuccessfulGetShareItemUser& receiver =
            itemModel_ && itemModel_->currentUser ? *itemModel_->currentUser : noReceiver;
        const auto& owner = share.itemOwner;
        setImageWithURL(_ownerAvatarView, owner ? orEmpty(owner->userImage) : "", Image::named("default_avatar"));
        setImageWithURL(_receiverAvatarView, orEmpty(receiver.userImage), Image::named("default_avatar"));
        std::string city;
        // The address's city name wins, then its position city; a name of blanks counts as
        // missing. With "  " and "杭州" the card shows 杭州, and with neither it shows "保密". Trimming
        // serves the test only, the text is shown as stored.
        if (const auto& a = share.addressModel) {
            if (!trimWhitespaceAndNewlines(a->cityName).empty()) city = a->cityName;
            else if (!trimWhitespaceAndNewlines(a->positionCityName).empty()) city = a->positionCityName;
        }
        if (city.empty()) city = "保密";
        // Name and city share one markup label, so both are escaped; otherwise a "<" in either
        // could be read as a tag.
        _ownerInfoLabel->setText("<font size=15 color=black><b>" +
                                 MarkupLabel::escape(owner ? orEmpty(owner->true_name) : "") +
                                 "\n</b></font><font size=12 color=gray>" + MarkupLabel::escape(city) + "</font>");
        // The date is that of the receiver's application, not of the share.
        _dateLabel->setText(
            ShareDate::getSmartDateFormatterTextByTimeString(Value(orEmpty(receiver.applyCreateTm))).value_or(""));
        setImageWithURL(_itemImageView, orEmpty(share.firstImageUrl), Image::named("home_cell_image_default"));
        _itemTitleLabel->setText(share.title);
        _itemStoryLabel->setText(orEmpty(share.story));
        // The receiver's line hangs from the card's right edge.
        _receiverNameLabel->setText(orEmpty(receiver.true_name));
        // Measured after the text is set, then capped so a long name cannot push the avatar and
        // caption too far left. The right edge is 6 + 308 - 8 = 306; a name 40 wide starts at 266,
        // the avatar at 243 and the 52 wide caption at 191.
        const double width = std::min(kReceiverNameWidth, _receiverNameLabel->sizeThatFits({1000, 20}).width);
        const double right = _cellBKImageView->frame().maxX() - 8;
        _receiverNameLabel->setFrame({right - width, 97, width, 20});
        _receiverAvatarView->setFrame({right - width - 3 - 20, 97, 20, 20});
        const Rect caption = _successfulApplyLabel->frame();
        _successfulApplyLabel->setFrame(
            {_receiverAvatarView->frame().minX() - caption.size.width, 97, caption.size.width, caption.size.height});
        _totalApplyCountLabel->setText(orEmpty(share.req_counts) + "人申请");
    }
    // Runs even for an unchanged model, so praise given through another row of the share shows
    // here too.
    fillPraise();
}

// Reads the state from the share itself; without one it shows "0人" and an unselected heart.
void SuccessfulApplyItemCell::fillPraise() {
    const auto share = itemModel_ ? itemModel_->donatedItem : nullptr;
    const bool praised = share && share->praise;
    // The list's own text, half-width brackets, unlike the answer's below.
    _praiseCountLabel->setText(std::to_string(share ? share->praiseNum : 0) + "人" + (praised ? "(已赞)" : ""));
    _praiseButton->setSelected(praised);
}

// Climbs to the enclosing table and redraws the heart of other visible rows holding the very same
// share object. This row is skipped because the answer has already set its text. Outside a table
// nothing happens.
void SuccessfulApplyItemCell::refillRowsOfShare() {
    const auto share = itemModel_ ? itemModel_->donatedItem : nullptr;
    if (!share) return;
    View* at = superview();
    while (at && !dynamic_cast<TableView*>(at)) at = at->superview();
    auto* table = dynamic_cast<TableView*>(at);
    if (!table) return;
    for (const auto& cell : table->visibleCells()) {
        auto other = std::dynamic_pointer_cast<SuccessfulApplyItemCell>(cell);
        if (other && other.get() != this && other->itemModel_ && other->itemModel_->donatedItem == share) other->fillPraise();
    }
}

void SuccessfulApplyItemCell::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    // The waiting heart gives its touches up the chain; a second tap aimed at
    // it is still the heart's and must not open the hand-over under it.
    if (praiseGuard_.pending() && touches.size() == 1 &&
        _praiseButton->bounds().contains(touches.front().locationInView(_praiseButton.get())))
        return;
    TableViewCell::touchesBegan(touches, event);
}

// The guard gives out a ticket for one praise at a time, and a tap that gets none is dropped. The
// callbacks hold the share strongly, so its state is updated even if the row is gone, but the row
// only weakly, so a slow answer does not keep it alive.
void SuccessfulApplyItemCell::praiseButtonAction(Button& sender) {
    const auto share = itemModel_ ? itemModel_->donatedItem : nullptr;
    if (!share) return;
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    sender.setEnabled(false);
    // The row may be reused or gone before the answer: it shows the answer
    // only while it still shows that share; the button is given back always.
    std::weak_ptr<SuccessfulApplyItemCell> weak = std::static_pointer_cast<SuccessfulApplyItemCell>(shared_from_this());
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([share, weak, ticket = *ticket](bool passed) {
        if (!passed) {
            ticket.failed();
            if (auto cell = weak.lock()) cell->_praiseButton->setEnabled(true);
            return;
        }
        share->praiseAction([share, weak, ticket](bool, const std::optional<Error>& error) {
            // Recognized by the exact message text; any other error leaves the heart and count as
            // they were.
            const bool alreadyPraised = error && error->localizedDescription == "不能重复赞";
            // Either way the heart turns: the next tap is the other way.
            ticket.finish(!error || alreadyPraised);
            // `row` is the living cell, `cell` the same one only while it still shows this share.
            // Texts and selection go through `cell`; the button and guard belong to the row
            // whatever it shows now, so they are released through `row`.
            auto row = weak.lock();
            auto cell = row;
            if (cell && (!cell->itemModel_ || cell->itemModel_->donatedItem != share)) cell.reset();
            if (!error) {
                if (cell) {
                    // The direction is taken from the heart before it flips: a selected heart
                    // means this answer withdrew the praise.
                    const bool withdrawn = cell->_praiseButton->isSelected();
                    cell->_praiseCountLabel->setText(praisedCount(share->praiseNum, !withdrawn));
                    cell->_praiseButton->setSelected(!withdrawn);
                }
            } else if (alreadyPraised) {
                share->praise = true;
                if (cell) {
                    cell->_praiseCountLabel->setText(praisedCount(share->praiseNum, true));
                    cell->_praiseButton->setSelected(true);
                }
            }
            // Comes after the praise flag is corrected, so the stored record includes it, and
            // before the row check, so it happens without a row too.
            share->updateInDatabase();
            // The share's other rows (another receiver of it) read the same heart.
            if (row) row->refillRowsOfShare();
            if (!row) return;
            row->_praiseButton->setEnabled(true);
            // Taken again only once the turned heart has stood in sight, so a
            // double tap's second half does not undo the first.
            row->praiseGuard_.rearm();
        });
    });
}

}  // namespace kv
