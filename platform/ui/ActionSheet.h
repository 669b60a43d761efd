// The action sheet: a title and a column of buttons rising from the bottom of
// the window. Indexes follow the platform: made with a destructive title, that
// button is 0; the other titles follow in order and the cancel button comes
// last; buttons added later take the next indexes (so a sheet made with
// destructive and cancel titles and given the others afterwards has the
// destructive 0, the cancel 1, the others from 2). Both the cancel and the
// destructive index can be set (-1 for none). The cancel button is drawn
// apart at the bottom, the destructive one in red.
//
// The title's height is room at the top of the sheet: a title of line breaks
// reserves room for views a caller adds to the sheet itself (sheet
// coordinates, full window width). A tap tells the delegate clicked,
// will-dismiss and, after the slide, did-dismiss; dismissal by code tells
// only will/did-dismiss.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace kv {

class ActionSheet;
class Backdrop;
class Button;
class Label;

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// Every callback is optional. Held weakly: a delegate that has gone hears nothing.
class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
};

class ActionSheet : public View {
  public:
    static constexpr double kSlideDuration = 0.3;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    // Kept for the screens; the sheet draws the platform's light look in every style.
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }

    // --- Buttons -------------------------------------------------------------------
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    // The first button that is neither cancel nor destructive; -1 without one.
    long firstOtherButtonIndex() const;
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    // --- Showing ----------------------------------------------------------------------
    // In the window of `view` (or the key window); over a tab bar alike.
    void showInView(View& view);
    void showFromTabBar(View& tabBar);
    void dismissWithClickedButtonIndex(long index, bool animated);
    bool isVisible() const { return visible_; }
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void relayout(double width);
    void buttonTapped(long index);
    void finishDismissal(long index);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;

    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<Rect> groups_;          // the rounded panels behind the buttons
    std::vector<double> separators_;    // y of the lines between buttons
    std::weak_ptr<Backdrop> backdrop_;  // the window owns it, and it owns this
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace kv
