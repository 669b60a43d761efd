/*
 * Shows one item as a table row: its picture and texts, its owner's avatar, name, credit and
 * level, and the counts at the bottom. The constructor builds the lasting views once; setItem then
 * refills them for each new item and replaces the few made per item. It ends by placing the credit
 * and level badges beside the name, whose measured width decides their position. Cells are reused,
 * so each fill must overwrite, hide or detach what the previous item left. Selection recolours the
 * white card, and layout adds the picture's border and shadow.
 */
#include "Foundation/ItemTableViewCell.h"

#include <algorithm>
#include <numbers>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr const char* kFontName = "FZLTXHJW--GB1-0";
// The item view starts 10 points above the cell, so that the positions the
// cell's code uses (receiver avatar at y 140, review-exempt icon at y 31)
// land inside its 150-point row.
constexpr double kItemViewTop = -10;

std::shared_ptr<Label> makeLabel(const Rect& frame, double size, const Color& color, int lines = 1) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kFontName, size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setNumberOfLines(lines);
    return label;
}

// Text of blanks alone gives an empty string. Past that check a last non-blank must exist, so the
// length is sound: " ab " has its first at 1 and its last at 2, which keeps 2 characters.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The width the text itself wants, which can be more than the label's frame offers.
double textWidth(const Label& label) {
    return measureText(label.text(), label.font()).width;
}

}  // namespace

// Bounds are inclusive and tested from low to high: 49 takes the first look, 50 the second, 89 the
// fourth and 90 the last. Negative numbers share the first look, and the last has no upper limit.
CreditBadgeLook creditBadgeLook(long reputation) {
    if (reputation <= 49) return {"creditPointRank_50", 129, 18, 162};
    if (reputation <= 59) return {"creditPointRank_60", 198, 44, 44};
    if (reputation <= 79) return {"creditPointRank_80", 234, 139, 157};
    if (reputation <= 89) return {"creditPointRank_90", 255, 208, 0};
    return {"creditPointRank_100", 134, 158, 41};
}

std::shared_ptr<ItemTableViewCell> ItemTableViewCell::initWithStyle(TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier) {
    return std::make_shared<ItemTableViewCell>(style, reuseIdentifier);
}

ItemTableViewCell::ItemTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // Must come before awakeFromNib, which turns a label that is created here.
    ItemTableViewCellNib();
    awakeFromNib();
}

