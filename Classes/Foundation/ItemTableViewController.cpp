/*
 * Runs a list screen whose views are built on first use and whose rows come straight from
 * dataSource. Scroll events pass from the table to the pulling delegate, which asks for data
 * through reloadWithPullingType; that starts refreshData or loadMoreData, and reloadData closes
 * the round by redrawing the table and ending the loading state. The table and the pulling
 * delegate get a plain pointer to the controller, so the destructor has to detach them, while
 * queued and delayed work holds it weakly.
 */
#include "Foundation/ItemTableViewController.h"

#include "Foundation/ItemTableViewCell.h"
#include "Items/ItemModel.h"
#include "device/DeviceInfo.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {
constexpr const char* kCellIdentifier = "ItemTableViewCell";
}

std::shared_ptr<ItemTableViewController> ItemTableViewController::init() {
    return std::make_shared<ItemTableViewController>(0);
}

std::shared_ptr<ItemTableViewController> ItemTableViewController::initWithPullingDirection(int direction) {
    return std::make_shared<ItemTableViewController>(direction);
}

ItemTableViewController::ItemTableViewController(int direction)
    : currentPullingDelegateDirection(direction) {}

// The table and the pulling delegate are shared and may outlive the controller, so their pointers
// back to it are cleared here. The members are tested directly because the accessors would build
// the objects anew during destruction. cancelPerforms drops a banner call that displayImage has
// queued.
ItemTableViewController::~ItemTableViewController() {
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    RunLoop::main().cancelPerforms(this);
}

void ItemTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->addSubview(tableView());
    // Called for its side effect: it creates the pulling delegate and connects it to the table.
    pullingDelegate();
}

const std::shared_ptr<TableView>& ItemTableViewController::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        tableView_->setAutoresizingMask(Autoresizing::FlexibleSize);
        tableView_->setDelegate(this);
        tableView_->setDataSource(this);
        tableView_->setRowHeight(ItemTableViewCell::kCellHeight);
        tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->setShowsHorizontalScrollIndicator(false);
        tableView_->setBackgroundColor(Color::clear());
        // A version 7.0 that floating point holds as slightly less still passes this limit.
        if (DeviceInfo::current().systemVersionNumber() > 6.95)
            tableView_->setSectionIndexBackgroundColor(Color::clear());
        tableView_->setBackgroundView(nullptr);
    }
    return tableView_;
}

const std::shared_ptr<PullingDelegate>& ItemTableViewController::pullingDelegate() {
    if (!pullingDelegate_) {
        pullingDelegate_ = PullingDelegate::initWithTableView(tableView(), currentPullingDelegateDirection);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

// Sized before it is centred, because setCenter places the frame as it is at that moment. The
// label starts hidden and is not added to a view here; a screen that wants it does that and shows
// it, and numberOfRows hides it again once there are rows.
const std::shared_ptr<Label>& ItemTableViewController::searchEmptyTipsLabel() {
    if (!searchEmptyTipsLabel_) {
        searchEmptyTipsLabel_ = std::make_shared<Label>(Rect());
        searchEmptyTipsLabel_->setText("暂无数据");
        searchEmptyTipsLabel_->setFont(Font::named("FZLTXHJW--GB1-0", 17));
        searchEmptyTipsLabel_->setTextColor(Color::gray());
        searchEmptyTipsLabel_->setBackgroundColor(Color::clear());
        searchEmptyTipsLabel_->sizeToFit();
        const Rect b = view()->bounds();
        searchEmptyTipsLabel_->setCenter({b.midX(), b.midY()});
        searchEmptyTipsLabel_->setShadowColor(Color::white());
        searchEmptyTipsLabel_->setShadowOffset({0, 1});
        searchEmptyTipsLabel_->setHidden(true);
    }
    return searchEmptyTipsLabel_;
}

const std::shared_ptr<Label>& ItemTableViewController::searchTableHeaderView() {
    if (!searchTableHeaderView_) {
        searchTableHeaderView_ = std::make_shared<Label>(Rect());
        searchTableHeaderView_->setTextColor(Color::gray());
        searchTableHeaderView_->setFont(Font::named("FZLTXHJW--GB1-0", 15));
        searchTableHeaderView_->sizeToFit();
        Rect frame = searchTableHeaderView_->frame();
        frame.size.height += 30;
        searchTableHeaderView_->setFrame(frame);
    }
    return searchTableHeaderView_;
}

// Type 0 refreshes and type 1 loads more; another value starts nothing, yet the answer is still
// true.
bool ItemTableViewController::reloadWithPullingType(int type) {
    if (type == 0) {
        refreshData();
    } else if (type == 1) {
        loadMoreData();
    }
    return true;
}

void ItemTableViewController::reloadData() {
    // If the controller is gone when the queued block runs, lock gives null and the block does
    // nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::static_pointer_cast<ItemTableViewController>(weak.lock());
        if (!self) return;
        self->tableView()->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

void ItemTableViewController::fetchNewestItemsFromNet() {
    // The offset has to come first: the drag end is then reported for a table that already stands
    // pulled down by 74 points.
    tableView()->setContentOffset({0, -74});
    pullingDelegate()->scrollViewDidEndDragging(*tableView(), true);
}

void ItemTableViewController::displayImage(const Value& count) {
    barView = showNewSharesBanner(barView, view(), count);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The last argument ties the call to this controller, which is how the destructor finds and
    // cancels it.
    RunLoop::main().performAfter(
        2.0,
        [weak] {
            if (auto self = std::static_pointer_cast<ItemTableViewController>(weak.lock())) self->updateUI();
        },
        this);
}

void ItemTableViewController::updateUI() {
    slideNewSharesBanner(barView);
}

// Also keeps the search labels in step with the count, reading the members so that no label is
// created just for this. With 12 rows the header reads "共有12条搜索结果". The empty tip is only hidden
// here, not shown again at zero.
long ItemTableViewController::numberOfRows(TableView& /*tableView*/, long /*section*/) {
    const long count = static_cast<long>(dataSource.size());
    if (count > 0 && searchEmptyTipsLabel_) searchEmptyTipsLabel_->setHidden(true);
    if (searchTableHeaderView_) searchTableHeaderView_->setText(format("   共有%ld条搜索结果", count));
    return count;
}

std::string ItemTableViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An index outside dataSource gives an empty string, as does a record that is not an
    // ItemModel.
    if (indexPath.row < 0 || row >= dataSource.size()) return {};
    if (auto record = std::dynamic_pointer_cast<ItemModel>(dataSource[row])) return record->listItem();
    return {};
}

std::shared_ptr<TableViewCell> ItemTableViewController::cellForRow(TableView& tableView,
                                                                   const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ItemTableViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = ItemTableViewCell::initWithStyle(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge unsigned number, so this one test covers both ends. A
    // record of another kind reaches setItem as null.
    if (row < dataSource.size()) cell->setItem(std::dynamic_pointer_cast<ItemModel>(dataSource[row]));
    return cell;
}

// Done at each display, so a reused cell also loses its background and the clear table shows
// through.
void ItemTableViewController::willDisplayCell(TableView& /*tableView*/, TableViewCell& cell,
                                              const IndexPath& /*indexPath*/) {
    cell.setBackgroundView(nullptr);
    cell.setBackgroundColor(Color::clear());
}

void ItemTableViewController::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void ItemTableViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv
