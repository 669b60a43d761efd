/*
 * Shows the last item of a stack as title, side views and back button, and keeps look and
 * placement in step with it. A change of items runs through watch(), which sets the items'
 * pointers back to this bar, then rebuild(), which swaps the subviews, then restyle(), which
 * resolves colours, fonts and images, and ends in a layout request. The look setters enter that
 * chain at restyle(). layoutSubviews() relies on leftViews_ and rightViews_ keeping the order in
 * which rebuild() collected them.
 */
#include "ui/NavigationBar.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "ui/Appearance.h"
#include "ui/Renderer.h"

namespace kv {

namespace {

const Color kDefaultTint = Color::rgb(0, 122, 255);
const Color kDefaultBarColor = Color::white(0.97);
const Color kShadowLineColor = Color::white(0, 0.3);
constexpr double kBackMargin = 8;
// Beyond this width the item's title gives way to the plain back title.
constexpr double kLongestBackTitle = 100;

Font titleFont(const TextAttributes& a) {
    return a.font.value_or(Font::boldSystem(17));
}

// The back button's "<", drawn in the tint.
ImagePtr chevronImage(const Color& tint) {
    // Drawn once per tint and kept for the life of the process, since restyle() asks for the
    // chevron on each run.
    static std::map<std::tuple<double, double, double, double>, ImagePtr> cache;
    auto key = std::make_tuple(tint.r, tint.g, tint.b, tint.a);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    ImagePtr image = renderImage(Size{13, 21}, 2, false, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // With a 3-wide round stroke the path needs 1.5 to spare on each side: x from 2 to 10.5
        // paints 0.5 to 12, inside the image's 13.
        cairo_move_to(cr, 10.5, 2);
        cairo_line_to(cr, 2, 10.5);
        cairo_line_to(cr, 10.5, 19);
        cairo_stroke(cr);
    });
    cache.emplace(key, image);
    return image;
}

bool sameBar(const View* view, const NavigationBar* bar) {
    // Guards removal: a view that has since been put under another parent must not be pulled out
    // of it.
    return view && view->superview() == bar;
}

}  // namespace

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, 320, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    background_ = std::make_shared<ImageView>();
    background_->setUserInteractionEnabled(false);
    addSubview(background_);
    shadowLine_ = std::make_shared<View>();
    shadowLine_->setUserInteractionEnabled(false);
    shadowLine_->setBackgroundColor(kShadowLineColor);
    addSubview(shadowLine_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateTail);
    addSubview(titleLabel_);
    backButton_ = std::make_shared<Button>(ButtonType::System);
    backButton_->setAccessibilityLabel(kDefaultBackTitle);
    backButton_->setTitleEdgeInsets(EdgeInsets{0, 6, 0, 0});
    backButton_->setHidden(true);
    backButton_->addTarget(
        [this](Control&) {
            // The action may pop the controller that owns this bar.
            auto keep = shared_from_this();
            if (backAction_) backAction_();
        },
        ControlEvents::TouchUpInside);
    addSubview(backButton_);
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    restyle();
}

NavigationBar::~NavigationBar() {
    // Items are shared and can outlive the bar, so their pointers to it are cleared here.
    watch(false);
}

// --- Items ---------------------------------------------------------------------------

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    // Nulls go first, as watch() and rebuild() use items without checking them.
    std::erase(items, nullptr);
    // watch() walks items_, so the outgoing items must be let go before the list is replaced; an
    // item in both lists is simply claimed again.
    watch(false);
    items_ = std::move(items);
    watch(true);
    rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // The check also keeps size() - 2 from wrapping around in its unsigned type. With items A, B,
    // C this gives B.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// Claiming overwrites whatever bar an item had, but letting go clears only pointers that still
// name this bar, so an item since taken by another bar stays with that one.
void NavigationBar::watch(bool on) {
    for (auto& item : items_) {
        if (on) {
            item->bar_ = this;
        } else if (item->bar_ == this) {
            item->bar_ = nullptr;
        }
        for (const auto* list : {&item->left_, &item->right_}) {
            for (auto& b : *list) {
                if (on) {
                    b->bar_ = this;
                } else if (b->bar_ == this) {
                    b->bar_ = nullptr;
                }
            }
        }
    }
}

void NavigationBar::itemsChanged() {
    // Items added to a watched item are watched from now on.
    watch(false);
    watch(true);
    rebuild();
}

