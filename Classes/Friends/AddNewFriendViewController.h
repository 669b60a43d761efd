// "添加好友": searches the service's members by user name or nickname (API
// 34), ten a page; pull-down searches again from page 1, pull-up asks the
// next page (every time: there is no end-of-list test). A match opens that
// member's page, where they can be added. Going away tells the friend pages
// to reload.
#pragma once

#include <memory>
#include <string>

#include "Foundation/ItemTableViewController.h"
#include "Friends/SearchResultUserModel.h"
#include "ui/TextField.h"

namespace kv {

class Button;

class AddNewFriendViewController : public ItemTableViewController, public TextFieldDelegate {
  public:
    static constexpr int kPageSize = 10;
    static constexpr double kBarHeight = 82;

    static std::shared_ptr<AddNewFriendViewController> init() { return std::make_shared<AddNewFriendViewController>(); }
    AddNewFriendViewController() : ItemTableViewController(0) {}

    // The search bar, built on first use.
    const std::shared_ptr<View>& sectionHeaderView();
    std::shared_ptr<TextField> searchTextField;
    std::shared_ptr<Button> searchButton;
    // The page the next pull-up asks for.
    long pageCount = 1;
    SearchResultUserModel::List results;
    // Searches answered so far (for tests).
    int searchAnswers = 0;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void refreshData() override;
    void loadMoreData() override;
    void searchButtonAction();

    long numberOfRows(TableView&, long section) override;
    double heightForRow(TableView&, const IndexPath&) override { return 70; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A member found by his id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    bool textFieldShouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(TextField&) override;

  private:
    // Searches the field's text at `page`; replaces the rows or appends to them.
    void search(long page, bool replace);
    std::shared_ptr<View> sectionHeaderView_;
};

}  // namespace kv
