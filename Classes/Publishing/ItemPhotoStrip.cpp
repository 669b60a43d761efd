/*
 * Keeps the photos in the item's own list and draws that list as a strip. A pick goes from
 * takePhoto through the source sheet and the picker to addPickedImage, which stores the files in
 * the background and inserts the photo on the main queue. Adding and deleting both end in
 * restorePhotoStrip, which corrects the add-photo entry and then reloads; the reload makes
 * numberOfRows switch between camera icon and strip. Code that changes the list elsewhere needs
 * the same call to keep list and strip in step.
 */
#include "Publishing/ItemPhotoStrip.h"

#include <numbers>

#include "Activities/ActivitysSharePhotoCell.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "foundation/Bundle.h"
#include "foundation/Dispatch.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kDarkGrey = Color::white(63.0 / 255);

struct PhotoSource {
    ImagePickerSourceType type;
    const char* title;
};
// The title is also the key by which the chosen row of the sheet is traced back to its source, so
// titles must differ from each other and from the cancel title.
constexpr PhotoSource kPhotoSources[] = {
    {ImagePickerSourceType::PhotoLibrary, "相册"},
    {ImagePickerSourceType::Camera, "拍照"},
    {ImagePickerSourceType::SavedPhotosAlbum, "照片流"},
};

std::string addPhotoImagePath() {
    if (auto path = Bundle::main().pathForResource("add_photo_bk@2x", "png")) return *path;
    return Bundle::main().resourcePath() + "/add_photo_bk@2x.png";
}

}  // namespace

PhotoAreaLook PhotoAreaLook::channel() { return {kDarkGrey, "share_take_photo_btn_category", Color::white(), kFontName}; }
PhotoAreaLook PhotoAreaLook::standalone() {
    return {Color::rgb(238, 238, 238), "share_take_photo_btn", Color::rgb(170, 170, 170), ""};
}
PhotoAreaLook PhotoAreaLook::shareForm() {
    return {kDarkGrey, "share_take_photo_btn", Color::rgb(85, 85, 85), "", 130};
}
PhotoAreaLook PhotoAreaLook::activityForms() {
    return {kDarkGrey, "share_take_photo_btn", Color::rgb(170, 170, 170), ""};
}