void ItemTableViewCell::ItemTableViewCellNib() {
    setFrame(Rect(0, 0, 320, kCellHeight));
    const Color grey = Color::rgb(150, 150, 150);
    View& content = *contentView();

    _patternBackgroundView = std::make_shared<View>(Rect(0, 0, 320, kCellHeight));
    _patternBackgroundView->setBackgroundColor(Color::rgb(239, 239, 239));
    content.addSubview(_patternBackgroundView);

    // The height makes up for the raised start, so the lower edge still meets the bottom of the
    // row. Positions inside this view are 10 points higher in the cell: the white card at y 13
    // shows at y 3.
    _itemView = std::make_shared<View>(Rect(0, kItemViewTop, 320, kCellHeight - kItemViewTop));
    content.addSubview(_itemView);
    _itemContentView = std::make_shared<View>(Rect(5, 13, 310, 145));
    _itemContentView->setBackgroundColor(Color::white());
    _itemContentView->layer()->setCornerRadius(3);
    _itemView->addSubview(_itemContentView);

    _avatarImageView = std::make_shared<ImageView>(Rect(10, 18, 35, 35));
    _itemView->addSubview(_avatarImageView);
    _nickNameLabel = makeLabel(Rect(52, 19, 100, 16), 14, Color::rgb(60, 60, 60));
    _itemView->addSubview(_nickNameLabel);
    _postTimeLabel = makeLabel(Rect(52, 37, 120, 14), 11, grey);
    _itemView->addSubview(_postTimeLabel);
    _loactionLabel = makeLabel(Rect(170, 37, 108, 14), 11, grey);
    _loactionLabel->setTextAlignment(TextAlignment::Right);
    _itemView->addSubview(_loactionLabel);

    _itemImageView = std::make_shared<ImageView>(Rect(15, 60, 80, 72));
    _itemImageView->setContentMode(ContentMode::ScaleAspectFill);
    _itemImageView->setClipsToBounds(true);
    _itemView->addSubview(_itemImageView);
    _titleLabel = makeLabel(Rect(105, 60, 200, 18), 15, Color::rgb(40, 40, 40));
    _itemView->addSubview(_titleLabel);
    _storyLabel = makeLabel(Rect(105, 80, 200, 32), 12, grey, 2);
    _itemView->addSubview(_storyLabel);
    _stateLabel = makeLabel(Rect(105, 116, 120, 16), 12, Color::rgb(234, 120, 60));
    _itemView->addSubview(_stateLabel);

    _reqCountLabel = makeLabel(Rect(56, 140, 120, 18), 12, grey);
    _itemView->addSubview(_reqCountLabel);
    _commentCountLabel = makeLabel(Rect(190, 140, 60, 18), 12, grey);
    _itemView->addSubview(_commentCountLabel);
    _praiseCountLabel = makeLabel(Rect(252, 140, 56, 18), 12, grey);
    _itemView->addSubview(_praiseCountLabel);

    activityCount = makeLabel(Rect(285, 52, 22, 16), 11, Color::white());
    activityCount->setTextAlignment(TextAlignment::Center);
    activityCount->layer()->setCornerRadius(8);
    activityCount->setClipsToBounds(true);
    _itemView->addSubview(activityCount);

    // A clipping square for the ribbon: its label is 70 points wide with its centre at (40, 16),
    // so once turned by 45 degrees one end passes the square's edge and is cut off.
    activityIdentifierView = std::make_shared<View>(Rect(265, 13, 50, 50));
    activityIdentifierView->setClipsToBounds(true);
    activityIdentifierView->setHidden(true);
    _itemView->addSubview(activityIdentifierView);
    activityTextLabel = makeLabel(Rect(5, 8, 70, 16), 11, Color::white());
    activityTextLabel->setText("活动");
    activityTextLabel->setTextAlignment(TextAlignment::Center);
    activityTextLabel->setBackgroundColor(Color::rgb(234, 120, 60));
    activityIdentifierView->addSubview(activityTextLabel);

    userLevelGradeView = std::make_shared<UserLevelGradeView>();
    content.addSubview(userLevelGradeView);
}

void ItemTableViewCell::awakeFromNib() {
    // Turned only after its frame is set. With a rotation in place, the frame is no longer the
    // rectangle the label was laid out with, so later changes of size or place should not go
    // through it.
    activityTextLabel->setTransform(AffineTransform::rotation(-std::numbers::pi / 4));
}

void ItemTableViewCell::didMoveToSuperview() {
    TableViewCell::didMoveToSuperview();
    // Only once: the cell moves into a table many times while it is reused.
    if (!superview() || movedBadge_) return;
    movedBadge_ = true;
    Rect frame = activityCount->frame();
    // The move is relative, from (285, 52) to (65, 112), which puts the badge on the lower right
    // part of the item picture. A second run would carry it out of the row to x -155.
    frame.origin.x -= 220;
    frame.origin.y += 60;
    activityCount->setFrame(frame);
    activityCount->setBackgroundColor(Color::rgb(201, 87, 108));
}

