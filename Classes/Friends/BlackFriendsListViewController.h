// The black list ("黑名单列表"): the members the current member blocked, page
// by page (a pull-up asks the next page; a page that failed or was empty is
// asked again), and their removal after "确定要删除吗?" (API 71). The
// removed row is found by the member's id when the service agrees, so a
// list that changed meanwhile loses the right row.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/ItemTableViewController.h"
#include "Shell/UserModel.h"
#include "ui/AlertView.h"

namespace kv {

class BlackFriendsListViewController : public ItemTableViewController, public AlertViewDelegate {
  public:
    static constexpr double kRowHeight = 50;
    static std::shared_ptr<BlackFriendsListViewController> initWithNibName();
    BlackFriendsListViewController();

    const std::shared_ptr<TableView>& blackFriendsTableView() { return tableView(); }
    std::vector<std::shared_ptr<UserModel>> mDataArray;
    // The last page that came.
    long sPage = 0;
    // The member whose removal waits for the confirmation.
    std::shared_ptr<UserModel> modelData;

    void viewDidLoad() override;
    void refreshData() override;
    void loadMoreData() override;

    long numberOfRows(TableView&, long) override { return static_cast<long>(mDataArray.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A member by his id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override { table.deselectRow(indexPath, true); }
    bool canEditRow(TableView&, const IndexPath&) override { return true; }
    void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) override;
    void alertViewClickedButtonAtIndex(AlertView& alert, long buttonIndex) override;

  private:
    // Asks the page after the last one; `replace` puts its members in place
    // of the rows (the first load), else they are appended.
    void requestPage(bool replace);
    bool pending_ = false;
    InFlightGuard removeGuard_;
};

}  // namespace kv
