// The shipping screen ("我要发货"): the share and the chosen receiver, the
// one-key courier order while no order exists, and the 12-digit waybill typed
// or scanned and confirmed to the service. The personal pages open it with
// the share, the application and a block to run after a confirmed shipment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DeliverGoodsModel;
class DonationModel;
class ImageView;
class Label;

class DeliverGoodsViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public TextFieldDelegate {
  public:
    static constexpr double kTopHeight = 94;
    // The row down to a little under 确认单号, with a two-line address.
    static constexpr double kRowBottom = 365;
    static constexpr double kPopDelay = 1.0;

    static std::shared_ptr<DeliverGoodsViewController> init() {
        return std::make_shared<DeliverGoodsViewController>();
    }
    DeliverGoodsViewController();
    ~DeliverGoodsViewController() override;

    void viewDidLoad() override;
    void didMoveToParentViewController(ViewController* parent) override;

    void setShareId(std::string id) { shareId = std::move(id); }
    void setApplyId(std::string id) { applyId = std::move(id); }
    void setRefreshData(std::function<void()> block) { refreshData = std::move(block); }

    std::string shareId;
    std::string applyId;
    std::function<void()> refreshData;
    std::shared_ptr<DonationModel> model;
    std::vector<std::shared_ptr<DeliverGoodsModel>> dataArray;

    std::shared_ptr<View> topView;
    std::shared_ptr<TableView> deliverGoodsTableView;
    std::shared_ptr<Button> fullScreenBtn;
    std::shared_ptr<TextField> waybillField;
    std::shared_ptr<Label> orderLabel;
    std::shared_ptr<Button> expressButton;
    std::shared_ptr<Button> confirmButton;

    void expressViewControlAction();
    void phontBtnAction();
    void ConfirmButtonAction();
    void keyBoardShouldMiss();

    long numberOfSections(TableView& tableView) override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // The one row: the application being shipped.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    bool textFieldShouldBeginEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;

  private:
    void loaded(const std::vector<std::shared_ptr<DeliverGoodsModel>>& records, bool success);
    void buildTopView();
    void keepWaybillAboveKeys(const Notification& notification);
    void moveTableTo(double y);
    // Kept between the field and the keys (and the header) while typing.
    static constexpr double kWaybillGap = 8;
    ObserverSet keyboardObservers_;
    // One waybill confirmation at a time.
    InFlightGuard confirmGuard_;
};

}  // namespace kv
