#include "Wishes/detailWishViewController.h"

#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "ui/Application.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

std::shared_ptr<detailWishViewController> detailWishViewController::init() {
    return std::make_shared<detailWishViewController>();
}

detailWishViewController::detailWishViewController() : TitledViewController("心愿详情") {
    NotificationCenter::defaultCenter().addObserver(this, kWishShowAddBeanNotification, [this](const Notification& n) {
        wishState = "10";
        const Value& beans = n.userInfo["wishBeanStr"];
        if (!beans.isString() || beans.asString().empty()) return;
        if (auto window = Application::shared()->keyWindow())
            Toast::show(*window, kv::format("     已帮助\n成功冻结%@颗分享豆", beans), 1.3, ToastPosition::Center);
    });
}

detailWishViewController::~detailWishViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

}  // namespace kv