void NavigationBar::rebuild() {
    for (auto* list : {&leftViews_, &rightViews_}) {
        for (auto& v : *list) {
            if (sameBar(v.get(), this)) v->removeFromSuperview();
        }
        list->clear();
    }
    if (titleView_ && sameBar(titleView_.get(), this)) titleView_->removeFromSuperview();
    titleView_.reset();

    auto top = topItem();
    if (top) {
        for (auto& b : top->left_) {
            // Bar button items without a view are left out, so the collected list can be shorter
            // than the item's own; layoutSubviews() skips spaces to pair the two up again.
            if (auto v = b->view()) {
                leftViews_.push_back(v);
                addSubview(v);
            }
        }
        for (auto& b : top->right_) {
            if (auto v = b->view()) {
                rightViews_.push_back(v);
                addSubview(v);
            }
        }
        titleView_ = top->titleView_;
        if (titleView_) addSubview(titleView_);
    }
    titleLabel_->setText(top ? top->title_ : std::string());
    titleLabel_->setHidden(titleView_ != nullptr);
    // Any left item, even one without a view, takes the back button's place.
    showsBack_ = top && backItem() && top->left_.empty() && !top->hidesBackButton_;
    backButton_->setHidden(!showsBack_);
    const std::string back = backTitle();
    backButton_->setTitle(back);
    backButton_->setAccessibilityLabel(back);
    restyle();
    setNeedsLayout();
}

std::shared_ptr<Button> NavigationBar::backButton() const {
    return showsBack_ ? backButton_ : nullptr;
}

std::string NavigationBar::backTitle() const {
    auto below = backItem();
    if (!below) return kDefaultBackTitle;
    // A non-empty title of the lower item's own backItem_ comes before its title_. The width limit
    // applies to either: a width of 100 is kept, 101 turns into the default.
    std::string title =
        below->backItem_ && !below->backItem_->title().empty() ? below->backItem_->title() : below->title_;
    if (title.empty()) return kDefaultBackTitle;
    if (measureText(title, Font::system(17)).width > kLongestBackTitle) return kDefaultBackTitle;
    return title;
}

// --- Look ----------------------------------------------------------------------------------

template <class T>
std::optional<T> NavigationBar::look(bool forButtons, std::initializer_list<const char*> properties) const {
    // Builds the class names, the bar's own before "NavigationBar" for a subclass, then tries the
    // properties in the order given, each with all the class names before the next. So
    // "backgroundImage[Default]" comes before "backgroundImage".
    std::vector<std::string> classes;
    if (forButtons) {
        classes = {"BarButtonItem"};
    } else {
        classes = {className()};
        if (className() != "NavigationBar") classes.push_back("NavigationBar");
    }
    for (const char* property : properties) {
        if (auto value = Appearance::get<T>(classes, property, containers_)) return value;
    }
    return std::nullopt;
}

std::optional<Color> NavigationBar::barTintColor() const {
    return barTintColor_ ? barTintColor_ : look<Color>(false, {"barTintColor"});
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    restyle();
}

Color NavigationBar::tintColor() const {
    if (tintColor_) return *tintColor_;
    return look<Color>(false, {"tintColor"}).value_or(kDefaultTint);
}

void NavigationBar::setTintColor(std::optional<Color> color) {
    tintColor_ = std::move(color);
    restyle();
}

ImagePtr NavigationBar::backgroundImage() const {
    // The flag tells a null picture set on purpose from none set: after
    // setBackgroundImage(nullptr) the registry's picture is ignored and the bar shows its tint
    // colour.
    if (backgroundImageSet_) return backgroundImage_;
    return look<ImagePtr>(false, {"backgroundImage[Default]", "backgroundImage"}).value_or(nullptr);
}

void NavigationBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    backgroundImageSet_ = true;
    restyle();
}

TextAttributes NavigationBar::titleTextAttributes() const {
    if (titleAttributes_) return *titleAttributes_;
    return look<TextAttributes>(false, {"titleTextAttributes"}).value_or(TextAttributes{});
}

void NavigationBar::setTitleTextAttributes(std::optional<TextAttributes> attributes) {
    titleAttributes_ = std::move(attributes);
    restyle();
}

void NavigationBar::setAppearanceContainers(std::vector<std::string> containers) {
    if (containers == containers_) return;
    containers_ = std::move(containers);
    restyle();
}

void NavigationBar::restyle() {
    ImagePtr image = backgroundImage();
    background_->setImage(image);
    background_->setBackgroundColor(image ? Color::clear() : barTintColor().value_or(kDefaultBarColor));
    // A bar with its own picture draws no hairline under it.
    shadowLine_->setHidden(image != nullptr);

    const TextAttributes title = titleTextAttributes();
    // Each attribute is written even when unset, so a default replaces what an earlier style left
    // on the label.
    titleLabel_->setFont(titleFont(title));
    titleLabel_->setTextColor(title.color.value_or(Color::black()));
    titleLabel_->setShadowColor(title.shadowColor.value_or(Color::clear()));
    titleLabel_->setShadowOffset(title.shadowOffset.value_or(Size{}));

    // A tint the registry gives to "BarButtonItem" goes before the bar's own, even one set with
    // setTintColor().
    const Color tint = look<Color>(true, {"tintColor"}).value_or(tintColor());
    const TextAttributes buttons =
        look<TextAttributes>(true, {"titleTextAttributes[Normal]", "titleTextAttributes"})
            .value_or(TextAttributes{});
    backButton_->setImage(chevronImage(tint));
    backButton_->setTitleColor(buttons.color.value_or(tint));
    backButton_->setTitleColor(buttons.color.value_or(tint).withAlpha(0.3), ControlState::Highlighted);
    backButton_->titleLabel()->setFont(buttons.font.value_or(Font::system(17)));
    if (auto top = topItem()) {
        // Only the top item's buttons are styled here; those of a lower item get their turn when
        // rebuild() runs with that item on top.
        for (const auto* list : {&top->left_, &top->right_}) {
            for (auto& b : *list) b->applyBarStyle(tint, buttons);
        }
    }
    setNeedsLayout();
}

