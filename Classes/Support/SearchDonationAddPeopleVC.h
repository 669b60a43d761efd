// The search entry of a channel: it makes the channel the scope of every
// later share search, shows the channel's categories (API 150) as a grid of
// tags (the resource tags when the request fails) and opens the search screen
// with a tag searched at once, or empty from its own search bar. Also the
// start page with three hot tags and the share history, and the list of all
// tags it presents; nothing opens those two.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ClassifyModel;
class ImageView;
class PlateChannelModel;
class ScrollView;
class SearchViewController;

// The tags of the resource "ItemSelectTag.plist": "tagText" of every
// dictionary entry, in order.
const std::vector<std::string>& resourceTags();

class SearchDonationAddPeopleVC : public ViewController {
  public:
    static constexpr double kColumnStep = 107;
    static constexpr double kRowStep = 37;
    static std::shared_ptr<SearchDonationAddPeopleVC> init() { return std::make_shared<SearchDonationAddPeopleVC>(); }

    std::shared_ptr<PlateChannelModel> plateModel;
    void setPlateModel(std::shared_ptr<PlateChannelModel> model) { plateModel = std::move(model); }

    std::shared_ptr<View> _navTitleView;
    std::shared_ptr<ImageView> _searchTextFieldBackgroundView;
    std::shared_ptr<ScrollView> _scrollerView;
    // The tag buttons, "全部" last.
    std::vector<std::shared_ptr<Button>> tagButtons;
    bool boolNw = false;

    const std::vector<std::string>& tags() const { return resourceTags(); }
    void viewDidLoad() override;
    void loadButtonToView(const std::vector<std::string>& titles);
    std::shared_ptr<Button> buttonSetup(double x, double y, const std::string& title);
    void tagButtonDidPressed(Button& button);
    void searchTag(const std::string& tag);
    void gotoSearchDonation();
};

class SearchStartViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    ~SearchStartViewController() override;
    std::size_t tagIndex = 0;
    std::shared_ptr<View> _tagsView;
    std::shared_ptr<View> _historyView;
    std::shared_ptr<TableView> _historyTableView;
    SearchViewController* _searchViewController = nullptr;

    const std::vector<std::string>& tags() const { return resourceTags(); }
    std::vector<std::string>& history();
    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;
    void reloadData();
    // The three hot tags from (i + start) mod count; no tags leave them empty.
    void reloadTags(std::size_t start);
    void changeTags();
    void showAllTags();
    void searchTag(const std::string& tag);
    void addHistoryRecord(const std::string& keyword);
    void clearHistory();

    long numberOfRows(TableView&, long) override { return static_cast<long>(history().size()); }
    // A keyword by its words (each is kept once).
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(history().size())) return {};
        return "keyword:" + history()[static_cast<std::size_t>(indexPath.row)];
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    std::optional<std::vector<std::string>> history_;
};

class TagsViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<TagsViewController> init() { return std::make_shared<TagsViewController>(); }
    ~TagsViewController() override;
    std::vector<std::string> tags;
    std::function<void(const std::string&)> selectTagBlock;
    std::shared_ptr<TableView> tableView;

    void viewDidLoad() override;
    void cancelButtonDidPressed();
    long numberOfRows(TableView&, long) override { return static_cast<long>(tags.size()); }
    // A tag by its name.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(tags.size())) return {};
        return "tag:" + tags[static_cast<std::size_t>(indexPath.row)];
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
};

}  // namespace kv
