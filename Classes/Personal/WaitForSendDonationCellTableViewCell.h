// One row of the hand-over pages ("待发货", "待收货"): the item, the other
// member, the receiver's address and, by the row's hand-over type, a waybill
// field with a scan button and "确认发货", or the waybill the sender gave
// and "确认收货". Wish rows have no waybill: their button confirms at once.
#pragma once

#include <memory>
#include <string>

#include "Personal/relativeMineModel.h"
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

namespace kv {

class Button;
class Label;
class MarkupLabel;

// Told by the row; the hand-over screen answers. Each call names the row's
// own record too: a list reloaded meanwhile never sends a waybill to another row.
class waitForSendDonationCellDelegate {
  public:
    using Record = std::shared_ptr<relativeMineModel>;
    virtual ~waitForSendDonationCellDelegate() = default;
    // `storeOnly`: the waybill is only to be kept in the row; else confirm now.
    virtual void confirmAcceptWithType(const std::string& type, const std::string& typeId, const std::string& wayBill,
                                       bool storeOnly, const IndexPath& path, const Record& record) = 0;
    virtual void photoBtnActionType(const std::string& type, const std::string& typeId, const IndexPath& path,
                                    const Record& record) = 0;
    virtual void textFieldBeginEdit(TextField& field, const IndexPath& path) = 0;
};

class WaitForSendDonationCellTableViewCell : public TableViewCell, public TextFieldDelegate {
  public:
    WaitForSendDonationCellTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    void setModel(const std::shared_ptr<relativeMineModel>& record);
    void setType(const std::string& value);
    void setCellDelegate(waitForSendDonationCellDelegate* delegate) { cellDelegate = delegate; }
    void setCellIndexPath(const IndexPath& path) { cellIndexPath = path; }

    // "地址信息:name,phone,address。" of a row; empty parts read as empty text.
    static std::string addreeMessageStr(const relativeMineModel& record);
    // "浙江省杭州市", or "北京市" for a city that is its own province.
    static std::string regionOf(const ItemAddressModel& address);
    // The row's height for that address text.
    static double cellHeightForSendDonationAddress(const std::string& address);

    void ConfirmButtonClick();
    void photoButtonClick();
    void layOutCellView();
    void textFieldDidBeginEditing(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;

    std::shared_ptr<relativeMineModel> model;
    std::string type;
    waitForSendDonationCellDelegate* cellDelegate = nullptr;
    IndexPath cellIndexPath;

    std::shared_ptr<Label> TitleLaber;
    std::shared_ptr<Label> SupplyLaber;
    std::shared_ptr<MarkupLabel> AddressMessageRTLaber;
    std::shared_ptr<Button> ConfimButton;
    std::shared_ptr<Button> photoBtn;
    std::shared_ptr<View> textFildRighView;
    std::shared_ptr<TextField> waybillTextField;
    std::shared_ptr<View> separtorLineView;

  private:
    void enableConfirm(bool on);
    bool wishType() const;
};

}  // namespace kv
