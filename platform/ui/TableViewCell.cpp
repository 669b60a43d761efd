/*
 * Builds a table row out of optional parts and lays them out: labels and an image in a content
 * view, with an accessory, backgrounds, a separator and editing controls around it. Setters record
 * state, add or drop the subviews it calls for and ask for layout; layoutSubviews then places the
 * outer parts first and gives the content view what is left between them. Selection and highlight
 * share one look, worked out afresh from both flags in applyHighlightLook. Taps on the built-in
 * controls find their cell by walking up the view tree, and the cell passes them on to its table.
 */
#include "ui/TableViewCell.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv {

namespace {

constexpr double kMargin = 15;  // left and right padding of the standard content
// Also the left edge of the content view while the editing control is there, so the two stay side
// by side.
constexpr double kEditingControlWidth = 38;
// A floor for short titles: layoutSubviews takes the title's width plus 30 when that is more.
constexpr double kDeleteButtonMinWidth = 82;
constexpr double kSeparatorHeight = 0.5;
constexpr double kSelectionFadeDuration = 0.3;
const Color kSystemBlue = Color::rgb(0, 122, 255);

// The cell that holds `view`, looked up at the time of a tap, so a control
// never calls into a cell that is gone.
TableViewCell* cellOf(View& view) {
    // The walk starts at the parent and stops at the nearest cell. A control already taken out of
    // its cell finds none and gets null, so the tap handlers test the result before they use it.
    for (View* v = view.superview(); v; v = v->superview()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(v)) return cell;
    }
    return nullptr;
}

