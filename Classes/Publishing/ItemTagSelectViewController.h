// The sheet, 300 points high, that slides up from a form's bottom and lists
// the texts the member can pick for a field: the tags of a share or request,
// or the degrees of wear in the channel forms. One tap picks one text, which
// goes to the owner's callback, and the sheet closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ClassifyModel;
class NavigationBar;

class ItemTagSelectViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    using FinishBlock = std::function<void(const std::string& text)>;
    static constexpr double kHeight = 300;

    static std::shared_ptr<ItemTagSelectViewController> init();
    void viewDidLoad() override;

    const std::shared_ptr<NavigationBar>& mainNavBar();
    const std::shared_ptr<TableView>& tableView();

    // The rows; on first read without a list the bundle's list of the owner's kind.
    const std::vector<std::shared_ptr<ClassifyModel>>& orignalTags();
    // Null makes the next read load the bundle list again; an empty list stays empty.
    void setOrignalTags(std::optional<std::vector<std::shared_ptr<ClassifyModel>>> tags);

    const std::string& selectedTagText() const { return selectedTagText_; }
    void setSelectedTagText(std::string text);
    std::vector<std::string> selectedTags;
    FinishBlock finishBlock;
    // Who closes the sheet: a create form or a channel form.
    std::weak_ptr<ViewController> dismissParentVC;
    std::weak_ptr<ViewController> dismissParentVCPublish;
    void setDismissParentVCPublish(const std::shared_ptr<ViewController>& form) { dismissParentVCPublish = form; }

    void initSelectedTagsWithSelectedText(const std::string& text);
    void initSelectedTagsWithSelectedCellText(const std::string& text);
    bool isSelectedTagsContainsText(const std::string& text) const;
    void removeSelectedTagsForString(const std::string& text);
    void dismissModal();

    // The rows of a bundle list file: each dictionary's "tagText", in order.
    static std::vector<std::shared_ptr<ClassifyModel>> tagsFromPropertyList(const std::string& name);

    long numberOfRows(TableView& tableView, long section) override;
    // A tag by its name.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    std::optional<std::vector<std::shared_ptr<ClassifyModel>>> orignalTags_;
    std::string selectedTagText_;
    std::shared_ptr<NavigationBar> mainNavBar_;
    std::shared_ptr<TableView> tableView_;
};

}  // namespace kv