std::shared_ptr<ItemPhotoStrip> ItemPhotoStrip::make(const std::shared_ptr<ViewController>& host,
                                                     std::shared_ptr<ItemModel> item, double width,
                                                     const PhotoAreaLook& look, PhotoCellOwner cells) {
    // The constructor is private, which rules out make_shared. A shared_ptr must own the strip
    // before the weak reference to it is taken below.
    std::shared_ptr<ItemPhotoStrip> strip(new ItemPhotoStrip);
    strip->host_ = host;
    strip->cells_ = cells;
    strip->item_ = std::move(item);
    const std::string path = addPhotoImagePath();
    strip->addPhotoViewModel = ItemImageModel::allocWithLocalItemId(strip->item_->itemLocalID, path, path);

    auto area = std::make_shared<View>(Rect{0, 0, width, kHeight});
    area->setBackgroundColor(look.background);
    auto icon = std::make_shared<ImageView>(Image::named(look.icon));
    icon->setBackgroundColor(Color::clear());
    Rect iconFrame = icon->frame();
    if (iconFrame.width() <= 0) iconFrame = Rect{0, 0, 60, 60};
    // A label under the icon needs room, so the icon moves up by 10: at 60 high its top is (110 -
    // 60) / 2 - 10 = 15, against 25 with the label beside it.
    const double labelBelow = look.labelLeftOfIcon > 0 ? 0 : 10;
    iconFrame.origin = {(width - iconFrame.width()) / 2, (kHeight - iconFrame.height()) / 2 - labelBelow};
    icon->setFrame(iconFrame);
    icon->setTag(kCameraIconTag);
    auto iconText = std::make_shared<Label>(Rect{0, 0, 0, 0});
    iconText->setText("添加照片");
    iconText->setTextColor(look.labelColour);
    iconText->setBackgroundColor(Color::clear());
    iconText->setFont(*look.labelFont ? Font::named(look.labelFont, 14) : Font::system(14));
    iconText->sizeToFit();
    const Size text = iconText->frame().size;
    // The centre is in the icon's coordinates. With a 60 by 60 icon and a label 18 high, no left
    // offset gives (30, 71), as 60 + 2 + 9 = 71, and an offset of 130 gives (-100, 30). Both lie
    // outside the icon, so its clipping has to be off.
    const Point centre{iconFrame.width() / 2 - look.labelLeftOfIcon,
                       look.labelLeftOfIcon > 0 ? iconFrame.height() / 2 : iconFrame.height() + 2 + text.height / 2};
    iconText->setFrame({centre.x - text.width / 2, centre.y - text.height / 2, text.width, text.height});
    icon->setClipsToBounds(false);
    icon->addSubview(iconText);
    area->addSubview(icon);
    // The strip owns the gesture, so a strong reference in its handler would keep the strip alive
    // for good.
    std::weak_ptr<ItemPhotoStrip> weak = strip;
    strip->takePhotoTapGesture = std::make_shared<TapGestureRecognizer>([weak](auto&&...) {
        if (auto self = weak.lock()) self->takePhoto();
    });
    area->addGestureRecognizer(strip->takePhotoTapGesture);

    // A table turned a quarter turn anticlockwise runs its rows left to right.
    auto table = std::make_shared<TableView>(Rect{0, 0, kHeight, width}, TableViewStyle::Plain);
    // Height and width are swapped before the turn, which goes round the centre: for a width of
    // 300, a 110 by 300 table centred on (150, 55) ends up covering the whole 300 by 110 area. The
    // row height becomes each photo's width on screen.
    table->setCenter({width / 2, kHeight / 2});
    table->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    table->setRowHeight(kHeight);
    table->setSeparatorStyle(TableViewSeparatorStyle::None);
    table->setBackgroundColor(Color::clear());
    table->setShowsVerticalScrollIndicator(false);
    table->setDataSource(strip.get());
    table->setDelegate(strip.get());
    table->setHidden(true);
    area->addSubview(table);
    strip->takePhotoView = area;
    strip->itemPhotoTableView = table;
    return strip;
}

// The table holds plain pointers to the strip and may outlive it in the view tree, so they are
// cleared here.
ItemPhotoStrip::~ItemPhotoStrip() {
    if (itemPhotoTableView) {
        itemPhotoTableView->setDataSource(nullptr);
        itemPhotoTableView->setDelegate(nullptr);
    }
}

// Tells the add-photo entry apart by its path, not by identity as listsAddPhotoEntry does: [A, B,
// add] counts 2.
std::size_t ItemPhotoStrip::photoCount() const {
    std::size_t count = 0;
    for (const auto& entry : item_->itemImagesModelArray) {
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
        if (photo && !isAddPhotoEntry(*photo)) ++count;
    }
    return count;
}

bool ItemPhotoStrip::listsAddPhotoEntry() const {
    const auto& list = item_->itemImagesModelArray;
    return std::find(list.begin(), list.end(), addPhotoViewModel) != list.end();
}

// Inserting C into [A, B, add] makes three photos and the entry goes, leaving [A, B, C]; deleting
// B then gives [A, C, add]. When the last photo is deleted the entry goes too, so the list is
// truly empty. The 1 and 2 follow from kMaxPhotos being 3 and must change with it. A second call
// in a row changes nothing.
void ItemPhotoStrip::refreshImageArray() {
    auto& list = item_->itemImagesModelArray;
    const std::size_t photos = photoCount();
    const bool listed = listsAddPhotoEntry();
    if ((photos == 1 || photos == 2) && !listed) {
        list.push_back(addPhotoViewModel);
    } else if ((photos == 0 || photos == kMaxPhotos) && listed) {
        takeOutAddPhotoEntry();
    }
}

void ItemPhotoStrip::restorePhotoStrip() {
    refreshImageArray();
    itemPhotoTableView->reloadData();
}

void ItemPhotoStrip::takeOutAddPhotoEntry() {
    std::erase(item_->itemImagesModelArray, std::static_pointer_cast<Record>(addPhotoViewModel));
}

