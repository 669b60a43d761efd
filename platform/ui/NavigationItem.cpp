/*
 * Stores what one controller puts on the bar and reports changes to the bar that holds it. Setters
 * write their field before calling changed(), so the bar finds the new value when it is notified.
 * The single-button setters go through the array setters.
 */
#include "ui/NavigationItem.h"

#include <utility>

#include "ui/NavigationBar.h"

namespace kv {

void NavigationItem::changed() {
    // An item outside a bar has bar_ null; its values are simply kept.
    if (bar_) bar_->itemsChanged();
}

void NavigationItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    if (view == titleView_) return;
    // The bar holds the old one as a subview; it leaves when the bar rebuilds.
    titleView_ = std::move(view);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    // A null item yields an empty list, which clears that side.
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    // Dropping nulls here means leftBarButtonItem returns null only for an empty side.
    std::erase(items, nullptr);
    left_ = std::move(items);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items), animated);
}

// Works like the left side: no comparison with the old list, so setting equal items still notifies
// the bar, and the animated argument is ignored.
void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    std::erase(items, nullptr);
    right_ = std::move(items);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    if (item == backItem_) return;
    backItem_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    if (hides == hidesBackButton_) return;
    hidesBackButton_ = hides;
    changed();
}

}  // namespace kv
