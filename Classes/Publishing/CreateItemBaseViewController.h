// The base of the forms on which a member writes a new share or request:
// title, story and tag as the first three rows of a table, the tag picker
// fed with the service's categories, a transparent button that ends editing,
// the checks that copy the fields into the record, and saving the record as
// a draft. Photos, publishing and what is particular to a kind are the
// subclasses'.
#pragma once

#include <memory>
#include <string>

#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ItemModel;
class ItemTagSelectViewController;
class Label;

class CreateItemBaseViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public TextFieldDelegate,
                                     public TextViewDelegate {
  public:
    static constexpr std::size_t kTitleMaxLength = 20;
    static constexpr std::size_t kStoryMinLength = 10;
    static constexpr std::size_t kStoryMaxLength = 500;
    static constexpr double kStoryHeight = 120;

    ~CreateItemBaseViewController() override;
    void viewDidLoad() override;

    std::shared_ptr<ItemModel> creatingModel;
    bool shouldCacheItemIntoDatabase = true;

    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<TextField>& itemTitleTextField();
    const std::shared_ptr<TextView>& itemStoryTextView();
    const std::shared_ptr<Label>& itemStoryTextPlaceholder();
    const std::shared_ptr<TextField>& tagTokenField();
    const std::shared_ptr<Button>& fullScreenButton();
    const std::shared_ptr<ItemTagSelectViewController>& tagSelectViewController();

    void popupTagSelectView();
    void fullScreenButtonAction();
    void setFullScreenButtonShowUp();
    void setFullScreenButtonHidden();
    virtual double getItemStoryTextViewOffsetHeight() const;
    // Copies title, story, tag and position into the record, then checks
    // them; the first failure's tip shows only with `showTips`.
    bool fillModelWithTips(bool showTips);
    // Stores the record as a draft (with its photos) under a short overlay.
    void saveItemAsDraftWithHUDView();
    // Leaving the form: a draft when something was written and caching is on.
    void saveDraftOnLeaving();

    long numberOfRows(TableView& tableView, long section) override;
    // The form's fields by name.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void textFieldDidBeginEditing(TextField&) override { setFullScreenButtonShowUp(); }
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldReturn(TextField& field) override;
    bool textViewShouldBeginEditing(TextView& textView) override;
    void textViewDidChange(TextView& textView) override;
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) override;

  protected:
    // The story placeholder of the kind.
    virtual std::string storyPlaceholder() const { return "写下你的分享故事吧"; }
    // Whether leaving may save a draft at all (a share answering a request may not).
    virtual bool maySaveDraft() const { return shouldCacheItemIntoDatabase; }

  private:
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<TextField> itemTitleTextField_;
    std::shared_ptr<TextView> itemStoryTextView_;
    std::shared_ptr<Label> itemStoryTextPlaceholder_;
    std::shared_ptr<TextField> tagTokenField_;
    std::shared_ptr<Button> fullScreenButton_;
    std::shared_ptr<ItemTagSelectViewController> tagSelectViewController_;
    std::shared_ptr<TableViewCell> rowCells_[3];
};

}  // namespace kv
