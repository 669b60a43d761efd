/*
 * Supplies the paged list with the member's own applications: requestPage fetches a page,
 * cellForRow turns an entry of dataArr into a row, and the row reports back here as its delegate.
 */
#include "Personal/MySupplyTableViewController.h"

#include "Personal/InSiteLetter.h"

namespace kv {

void MySupplyTableViewController::viewDidLoad() {
    setTitle("我的申请");
    tableView()->registerCellClass<ShareListTableViewCell>("cell");
    PersonalPagedList::viewDidLoad();
}

void MySupplyTableViewController::requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) {
    MyshareAndSupplyModel::requestMySupplyListDataTypeSPage(page, std::move(finish));
}

std::shared_ptr<TableViewCell> MySupplyTableViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ShareListTableViewCell>(table.dequeueReusableCell("cell"));
    // A row past the end of dataArr gets the cell unfilled rather than an out-of-range read.
    if (!cell || indexPath.row >= static_cast<long>(dataArr.size())) return cell;
    cell->setSupplyListModel(dataArr[static_cast<std::size_t>(indexPath.row)]);
    cell->setCellPath(indexPath);
    cell->setCellDelegate(this);
    return cell;
}

// Without a user id there is nobody to address, so no letter prompt opens.
void MySupplyTableViewController::connectUserWithNickName(const std::string& nickName, const std::string& userId) {
    if (userId.empty()) return;
    showLetterPrompt(InSiteLetter{"站内信", nickName, userId, "无主题", "", {}});
}

}  // namespace kv
