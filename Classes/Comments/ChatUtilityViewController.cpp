/*
 * Collects up to three photos for a comment, from the camera or the album, and shows them in a
 * strip. A tapped tile opens a picker. The picked image is shrunk, turned upright and stored on a
 * background queue, then joins three parallel lists on the main queue: the file record, the id and
 * the picture. Each change to those lists ends in reloadImageData, which redraws the slots and,
 * unless quiet, hands the shared picture list to the delegate. Clearing raises a generation number
 * so that a picture still being stored is dropped on arrival.
 */
#include "Comments/ChatUtilityViewController.h"

#include "Comments/PhotoIds.h"

#include "Foundation/ImageRepresentation.h"
#include "Foundation/ImageTransforms.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {
constexpr const char* kCellIdentifier = "PlainCellIdentifier";
// The captions are also keys: selectTile compares them to choose the picker's source, and
// itemForIndex builds the tile ids from them.
constexpr const char* kTakePhoto = "拍摄";
constexpr const char* kAlbum = "照片";
}  // namespace

// The viewer's data source: the panel's pictures while the panel lives.
class ChatUtilityViewController::Viewer : public LumenImageViewerDatasource {
  public:
    explicit Viewer(std::weak_ptr<ChatUtilityViewController> panel) : panel_(std::move(panel)) {}
    long numberImagesForImageViewer(LumenImageViewer&) override {
        auto panel = panel_.lock();
        // The viewer can outlast the panel because it holds only a weak pointer; it then reports
        // no images.
        return panel ? static_cast<long>(panel->photoArr.size()) : 0;
    }
    std::string imageURLAtIndex(long, LumenImageViewer&) override { return {}; }
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        auto panel = panel_.lock();
        // The count comes from photoArr but the picture from tempArr, so the index is checked
        // again here. A bad index or a vanished panel gives the stock picture.
        if (panel && index >= 0 && static_cast<std::size_t>(index) < panel->tempArr->size())
            return (*panel->tempArr)[static_cast<std::size_t>(index)];
        return Image::named("logo_default_share");
    }

  private:
    std::weak_ptr<ChatUtilityViewController> panel_;
};

UtililyItemCell::UtililyItemCell(const Rect& frame, std::string reuseIdentifier)
    : GridViewCell(std::move(reuseIdentifier)) {
    setFrame(frame);
    icon = std::make_shared<ImageView>(Rect{0, 0, frame.size.width, frame.size.height});
    title = std::make_shared<Label>(Rect{0, frame.size.height - 13, frame.size.width, frame.size.height});
    title->setFont(Font::system(12));
    title->setTextColor(Color::gray());
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Color::clear());
    contentView()->addSubview(icon);
    contentView()->addSubview(title);
    contentView()->setBackgroundColor(Color::clear());
    setBackgroundColor(Color::clear());
}

void UtililyItemCell::configureForItem(const ChatUtilityItem& item) {
    icon->setImage(Image::named(item.itemLogo));
    title->setText(item.itemName);
}

ComomentPhotoItem::ComomentPhotoItem(const Rect& frame) : View(frame) {
    PhotoImageView = std::make_shared<ImageView>(Rect{5, 5, 70, 70});
    addSubview(PhotoImageView);
    auto image = Image::named("share_item_photo_delete");
    // The 22 by 22 size stands in when the picture can't be loaded, so the button still has an
    // area to tap. In an 80-wide slot that puts it at x = 58, over the top right corner of the
    // thumbnail, which ends at 75.
    const Size size = image ? image->size() : Size{22, 22};
    deleBtn = std::make_shared<Button>(Rect{frame.size.width - size.width, 0, size.width, size.height});
    deleBtn->setImage(image);
    deleBtn->setAccessibilityLabel("删除图片");
    addSubview(deleBtn);
}

ChatUtilityViewController::ChatUtilityViewController() = default;

// The grid and the picker are shared objects that may outlive the panel, and both were given a
// plain pointer to it, so the pointers are withdrawn here.
ChatUtilityViewController::~ChatUtilityViewController() {
    if (gridView) {
        gridView->setGridDataSource(nullptr);
        gridView->setActionDelegate(nullptr);
    }
    if (imagePicker) imagePicker->setDelegate(nullptr);
}

