// The photo cell of the activity release, the campaign donation and the
// re-release strips: a framed thumbnail with a delete button (none for the
// add-photo entry). A photo already on the server shows a spinner until its
// full-size picture came; a picture that comes for an entry the cell no
// longer shows is dropped. Taps and deletes go to the form whose back
// reference is set.
#pragma once

#include <memory>
#include <string>

#include "Publishing/ItemPhotoTableViewCell.h"

namespace kv {

class ActivitysSharePhotoCell : public ItemPhotoTableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ActivitysSharePhotoCell";
    static std::shared_ptr<ActivitysSharePhotoCell> initWithStyle(TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    ActivitysSharePhotoCell(TableViewCellStyle style, std::string reuseIdentifier);

    void setImageModel(std::shared_ptr<ItemImageModel> model) override;
    // True for an entry whose full-size picture is on the service.
    static bool isServerPhoto(const ItemImageModel& model);

    // The forms that own a strip, one of them set; not owned. The release
    // form's is the inherited `parentController`.
    PhotoStripOwner* parentVC = nullptr;
    PhotoStripOwner* CarentVC = nullptr;
    void setParentVC(PhotoStripOwner* form) { parentVC = form; }

    // Every back reference that is set gets the tap or the delete.
    void deleteImage();
    void imageViewPress();
    void deleteImagePublish() override { deleteImage(); }
    void imageViewPressPublish() override { imageViewPress(); }
};

}  // namespace kv
