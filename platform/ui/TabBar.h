// The 49-point bar at the bottom of a tab bar controller: one button per tab
// bar item (image over title, a red badge when the item has a badge value),
// the selected one drawn in the tint. A tap on a tab asks the owner through
// the tap handler; selection itself is set by the owner.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TabBarItem.h"
#include "ui/View.h"

namespace kv {

class TabBar : public View {
  public:
    static constexpr double kHeight = 49;

    TabBar();
    explicit TabBar(const Rect& frame);
    ~TabBar() override;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    // Null or an item not in the bar selects none.
    std::shared_ptr<TabBarItem> selectedItem() const;
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);

    // Runs with the tab's index when a tab is tapped (enabled items only).
    void setTapHandler(std::function<void(std::size_t index)> handler) { tapHandler_ = std::move(handler); }

    // The selected tab's colour (the platform's blue unless set).
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color);
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);

    // The buttons, one per item, in item order (the driver taps these).
    std::vector<std::shared_ptr<Control>> buttons() const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

  private:
    friend class TabBarItem;
    class TabButton;

    // An item shown by this bar changed.
    void itemsChanged();
    void rebuild();
    void restyle();

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<TabButton>> buttons_;
    std::weak_ptr<TabBarItem> selected_;
    std::function<void(std::size_t)> tapHandler_;
    std::optional<Color> tintColor_;
    std::optional<Color> barTintColor_;
    ImagePtr backgroundImage_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<View> topLine_;
};

}  // namespace kv
