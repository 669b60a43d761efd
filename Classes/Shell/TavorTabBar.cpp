/*
 * Draws the tab bar and turns a tap, or a posted request for the first tab, into a selection.
 * tabBarButtonClicked asks the delegate, then selectTabAtIndex redraws the buttons and reports
 * back to it. A button's tag is its position in buttons_, so a change to that list must be
 * followed by retag and a new layout. The badge dots are kept by position too. The bar must
 * already belong to a shared_ptr when its buttons are wired, because the callbacks hold weak
 * references to it.
 */
#include "Shell/TavorTabBar.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"

namespace kv {

namespace {

struct TabLook {
    const char* title;
    const char* icon;
    const char* selectedIcon;
};

// Looked up by position: the button at k gets the k-th entry, and a fifth button gets a background
// but no title or icon.
constexpr std::array<TabLook, 4> kTabs = {{
    {"首页", "img_newtab_home_default", "img_newtab_home_selected"},
    {"分享圈", "img_newtab_moment_default", "img_newtab_moment_selected"},
    {"消息", "img_newtab_message_default", "img_newtab_message_selected"},
    {"个人中心", "img_newtab_me_default", "img_newtab_me_selected"},
}};

// Image-dictionary buttons are laid out across the phone's width.
constexpr double kLayoutWidth = 320;

Color tabRed() {
    return Color::rgb(232, 58, 22);
}

}  // namespace

// The background view lies in the bar's own coordinates, hence the zero origin. It is added before
// the buttons and so stays behind them.
TavorTabBar::TavorTabBar(const Rect& frame)
    : View(frame), backgroundView_(std::make_shared<ImageView>(Rect(Point{}, frame.size))) {
    setBackgroundColor(Color::clear());
    addSubview(backgroundView_);
}

TavorTabBar::~TavorTabBar() = default;

// The steps after make_shared can't move into the constructor, where weak_from_this is still empty
// and the callbacks would find no bar. No tab is selected yet; titles and icons first appear with
// selectTabAtIndex.
std::shared_ptr<TavorTabBar> TavorTabBar::initWithFrame(const Rect& frame,
                                                        std::vector<std::shared_ptr<Button>> tabItemButtons) {
    auto bar = std::make_shared<TavorTabBar>(frame);
    bar->adoptButtons(std::move(tabItemButtons));
    bar->observeSelectMainPage();
    return bar;
}

std::shared_ptr<TavorTabBar> TavorTabBar::initWithFrame(const Rect& frame,
                                                        const std::vector<TabImageDic>& buttonImages) {
    std::vector<std::shared_ptr<Button>> buttons;
    buttons.reserve(buttonImages.size());
    for (const auto& dic : buttonImages) buttons.push_back(buttonWithImages(dic));
    return initWithFrame(frame, std::move(buttons));
}

// A missing key or a null image leaves that state unset. Selected and Highlighted together form a
// state of their own, for a press on the selected tab.
std::shared_ptr<Button> TavorTabBar::buttonWithImages(const TabImageDic& dic) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    const std::pair<const char*, ControlState> states[] = {
        {"Default", ControlState::Normal},
        {"Highlighted", ControlState::Highlighted},
        {"Selected", ControlState::Selected},
        {"Selected|Highlighted", ControlState::Selected | ControlState::Highlighted},
    };
    for (const auto& [key, state] : states) {
        auto it = dic.find(key);
        if (it != dic.end() && it->second) button->setImage(it->second, state);
    }
    return button;
}

void TavorTabBar::observeSelectMainPage() {
    std::weak_ptr<View> weak = weak_from_this();
    observers_.observe(kSelectMainPageNotification, [weak](const Notification& n) {
        if (auto self = std::static_pointer_cast<TavorTabBar>(weak.lock())) self->selectMainPageOnTabBar(n);
    });
}

void TavorTabBar::adoptButtons(std::vector<std::shared_ptr<Button>> buttons) {
    // Nulls go before the count is taken, so they get no tag and no space: three buttons and a
    // null on a 300-point bar give widths of 100, not 75.
    std::erase(buttons, nullptr);
    buttons_ = std::move(buttons);
    const double width = buttons_.empty() ? 0 : bounds().size.width / static_cast<double>(buttons_.size());
    for (const auto& b : buttons_) {
        wireButton(b);
        addSubview(b);
    }
    retag();
    layoutButtons(width);
}