void ChatUtilityViewController::viewDidLoad() {
    itemsArray = {{kTakePhoto, "dd_take-photo"}, {kAlbum, "dd_album"}};
    // shared_from_this needs the panel to be owned by a shared_ptr already, as create() arranges.
    // The handlers below capture it weakly, because the panel owns the buttons and a strong
    // capture would keep it alive in a cycle.
    std::weak_ptr<ChatUtilityViewController> weak =
        std::static_pointer_cast<ChatUtilityViewController>(shared_from_this());
    viewer_ = std::make_shared<Viewer>(weak);
    observers_.observe(kCommentMessageHaveSendNotification, [weak](const Notification&) {
        if (auto self = weak.lock()) self->clearImageArr();
    });
    const double width = view()->bounds().size.width;
    gridView = std::make_shared<GridView>(Rect{0, 0, width, 216});
    gridView->setBackgroundColor(Color::white(224.0 / 255));
    gridView->setItemSize({55, 55});
    gridView->setMinEdgeInsets({20, 20, 20, 20});
    gridView->setItemSpacing(30);
    view()->addSubview(gridView);

    photoContainView = std::make_shared<View>(Rect{0, 115, width, 100});
    photoContainView->setBackgroundColor(Color::clear());
    // One slot for each of the kMaxPhotos photos; raising that limit needs more slots here. They
    // sit at x = 15, 115 and 215, and the delete tags run from 1 to 3, one above the slot index.
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_shared<ComomentPhotoItem>(Rect{15.0 + 100 * i, 5, 80, 80});
        item->setHidden(true);
        item->setTag(200 + i);
        item->setBackgroundColor(Color::clear());
        item->PhotoImageView->setBackgroundColor(Color::gray());
        item->deleBtn->setTag(i + 1);
        item->deleBtn->addTarget(
            [weak, i](Control&) {
                if (auto self = weak.lock()) self->delePhoto(i + 1);
            },
            ControlEvents::TouchUpInside);
        photoContainView->addSubview(item);
        photoItems.push_back(item);
    }
    gridView->addSubview(photoContainView);
    gridView->setGridDataSource(this);
    gridView->setActionDelegate(this);
    gridView->reloadData();
    view()->setBackgroundColor(Color::white(224.0 / 255));
}

long ChatUtilityViewController::numberOfItemsInGridView(GridView&) {
    return static_cast<long>(itemsArray.size());
}

std::shared_ptr<GridViewCell> ChatUtilityViewController::cellForItemAtIndex(GridView& grid, long index) {
    // A missing cell, or a reused one of another class, comes out of the cast as null and is
    // replaced by a new one. The index is used unchecked, relying on the count given by
    // numberOfItemsInGridView.
    auto cell = std::dynamic_pointer_cast<UtililyItemCell>(grid.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<UtililyItemCell>(Rect{0, 0, 55, 55}, kCellIdentifier);
    cell->configureForItem(itemsArray[static_cast<std::size_t>(index)]);
    cell->setAccessibilityLabel(itemsArray[static_cast<std::size_t>(index)].itemName);
    return cell;
}

std::string ChatUtilityViewController::itemForIndex(GridView&, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= itemsArray.size()) return {};
    return "tile:" + itemsArray[static_cast<std::size_t>(index)].itemName;
}

void ChatUtilityViewController::didTapOnItemAtIndex(GridView&, long index) {
    selectTile(index);
}

void ChatUtilityViewController::selectTile(long index) {
    // Picks still being stored count too, so never more than three are held.
    if (photoArr.size() + pending_ >= kMaxPhotos) return;
    if (index < 0 || static_cast<std::size_t>(index) >= itemsArray.size()) return;
    imagePicker = std::make_shared<ImagePickerController>();
    imagePicker->setDelegate(this);
    if (gridView) gridView->deselectItemAtIndex(index);
    const std::string caption = itemsArray[static_cast<std::size_t>(index)].itemName;
    if (caption == kTakePhoto) {
        std::weak_ptr<ChatUtilityViewController> weak =
            std::static_pointer_cast<ChatUtilityViewController>(shared_from_this());
        dispatch::main([weak] {
            auto self = weak.lock();
            // This runs later on the main queue, when the panel may be gone or the picker already
            // released, so both are checked again. Without a camera the picker keeps the source
            // type it was created with.
            if (!self || !self->imagePicker) return;
            if (ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera))
                self->imagePicker->setSourceType(ImagePickerSourceType::Camera);
            self->presentPicker();
        });
    } else if (caption == kAlbum) {
        imagePicker->setSourceType(ImagePickerSourceType::PhotoLibrary);
        presentPicker();
    }
}

void ChatUtilityViewController::presentPicker() {
    // Prefers the parent's navigation controller, then the parent, and presents from the panel
    // itself only when it has no parent.
    ViewController* presenter = parentViewController();
    if (presenter && presenter->navigationController()) presenter = presenter->navigationController();
    if (!presenter) presenter = this;
    presenter->presentViewController(imagePicker, false);
}

void ChatUtilityViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    // Dismissal comes first: imagePicker may be the last owner of the object that picker refers
    // to.
    picker.dismissViewControllerAnimated(true);
    imagePicker = nullptr;
}

