/*
 * Drives the home page's lists of requests, finished hand-overs and shares. The common base asks
 * itemFetchController for records, and its answers end in show, which replaces dataSource, notes
 * whether the load answered and reloads the table; a tap passes authorize before detailFor picks
 * the controller to push. The shares list goes around that controller while cityID is set or a
 * keyword search runs, and fills dataSource itself. It also adds a banner header and a label for
 * an empty list. Network callbacks hold their list weakly and do nothing once it is gone.
 */
#include "Home/AllListsViewControllers.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/ItemTableViewCell.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Home/TemplateCarousel.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "ItemDetail/SuccessfulApplyItemCell.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

// One shared object holds the banner flags, so a step done by one list instance is not repeated by
// the next one created.
HomeListOnceTokens& HomeListOnceTokens::shared() { return *SharedInstance<HomeListOnceTokens>::get(); }

// --- The family -----------------------------------------------------------------------------------

HomeFetchedListViewController::~HomeFetchedListViewController() { RunLoop::main().cancelPerforms(this); }

// Loads at once with first false, then schedules a second load with first true after
// firstLoadDelay. The token limits that second load to one run for as long as the token stays set,
// and it is raised before scheduling so that another viewDidLoad during the delay adds no second
// timer. The destructor cancels the pending call by the same this key.
void HomeFetchedListViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    tableView()->setAutoresizingMask(Autoresizing::FlexibleSize);
    loadViewDataForFirstTime(false);
    // Taken by reference: a plain bool would raise only a local copy and the delayed load would be
    // scheduled on each viewDidLoad.
    bool& token = firstLoadToken();
    if (token) return;
    token = true;
    std::weak_ptr<ViewController> weak = shared_from_this();
    RunLoop::main().performAfter(
        firstLoadDelay,
        [weak] {
            if (auto list = std::dynamic_pointer_cast<HomeFetchedListViewController>(weak.lock())) {
                list->loadViewDataForFirstTime(true);
                // Only the shares list listens for the sort notification, and it starts after its
                // delayed load has been requested.
                if (auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(list)) shares->sortRefresh();
            }
        },
        this);
}

// The records are the whole list to show, not a page to append; loadMoreData ends here too, so the
// fetch controller must hand over the earlier rows along with the new ones. lastLoadAnswered is
// set before reloadData because the shares list reads it while the table counts its rows.
void HomeFetchedListViewController::show(const std::vector<std::shared_ptr<Record>>& records, bool answered) {
    dataSource = records;
    lastLoadAnswered = answered;
    reloadData();
}

void HomeFetchedListViewController::loadViewDataForFirstTime(bool first) {
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    itemFetchController->fetchItemsWhenViewAppearsWithDataType(dataType, first, [weak](const auto& records, bool answered) {
        auto list = std::dynamic_pointer_cast<HomeFetchedListViewController>(weak.lock());
        if (!list) return;
        list->show(records, answered);
        // Hides every overlay on the view, not just one, because viewDidLoad, viewDidAppear and
        // the delayed load can each have put one up before an answer arrives.
        ProgressOverlay::hideAllFor(*list->view(), true);
    });
}

// Builds the callback shared by refresh and load-more. The records are shown even when the load
// was not answered, and only then does pullFailed run, so a subclass can report the failure over
// the list already in place.
HomePageItemController::ResultBlock HomeFetchedListViewController::pulled() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    return [weak](const auto& records, bool answered) {
        auto list = std::dynamic_pointer_cast<HomeFetchedListViewController>(weak.lock());
        if (!list) return;
        list->show(records, answered);
        if (!answered) list->pullFailed();
    };
}

void HomeFetchedListViewController::refreshData() { itemFetchController->refreshItemsWithDataType(dataType, pulled()); }

void HomeFetchedListViewController::loadMoreData() { itemFetchController->loadMoreItemsWithDataType(dataType, pulled()); }

// A negative row turns into a huge unsigned number and fails the range check. Passing that check
// also proves the list is not empty, which makes the front() after it valid. A row outside the
// range still gets a cell, just without a record.
std::shared_ptr<TableViewCell> HomeFetchedListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ItemTableViewCell>(table.dequeueReusableCell("DonationCell"));
    if (!cell) cell = ItemTableViewCell::initWithStyle(TableViewCellStyle::Default, "DonationCell");
    // Records go to the cell only when the list holds item records.
    if (static_cast<std::size_t>(indexPath.row) < dataSource.size() &&
        std::dynamic_pointer_cast<ItemModel>(dataSource.front())) {
        // The front record only tells the kind of list; this row is cast again, so a record of
        // another type leaves the cell without an item instead of passing it a null one.
        if (auto item = std::dynamic_pointer_cast<ItemModel>(dataSource[static_cast<std::size_t>(indexPath.row)])) {
            cell->setItem(item);
        }
    }
    cell->setBackgroundColor(Color::clear());
    return cell;
}

