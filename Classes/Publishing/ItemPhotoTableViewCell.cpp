/*
 * Shows one entry of the photo strip, upright inside a turned table, with a delete button and a
 * tap for the full-size view. The cell changes no list itself: a press goes to the owner
 * references that are set, and the owner's reload brings the next model in through setImageModel.
 */
#include "Publishing/ItemPhotoTableViewCell.h"

#include <numbers>

#include "Foundation/ImageRepresentation.h"
#include "Items/ItemImageModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

// Goes by the path alone, so it holds for any model whose thumbnail path contains the marker.
bool isAddPhotoEntry(const ItemImageModel& model) { return contains(model.imageThumbPath, kAddPhotoMarker); }

ItemPhotoTableViewCell::ItemPhotoTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    thumbImageView = std::make_shared<ImageView>(Rect{10, 7, 85, 85});
    // The strip is turned a quarter turn anticlockwise; the photo stands upright.
    thumbImageView->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    thumbImageView->setContentMode(ContentMode::ScaleAspectFill);
    thumbImageView->setClipsToBounds(true);
    thumbImageView->setUserInteractionEnabled(true);
    thumbImageView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](auto&&...) { imageViewPressPublish(); }));
    contentView()->addSubview(thumbImageView);

    // In the turned strip, right in the cell is up on screen and down is right, so this bottom
    // right corner appears at the photo's top right.
    deleteButton = std::make_shared<Button>(Rect{77, 70, 36, 36});
    deleteButton->setImage(Image::named("share_item_photo_delete"));
    deleteButton->addTarget([this](Control&) { deleteImagePublish(); },
                            ControlEvents::TouchUpInside);
    addSubview(deleteButton);
}

void ItemPhotoTableViewCell::setImageModel(std::shared_ptr<ItemImageModel> model) {
    imageModel_ = std::move(model);
    // Cells are reused, so a null model has to clear the last picture, and the button's visibility
    // is set on both ways out.
    if (!imageModel_) {
        thumbImageView->setImage(nullptr);
        deleteButton->setHidden(true);
        return;
    }
    // An earlier share's photos are on the image server; a new one is a file of the app.
    if (imageModel_->isNetSource) {
        setImageWithURL(thumbImageView, imageModel_->imageThumbPath);
    } else {
        thumbImageView->setImage(ImageRepresentation::imageWithPath(imageModel_->imageThumbPath));
    }
    deleteButton->setHidden(isAddPhotoEntry(*imageModel_));
}

void ItemPhotoTableViewCell::deleteImagePublish() {
    // Keep the cell alive while an owner reloads the strip under it.
    auto self = shared_from_this();
    // Each reference that is set gets the call. The strip sets publishController for the publish
    // forms and parentController for the activity release.
    if (publishController) publishController->deleteImageAndCell(*this);
    if (parentController) parentController->deleteImageAndCell(*this);
}

void ItemPhotoTableViewCell::imageViewPressPublish() {
    auto self = shared_from_this();
    if (publishController) publishController->reviewBigImage(*this);
    if (parentController) parentController->reviewBigImage(*this);
}

// This and imageViewPress go to parentController alone, unlike the two methods above, which also
// try publishController.
void ItemPhotoTableViewCell::deleteImage() {
    if (parentController) parentController->deleteImageAndCell(*this);
}

void ItemPhotoTableViewCell::imageViewPress() {
    if (parentController) parentController->reviewBigImage(*this);
}

}  // namespace kv
