/*
 * Keeps one map of values per property, keyed by control state, and shows the values of the
 * current state through a label and an image view. Each per-state setter writes its map with
 * store() and calls refresh(), as does a state change; refresh() looks the values up, fills the
 * two subviews and asks for layout and redraw. layoutSubviews() then places image and title side
 * by side, while draw() paints the background image itself. Images borrowed from the Normal state
 * are darkened or lightened by adjusted(), which caches its results.
 */
#include "ui/Button.h"

#include <cairo.h>

#include <algorithm>

#include "ui/Renderer.h"

namespace kv {

namespace {

unsigned key(ControlState s) {
    return static_cast<unsigned>(s);
}

// The state's own value, else Normal's.
template <class T>
const T* lookup(const std::map<unsigned, T>& values, ControlState state) {
    // The state is matched as one whole key: with values for Normal and Highlighted only, Selected
    // | Highlighted finds Normal's. The pointer leads into the map, so callers copy the value
    // before the map can change.
    auto it = values.find(key(state));
    if (it == values.end()) it = values.find(key(ControlState::Normal));
    return it == values.end() ? nullptr : &it->second;
}

// Tells a state's own value from one borrowed from Normal, a difference lookup() hides.
template <class T>
bool hasOwn(const std::map<unsigned, T>& values, ControlState state) {
    return values.count(key(state)) != 0;
}

// No value erases the entry, so the state falls back to Normal's again; erasing a missing key does
// nothing.
template <class T>
void store(std::map<unsigned, T>& values, std::optional<T> value, ControlState state) {
    if (value) {
        values[key(state)] = std::move(*value);
    } else {
        values.erase(key(state));
    }
}

const Color kSystemTint = Color::rgb(0, 122, 255);

}  // namespace

Button::Button(ButtonType type) : type_(type) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleToFill);
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Both subviews must exist by now, as refresh() writes to them without a null check.
    refresh();
}

Button::Button(const Rect& frame, ButtonType type) : Button(type) {
    setFrame(frame);
}

// --- Per-state values -------------------------------------------------------------------

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    store(titles_, std::move(title), state);
    refresh();
}

void Button::setAttributedTitle(std::optional<AttributedText> title, ControlState state) {
    store(attributedTitles_, std::move(title), state);
    refresh();
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    store(titleColors_, std::move(color), state);
    refresh();
}

void Button::setTitleShadowColor(std::optional<Color> color, ControlState state) {
    store(titleShadowColors_, std::move(color), state);
    refresh();
}

void Button::setImage(ImagePtr image, ControlState state) {
    // A null image becomes nullopt, so the entry is erased. Stored as null it would count as the
    // state's own value and hide Normal's image.
    store(images_, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt, state);
    refresh();
}

void Button::setBackgroundImage(ImagePtr image, ControlState state) {
    store(backgroundImages_, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt, state);
    refresh();
}

std::optional<std::string> Button::titleForState(ControlState state) const {
    const std::string* t = lookup(titles_, state);
    return t ? std::optional<std::string>(*t) : std::nullopt;
}

std::optional<AttributedText> Button::attributedTitleForState(ControlState state) const {
    const AttributedText* t = lookup(attributedTitles_, state);
    return t ? std::optional<AttributedText>(*t) : std::nullopt;
}

Color Button::titleColorForState(ControlState state) const {
    const unsigned s = key(state);
    // A Custom button accepts Normal's colour for any state. A System button takes only the
    // state's own here, so that a borrowed colour can be faded or greyed below.
    if (const Color* c = lookup(titleColors_, state);
        c && (hasOwn(titleColors_, state) || type_ == ButtonType::Custom)) {
        return *c;
    }
    // A system button's own looks for states without a colour of their own.
    if (type_ == ButtonType::System) {
        // Tested before Highlighted, so a state with both bits is grey.
        if (s & key(ControlState::Disabled)) return Color::white(0.56);
        // at(0) relies on ControlState::Normal having the value 0; with another value std::map
        // would throw here.
        Color base = hasOwn(titleColors_, ControlState::Normal) ? titleColors_.at(0) : kSystemTint;
        // An opaque tint is drawn at 0.2 alpha while pressed, and a tint at 0.5 alpha at 0.1.
        if (s & key(ControlState::Highlighted)) return base.withAlpha(base.a * 0.2);
        return base;
    }
    return Color::white();
}

