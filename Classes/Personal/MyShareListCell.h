// The row of a share revoked by review: its date, section, picture, title and
// state, and below them "查看审核原因", which unfolds the reviewer's reason. The
// folded or unfolded state lives in the record.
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

class myShareListCellDelegate {
  public:
    virtual ~myShareListCellDelegate() = default;
    virtual void reloadModelAtIndexPath(const IndexPath&) {}
};

class MyShareListCell : public TableViewCell {
  public:
    static constexpr double kFoldedHeight = 188;
    MyShareListCell(TableViewCellStyle style, std::string reuseIdentifier);

    void setModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    // The row's height with the reason unfolded.
    static double cellForHeightWithReason(const std::string& reason);
    void cheakRejectReason();

    void setCellPath(const IndexPath& path) { cellPath = path; }
    void setCellDelegate(myShareListCellDelegate* delegate) { cellDelegate = delegate; }

    std::shared_ptr<Label> myShareTime;
    std::shared_ptr<Label> shareType;
    std::shared_ptr<ImageView> useHeadImageView;
    std::shared_ptr<Label> shareTitle;
    std::shared_ptr<Label> shareState;
    std::shared_ptr<Button> rejectBtn;
    std::shared_ptr<Label> rejectReasonLaber;
    std::shared_ptr<View> reasonLineView;
    std::shared_ptr<View> topSeplineImageView;
    std::shared_ptr<Label> bottomCellTapLaber;
    std::shared_ptr<ImageView> downLowImageView;
    std::shared_ptr<View> cardView;
    IndexPath cellPath;
    myShareListCellDelegate* cellDelegate = nullptr;
    std::shared_ptr<MyshareAndSupplyModel> model;
};

}  // namespace kv
