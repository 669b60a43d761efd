// What a navigation bar shows for one controller: its title or a title view,
// the left and right bar button items, and how it offers the way back (the back
// item the next controller shows, or none).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/BarButtonItem.h"
#include "ui/View.h"

namespace kv {

class NavigationBar;

class NavigationItem {
  public:
    explicit NavigationItem(std::string title = {}) : title_(std::move(title)) {}
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown in place of the title, centred, at its own size.
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);

    // Left items run from the left edge inwards, right items from the right
    // edge inwards (the first is the outermost). Setting one item replaces the array.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // The item shown as the back button while a controller is pushed above
    // this one (its title is used; a custom view is not).
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // Left items take the back button's place whatever this says.
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

  private:
    friend class NavigationBar;
    void changed();

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> backItem_;
    bool hidesBackButton_ = false;
    // The bar that holds the item, told of its changes (cleared by the bar).
    NavigationBar* bar_ = nullptr;
};

}  // namespace kv
