/*
 * Fills in two tabbed wish lists, the member's own and those the member helps, on top of a shared
 * tab screen. A tab's index picks its entry in tabSpecs(), whose state string goes into the
 * request along with minTm and the current user's id. The Finish callback is handed on untouched.
 * Tapped records from both lists end in openDetail.
 */
#include "Wishes/myWishLishVC.h"

#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "Wishes/detailWishViewController.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

std::string currentUserId() { return items::orEmpty(UserModel::sharedUser()->userId()); }

void openDetail(ViewController& screen, const std::shared_ptr<WishTableListModel>& record) {
    if (auto* navigation = screen.navigationController())
        navigation->pushViewController(detailWishViewController::initWithItemModel(record), true);
}

}  // namespace

// Order matters: allWishBtnAction, wishingBtnAction and wishedBtnAction select entries 0, 1 and 2
// by position.
std::vector<WishTabsViewController::TabSpec> myWishLishVC::tabSpecs() const {
    return {{"所有心愿", "1", Rect{0, 0, 106, 32}, 20, 70},
            {"等待中", "10", Rect{106.5, 0, 106, 32}, 128, 64},
            {"已实现", "2", Rect{213, 0, 106, 32}, 235, 64}};
}

// The cacheFirst flag goes unused here. An index outside the table makes at() throw.
void myWishLishVC::requestPage(long tab, const std::string& minTm, bool, Finish finish) {
    WishTableListModel::requestPersonWishDetailWithUserID(currentUserId(), minTm,
                                                          tabSpecs().at(static_cast<std::size_t>(tab)).state,
                                                          std::move(finish));
}

void myWishLishVC::openRecord(const std::shared_ptr<WishTableListModel>& record) { openDetail(*this, record); }

// The frames meet around x = 160, the same split tabForOffset uses.
std::vector<WishTabsViewController::TabSpec> MyHelpWishViewController::tabSpecs() const {
    return {{"帮助中", "10", Rect{0, 0, 160, 32}, 30, 100}, {"已实现", "2", Rect{161, 0, 160, 32}, 190, 100}};
}

void MyHelpWishViewController::requestPage(long tab, const std::string& minTm, bool, Finish finish) {
    WishTableListModel::requestPersonHelpWishDetailWithUserID(currentUserId(), minTm,
                                                              tabSpecs().at(static_cast<std::size_t>(tab)).state,
                                                              std::move(finish));
}

void MyHelpWishViewController::openRecord(const std::shared_ptr<WishTableListModel>& record) {
    openDetail(*this, record);
}

}  // namespace kv
