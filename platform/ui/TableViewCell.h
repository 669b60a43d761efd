// One row of a table view: a content view that subclasses fill, or the
// standard labels and image of a cell style; an accessory at the right; the
// selected and highlighted looks; the editing control and the swipe-to-delete
// button. Tables reuse cells by their reuse identifier.
#pragma once

#include <memory>
#include <string>

#include "ui/View.h"

namespace kv {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle {
    Default,   // image and text at the left
    Value1,    // text at the left, grey detail at the right
    Value2,    // small blue text in a left column, detail after it
    Subtitle,  // text with a smaller grey detail under it
};

enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// The text of the swipe-to-delete button.
inline constexpr const char* kTableViewDeleteButtonTitle = "删除";

class TableViewCell : public View {
  public:
    TableViewCell();
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // --- Content ---------------------------------------------------------------------------------
    // Subclasses add their views here; it shrinks for the accessory, the
    // editing control and the delete button.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first use, inside the content view, and placed by the style.
    const std::shared_ptr<Label>& textLabel();
    // Null for the Default style, which has no detail.
    const std::shared_ptr<Label>& detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    // --- Accessory -------------------------------------------------------------------------------
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A custom accessory replaces the type's look.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    // --- Look ------------------------------------------------------------------------------------
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    // Behind the content, filling the cell; null removes it.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown over the background while selected or highlighted (unless the
    // selection style is None); a grey one is made when none is set.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    // The content moves right by level × width points.
    long indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(long level);
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width);

    // --- State -----------------------------------------------------------------------------------
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // Override to restyle; call the base. Animated, the selected look fades out
    // on the clock (the state changes at once).
    virtual void setSelected(bool selected, bool animated);
    virtual void setHighlighted(bool highlighted, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    // The swipe-to-delete button is out.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The "删除" button while it is out.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

    // Called when the table hands the cell out again; resets selection and
    // highlight. Override to clear row content; call the base.
    virtual void prepareForReuse();

    void layoutSubviews() override;

    // The list showing this cell as one of its rows, or null.
    TableView* tableView() const { return tableView_; }

  private:
    friend class TableView;

    void setup();
    void applyHighlightLook(bool animated = false);
    void updateAccessory();
    double accessoryWidth() const;
    // Set by the table while the cell shows one of its rows.
    void setSeparator(bool shown, const Color& color, const EdgeInsets& insets);
    void setEditingStyle(TableViewCellEditingStyle style);
    void setShowingDeleteConfirmation(bool showing);
    void accessoryTapped();
    void editingControlTapped();
    void deleteTapped();

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    TableView* tableView_ = nullptr;

    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> builtInAccessory_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separator_;
    std::shared_ptr<View> editingControl_;
    std::shared_ptr<Button> deleteButton_;

    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    EdgeInsets separatorInsets_;
    long indentationLevel_ = 0;
    double indentationWidth_ = 10;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool separatorShown_ = false;
};

}  // namespace kv