void TavorTabBar::wireButton(const std::shared_ptr<Button>& button) {
    button->setAutoresizingMask(Autoresizing::All);
    // Weak, because the bar owns the button and the button owns this handler; a strong reference
    // would keep both alive.
    std::weak_ptr<View> weak = weak_from_this();
    button->addTarget(
        [weak](Control& sender) {
            auto self = std::static_pointer_cast<TavorTabBar>(weak.lock());
            auto* b = dynamic_cast<Button*>(&sender);
            if (self && b) self->tabBarButtonClicked(*b);
        },
        ControlEvents::TouchUpInside);
}

void TavorTabBar::layoutButtons(double width) {
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        buttons_[k]->setFrame(Rect(width * static_cast<double>(k), 0, width, kHeight));
    }
}

void TavorTabBar::retag() {
    for (std::size_t k = 0; k < buttons_.size(); ++k) buttons_[k]->setTag(static_cast<long>(k));
}

void TavorTabBar::setBackgroundImage(ImagePtr image) {
    backgroundView_->setImage(std::move(image));
}

// Returns the address of the member so that badgeFor can fill an empty slot in place. Tab 0 and
// tabs past 3 have no dot and give null.
std::shared_ptr<Label>* TavorTabBar::badgeSlot(std::size_t index) {
    switch (index) {
        case 1:
            return &friendBadge_;
        case 2:
            return &messageBadge_;
        case 3:
            return &personBadge_;
        default:
            return nullptr;
    }
}

std::shared_ptr<Label> TavorTabBar::badgeFor(std::size_t index) {
    std::shared_ptr<Label>* slot = badgeSlot(index);
    if (!slot) return nullptr;
    if (!*slot) {
        auto dot = std::make_shared<Label>(Rect(50, 5, 10, 10));
        dot->layer()->setCornerRadius(5);
        dot->setClipsToBounds(true);
        dot->setHidden(true);
        dot->setBackgroundColor(tabRed());
        *slot = std::move(dot);
    }
    return *slot;
}

const std::shared_ptr<Label>& TavorTabBar::friendMessageTapLaber() {
    badgeFor(1);
    return friendBadge_;
}

const std::shared_ptr<Label>& TavorTabBar::messageTapLaber() {
    badgeFor(2);
    return messageBadge_;
}

const std::shared_ptr<Label>& TavorTabBar::personCenterMessageTapLaber() {
    badgeFor(3);
    return personBadge_;
}

void TavorTabBar::tabBarButtonClicked(Button& button) {
    // removeTabAtIndex leaves its button with tag -1 and the handler still attached; a tap on it
    // ends here instead of becoming a huge unsigned index.
    if (button.tag() < 0) return;
    const auto index = static_cast<std::size_t>(button.tag());
    if (ldelegate && !ldelegate->tabBarShouldSelectIndex(*this, index)) return;
    selectTabAtIndex(index);
}

