/*
 * Lays out and fills the two kinds of bidder row. The constructors create the subviews once at
 * fixed frames, and setModel then writes a bid into them, doing little or nothing when the row
 * already holds that bid. Taps are passed to the cell delegate with data from the bid held at that
 * moment. In the finished row the owner flag and the auction state must be set before setModel,
 * which reads both to decide on the ship button.
 */
#include "Rewards/AuctionSupplyCells.h"

#include "Foundation/ShareDate.h"
#include "Rewards/AuctionModel.h"
#include "Rewards/RewardsLook.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// The round avatar; a tap on it runs `tapped`.
std::shared_ptr<ImageView> avatar(View& content, std::function<void()> tapped) {
    // A radius of 25 on a 50 by 50 frame gives a circle, and clipping cuts the picture to it.
    // Interaction is switched on so that the picture can receive the tap.
    auto view = std::make_shared<ImageView>(Rect{15, 15, 50, 50});
    view->layer()->setCornerRadius(25);
    view->setClipsToBounds(true);
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([tapped](GestureRecognizer&) { tapped(); }));
    content.addSubview(view);
    return view;
}

// Creates a label and places it in one step, returning it so the row can keep it and change its
// text later.
std::shared_ptr<Label> add(View& content, const Rect& frame, double size, const Color& color) {
    auto made = rewards::label(frame, size, color);
    content.addSubview(made);
    return made;
}

}  // namespace

// --- The waiting row ----------------------------------------------------------------------------

AuctionSupplyWaitCellTableViewCell::AuctionSupplyWaitCellTableViewCell(TableViewCellStyle style,
                                                                       std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    auto& content = *contentView();
    content.setBackgroundColor(Color::white());
    // The model is read when the tap comes, so a reused row reports the bidder it shows now and
    // not the one it was first filled with. Without a delegate or a bid the tap does nothing.
    userHeadImageView = avatar(content, [this] {
        if (cellDelegate && model) cellDelegate->cheakUserHome(model->useID, model->nickName);
    });
    userNameLaber = add(content, {75, 18, 150, 20}, 14, Color::rgb(51, 51, 51));
    supplyTimeLaber = add(content, {75, 44, 150, 18}, 11, Color::white(0.6));
    SpendBeanLaber = add(content, {230, 28, 80, 22}, 15, rewards::red());
}

// Bids are compared by pointer: a bid object changed in place and passed again is not redrawn. A
// null bid empties the model, which turns off the avatar tap, but leaves the texts as they are.
void AuctionSupplyWaitCellTableViewCell::setModel(const std::shared_ptr<AuctionModel>& bid) {
    if (bid == model) return;
    model = bid;
    if (!bid) return;
    setImageWithURL(userHeadImageView, bid->userImageUrl, Image::named("img_master_small"));
    userNameLaber->setText(bid->nickName);
    SpendBeanLaber->setTextAlignment(TextAlignment::Left);
    SpendBeanLaber->setText(bid->auctionBean);
    SpendBeanLaber->sizeToFit();
    // A time that cannot be formatted leaves the label empty.
    supplyTimeLaber->setText(ShareDate::ymdTmFormated(Value(bid->createTm)).value_or(""));
}

// --- The finished row ---------------------------------------------------------------------------

