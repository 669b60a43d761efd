/*
 * Draws one row of the list: the constructor builds the whole view tree at fixed frames for a
 * 320-wide row, and setItem later fills those views from a record. Frames that depend on the text,
 * such as the name's and the grade badge's, are worked out again at each new record. Decoration is
 * kept apart from content: didMoveToSuperview places the count badge, layoutSubviews sets borders,
 * rounding and shadows, and setSelected swaps the two backgrounds. Since a table reuses its cells,
 * these steps must bear being run again on the same object.
 */
#include "Activities/UserDIYActivityBaseCell.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const Color kGrey = Color::rgb(150, 150, 150);

// Adds the label to the parent before returning it, so a caller may drop the result, as the fixed
// captions do; the parent then keeps the label alive. The clear background lets whatever lies
// beneath show through.
std::shared_ptr<Label> cellLabel(View& parent, const Rect& frame, double size, const Color& color, int lines = 1) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setNumberOfLines(lines);
    parent.addSubview(label);
    return label;
}

Color pattern(const char* name) { return Color::pattern(Image::named(name)); }

}  // namespace

UserDIYActivityBaseCell::UserDIYActivityBaseCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Building here means every view exists before the first setItem, which uses them without null
    // checks.
    UserDIYActivityBaseCellNib();
}

// The order of the addSubview calls is the drawing order. The pattern lies lowest, the white panel
// above it is inset by 6 points so the pattern shows as a rim, and the count badge comes after the
// picture because it ends up on top of it.
void UserDIYActivityBaseCell::UserDIYActivityBaseCellNib() {
    setFrame({0, 0, 320, kRowHeight});
    View& content = *contentView();
    patternBackgroundView = std::make_shared<View>(Rect{0, 0, 320, kRowHeight});
    patternBackgroundView->setBackgroundColor(pattern("home_cell_bottom_bg"));
    content.addSubview(patternBackgroundView);
    itemView = std::make_shared<View>(Rect{0, 0, 320, kRowHeight});
    content.addSubview(itemView);
    itemContentView = std::make_shared<View>(Rect{6, 6, 308, kRowHeight - 12});
    itemContentView->setBackgroundColor(Color::white());
    itemView->addSubview(itemContentView);

    avatarImageView = std::make_shared<ImageView>(Rect{14, 14, 32, 32});
    itemView->addSubview(avatarImageView);
    nickNameLabel = cellLabel(*itemView, {56, 14, 100, 16}, 14, Color::rgb(60, 60, 60));
    postTimeLabel = cellLabel(*itemView, {56, 32, 110, 14}, 11, kGrey);
    loactionLabel = cellLabel(*itemView, {170, 32, 134, 14}, 11, kGrey);
    loactionLabel->setTextAlignment(TextAlignment::Right);

    itemImageView = std::make_shared<ImageView>(Rect{16, 56, 84, 76});
    itemImageView->setContentMode(ContentMode::ScaleAspectFill);
    itemImageView->setClipsToBounds(true);
    itemView->addSubview(itemImageView);
    titleLabel = cellLabel(*itemView, {112, 56, 192, 18}, 15, Color::rgb(40, 40, 40));
    storyLabel = cellLabel(*itemView, {112, 77, 192, 32}, 12, kGrey, 2);
    stateLabel = cellLabel(*itemView, {112, 114, 192, 16}, 12, Color::rgb(234, 120, 60));

    // The counts along the bottom, each after its caption.
    const double y = kRowHeight - 28;
    // With a row height of 168, y is 140, so these 16-point labels end at 156, still inside the
    // white panel that ends at 162.
    cellLabel(*itemView, {16, y, 30, 16}, 12, kGrey)->setText("申请");
    reqCountLabel = cellLabel(*itemView, {46, y, 60, 16}, 12, kGrey);
    cellLabel(*itemView, {176, y, 30, 16}, 12, kGrey)->setText("评论");
    commentCountLabel = cellLabel(*itemView, {206, y, 40, 16}, 12, kGrey);
    cellLabel(*itemView, {250, y, 18, 16}, 12, kGrey)->setText("赞");
    praiseCountLabel = cellLabel(*itemView, {268, y, 40, 16}, 12, kGrey);

    activityCount = cellLabel(*itemView, {285, 52, 22, 16}, 11, Color::white());
    activityCount->setTextAlignment(TextAlignment::Center);
    // Half the badge's height of 16, which gives it round ends.
    activityCount->layer()->setCornerRadius(8);
    activityCount->setClipsToBounds(true);

    DIYUserGradeView = std::make_shared<UserLevelGradeView>();
    itemView->addSubview(DIYUserGradeView);
}