// Kept apart from didSelectRow so that a list can use another check; the hand-over list has its
// own.
void HomeFetchedListViewController::authorize(std::function<void(bool)> finished) {
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(std::move(finished), view());
}

void HomeFetchedListViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (static_cast<std::size_t>(indexPath.row) >= dataSource.size()) return;
    // The record is taken now and carried through the authorization. A refresh in the meantime may
    // reorder or shorten dataSource, but the tapped record is still the one that opens.
    auto record = dataSource[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<ViewController> weak = shared_from_this();
    // Shared by all copies of the callback, so if the authorization reports success more than
    // once, a single tap still pushes one detail. Each tap makes its own flag.
    auto opened = std::make_shared<bool>(false);
    authorize([weak, record, opened](bool ok) {
        auto list = std::dynamic_pointer_cast<HomeFetchedListViewController>(weak.lock());
        if (!ok || !list || *opened) return;
        *opened = true;
        auto detail = list->detailFor(record);
        if (auto* navigation = list->navigationController(); navigation && detail) {
            navigation->pushViewController(detail, true);
        }
    });
}

// A record that is not an ItemModel gives null, and didSelectRow then pushes nothing.
std::shared_ptr<ViewController> AllRequestsViewController::detailFor(const std::shared_ptr<Record>& record) {
    auto request = std::dynamic_pointer_cast<ItemModel>(record);
    return request ? ApplyingDetailViewController::initWithItemModel(request) : nullptr;
}

// A hand-over record is identified by its own listItem; a row out of range or a record of another
// type falls back to the base's answer.
std::string AllSuccessfulDonationsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < dataSource.size())
        if (auto success = std::dynamic_pointer_cast<SuccessfulSharedItemModel>(dataSource[row]))
            return success->listItem();
    return HomeFetchedListViewController::itemForRow(table, indexPath);
}

std::shared_ptr<TableViewCell> AllSuccessfulDonationsViewController::cellForRow(TableView& table,
                                                                              const IndexPath& indexPath) {
    // A hand-over's row: the share with its giver, the receiver named and the applicants counted.
    auto cell = std::dynamic_pointer_cast<SuccessfulApplyItemCell>(table.dequeueReusableCell("SuccessfulApplyItemCell"));
    if (!cell) cell = std::make_shared<SuccessfulApplyItemCell>("SuccessfulApplyItemCell");
    if (static_cast<std::size_t>(indexPath.row) < dataSource.size() &&
        std::dynamic_pointer_cast<SuccessfulSharedItemModel>(dataSource.front())) {
        if (auto success =
                std::dynamic_pointer_cast<SuccessfulSharedItemModel>(dataSource[static_cast<std::size_t>(indexPath.row)])) {
            cell->setItemModel(success);
        }
    }
    cell->setBackgroundColor(Color::clear());
    return cell;
}

void AllSuccessfulDonationsViewController::authorize(std::function<void(bool)> finished) {
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(std::move(finished),
                                                                                                view(), false);
}

std::shared_ptr<ViewController> AllSuccessfulDonationsViewController::detailFor(const std::shared_ptr<Record>& record) {
    auto success = std::dynamic_pointer_cast<SuccessfulSharedItemModel>(record);
    // A finished share of the list may have several receivers: the detail shows them all.
    return success ? MoreSuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(success) : nullptr;
}

// --- All shares -----------------------------------------------------------------------------------

void AllDonationsViewController::viewDidLoad() {
    HomeFetchedListViewController::viewDidLoad();
    view()->addSubview(searchEmptyDonationLabel());
}

// Created on first use because numberOfRows may ask for the label before viewDidLoad has added it
// to the view. It starts hidden, and numberOfRows alone decides when it shows.
const std::shared_ptr<Label>& AllDonationsViewController::searchEmptyDonationLabel() {
    if (!searchEmptyDonationLabel_) {
        searchEmptyDonationLabel_ = std::make_shared<Label>(Rect{});
        searchEmptyDonationLabel_->setText("暂无数据");
        searchEmptyDonationLabel_->setTextColor(Color::gray());
        searchEmptyDonationLabel_->setBackgroundColor(Color::clear());
        searchEmptyDonationLabel_->setFont(Font::named("FZLTXHJW--GB1-0", 17));
        // Sized to its text before centring, so that the centre applies to the final size and not
        // to an empty frame.
        searchEmptyDonationLabel_->sizeToFit();
        searchEmptyDonationLabel_->setCenter(Point{view()->bounds().midX(), view()->bounds().midY()});
        searchEmptyDonationLabel_->setAutoresizingMask(Autoresizing::FlexibleSize | Autoresizing::FlexibleLeftMargin |
                                                       Autoresizing::FlexibleRightMargin |
                                                       Autoresizing::FlexibleTopMargin |
                                                       Autoresizing::FlexibleBottomMargin);
        searchEmptyDonationLabel_->setShadowColor(Color::white());
        searchEmptyDonationLabel_->setShadowOffset(Size{0, 1});
        searchEmptyDonationLabel_->setHidden(true);
    }
    return searchEmptyDonationLabel_;
}