std::optional<Color> Button::titleShadowColorForState(ControlState state) const {
    const Color* c = lookup(titleShadowColors_, state);
    return c ? std::optional<Color>(*c) : std::nullopt;
}

ImagePtr Button::imageForState(ControlState state) const {
    const ImagePtr* i = lookup(images_, state);
    return i ? *i : nullptr;
}

ImagePtr Button::backgroundImageForState(ControlState state) const {
    const ImagePtr* i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

std::string Button::currentTitle() const {
    // An attributed title wins over a plain one, in the same order as in refresh().
    if (auto attributed = currentAttributedTitle()) return attributed->text;
    return titleForState(state()).value_or(std::string());
}

// --- Look ---------------------------------------------------------------------------------

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    if (contentInsets_ == insets) return;
    contentInsets_ = insets;
    // No refresh() is needed: insets change where the parts go, not what they show.
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    if (titleInsets_ == insets) return;
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    if (imageInsets_ == insets) return;
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool on) {
    if (adjustsWhenHighlighted_ == on) return;
    adjustsWhenHighlighted_ = on;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool on) {
    if (adjustsWhenDisabled_ == on) return;
    adjustsWhenDisabled_ = on;
    refresh();
}

Button::Adjustment Button::adjustmentFor(bool hasOwnValue) const {
    // An image given for this very state is shown untouched. With only a Normal image, a disabled
    // button gets Lighter and a pressed one Darker; disabled is tested first and wins when both
    // apply.
    if (hasOwnValue) return Adjustment::None;
    if (!isEnabled() && adjustsWhenDisabled_) return Adjustment::Lighter;
    if (isHighlighted() && adjustsWhenHighlighted_) return Adjustment::Darker;
    return Adjustment::None;
}

ImagePtr Button::adjusted(const ImagePtr& image, Adjustment how) const {
    if (!image || how == Adjustment::None) return image;
    // The key is the image's address, so the cache entry also holds the source: while it lives, no
    // other image can have that address.
    auto cacheKey = std::make_pair(image.get(), static_cast<int>(how));
    if (auto it = adjustedCache_.find(cacheKey); it != adjustedCache_.end()) return it->second.second;
    const Size size = image->size();
    ImagePtr out = renderImage(size, image->scale(), false, [&](cairo_t* cr) {
        Rect all(Point{}, size);
        // Drawing into a group yields the picture as a pattern that serves twice, as the source to
        // paint and as the mask for the tint.
        cairo_push_group(cr);
        image->drawInRect(cr, all);
        cairo_pattern_t* picture = cairo_pop_group(cr);
        // A disabled picture is lighter and also half see-through: lightening
        // alone leaves a white picture exactly as it looks enabled.
        const bool disabled = how == Adjustment::Lighter;
        // This second group gathers picture and tint, so that the half alpha below applies once to
        // the finished result.
        if (disabled) cairo_push_group(cr);
        cairo_set_source(cr, picture);
        cairo_paint(cr);
        // Tint only where the picture is: its own alpha is the mask.
        if (how == Adjustment::Darker) {
            // White over the picture at 0.4 turns black into 0.4 grey; black at 0.3 turns white
            // into 0.7 grey.
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        } else {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
        }
        cairo_mask(cr, picture);
        // cairo_pop_group() handed over a reference that must be released here.
        cairo_pattern_destroy(picture);
        if (disabled) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.5);
        }
    });
    // The cache is emptied as a whole once it holds 8 entries. Images still shown survive, as
    // their users hold their own pointers.
    if (adjustedCache_.size() >= 8) adjustedCache_.clear();
    adjustedCache_[cacheKey] = {image, out};
    return out;
}

void Button::refresh() {
    const ControlState s = state();
    if (auto attributed = attributedTitleForState(s)) {
        titleLabel_->setAttributedText(std::move(*attributed));
    } else {
        titleLabel_->setText(titleForState(s).value_or(std::string()));
    }
    titleLabel_->setTextColor(titleColorForState(s));
    titleLabel_->setShadowColor(titleShadowColorForState(s).value_or(Color::clear()));
    // The background image is not set here; draw() picks it by state, which is why a redraw is
    // asked for below.
    imageView_->setImage(adjusted(imageForState(s), adjustmentFor(hasOwn(images_, s))));

    setNeedsLayout();
    setNeedsDisplay();
}

void Button::stateDidChange() {
    // Without this the label and image view would keep the look of the previous state.
    refresh();
}

// --- Placement --------------------------------------------------------------------------------

