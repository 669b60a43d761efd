/*
 * Runs a short splash made of two stacked image views. Loading the view starts the picture fetch
 * and wires the skip button and the tap, and the three-second timer starts when the view is about
 * to appear. Skip and timer both end in the same dismissal, while a tap hands the controller to
 * the caller's action. One picture file and the template id in the user defaults form a one-entry
 * store that outlives the controller, so the fetch checks the id before it trusts the file.
 */
#include "Shell/ExpandSplashViewController.h"

#include "Foundation/ImageTransforms.h"
#include "Home/TemplateModel.h"
#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace kv {

namespace {
// Holds the redirectId of the template whose picture was last saved, so the fetch can tell whether
// the file fits the current template.
constexpr const char* kLocalSplashPictureIDKey = "kLocalSplashPictureIDKey";
constexpr const char* kSplashDirectory = "ExpandSplashImages";

std::string splashDirectoryPath() {
    return kv::format("%@/%@", AppHome::documents(), kSplashDirectory);
}
}  // namespace

std::shared_ptr<ExpandSplashViewController> ExpandSplashViewController::initWithTemplateModel(
    std::shared_ptr<TemplateModel> templateModel, ButtonActionBlock buttonActionBlock) {
    auto controller = std::make_shared<ExpandSplashViewController>();
    controller->templateModel = std::move(templateModel);
    controller->buttonActionBlock = std::move(buttonActionBlock);
    return controller;
}

const std::string& ExpandSplashViewController::splashImagePath() {
    if (splashImagePath_.empty()) {
        splashImagePath_ = kv::format("%@/%@", splashDirectoryPath(), "splash_image.png");
    }
    return splashImagePath_;
}

// Needs a loaded view, so loadView calls its base first. The picture view is added last and lies
// on top; its zero alpha lets the launch image show through until the fade.
void ExpandSplashViewController::ExpandSplashViewController_xib() {
    const Rect bounds = viewIfLoaded()->bounds();
    defaultImageView_ = std::make_shared<ImageView>(bounds);
    expandSplashImageView_ = std::make_shared<ImageView>(bounds);
    expandSplashImageView_->setAlpha(0);
    viewIfLoaded()->addSubview(defaultImageView_);
    viewIfLoaded()->addSubview(expandSplashImageView_);
}

void ExpandSplashViewController::loadView() {
    ViewController::loadView();
    ExpandSplashViewController_xib();
}

void ExpandSplashViewController::viewDidLoad() {
    defaultImageView_->setImage(Image::named(Screen::size().height == 568 ? "Default-568h" : "Default"));

    // The view holds the button and the recognizer, and their handlers would hold the controller
    // in turn; a weak pointer avoids that ownership cycle.
    std::weak_ptr<ExpandSplashViewController> weak =
        std::static_pointer_cast<ExpandSplashViewController>(shared_from_this());
    // With a saved picture the callback runs before this call returns; with a download it may come
    // later or not at all, and the launch image then simply stays until the splash closes.
    fetchLocalImageWithTemplateModel(templateModel, [weak](bool success, ImagePtr picture) {
        auto self = weak.lock();
        if (!self || !success) return;
        self->expandSplashImageView_->setImage(picture);
        // The fade goes through the main queue because, for a saved picture, this callback runs
        // inside viewDidLoad, before the splash has appeared.
        dispatch::main([weak] {
            auto self = weak.lock();
            if (!self) return;
            View::animate(0.3, [self] {
                self->expandSplashImageView_->setAlpha(1);
                self->defaultImageView_->setAlpha(0);
            });
        });
    });

    // Placed by the window's root screen, which fills the window.
    Rect area = view()->bounds();
    if (auto window = Application::shared()->keyWindow()) {
        if (const auto& root = window->rootViewController()) area = root->view()->bounds();
    }
    skipButton_ = std::make_shared<Button>(ButtonType::System);
    // Bottom right corner: in an area of 320 by 568 the button starts at x 220, y 528.
    skipButton_->setFrame({area.size.width - 100, area.size.height - 40, 100, 40});
    skipButton_->setBackgroundImage(imageWithColor(Color::gray()), ControlState::Highlighted);
    skipButton_->setBackgroundImage(imageWithColor(Color::rgb(134, 168, 40)), ControlState::Normal);
    skipButton_->setTitle("跳过 >>");
    skipButton_->setTitleColor(Color::white());
    skipButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->dismissButtonAction();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(skipButton_);

    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->triggerButtonAction();
    });
    // Makes gestureRecognizerShouldBegin decide which taps count; without it a tap on the skip
    // button could also run the template action.
    tap->setDelegate(this);
    view()->addGestureRecognizer(tap);
}

