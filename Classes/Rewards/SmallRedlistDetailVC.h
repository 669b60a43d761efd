// The small-red-flower board: the member's own flower count and place on
// top, then the members ranked by the flowers they received, ten a page. It
// draws with the leader boards' table in its flower kind; the switcher
// embeds it, the overview pushes it titled "全球小红花榜".
#pragma once

#include <memory>
#include <string>

#include "Rewards/AwardListVC.h"
#include "Rewards/FlowersModel.h"
#include "Rewards/RankPeriodTables.h"
#include "Rewards/RewardsLook.h"
#include "ui/ViewController.h"

namespace kv {

class Button;

// A flower row class with the award rows' outlets; the board draws its rows
// with the leader boards' designs instead, so nothing lays this one.
class SmallRedlistDetailCell : public TableViewCell, public AwardRowOutlets {
  public:
    using TableViewCell::TableViewCell;
};

class SmallRedlistDetailVC : public ViewController, public RankListTableViewDelegate {
  public:
    static std::shared_ptr<SmallRedlistDetailVC> init() { return std::make_shared<SmallRedlistDetailVC>(); }
    static std::shared_ptr<SmallRedlistDetailVC> initWithNibName(const std::string& /*nibName*/) { return init(); }
    ~SmallRedlistDetailVC() override;

    void viewDidLoad() override;
    // The member's own summary; its success asks for the first list page.
    void getMyselfDataSource();
    // The next list page; `finish` gets the page's rows (a first page goes straight into the list).
    void getDataFromServer(FlowersModel::Completion finish);
    void aboutSmallRedFlower();

    void cheatOtherUserMessage(RankPeriodTableView& table, const std::shared_ptr<ViewController>& page) override;
    void reloadMoreData(RankPeriodTableView& table, FlowersModel::Completion done) override;

    std::string navTitle;
    std::shared_ptr<Button> aboutSmallRedFlowerButton;
    std::shared_ptr<RankPeriodTableView> redListTableView;
    // Entry 0 the member's own record, then the ranked members page after page.
    SharedRankList dataOwnerArray;
    int sPage = 1;
    bool pagePending() const { return pagePending_; }
    rewards::BoardFailureTip failureTip;

  private:
    bool pagePending_ = false;
    bool summaryPending_ = false;
};

}  // namespace kv
