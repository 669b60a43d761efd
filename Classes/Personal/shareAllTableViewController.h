// The menu "全部" of the personal home page: my shares, my wishes, my
// applications and the wishes I helped, each opening its list.
#pragma once

#include <memory>

#include "ui/TableViewController.h"

namespace kv {

class shareAllTableViewController : public TableViewController {
  public:
    static constexpr double kRowHeight = 40;
    static std::shared_ptr<shareAllTableViewController> init() {
        return std::make_shared<shareAllTableViewController>();
    }
    shareAllTableViewController();

    void viewDidLoad() override;
    long numberOfSections(TableView&) override { return 1; }
    long numberOfRows(TableView&, long) override { return 4; }
    // A choice by its title.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
};

}  // namespace kv
