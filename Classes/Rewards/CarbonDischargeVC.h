// The member's carbon-saving page ("减少碳排放"): the day's saving as the
// carbon day board listed it, and the ways on to the member's carbon records
// ("我的明细"), the two carbon pages and publishing a share. Also the holder
// of the member's own day row, the records list and its row, and the strip
// of the carbon menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class BaskShareModel;
class Button;
class FlowersModel;
class Label;

class SaveDayCarbonDischarge {
  public:
    // The one holder of the process.
    static SaveDayCarbonDischarge& shared() {
        static SaveDayCarbonDischarge holder;
        return holder;
    }
    void setDayCarbonData(std::shared_ptr<FlowersModel> row) { dayCarbonData = std::move(row); }
    std::shared_ptr<FlowersModel> dayCarbonData;

  private:
    SaveDayCarbonDischarge() = default;
};

// Three captioned items: "关于碳排放", "如何计算", "我的明细".
class ShowAllView : public View {
  public:
    explicit ShowAllView(const Rect& frame);
    void creatView();
    void displayMessage(long tag) { lastTag = tag; }
    long lastTag = 0;
};

class CarbonDischargeVC : public ViewController {
  public:
    static std::shared_ptr<CarbonDischargeVC> initWithModel(std::shared_ptr<FlowersModel> row) {
        auto page = std::make_shared<CarbonDischargeVC>();
        page->userRankModel = std::move(row);
        return page;
    }
    void viewDidLoad() override;
    void adjustView();
    void goToShareButtonClick();
    void cheakMyCarbonDetail();
    void goToHowToCalculate();
    void aboutCarbonDischargeClick();

    std::shared_ptr<FlowersModel> userRankModel;
    std::shared_ptr<ShowAllView> showAllView;
    std::shared_ptr<Label> displayCarbonCharge;
    std::shared_ptr<Button> pushShareButton;
    std::shared_ptr<Button> myDetailButton;
    std::shared_ptr<Button> howToCaluateButton;
    std::shared_ptr<Button> aboutCarbonButton;
    std::shared_ptr<View> myDetailView;
    std::shared_ptr<View> showMessageView;
    std::shared_ptr<View> showMydetailView;
};

class MyDetailTableViewCell : public TableViewCell {
  public:
    MyDetailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setModel(const std::shared_ptr<BaskShareModel>& record);
    std::shared_ptr<Label> shareDonationLaber;
    std::shared_ptr<Label> detailDischargeCarbonLaber;
    std::shared_ptr<Label> detailDateLaber;
    std::shared_ptr<BaskShareModel> model;
};

// The member's carbon records, paged by the time of the last one held.
class MyDetailVC : public ViewController, public TableViewDataSource, public TableViewDelegate, public PullingDelegateProtocol {
  public:
    static std::shared_ptr<MyDetailVC> init() { return std::make_shared<MyDetailVC>(); }
    ~MyDetailVC() override;
    void viewDidLoad() override;
    void getdataFromServer();
    void loadMoreData();
    void refreshData();
    void reloadData();
    bool reloadWithPullingType(int type) override;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    long numberOfRows(TableView&, long) override { return static_cast<long>(datascorceArr.size()); }
    // A saving by its time and title.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return 50; }
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    std::shared_ptr<TableView> myDetailTableView;
    std::vector<std::shared_ptr<BaskShareModel>> datascorceArr;

  private:
    void request(const Value& parameters, bool firstPage, bool retry);
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    bool pending_ = false;
};

}  // namespace kv
