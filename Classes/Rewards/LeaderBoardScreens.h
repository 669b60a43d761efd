// The points board (RankListVC) and the carbon board (CarbonDischargeRankVC):
// four period buttons over a paged view holding one page table per period.
// A period fetches its first page when first shown, later pages when its
// table is pulled up; one implementation, the two screens keep their
// differences (request, board type, the about page of the points board).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "Rewards/FlowersModel.h"
#include "Rewards/RankPeriodTables.h"
#include "Rewards/RewardsLook.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;

class LeaderBoardScreen : public ViewController, public RankListTableViewDelegate, public ScrollViewDelegate {
  public:
    static constexpr const char* kTypes[4] = {"DAY", "WEEK", "MONTH", "DURING"};
    ~LeaderBoardScreen() override;

    void viewDidLoad() override;
    // One page of a period; a later page goes to `finish`, a first page into the period's table.
    void getDataFromServerWithType(int period, bool firstRequest, FlowersModel::Completion finish);
    // Shows the period: its button turns green, its first page is asked for when the list is empty.
    void showPeriod(int period);
    void dayRankButtonClick() { showPeriod(0); }
    void weekRankButtonClick() { showPeriod(1); }
    void monthRankButtonClick() { showPeriod(2); }
    void allRankButtonClick() { showPeriod(3); }
    void setRankScrollViewPageFrame();
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    void cheatOtherUserMessage(RankPeriodTableView& table, const std::shared_ptr<ViewController>& page) override;
    void reloadMoreData(RankPeriodTableView& table, FlowersModel::Completion done) override;

    virtual bool isCarbon() const = 0;

    std::array<std::shared_ptr<Button>, 4> periodButtons;
    std::shared_ptr<ScrollView> dayClassScrollView;
    std::shared_ptr<ScrollView> rankScrollView;
    std::shared_ptr<View> titleImageView;
    std::array<SharedRankList, 4> lists;
    std::array<int, 4> pages{1, 1, 1, 1};
    long currentPage = 0;
    std::array<std::shared_ptr<RankPeriodTableView>, 4> tables;
    rewards::BoardFailureTip failureTip;

  protected:
    virtual void sendRequest(FlowersModel::Completion completion, const Value& parameters, bool firstRequest) = 0;
    virtual void boardDidLoad() {}

  private:
    void addTableViews();
    // A first page on its way per period: a second tap or swipe waits for it.
    std::array<bool, 4> firstPagePending_{};
};

class RankListVC : public LeaderBoardScreen {
  public:
    static std::shared_ptr<RankListVC> init() { return std::make_shared<RankListVC>(); }
    bool isCarbon() const override { return false; }
    void touchUpAboutButton();
    std::shared_ptr<Button> aboutScoreButton;

  protected:
    void sendRequest(FlowersModel::Completion completion, const Value& parameters, bool firstRequest) override {
        FlowersModel::requestRankingDataSource(std::move(completion), parameters, firstRequest);
    }
    void boardDidLoad() override;
};

class CarbonDischargeRankVC : public LeaderBoardScreen {
  public:
    static std::shared_ptr<CarbonDischargeRankVC> init() { return std::make_shared<CarbonDischargeRankVC>(); }
    bool isCarbon() const override { return true; }

  protected:
    void sendRequest(FlowersModel::Completion completion, const Value& parameters, bool firstRequest) override {
        FlowersModel::requestCarbonDischargeDataSource(std::move(completion), parameters, firstRequest);
    }
    void boardDidLoad() override;
};

}  // namespace kv
