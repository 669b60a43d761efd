// The plain row of one of my shares or auctions: date, picture, title and the
// state text, and for an auction a live count-down to its end, ticking every
// second while the row shows that auction.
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
class Timer;

// What the plain row could report; it reports none of it.
class MySupplyListCellDelegate {
  public:
    virtual ~MySupplyListCellDelegate() = default;
    virtual void reloadCellAtIndexPath(const IndexPath&) {}
    virtual void deleteCellAtIndexPath(const IndexPath&) {}
    virtual void connectUserWithNickName(const std::string&, const std::string&) {}
    virtual void whenSupplyPeopleBigThanOnePushDealList() {}
};

class MySupplyListTableViewCell : public TableViewCell {
  public:
    MySupplyListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~MySupplyListTableViewCell() override;

    void setShareModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    void setAuctionModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    void setCommonDataWithModel(const MyshareAndSupplyModel& record);
    void startTimer();
    void refreshAuctionTime();
    void stopTimer();
    bool isCounting() const;

    void setCellPath(const IndexPath& path) { cellPath = path; }
    void setCellDelegate(MySupplyListCellDelegate* delegate) { cellDelegate = delegate; }

    std::shared_ptr<Label> timeLaber;
    std::shared_ptr<Label> shareTypeLaber;
    std::shared_ptr<ImageView> userImageView;
    std::shared_ptr<Label> shareTitleLaber;
    std::shared_ptr<Label> showCancleLaber;
    std::shared_ptr<Button> commentBtn;
    std::shared_ptr<View> contentLine;
    std::shared_ptr<View> auctionBackView;
    std::shared_ptr<View> cardView;
    IndexPath cellPath;
    MySupplyListCellDelegate* cellDelegate = nullptr;
    std::shared_ptr<MyshareAndSupplyModel> shareModel;
    std::shared_ptr<MyshareAndSupplyModel> auctionModel;
    std::shared_ptr<MyshareAndSupplyModel> supplyModel;

  private:
    void showState(const MyshareAndSupplyModel& record, bool auction);
    // Shows the count-down of the counted record; false when there is nothing left to count.
    bool showCountdown();
    std::shared_ptr<Timer> timer_;
    std::shared_ptr<MyshareAndSupplyModel> counted_;
};

}  // namespace kv
