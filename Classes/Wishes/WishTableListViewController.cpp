/*
 * Supplies the tabs, the page request and the row action that the base class's tab machinery calls
 * for, and adds a navigation bar item with search and publish buttons. The base's finish callback
 * is passed straight on to the list query, so answers return to the base without passing through
 * here. Publishing and opening a row first go through the user's authorisation and push a page
 * only when it passed; searching pushes at once.
 */
#include "Wishes/WishTableListViewController.h"

#include "Activities/CampaignDonationsMainVC.h"
#include "Foundation/Tool.h"
#include "Home/PlateChannelModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Shell/UserModel.h"
#include "Support/SearchViewController.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/publishWishVC.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

// The order is the tab index that selectTab and the three button actions use. Each entry gives
// title, state filter, title frame, then the underline's x and width.
std::vector<WishTabsViewController::TabSpec> WishTableListViewController::tabSpecs() const {
    return {{"所有心愿", "1", Rect{0, 0, 106, 32}, 20, 70},
            {"等待中", "10", Rect{106.5, 0, 106, 32}, 130, 65},
            {"已实现", "2", Rect{213, 0, 106, 32}, 235, 65}};
}

void WishTableListViewController::viewDidLoad() {
    // The channel and the left item are read once here, so they must be set before the view loads.
    setTitle(plateModel && plateModel->wishShow ? *plateModel->wishShow : std::string("心愿"));
    if (leftBarButtonItem) navigationItem()->setLeftBarButtonItem(leftBarButtonItem);
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
    WishTabsViewController::viewDidLoad();
}

std::shared_ptr<BarButtonItem> WishTableListViewController::rightBarButtonItem() {
    if (rightBarButtonItem_) return rightBarButtonItem_;
    auto holder = std::make_shared<View>(Rect{0, 0, 100, 40});
    holder->setBackgroundColor(Color::clear());
    // The controller owns the bar item, and through it the buttons and their actions; a strong
    // pointer in those actions would be a cycle that keeps the controller alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    double x = 20;
    for (auto [image, label, search] : {std::tuple{"img_plate_search.png", "搜索心愿", true},
                                        std::tuple{"img_plate_creat.png", "发布心愿", false}}) {
        auto button = std::make_shared<Button>(Rect{x, 0, 40, 40});
        button->setImage(Image::named(image), ControlState::Normal);
        button->setAccessibilityLabel(label);
        // The init capture gives each button its own flag; before C++20 a structured binding
        // cannot be captured by its plain name.
        button->addTarget([weak, search = search](Control&) {
            auto self = std::dynamic_pointer_cast<WishTableListViewController>(weak.lock());
            if (!self) return;
            if (search)
                self->searchBarAction();
            else
                self->wishBtnBarAction();
        }, ControlEvents::TouchUpInside);
        holder->addSubview(button);
        x += 40;
    }
    rightBarButtonItem_ = BarButtonItem::initWithCustomView(holder);
    return rightBarButtonItem_;
}

void WishTableListViewController::searchBarAction() {
    auto search = SearchViewController::initWithNibName("SearchViewController");
    search->setSearchWishType("WISH");
    if (auto* navigation = navigationController()) navigation->pushViewController(search, true);
}

void WishTableListViewController::wishBtnBarAction() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak](bool passed) {
        // The answer may come after the page was closed, so the controller is looked up again
        // before pushing.
        auto self = weak.lock();
        if (!self || !passed) return;
        if (auto* navigation = self->navigationController()) navigation->pushViewController(publishWishVC::init(), true);
    });
}

void WishTableListViewController::requestPage(long tab, const std::string& minTm, bool cacheFirst, Finish finish) {
    // A tab outside the list makes at() throw. The title goes into the query along with the state,
    // so renaming a tab changes the request too.
    const TabSpec entry = tabSpecs().at(static_cast<std::size_t>(tab));
    WishTableListModel::requestWishList(minTm, "", entry.state, entry.title, cacheFirst ? "1" : "0", std::move(finish));
}

void WishTableListViewController::refreshFailed() { Tool::showTipsOnViewWithText("请求数据失败"); }

void WishTableListViewController::openRecord(const std::shared_ptr<WishTableListModel>& record) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The record is held strongly: a refresh may replace the rows before authorisation ends, and
    // the tapped wish must still open.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, record](bool passed) {
        auto self = weak.lock();
        auto* navigation = self ? self->navigationController() : nullptr;
        if (!passed || !navigation) return;
        if (record->type == "2") {
            // The campaign page takes another model type, so a new one is made that carries just
            // the wish's id.
            auto campaign = std::make_shared<HomePageTemplateModel>();
            campaign->redirect_param = record->requestId;
            navigation->pushViewController(CampaignDonationsMainVC::initWithItemModel(campaign), true);
            return;
        }
        navigation->pushViewController(detailWishViewController::initWithItemModel(record), true);
    });
}

}  // namespace kv
