/*
 * Shows columns of rows as wheels and lets a finger turn them. The row counts and selections sit
 * in two vectors of equal length, indexed by component, which reloads refill from the data source;
 * titles and widths are asked from the delegate whenever they are needed. A pan picks its column
 * when it begins, shifts the wheel by a fractional offset as it moves, and is rounded to a whole
 * row at the end. Only that last step reports a selection; selectRow changes it silently.
 */
#include "ui/PickerView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/PanGestureRecognizer.h"
#include "ui/Renderer.h"
#include "ui/TextLayout.h"

namespace kv {

PickerView::PickerView() : PickerView(Rect(0, 0, 320, kDefaultHeight)) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
    setUp();
}

PickerView::~PickerView() = default;

void PickerView::setUp() {
    setBackgroundColor(Color::white());
    // draw() also paints rows that lie past the top and bottom edges, and clipping cuts them off.
    setClipsToBounds(true);
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget([this](GestureRecognizer& g) { panned(static_cast<PanGestureRecognizer&>(g)); });
    addGestureRecognizer(pan);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Row counts are cached here, so a source whose data changes later needs another reload.
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    // A redraw is enough, since no title or width is cached.
    setNeedsDisplay();
}

long PickerView::numberOfRowsInComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return rows_[static_cast<std::size_t>(component)];
}

void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    // A source that has gone away counts as having no components, which empties the picker.
    const long components = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
    // Resizing keeps the selections of the components that remain and starts new ones at row 0.
    rows_.resize(static_cast<std::size_t>(components), 0);
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (long c = 0; c < components; ++c) reloadComponent(c);
    setNeedsDisplay();
}

void PickerView::reloadComponent(long component) {
    if (component < 0 || component >= numberOfComponents()) return;
    auto source = dataSource_.lock();
    const auto i = static_cast<std::size_t>(component);
    rows_[i] = source ? std::max(0L, source->numberOfRowsInComponent(*this, component)) : 0;
    // A selection of row 9 becomes 4 when only 5 rows are left. The inner max keeps the upper
    // bound at 0 for an empty column, as std::clamp needs bounds in order.
    selected_[i] = std::clamp(selected_[i], 0L, std::max(0L, rows_[i] - 1));
    setNeedsDisplay();
}

void PickerView::selectRow(long row, long component, bool) {
    if (component < 0 || component >= numberOfComponents()) return;
    const auto i = static_cast<std::size_t>(component);
    selected_[i] = std::clamp(row, 0L, std::max(0L, rows_[i] - 1));
    setNeedsDisplay();
}

long PickerView::selectedRowInComponent(long component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    const auto i = static_cast<std::size_t>(component);
    // An empty column still stores 0 as its selection, so the row count decides whether there is
    // one.
    return rows_[i] == 0 ? -1 : selected_[i];
}

