#include "Home/SharePlateViewController.h"

#include "Shell/RVSideMenu.h"
#include "foundation/UserDefaults.h"

namespace kv {

std::shared_ptr<SharePlateViewController> SharePlateViewController::init() {
    return std::make_shared<SharePlateViewController>();
}

SharePlateViewController::SharePlateViewController() : TitledViewController("首页") {}

void SharePlateViewController::viewDidLoad() {
    TitledViewController::viewDidLoad();
    // The set goes with this screen, so the handler never outlives it.
    observers_.observe("showChooseView", [this](const Notification&) { showChooseView(); });
}

void SharePlateViewController::viewWillAppear(bool animated) {
    UserDefaults::standard()->setBool(true, kHaveEnterSharePlateViewControllerKey);
    TitledViewController::viewWillAppear(animated);
}

void SharePlateViewController::viewWillDisappear(bool animated) {
    UserDefaults::standard()->setBool(false, kHaveEnterSharePlateViewControllerKey);
    TitledViewController::viewWillDisappear(animated);
}

void SharePlateViewController::openLeftSideViewController() {
    if (auto menu = sideMenuViewController(*this)) menu->presentLeftViewController();
}

void SharePlateViewController::showChooseView() {
    ++chooserRequests_;
}

}  // namespace kv
