// The member's drafts: shares and requests left unpublished on their forms,
// stored as Item rows with the draft flag. The draft box lists them, reopens
// one in its form, and deletes one (swipe or edit mode) or several selected
// at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class Label;
class DraftBoxViewController;

// The read side of drafts, for the current member only.
namespace DraftItemModel {
long getAllDraftItemCount();
// Shares as share records, requests as request records, marked as drafts.
std::vector<std::shared_ptr<ItemModel>> getAllDraftItemModels();
std::shared_ptr<ItemModel> allocWithDatabaseDict(const Value& row);
}  // namespace DraftItemModel

// A listed draft and whether it is selected in the box.
struct ListedDraft {
    std::shared_ptr<ItemModel> record;
    bool isCellSelected = false;
};

class DraftBoxTableViewCell : public TableViewCell {
  public:
    // The height with a story of up to two lines; a longer story adds its own.
    static constexpr double kHeight = 104;
    static constexpr double kStoryHeight = 36;
    // The texts' margins inside the card: the picture's column on the left.
    static constexpr double kTextLeft = 120, kTextRight = 6;
    DraftBoxTableViewCell();
    void setItemModel(const ListedDraft& draft);
    // The row's height for the draft's story in a row `rowWidth` wide.
    static double cellHeightForDraft(const ItemModel& draft, double rowWidth);
    void layoutSubviews() override;

    std::shared_ptr<ItemModel> itemModel;
    DraftBoxViewController* previousViewController = nullptr;
    std::shared_ptr<Button> selectBtn;
    std::shared_ptr<Label> itemTypeLabel, titleLabel, payerLabel, storyTextView;
    std::shared_ptr<ImageView> itemImageView;
    // The white card that holds the row's views, inset in the row.
    std::shared_ptr<View> card;
};

class DraftBoxViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<DraftBoxViewController> init() { return std::make_shared<DraftBoxViewController>(); }
    ~DraftBoxViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::vector<ListedDraft> dataSourceArray;
    std::shared_ptr<TableView> mainTableView;
    std::shared_ptr<Button> submitBtn;
    std::shared_ptr<Label> emptyTipsLabel;

    void checkBoxDidTappedWithCell(DraftBoxTableViewCell& cell);
    void rightEditBarButtonItemAction();
    void submitBtnDidTapped();
    // Deletes the drafts of these rows; a draft whose row stays in the
    // database stays in the list, and the member is told.
    void deleteDrafts(std::vector<std::size_t> rows);
    // Deletes one row's draft and fades its row out.
    void deleteDraftFading(std::size_t row);

    long numberOfRows(TableView& tableView, long section) override;
    // The draft by its own id: a row redrawn with its mark is the same draft.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRow(TableView&, const IndexPath&) override { return true; }
    void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) override;

  private:
    // What edit mode's minus takes from the left of every row.
    static constexpr double kEditingInset = 38;
    std::shared_ptr<Button> editButton_;
};

}  // namespace kv
