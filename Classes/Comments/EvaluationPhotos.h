// What the evaluation card and the evaluation form share about photos: the
// source sheet ("相册", "拍照", "照片流" as the device offers them) with the
// picker it opens, and the three photo slots shown by the number of photos.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ImagePicker.h"

namespace kv {

class Button;
class ImageView;
class ViewController;

class EvaluationPhotoPicker : private ImagePickerControllerDelegate {
  public:
    // The photo as picked; the caller makes its copies.
    using Picked = std::function<void(const ImagePtr& photo)>;
    ~EvaluationPhotoPicker() override;
    // Shows the sheet over the screen; a chosen source opens the picker.
    void show(ViewController& screen, Picked picked);

  private:
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const PickedMedia&) override;
    void imagePickerControllerDidCancel(ImagePickerController&) override;
    Picked picked_;
    std::shared_ptr<ImagePickerController> picker_;
};

// The three slots by the number of photos: thumbnails in the filled slots,
// the add picture in the first free one (with its add button), delete
// buttons of the filled ones; nothing to add once three are there. A filled
// slot opens the full-screen viewer on the photos themselves at its index.
struct EvaluationSlots {
    class Photos;

    EvaluationSlots();
    std::vector<std::shared_ptr<ImageView>> slots;
    std::vector<std::shared_ptr<Button>> addButtons;
    std::vector<std::shared_ptr<Button>> deleteButtons;
    const char* emptyPicture = "Img_pickImage";
    // `photos`: the large pictures behind the thumbnails, for the viewer;
    // `ids`: each photo's own name, which its slot and delete stand for.
    void refresh(const std::vector<ImagePtr>& thumbnails, const std::vector<ImagePtr>& photos,
                 const std::vector<std::string>& ids = {}) const;

  private:
    std::shared_ptr<Photos> viewerPhotos_;
};

}  // namespace kv
