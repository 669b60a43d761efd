#include "ui/TableViewController.h"

#include "ui/Screen.h"

namespace kv {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

TableViewController::~TableViewController() {
    // The table may outlive this controller (a cell or an animation holds it):
    // it must not call back into a dead one.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

const std::shared_ptr<TableView>& TableViewController::tableView() {
    view();
    return tableView_;
}

void TableViewController::loadView() {
    tableView_ = std::make_shared<TableView>(Screen::bounds(), style_);
    tableView_->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    setView(tableView_);
}

void TableViewController::viewWillAppear(bool animated) {
    if (!clearsSelectionOnViewWillAppear || !tableView_) return;
    for (const IndexPath& path : tableView_->indexPathsForSelectedRows())
        tableView_->deselectRow(path, animated);
}

long TableViewController::numberOfRows(TableView&, long) {
    return 0;
}

std::shared_ptr<TableViewCell> TableViewController::cellForRow(TableView&, const IndexPath&) {
    return nullptr;
}

}  // namespace kv