// Counting the rows also updates the empty label, so each reload keeps the two in step. The label
// shows only for an empty list whose last load answered: no rows after a good answer shows it,
// while no rows after a failure keeps it hidden, since nothing is then known about the data.
long AllDonationsViewController::numberOfRows(TableView&, long) {
    searchEmptyDonationLabel()->setHidden(!dataSource.empty() || !lastLoadAnswered);
    return static_cast<long>(dataSource.size());
}

void AllDonationsViewController::viewDidAppear(bool animated) {
    HomeFetchedListViewController::viewDidAppear(animated);
    // Each appearance loads again, and a chosen city must take its own request here because the
    // override below diverts only calls with first true.
    if (!cityID.empty()) {
        requestCity(false);
    } else {
        loadViewDataForFirstTime(false);
    }
    bool& token = HomeListOnceTokens::shared().bannerRequest;
    if (!token) {
        // Raised before the request is sent, so a failed banner load is not repeated on the next
        // appearance; refreshData is the path that asks again.
        token = true;
        loadTemplateDataFromNet();
    }
}

void AllDonationsViewController::loadViewDataForFirstTime(bool first) {
    // A late cache load must not replace the city's rows.
    if (first && !cityID.empty()) {
        requestCity(false);
        return;
    }
    HomeFetchedListViewController::loadViewDataForFirstTime(first);
}

// Loads the chosen city's shares. With next false no time bound is sent and the answer replaces
// the rows; with next true the last row's updateTime goes out as minTm and the answer is appended.
// The bound therefore depends on the last row of dataSource being the last one received.
void AllDonationsViewController::requestCity(bool next) {
    if (next && !dataSource.empty()) {
        if (auto last = std::dynamic_pointer_cast<ItemModel>(dataSource.back())) updatetime = last->updateTime.value_or("");
    }
    const ItemModel::Text minTm = next && !updatetime.empty() ? ItemModel::Text(updatetime) : std::nullopt;
    std::weak_ptr<ViewController> weak = shared_from_this();
    DonationModel::getAllDonationsFromCityNetWithMaxTm(
        std::nullopt, minTm, 0, std::nullopt, cityID, [weak, next](const auto& list) {
            auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(weak.lock());
            if (!shares) return;
            // A failed page keeps what the list shows, and says so.
            if (list) {
                // The old rows are dropped only now that an answer is here, so the list does not
                // go blank while a refresh is under way.
                if (!next) shares->dataSource.clear();
                for (const auto& share : *list) shares->dataSource.push_back(share);
            }
            shares->lastLoadAnswered = static_cast<bool>(list);
            shares->reloadData();
            if (!list) shares->pullFailed();
        });
}

void AllDonationsViewController::refreshData() {
    if (!cityID.empty()) {
        requestCity(false);
        return;
    }
    HomeFetchedListViewController::refreshData();
    // The banners are fetched again on a pull while their flag is down, but not while a city is
    // chosen, since that branch has already returned.
    if (!didLoadedBannerTemplateData) loadTemplateDataFromNet();
}

void AllDonationsViewController::loadMoreData() {
    if (!cityID.empty()) {
        requestCity(true);
        return;
    }
    HomeFetchedListViewController::loadMoreData();
}

void AllDonationsViewController::pullFailed() { Tool::showTipsOnViewWithText("请求数据失败"); }

void AllDonationsViewController::sortRefresh() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    observers_.observe("SORTTOP", [weak](const Notification&) {
        if (auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(weak.lock())) {
            // The qualified call skips this class's own refreshData, so neither the city branch
            // nor the banner retry runs on this notification.
            shares->HomeFetchedListViewController::refreshData();
        }
    });
}

