// A button of a navigation bar: a title, an image or a system item drawn as a
// plain button, or any custom view; an action run when it is tapped, and an
// enabled flag. Fixed and flexible spaces only take room.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

namespace kv {

class NavigationBar;

class Button;

enum class BarButtonItemStyle { Plain, Done };

// The system items the app's screens can ask for; texts are the platform's
// Chinese ones.
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
  public:
    using Action = std::function<void(BarButtonItem& sender)>;

    static std::shared_ptr<BarButtonItem> initWithTitle(std::string title,
                                                        BarButtonItemStyle style = BarButtonItemStyle::Plain,
                                                        Action action = {});
    static std::shared_ptr<BarButtonItem> initWithImage(ImagePtr image,
                                                        BarButtonItemStyle style = BarButtonItemStyle::Plain,
                                                        Action action = {});
    static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItem(BarButtonSystemItem item,
                                                                      Action action = {});
    // The bar shows `view` as it is, at its own size, centred vertically.
    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);

    BarButtonItem() = default;
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const;
    // The room a fixed space takes, or a wanted width for a plain button (0: its own).
    double width() const { return width_; }
    void setWidth(double width);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // A disabled item's button takes no taps and is drawn faded; a custom
    // view that is a control follows the flag too.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    // Title attributes per control state (Normal, Highlighted, Disabled);
    // unset fields fall back to the bar's appearance.
    void setTitleTextAttributes(TextAttributes attributes, ControlState state = ControlState::Normal);
    TextAttributes titleTextAttributes(ControlState state = ControlState::Normal) const;

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action as a tap on the item does (nothing when disabled).
    void performAction();

    // The view the bar shows: the custom view, or the item's button (made on
    // first use). Spaces have none.
    std::shared_ptr<View> view();

    // The title shown for a system item.
    static std::string systemItemTitle(BarButtonSystemItem item);

  private:
    friend class NavigationBar;
    void changed();
    // Styles the item's own button with the bar's look (not custom views).
    void applyBarStyle(const Color& tint, const TextAttributes& barDefaults);

    std::string title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    double width_ = 0;
    std::shared_ptr<View> customView_;
    std::shared_ptr<Button> button_;
    std::optional<Color> tintColor_;
    std::map<unsigned, TextAttributes> titleAttributes_;
    Action action_;
    long tag_ = 0;
    bool enabled_ = true;
    // The bar that shows the item, told of its changes (cleared by the bar).
    NavigationBar* bar_ = nullptr;
};

}  // namespace kv
