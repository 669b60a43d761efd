#include "Support/MoreViewController.h"

#include "Personal/MyFocusedItemsViewController.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

std::shared_ptr<MoreViewController> MoreViewController::instantiateInitialViewController() {
    auto screen = std::make_shared<MoreViewController>();
    screen->setTitle("设置");
    return screen;
}

MoreViewController::~MoreViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void MoreViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
}

std::shared_ptr<TableViewCell> MoreViewController::cellForRow(TableView&, const IndexPath&) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreCell");
    cell->textLabel()->setText("我的收藏");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void MoreViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (auto* navigation = navigationController())
        navigation->pushViewController(MyFocusedItemsViewController::init(), true);
}

}  // namespace kv