Rect Button::backgroundRectForBounds(const Rect& bounds) const {
    return bounds;
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return bounds.insetBy(contentInsets_);
}

Size Button::titleSize() const {
    // An empty title takes no room, so an image-only button is sized by its image and content
    // insets alone.
    if (titleLabel_->text().empty()) return Size{};
    return titleLabel_->sizeThatFits(Size{});
}

Size Button::imageSize() const {
    ImagePtr image = currentImage();
    return image ? image->size() : Size{};
}

namespace {

// The top of a part `height` tall in `area` by the vertical alignment; Fill
// stretches the part to the area's height.
double placeVertically(ContentVerticalAlignment alignment, const Rect& area, double& height) {
    // A centred part 20 high in an area 44 high starts 12 below its top; one 60 high starts 8
    // above it and sticks out evenly. height is changed only by Fill.
    switch (alignment) {
        case ContentVerticalAlignment::Top:
            return area.origin.y;
        case ContentVerticalAlignment::Bottom:
            return area.maxY() - height;
        case ContentVerticalAlignment::Fill:
            height = area.size.height;
            return area.origin.y;
        case ContentVerticalAlignment::Center:
            break;
    }
    return area.origin.y + (area.size.height - height) / 2;
}

}  // namespace

Rect Button::titleRectForContentRect(const Rect& content) const {
    const Size image = imageSize();
    const Rect area = content.insetBy(titleInsets_);
    Size t = titleSize();
    // The image's width is reserved first and the title gets the rest; a longer title is cut to
    // that width and the label truncates it in the middle.
    const double available = std::max(0.0, area.size.width - image.width);
    t.width = std::min(t.width, available);
    double x = area.origin.x + image.width;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Center:
            // Centres the pair, then steps over the image. In an area 100 wide with an image of 20
            // and a title of 50, the title starts at 15 + 20 = 35. imageRectForContentRect() puts
            // the image at 15, so the two touch.
            x = area.origin.x + (area.size.width - image.width - t.width) / 2 + image.width;
            break;
        case ContentHorizontalAlignment::Left:
            break;
        case ContentHorizontalAlignment::Right:
            x = area.maxX() - t.width;
            break;
        case ContentHorizontalAlignment::Fill:
            t.width = available;
            break;
    }
    const double y = placeVertically(contentVerticalAlignment(), area, t.height);
    return Rect(x, y, t.width, t.height);
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    const Rect area = content.insetBy(imageInsets_);
    Size image = imageSize();
    // An image larger than the area is cut to it in each direction separately, so its proportions
    // can change.
    image.width = std::min(image.width, std::max(0.0, area.size.width));
    image.height = std::min(image.height, std::max(0.0, area.size.height));
    Size t = titleSize();
    // The title is measured against the content rect, not its own inset area, so title insets do
    // not move the image.
    t.width = std::min(t.width, std::max(0.0, content.size.width - image.width));
    double x = area.origin.x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Center:
            x = area.origin.x + (area.size.width - image.width - t.width) / 2;
            break;
        case ContentHorizontalAlignment::Left:
            break;
        case ContentHorizontalAlignment::Right:
            x = area.maxX() - t.width - image.width;
            break;
        case ContentHorizontalAlignment::Fill:
            image.width = std::max(0.0, area.size.width - t.width);
            break;
    }
    const double y = placeVertically(contentVerticalAlignment(), area, image.height);
    return Rect(x, y, image.width, image.height);
}

Size Button::sizeThatFits(Size) const {
    const Size image = imageSize();
    const Size t = titleSize();
    // The proposed size is ignored, and title and image insets do not count. An image of 20 by 20,
    // a title of 50 by 18 and content insets of 5 all round give 80 by 30.
    return Size{image.width + t.width + contentInsets_.left + contentInsets_.right,
                std::max(image.height, t.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::layoutSubviews() {
    // Both rects start from the same content rect, and each method subtracts the other part's
    // width by itself. An override that moves one part therefore does not shift the other.
    const Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::draw(cairo_t* cr, const Rect&) {
    const ControlState s = state();
    // The check uses the background's own map, so a pressed button can show its own Highlighted
    // image over a darkened Normal background.
    ImagePtr background = adjusted(backgroundImageForState(s), adjustmentFor(hasOwn(backgroundImages_, s)));
    if (background) background->drawInRect(cr, backgroundRectForBounds(bounds()));
}

}  // namespace kv