std::string PickerView::titleForRow(long row, long component) const {
    auto delegate = delegate_.lock();
    if (!delegate || row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return delegate->titleForRow(const_cast<PickerView&>(*this), row, component);
}

std::vector<Rect> PickerView::componentRects() const {
    std::vector<Rect> rects;
    const long n = numberOfComponents();
    if (n == 0) return rects;
    auto delegate = delegate_.lock();
    std::vector<double> widths(static_cast<std::size_t>(n), 0);
    double fixed = 0;
    long flexible = 0;
    for (long c = 0; c < n; ++c) {
        const double w = delegate ? delegate->widthForComponent(const_cast<PickerView&>(*this), c) : 0;
        widths[static_cast<std::size_t>(c)] = w;
        // Zero and negative widths both mark a column as flexible.
        if (w > 0)
            fixed += w;
        else
            ++flexible;
    }
    const double margin = 10;
    // Flexible columns split what the fixed ones leave. In a 320-point picker with one column of
    // 100 and two flexible ones, each of these gets (320 - 20 - 100) / 2 = 100 points.
    const double share = flexible ? std::max(0.0, bounds().width() - 2 * margin - fixed) / double(flexible) : 0;
    // Without flexible columns the group is centred: two of 100 points in 320 start at 10 + (300 -
    // 200) / 2 = 60.
    double x = margin + (flexible ? 0 : std::max(0.0, bounds().width() - 2 * margin - fixed) / 2);
    for (double w : widths) {
        const double width = w > 0 ? w : share;
        rects.emplace_back(x, 0, width, bounds().height());
        x += width;
    }
    return rects;
}

long PickerView::componentAtPoint(Point p) const {
    const std::vector<Rect> rects = componentRects();
    // Only x is tested, so a point at any height belongs to its column. The right edge is
    // excluded, which gives a shared border to the column on its right.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (p.x >= rects[i].minX() && p.x < rects[i].maxX()) return static_cast<long>(i);
    return -1;
}

Point PickerView::centerOfComponent(long component) const {
    const std::vector<Rect> rects = componentRects();
    if (component < 0 || static_cast<std::size_t>(component) >= rects.size()) return {};
    return {rects[static_cast<std::size_t>(component)].midX(), bounds().height() / 2};
}

void PickerView::panned(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureState::Began: {
            // Where the finger went down: the translation so far is behind it.
            const Point at = pan.locationInView(this);
            const Point moved = pan.translationInView(this);
            dragComponent_ = componentAtPoint({at.x - moved.x, at.y - moved.y});
            if (dragComponent_ < 0 || numberOfRowsInComponent(dragComponent_) == 0) {
                // With -1 here, the later phases of this pan do nothing.
                dragComponent_ = -1;
                return;
            }
            dragStartRow_ = selected_[static_cast<std::size_t>(dragComponent_)];
            // Dragging up gives a negative y and brings later rows to the middle, hence the sign:
            // 80 points up is an offset of 2.5 rows.
            dragOffset_ = -moved.y / kRowHeight;
            setNeedsDisplay();
            break;
        }
        case GestureState::Changed:
            if (dragComponent_ < 0) return;
            dragOffset_ = -pan.translationInView(this).y / kRowHeight;
            setNeedsDisplay();
            break;
        case GestureState::Ended:
        case GestureState::Cancelled: {
            if (dragComponent_ < 0) return;
            const long component = dragComponent_;
            // The wheel is released before userDidSelectRow runs, so code called from there finds
            // no drag in progress and the new row already stored.
            dragComponent_ = -1;
            const double offset = -pan.translationInView(this).y / kRowHeight;
            dragOffset_ = 0;
            const long rows = numberOfRowsInComponent(component);
            // Rounds to the nearest row, halves away from zero: from row 3, a drag of 48 points up
            // is 1.5 rows and settles on row 5 if there is one. The count is read again because a
            // reload may have changed it during the drag.
            const long target =
                std::clamp(dragStartRow_ + static_cast<long>(std::lround(offset)), 0L, std::max(0L, rows - 1));
            // Compared with the current selection and not the drag's starting row, so a selectRow
            // made during the drag is taken into account.
            const bool changed = target != selected_[static_cast<std::size_t>(component)];
            selected_[static_cast<std::size_t>(component)] = target;
            setNeedsDisplay();
            // A cancelled drag also settles the wheel, but nobody is told.
            if (changed && pan.state() == GestureState::Ended) userDidSelectRow(target, component);
            break;
        }
        default:
            break;
    }
}

void PickerView::userDidSelectRow(long row, long component) {
    // An override that does not call this version keeps the delegate from hearing of the
    // selection.
    if (auto delegate = delegate_.lock()) delegate->didSelectRow(*this, row, component);
}

void PickerView::draw(cairo_t* cr, const Rect&) {
    const double middle = bounds().height() / 2;
    const std::vector<Rect> rects = componentRects();
    if (showsSelectionIndicator) {
        fillRect(cr, Rect(0, middle - kRowHeight / 2, bounds().width(), kRowHeight), Color::rgb(247, 247, 247));
        fillRect(cr, Rect(0, middle - kRowHeight / 2, bounds().width(), 0.5), Color::rgb(200, 200, 200));
        fillRect(cr, Rect(0, middle + kRowHeight / 2 - 0.5, bounds().width(), 0.5), Color::rgb(200, 200, 200));
    }
    for (std::size_t c = 0; c < rects.size(); ++c) {
        const long component = static_cast<long>(c);
        const long rows = rows_[c];
        if (rows == 0) continue;
        // While a finger holds this wheel it follows the finger, fractionally.
        const double centre = component == dragComponent_
                                  ? std::clamp(double(dragStartRow_) + dragOffset_, -0.5, double(rows) - 0.5)
                                  : double(selected_[c]);
        // Half the height in rows, rounded up, plus one so that partly shown rows are drawn during
        // a drag. At the default height that is ceil(108 / 32) + 1 = 5 on each side.
        const long visible = static_cast<long>(std::ceil(middle / kRowHeight)) + 1;
        const long first = std::max(0L, static_cast<long>(std::floor(centre)) - visible);
        const long last = std::min(rows - 1, static_cast<long>(std::ceil(centre)) + visible);
        for (long row = first; row <= last; ++row) {
            const double distance = double(row) - centre;
            const double y = middle + distance * kRowHeight;
            const double away = std::min(1.0, std::abs(distance) / double(visible));
            // Nearer rows are darker and larger, as on a turning drum.
            TextStyle style;
            // Within half a row of the middle the text is full size and black. Beyond that it
            // fades with distance: two rows out of 5 make `away` 0.4, so 19.4 points and an
            // opacity of 0.53.
            style.font = Font::system(std::abs(distance) < 0.5 ? 21 : 21 - 4 * away);
            style.color = std::abs(distance) < 0.5 ? Color::black() : Color::white(0.0, 0.75 - 0.55 * away);
            style.alignment = TextAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreak = LineBreakMode::TruncateTail;
            drawText(cr, titleForRow(row, component), style,
                     Rect(rects[c].minX() + 2, y - kRowHeight / 2, rects[c].width() - 4, kRowHeight),
                     TextVerticalAlignment::Center);
        }
    }
}

}  // namespace kv
