// The photo picker: a screen presented modally that offers the pictures of a
// source (the photo library, the saved-photos album or the camera). Here the
// pictures come from a folder that a test or the command line names; a tap on
// one picks it (a square centre crop as the edited picture when editing is
// allowed), the camera's shutter takes the folder's "camera" picture (else its
// first), and "取消" cancels. The delegate hears exactly one of picked or
// cancelled and dismisses the picker; without a delegate it dismisses itself.
// The status bar the camera hides comes back when the picker goes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/ViewController.h"

namespace kv {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The only media type pictures have.
inline constexpr const char kMediaTypeImage[] = "public.image";

struct PickedMedia {
    std::string mediaType = kMediaTypeImage;
    ImagePtr originalImage;
    ImagePtr editedImage;  // only when editing is allowed
    Rect cropRect;         // of the edited picture, in the original's points
    std::string fileName;  // which picture of the folder it was
};

// Held without ownership: the owner clears the delegate before it goes.
class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const PickedMedia&) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public ViewController {
  public:
    // The folder the pictures come from (PNG and JPEG files, by name); empty
    // for none. Sources without pictures still open, with nothing to pick.
    static void setPhotoFolder(std::string path);
    static const std::string& photoFolder();
    // All three are there unless a test or the command line says otherwise.
    static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // {"public.image"} for an available source, nothing otherwise.
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType type);

    ImagePickerController();
    ~ImagePickerController() override;

    ImagePickerSourceType sourceType() const { return source_; }
    // An unavailable source is refused (the type stays).
    bool setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // The picture files offered now (full paths, sorted).
    std::vector<std::string> offeredFiles() const;
    // What the buttons do: pick the picture at an index, press the shutter, cancel.
    // False when there is no such picture or the picker already answered.
    bool pickImageAtIndex(std::size_t index);
    bool takePicture();
    void cancel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

  private:
    bool pickFile(const std::string& path);
    void finishWithoutDelegate();

    ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    ImagePickerControllerDelegate* delegate_ = nullptr;
    std::optional<bool> statusBarWasHidden_;
    bool allowsEditing_ = false;
    bool answered_ = false;
};

}  // namespace kv
