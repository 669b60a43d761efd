// The page tables of the points and carbon leader boards, one per period
// (day, week, month, all time): the member's own row on top, then the
// board's rows under a header, place badges for the first three, avatars
// that open the member's home page, and a pull-up that asks the owning
// screen for the next page. One implementation; the four classes keep the
// periods' differences.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/PullingDelegate.h"
#include "Rewards/FlowersModel.h"
#include "ui/TableView.h"

namespace kv {

class RankListCell;
class RankPeriodTableView;
class ViewController;

// The owning screen's side.
class RankListTableViewDelegate {
  public:
    virtual ~RankListTableViewDelegate() = default;
    // A page to open: another member's home page or the carbon-saving page.
    virtual void cheatOtherUserMessage(RankPeriodTableView& table, const std::shared_ptr<ViewController>& page) = 0;
    // The table was pulled up: the next page of its period, handed to `done`.
    virtual void reloadMoreData(RankPeriodTableView& table, FlowersModel::Completion done) = 0;
};

enum class RankPeriod { Day = 0, Week = 1, Month = 2, All = 3 };
using SharedRankList = std::shared_ptr<FlowersModel::List>;

class RankPeriodTableView : public TableView,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public PullingDelegateProtocol {
  public:
    // rankCreateType: 1 points, 0 carbon, 2 small red flowers.
    RankPeriodTableView(const Rect& frame, TableViewStyle style, int rankCreateType, RankPeriod period);
    ~RankPeriodTableView() override;

    RankPeriod period() const { return period_; }
    int rankCreateType() const { return rankCreateType_; }
    bool isCarbon() const { return rankCreateType_ == 0; }
    bool isFlowers() const { return rankCreateType_ == kFlowers; }
    static constexpr int kFlowers = 2;

    // Keeps the screen's list (the same object) and redraws; nothing when it is the one kept.
    void setRankDataArr(const SharedRankList& list);
    void setCarbonDataArr(const SharedRankList& list);
    const SharedRankList& list() const { return isCarbon() ? carbonDataArr_ : rankDataArr_; }

    RankListTableViewDelegate* rankDelegate = nullptr;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    int currentPullingDelegateDirection = 0;

    // The table's own questions stay reachable beside its answers.
    using TableView::cellForRow;
    using TableView::numberOfRows;
    using TableView::numberOfSections;
    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override;
    // The member's own row, then each listed member by id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    double heightForHeader(TableView&, long section) override { return section == 0 ? 0 : 25; }
    std::shared_ptr<View> viewForHeader(TableView&, long section) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;
    void refreshData();
    void loadMoreData();
    // The avatar of a member row: opens that member's home page (not the member's own).
    void touchUpHeadImageView(const IndexPath& indexPath);
    void openOwnCarbonPage();

  private:
    void fillOwnRow(RankListCell& cell, const FlowersModel& row);
    void fillMemberRow(RankListCell& cell, const FlowersModel& row);
    void loadAvatar(RankListCell& cell, const FlowersModel& row);

    int rankCreateType_;
    RankPeriod period_;
    SharedRankList rankDataArr_;
    SharedRankList carbonDataArr_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
};

class RankListTableView : public RankPeriodTableView {
  public:
    RankListTableView(const Rect& frame, TableViewStyle style, int type)
        : RankPeriodTableView(frame, style, type, RankPeriod::Day) {}
};
class RankWeekListTableView : public RankPeriodTableView {
  public:
    RankWeekListTableView(const Rect& frame, TableViewStyle style, int type)
        : RankPeriodTableView(frame, style, type, RankPeriod::Week) {}
};
class RankMonthListTableView : public RankPeriodTableView {
  public:
    RankMonthListTableView(const Rect& frame, TableViewStyle style, int type)
        : RankPeriodTableView(frame, style, type, RankPeriod::Month) {}
};
class RankAllListTableView : public RankPeriodTableView {
  public:
    RankAllListTableView(const Rect& frame, TableViewStyle style, int type)
        : RankPeriodTableView(frame, style, type, RankPeriod::All) {}
};

}  // namespace kv
