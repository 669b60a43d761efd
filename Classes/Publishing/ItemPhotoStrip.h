// The photo area the publish forms share: a camera icon while no photo is
// picked, then a horizontal strip of up to three photos ending with the
// add-photo entry while one or two are listed. It picks from the library,
// the camera or the photo stream, compresses into the app's photo files off
// the main thread, shows a photo full size and deletes one. The list is the
// item's own photo list.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Publishing/ItemPhotoTableViewCell.h"
#include "ui/Color.h"
#include "ui/ImagePicker.h"
#include "ui/TableView.h"

namespace kv {

class ItemImageModel;
class ItemModel;
class TapGestureRecognizer;
class View;
class ViewController;

// How a form's photo area looks while it has no photo: its colour, the
// camera icon and the "添加照片" label with it.
struct PhotoAreaLook {
    Color background;
    const char* icon;
    Color labelColour;
    const char* labelFont;  // empty: the system font
    // The label sits under the icon, or beside it, centred this far left of the icon's centre.
    double labelLeftOfIcon = 0;

    // The channel forms: the camera icon of the categories with a white label, on dark grey.
    static PhotoAreaLook channel();
    // The stand-alone share form: on light grey.
    static PhotoAreaLook standalone();
    // The share form: on dark grey, the label well left of the icon.
    static PhotoAreaLook shareForm();
    // The activity release, the campaign donation and the re-release: on dark grey, a light grey label.
    static PhotoAreaLook activityForms();
};

// Which form a strip's cells report to: the publish forms' own cell, or the
// activity photo cell with the back reference of its form.
enum class PhotoCellOwner { PublishForm, ActivityRelease, ReRelease, CampaignDonation };

class ItemPhotoStrip : public std::enable_shared_from_this<ItemPhotoStrip>,
                       public TableViewDataSource,
                       public TableViewDelegate,
                       public ImagePickerControllerDelegate,
                       public PhotoStripOwner {
  public:
    static constexpr std::size_t kMaxPhotos = 3;
    static constexpr long kCameraIconTag = 223323;
    static constexpr double kHeight = 110;
    static constexpr const char* kPhotoFailedTip = "照片处理失败,请重新选择";

    // The area for `item`'s photos, `width` wide, in `host` (not owned).
    static std::shared_ptr<ItemPhotoStrip> make(const std::shared_ptr<ViewController>& host,
                                                std::shared_ptr<ItemModel> item, double width,
                                                const PhotoAreaLook& look = PhotoAreaLook::channel(),
                                                PhotoCellOwner cells = PhotoCellOwner::PublishForm);
    ~ItemPhotoStrip() override;

    std::shared_ptr<View> takePhotoView;
    std::shared_ptr<TableView> itemPhotoTableView;
    std::shared_ptr<TapGestureRecognizer> takePhotoTapGesture;
    std::shared_ptr<ItemImageModel> addPhotoViewModel;
    // Runs before the source sheet opens (the form ends editing) and when a
    // row is selected, with its row.
    std::function<void()> willTakePhoto;
    std::function<void(long row)> rowSelected;

    std::size_t photoCount() const;
    bool listsAddPhotoEntry() const;
    void refreshImageArray();
    void restorePhotoStrip();
    void takeOutAddPhotoEntry();
    void takePhoto();
    void showTakePhotoActionSheet();
    // The sheet of the photo sources the device offers, shown in `host`; a
    // choice presents the picker with `delegate`, while `keeper` lives.
    static void showPhotoSourceSheet(const std::shared_ptr<ViewController>& host, std::weak_ptr<const void> keeper,
                                     ImagePickerControllerDelegate* delegate);
    void addPickedImage(ImagePtr image);

    void reviewBigImage(ItemPhotoTableViewCell& cell) override;
    void deleteImageAndCell(ItemPhotoTableViewCell& cell) override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // Each photo by its own id: the next photo moved into a deleted one's
    // place is another photo, even a copy of the same picture.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

  private:
    ItemPhotoStrip() = default;
    PhotoCellOwner cells_ = PhotoCellOwner::PublishForm;
    std::weak_ptr<ViewController> host_;
    std::shared_ptr<ItemModel> item_;
};

}  // namespace kv
