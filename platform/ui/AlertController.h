// The alert controller of system version 8 on: a title, a message, actions
// (default, cancel, destructive) and, in the alert style, text fields. It is
// presented modally over the presenter (which stays in view, dimmed). In the
// action-sheet style it rises from the bottom as two rounded groups: the
// title, message and other actions, and apart below them the cancel action.
//
// `view()` is the sheet (or the alert's card) itself, with its origin at the
// card's top-left corner, so views a caller adds to it (the share sheets' icon
// grid) sit on the card; line breaks in the message reserve the room for them.
// A tap on an action dismisses the controller and then runs the action's
// handler, exactly once; dismissal by code runs no handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/PresentationStyle.h"
#include "ui/ViewController.h"

namespace kv {

class AlertController;
class Backdrop;
class Button;
class Label;
class TextField;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction {
  public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style,
                                                        Handler handler = {});

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    // Takes effect on a shown controller at once.
    void setEnabled(bool enabled);

  private:
    friend class AlertController;
    std::string title_;
    AlertActionStyle style_ = AlertActionStyle::Default;
    Handler handler_;
    bool enabled_ = true;
    std::weak_ptr<Button> button_;
};

class AlertController : public ViewController, public PresentedOverContext {
  public:
    static constexpr double kAnimationDuration = 0.3;

    static std::shared_ptr<AlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                     std::optional<std::string> message,
                                                                     AlertControllerStyle preferredStyle);
    AlertController();
    ~AlertController() override;

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return style_; }

    // Actions show in the order added, the cancel action apart (last in a
    // sheet, first of two in an alert). A second cancel action is refused.
    bool addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Alert style only; refused (false) in a sheet, as the platform refuses it.
    bool addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // The button of an action (while shown); null otherwise.
    std::shared_ptr<Button> buttonForAction(const AlertAction& action) const;
    // Alert controllers on screen, bottom to top.
    static std::vector<std::shared_ptr<AlertController>> visibleAlertControllers();

    Rect frameForPresentation(const Rect& windowBounds) override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    class Card;
    void build(double width);
    void actionTapped(const std::shared_ptr<AlertAction>& action);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    AlertControllerStyle style_ = AlertControllerStyle::Alert;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::vector<std::shared_ptr<Label>> labels_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Backdrop> backdrop_;
    Size cardSize_;
    bool answered_ = false;
};

}  // namespace kv