void ExpandSplashViewController::viewWillAppear(bool /*animated*/) {
    std::weak_ptr<ExpandSplashViewController> weak =
        std::static_pointer_cast<ExpandSplashViewController>(shared_from_this());
    // The three seconds run from here whether or not the picture has arrived, so a slow download
    // can leave the launch image showing the whole time.
    timer = Timer::scheduled(kDisplaySeconds, false, [weak](Timer&) {
        if (auto self = weak.lock()) self->dismissModalViewByTimeUp();
    });
}

bool ExpandSplashViewController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    View* view = recognizer.view();
    if (!view) return false;
    // A touch on a button (the skip button) belongs to the button alone.
    if (dynamic_cast<Button*>(view)) return false;
    // The recognizer sits on the whole view, so the hit test finds what really lies under the
    // finger. In a 320 by 568 area a touch at (250, 540) hits the skip button and is refused; a
    // touch on no view at all gives a null cast and is accepted.
    auto hit = view->hitTest(recognizer.locationInView(view), nullptr);
    return !std::dynamic_pointer_cast<Button>(hit);
}

void ExpandSplashViewController::triggerButtonAction() {
    if (!buttonActionBlock) return;
    // Cleared before the call: the action runs once however often the user taps.
    ButtonActionBlock action = std::move(buttonActionBlock);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
    // check at the top to hold on the next tap.
    buttonActionBlock = nullptr;
    // Closing the splash is left to the action, which gets the controller for that purpose.
    action(std::static_pointer_cast<ExpandSplashViewController>(shared_from_this()));
}

void ExpandSplashViewController::dismissButtonAction() {
    // Stops the pending time-up call, which would otherwise ask for a second dismissal.
    if (timer && timer->isValid()) timer->invalidate();
    dismissSelfViewController();
}

void ExpandSplashViewController::dismissModalViewByTimeUp() {
    dismissSelfViewController();
}

void ExpandSplashViewController::dismissSelfViewController() {
    // A splash that is already gone has no presenter: nothing to do.
    if (!presentingViewController()) return;
    dismissViewControllerAnimated(true);
}

bool ExpandSplashViewController::createTargetDirectory() {
    const std::string directory = splashDirectoryPath();
    if (FileManager::isDirectory(directory)) return true;
    return FileManager::createDirectory(directory, true).ok();
}

// Example: with "A" stored, template "A" is read from the file without any network use, while
// template "B" is downloaded, replaces the file and then becomes the stored id.
void ExpandSplashViewController::fetchLocalImageWithTemplateModel(const std::shared_ptr<TemplateModel>& model,
                                                                  FetchFinishedBlock finished) {
    const std::string templateId = model ? model->redirectId() : std::string();
    const std::string storedId = UserDefaults::standard()->stringForKey(kLocalSplashPictureIDKey);
    const std::string path = splashImagePath();
    // An empty template id never counts as a match, even when the stored id is empty too.
    if (!templateId.empty() && templateId == storedId) {
        ImagePtr saved = Image::fromFile(path);
        if (finished) finished(saved != nullptr, saved);
        return;
    }
    if (!createTargetDirectory()) {
        if (finished) finished(false, nullptr);
        return;
    }
    const std::string url = model ? model->imageUrl : std::string();
    // The callback captures copies of the id and path, not the controller, so a picture that
    // arrives after the splash has closed is still saved for the next launch.
    downloadImageWithURL(url, ImageLoadOptions::RetryFailed, {},
                         [templateId, path, finished](ImagePtr image, const std::optional<Error>& error,
                                                      ImageCacheType, bool done) {
                             // Calls that are not the final one are ignored, so neither the file
                             // nor the screen gets an unfinished picture.
                             if (error || !done) return;
                             if (image) {
                                 // The bytes written are JPEG, although the shared path ends in
                                 // .png.
                                 Result<Bytes> jpeg = image->jpegData(1.0);
                                 // The id names the file's picture only once the file holds it.
                                 if (jpeg.ok() && FileManager::writeAtomically(path, jpeg.value()).ok()) {
                                     (void)UserDefaults::standard()->setObject(Value(templateId),
                                                                               kLocalSplashPictureIDKey);
                                 }
                             }
                             // Runs even when saving failed: the picture is still shown now, and
                             // the stored id stays unchanged.
                             if (finished) finished(image != nullptr, image);
                         });
}

}  // namespace kv
