/*
 * Builds the picker's screen from plain views and turns a tap into one answer. The folder and the
 * availability of sources are shared by all pickers, while each picker keeps its own source,
 * delegate and answered_ flag. viewDidLoad lays out either the shutter or a grid over
 * offeredFiles; pickImageAtIndex and takePicture choose a path from a fresh reading of that list
 * and hand it to pickFile. pickFile and cancel both check and set answered_, so whichever comes
 * first decides the outcome. The source has to be set before the view loads to get the matching
 * layout.
 */
#include "ui/ImagePicker.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/FileManager.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "media/Capture.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {

namespace {

// A source with no entry in the map counts as available. The camera gets no entry, because its
// state is kept in CameraState.
struct PickerSettings {
    std::string folder;
    std::map<ImagePickerSourceType, bool> available;
};

std::shared_ptr<PickerSettings> settings() {
    return SharedInstance<PickerSettings>::get();
}

// Goes by the ending of the name in any letter case, so "IMG.JPG" counts. The contents are not
// looked at here; a file that does not decode is turned away in pickFile.
bool isPicture(const std::string& name) {
    const std::string lower = toLower(name);
    return hasSuffix(lower, ".png") || hasSuffix(lower, ".jpg") || hasSuffix(lower, ".jpeg");
}

// Fits the title and the cancel button, which start at 20 and are 44 high.
constexpr double kBarHeight = 64;
// Four thumbs in a row end at 2 + 3 * 80 + 78 = 320 points; the sizes are fixed and do not follow
// the view's width.
constexpr double kThumb = 78;
constexpr double kGap = 2;

}  // namespace

void ImagePickerController::setPhotoFolder(std::string path) {
    settings()->folder = std::move(path);
}

const std::string& ImagePickerController::photoFolder() {
    return settings()->folder;
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
    // The camera source is the phone's camera: one fact for the picker and barcode capture.
    if (type == ImagePickerSourceType::Camera) {
        CameraState::shared()->setAvailable(available);
        return;
    }
    settings()->available[type] = available;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera) return CameraState::shared()->available();
    auto s = settings();
    auto it = s->available.find(type);
    return it == s->available.end() || it->second;
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType type) {
    if (!isSourceTypeAvailable(type)) return {};
    return {kMediaTypeImage};
}

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

// Stores the type without rebuilding anything: a view that is already loaded keeps its layout,
// while takePicture and viewWillAppear go by the new value.
bool ImagePickerController::setSourceType(ImagePickerSourceType type) {
    if (!isSourceTypeAvailable(type)) return false;
    source_ = type;
    return true;
}

std::vector<std::string> ImagePickerController::offeredFiles() const {
    std::vector<std::string> out;
    const std::string& folder = photoFolder();
    if (folder.empty()) return out;
    auto names = FileManager::contentsOfDirectory(folder);
    // A folder that cannot be listed gives an empty list, the same as no folder at all.
    if (!names) return out;
    for (const std::string& name : *names) {
        if (isPicture(name)) out.push_back(folder + "/" + name);
    }
    // The order gives an index its meaning: the grid is laid out by it and pickImageAtIndex looks
    // up by it. Names compare by character code, so "B.png" comes before "a.png".
    std::sort(out.begin(), out.end());
    return out;
}

void ImagePickerController::viewDidLoad() {
    std::shared_ptr<View> root = view();
    root->setBackgroundColor(source_ == ImagePickerSourceType::Camera ? Color::black() : Color::white());
    const Rect b = root->bounds();
    auto bar = std::make_shared<View>(Rect(0, 0, b.width(), kBarHeight));
    bar->setBackgroundColor(Color::white(0.97));
    auto title = std::make_shared<Label>(Rect(80, 20, b.width() - 160, 44));
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::boldSystem(17));
    title->setText(source_ == ImagePickerSourceType::Camera ? "相机" : "照片");
    bar->addSubview(title);
    auto cancelButton = std::make_shared<Button>(Rect(b.width() - 70, 20, 60, 44), ButtonType::Custom);
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(Color::rgb(0, 122, 255));
    // The buttons sit in this controller's own view, so a strong capture would let the view keep
    // its controller alive. Once the controller is gone, a tap does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    cancelButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->cancel();
        },
        ControlEvents::TouchUpInside);
    bar->addSubview(cancelButton);
    root->addSubview(bar);

    if (source_ == ImagePickerSourceType::Camera) {
        auto shutter =
            std::make_shared<Button>(Rect(b.width() / 2 - 33, b.height() - 90, 66, 66), ButtonType::Custom);
        shutter->setBackgroundColor(Color::white());
        // Half of the button's 66-point side, which makes it a circle.
        shutter->layer()->setCornerRadius(33);
        shutter->setAccessibilityLabel("拍照");
        shutter->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                    self->takePicture();
            },
            ControlEvents::TouchUpInside);
        root->addSubview(shutter);
        return;
    }
    // The pictures, four to a row.
    const std::vector<std::string> files = offeredFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Column is i % 4 and row is i / 4 in whole numbers: picture 5 lands in column 1, row 1,
        // at x = 2 + 80 = 82 and y = 64 + 2 + 80 = 146.
        const double x = kGap + static_cast<double>(i % 4) * (kThumb + kGap);
        const double y = kBarHeight + kGap + static_cast<double>(i / 4) * (kThumb + kGap);
        auto thumb = std::make_shared<Button>(Rect(x, y, kThumb, kThumb), ButtonType::Custom);
        // A file that does not decode still gets its button, just without a picture, so that the
        // positions in the grid keep matching the indexes of offeredFiles.
        if (ImagePtr picture = Image::fromFile(files[i])) thumb->setBackgroundImage(picture->centerSquare());
        const std::string name = files[i].substr(files[i].find_last_of('/') + 1);
        thumb->setAccessibilityLabel(name);
        thumb->addTarget(
            [weak, i](Control&) {
                if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                    self->pickImageAtIndex(i);
            },
            ControlEvents::TouchUpInside);
        root->addSubview(thumb);
    }
}