// Draws a ">" whose tip is at the middle of the right edge of `r`. The inset of 1 is half the line
// width, so the round caps stay inside `r`: for an 8 by 13 box the points are (1, 1), (7, 6.5) and
// (1, 12).
void strokeChevron(cairo_t* cr, const Rect& r, const Color& color) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, r.minX() + 1, r.minY() + 1);
    cairo_line_to(cr, r.maxX() - 1, r.midY());
    cairo_line_to(cr, r.minX() + 1, r.maxY() - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The drawn accessories: the disclosure chevron and the checkmark.
class CellAccessoryGlyph : public View {
  public:
    explicit CellAccessoryGlyph(TableViewCellAccessoryType type) : type_(type) {
        // The glyph is only a drawing, so it takes no touches for itself.
        setUserInteractionEnabled(false);
        // Layout keeps this size and only moves the glyph, so the frame set here decides how much
        // room the accessory takes from the content.
        setFrame(type == TableViewCellAccessoryType::Checkmark ? Rect(0, 0, 14, 11) : Rect(0, 0, 8, 13));
    }
    void draw(cairo_t* cr, const Rect&) override {
        const Rect b = bounds();
        if (type_ != TableViewCellAccessoryType::Checkmark) {
            strokeChevron(cr, b, Color::rgb(199, 199, 204));
            return;
        }
        cairo_save(cr);
        cairo_set_source_rgba(cr, kSystemBlue.r, kSystemBlue.g, kSystemBlue.b, 1);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // In the 14 by 11 frame the tick runs from (1, 5.5) down to (5.32, 10) and up to (13, 1).
        cairo_move_to(cr, b.minX() + 1, b.midY());
        cairo_line_to(cr, b.minX() + b.width() * 0.38, b.maxY() - 1);
        cairo_line_to(cr, b.maxX() - 1, b.minY() + 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

  private:
    TableViewCellAccessoryType type_;
};

// The tappable accessories: the round "i" button, with a chevron after it for
// the detail-disclosure type.
class CellDetailButton : public Control {
  public:
    explicit CellDetailButton(bool withChevron) : withChevron_(withChevron) {
        // 22 holds the circle: radius 10 plus half the line width reaches 10.5 from the centre at
        // 11. With the chevron the frame ends at 42, where the chevron's box (34 + 8) ends, so the
        // chevron is part of the same tap target.
        setFrame(Rect(0, 0, withChevron ? 42 : 22, 22));
    }
    void draw(cairo_t* cr, const Rect&) override {
        const Color c = isHighlighted() ? Color::rgb(0, 122, 255, 0.4) : kSystemBlue;
        cairo_save(cr);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr, 1);
        // cairo_stroke and cairo_fill clear the path, so the circle, the dot and the stem of the
        // "i" are not joined by lines. Dot and stem are both centred on x = 11.
        cairo_arc(cr, 11, 11, 10, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 11, 6.5, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, 10.2, 9, 1.6, 7.5);
        cairo_fill(cr);
        cairo_restore(cr);
        // The top of 4.5 centres the 13 high chevron on y = 11, level with the circle.
        if (withChevron_) strokeChevron(cr, Rect(34, 4.5, 8, 13), Color::rgb(199, 199, 204));
    }
    // The colour depends on isHighlighted(), so a change of state has to bring a redraw.
    void stateDidChange() override { setNeedsDisplay(); }

  private:
    bool withChevron_;
};

// The round control at the left of an editing row: red minus for Delete
// (it brings out the delete button), green plus for Insert (it commits).
class CellEditingControl : public Control {
  public:
    explicit CellEditingControl(TableViewCellEditingStyle style) : style_(style) {}
    void draw(cairo_t* cr, const Rect&) override {
        const Rect b = bounds();
        // Only Insert is told apart here and below; another style gets the red minus.
        const Color c =
            style_ == TableViewCellEditingStyle::Insert ? Color::rgb(76, 217, 100) : Color::rgb(255, 59, 48);
        const double cx = b.midX(), cy = b.midY();
        cairo_save(cr);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
        cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_rectangle(cr, cx - 6, cy - 1, 12, 2);
        // The upright bar joins the path of the level one and both are filled together. Under
        // cairo's default winding rule their overlap in the middle stays filled, which makes a
        // plus.
        if (style_ == TableViewCellEditingStyle::Insert) cairo_rectangle(cr, cx - 1, cy - 6, 2, 12);
        cairo_fill(cr);
        cairo_restore(cr);
    }

  private:
    TableViewCellEditingStyle style_;
};

// Sets the highlighted look of the labels and image views under `view`.
void highlightSubtree(View& view, bool on) {
    for (const auto& sub : view.subviews()) {
        if (auto* label = dynamic_cast<Label*>(sub.get())) label->setHighlighted(on);
        if (auto* image = dynamic_cast<ImageView*>(sub.get())) image->setHighlighted(on);
        if (!dynamic_cast<Control*>(sub.get())) highlightSubtree(*sub, on);
    }
}

}  // namespace

// --- Construction --------------------------------------------------------------------------------

TableViewCell::TableViewCell() {
    setup();
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setup();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setup() {
    setFrame(Rect(0, 0, 320, kTableViewDefaultRowHeight));
    setBackgroundColor(Color::white());
    // The content view is the first subview. Backgrounds are later inserted at the low indexes to
    // lie beneath it, while the accessory, separator and editing control are added on top.
    contentView_ = std::make_shared<View>();
    addSubview(contentView_);
}

// Makes the label on first use, with font, colour and alignment taken from the style. The layout
// code reads textLabel_ directly instead of calling this, so a row that never asks for a label
// does not get one.
const std::shared_ptr<Label>& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        switch (style_) {
            case TableViewCellStyle::Value2:
                textLabel_->setFont(Font::boldSystem(12));
                textLabel_->setTextColor(kSystemBlue);
                textLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Subtitle:
                textLabel_->setFont(Font::system(16));
                break;
            default:
                textLabel_->setFont(Font::system(17));
                break;
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
    // The Default style has no second label: the result is then null and callers must check it.
    if (!detailTextLabel_ && style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::system(17));
                detailTextLabel_->setTextColor(Color::rgb(142, 142, 147));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                detailTextLabel_->setFont(Font::system(14));
                break;
            default:
                detailTextLabel_->setFont(Font::system(12));
                break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 keeps the image behind the labels, whichever of them was asked for first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// --- Accessory -----------------------------------------------------------------------------------

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (accessoryType_ == type) return;
    accessoryType_ = type;
    updateAccessory();
}

// A custom view takes precedence over the accessory type. Passing null brings back the built-in
// accessory for the type last set.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view) return;
    // The old view is removed only if it is still in this cell; one that has since been moved to
    // another parent is left there.
    if (accessoryView_ && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    updateAccessory();
}

// Drops the built-in accessory and builds it anew, so none stays behind a custom view or after a
// change of type.
void TableViewCell::updateAccessory() {
    if (builtInAccessory_) {
        builtInAccessory_->removeFromSuperview();
        builtInAccessory_ = nullptr;
    }
    if (accessoryView_) {
        addSubview(accessoryView_);
    } else {
        switch (accessoryType_) {
            case TableViewCellAccessoryType::None:
                break;
            case TableViewCellAccessoryType::DisclosureIndicator:
            case TableViewCellAccessoryType::Checkmark:
                builtInAccessory_ = std::make_shared<CellAccessoryGlyph>(accessoryType_);
                break;
            case TableViewCellAccessoryType::DetailButton:
            case TableViewCellAccessoryType::DetailDisclosureButton: {
                auto button = std::make_shared<CellDetailButton>(
                    accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton);
                button->addTarget(
                    [](Control& sender) {
                        if (TableViewCell* cell = cellOf(sender)) cell->accessoryTapped();
                    },
                    ControlEvents::TouchUpInside);
                builtInAccessory_ = button;
                break;
            }
        }
        if (builtInAccessory_) addSubview(builtInAccessory_);
    }
    setNeedsLayout();
}

// Follows the same precedence as layoutSubviews: custom view, then built-in, else 0. Being hidden
// during editing does not change the result; a disclosure chevron gives 8.
double TableViewCell::accessoryWidth() const {
    const std::shared_ptr<View>& acc = accessoryView_ ? accessoryView_ : builtInAccessory_;
    return acc ? acc->frame().size.width : 0;
}

// --- Look ----------------------------------------------------------------------------------------

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    if (selectionStyle_ == style) return;
    selectionStyle_ = style;
    applyHighlightLook();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it under the selection background as well, so the grey still shows over a
    // custom background. Its frame is set in the layout asked for below.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ == view) return;
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    // The new view enters the cell only while the row is selected or highlighted; otherwise it is
    // just kept for later. After null on a selected row, applyHighlightLook makes the default grey
    // again.
    applyHighlightLook();
}

void TableViewCell::setIndentationLevel(long level) {
    if (indentationLevel_ == level) return;
    // A negative level counts as 0, so the level alone cannot pull the content left of the margin.
    indentationLevel_ = std::max(0L, level);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(double width) {
    if (indentationWidth_ == width) return;
    indentationWidth_ = width;
    setNeedsLayout();
}

// --- State ---------------------------------------------------------------------------------------

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected_ == selected) return;
    selected_ = selected;
    applyHighlightLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    applyHighlightLook(animated);
}

