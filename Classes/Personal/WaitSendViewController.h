// "待发货": the member's shares given to an applicant and still to be shipped.
// Each row takes a typed or scanned 12-digit waybill and confirms the
// shipment, or writes a letter to the applicant.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Personal/relativeMineModel.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;

// One row of the list, with its waybill field and buttons. It acts only through the four callbacks
// below; one that is not set is skipped, so the row can stand without a screen.
class WaitSendTableViewCell : public TableViewCell, public TextFieldDelegate {
  public:
    // The same for every row, whatever its address; the card inside is drawn 12 lower than this.
    static constexpr double kHeight = 206;
    WaitSendTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    void setItem(const std::shared_ptr<relativeMineModel>& record);
    // The type decides in `ConfirmButtonClick` whether the waybill is passed on, so it must be set
    // before the row can be confirmed.
    void setType(std::string value) { type = std::move(value); }
    void ConfirmButtonClick();
    void photoButtonClick();
    void messageBtnAction();
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField& field) override;

    std::shared_ptr<relativeMineModel> item;
    std::string type;
    // (type, hand-over id, waybill, store only)
    std::function<void(const std::string&, const std::string&, const std::string&, bool)> confirmAccept;
    // (type, hand-over id)
    std::function<void(const std::string&, const std::string&)> photoBtnAction;
    std::function<void(TextField&)> textFieldBeginEdit;
    // (user id, name) of the record's `itemOwner`; not called when the record has none.
    std::function<void(const std::string&, const std::string&)> messageBtnActionBlock;

    std::shared_ptr<View> backView;
    std::shared_ptr<ImageView> headImage;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<Label> applyerLabel;
    std::shared_ptr<Label> receiverLabel;
    std::shared_ptr<Label> addressLabel;
    std::shared_ptr<Label> phoneLabel;
    std::shared_ptr<Button> messageBtn;
    std::shared_ptr<ImageView> messageIcon;
    std::shared_ptr<TextField> billtextField;
    std::shared_ptr<Button> photoBtn;
    std::shared_ptr<Button> sendBtn;

  private:
    void enableSend(bool on);
};

// The list screen, both data source and delegate of its table. The records in `_listArray` are the
// state that rows, scanner and confirmations share.
class WaitSendViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // Create the screen here or with another `shared_ptr`: its callbacks rely on
    // `shared_from_this`.
    static std::shared_ptr<WaitSendViewController> init() { return std::make_shared<WaitSendViewController>(); }
    ~WaitSendViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks, then confirms the shipment of that record.
    void confirmAcceptDonationWithID(const std::string& id, const std::string& type, const std::string& wayBill,
                                     const std::shared_ptr<relativeMineModel>& record);
    void handleModel(const std::shared_ptr<relativeMineModel>& record, const std::string& wayBill);
    void phontBtnAction(const std::shared_ptr<relativeMineModel>& record);
    void messageBtnAction(const std::string& userId, const std::string& trueName);
    void keyBoardShouldMiss();

    long numberOfRows(TableView&, long) override { return static_cast<long>(_listArray.size()); }
    // The hand-over by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override {
        // An index outside the list gives empty text rather than a read beyond its end.
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(_listArray.size())) return {};
        return "handover:" + _listArray[static_cast<std::size_t>(indexPath.row)]->sendModelId;
    }
    double heightForRow(TableView&, const IndexPath&) override { return WaitSendTableViewCell::kHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;

    // Filled once by the request in `viewDidLoad`; shrinks as shipments are confirmed.
    std::vector<std::shared_ptr<relativeMineModel>> _listArray;
    std::shared_ptr<TableView> _waitSendTable;
    std::shared_ptr<Button> _fullScreenBtn;
    // The field being edited, owned by its row; null again once `keyBoardShouldMiss` has run.
    TextField* _cellEditTextField = nullptr;

  private:
    // Lets one confirmation run at a time; rearmed after each success so that the next row can be
    // confirmed.
    InFlightGuard confirmGuard_;
};

}  // namespace kv