void ItemPhotoStrip::takePhoto() {
    // A list of three can still have a free place: [A, B, add] goes on, [A, B, C] stops here.
    if (item_->itemImagesModelArray.size() >= kMaxPhotos && !listsAddPhotoEntry()) return;
    if (willTakePhoto) willTakePhoto();
    showTakePhotoActionSheet();
}

void ItemPhotoStrip::showTakePhotoActionSheet() {
    if (auto host = host_.lock()) showPhotoSourceSheet(host, weak_from_this(), this);
}

void ItemPhotoStrip::showPhotoSourceSheet(const std::shared_ptr<ViewController>& host,
                                          std::weak_ptr<const void> keeper, ImagePickerControllerDelegate* delegate) {
    std::vector<std::string> titles;
    for (const PhotoSource& source : kPhotoSources)
        if (ImagePickerController::isSourceTypeAvailable(source.type)) titles.emplace_back(source.title);
    // Cancel goes last, and its index is the final argument below: with two sources offered, 3 - 1
    // = 2.
    titles.emplace_back("取消");
    std::weak_ptr<ViewController> weakHost = host;
    SimplifyActionSheet::actionSheetWithTitle(
        std::string(), titles,
        [weakHost](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto shown = weakHost.lock()) sheet->showInView(*shown->view());
        },
        [weakHost, keeper, delegate](long, const std::string& title) {
            auto shown = weakHost.lock();
            auto alive = keeper.lock();
            if (!shown || !alive) return;
            // The choice is looked up by title because sources the device lacks shift the indexes:
            // without a camera, "照片流" is at 1 and not 2. Cancel matches no source and nothing is
            // presented.
            for (const PhotoSource& source : kPhotoSources) {
                if (title != source.title) continue;
                auto picker = std::make_shared<ImagePickerController>();
                if (!picker->setSourceType(source.type)) return;
                picker->setAllowsEditing(false);
                picker->setDelegate(delegate);
                shown->presentViewController(picker, true);
                return;
            }
        },
        -1, static_cast<long>(titles.size()) - 1);
}

void ItemPhotoStrip::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                const PickedMedia& media) {
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
    addPickedImage(media.originalImage);
}

void ItemPhotoStrip::imagePickerControllerDidCancel(ImagePickerController& picker) {
    Application::shared()->setStatusBarHidden(false);
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
}

