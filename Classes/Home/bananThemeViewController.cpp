/*
 * Lists templates as picture rows, loaded a page at a time, and sends a tapped row to
 * TemplateRouter. requestData asks for page spage + 1; a good answer advances spage, appends to
 * dataArr, stores the first picture's address in the user defaults and redraws. Because the
 * counter moves only on success, loadMoreData can call the same method for both the next page and
 * a repeat. The tab bar is hidden while the screen is visible.
 */
#include "Home/bananThemeViewController.h"

#include "Foundation/bananThemeTableViewCell.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "foundation/UserDefaults.h"
#include "ui/Color.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Toast.h"

namespace kv {

void bananThemeViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    tableView()->setAutoresizingMask(Autoresizing::FlexibleSize);
    spage = 0;
    requestData();
}

void bananThemeViewController::viewWillAppear(bool animated) {
    if (auto tabs = AppDelegate::shared()->tab()) tabs->hidesTabBar(true, animated);
    ItemTableViewController::viewWillAppear(animated);
}

void bananThemeViewController::viewWillDisappear(bool animated) {
    // Undoes the hiding in viewWillAppear; without it the next screen would be left without a tab
    // bar.
    if (auto tabs = AppDelegate::shared()->tab()) tabs->hidesTabBar(false, animated);
    ItemTableViewController::viewWillDisappear(animated);
}

void bananThemeViewController::requestData() {
    // Two overlapping calls would both ask for spage + 1 and append the same page twice.
    if (requesting) return;
    requesting = true;
    const long page = spage + 1;
    std::weak_ptr<ViewController> weak = shared_from_this();
    TemplateModel::fetchNetTemplatesWithDic(
        Value::dictionary({{"type", "HOME"}, {"sideBar", "1"}, {"sPage", std::to_string(page)}}),
        [weak, page](const std::optional<Error>& error, const std::vector<std::shared_ptr<TemplateModel>>& list) {
            auto screen = std::dynamic_pointer_cast<bananThemeViewController>(weak.lock());
            if (!screen) return;
            // Lowered before the error is looked at, otherwise one failed page would block all
            // later ones.
            screen->requesting = false;
            if (error) {
                // The page counter stays, so the next pull-up asks for this page again.
                Toast::show(*screen->view(), error->localizedDescription, 1.5);
                screen->reloadData();
                return;
            }
            screen->spage = page;
            screen->dataArr.insert(screen->dataArr.end(), list.begin(), list.end());
            auto defaults = UserDefaults::standard();
            // Taken from the whole list, not from the new page, so later pages store the same
            // first picture again. An empty list or a first row without a picture removes the key,
            // so that no outdated address stays behind.
            const std::string first = screen->dataArr.empty() ? std::string() : screen->dataArr.front()->imageUrl;
            if (first.empty()) {
                defaults->removeObjectForKey("themImg");
            } else {
                defaults->setObject(Value(first), "themImg");
            }
            screen->reloadData();
        });
}

std::string bananThemeViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArr.size()) return {};
    const TemplateModel& theme = *dataArr[static_cast<std::size_t>(indexPath.row)];
    if (!theme.templateId.empty()) return "theme:" + theme.templateId;
    // The side bar's themes come without an id: a theme is its kind and where it leads.
    std::string target = theme.redirectId();
    // The first non-empty value wins, in the order id, address, name: type "SHA" with the redirect
    // id 9 gives "theme:SHA:9". Rows that share kind and target get the same name.
    if (target.empty()) target = theme.redirectUrl;
    if (target.empty()) target = theme.name;
    return "theme:" + theme.templateType + ":" + target;
}

std::shared_ptr<TableViewCell> bananThemeViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<bananThemeTableViewCell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = bananThemeTableViewCell::bananThemeTableViewCellNib("cell");
    // A row beyond the list still returns a cell, only without setting a picture or label.
    if (static_cast<std::size_t>(indexPath.row) < dataArr.size()) {
        const auto& row = dataArr[static_cast<std::size_t>(indexPath.row)];
        setImageWithURL(cell->banlanImageView, row->imageUrl);
        cell->setAccessibilityLabel(row->name);
    }
    cell->setBackgroundColor(Color::red());
    return cell;
}

void bananThemeViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    // The cast turns a negative row into a huge number, so this one test covers both ends.
    if (static_cast<std::size_t>(indexPath.row) < dataArr.size()) {
        handelTemplateTapActionWithTamplateModel(dataArr[static_cast<std::size_t>(indexPath.row)]);
    }
}

void bananThemeViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    // The themeList profile adds the member's id to web addresses and opens "SHA" on the app's
    // navigation controller, not on this screen's.
    TemplateRouter::route(templateModel, shared_from_this(), TemplateCallerProfile::themeList());
}

}  // namespace kv