void NavigationBar::didMoveToWindow() {
    View::didMoveToWindow();
    // The appearance applies as the bar comes on screen, as on the platform.
    if (window()) restyle();
}

// --- Layout --------------------------------------------------------------------------------

Size NavigationBar::sizeThatFits(Size size) const {
    return Size{size.width > 0 && size.width < kTextUnbounded ? size.width : bounds().width(), kHeight};
}

// A move changes how far the bar lies from the top, and with it the background's upward reach, so
// the background is placed at once instead of waiting for a layout.
void NavigationBar::setCenter(Point center) {
    View::setCenter(center);
    placeBackground();
}

void NavigationBar::placeBackground() {
    // The background reaches up to the top of the screen (under the status bar).
    const double above = std::max(0.0, frame().minY());
    // A 44-high bar at y 20 gets a background starting at -20 with height 64; a bar with a
    // negative y gets no extension.
    background_->setFrame(Rect(0, -above, bounds().width(), bounds().height() + above));
}

void NavigationBar::layoutSubviews() {
    const double w = bounds().width();
    const double h = bounds().height();
    placeBackground();
    shadowLine_->setFrame(Rect(0, h, w, 0.5));

    auto top = topItem();
    double leftEnd = 0;
    double rightStart = w;
    if (showsBack_) {
        Size fits = backButton_->sizeThatFits({kTextUnbounded, kTextUnbounded});
        double bw = std::max(fits.width + 6, 44.0);
        backButton_->setFrame(Rect(kBackMargin, (h - 30) / 2, bw, 30));
        leftEnd = backButton_->frame().maxX();
    }
    if (top) {
        // Left items from the left edge inwards; spaces only take room.
        double x = kItemMargin;
        std::size_t v = 0;
        for (auto& item : top->left_) {
            if (item->isSpace()) {
                // Only fixed spaces move x; other spaces have no effect on the layout.
                if (item->systemItem() == BarButtonSystemItem::FixedSpace) x += item->width();
                continue;
            }
            if (v >= leftViews_.size()) break;
            auto& view = leftViews_[v++];
            Size s = view->frame().size;
            view->setFrame(Rect(x, std::round((h - s.height) / 2), s.width, s.height));
            x += s.width + kItemSpacing;
            leftEnd = std::max(leftEnd, view->frame().maxX());
        }
        // The right side runs inwards from the edge, so the first item is the outermost: in a
        // 320-wide bar a first view 30 wide spans 274 to 304, and the next one ends at 266.
        x = w - kItemMargin;
        v = 0;
        for (auto& item : top->right_) {
            if (item->isSpace()) {
                if (item->systemItem() == BarButtonSystemItem::FixedSpace) x -= item->width();
                continue;
            }
            if (v >= rightViews_.size()) break;
            auto& view = rightViews_[v++];
            Size s = view->frame().size;
            view->setFrame(Rect(x - s.width, std::round((h - s.height) / 2), s.width, s.height));
            x -= s.width + kItemSpacing;
            rightStart = std::min(rightStart, view->frame().minX());
        }
    }

    // The title is centred on the bar, pushed aside by the items when it
    // would run into them, and cut to the room between them.
    const double roomLeft = leftEnd > 0 ? leftEnd + kItemSpacing : kItemSpacing;
    const double roomRight = rightStart < w ? rightStart - kItemSpacing : w - kItemSpacing;
    const double room = std::max(0.0, roomRight - roomLeft);
    View* title = titleView_ ? titleView_.get() : titleLabel_.get();
    Size natural = titleView_ ? titleView_->frame().size : titleLabel_->sizeThatFits({kTextUnbounded, h});
    const double tw = std::min(natural.width, room);
    const double th = titleView_ ? std::min(natural.height, h) : natural.height;
    double tx = (w - tw) / 2;
    // With w 320 and a back button ending at 52, the room runs from 60 to 312. A 220-wide title
    // would start at 50 when centred and is moved to 60; a 100-wide one stays at 110. The inner
    // max keeps the bounds in order for std::clamp when there is no room left.
    tx = std::clamp(tx, roomLeft, std::max(roomLeft, roomRight - tw));
    title->setFrame(Rect(std::round(tx), std::round((h - th) / 2), tw, th));
}

}  // namespace kv
