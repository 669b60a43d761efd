// A row of segments with a title or an image each, one selected at a time (or
// none; momentary controls select only while reporting). A tap on another
// segment selects it and sends ValueChanged. Backgrounds, dividers and title
// attributes can be given per state; a state without its own uses Normal's.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/TextLayout.h"

namespace kv {

class SegmentedControl : public Control {
  public:
    using Item = std::variant<std::string, ImagePtr>;
    static constexpr int kNoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<Item> items);

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    // An index past the end appends.
    void insertSegment(Item item, int index, bool animated = false);
    void removeSegment(int index, bool animated = false);
    void removeAllSegments();
    // Out-of-range indexes are ignored (and read as empty).
    void setTitle(std::string title, int segment);
    std::string titleForSegment(int segment) const;
    void setImage(ImagePtr image, int segment);
    ImagePtr imageForSegment(int segment) const;
    // 0 (the default) shares the width left over equally.
    void setWidth(double width, int segment);
    double widthForSegment(int segment) const;
    using Control::isEnabled;
    using Control::setEnabled;
    void setEnabled(bool enabled, int segment);
    bool isEnabled(int segment) const;

    // Setting it from code sends nothing; kNoSegment clears the selection.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);

    void setBackgroundImage(ImagePtr image, ControlState state);
    ImagePtr backgroundImageForState(ControlState state) const;
    // The picture between two segments in the given states.
    void setDividerImage(ImagePtr image, ControlState left, ControlState right);
    ImagePtr dividerImage(ControlState left, ControlState right) const;
    void setTitleTextAttributes(TextAttributes attributes, ControlState state);
    TextAttributes titleTextAttributesForState(ControlState state) const;
    // Where a segment sits in the row, for a shift of its content: the first,
    // a middle one, the last, or the only one. Any stands for each that has
    // no shift of its own.
    enum class SegmentType { Any, Left, Center, Right, Alone };
    // Moves the title or image of that kind of segment by `offset` points.
    void setContentPositionAdjustment(Size offset, SegmentType type);
    Size contentPositionAdjustment(SegmentType type) const;
    // The shift of one segment's content.
    Size contentOffsetForSegment(int segment) const;

    // The state a segment is drawn in (selected, pressed, disabled).
    ControlState segmentState(int segment) const;
    Rect segmentRect(int segment) const;
    // kNoSegment outside every segment.
    int segmentAtPoint(Point p) const;

    Size sizeThatFits(Size size) const override;
    void draw(cairo_t* cr, const Rect& dirty) override;
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event& event) override;
    void cancelTracking(const Event& event) override;

  private:
    struct Segment {
        Item item;
        double width = 0;
        bool enabled = true;
    };
    bool valid(int segment) const { return segment >= 0 && segment < numberOfSegments(); }
    Font titleFont(ControlState state) const;
    Color titleColor(ControlState state) const;

    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    int pressed_ = kNoSegment;
    bool momentary_ = false;
    Color tint_ = Color::rgb(0, 122, 255);
    std::map<unsigned, ImagePtr> backgrounds_;
    std::map<std::pair<unsigned, unsigned>, ImagePtr> dividers_;
    std::map<unsigned, TextAttributes> titleAttributes_;
    std::map<SegmentType, Size> contentShifts_;
};

}  // namespace kv
