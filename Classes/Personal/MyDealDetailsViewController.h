// "详情": one deal of the member, as sharer or applicant. A top strip with the
// share's picture and counters (a tap opens the share), a state card (with the
// auction count-down and, for an applicant, how the application went), one
// card per chosen applicant (or the sharer's card), and the logistics card
// with "提醒发货" for a chosen applicant still waiting for the item.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class MyDealDetailsModle;
class Timer;
class View;

class MyDealDetailsViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<MyDealDetailsViewController> init() {
        return std::make_shared<MyDealDetailsViewController>();
    }
    ~MyDealDetailsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<View> topView();
    void donationDetailPush();
    std::shared_ptr<View> tableHeaderView();
    std::shared_ptr<View> tableFootView();
    void startTimer();
    void refreshAuctionTime();
    void sendMessageSharedStation();
    void sendMessageApplyStation(long row);
    void remindSending();
    bool isCounting() const;

    // Texts of the state card and the logistics card, by the record.
    static std::string stateText(const MyDealDetailsModle& record);
    static std::string kindText(const MyDealDetailsModle& record);
    static std::string statusText(const MyDealDetailsModle& record);
    // The logistics line and whether "提醒发货" shows under it.
    static std::string logisticsText(const MyDealDetailsModle& record, bool* remindButton = nullptr);

    long numberOfRows(TableView&, long) override;
    // A successful applicant by the member's id; the one card otherwise.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

    std::string shareID;
    std::shared_ptr<MyDealDetailsModle> record;
    std::shared_ptr<TableView> myDealDetailsTableView;
    std::shared_ptr<Label> descriptionLabel;
    std::shared_ptr<Button> remindButton;

  private:
    void showRecord();
    void showDescription();
    std::shared_ptr<View> topView_;
    std::shared_ptr<View> header_;
    std::shared_ptr<View> footer_;
    std::shared_ptr<View> connector_;
    std::shared_ptr<Timer> autionTime_;
    InFlightGuard remindGuard_;
};

}  // namespace kv