void ChatUtilityViewController::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                          const PickedMedia& media) {
    if (media.mediaType != kMediaTypeImage) return;
    ImagePtr picture = picker.allowsEditing() && media.editedImage ? media.editedImage : media.originalImage;
    std::weak_ptr<ChatUtilityViewController> weak =
        std::static_pointer_cast<ChatUtilityViewController>(shared_from_this());
    // Counted before the work is handed over, so selectTile already sees this pick while it is
    // being stored.
    ++pending_;
    const unsigned generation = generation_;
    dispatch::global([weak, picture, generation] {
        // Shrinking to kLongestSide comes first, so the turn works on fewer pixels. Only locals
        // are used on this queue; the panel's members are touched back on the main queue.
        ImagePtr upright = fixOrientation(Tool::thumbnailImageMaxSize(picture, kLongestSide));
        const Value stored = Tool::saveNewCompressImage(upright);
        dispatch::main([weak, upright, stored, generation] {
            auto self = weak.lock();
            if (!self) return;
            // clearImageArr may have zeroed the count while this pick was being stored; the count
            // is unsigned and would wrap below zero.
            if (self->pending_ > 0) --self->pending_;
            // A pick begun at generation 0 and finished after one clear finds 1 here and is
            // dropped, so it can't turn up in the next comment. A store that gave no dictionary
            // adds nothing either.
            if (generation != self->generation_ || !stored.isDictionary()) return;
            auto record = ItemImageModel::allocWithLocalItemId(std::nullopt, stored["imagePath"].asString(),
                                                               stored["thumbnailPath"].asString());
            // The three lists grow together, so one index means the same photo in each of them.
            self->photoArr.push_back(record);
            self->photoIds.push_back(newPhotoId());
            self->tempArr->push_back(upright);
            self->reloadImageData(false);
            self->imagePicker = nullptr;
        });
    });
    picker.dismissViewControllerAnimated(true);
    imagePicker = nullptr;
    // The new photo is still being stored at this point, so this shows and reports the ones
    // already held; the block above reloads again once it has been added.
    reloadImageData(false);
}

void ChatUtilityViewController::deleteStoredFiles(const ItemImageModel& photo) {
    // Only files of the app's own photo store: a record never removes anything else.
    const std::string path = photo.imageOrignalPath;
    const std::string store = ImageRepresentation::getFilePath();
    // The added slash keeps out a sibling folder whose name merely starts like the store's. A path
    // with ".." is refused because it could match the prefix and still climb out of the store.
    if (path.empty() || !hasPrefix(path, store + "/") || contains(path, "..")) return;
    ImageRepresentation::deleteImageWithPath(path);
}

// Takes the button's tag, not an index: tag 2 removes photo 1, and the photo after it moves into
// slot 1. The files go first, while the record with their path still exists.
void ChatUtilityViewController::delePhoto(long tag) {
    const long index = tag - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= photoArr.size()) return;
    deleteStoredFiles(*photoArr[static_cast<std::size_t>(index)]);
    photoArr.erase(photoArr.begin() + index);
    if (static_cast<std::size_t>(index) < photoIds.size()) photoIds.erase(photoIds.begin() + index);
    if (static_cast<std::size_t>(index) < tempArr->size()) tempArr->erase(tempArr->begin() + index);
    reloadImageData(true);
}

void ChatUtilityViewController::clearImageArr() {
    // Raised before anything is emptied, to mark picks still on the background queue as outdated.
    ++generation_;
    pending_ = 0;
    for (const auto& photo : photoArr) deleteStoredFiles(*photo);
    photoArr.clear();
    photoIds.clear();
    // Emptied in place, not replaced by a new list, because the delegate may hold this same shared
    // vector.
    tempArr->clear();
    reloadImageData(false);
}

void ChatUtilityViewController::displayItemOrHideItem(std::size_t count) {
    for (std::size_t i = 0; i < photoItems.size(); ++i) {
        // With two photos, slots 0 and 1 show and slot 2 is hidden.
        photoItems[i]->setHidden(i >= count);
        // The thumbnail and its delete stand for the photo shown there: the
        // next photo moved into a deleted one's place is another photo.
        photoItems[i]->setItem(i < count && i < photoIds.size() ? photoIds[i] : std::string());
    }
}

void ChatUtilityViewController::reloadImageData(bool quiet) {
    displayItemOrHideItem(photoArr.size());
    for (std::size_t i = 0; i < photoItems.size() && i < tempArr->size(); ++i) {
        auto& imageView = photoItems[i]->PhotoImageView;
        imageView->setImage((*tempArr)[i]);
        // The slots are reused on every reload, so the earlier viewer is taken off before another
        // is attached to the same image view.
        removeImageViewer(*imageView);
        setupImageViewerWithDatasource(imageView, viewer_, 0, {}, {});
    }
    // A deletion passes quiet, so the delegate gets no call and sees the change only through the
    // list it shares.
    if (!quiet && delegate) delegate->showPhotoViewWithArr(tempArr);
}

}  // namespace kv
