// The row of a failed auction or of a share its owner cancelled, as the
// member's share list shows it: picture, date, title, state, a line saying
// why, and for a cancelled share a delete button.
#pragma once

#include <memory>
#include <string>

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MyshareAndSupplyModel;

class AuctionFailCellDelegate {
  public:
    virtual ~AuctionFailCellDelegate() = default;
    virtual void deleteCellData(const IndexPath&) {}
};

class AuctionFailTableViewCell : public TableViewCell {
  public:
    AuctionFailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    // A failed auction: "竞拍失败" and why; no delete button.
    void setAuctionModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    // A share its owner cancelled, with the delete button.
    void setShareModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    void deleButtonClick();

    void setCellPath(const IndexPath& path) { cellPath = path; }
    void setCellDelegate(AuctionFailCellDelegate* delegate) { cellDelegate = delegate; }

    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<Label> dateLabel;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> stateLabel;
    std::shared_ptr<Label> bottomLabel;
    std::shared_ptr<Button> deleteButton;
    IndexPath cellPath;
    AuctionFailCellDelegate* cellDelegate = nullptr;
    std::shared_ptr<MyshareAndSupplyModel> model;

  private:
    void fill(const MyshareAndSupplyModel& record, bool auction);
};

}  // namespace kv
