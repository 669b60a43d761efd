// The theme list: the "HOME" templates the service marks for the side bar,
// as full-width picture rows, a page more on each pull-up (a pull-down only
// redraws); a row goes through the template router. It keeps the first
// row's picture under "themImg" for the drawer. A failed page ends the pull
// and is asked for again by the next pull-up.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/ItemTableViewController.h"

namespace kv {

class TemplateModel;

class bananThemeViewController : public ItemTableViewController {
  public:
    static std::shared_ptr<bananThemeViewController> init() { return std::make_shared<bananThemeViewController>(); }
    bananThemeViewController() { setTitle("主题"); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Asks for the page after the last one received.
    void requestData();
    void refreshData() override { reloadData(); }
    void loadMoreData() override { requestData(); }
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataArr.size()); }
    // The theme by its template's id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return 140; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    std::vector<std::shared_ptr<TemplateModel>> dataArr;
    // The last page received; 0 before the first.
    long spage = 0;
    bool requesting = false;
};

}  // namespace kv
