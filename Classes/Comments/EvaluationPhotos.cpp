/*
 * Turns a choice on a source sheet into a picked photo, and draws a list of photos into a row of
 * image slots. The two halves never call each other: the picker hands a photo to the caller's
 * callback, and the caller passes its complete lists to refresh, which redraws every slot from
 * them. The slots share one viewer source, so a refresh also changes what the full-screen viewer
 * reads.
 */
#include "Comments/EvaluationPhotos.h"

#include "Foundation/LumenImageViewer.h"
#include "Foundation/SimplifyAlertView.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

namespace kv {

namespace {

struct Source {
    const char* title;
    ImagePickerSourceType type;
};

// The title is both the sheet's button text and the key by which the choice is found again, so
// titles must stay distinct.
constexpr Source kSources[] = {{"相册", ImagePickerSourceType::PhotoLibrary},
                               {"拍照", ImagePickerSourceType::Camera},
                               {"照片流", ImagePickerSourceType::SavedPhotosAlbum}};

}  // namespace

EvaluationPhotoPicker::~EvaluationPhotoPicker() {
    // The picker holds this object as its delegate and can outlive it while presented, so it is
    // detached here.
    if (picker_) picker_->setDelegate(nullptr);
}

void EvaluationPhotoPicker::show(ViewController& screen, Picked picked) {
    picked_ = std::move(picked);
    std::vector<Value> titles;
    // Unavailable sources are left out, so a button's position may differ from its place in
    // kSources. Without a camera, the second button is "照片流" but kSources[1] is "拍照"; the handler
    // therefore compares titles and ignores the index.
    for (const auto& source : kSources)
        if (ImagePickerController::isSourceTypeAvailable(source.type)) titles.emplace_back(source.title);
    ViewController* presenter = &screen;
    View* place = screen.view().get();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string(), std::string("取消"),
        [place](const std::shared_ptr<ActionSheet>& sheet) { sheet->showInView(*place); },
        [this, presenter](long, const std::string& title) {
            for (const auto& source : kSources) {
                if (title != source.title) continue;
                picker_ = std::make_shared<ImagePickerController>();
                picker_->setSourceType(source.type);
                picker_->setAllowsEditing(false);
                picker_->setDelegate(this);
                presenter->presentViewController(picker_, true);
            }
        },
        std::nullopt, titles);
}

void EvaluationPhotoPicker::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                      const PickedMedia& media) {
    // Delivery comes before the dismissal, so the callback runs while the picker is still
    // presented. picker_ is released last because `picker` refers to the object it holds.
    if (media.originalImage && picked_) picked_(media.originalImage);
    picker.dismissViewControllerAnimated(true);
    picker_ = nullptr;
}

// Cancelling never calls picked_, so the caller's photos stay as they were.
void EvaluationPhotoPicker::imagePickerControllerDidCancel(ImagePickerController& picker) {
    Application::shared()->setStatusBarHidden(false);
    picker.dismissViewControllerAnimated(true);
    picker_ = nullptr;
}

// What the viewer shows: the photos as of the last refresh, by no address.
class EvaluationSlots::Photos : public LumenImageViewerDatasource {
  public:
    long numberImagesForImageViewer(LumenImageViewer&) override { return static_cast<long>(photos.size()); }
    std::string imageURLAtIndex(long, LumenImageViewer&) override { return {}; }
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        // An index out of range or a null photo gets the logo picture, so the viewer is never
        // handed a null entry from the list.
        if (index >= 0 && static_cast<std::size_t>(index) < photos.size() && photos[static_cast<std::size_t>(index)])
            return photos[static_cast<std::size_t>(index)];
        return Image::named("logo_default_share");
    }
    std::vector<ImagePtr> photos;
};

EvaluationSlots::EvaluationSlots() : viewerPhotos_(std::make_shared<Photos>()) {}

void EvaluationSlots::refresh(const std::vector<ImagePtr>& thumbnails, const std::vector<ImagePtr>& photos,
                              const std::vector<std::string>& ids) const {
    // The thumbnail count alone decides each slot's state. With three slots and two thumbnails,
    // slots 0 and 1 are filled and slot 2 offers adding; with three thumbnails no index equals n,
    // so nothing does.
    const std::size_t n = thumbnails.size();
    viewerPhotos_->photos = photos;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bool filled = i < n;
        const bool adding = i == n;
        // Taken off every slot first, so one that has just lost its photo no longer opens the
        // viewer.
        removeImageViewer(*slots[i]);
        if (filled) {
            slots[i]->setUserInteractionEnabled(true);
            setupImageViewerWithDatasource(slots[i], viewerPhotos_, static_cast<long>(i), {}, {});
        }
        // A filled slot and its delete stand for the photo shown there: the
        // next photo moved into a deleted one's place is another photo.
        const std::string item = filled && i < ids.size() ? ids[i] : std::string();
        slots[i]->setItem(item);
        if (i < deleteButtons.size()) deleteButtons[i]->setItem(item);
        slots[i]->setHidden(!filled && !adding);
        slots[i]->setImage(filled ? thumbnails[i] : Image::named(i == 0 ? emptyPicture : "Img_addImage"));
        // Both button lists may be shorter than the slots, hence the bounds checks.
        if (i < addButtons.size()) addButtons[i]->setHidden(!adding);
        if (i < deleteButtons.size()) {
            deleteButtons[i]->setHidden(!filled);
            deleteButtons[i]->setEnabled(filled);
        }
    }
}

}  // namespace kv
