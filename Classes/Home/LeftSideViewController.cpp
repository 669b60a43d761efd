#include "Home/LeftSideViewController.h"

#include "ui/Color.h"

namespace kv {

std::shared_ptr<LeftSideViewController> LeftSideViewController::init() {
    return std::make_shared<LeftSideViewController>();
}

LeftSideViewController::LeftSideViewController() : TitledViewController("频道") {}

void LeftSideViewController::viewDidLoad() {
    TitledViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(51, 51, 51));
    // The set goes with this screen, so the handler never outlives it.
    observers_.observe("refrashLeftSideView", [this](const Notification&) { refrashLeftSideView(); });
}

void LeftSideViewController::refrashLeftSideView() {
    ++reloadCount_;
}

}  // namespace kv
