// The settings menu as far as the personal pages reach it: the screen the
// storyboard "MoreViewController" starts with, whose focused-items row opens
// the favourites. Its other rows come with the support subsystem.
#pragma once

#include <memory>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class MoreViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // The initial screen of the storyboard.
    static std::shared_ptr<MoreViewController> instantiateInitialViewController();
    ~MoreViewController() override;

    void viewDidLoad() override;
    long numberOfRows(TableView&, long) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::shared_ptr<TableView> tableView;
};

}  // namespace kv
