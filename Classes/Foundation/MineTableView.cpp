/*
 * Feeds a table's own scroll events to a pull controller and carries out the reloads that
 * controller asks for. Scroll callbacks go to pullingDelegate_, and requests come back through
 * reloadWithPullingType, which picks a refresh or a load of more rows.
 */
#include "Foundation/MineTableView.h"

#include "foundation/Dispatch.h"

namespace kv {

std::shared_ptr<MineTableView> MineTableView::initWithFrame(const Rect& frame, int direction) {
    auto table = std::make_shared<MineTableView>(frame, direction);
    // The controller needs a shared pointer to the table, which the constructor cannot give, so a
    // table made by the constructor alone has no controller; hence the null checks below.
    table->pullingDelegate_ = PullingDelegate::initWithTableView(table, direction);
    table->pullingDelegate_->setDelegate(table.get());
    return table;
}

MineTableView::MineTableView(const Rect& frame, int direction)
    : TableView(frame, TableViewStyle::Plain), currentPullingDelegateDirection(direction) {
    TableView::setDelegate(this);
}

MineTableView::~MineTableView() {
    TableView::setDelegate(nullptr);
    // pullingDelegate() hands out shared ownership, so the controller can outlive the table and
    // must drop its raw pointer.
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

bool MineTableView::reloadWithPullingType(int type) {
    // Types other than 0 and 1 start nothing, yet still return true.
    if (type == 0) {
        refreshData();
    } else if (type == 1) {
        loadMoreData();
    }
    return true;
}

void MineTableView::refreshData() {
    // Held weakly, so a queued reload neither keeps the table alive nor touches a destroyed one.
    std::weak_ptr<View> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::static_pointer_cast<MineTableView>(weak.lock());
        if (!self) return;
        self->reloadData();
        if (self->pullingDelegate_) self->pullingDelegate_->dataSourceDidFinishedLoading();
    });
}

void MineTableView::loadMoreData() {
    // With a delegate set, nothing here ends the loading; refreshData does that once the rows are
    // in.
    if (mineTabeViewDelegate) {
        mineTabeViewDelegate->loadMineDataWithTime(std::nullopt);
        return;
    }
    // Nobody to load the page: the footer must not stay loading.
    std::weak_ptr<View> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::static_pointer_cast<MineTableView>(weak.lock());
        if (self && self->pullingDelegate_) self->pullingDelegate_->dataSourceDidFinishedLoading();
    });
}

void MineTableView::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void MineTableView::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

}  // namespace kv
