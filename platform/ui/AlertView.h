// The alert box: a title, a message, optional text fields and buttons in the
// platform's index order (the cancel button 0 when there is one, the other
// buttons from 1 in the order given; without a cancel button the others from
// 0; buttons added later get the next indexes). A tap on a button tells the
// delegate clicked, will-dismiss and, when the fade has ended, did-dismiss.
// Code may dismiss it with any index: will/did-dismiss only, no click. An
// alert without buttons stays until code dismisses it.
//
// show() puts it over the key window on a dimmed backdrop; the newest alert
// shows, older ones wait under it. The alert lives while it is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace kv {

class AlertView;
class Backdrop;
class Button;
class Label;
class TextField;
class Window;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// Every callback is optional. Held weakly: a delegate that has gone hears nothing.
class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
    // Asked when shown and after each change of its text fields: whether the
    // first other button can be pressed.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

class AlertView : public View {
  public:
    // Seconds the alert takes to fade in or out.
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kWidth = 270;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Buttons -------------------------------------------------------------------
    // The new button's index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    // -1 when there is none.
    long firstOtherButtonIndex() const;
    // The button on screen for an index (made when the alert is laid out).
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    // --- Text input ------------------------------------------------------------------
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // 0 (and 1 for login and password); null for others or the default style.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;

    // --- Showing ----------------------------------------------------------------------
    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);
    bool isVisible() const { return visible_; }
    // Shown alerts, the oldest first (the last is the one on top).
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void rebuildButtons();
    void buttonTapped(long index);
    void updateFirstOtherButton();
    void relayout();
    // Buttons in the order they are drawn.
    std::vector<long> displayOrder() const;
    void finishDismissal(long index);

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    long cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::shared_ptr<Button>> buttons_;  // by index
    std::vector<double> separatorsY_;
    std::vector<double> separatorsX_;
    double buttonsTop_ = 0;
    std::weak_ptr<Backdrop> backdrop_;  // the window owns it, and it owns this
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace kv
