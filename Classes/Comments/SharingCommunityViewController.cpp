#include "Comments/SharingCommunityViewController.h"

namespace kv {

std::shared_ptr<SharingCommunityViewController> SharingCommunityViewController::init() {
    return std::make_shared<SharingCommunityViewController>();
}

SharingCommunityViewController::SharingCommunityViewController() : TitledViewController("分享圈") {}

void SharingCommunityViewController::viewDidLoad() {
    TitledViewController::viewDidLoad();
    // The set goes with this screen, so the handlers never outlive it.
    observers_.observe("refrashSharingView", [this](const Notification&) { refrashViewController(); });
    observers_.observe("followRefrashViewController",
                       [this](const Notification&) { followRefrashViewController(); });
}

void SharingCommunityViewController::refrashViewController() {
    ++reloadCount_;
}

void SharingCommunityViewController::followRefrashViewController() {
    ++reloadCount_;
}

}  // namespace kv
