/*
 * Builds the cell's views on demand and places them by hand, the photo on top and a strip of 80
 * points for the texts and icons below. Each accessor makes its view on the first call, adds it to
 * the cell and returns the same one afterwards, so the page may fill the views in whatever order
 * it likes. layoutSubviews goes through every accessor, so after the first layout all eight views
 * exist, filled or not.
 */
#include "Home/TMPhotoQuiltViewCell.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

namespace kv {
namespace {

const Color kGrey = Color::rgb(128, 128, 128);

std::shared_ptr<Label> makeLabel(View& cell, const Color& color, double size) {
    auto label = std::make_shared<Label>();
    label->setBackgroundColor(Color::clear());
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Left);
    label->setFont(Font::system(size));
    cell.addSubview(label);
    return label;
}

std::shared_ptr<ImageView> makeImage(View& cell, const char* name) {
    auto image = std::make_shared<ImageView>();
    image->setBackgroundColor(Color::clear());
    image->setContentMode(ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    // A null name leaves the picture unset, as for the photo and the avatar, which the page fills
    // per share.
    if (name) image->setImage(Image::named(name));
    cell.addSubview(image);
    return image;
}

}  // namespace

std::shared_ptr<TMPhotoQuiltViewCell> TMPhotoQuiltViewCell::initWithReuseIdentifier(const std::string& identifier) {
    return std::make_shared<TMPhotoQuiltViewCell>(identifier);
}

TMPhotoQuiltViewCell::TMPhotoQuiltViewCell(const std::string& identifier) : QuiltViewCell(identifier) {
    setBackgroundColor(Color::white());
}

const std::shared_ptr<ImageView>& TMPhotoQuiltViewCell::photoView() {
    if (!photoView_) photoView_ = makeImage(*this, nullptr);
    return photoView_;
}

const std::shared_ptr<Label>& TMPhotoQuiltViewCell::titleLabel() {
    if (!titleLabel_) titleLabel_ = makeLabel(*this, kGrey, 12);
    return titleLabel_;
}

const std::shared_ptr<Label>& TMPhotoQuiltViewCell::infoLabel() {
    if (!infoLabel_) {
        infoLabel_ = makeLabel(*this, Color::rgb(18, 18, 18), 12);
        // Zero lifts the line limit, so the text wraps as far as the 30 points of height from
        // layoutSubviews allow.
        infoLabel_->setNumberOfLines(0);
        infoLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    }
    return infoLabel_;
}

const std::shared_ptr<ImageView>& TMPhotoQuiltViewCell::iconImage() {
    if (!iconImage_) {
        iconImage_ = makeImage(*this, nullptr);
        // Half of the 30 by 30 frame set in layoutSubviews, so the clipped picture shows as a
        // circle; change the two together.
        iconImage_->layer()->setCornerRadius(15);
    }
    return iconImage_;
}

const std::shared_ptr<ImageView>& TMPhotoQuiltViewCell::praiseImage() {
    if (!praiseImage_) praiseImage_ = makeImage(*this, "img_channel_support1");
    return praiseImage_;
}

const std::shared_ptr<ImageView>& TMPhotoQuiltViewCell::commentImage() {
    if (!commentImage_) commentImage_ = makeImage(*this, "img_channel_list_comment");
    return commentImage_;
}

const std::shared_ptr<Label>& TMPhotoQuiltViewCell::praiseLabel() {
    if (!praiseLabel_) praiseLabel_ = makeLabel(*this, kGrey, 9);
    return praiseLabel_;
}

const std::shared_ptr<Label>& TMPhotoQuiltViewCell::commentLabel() {
    if (!commentLabel_) commentLabel_ = makeLabel(*this, kGrey, 9);
    return commentLabel_;
}

void TMPhotoQuiltViewCell::layoutSubviews() {
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    // All rows below the photo hang from the bottom edge, so only the photo grows with the cell.
    // At a height of 230 the photo takes 150, the info text starts at 155 and the title and avatar
    // at 190. A height of 80 or less leaves the photo none.
    photoView()->setFrame(Rect{b.origin.x, b.origin.y, w, h - 80});
    titleLabel()->setFrame(Rect{40, h - 40, w - 40, 15});
    infoLabel()->setFrame(Rect{5, h - 75, w - 10, 30});
    iconImage()->setFrame(Rect{5, h - 40, 30, 30});
    praiseImage()->setFrame(Rect{100, h - 20, 13, 13});
    commentImage()->setFrame(Rect{50, h - 20, 14, 13});
    praiseLabel()->setFrame(Rect{118, h - 23, 40, 20});
    commentLabel()->setFrame(Rect{68, h - 23, 40, 20});
}

}  // namespace kv
