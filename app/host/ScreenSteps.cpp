/*
 * Carries out the script steps that act on view controllers directly instead of through touches.
 * Each call finds afresh what is on screen, starting from the root controller of the front window
 * and following the chain of presented controllers, and keeps nothing between calls. It then
 * pushes, presents, pops, dismisses, or answers a picker or scanner, and lets the driver settle so
 * that the next step meets the finished screen. When the needed screen is missing or refuses, the
 * result is an error with a readable message.
 */
#include "host/ScreenSteps.h"

#include <filesystem>
#include <memory>

#include "Shell/AppDelegate.h"
#include "media/Capture.h"
#include "ui/Application.h"
#include "ui/Driver.h"
#include "ui/ImagePicker.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::app {

namespace {

inline constexpr const char kScreenStepErrorDomain[] = "KVAppScreenStepErrorDomain";

Error stepError(std::string message) {
    return Error(kScreenStepErrorDomain, 1, std::move(message));
}

// The root controller of the window in front.
std::shared_ptr<ViewController> rootController() {
    // A key window without a root controller is passed over, and the first window in the list that
    // has one is used. The result is null when no window has a root, which callers must check.
    auto application = Application::shared();
    if (auto key = application->keyWindow(); key && key->rootViewController()) return key->rootViewController();
    for (const auto& window : application->windows())
        if (window->rootViewController()) return window->rootViewController();
    return nullptr;
}

// The top of the chain of presented controllers; nullptr when nothing is presented.
std::shared_ptr<ViewController> topPresented(const std::shared_ptr<ViewController>& root) {
    // With A presenting B and B presenting C, `top` becomes B, then C, and the loop ends because C
    // presents nothing. A null root gives null.
    std::shared_ptr<ViewController> top;
    for (auto at = root; at && at->presentedViewController(); at = at->presentedViewController())
        top = at->presentedViewController();
    return top;
}

// The navigation stack a person sees: the presented one on top, else the selected tab's.
std::shared_ptr<NavigationController> visibleNavigation(const std::shared_ptr<ViewController>& presented) {
    // A presented controller that is not a navigation controller gives null, not the tab's stack
    // underneath: that stack is covered, so a push there would not be seen.
    if (presented) return std::dynamic_pointer_cast<NavigationController>(presented);
    return AppDelegate::shared()->navigationController();
}

}  // namespace

// The screen is built first, so an unknown class or bad arguments fail before the app's screens
// are touched.
Status openScreen(std::string_view className, const ScreenArguments& arguments) {
    Result<ScreenOpening> opening = ScreenRegistry::shared().make(className, arguments);
    if (!opening) return opening.error();
    auto root = rootController();
    if (!root) return stepError("no window shows a screen yet");
    auto presented = topPresented(root);
    if (opening->how == ScreenOpening::How::Present) {
        // Presenting goes through the topmost controller, and through the root only when nothing
        // is presented yet.
        ViewController& presenter = presented ? *presented : *root;
        if (!presenter.presentViewController(opening->controller, true))
            return stepError("the screen on top refused to present " + std::string(className));
    } else {
        auto navigation = visibleNavigation(presented);
        if (!navigation) return stepError("no navigation stack is visible to push " + std::string(className) + " onto");
        if (!navigation->pushViewController(opening->controller, true))
            return stepError("the navigation stack refused " + std::string(className));
    }
    Driver().settle();
    return {};
}

Status goBack() {
    auto root = rootController();
    if (!root) return stepError("no window shows a screen yet");
    auto presented = topPresented(root);
    auto navigation = visibleNavigation(presented);
    // More than one controller means there is a screen below to return to. A presented stack down
    // to its first screen, or a presented controller without a stack, is dismissed as a whole
    // instead.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
    } else if (presented) {
        presented->dismissViewControllerAnimated(true);
    } else {
        return stepError("nothing to go back from: the first screen of the stack is shown");
    }
    Driver().settle();
    return {};
}

Status pickPhoto(const std::string& name) {
    auto root = rootController();
    std::shared_ptr<ImagePickerController> picker;
    // The walk goes from the lowest presented controller to the highest and overwrites `picker`,
    // so the topmost one is kept. A picker may be presented itself or be the top screen of a
    // presented navigation stack.
    for (auto at = root ? root->presentedViewController() : nullptr; at; at = at->presentedViewController()) {
        if (auto found = std::dynamic_pointer_cast<ImagePickerController>(at)) picker = found;
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(at))
            if (auto found = std::dynamic_pointer_cast<ImagePickerController>(navigation->topViewController()))
                picker = found;
    }
    if (!picker) return stepError("no photo picker is open");
    const std::vector<std::string> files = picker->offeredFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path path(files[i]);
        // "cat" and "cat.png" both match the file "cat.png". If "cat.jpg" is offered too, plain
        // "cat" takes whichever comes first in the list.
        if (path.filename() != name && path.stem() != name) continue;
        if (!picker->pickImageAtIndex(i)) return stepError("the photo picker did not take " + name);
        Driver().settle();
        return {};
    }
    std::string offered;
    for (const std::string& file : files) offered += (offered.empty() ? "" : ", ") + std::filesystem::path(file).filename().string();
    return stepError("the photo picker offers no picture '" + name + "' (it offers: " +
                     (offered.empty() ? "nothing; see --photos" : offered) + ")");
}

Status scanCode(const std::string& text) {
    // A result of 0 from showCode is taken to mean that nothing received the code.
    if (CaptureScene::shared()->showCode(kMetadataObjectTypeQRCode, text) == 0)
        return stepError("no code scanner is open");
    Driver().settle();
    return {};
}

}  // namespace kv::app
