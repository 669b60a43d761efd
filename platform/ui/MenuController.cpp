/*
 * Shows and hides a bubble of edit buttons over a window and routes a tapped button's action to
 * the window's first responder. setTargetRect has to come first, since setMenuVisible finds the
 * window, the responder and the bubble's position through the stored view. bubble_ doubles as the
 * visible flag, while actions_ and buttons_ are filled on showing and cleared together in hide().
 * A tap goes through chosen(), which hides the menu before the action runs.
 */
#include "ui/MenuController.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "foundation/Singleton.h"
#include "ui/Button.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kHeight = 36;
constexpr double kPadding = 12;
const EditAction kOrder[] = {EditAction::Cut,    EditAction::Copy,
                                        EditAction::Paste,  EditAction::Select,
                                        EditAction::SelectAll, EditAction::Delete};

}  // namespace

std::string editActionTitle(EditAction action) {
    switch (action) {
        case EditAction::Cut: return "剪切";
        case EditAction::Copy: return "拷贝";
        case EditAction::Paste: return "粘贴";
        case EditAction::Select: return "选择";
        case EditAction::SelectAll: return "全选";
        case EditAction::Delete: return "删除";
    }
    return {};
}

std::shared_ptr<MenuController> MenuController::sharedMenuController() {
    return SharedInstance<MenuController>::get();
}

MenuController::~MenuController() {
    // Takes the bubble off the window without posting the hide notifications.
    if (bubble_) bubble_->removeFromSuperview();
}

void MenuController::setTargetRect(const Rect& rect, View& view) {
    targetRect_ = rect;
    // Held weakly, so the menu does not keep the view alive; once the view is gone, a new show
    // returns false.
    targetView_ = view.weak_from_this();
}

std::shared_ptr<Button> MenuController::buttonForAction(EditAction action) const {
    // actions_ and buttons_ run in parallel, so the index of an action is the index of its button.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i] == action) return buttons_[i];
    return nullptr;
}

bool MenuController::setMenuVisible(bool visible, bool) {
    if (!visible) {
        hide();
        return true;
    }
    // A menu already on show stays as it is: a new target rectangle or responder counts only after
    // a hide and another show.
    if (bubble_) return true;
    auto target = targetView_.lock();
    auto* window = target ? dynamic_cast<Window*>(target->window()) : nullptr;
    auto* first = window ? dynamic_cast<EditActionResponder*>(window->firstResponder()) : nullptr;
    if (!first) return false;
    std::vector<EditAction> actions;
    for (auto action : kOrder)
        if (first->canPerformAction(action)) actions.push_back(action);
    if (actions.empty()) return false;

    // Posted after the checks have passed but before actions_ and bubble_ are set, so observers
    // still see an invisible menu with no actions.
    NotificationCenter::defaultCenter().post(kMenuControllerWillShowMenuNotification, this);
    actions_ = actions;
    auto bubble = std::make_shared<View>();
    bubble->setBackgroundColor(Color(0.1, 0.1, 0.1, 0.92));
    bubble->layer()->setCornerRadius(6);
    double x = 0;
    for (auto action : actions_) {
        const std::string title = editActionTitle(action);
        const double width = measureText(title, Font::system(14)).width + 2 * kPadding;
        auto button = std::make_shared<Button>(Rect(x, 0, width, kHeight), ButtonType::Custom);
        button->setTitle(title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::system(14));
        button->addTarget(
            [this, action](Control&) {
                // The menu lives as long as the process; hold it through the call.
                auto keep = sharedMenuController();
                chosen(action);
            },
            ControlEvents::TouchUpInside);
        if (x > 0) {
            auto line = std::make_shared<View>(Rect(x, 6, 0.5, kHeight - 12));
            line->setBackgroundColor(Color::white(1, 0.35));
            bubble->addSubview(line);
        }
        bubble->addSubview(button);
        buttons_.push_back(button);
        x += width;
    }
    // Above the target, centred on it and kept on screen; below when no room above.
    const Rect inWindow = target->convertRectTo(targetRect_, nullptr);
    const Rect screen = window->bounds();
    double y = inWindow.minY() - kHeight - 8;
    if (y < screen.minY() + 20) y = inWindow.maxY() + 8;
    // In a 320-wide window at origin 0, a 200-wide bubble aimed at x 300 would start at 200; the
    // upper bound 320 - 200 - 4 pulls it back to 116. For a bubble too wide to fit, the max holds
    // the upper bound at 4, as std::clamp needs its bounds in order.
    const double left = std::clamp(inWindow.midX() - x / 2, screen.minX() + 4, std::max(4.0, screen.maxX() - x - 4));
    bubble->setFrame(Rect(left, y, x, kHeight));
    window->addOverlay(bubble);
    bubble_ = bubble;
    NotificationCenter::defaultCenter().post(kMenuControllerDidShowMenuNotification, this);
    return true;
}

void MenuController::hide() {
    if (!bubble_) return;
    NotificationCenter::defaultCenter().post(kMenuControllerWillHideMenuNotification, this);
    bubble_->removeFromSuperview();
    bubble_.reset();
    buttons_.clear();
    actions_.clear();
    NotificationCenter::defaultCenter().post(kMenuControllerDidHideMenuNotification, this);
}

void MenuController::chosen(EditAction action) {
    auto target = targetView_.lock();
    auto* window = target ? dynamic_cast<Window*>(target->window()) : nullptr;
    auto* first = window ? dynamic_cast<EditActionResponder*>(window->firstResponder()) : nullptr;
    // The tapped button is still running its action: keep it until this returns.
    const std::vector<std::shared_ptr<Button>> keep = buttons_;
    hide();
    // Asked again because observers of the hide notifications may have changed what the responder
    // can do.
    if (first && first->canPerformAction(action)) first->performEditAction(action);
}

}  // namespace kv
