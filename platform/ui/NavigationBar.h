// The 44-point bar at the top of a navigation controller: a stack of
// navigation items of which it shows the top one (title or title view, left
// and right bar button items) and a back button naming the item below, over a
// background of an image or a bar tint. Its background also fills the status
// bar's strip above it, as the platform's bars do from system version 7 on.
//
// Look: a value set on the bar wins; else the appearance registry
// (Appearance.h) for the class "NavigationBar" (or the bar's own class), read
// whenever the bar restyles (when it enters a window, or its items change):
// "barTintColor" (Color), "tintColor" (Color, bar buttons and the back
// button), "backgroundImage[Default]" or "backgroundImage" (ImagePtr),
// "titleTextAttributes" (TextAttributes). Bar button items and the back
// button read the class "BarButtonItem": "titleTextAttributes[Normal]" or
// "titleTextAttributes" (TextAttributes), "tintColor" (Color). Settings made
// only inside a container class apply when the bar's containers (see
// setAppearanceContainers) include it.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

namespace kv {

class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44;
    // Outer margin of the bar button items, and the gap between two of them.
    static constexpr double kItemMargin = 16;
    static constexpr double kItemSpacing = 8;
    // The back button's title when the item below has no title.
    static constexpr const char* kDefaultBackTitle = "返回";

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;

    // --- Items ------------------------------------------------------------------
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    // The item under the top one (whose title the back button shows).
    std::shared_ptr<NavigationItem> backItem() const;

    // Runs when the back button is tapped (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    // --- Look ------------------------------------------------------------------------
    std::optional<Color> barTintColor() const;
    void setBarTintColor(std::optional<Color> color);
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    ImagePtr backgroundImage() const;
    void setBackgroundImage(ImagePtr image);
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(std::optional<TextAttributes> attributes);
    // The classes the bar sits in, innermost first (the navigation controller
    // sets its own and its parents'), for appearance settings made only inside them.
    const std::vector<std::string>& appearanceContainers() const { return containers_; }
    void setAppearanceContainers(std::vector<std::string> containers);

    // --- What is shown (the driver and tests read these) -------------------------------
    // The title label (hidden while the top item has a title view).
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    // Null while no back button is shown.
    std::shared_ptr<Button> backButton() const;
    // The views of the top item's left and right items, in the items' order.
    const std::vector<std::shared_ptr<View>>& leftViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightViews() const { return rightViews_; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void setCenter(Point center) override;
    void didMoveToWindow() override;

  private:
    friend class NavigationItem;
    friend class BarButtonItem;

    // An item shown by this bar changed.
    void itemsChanged();
    void rebuild();
    void watch(bool on);
    void restyle();
    // The appearance value of the first of `properties` that has one.
    template <class T>
    std::optional<T> look(bool forButtons, std::initializer_list<const char*> properties) const;
    std::string backTitle() const;
    void placeBackground();

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::function<void()> backAction_;

    std::optional<Color> barTintColor_;
    std::optional<Color> tintColor_;
    ImagePtr backgroundImage_;
    bool backgroundImageSet_ = false;
    std::optional<TextAttributes> titleAttributes_;
    std::vector<std::string> containers_;

    std::shared_ptr<ImageView> background_;
    std::shared_ptr<View> shadowLine_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;  // the top item's, while shown
    std::shared_ptr<Button> backButton_;
    std::vector<std::shared_ptr<View>> leftViews_;
    std::vector<std::shared_ptr<View>> rightViews_;
    bool showsBack_ = false;
};

}  // namespace kv