void UserDIYActivityBaseCell::setItem(const std::shared_ptr<ItemModel>& item) {
    // Pointers are compared, not contents: a record changed in place and set again is not redrawn,
    // while a new object with equal contents is.
    if (item == item_) return;
    item_ = item;
    if (!item) return;
    const UserModel* owner = item->itemOwner.get();
    setImageWithURL(itemImageView, item->firstImageUrl.value_or(""), Image::named("home_cell_image_default"));
    titleLabel->setText(item->title);
    storyLabel->setText(item->story.value_or(""));
    postTimeLabel->setText(
        ShareDate::getSmartDateFormatterTextByTimeString(Value(item->createTime.value_or(""))).value_or(""));
    setImageWithURL(avatarImageView, owner ? owner->userImage.value_or("") : std::string(),
                    Image::named("default_avatar"), ImageLoadOptions::RefreshCached);

    nickNameLabel->setText(owner ? owner->true_name.value_or("") : std::string());
    const Rect avatar = avatarImageView->frame();
    // The name takes its measured width up to 150. The avatar ends at 46, so the name starts at 56
    // and reaches 206 at the furthest, which leaves room for the grade badge behind it.
    const double nameWidth = std::min(150.0, measureText(nickNameLabel->text(), nickNameLabel->font()).width);
    nickNameLabel->setFrame({avatar.maxX() + 10, avatar.minY(), nameWidth, 16});

    const ItemAddressModel* address = item->addressModel.get();
    std::string place = "保密";
    // The located city wins, then the address's own city, and without either the place reads "保密"
    // (kept private). Trimming serves the test alone, so a name of nothing but spaces falls
    // through, yet a real one is shown as it came.
    if (address && !trimWhitespaceAndNewlines(address->positionCityName).empty()) {
        place = address->positionCityName;
    } else if (address && !address->cityName.empty()) {
        place = address->cityName;
    }
    loactionLabel->setText(place);
    stateLabel->setText(item->stateText());
    reqCountLabel->setText(format("%@", item->req_counts.value_or("")));
    commentCountLabel->setText(format("%ld", item->commentNum));
    praiseCountLabel->setText(format("%ld", item->praiseNum));
    // The number of items given exists on DonationModel alone; a record of another kind gets an
    // empty badge text, which also wipes the number left by the row shown before.
    auto share = std::dynamic_pointer_cast<DonationModel>(item);
    activityCount->setText(share ? getRealString(Value(share->donationCount.value_or(""))).stringValue() : std::string());

    // A reused cell must not keep the level of the member it showed before.
    const bool hasLevel = owner && owner->userLevel && !owner->userLevel->empty();
    if (hasLevel) DIYUserGradeView->setUserLevel(Value(*owner->userLevel).integerValue());
    DIYUserGradeView->setHidden(!hasLevel);
    // Must follow the name's new frame, as the badge starts where the name ends: a name 60 wide
    // puts it at x 116. Just the origin is replaced, so the grade view keeps its size.
    Rect level = DIYUserGradeView->frame();
    level.origin = {nickNameLabel->frame().maxX(), nickNameLabel->frame().minY()};
    DIYUserGradeView->setFrame(level);
}

void UserDIYActivityBaseCell::didMoveToSuperview() {
    TableViewCell::didMoveToSuperview();
    // Once: a reused cell enters its table many times.
    if (!superview() || badgePlaced_) return;
    badgePlaced_ = true;
    Rect frame = activityCount->frame();
    // The shift is relative, from {285, 52} to {65, 60}, onto the upper right of the picture. A
    // second run would move the badge to x -155, out of the row, which is what badgePlaced_
    // prevents.
    frame.origin.x -= 220;
    frame.origin.y += 8;
    activityCount->setFrame(frame);
    activityCount->setBackgroundColor(Color(0.788, 0.341, 0.424, 1));
}

void UserDIYActivityBaseCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    // One closure serves both paths, so the animated and the immediate change end in the same
    // colours.
    auto apply = [this, selected] {
        patternBackgroundView->setBackgroundColor(pattern(selected ? "cell_bottom_bg_selected" : "home_cell_bottom_bg"));
        itemContentView->setBackgroundColor(selected ? Color::white(0.9) : Color::white());
    };
    if (animated) {
        View::animate(0.3, apply);
    } else {
        apply();
    }
}

// Builds the picture's shadow on first use and hands back the same layer afterwards. It is a
// separate layer because the image view clips to its bounds and would cut off a shadow of its own.
// The frame is copied from the picture once, so a later change of the picture's frame would not
// move the shadow.
const std::shared_ptr<Layer>& UserDIYActivityBaseCell::itemImageViewShadowLayer() {
    if (!shadowLayer_) {
        shadowLayer_ = std::make_shared<Layer>();
        shadowLayer_->setFrame(itemImageView->frame());
        shadowLayer_->setShadowPath(Path::rect(Rect(Point{0, 0}, itemImageView->bounds().size)));
        shadowLayer_->setShadowOffset({0, 1.5});
        shadowLayer_->setShadowColor(Color::lightGray());
        shadowLayer_->setShadowOpacity(1.0);
        shadowLayer_->setShadowRadius(1.5);
    }
    return shadowLayer_;
}

void UserDIYActivityBaseCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // What each drawing does: the picture's border and shadow, the round
    // avatar and the shadow of the content.
    itemImageView->layer()->setBorderColor(Color::white());
    itemImageView->layer()->setBorderWidth(3);
    const std::shared_ptr<Layer>& shadow = itemImageViewShadowLayer();
    // Layout runs many times, but the layer is inserted just once, below the picture. Actions are
    // disabled so that it appears at once instead of animating in.
    if (!shadow->superlayer()) {
        AnimationTransaction::begin();
        AnimationTransaction::setDisableActions(true);
        itemView->layer()->insertSublayerBelow(shadow, itemImageView->layer());
        AnimationTransaction::commit();
    }
    // Half of the 32-point width makes a circle; the clipping in the next line is what makes the
    // picture follow it.
    avatarImageView->layer()->setCornerRadius(avatarImageView->frame().width() / 2);
    avatarImageView->setClipsToBounds(true);
    Layer& content = *itemContentView->layer();
    // The explicit path spares the renderer from deriving the shadow's outline from the panel's
    // contents. It is in the panel's own coordinates, hence the origin at zero.
    content.setShadowPath(Path::rect(Rect(Point{0, 0}, itemContentView->bounds().size)));
    content.setShadowOffset({0.1, 1.5});
    content.setShadowColor(Color::black());
    content.setShadowOpacity(0.8);
    content.setShadowRadius(1.8);
}

}  // namespace kv
