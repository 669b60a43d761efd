// The edit menu: a dark bubble of items ("剪切", "拷贝", "粘贴", "选择",
// "全选", "删除") pointing at a target rectangle. It offers, in that order,
// the standard actions the first responder of the target's window can
// perform (see EditActionResponder) and sends the tapped one to it; the menu
// then hides. Showing and hiding post the will/did notifications on the
// default centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Responder.h"
#include "ui/View.h"

namespace kv {

class Button;

inline constexpr const char kMenuControllerWillShowMenuNotification[] = "UIMenuControllerWillShowMenuNotification";
inline constexpr const char kMenuControllerDidShowMenuNotification[] = "UIMenuControllerDidShowMenuNotification";
inline constexpr const char kMenuControllerWillHideMenuNotification[] = "UIMenuControllerWillHideMenuNotification";
inline constexpr const char kMenuControllerDidHideMenuNotification[] = "UIMenuControllerDidHideMenuNotification";

// The edit menu's standard actions.
enum class EditAction { Cut, Copy, Paste, Select, SelectAll, Delete };

// A responder that takes edit actions derives from this too: the menu offers
// those it can perform and sends it the chosen one.
class EditActionResponder {
  public:
    virtual ~EditActionResponder() = default;
    virtual bool canPerformAction(EditAction action) const = 0;
    virtual void performEditAction(EditAction action) = 0;
};

// The title the menu shows for an action.
std::string editActionTitle(EditAction action);

class MenuController {
  public:
    static std::shared_ptr<MenuController> sharedMenuController();
    ~MenuController();

    // Where the menu points: a rectangle in `view`'s coordinates.
    void setTargetRect(const Rect& rect, View& view);
    bool isMenuVisible() const { return static_cast<bool>(bubble_); }
    // Showing needs a first responder in the target view's window that can
    // perform at least one action; otherwise nothing shows (false).
    bool setMenuVisible(bool visible, bool animated = false);
    // The actions on show, in order.
    const std::vector<EditAction>& visibleActions() const { return actions_; }
    // The button of an action on show; null otherwise.
    std::shared_ptr<Button> buttonForAction(EditAction action) const;

  private:
    void hide();
    void chosen(EditAction action);

    std::weak_ptr<View> targetView_;
    Rect targetRect_;
    std::shared_ptr<View> bubble_;
    std::vector<EditAction> actions_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace kv