// Brings the background and the content's highlighted look in line with the current flags. It
// works from state rather than from what changed, so setters can call it after any update. A row
// that is both selected and highlighted keeps its grey when the highlight ends, as selected_ still
// holds it on.
void TableViewCell::applyHighlightLook(bool animated) {
    const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (on) {
        // The default grey is made on first need, so rows that are never selected do without the
        // extra view.
        if (!selectedBackgroundView_) {
            selectedBackgroundView_ = std::make_shared<View>();
            selectedBackgroundView_->setBackgroundColor(Color::white(0.85));
        }
        if (selectedBackgroundView_->superview() != this) {
            // With a background view at index 0, index 1 places the grey just above it and still
            // below the content.
            insertSubview(selectedBackgroundView_,
                          backgroundView_ && backgroundView_->superview() == this ? 1 : 0);
            // The frame is set at once because inserting the view here does not ask for a cell
            // layout.
            selectedBackgroundView_->setFrame(Rect(0, 0, bounds().size.width, bounds().size.height));
            selectedBackgroundView_->setAutoresizingMask(Autoresizing::FlexibleSize);
        }
        selectedBackgroundView_->setAlpha(1);  // also ends a fade-out under way
    } else if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
        if (animated) {
            // The grey fades out and leaves once the fade is over, unless the
            // cell was selected again meanwhile.
            std::shared_ptr<View> grey = selectedBackgroundView_;
            // The weak pointer lets the cell go away during the fade. The grey is held strongly,
            // since its alpha is restored even when the cell is gone.
            std::weak_ptr<View> weak = weak_from_this();
            View::animate(
                kSelectionFadeDuration, 0, AnimationOptions::AllowUserInteraction, [&] { grey->setAlpha(0); },
                [weak, grey](bool) {
                    auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
                    // The flags are read again because up to the end of the fade the row may have
                    // been selected once more. In that case the grey is in use, with its alpha
                    // already back at 1, and must stay.
                    const bool on = cell && (cell->selected_ || cell->highlighted_) &&
                                    cell->selectionStyle_ != TableViewCellSelectionStyle::None;
                    if (on) return;
                    // The parent is checked since setSelectedBackgroundView may have swapped this
                    // view out during the fade.
                    if (cell && grey->superview() == cell.get()) grey->removeFromSuperview();
                    // Undoes the fade, so the view is opaque the next time it is put to use.
                    grey->setAlpha(1);
                });
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    // The labels and images switch at once, even when the grey is still fading out.
    highlightSubtree(*contentView_, on);
}

// The second argument is ignored: the change is not animated. Leaving editing also closes an open
// delete confirmation.
void TableViewCell::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    if (!editing) setShowingDeleteConfirmation(false);
    // Called with the unchanged style on purpose: whether the control exists depends on editing_
    // too, so this adds or removes it for the new state.
    setEditingStyle(editingStyle_);
    setNeedsLayout();
}

