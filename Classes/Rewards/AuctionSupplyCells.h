// The bidder rows of the bidders screen: the waiting row while the auction
// runs (avatar, name, time, beans) and the finished row with the result,
// the rank and, for the owner, the ship button on the winning bid.
#pragma once

#include <memory>
#include <string>

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class AuctionModel;
class Button;
class ImageView;
class Label;

// Receives the taps of a finished row: the ship button and the avatar.
class AuctionSupplyCellDelegate {
  public:
    virtual ~AuctionSupplyCellDelegate() = default;
    // The ship button of the row holding this bid.
    virtual void shareToPerson(const std::shared_ptr<AuctionModel>& bid) = 0;
    virtual void cheakOtherUserHomeWithUserID(const std::string& userId, const std::string& nickName) = 0;
};

// Kept apart from the finished row's interface because a waiting row has nothing to ship. A screen
// that may show either kind of row implements both.
class AuctionSupplyWaitCellDelagate {
  public:
    virtual ~AuctionSupplyWaitCellDelagate() = default;
    virtual void cheakUserHome(const std::string& userId, const std::string& nickName) = 0;
};

class AuctionSupplyWaitCellTableViewCell : public TableViewCell {
  public:
    // Leaves room below the avatar, which ends at 15 + 50 = 65. Check it when the frames in the
    // constructor change.
    static constexpr double kCellHeight = 80;
    AuctionSupplyWaitCellTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setModel(const std::shared_ptr<AuctionModel>& bid);
    void setCurrentPath(const IndexPath& path) { currentPath = path; }
    // The delegate is not owned. The row checks it only for null, so it must outlive the row or be
    // reset before it goes.
    void setCellDelegate(AuctionSupplyWaitCellDelagate* delegate) { cellDelegate = delegate; }

    std::shared_ptr<ImageView> userHeadImageView;
    std::shared_ptr<Label> userNameLaber;
    std::shared_ptr<Label> supplyTimeLaber;
    std::shared_ptr<Label> SpendBeanLaber;
    std::shared_ptr<AuctionModel> model;
    IndexPath currentPath;
    AuctionSupplyWaitCellDelagate* cellDelegate = nullptr;
};

class AuctionSupplyTableViewCell : public TableViewCell {
  public:
    // The lowest subviews, the rank and the ship button, both end at 92, so 12 points remain below
    // them.
    static constexpr double kCellHeight = 104;
    // In seconds. It is longer than the one second the bidders screen waits before it opens the
    // courier form, so a second tap in that gap cannot ask for another form.
    static constexpr double kShipButtonPause = 1.5;
    AuctionSupplyTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~AuctionSupplyTableViewCell() override;
    void setModel(const std::shared_ptr<AuctionModel>& bid);
    // Only stores the state; the ship button follows at the next setModel, even if that passes the
    // same bid.
    void setAuctionState(const std::string& state) { auctionState = state; }
    void setIsCurrentUser(bool owner) { isCurrentUser = owner; }
    void setCellDelegate(AuctionSupplyCellDelegate* delegate) { cellDelegate = delegate; }
    void shareToApproachPerson();

    std::shared_ptr<ImageView> userHeadImageView;
    std::shared_ptr<Label> nameLaber;
    std::shared_ptr<Button> addressButton;
    std::shared_ptr<Label> recommentLaber;
    std::shared_ptr<Label> rankLaber;
    std::shared_ptr<Label> auctionStateLaber;
    std::shared_ptr<Label> auctionBeanCountLaber;
    std::shared_ptr<Button> stationLetterButton;
    std::shared_ptr<ImageView> mostApproachIcon;
    // The bid now shown. It is also what the taps report, and setModel compares it with the new
    // bid to skip needless work.
    std::shared_ptr<AuctionModel> model;
    std::string auctionState;
    bool isCurrentUser = false;
    AuctionSupplyCellDelegate* cellDelegate = nullptr;
};

}  // namespace kv
