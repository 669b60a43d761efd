// A controller whose view is a full-size table that it feeds and hears: the
// base of list screens and static grouped tables.
#pragma once

#include <memory>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
    ~TableViewController() override;

    // The table, made with the view; its data source and delegate are this controller.
    const std::shared_ptr<TableView>& tableView();
    // Deselects the selected row when the screen appears again (the platform's default).
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // Empty by default; subclasses fill the table.
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    TableViewStyle style_;
    std::shared_ptr<TableView> tableView_;
};

}  // namespace kv