void ImagePickerController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (source_ == ImagePickerSourceType::Camera) {
        std::shared_ptr<Application> app = Application::shared();
        // Read before the bar is hidden, or the value to restore would be lost. For other sources
        // the optional stays empty.
        statusBarWasHidden_ = app->isStatusBarHidden();
        app->setStatusBarHidden(true);
    }
}

void ImagePickerController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Goes by the saved value and not by source_, so the bar comes back even if the source was
    // changed in between. The reset keeps a second call from restoring it again.
    if (statusBarWasHidden_) {
        Application::shared()->setStatusBarHidden(*statusBarWasHidden_);
        statusBarWasHidden_.reset();
    }
}

bool ImagePickerController::pickImageAtIndex(std::size_t index) {
    const std::vector<std::string> files = offeredFiles();
    if (index >= files.size()) return false;
    return pickFile(files[index]);
}

bool ImagePickerController::takePicture() {
    if (source_ != ImagePickerSourceType::Camera) return false;
    const std::vector<std::string> files = offeredFiles();
    if (files.empty()) return false;
    // The dot is part of the match: "Camera.png" is taken, "camera2.png" is not. With several
    // matches the first in sorted order wins.
    auto named = std::find_if(files.begin(), files.end(), [](const std::string& f) {
        const std::string name = toLower(f.substr(f.find_last_of('/') + 1));
        return hasPrefix(name, "camera.");
    });
    return pickFile(named != files.end() ? *named : files.front());
}

// The checks that can refuse a picture come before answered_ is set, so a failed pick leaves the
// picker open for another try or a cancel.
bool ImagePickerController::pickFile(const std::string& path) {
    if (answered_) return false;
    ImagePtr original = Image::fromFile(path);
    if (!original) return false;
    if (std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeImage) == mediaTypes_.end()) return false;
    // Set before the delegate is called, so a cancel or second pick made from inside its callback
    // has no effect.
    answered_ = true;
    PickedMedia media;
    media.originalImage = original;
    media.fileName = path.substr(path.find_last_of('/') + 1);
    if (allowsEditing_) {
        // The editing square, centred, as the picker offers it untouched.
        const Size s = original->size();
        const double side = std::min(s.width, s.height);
        // The origin is rounded down to whole points: a 401 by 300 picture gives side 300, x =
        // floor(50.5) = 50 and y = 0.
        media.cropRect =
            Rect(std::floor((s.width - side) / 2), std::floor((s.height - side) / 2), side, side);
        media.editedImage = original->centerSquare();
    }
    // The delegate may drop the last reference to the picker while handling the call; this one
    // keeps the object alive until the method returns.
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (delegate_) {
        delegate_->imagePickerControllerDidFinishPickingMedia(*this, media);
    } else {
        finishWithoutDelegate();
    }
    return true;
}

void ImagePickerController::cancel() {
    if (answered_) return;
    answered_ = true;
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (delegate_) {
        delegate_->imagePickerControllerDidCancel(*this);
    } else {
        finishWithoutDelegate();
    }
}

void ImagePickerController::finishWithoutDelegate() {
    // A picker that was not presented stays where it is, since there is nothing to dismiss it
    // from.
    if (presentingViewController()) dismissViewControllerAnimated(true);
}

}  // namespace kv
