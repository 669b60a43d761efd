/*
 * Holds the model of one bar button and turns it into a view on demand. view() returns the custom
 * view, nothing for a space, or a Button built on the first call and kept. Setters store the new
 * value, pass it on to the button where it has a direct counterpart, and call changed() so the bar
 * can react. Style, width, tint and title attributes reach the button through applyBarStyle(),
 * which resolves them against the bar's look and then sizes the button.
 */
#include "ui/BarButtonItem.h"

#include <algorithm>
#include <utility>

#include "ui/Button.h"
#include "ui/NavigationBar.h"

namespace kv {

namespace {

unsigned key(ControlState s) {
    return static_cast<unsigned>(s);
}

// A bar button is at least this high, and at least as wide as it is high, so
// a finger can hit it.
constexpr double kButtonHeight = 30;

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitle(std::string title, BarButtonItemStyle style,
                                                            Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImage(ImagePtr image, BarButtonItemStyle style,
                                                            Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem systemItem,
                                                                          Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = systemItem;
    item->title_ = systemItemTitle(systemItem);
    // Done also takes the Done style, which applyBarStyle() turns into a bold font when no
    // attributes name one.
    if (systemItem == BarButtonSystemItem::Done) item->style_ = BarButtonItemStyle::Done;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::string BarButtonItem::systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done:
            return "完成";
        case BarButtonSystemItem::Cancel:
            return "取消";
        case BarButtonSystemItem::Edit:
            return "编辑";
        case BarButtonSystemItem::Save:
            return "保存";
        case BarButtonSystemItem::Add:
            return "+";
        case BarButtonSystemItem::FlexibleSpace:
        case BarButtonSystemItem::FixedSpace:
            break;
    }
    return {};
}

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace ||
           systemItem_ == BarButtonSystemItem::FixedSpace;
}

void BarButtonItem::changed() {
    // bar_ is a plain pointer that does not own the bar, and is null while no bar shows the item.
    if (bar_) bar_->itemsChanged();
}

void BarButtonItem::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    if (button_) {
        // An empty title is passed as nullopt, which removes the button's own value, just as
        // view() sets no title for an empty one.
        button_->setTitle(title_.empty() ? std::nullopt : std::optional<std::string>(title_));
    }
    changed();
}

void BarButtonItem::setImage(ImagePtr image) {
    if (image == image_) return;
    image_ = std::move(image);
    if (button_) button_->setImage(image_);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    if (style == style_) return;
    style_ = style;
    changed();
}

void BarButtonItem::setWidth(double width) {
    if (width == width_) return;
    width_ = width;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    if (view == customView_) return;
    // An existing button_ is kept: view() prefers the custom view and returns to the button once
    // this is null.
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (button_) button_->setEnabled(enabled_);
    // Only a custom view that is a Control has an enabled flag to set; for a null or plain view
    // the cast gives null.
    if (auto* control = dynamic_cast<Control*>(customView_.get())) control->setEnabled(enabled_);
    changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    if (color == tintColor_) return;
    tintColor_ = std::move(color);
    changed();
}

void BarButtonItem::setTitleTextAttributes(TextAttributes attributes, ControlState state) {
    titleAttributes_[key(state)] = std::move(attributes);
    changed();
}

TextAttributes BarButtonItem::titleTextAttributes(ControlState state) const {
    auto it = titleAttributes_.find(key(state));
    // The fallback takes the whole entry, not single fields: a Highlighted entry with just a font
    // returns no colour, even if Normal has one.
    if (it == titleAttributes_.end()) it = titleAttributes_.find(key(ControlState::Normal));
    return it == titleAttributes_.end() ? TextAttributes{} : it->second;
}

void BarButtonItem::performAction() {
    if (!enabled_ || !action_) return;
    // The action may drop the last other reference to this item.
    auto keep = shared_from_this();
    // Running a copy lets the action call setAction() without destroying the function that is
    // still executing.
    auto action = action_;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::view() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        button_ = std::make_shared<Button>(ButtonType::System);
        if (!title_.empty()) button_->setTitle(title_);
        if (image_) button_->setImage(image_);
        button_->setEnabled(enabled_);
        // The item owns the button and the button owns this handler, so a shared pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        button_->addTarget(
            [weak](Control&) {
                if (auto item = weak.lock()) item->performAction();
            },
            ControlEvents::TouchUpInside);
        button_->setAccessibilityLabel(title_);
        // Gives the button a usable look and size before any bar styles it. button_ must already
        // be set, or the call returns at once.
        applyBarStyle(Color::rgb(0, 122, 255), TextAttributes{});
    }
    return button_;
}

void BarButtonItem::applyBarStyle(const Color& tint, const TextAttributes& barDefaults) {
    if (!button_) return;
    const Color color = tintColor_.value_or(tint);
    const bool bold = style_ == BarButtonItemStyle::Done;
    const TextAttributes normal = titleTextAttributes(ControlState::Normal);
    // The item's own font wins, then the bar's, then the style's default of size 17. It must be
    // set before sizeThatFits() below, which measures the title with it.
    Font font = normal.font        ? *normal.font
                : barDefaults.font ? *barDefaults.font
                : bold             ? Font::boldSystem(17)
                                   : Font::system(17);
    button_->titleLabel()->setFont(font);
    // An explicit title colour, the item's or else the bar's, goes before the tint.
    button_->setTitleColor(normal.color.value_or(barDefaults.color.value_or(color)));
    for (ControlState state : {ControlState::Highlighted, ControlState::Disabled}) {
        auto own = titleAttributes_.find(key(state));
        if (own != titleAttributes_.end() && own->second.color) {
            // Highlighted gets a colour only if the item has one; otherwise the System button
            // fades its Normal colour by itself. Disabled falls back to the tint at 0.35 alpha.
            button_->setTitleColor(*own->second.color, state);
        } else if (state == ControlState::Disabled) {
            button_->setTitleColor(color.withAlpha(0.35), state);
        }
    }
    button_->setAccessibilityLabel(title_);
    Size fits = button_->sizeThatFits({kTextUnbounded, kTextUnbounded});
    // A wanted width is used as it is, even below 30. Otherwise a button that fits 22 by 20
    // becomes 30 by 30. The origin is kept, so restyling does not move the button.
    double w = width_ > 0 ? width_ : std::max(fits.width, kButtonHeight);
    button_->setFrame(Rect(button_->frame().origin, Size{w, std::max(fits.height, kButtonHeight)}));
}

}  // namespace kv
