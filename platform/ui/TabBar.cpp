/*
 * Turns a list of tab items into a row of equally wide buttons. Setting the items rebuilds the
 * buttons in the same order, so an index means the same in both lists; other changes go through
 * restyle(), which pushes item contents, selection and colours into the existing buttons. A tap is
 * only reported to the handler as an index and selects nothing here. The items carry a raw back
 * pointer to their bar, which the bar sets and clears.
 */
#include "ui/TabBar.h"

#include <algorithm>
#include <utility>

#include "ui/Label.h"

namespace kv {

namespace {

const Color kDefaultTint = Color::rgb(0, 122, 255);
const Color kUnselectedColor = Color::white(0.57);
const Color kDefaultBarColor = Color::white(0.97);
const Color kBadgeColor = Color::rgb(255, 59, 48);
constexpr double kBadgeHeight = 18;
constexpr double kIconTop = 4;
constexpr double kTitleHeight = 14;

}  // namespace

// One tab: the item's image over its title, and its badge.
class TabBar::TabButton : public Control {
  public:
    TabButton() {
        icon_ = std::make_shared<ImageView>();
        icon_->setContentMode(ContentMode::Center);
        addSubview(icon_);
        title_ = std::make_shared<Label>();
        title_->setFont(Font::system(10));
        title_->setTextAlignment(TextAlignment::Center);
        addSubview(title_);
        badge_ = std::make_shared<Label>();
        badge_->setFont(Font::boldSystem(13));
        badge_->setTextColor(Color::white());
        badge_->setTextAlignment(TextAlignment::Center);
        badge_->setBackgroundColor(kBadgeColor);
        // Half the height as radius gives the badge round ends.
        badge_->layer()->setCornerRadius(kBadgeHeight / 2);
        badge_->setClipsToBounds(true);
        badge_->setHidden(true);
        addSubview(badge_);
    }

    // Copies the item's present state into the subviews. It runs again at every restyle, so it has
    // to set both cases of each property, such as showing and hiding the badge.
    void show(const TabBarItem& item, bool selected, const Color& tint) {
        icon_->setImage(selected ? item.selectedImage() : item.image());
        title_->setText(item.title());
        title_->setTextColor(selected ? tint : kUnselectedColor);
        badge_->setHidden(!item.badgeValue().has_value());
        badge_->setText(item.badgeValue().value_or(""));
        setEnabled(item.isEnabled());
        setSelected(selected);
        setAccessibilityLabel(item.title());
        setNeedsLayout();
    }

    const std::shared_ptr<Label>& badge() const { return badge_; }

    void layoutSubviews() override {
        const double w = bounds().width();
        const double h = bounds().height();
        const bool hasImage = icon_->image() != nullptr;
        Size imageSize = hasImage ? icon_->image()->size() : Size{};
        imageSize.width = std::min(imageSize.width, w);
        // In a bar 49 points high this leaves at most 31 for the image.
        imageSize.height = std::min(imageSize.height, h - kTitleHeight - kIconTop);
        icon_->setFrame(Rect((w - imageSize.width) / 2, kIconTop, imageSize.width, imageSize.height));
        if (hasImage) {
            title_->setFrame(Rect(0, h - kTitleHeight - 2, w, kTitleHeight));
        } else {
            // Without an image the title takes the whole button.
            title_->setFrame(Rect(0, 0, w, h));
        }
        Size text = badge_->sizeThatFits({kTextUnbounded, kTextUnbounded});
        // The height is also the least width, so short text gives a circle: text 8 wide gives 18,
        // text 20 wide gives 30.
        const double bw = std::max(kBadgeHeight, text.width + 10);
        const double anchor = hasImage ? icon_->frame().maxX() : w / 2 + 10;
        // The badge overlaps the image's right edge by 6 points but stays within the button. In a
        // button 80 wide, a 30-wide image ends at 55 and an 18-wide badge starts at 49; without an
        // image it starts at 44.
        badge_->setFrame(Rect(std::min(anchor - 6, w - bw), 2, bw, kBadgeHeight));
    }

