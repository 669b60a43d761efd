// The launch gate's surroundings in tests: the application delegate's window
// with the gate's root, and readers of what a tap on a template opened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarDetailViewController.h"
#include "Home/TemplateModel.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/CheckUpdateSysConstant.h"
#include "Shell/RVSideMenu.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv::gate_test {

inline std::shared_ptr<TemplateModel> makeTemplate(const std::string& type, const std::string& id = "88",
                                                   const std::string& state = "1") {
    auto model = std::make_shared<TemplateModel>();
    model->templateType = type;
    model->redirectDict = Value::dictionary({{"id", Value(id)}});
    model->redirectUrl = "http://promo.example/" + type;
    model->state = state;
    model->reqPutUrl = "http://apply.example/" + id;
    return model;
}

// "<screen class>:<id>" of a template's target screen; empty for any other screen.
inline std::string describeTarget(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return "";
    // A finished share's detail is a share detail too: it is told first.
    if (auto s = std::dynamic_pointer_cast<SuccessDonationDetailViewController>(screen)) {
        auto share = s->sharedItemModel ? s->sharedItemModel->donatedItem : nullptr;
        return share && s->itemModel == share ? "success:" + share->itemLocalID.value_or("") : "success:?";
    }
    if (auto s = std::dynamic_pointer_cast<DonationDetailViewController>(screen)) {
        auto share = std::dynamic_pointer_cast<DonationModel>(s->itemModel);
        return share ? "share:" + share->itemLocalID.value_or("") : "share:?";
    }
    if (auto s = std::dynamic_pointer_cast<ApplyingDetailViewController>(screen)) {
        return s->itemModel() ? "request:" + s->itemModel()->itemLocalID.value_or("") : "request:?";
    }
    if (auto s = std::dynamic_pointer_cast<CalendarDetailViewController>(screen)) {
        auto activity = std::dynamic_pointer_cast<ActivitysMOdel>(s->itemModel);
        return activity ? "activity:" + activity->firstActivityId() : "activity:?";
    }
    return "";
}

// The application delegate's window, shown, with no root yet (the launch image).
inline std::shared_ptr<Window> shownDelegateWindow() {
    auto delegate = AppDelegate::shared();
    if (!delegate->window) delegate->window = std::make_shared<Window>();
    delegate->window->makeKeyAndVisible();
    return delegate->window;
}

}  // namespace kv::gate_test