// Does not ask the delegate for leave. Choosing the tab already selected still redraws and
// reports, which lets the controller pop that tab's stack.
void TavorTabBar::selectTabAtIndex(std::size_t index) {
    if (index >= buttons_.size()) return;
    // The delegate may let go of the bar while it hears of the selection.
    auto keep = shared_from_this();
    if (auto dot = badgeFor(index)) dot->setHidden(true);

    // Titles and icons are made anew on each redraw, so the previous ones must leave first or they
    // would pile up.
    for (auto& v : drawn_) v->removeFromSuperview();
    drawn_.clear();
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        Button& button = *buttons_[k];
        std::shared_ptr<Label>* slot = badgeSlot(k);
        // A dot not yet in its button counts as hidden.
        bool dotHidden = true;
        // The state is read before the dot is taken out and given back below: a dot showing on tab
        // 2 survives a move from tab 0 to tab 1.
        if (slot && *slot && (*slot)->superview() == &button) {
            dotHidden = (*slot)->isHidden();
            (*slot)->removeFromSuperview();
        }
        button.setSelected(false);

        const bool selected = k == index;
        if (k < kTabs.size()) {
            const TabLook& look = kTabs[k];
            auto title = std::make_shared<Label>(Rect(20, 33, 40, 15));
            title->setBackgroundColor(Color::clear());
            title->setFont(Font::named("FZLTXHJW--GB1-0", 10));
            title->setTextAlignment(TextAlignment::Center);
            title->setText(look.title);
            title->setTextColor(selected ? Color::white() : Color::rgb(147, 141, 133));
            auto icon = std::make_shared<ImageView>(Rect(14, 0, 53, 39));
            icon->setBackgroundColor(Color::clear());
            icon->setImage(Image::named(selected ? look.selectedIcon : look.icon));
            button.addSubview(title);
            button.addSubview(icon);
            drawn_.push_back(std::move(title));
            drawn_.push_back(std::move(icon));
        }
        button.setBackgroundColor(selected ? tabRed() : Color::clear());

        // Added after the new title and icon, so the dot lies over them.
        if (auto dot = badgeFor(k)) {
            dot->setHidden(dotHidden);
            button.addSubview(dot);
        }
    }
    Button& chosen = *buttons_[index];
    chosen.setSelected(true);
    if (ldelegate) ldelegate->tabBarDidSelectIndex(*this, static_cast<std::size_t>(chosen.tag()));
}

void TavorTabBar::changeBadgeViewHidden(bool hidden, std::size_t index) {
    // The empty check comes first because size() - 1 would wrap around to a huge number.
    if (buttons_.empty() || index > buttons_.size() - 1) return;
    auto dot = badgeFor(index);
    if (!dot) return;
    const auto tagged = std::find_if(buttons_.begin(), buttons_.end(),
                                     [index](const auto& b) { return b->tag() == static_cast<long>(index); });
    const bool selected = tagged != buttons_.end() && (*tagged)->isSelected();
    dot->setHidden(selected ? true : hidden);
}

void TavorTabBar::selectMainPageOnTabBar(const Notification& /*notification*/) {
    if (buttons_.empty()) return;
    // Takes the tap's path, so the delegate can refuse this selection as well.
    tabBarButtonClicked(*buttons_.front());
}

void TavorTabBar::insertTabWithImageDic(const TabImageDic& dic, std::size_t index) {
    if (index > buttons_.size()) return;
    auto button = buttonWithImages(dic);
    wireButton(button);
    buttons_.insert(buttons_.begin() + static_cast<std::ptrdiff_t>(index), button);
    addSubview(button);
    retag();
    // Four tabs of 80 points become five of 64. The new button has no title or icon from kTabs
    // until the next selectTabAtIndex.
    layoutButtons(kLayoutWidth / static_cast<double>(buttons_.size()));
}

void TavorTabBar::removeTabAtIndex(std::size_t index) {
    if (index >= buttons_.size()) return;
    // Keeps the button alive past the erase, for the two calls that follow it.
    std::shared_ptr<Button> button = buttons_[index];
    buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(index));
    button->removeFromSuperview();
    button->setTag(-1);
    retag();
    // Removing the last button leaves nothing to lay out, and the check avoids a division by zero.
    if (!buttons_.empty()) layoutButtons(kLayoutWidth / static_cast<double>(buttons_.size()));
}

void TavorTabBar::rotationMenuBarButtonWhenUnselected() {
    if (buttons_.size() < 3) return;
    std::shared_ptr<Button> button = buttons_[2];
    // Read before the animation, while the flip waits for its completion: an unselected button
    // turns to 135 degrees and becomes selected, and the next call turns it back. The blocks hold
    // the button, so they don't need the bar.
    const bool selected = button->isSelected();
    View::animate(
        0.3, 0, AnimationOptions::CurveEaseOut,
        [button, selected] {
            button->setTransform(selected ? AffineTransform::identity()
                                          : AffineTransform::rotation(3 * std::numbers::pi / 4));
        },
        [button](bool) { button->setSelected(!button->isSelected()); });
}

}  // namespace kv
