/*
 * Shows one entry of a photo strip and passes taps and deletes to the form that owns it.
 * setImageModel first clears what the previous entry left behind, then shows either the local
 * thumbnail or a fetched picture under a spinner. A cell can be given another entry while a fetch
 * is out, so the fetch's callback compares its entry with the one now shown before it touches the
 * spinner.
 */
#include "Activities/ActivitysSharePhotoCell.h"

#include "Foundation/ImageRepresentation.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/ProgressOverlay.h"

namespace kv {

std::shared_ptr<ActivitysSharePhotoCell> ActivitysSharePhotoCell::initWithStyle(TableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    return std::make_shared<ActivitysSharePhotoCell>(style, reuseIdentifier);
}

// The centre is the corner plus half of the 85-point side: (10 + 42.5, 5 + 42.5) = (52.5, 47.5).
ActivitysSharePhotoCell::ActivitysSharePhotoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : ItemPhotoTableViewCell(style, std::move(reuseIdentifier)) {
    // The inherited picture, framed: turned upright in the turned strip, at (10, 5).
    thumbImageView->setCenter({10 + 85.0 / 2, 5 + 85.0 / 2});
    thumbImageView->layer()->setBorderColor(Color::white());
    thumbImageView->layer()->setBorderWidth(5);
}

bool ActivitysSharePhotoCell::isServerPhoto(const ItemImageModel& model) {
    const std::string web = ItemModel::webBaseAddress();
    // The path has to begin with the base address: with base "web/", "web/a.jpg" matches and
    // "tmp/web/a.jpg" does not. An empty base is ruled out first, as it would be a prefix of every
    // path, local ones included.
    return model.isNetSource || (!web.empty() && model.imageOrignalPath.rfind(web, 0) == 0);
}

void ActivitysSharePhotoCell::setImageModel(std::shared_ptr<ItemImageModel> model) {
    imageModel_ = std::move(model);
    // Whatever the cell waited for belongs to the entry it showed before.
    cancelCurrentImageLoad(*thumbImageView);
    ProgressOverlay::hideAllFor(*thumbImageView, false);
    if (!imageModel_) {
        thumbImageView->setImage(nullptr);
        deleteButton->setHidden(true);
        return;
    }
    deleteButton->setHidden(isAddPhotoEntry(*imageModel_));
    if (!isServerPhoto(*imageModel_)) {
        // A local photo needs no wait, so its thumbnail file is set at once and no spinner is
        // shown.
        thumbImageView->setImage(ImageRepresentation::imageWithPath(imageModel_->imageThumbPath));
        return;
    }
    ProgressOverlay::showAddedTo(*thumbImageView, true);
    std::weak_ptr<ItemImageModel> shown = imageModel_;
    auto* cell = this;
    // The callback uses the raw cell pointer only after this weak reference shows that the cell
    // still exists; the pending fetch itself does not keep the cell alive.
    std::weak_ptr<View> keep = shared_from_this();
    setImageWithURL(thumbImageView, imageModel_->imageOrignalPath, nullptr, ImageLoadOptions::None, {},
                    [keep, cell, shown](ImagePtr, const std::optional<Error>&, ImageCacheType, bool finished) {
                        if (!finished || !keep.lock()) return;
                        // Only the entry still shown ends its wait; a failed fetch ends it too.
                        if (cell->imageModel_ != shown.lock()) return;
                        ProgressOverlay::hideAllFor(*cell->thumbImageView, true);
                    });
}

void ActivitysSharePhotoCell::deleteImage() {
    // Keep the cell alive while a form reloads the strip under it.
    auto self = shared_from_this();
    if (parentController) parentController->deleteImageAndCell(*this);
    if (parentVC) parentVC->deleteImageAndCell(*this);
    if (CarentVC) CarentVC->deleteImageAndCell(*this);
}

void ActivitysSharePhotoCell::imageViewPress() {
    // Held for the same reason as in deleteImage: the form's handler may drop the cell while this
    // method still has back references to test.
    auto self = shared_from_this();
    if (parentController) parentController->reviewBigImage(*this);
    if (parentVC) parentVC->reviewBigImage(*this);
    if (CarentVC) CarentVC->reviewBigImage(*this);
}

}  // namespace kv