void ItemTableViewCell::setItem(const std::shared_ptr<ItemModel>& item) {
    // Compares pointers, not contents: an item changed in place and set again is not redrawn.
    // Setting nullptr first makes the cell forget its item, so the same one is then filled in
    // anew.
    if (item == item_) return;
    item_ = item;
    if (!item) return;
    const UserModel* owner = item->itemOwner.get();
    const ItemAddressModel* address = item->addressModel.get();

    setImageWithURL(_itemImageView, item->firstImageUrl.value_or(""), Image::named("home_cell_image_default"));
    _titleLabel->setText(item->title);
    _storyLabel->setText(item->story.value_or(""));
    _postTimeLabel->setText(
        ShareDate::getSmartDateFormatterTextByTimeString(Value(item->createTime.value_or(""))).value_or(""));

    _avatarImageView->layer()->setCornerRadius(17.5);
    _avatarImageView->setClipsToBounds(true);
    setImageWithURL(_avatarImageView, owner ? owner->userImage.value_or("") : std::string(),
                    Image::named("default_avatar"), ImageLoadOptions::RefreshCached);

    // The old icon is detached before a new one is made, or reuse would stack icons and leave one
    // on items that are not exempt. Being added after the avatar, it lies over the avatar's right
    // edge.
    if (_msView) _msView->removeFromSuperview();
    _msView = std::make_shared<ImageView>(Image::named("img_home_miansheicon2"));
    _msView->setFrame(Rect(33, 31, 13, 13));
    _msView->setBackgroundColor(Color::clear());
    if (item->isAvoidAudit == "true") _itemView->addSubview(_msView);

    if (_applyImage) _applyImage->removeFromSuperview();
    // Made for each item but attached only further down, for a donation that has a usr_img. For
    // other items it stays out of the view tree.
    _applyImage = std::make_shared<ImageView>(Rect(60, 140, 18, 18));
    _applyImage->setBackgroundColor(Color::clear());
    _applyImage->layer()->setCornerRadius(9);
    _applyImage->setClipsToBounds(true);
    setImageWithURL(_applyImage, item->usr_img.value_or(""), Image::named("default_avatar"),
                    ImageLoadOptions::RefreshCached);

    const std::string trueName = owner ? owner->true_name.value_or("") : std::string();
    _nickNameLabel->setText(!trueName.empty() ? trueName
                                              : (owner ? owner->userName().value_or("") : std::string()));

    // The first city name that is not blank wins: a positionCityName of only spaces falls through
    // to cityName, and with neither the text "保密" stays. Trimming serves the test alone; the label
    // gets the name as it was given.
    std::string place = "保密";
    if (address && !trimmed(address->positionCityName).empty()) {
        place = address->positionCityName;
    } else if (address && !trimmed(address->cityName).empty()) {
        place = address->cityName;
    }
    _loactionLabel->setText(place);

    // Both branches write the same labels and set the hidden state of the ribbon and the count
    // badge, because the cell may have shown the other kind of item before. A label set in one
    // branch must be set in the other too.
    if (auto share = std::dynamic_pointer_cast<DonationModel>(item)) {
        _stateLabel->setText(format("限%@人", share->maxAppCount.value_or("")));
        activityIdentifierView->setHidden(share->donationType != "2");
        activityCount->setText(share->donationCount.value_or(""));
        // A missing count and a count of "1" show no badge; "3" does.
        activityCount->setHidden(share->donationCount.value_or("").empty() || share->donationCount == "1");
        if (!share->usr_img.value_or("").empty()) {
            // The blanks push the text to the right, since the 18-point picture at x 60 lies over
            // a label that starts at x 56.
            _reqCountLabel->setText("    成功申请");
            _itemView->addSubview(_applyImage);
        } else {
            _reqCountLabel->setText(format("    %@人申请", share->req_counts.value_or("")));
        }
        _commentCountLabel->setText(format("%ld人评论", share->commentNum));
    } else {
        activityIdentifierView->setHidden(true);
        activityCount->setHidden(true);
        _stateLabel->setText(item->stateText());
        _reqCountLabel->setText(format("%@帮助", item->req_counts.value_or("")));
        _commentCountLabel->setText(format("%ld评论", item->commentNum));
    }
    _praiseCountLabel->setText(format("%ld赞", item->praiseNum));
    _commentCountLabel->setTextAlignment(TextAlignment::Right);
    _praiseCountLabel->setTextAlignment(TextAlignment::Right);

    if (_creditBtn) _creditBtn->removeFromSuperview();
    _creditBtn = std::make_shared<Button>();
    _creditBtn->setBackgroundColor(Color::clear());
    // Without a reputation the new button stays detached, and that is how placeCreditAndLevel
    // learns that there is no credit badge. The number only picks the look; the title shows the
    // text as received.
    if (const std::string repution = item->repution.value_or(""); !repution.empty()) {
        const CreditBadgeLook look = creditBadgeLook(Value(repution).integerValue());
        _creditBtn->setTitle(format("信用: %@'", repution));
        _creditBtn->titleLabel()->setFont(Font::system(12));
        _creditBtn->titleLabel()->setTextAlignment(TextAlignment::Center);
        _creditBtn->setTitleColor(Color::rgb(look.red, look.green, look.blue));
        _creditBtn->setBackgroundColor(Color::pattern(Image::named(look.patternImage)));
        contentView()->addSubview(_creditBtn);
    }

    // A reused cell must not keep the level of the member it showed before.
    const bool hasLevel = owner && owner->userLevel && !owner->userLevel->empty();
    if (hasLevel) userLevelGradeView->setUserLevel(Value(*owner->userLevel).integerValue());
    userLevelGradeView->setHidden(!hasLevel);
    // Has to be last: it measures the name set above, checks whether the credit button is
    // attached, and moves the level badge after its level has reset the frame.
    placeCreditAndLevel();
}