// Clears the passing state without animation, so a reused row does not show its last row's
// selection. The grey goes once both flags are off, which is why both are reset. Texts, image,
// accessory and editing state stay as they were, for whoever fills the row next to set.
void TableViewCell::prepareForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
    setShowingDeleteConfirmation(false);
    setAlpha(1);
}

// --- Table plumbing ------------------------------------------------------------------------------

void TableViewCell::setSeparator(bool shown, const Color& color, const EdgeInsets& insets) {
    // Only visibility and insets move anything, so a new colour alone needs no layout. The
    // comparison has to come before the fields are overwritten.
    if (shown != separatorShown_ || !(separatorInsets_ == insets)) setNeedsLayout();
    separatorShown_ = shown;
    separatorInsets_ = insets;
    if (!shown) {
        // The view is hidden, not dropped, and is used again when the separator comes back.
        if (separator_) separator_->setHidden(true);
        return;
    }
    if (!separator_) {
        separator_ = std::make_shared<View>();
        separator_->setUserInteractionEnabled(false);
        addSubview(separator_);
    }
    separator_->setHidden(false);
    separator_->setBackgroundColor(color);
}

void TableViewCell::accessoryTapped() {
    if (tableView_) tableView_->cellAccessoryTapped(*this);
}

// The cell does not open the confirmation or commit anything itself; it only reports the tap. Like
// the other two reports, this does nothing while the cell has no table.
void TableViewCell::editingControlTapped() {
    if (tableView_) tableView_->cellEditingControlTapped(*this);
}

void TableViewCell::deleteTapped() {
    if (tableView_) tableView_->cellDeleteTapped(*this);
}

// The style is stored even outside editing, and setEditing applies it later. The control is
// rebuilt each time because its style is fixed when it is made.
void TableViewCell::setEditingStyle(TableViewCellEditingStyle style) {
    editingStyle_ = style;
    const bool wanted = editing_ && style != TableViewCellEditingStyle::None;
    if (editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_ = nullptr;
    }
    if (wanted) {
        auto control = std::make_shared<CellEditingControl>(style);
        control->addTarget(
            [](Control& sender) {
                if (TableViewCell* cell = cellOf(sender)) cell->editingControlTapped();
            },
            ControlEvents::TouchUpInside);
        editingControl_ = control;
        addSubview(editingControl_);
    }
    setNeedsLayout();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing) {
    // The button exists only while the confirmation shows, and layoutSubviews takes its presence
    // as the state. The hiding branch uses deleteButton_ without a check, so it relies on
    // showingDeleteConfirmation() agreeing with that pointer.
    if (showing == showingDeleteConfirmation()) return;
    if (showing) {
        deleteButton_ = std::make_shared<Button>(ButtonType::Custom);
        deleteButton_->setBackgroundColor(Color::rgb(255, 59, 48));
        deleteButton_->setTitle(std::string(kTableViewDeleteButtonTitle));
        deleteButton_->setTitleColor(Color::white());
        deleteButton_->titleLabel()->setFont(Font::system(17));
        deleteButton_->addTarget(
            [](Control& sender) {
                if (TableViewCell* cell = cellOf(sender)) cell->deleteTapped();
            },
            ControlEvents::TouchUpInside);
        insertSubview(deleteButton_, 0);
    } else {
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    }
    setNeedsLayout();
}

// --- Layout --------------------------------------------------------------------------------------

