// What a tab bar shows for one controller: a title, an image and a selected
// image, a badge text, and whether the tab can be chosen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Image.h"

namespace kv {

class TabBar;

class TabBarItem {
  public:
    static std::shared_ptr<TabBarItem> initWithTitle(std::string title, ImagePtr image,
                                                     ImagePtr selectedImage = nullptr);

    TabBarItem() = default;
    TabBarItem(const TabBarItem&) = delete;
    TabBarItem& operator=(const TabBarItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    // Falls back to the image when unset.
    ImagePtr selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    void setSelectedImage(ImagePtr image);
    // nullopt shows no badge; any text (also an empty one) shows a badge.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> value);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

  private:
    friend class TabBar;
    void changed();

    std::string title_;
    ImagePtr image_;
    ImagePtr selectedImage_;
    std::optional<std::string> badge_;
    bool enabled_ = true;
    long tag_ = 0;
    // The bar that shows the item, told of its changes (cleared by the bar).
    TabBar* bar_ = nullptr;
};

}  // namespace kv