  private:
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> badge_;
};

TabBar::TabBar() : TabBar(Rect(0, 0, 320, kHeight)) {}

TabBar::TabBar(const Rect& frame) : View(frame) {
    background_ = std::make_shared<ImageView>();
    background_->setUserInteractionEnabled(false);
    addSubview(background_);
    topLine_ = std::make_shared<View>();
    topLine_->setUserInteractionEnabled(false);
    topLine_->setBackgroundColor(Color::white(0, 0.3));
    addSubview(topLine_);
    // Keeps the bar at the bottom and at full width when its superview is resized.
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    restyle();
}

// The items are shared and may outlive the bar, so their back pointers are cleared. One that now
// points to another bar is left alone.
TabBar::~TabBar() {
    for (auto& item : items_) {
        if (item->bar_ == this) item->bar_ = nullptr;
    }
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    // The loops below and restyle() dereference the items without a check.
    std::erase(items, nullptr);
    // Old items are let go before the new ones are claimed; in the other order, an item present in
    // both lists would end up without its bar.
    for (auto& item : items_) {
        if (item->bar_ == this) item->bar_ = nullptr;
    }
    items_ = std::move(items);
    for (auto& item : items_) item->bar_ = this;
    rebuild();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
    return selected_.lock();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
    // The search compares pointers, so an equal-looking but different item selects none.
    selected_ = std::find(items_.begin(), items_.end(), item) != items_.end() ? item : nullptr;
    restyle();
}

std::vector<std::shared_ptr<Control>> TabBar::buttons() const {
    return {buttons_.begin(), buttons_.end()};
}

void TabBar::itemsChanged() {
    restyle();
}

void TabBar::rebuild() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<TabButton>();
        // The button stores this handler, so a strong capture would make it keep itself alive.
        std::weak_ptr<TabButton> weakButton = button;
        button->addTarget(
            [this, weakButton](Control&) {
                auto pressed = weakButton.lock();
                // The index is looked up at the time of the tap; a button that has since been
                // replaced is not found and reports nothing.
                auto it = std::find(buttons_.begin(), buttons_.end(), pressed);
                if (it == buttons_.end() || !tapHandler_) return;
                // The handler may replace the items (and so the buttons).
                auto keep = shared_from_this();
                // A copy is called because the handler may set another one, which would destroy
                // the function while it runs. The line above holds the bar itself for the same
                // span and needs it to be owned by a shared_ptr.
                auto handler = tapHandler_;
                handler(static_cast<std::size_t>(it - buttons_.begin()));
            },
            ControlEvents::TouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    restyle();
}

Color TabBar::tintColor() const {
    return tintColor_.value_or(kDefaultTint);
}

// An empty value brings back the default tint.
void TabBar::setTintColor(std::optional<Color> color) {
    tintColor_ = std::move(color);
    restyle();
}

void TabBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    restyle();
}

void TabBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    restyle();
}

// A background image replaces both the bar colour and the top line. The loop stops at the shorter
// of the two lists, and with no live selection no button is drawn selected.
void TabBar::restyle() {
    background_->setImage(backgroundImage_);
    background_->setBackgroundColor(backgroundImage_ ? Color::clear()
                                                     : barTintColor_.value_or(kDefaultBarColor));
    topLine_->setHidden(backgroundImage_ != nullptr);
    auto selected = selected_.lock();
    for (std::size_t i = 0; i < buttons_.size() && i < items_.size(); ++i) {
        buttons_[i]->show(*items_[i], items_[i] == selected, tintColor());
    }
    setNeedsLayout();
}

Size TabBar::sizeThatFits(Size size) const {
    // A width that is zero, negative or unbounded falls back to the present one.
    return Size{size.width > 0 && size.width < kTextUnbounded ? size.width : bounds().width(), kHeight};
}

void TabBar::layoutSubviews() {
    const double w = bounds().width();
    const double h = bounds().height();
    background_->setFrame(bounds());
    topLine_->setFrame(Rect(0, 0, w, 0.5));
    // Also avoids dividing by zero below.
    if (buttons_.empty()) return;
    // At 320 points five tabs get 64 each, and the third starts at 128.
    const double bw = w / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame(Rect(bw * static_cast<double>(i), 0, bw, h));
    }
}

}  // namespace kv