void TableViewCell::layoutSubviews() {
    const Size size = bounds().size;
    const bool separatorShown = separatorShown_;
    const double height = size.height - (separatorShown ? kSeparatorHeight : 0);
    const Rect whole(0, 0, size.width, size.height);
    if (backgroundView_) backgroundView_->setFrame(whole);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this)
        selectedBackgroundView_->setFrame(whole);

    // The content moves aside for what editing puts in the row: it starts
    // after the minus and ends where "删除" begins, so nothing of it lies
    // under either or past the row's edge; a row lays its parts out for the
    // width its content view is left with.
    double left = 0;
    double right = size.width;
    if (editingControl_) {
        editingControl_->setFrame(Rect(0, 0, kEditingControlWidth, height));
        left = kEditingControlWidth;
    }
    if (deleteButton_) {
        // A title 40 wide gives 70, so the minimum of 82 applies and in a 320 wide row the button
        // starts at 238. With the editing control also there, the content view is left with 238 -
        // 38 = 200.
        const double width = std::max(kDeleteButtonMinWidth, deleteButton_->sizeThatFits({0, 0}).width + 30);
        deleteButton_->setFrame(Rect(size.width - width, 0, width, height));
        right = size.width - width;
    }
    const std::shared_ptr<View>& accessory = accessoryView_ ? accessoryView_ : builtInAccessory_;
    if (accessory) {
        // Editing and the delete button put the accessory away, as on the platform.
        const bool shown = !editing_ && !deleteButton_;
        accessory->setHidden(!shown);
        if (shown) {
            const Size a = accessory->frame().size;
            accessory->setFrame(
                Rect(size.width - kMargin - a.width, std::round((height - a.height) / 2), a.width, a.height));
            // Only reached without a delete button, so this never overwrites the edge set for one.
            // The 5 is a gap between content and accessory.
            right = size.width - kMargin - a.width - 5;
        }
    }
    // In a row too narrow for its parts the width stops at 0 instead of going negative.
    contentView_->setFrame(Rect(left, 0, std::max(0.0, right - left), height));
    if (separatorShown) {
        separator_->setFrame(Rect(separatorInsets_.left, size.height - kSeparatorHeight,
                                  std::max(0.0, size.width - separatorInsets_.left - separatorInsets_.right),
                                  kSeparatorHeight));
    }

    // The standard views, inside the content view.
    const Size content = contentView_->bounds().size;
    // Indentation shifts the image and labels but not the separator or accessory: level 2 at width
    // 10 starts them at 35.
    double x = kMargin + indentationLevel_ * indentationWidth_;
    const double textRight = content.width - kMargin;
    // An image view without an image takes no room, so asking for imageView() does not by itself
    // shift the text.
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image()->size();
        // Images are only ever scaled down, keeping their proportions: 60 by 60 in a content
        // height of 43.5 becomes 43.5 by 43.5, and the text then starts at 15 + 43.5 + 15 = 73.5.
        if (s.height > content.height) {
            s = {s.width * content.height / s.height, content.height};
        }
        imageView_->setFrame(Rect(x, std::round((content.height - s.height) / 2), s.width, s.height));
        x += s.width + kMargin;
    }
    const double width = std::max(0.0, textRight - x);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, width, content.height));
            break;
        case TableViewCellStyle::Subtitle: {
            const double th = textLabel_ ? textLabel_->font().lineHeight() : 0;
            const double dh = detailTextLabel_ ? detailTextLabel_->font().lineHeight() : 0;
            // The two lines are centred as one block, and a missing label counts as 0, so a single
            // line is centred alone. With line heights 20 and 14 in a height of 44, the top is 5
            // and the detail starts at 25.
            const double top = std::round((content.height - th - dh) / 2);
            if (textLabel_) textLabel_->setFrame(Rect(x, top, width, th));
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, top + th, width, dh));
            break;
        }
        case TableViewCellStyle::Value1: {
            // The main text has first claim on the width and the detail gets the rest. With x =
            // 15, textRight = 277 and a text 100 wide, the detail starts at 125 and is 152 wide. A
            // text that fills all 262 leaves the detail a width of 0.
            double tw =
                textLabel_ ? std::min(width, textLabel_->sizeThatFits({width, content.height}).width) : 0;
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, tw, content.height));
            // The gap of 10 is left out when there is no main text, so the detail then starts at
            // x.
            const double dx = x + tw + (tw > 0 ? 10 : 0);
            if (detailTextLabel_)
                detailTextLabel_->setFrame(Rect(dx, 0, std::max(0.0, textRight - dx), content.height));
            break;
        }
        case TableViewCellStyle::Value2: {
            // The main label has a fixed column whatever its text, so details line up from row to
            // row at equal x. From x = 15 the detail starts at 88; the main text is right-aligned
            // and ends 6 before it.
            const double column = 67;
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, column, content.height));
            const double dx = x + column + 6;
            if (detailTextLabel_)
                detailTextLabel_->setFrame(Rect(dx, 0, std::max(0.0, textRight - dx), content.height));
            break;
        }
    }
}

}  // namespace kv
