/*
 * Holds a row of segments, works out their geometry on demand, draws them with cairo and turns
 * touches into a selection. segmentRect serves both drawing and hit testing, so what is seen and
 * what is touched agree. The indexes selected_ and pressed_ feed segmentState, whose result picks
 * the background, divider and title look. Tracking moves pressed_ while the finger is down, and
 * endTracking turns it into a selection and sends ValueChanged.
 */
#include "ui/SegmentedControl.h"

#include <cairo.h>

#include <algorithm>

#include "ui/Renderer.h"

namespace kv {

namespace {
// States are used as bit flags, so a combined state such as Selected with Highlighted is a map key
// of its own. When it has no entry the lookups fall back to Normal, not to Selected.
unsigned key(ControlState s) {
    return static_cast<unsigned>(s);
}
// The least height sizeThatFits reports; taller content raises it.
constexpr double kDefaultHeight = 29;
constexpr double kSegmentPadding = 10;
}  // namespace

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(std::vector<Item> items) {
    for (Item& item : items) segments_.push_back(Segment{std::move(item)});
    // Measured after the segments are in place, since the size comes from their content.
    Size size = sizeThatFits(Size{});
    setFrame(Rect(Point{}, size));
}

void SegmentedControl::insertSegment(Item item, int index, bool) {
    // A negative index inserts at the front and one past the end appends.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::move(item)});
    // Keeps the same segment selected. With 1 selected, inserting at 1 moves the selection to 2,
    // while inserting at 2 leaves it. No selection is -1, below any clamped index, so it stays as
    // it is.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegment(int index, bool) {
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected; removing an earlier one shifts the
    // index, so 2 becomes 1. Neither case sends ValueChanged.
    if (selected_ == index) {
        selected_ = kNoSegment;
    } else if (selected_ > index) {
        --selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, int segment) {
    if (!valid(segment)) return;
    // A segment holds a title or an image, so this replaces an image if there was one. Its width
    // and enabled flag stay.
    segments_[segment].item = std::move(title);
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(int segment) const {
    if (!valid(segment)) return {};
    const auto* title = std::get_if<std::string>(&segments_[segment].item);
    return title ? *title : std::string();
}

void SegmentedControl::setImage(ImagePtr image, int segment) {
    if (!valid(segment)) return;
    segments_[segment].item = std::move(image);
    setNeedsDisplay();
}

ImagePtr SegmentedControl::imageForSegment(int segment) const {
    if (!valid(segment)) return nullptr;
    const auto* image = std::get_if<ImagePtr>(&segments_[segment].item);
    return image ? *image : nullptr;
}

void SegmentedControl::setWidth(double width, int segment) {
    if (!valid(segment)) return;
    // A negative width becomes 0, which means an automatic width.
    segments_[segment].width = std::max(0.0, width);
    setNeedsDisplay();
}

double SegmentedControl::widthForSegment(int segment) const {
    return valid(segment) ? segments_[segment].width : 0;
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (!valid(segment)) return;
    segments_[segment].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabled(int segment) const {
    return valid(segment) && segments_[segment].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any index outside the row clears the selection.
    if (!valid(index)) index = kNoSegment;
    if (selected_ == index) return;
    selected_ = index;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

void SegmentedControl::setBackgroundImage(ImagePtr image, ControlState state) {
    if (image) {
        backgrounds_[key(state)] = std::move(image);
    } else {
        // A null image removes the entry. Once the last one is removed, draw goes back to the flat
        // look.
        backgrounds_.erase(key(state));
    }
    setNeedsDisplay();
}

ImagePtr SegmentedControl::backgroundImageForState(ControlState state) const {
    auto it = backgrounds_.find(key(state));
    if (it == backgrounds_.end()) it = backgrounds_.find(key(ControlState::Normal));
    return it == backgrounds_.end() ? nullptr : it->second;
}

void SegmentedControl::setDividerImage(ImagePtr image, ControlState left, ControlState right) {
    // The order of the pair matters: Selected beside Normal is a different entry from Normal
    // beside Selected.
    auto k = std::make_pair(key(left), key(right));
    if (image) {
        dividers_[k] = std::move(image);
    } else {
        dividers_.erase(k);
    }
    setNeedsDisplay();
}

ImagePtr SegmentedControl::dividerImage(ControlState left, ControlState right) const {
    auto it = dividers_.find(std::make_pair(key(left), key(right)));
    if (it == dividers_.end())
        it = dividers_.find(std::make_pair(key(ControlState::Normal), key(ControlState::Normal)));
    return it == dividers_.end() ? nullptr : it->second;
}

void SegmentedControl::setTitleTextAttributes(TextAttributes attributes, ControlState state) {
    titleAttributes_[key(state)] = std::move(attributes);
    setNeedsDisplay();
}

TextAttributes SegmentedControl::titleTextAttributesForState(ControlState state) const {
    // A state's own attributes over Normal's.
    TextAttributes out;
    // Merged field by field. If Normal sets a font and a color and Selected sets only a color, a
    // selected title gets Normal's font with Selected's color.
    auto normal = titleAttributes_.find(key(ControlState::Normal));
    if (normal != titleAttributes_.end()) out = normal->second;
    auto own = titleAttributes_.find(key(state));
    if (own != titleAttributes_.end() && state != ControlState::Normal) {
        const TextAttributes& a = own->second;
        if (a.font) out.font = a.font;
        if (a.color) out.color = a.color;
        if (a.shadowColor) out.shadowColor = a.shadowColor;
        if (a.shadowOffset) out.shadowOffset = a.shadowOffset;
    }
    return out;
}

// The flags add up, so a segment can be selected and pressed at once. Disabling the whole control
// marks each segment disabled, whatever its own flag says.
ControlState SegmentedControl::segmentState(int segment) const {
    unsigned s = 0;
    if (segment == selected_) s |= key(ControlState::Selected);
    if (segment == pressed_) s |= key(ControlState::Highlighted);
    if (!Control::isEnabled() || !isEnabled(segment)) s |= key(ControlState::Disabled);
    return static_cast<ControlState>(s);
}

// Fixed widths are taken first and the rest is split evenly. In bounds 300 wide with widths 60, 0
// and 0, each automatic segment gets 120 and the third starts at 180. If the fixed widths use up
// all the room, the share is 0.
Rect SegmentedControl::segmentRect(int segment) const {
    if (!valid(segment)) return Rect::null();
    const Rect& b = bounds();
    double fixed = 0;
    int automatic = 0;
    for (const Segment& s : segments_) {
        if (s.width > 0) {
            fixed += s.width;
        } else {
            ++automatic;
        }
    }
    const double share = automatic ? std::max(0.0, (b.size.width - fixed) / automatic) : 0;
    double x = b.origin.x;
    for (int i = 0; i < segment; ++i) x += segments_[i].width > 0 ? segments_[i].width : share;
    double w = segments_[segment].width > 0 ? segments_[segment].width : share;
    return Rect(x, b.origin.y, w, b.size.height);
}

int SegmentedControl::segmentAtPoint(Point p) const {
    for (int i = 0; i < numberOfSegments(); ++i) {
        // The first match wins, so a point that two rectangles both contain goes to the left one.
        if (segmentRect(i).contains(p)) return i;
    }
    return kNoSegment;
}

Font SegmentedControl::titleFont(ControlState state) const {
    return titleTextAttributesForState(state).font.value_or(Font::system(13));
}

Color SegmentedControl::titleColor(ControlState state) const {
    // An explicit color beats the defaults below. Among those, Disabled is tested before Selected,
    // so a segment that is both gets the faded tint rather than white.
    if (auto color = titleTextAttributesForState(state).color) return *color;
    const unsigned s = key(state);
    if (s & key(ControlState::Disabled)) return tint_.withAlpha(tint_.a * 0.4);
    if (s & key(ControlState::Selected)) return Color::white();
    return tint_;
}

void SegmentedControl::setContentPositionAdjustment(Size offset, SegmentType type) {
    contentShifts_[type] = offset;
    setNeedsDisplay();
}

Size SegmentedControl::contentPositionAdjustment(SegmentType type) const {
    auto found = contentShifts_.find(type);
    return found == contentShifts_.end() ? Size{} : found->second;
}

Size SegmentedControl::contentOffsetForSegment(int segment) const {
    if (!valid(segment)) return {};
    // The single segment is tested first because it is also index 0 and would otherwise count as
    // Left. With two segments there is a Left and a Right but no Center.
    const SegmentType type = numberOfSegments() == 1 ? SegmentType::Alone
                             : segment == 0          ? SegmentType::Left
                             : segment + 1 == numberOfSegments() ? SegmentType::Right
                                                                 : SegmentType::Center;
    // A shift set for the segment's own kind wins over one set for any.
    return contentShifts_.count(type) ? contentShifts_.at(type) : contentPositionAdjustment(SegmentType::Any);
}

// Automatic segments all take the width of the widest content plus padding on both sides. Contents
// 30 and 50 wide give 70 each, 140 in total; fixing the first at 100 gives 170. Titles are
// measured in Normal's font, and the size passed in plays no part.
Size SegmentedControl::sizeThatFits(Size) const {
    double widest = 0, tallest = kDefaultHeight;
    for (int i = 0; i < numberOfSegments(); ++i) {
        Size content;
        if (ImagePtr image = imageForSegment(i)) {
            content = image->size();
        } else {
            content = measureText(titleForSegment(i), titleFont(ControlState::Normal));
        }
        widest = std::max(widest, content.width + 2 * kSegmentPadding);
        tallest = std::max(tallest, content.height);
    }
    double total = 0;
    for (const Segment& s : segments_) total += s.width > 0 ? s.width : widest;
    return Size{total, tallest};
}

void SegmentedControl::draw(cairo_t* cr, const Rect&) {
    const Rect& b = bounds();
    // One background image for any state turns off the whole flat look: outline, tinted fills and
    // line dividers.
    const bool custom = !backgrounds_.empty();
    if (!custom) {
        // The platform's flat look: a tinted outline, the selected segment filled.
        addPath(cr, Path::roundedRect(b.insetBy(0.5, 0.5), 4));
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tint_.a);
        cairo_stroke(cr);
    }
    for (int i = 0; i < numberOfSegments(); ++i) {
        const ControlState state = segmentState(i);
        const Rect r = segmentRect(i);
        const Size shift = contentOffsetForSegment(i);
        // Only the title or image is shifted; background and dividers keep to the segment's own
        // rectangle.
        const Rect content = r.offsetBy(shift.width, shift.height);
        if (ImagePtr background = backgroundImageForState(state)) {
            background->drawInRect(cr, r);
        } else if (!custom && (key(state) & (key(ControlState::Selected) | key(ControlState::Highlighted)))) {
            // Selected wins over Highlighted: pressing the selected segment keeps the full fill,
            // while pressing another gives a fifth of the tint's alpha.
            double alpha = key(state) & key(ControlState::Selected) ? 1.0 : 0.2;
            fillRect(cr, r, tint_.withAlpha(tint_.a * alpha));
        }
        if (ImagePtr image = imageForSegment(i)) {
            image->drawInRect(cr, rectForContentMode(ContentMode::Center, image->size(), content));
        } else {
            const TextAttributes attributes = titleTextAttributesForState(state);
            TextStyle style;
            // titleFont and titleColor fill in defaults where the attributes have none, so they
            // are used here instead of reading the attributes directly. The shadow gets its
            // defaults below.
            style.font = titleFont(state);
            style.color = titleColor(state);
            style.alignment = TextAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreak = LineBreakMode::TruncateTail;
            style.shadowColor = attributes.shadowColor.value_or(Color::clear());
            style.shadowOffset = attributes.shadowOffset.value_or(Size{});
            drawText(cr, AttributedText(titleForSegment(i)), style, content.insetBy(4, 0),
                     TextVerticalAlignment::Center);
        }
        // Dividers go only between neighbors, so the last segment draws none on its right.
        if (i + 1 < numberOfSegments()) {
            const double boundary = r.maxX();
            // Chosen by the states on both sides, so a divider can change when either neighbor is
            // selected or pressed.
            if (ImagePtr divider = dividerImage(state, segmentState(i + 1))) {
                Size d = divider->size();
                // Centered on the boundary at its own width and stretched to the segment's height:
                // 6 wide at boundary 100 runs from 97 to 103.
                divider->drawInRect(cr, Rect(boundary - d.width / 2, r.origin.y, d.width, r.size.height));
            } else if (!custom) {
                fillRect(cr, Rect(boundary - 0.5, r.origin.y, 1, r.size.height), tint_);
            }
        }
    }
}

bool SegmentedControl::beginTracking(const Touch& touch, const Event&) {
    int segment = segmentAtPoint(touch.locationInView(this));
    // Outside the row the index is kNoSegment, which isEnabled reports as false, so that case and
    // a disabled segment both press nothing.
    pressed_ = isEnabled(segment) ? segment : kNoSegment;
    setNeedsDisplay();
    // Tracking goes on even when nothing is pressed, so the finger can slide onto an enabled
    // segment.
    return true;
}

bool SegmentedControl::continueTracking(const Touch& touch, const Event&) {
    int segment = segmentAtPoint(touch.locationInView(this));
    int pressed = isEnabled(segment) ? segment : kNoSegment;
    // Redraws only when the finger crosses into a different pressed segment, not on each move.
    if (pressed != pressed_) {
        pressed_ = pressed;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTracking(const Touch* touch, const Event& event) {
    Control::endTracking(touch, event);
    const int pressed = pressed_;
    // Cleared before any action is sent, so handlers see the control with no segment pressed.
    pressed_ = kNoSegment;
    setNeedsDisplay();
    // Selects only if the touch ends on the segment last pressed. The range check also covers
    // segments removed during the touch.
    if (!touch || !valid(pressed) || segmentAtPoint(touch->locationInView(this)) != pressed) return;
    // The index is set just long enough for handlers to read which segment was tapped, then
    // cleared. Each tap therefore reports, even on the same segment twice.
    if (momentary_) {
        selected_ = pressed;
        sendActionsForControlEvents(ControlEvents::ValueChanged);
        selected_ = kNoSegment;
        return;
    }
    // Tapping the segment already selected sends nothing.
    if (pressed == selected_) return;
    selected_ = pressed;
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

// Drops the press but leaves the selection as it was, and sends no ValueChanged from here.
void SegmentedControl::cancelTracking(const Event& event) {
    Control::cancelTracking(event);
    pressed_ = kNoSegment;
    setNeedsDisplay();
}

}  // namespace kv