// The type is tested before the request count and wins over it: a donation of type 2 with
// req_counts "1" opens the DIY detail. Otherwise "1" opens the single detail, and any other count,
// or a missing one, opens the MoreDonation detail.
std::shared_ptr<ViewController> AllDonationsViewController::detailFor(const std::shared_ptr<Record>& record) {
    auto share = std::dynamic_pointer_cast<ItemModel>(record);
    if (!share) return nullptr;
    if (auto donation = std::dynamic_pointer_cast<DonationModel>(share);
        donation && Value(donation->donationType.value_or("")).intValue() == 2) {
        auto detail = MoreDonationDetailViewController::initWithItemModel(share);
        detail->setIsDIY(true);
        return detail;
    }
    if (share->req_counts.value_or("") == "1") return DonationDetailViewController::initWithItemModel(share);
    return MoreDonationDetailViewController::initWithItemModel(share);
}

void AllDonationsViewController::loadTemplateDataFromNet() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    TemplateModel::fetchNetTemplatesWithType(
        "HOME", [weak](const std::optional<Error>& error, const std::vector<std::shared_ptr<TemplateModel>>& list) {
            auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(weak.lock());
            if (!shares) return;
            if (error) {
                // Lowering the flag lets the next refreshData without a city ask for the banners
                // again.
                shares->didLoadedBannerTemplateData = false;
                return;
            }
            // An empty answer leaves the present header in place.
            if (list.empty()) return;
            auto banner = shares->tableViewHeaderViewWithTemplateArray(list);
            bool& slid = HomeListOnceTokens::shared().bannerSlideIn;
            auto table = shares->tableView();
            if (slid) {
                table->setTableHeaderView(banner);
                return;
            }
            // The first banners slide in from above, then settle as the table's header.
            slid = true;
            // With the 140-point header built below, the banner starts at y = -140, just above the
            // view, and the animation brings it down to y = 0.
            const Size size = banner->frame().size;
            banner->setFrame(Rect{0, -size.height, size.width, size.height});
            shares->view()->addSubview(banner);
            View::animateWithSpring(
                0.3, 0, 0.7, 0, AnimationOptions::CurveLinear,
                [banner, size] { banner->setFrame(Rect{0, 0, size.width, size.height}); },
                [banner, table](bool) {
                    // The banner leaves the list's view before it becomes the header, as a view
                    // has one parent at a time. Scrolling the table to the top puts the header
                    // where the banner came to rest, so the handover does not jump.
                    banner->removeFromSuperview();
                    table->setContentOffset(Point{0, 0}, false);
                    table->setTableHeaderView(banner);
                });
        });
}

// Makes a new header on each call and replaces the stored one; the caller has to install it in the
// table. The header takes the table's width, while the carousel inside it is fixed at 320 by 140.
std::shared_ptr<View> AllDonationsViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& list) {
    tableViewHeaderView = std::make_shared<View>(Rect{0, 0, tableView()->frame().size.width, 140});
    tableViewHeaderView->setBackgroundColor(Color::clear());
    // Weak because the list keeps the header, the header its carousel and the carousel this
    // callback; a strong pointer would close the circle and the list would never be freed.
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto carousel = makeTemplateCarousel(Rect{0, 0, 320, 140}, list, [weak](const auto& templateModel) {
        if (auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(weak.lock())) {
            shares->handelTemplateTapActionWithTamplateModel(templateModel);
        }
    });
    bannerPanelView = carousel->scrollView;
    tableViewHeaderView->addSubview(carousel);
    return tableViewHeaderView;
}

void AllDonationsViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, shared_from_this(), TemplateCallerProfile::allShares());
}

// Pages count from 1. Any page below 2 replaces the rows and sets currentPage to 1; page 3, for
// example, appends up to ten shares and sets currentPage to 3. On an error the member gets an
// alert, and the rows and currentPage stay as they were, so the same page can be asked for again.
void AllDonationsViewController::searchShare(const std::string& query, long page) {
    const Value parameters =
        Value::dictionary({{"query", query}, {"sPage", page}, {"pageSize", 10}, {"queryType", "SHA"}});
    std::weak_ptr<ViewController> weak = shared_from_this();
    NetController::sharedNetController()->postType(
        ApiType::SearchSharesByKeyword, parameters,
        [weak, page](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto shares = std::dynamic_pointer_cast<AllDonationsViewController>(weak.lock());
            if (!shares) return;
            if (auto error = operation->error()) {
                NetController::showAlertForError(*error);
                return;
            }
            std::vector<std::shared_ptr<Record>> found;
            for (const Value& element : result.value()["res"].asArray()) {
                found.push_back(ItemModel::allocWithNetDict<DonationModel>(element));
            }
            if (page < 2) {
                shares->dataSource = found;
                shares->currentPage = 1;
            } else {
                shares->dataSource.insert(shares->dataSource.end(), found.begin(), found.end());
                shares->currentPage = page;
            }
            // Marks the search as answered before the reload, so a first page without matches
            // brings up the empty label.
            shares->lastLoadAnswered = true;
            shares->reloadData();
        });
}

}  // namespace kv