AuctionSupplyTableViewCell::AuctionSupplyTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    auto& content = *contentView();
    // The row stays hidden until setModel has filled it, so the empty frames and the ship button
    // do not show before there is a bid.
    content.setHidden(true);
    userHeadImageView = avatar(content, [this] {
        if (cellDelegate && model) cellDelegate->cheakOtherUserHomeWithUserID(model->useID, model->nickName);
    });
    nameLaber = add(content, {75, 14, 140, 20}, 14, Color::rgb(51, 51, 51));
    const Color lineGrey = Color::rgb(203, 203, 203);
    addressButton = std::make_shared<Button>(Rect{75, 40, 80, 18});
    addressButton->setBackgroundColor(Color::clear());
    addressButton->layer()->setCornerRadius(5.5);
    addressButton->layer()->setBorderWidth(0.5);
    addressButton->layer()->setBorderColor(lineGrey);
    addressButton->setClipsToBounds(true);
    addressButton->titleLabel()->setFont(rewards::font(9));
    // A long address is set in smaller type to fit the 80-point button instead of being cut off.
    addressButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    addressButton->setTitleColor(lineGrey);
    content.addSubview(addressButton);
    recommentLaber = add(content, {75, 66, 140, 18}, 11, Color::white(0.6));
    rankLaber = add(content, {15, 72, 50, 20}, 13, Color::rgb(176, 176, 176));
    rankLaber->setTextAlignment(TextAlignment::Center);
    auctionStateLaber = add(content, {225, 12, 80, 20}, 12, Color::white());
    auctionStateLaber->setTextAlignment(TextAlignment::Center);
    auctionBeanCountLaber = add(content, {225, 38, 80, 22}, 15, rewards::red());
    auctionBeanCountLaber->setTextAlignment(TextAlignment::Center);
    const Color shipRed = Color::rgb(208, 2, 27);
    stationLetterButton = std::make_shared<Button>(Rect{240, 68, 55, 24});
    stationLetterButton->setBackgroundColor(Color::clear());
    stationLetterButton->layer()->setCornerRadius(6);
    stationLetterButton->layer()->setBorderWidth(0.8);
    stationLetterButton->layer()->setBorderColor(shipRed);
    stationLetterButton->setClipsToBounds(true);
    stationLetterButton->setTitle("发货");
    stationLetterButton->setTitleColor(shipRed);
    stationLetterButton->titleLabel()->setFont(rewards::font(13));
    stationLetterButton->addTarget([this](Control&) { shareToApproachPerson(); }, ControlEvents::TouchUpInside);
    content.addSubview(stationLetterButton);
    mostApproachIcon = std::make_shared<ImageView>(Rect{200, 10, 22, 22});
    mostApproachIcon->setImage(Image::named("Auction_supply_complete"));
    mostApproachIcon->setHidden(true);
    content.addSubview(mostApproachIcon);
}

AuctionSupplyTableViewCell::~AuctionSupplyTableViewCell() {
    // The delayed step that enables the ship button holds a bare pointer to this row, so it must
    // be cancelled before the row goes away. It was scheduled with the same pointer as its key.
    RunLoop::main().cancelPerforms(this);
}

// Call this after setAuctionState and setIsCurrentUser. The ship button shows only if the state is
// "9", the bid's isClosest is "1" and the member owns the share; for another member's share it
// stays hidden even on the winning bid. A null bid hides it as well.
void AuctionSupplyTableViewCell::setModel(const std::shared_ptr<AuctionModel>& bid) {
    // The ship button follows the owner and the share's state, which change without the bid.
    stationLetterButton->setHidden(!(bid && auctionState == "9" && bid->isClosest == "1" && isCurrentUser));
    if (bid == model) return;
    model = bid;
    if (!bid) return;
    setImageWithURL(userHeadImageView, bid->userImageUrl, Image::named("img_master_small"));
    nameLaber->setText(bid->nickName);
    addressButton->setTitle(bid->detailAddress);
    recommentLaber->setText(bid->recommendValue);
    recommentLaber->sizeToFit();
    // Both branches set the same five things, because rows are reused: a row that showed the
    // winner must lose its colours and icon when it next shows a losing bid.
    if (bid->isClosest == "1") {
        auctionStateLaber->setText("竞拍成功");
        auctionStateLaber->setBackgroundColor(Color::rgb(232, 58, 23));
        contentView()->setBackgroundColor(Color::rgb(239, 227, 217));
        rankLaber->setTextColor(Color::rgb(208, 2, 17));
        mostApproachIcon->setHidden(false);
    } else if (bid->isClosest == "0") {
        auctionStateLaber->setText("竞拍失败");
        auctionStateLaber->setBackgroundColor(Color::lightGray());
        contentView()->setBackgroundColor(Color::rgb(245, 240, 236));
        rankLaber->setTextColor(Color::rgb(176, 176, 176));
        mostApproachIcon->setHidden(true);
    }
    auctionBeanCountLaber->setText(bid->auctionBean);
    rankLaber->setText(bid->supplyRank);
    // Undoes the hiding done in the constructor, now that the row has content.
    contentView()->setHidden(false);
}

// Disables the button first, then hands the bid to the delegate, and lets the button work again
// after kShipButtonPause seconds.
void AuctionSupplyTableViewCell::shareToApproachPerson() {
    // A second tap within the pause finds the button disabled.
    stationLetterButton->setEnabled(false);
    if (cellDelegate && model) cellDelegate->shareToPerson(model);
    // The button comes back whichever bid the row holds by then. The last argument is the key by
    // which the destructor cancels this step.
    RunLoop::main().performAfter(kShipButtonPause, [this] { stationLetterButton->setEnabled(true); }, this);
}

}  // namespace kv