void ItemTableViewCell::placeCreditAndLevel() {
    // In the cell's content coordinates, where the badges live.
    const Rect name = _nickNameLabel->convertRectTo(_nickNameLabel->bounds(), contentView().get());
    const double needed = textWidth(*_nickNameLabel);
    const bool credit = _creditBtn && _creditBtn->superview();
    // The name label begins at x 52, y 9 in the content view and is 100 wide. A 60-point name puts
    // the button at 52 + 60 + 15 = 127; a 140-point name is cut to the label's 100, which gives
    // 167.
    if (credit) _creditBtn->setFrame(Rect(name.origin.x + std::min(name.size.width, needed) + 15, 9, 60, 16));
    // The badge's level sets its frame at the origin, so it is placed after the level.
    Rect badge = userLevelGradeView->frame();
    // With a credit button the level badge starts where the button ends: for the 60-point name 52
    // + 60 + 75 = 187. Without one it follows the name directly, at 112.
    badge.origin.x =
        credit ? name.origin.x + std::min(needed, name.size.width) + 60 + 15 : name.origin.x + needed;
    badge.origin.y = name.origin.y;
    userLevelGradeView->setFrame(badge);
}

void ItemTableViewCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    const Color color = selected ? Color::white(0.9) : Color::white();
    if (animated) {
        View::animate(0.3, [this, color] { _itemContentView->setBackgroundColor(color); });
    } else {
        _itemContentView->setBackgroundColor(color);
    }
}

const std::shared_ptr<Layer>& ItemTableViewCell::itemImageViewShadowLayer() {
    if (!shadowLayer_) shadowLayer_ = std::make_shared<Layer>();
    return shadowLayer_;
}

void ItemTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Rows below draw beneath this one, so the background must not reach past the row.
    _patternBackgroundView->setFrame(contentView()->bounds());
    // What the cell's drawing did: the picture's white border and its shadow below it, once.
    _itemImageView->layer()->setBorderColor(Color::white());
    _itemImageView->layer()->setBorderWidth(3);
    // The picture clips to its bounds, which would cut off a shadow of its own, so a separate
    // layer carries it.
    const std::shared_ptr<Layer>& shadow = itemImageViewShadowLayer();
    // Layout runs many times; having a superlayer marks the shadow as already installed. Its frame
    // is therefore read once, and code that later moves or resizes the picture must update the
    // shadow as well.
    if (!shadow->superlayer()) {
        AnimationTransaction::begin();
        // Keeps the new layer's property changes from being animated.
        AnimationTransaction::setDisableActions(true);
        shadow->setFrame(_itemImageView->frame());
        // The path is in the shadow layer's own coordinates, hence the origin at zero. The layer
        // has no content to cast a shadow, so the path supplies the shape.
        shadow->setShadowPath(Path::rect(Rect(Point{0, 0}, _itemImageView->bounds().size)));
        shadow->setShadowOffset({0, 1.5});
        shadow->setShadowColor(Color::rgb(211, 211, 211));
        shadow->setShadowOpacity(1.0);
        shadow->setShadowRadius(1.5);
        // Placed under the picture, so only the part that reaches past its edges is seen.
        _itemView->layer()->insertSublayerBelow(shadow, _itemImageView->layer());
        AnimationTransaction::commit();
    }
}

}  // namespace kv
