/*
 * Creates tab bar items and reports their changes. A setter compares the new value with the stored
 * one; only a difference is stored and passed through changed() to the bar showing the item, if
 * there is one.
 */
#include "ui/TabBarItem.h"

#include <utility>

#include "ui/TabBar.h"

namespace kv {

std::shared_ptr<TabBarItem> TabBarItem::initWithTitle(std::string title, ImagePtr image,
                                                      ImagePtr selectedImage) {
    // The fields are written directly, since a new item has no bar to tell.
    auto item = std::make_shared<TabBarItem>();
    item->title_ = std::move(title);
    item->image_ = std::move(image);
    item->selectedImage_ = std::move(selectedImage);
    return item;
}

void TabBarItem::changed() {
    if (bar_) bar_->itemsChanged();
}

void TabBarItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    changed();
}

void TabBarItem::setImage(ImagePtr image) {
    if (image == image_) return;
    image_ = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(ImagePtr image) {
    if (image == selectedImage_) return;
    selectedImage_ = std::move(image);
    changed();
}

// No badge and an empty badge differ here, so going from nullopt to "" is a change.
void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    if (value == badge_) return;
    badge_ = std::move(value);
    changed();
}

void TabBarItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed();
}

}  // namespace kv