void ItemPhotoStrip::addPickedImage(ImagePtr image) {
    auto host = host_.lock();
    if (!host) return;
    auto overlay = ProgressOverlay::showAddedTo(*host->view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->setLabelText("处理照片");
    std::weak_ptr<ItemPhotoStrip> weak = weak_from_this();
    // The list and the views are touched only in the inner block, on the main queue. The strip is
    // held weakly across both blocks; the overlay is held strongly and hidden before any early
    // return.
    dispatch::global([weak, overlay, image] {
        const Value stored = image ? Tool::saveCompressImage(image) : Value();
        dispatch::main([weak, overlay, image, stored] {
            overlay->hide(true);
            auto self = weak.lock();
            if (!self) return;
            const std::string imagePath = stored["imagePath"].stringValue();
            const std::string thumbnailPath = stored["thumbnailPath"].stringValue();
            if (imagePath.empty() || thumbnailPath.empty()) {
                // A photo without files could be neither shown nor sent.
                Tool::showTipsOnViewWithText(kPhotoFailedTip);
                return;
            }
            // Checked again, since another photo may have been added while this one was processed.
            if (self->photoCount() >= kMaxPhotos) return;
            auto photo = ItemImageModel::allocWithLocalItemId(self->item_->itemLocalID, imagePath, thumbnailPath);
            photo->isNetSource = false;
            photo->orignalImage = image;
            auto& list = self->item_->itemImagesModelArray;
            // New photos go before the add-photo entry to keep it last. If it is not listed, find
            // returns end() and the photo is appended: [] becomes [A], and restorePhotoStrip makes
            // it [A, add].
            list.insert(std::find(list.begin(), list.end(), self->addPhotoViewModel), photo);
            self->restorePhotoStrip();
        });
    });
}

void ItemPhotoStrip::reviewBigImage(ItemPhotoTableViewCell& cell) {
    // The row is asked from the table at the time of the tap, as deletions shift the rows and a
    // stored index would go stale.
    auto indexPath = itemPhotoTableView->indexPathForCell(cell);
    const auto& list = item_->itemImagesModelArray;
    if (!indexPath || indexPath->row < 0 || indexPath->row >= static_cast<long>(list.size())) return;
    auto photo = std::dynamic_pointer_cast<ItemImageModel>(list[static_cast<std::size_t>(indexPath->row)]);
    if (!photo) return;
    if (isAddPhotoEntry(*photo)) {
        takePhoto();
        return;
    }
    auto viewer = LumenImageViewer::init();
    // An earlier share's photo is shown from the image server.
    viewer->imageURL = photo->isNetSource ? photo->imageOrignalPath : "file://" + photo->imageOrignalPath;
    viewer->senderView = cell.thumbImageView;
    viewer->presentFromRootViewController();
}

void ItemPhotoStrip::deleteImageAndCell(ItemPhotoTableViewCell& cell) {
    auto indexPath = itemPhotoTableView->indexPathForCell(cell);
    auto& list = item_->itemImagesModelArray;
    if (!indexPath || indexPath->row < 0 || indexPath->row >= static_cast<long>(list.size())) return;
    list.erase(list.begin() + indexPath->row);
    restorePhotoStrip();
}

// Besides counting, this sets the area's look on each reload: with no entries the icon and its tap
// are on and the table is hidden, otherwise the reverse. Switching the gesture off keeps taps on
// the strip from also opening the source sheet.
long ItemPhotoStrip::numberOfRows(TableView&, long) {
    const bool empty = item_->itemImagesModelArray.empty();
    if (auto icon = takePhotoView->viewWithTag(kCameraIconTag)) icon->setHidden(!empty);
    takePhotoTapGesture->setEnabled(empty);
    // An empty strip lets a tap reach the photo area beneath it.
    itemPhotoTableView->setHidden(empty);
    return static_cast<long>(item_->itemImagesModelArray.size());
}

std::shared_ptr<TableViewCell> ItemPhotoStrip::cellForRow(TableView& table, const IndexPath& indexPath) {
    std::shared_ptr<ItemPhotoTableViewCell> cell;
    // Cells of both kinds are reused, so the back reference is set on each call and not just at
    // creation. Exactly one reference is set for each owner value.
    if (cells_ == PhotoCellOwner::PublishForm) {
        cell = std::dynamic_pointer_cast<ItemPhotoTableViewCell>(table.dequeueReusableCell("CreateItemSmall"));
        if (!cell) cell = std::make_shared<ItemPhotoTableViewCell>(TableViewCellStyle::Default, "CreateItemSmall");
        cell->publishController = this;
    } else {
        auto activityCell = std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
            table.dequeueReusableCell(ActivitysSharePhotoCell::kReuseIdentifier));
        if (!activityCell)
            activityCell = ActivitysSharePhotoCell::initWithStyle(TableViewCellStyle::Default,
                                                                  ActivitysSharePhotoCell::kReuseIdentifier);
        // The strip answers for its form: the back reference of that form.
        if (cells_ == PhotoCellOwner::ActivityRelease) activityCell->parentController = this;
        if (cells_ == PhotoCellOwner::ReRelease) activityCell->setParentVC(this);
        if (cells_ == PhotoCellOwner::CampaignDonation) activityCell->CarentVC = this;
        cell = activityCell;
    }
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    const auto& list = item_->itemImagesModelArray;
    if (indexPath.row < static_cast<long>(list.size()))
        cell->setImageModel(std::dynamic_pointer_cast<ItemImageModel>(list[static_cast<std::size_t>(indexPath.row)]));
    return cell;
}

// A row outside the list, or an entry that is no photo model, gives an empty id.
std::string ItemPhotoStrip::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto& list = item_->itemImagesModelArray;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size())) return {};
    auto photo = std::dynamic_pointer_cast<ItemImageModel>(list[static_cast<std::size_t>(indexPath.row)]);
    return photo ? photo->photoId : std::string();
}

void ItemPhotoStrip::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (rowSelected) rowSelected(indexPath.row);
}

}  // namespace kv
