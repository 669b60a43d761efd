/*
 * Fills a fixed menu from one table of titles and icons, and pushes a list screen for the tapped
 * row. The row index links everything: cellForRow and itemForRow look it up in kRows, and
 * didSelectRow switches on it. A change to the menu therefore has to be made in the table, the
 * switch, the range tests and the row count together.
 */
#include "Personal/shareAllTableViewController.h"

#include "Personal/MyHomeListViewController.h"
#include "Personal/MyHomeViewControllerCell.h"
#include "Personal/PersonalLook.h"
#include "Wishes/MyHelpWishViewController.h"
#include "Wishes/myWishLishVC.h"
#include "ui/BadgeView.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

struct Row {
    const char* title;
    const char* icon;
};
// The order is that of the cases in didSelectRow: index 1, for example, shows "我的心愿" and opens
// myWishLishVC.
constexpr Row kRows[] = {{"我的分享", "img_personpage_1"},
                         {"我的心愿", "img_personpage_2"},
                         {"我的申请", "img_personpage_3"},
                         {"我帮助的心愿", "img_personpage_10"}};

// One list screen serves two rows; the type is set before the push, so the screen knows it by the
// time it appears.
std::shared_ptr<MyHomeListViewController> listOfType(long type) {
    auto list = std::make_shared<MyHomeListViewController>();
    list->setCurrentViewType(type);
    return list;
}

}  // namespace

shareAllTableViewController::shareAllTableViewController() : TableViewController(TableViewStyle::Plain) {
    setTitle("全部");
}

void shareAllTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    view()->setBackgroundColor(personal::pageBackground());
    tableView()->setBackgroundColor(personal::pageBackground());
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView()->setShowsVerticalScrollIndicator(false);
}

std::shared_ptr<TableViewCell> shareAllTableViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MyHomeViewControllerCell>(table.dequeueReusableCell(MyHomeViewControllerCell::kIdentifier));
    if (!cell) {
        cell = MyHomeViewControllerCell::fromNib();
        // A cell made for rows 0 to 2 gets a thin line at its foot, and one made for the last row
        // gets none. In a table 320 wide the line starts at 45 and is 265 long, so it ends 10
        // short of the right edge.
        if (indexPath.row < 3) {
            auto line = std::make_shared<ImageView>(Rect{45, kRowHeight - 1, table.bounds().width() - 55, 0.5});
            line->setImage(Image::named("line_3"));
            line->setBackgroundColor(Color::rgb(227, 225, 223));
            cell->contentView()->addSubview(line);
            cell->imageViewLine = line;
        }
    }
    // Keeps the index within kRows; a row outside it gets the cell without text or icon.
    if (indexPath.row < 0 || indexPath.row > 3) return cell;
    const Row& row = kRows[indexPath.row];
    cell->shareTypeLbl->setText(row.title);
    cell->shareTypeLbl->setTextColor(Color::black());
    cell->myHomePageImageView->setImage(Image::named(row.icon));
    // This cell class also carries a badge and a codeYQ view, which this menu has no use for.
    cell->badge->setHidden(true);
    cell->codeYQ->setHidden(true);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::string shareAllTableViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row > 3) return {};
    return std::string("menu:") + kRows[indexPath.row].title;
}

void shareAllTableViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    // Comes before the test for a navigation controller, so the highlight goes even when nothing
    // can be opened.
    table.deselectRow(indexPath, true);
    auto* navigation = navigationController();
    if (!navigation) return;
    switch (indexPath.row) {
        case 0:
            navigation->pushViewController(listOfType(MyHomeListViewController::kShares), true);
            break;
        case 1:
            navigation->pushViewController(myWishLishVC::init(), true);
            break;
        case 2:
            navigation->pushViewController(listOfType(MyHomeListViewController::kApplications), true);
            break;
        case 3:
            navigation->pushViewController(MyHelpWishViewController::init(), true);
            break;
        default:
            break;
    }
}

}  // namespace kv
