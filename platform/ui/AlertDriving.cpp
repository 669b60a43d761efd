/*
 * Finds the alert, action sheet or alert controller on top and taps one of its buttons through the
 * Driver. A press looks up the newest box shown, turns the title or index into a Button and hands
 * that to driver.tap, whose Status is passed back. Whatever can't be found on the way becomes a
 * kDriverNotFound error. Alerts and sheets share the two press templates; a controller is searched
 * through its actions instead.
 */
#include "ui/AlertDriving.h"

#include "ui/ActionSheet.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"

namespace kv::driving {

namespace {

Error missing(std::string what) {
    return Error(kDriverErrorDomain, kDriverNotFound, std::move(what));
}

template <class Box>
std::vector<std::string> titlesOf(const Box& box) {
    std::vector<std::string> out;
    for (long i = 0; i < box.numberOfButtons(); ++i) out.push_back(box.buttonTitleAtIndex(i));
    return out;
}

template <class Box>
Status pressIndex(Driver& driver, const std::shared_ptr<Box>& box, long index, const char* kind) {
    if (!box) return missing(std::string("no ") + kind + " is shown");
    // The index is not checked here: for an AlertView, buttonAtIndex gives null for a negative or
    // too large one, and also before the alert has been laid out.
    std::shared_ptr<Button> button = box->buttonAtIndex(index);
    if (!button) return missing(std::string("the ") + kind + " has no button " + std::to_string(index));
    return driver.tap(*button);
}

template <class Box>
Status pressTitle(Driver& driver, const std::shared_ptr<Box>& box, std::string_view title, const char* kind) {
    if (!box) return missing(std::string("no ") + kind + " is shown");
    for (long i = 0; i < box->numberOfButtons(); ++i) {
        // The first match wins, so of two buttons with the same title only the one with the lower
        // index can be pressed by title; the other needs pressIndex.
        if (box->buttonTitleAtIndex(i) == title) return pressIndex(driver, box, i, kind);
    }
    return missing(std::string("the ") + kind + " has no button \"" + std::string(title) + "\"");
}

}  // namespace

std::shared_ptr<AlertView> topAlert() {
    auto alerts = AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

std::shared_ptr<ActionSheet> topSheet() {
    auto sheets = ActionSheet::visibleSheets();
    return sheets.empty() ? nullptr : sheets.back();
}

std::vector<std::string> alertButtonTitles(const AlertView& alert) {
    return titlesOf(alert);
}

std::vector<std::string> sheetButtonTitles(const ActionSheet& sheet) {
    return titlesOf(sheet);
}

Status pressAlertButton(Driver& driver, std::string_view title) {
    return pressTitle(driver, topAlert(), title, "alert");
}

Status pressAlertButtonAtIndex(Driver& driver, long index) {
    return pressIndex(driver, topAlert(), index, "alert");
}

Status pressSheetButton(Driver& driver, std::string_view title) {
    return pressTitle(driver, topSheet(), title, "action sheet");
}

Status pressSheetButtonAtIndex(Driver& driver, long index) {
    return pressIndex(driver, topSheet(), index, "action sheet");
}

std::shared_ptr<AlertController> topAlertController() {
    auto shown = AlertController::visibleAlertControllers();
    return shown.empty() ? nullptr : shown.back();
}

std::vector<std::string> alertActionTitles(const AlertController& controller) {
    std::vector<std::string> out;
    for (const auto& action : controller.actions()) out.push_back(action->title());
    return out;
}

Status pressAlertAction(Driver& driver, std::string_view title) {
    auto controller = topAlertController();
    if (!controller) return missing("no alert controller is shown");
    for (const auto& action : controller->actions()) {
        if (action->title() != title) continue;
        // An action can be listed and still have no button, so that case gets its own error, apart
        // from an unknown title.
        std::shared_ptr<Button> button = controller->buttonForAction(*action);
        if (!button) return missing("the action \"" + std::string(title) + "\" has no button");
        return driver.tap(*button);
    }
    return missing("the alert controller has no action \"" + std::string(title) + "\"");
}

}  // namespace kv::driving
