// One entry of a form's photo strip: a photo of the item being published or
// the add-photo entry (recognised by "add_photo_bk" in its thumbnail path,
// which gets no delete button). Taps go to the forms that own the strip.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class ItemImageModel;
class ItemPhotoTableViewCell;

// What a form that owns a photo strip answers.
class PhotoStripOwner {
  public:
    virtual ~PhotoStripOwner() = default;
    virtual void deleteImageAndCell(ItemPhotoTableViewCell& cell) = 0;
    virtual void reviewBigImage(ItemPhotoTableViewCell& cell) = 0;
};

inline constexpr const char kAddPhotoMarker[] = "add_photo_bk";
// True for the add-photo entry of a photo list.
bool isAddPhotoEntry(const ItemImageModel& model);

class ItemPhotoTableViewCell : public TableViewCell {
  public:
    ItemPhotoTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<ImageView> thumbImageView;
    std::shared_ptr<Button> deleteButton;
    std::shared_ptr<ItemImageModel> imageModel() const { return imageModel_; }
    virtual void setImageModel(std::shared_ptr<ItemImageModel> model);

    // The create form and the channel form that own the strip; not owned.
    PhotoStripOwner* parentController = nullptr;
    PhotoStripOwner* publishController = nullptr;

    // The channel owner first, then the create owner, each when set.
    virtual void deleteImagePublish();
    virtual void imageViewPressPublish();
    // The create owner alone.
    void deleteImage();
    void imageViewPress();

  protected:
    std::shared_ptr<ItemImageModel> imageModel_;
};

}  // namespace kv
