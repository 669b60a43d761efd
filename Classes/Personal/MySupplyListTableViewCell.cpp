/*
 * Shows a record either as a plain share or as an auction with a count-down. Both setters stop a
 * running timer before filling the row, so a reused row does not tick for an earlier record.
 * setAuctionModel stores the record in counted_ and has showCountdown write the line; while that
 * returns true, a timer repeats it each second through refreshAuctionTime, which stops the timer
 * on false. setShareModel clears counted_ and hides the auction band.
 */
#include "Personal/MySupplyListTableViewCell.h"

#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/ShareListTableViewCell.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

std::shared_ptr<Label> rowLabel(View& parent, const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(personal::font(size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

}  // namespace

MySupplyListTableViewCell::MySupplyListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    cardView = std::make_shared<View>(Rect{0, 8, 320, 2000});
    cardView->setBackgroundColor(Color::white());
    contentView()->addSubview(cardView);
    auto& content = *contentView();
    timeLaber = rowLabel(content, {15, 14, 150, 20}, 12, Color::rgb(155, 155, 155));
    shareTypeLaber = rowLabel(content, {140, 14, 165, 20}, 13, personal::accent());
    shareTypeLaber->setTextAlignment(TextAlignment::Right);
    auto separator = std::make_shared<View>(Rect{15, 38, 290, 0.5});
    separator->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(separator);
    userImageView = std::make_shared<ImageView>(Rect{15, 46, 72, 72});
    userImageView->layer()->setMasksToBounds(true);
    content.addSubview(userImageView);
    shareTitleLaber = rowLabel(content, {97, 48, 130, 33}, 13, Color::rgb(51, 51, 51));
    shareTitleLaber->setNumberOfLines(2);
    contentLine = std::make_shared<View>(Rect{15, 126, 290, 0.5});
    contentLine->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(contentLine);
    // Children are placed relative to this band: the count-down at 8 lands at 127 + 8 = 135 in the
    // row, and hiding the band hides it too.
    auctionBackView = std::make_shared<View>(Rect{0, 127, 320, 35});
    content.addSubview(auctionBackView);
    showCancleLaber = rowLabel(*auctionBackView, {15, 8, 290, 18}, 9, Color::rgb(170, 170, 170));
    showCancleLaber->setNumberOfLines(1);
    commentBtn = std::make_shared<Button>(Rect{215, 88, 90, 26});
    personal::styleActionButton(*commentBtn);
    content.addSubview(commentBtn);
}

// The timer's block holds the cell only weakly, so the cell can be destroyed while the timer is
// still scheduled; invalidating it here ends the ticks at once.
MySupplyListTableViewCell::~MySupplyListTableViewCell() { stopTimer(); }

void MySupplyListTableViewCell::setCommonDataWithModel(const MyshareAndSupplyModel& record) {
    personal::setCommonDataWithModel(userImageView, *timeLaber, *shareTitleLaber, record);
}

// State 1 gets the accent colour and any other value grey; the colour is set each time because a
// reused row still has the last one.
void MySupplyListTableViewCell::showState(const MyshareAndSupplyModel& record, bool auction) {
    shareTypeLaber->setText(
        Tool::converShareStateToString(Value(record.state), record.shareType == "GOODS", auction));
    shareTypeLaber->setTextColor(Value(record.state).intValue() == 1 ? personal::accent()
                                                                       : Color::rgb(110, 110, 110));
}

// The timer, counted_ and the line are reset before the null check, so a null record still ends an
// old count-down, while picture and title stay.
void MySupplyListTableViewCell::setShareModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    shareModel = record;
    stopTimer();
    counted_.reset();
    showCancleLaber->setText("");
    if (!record) return;
    showState(*record, false);
    setCommonDataWithModel(*record);
    showCancleLaber->setHidden(true);
    commentBtn->setHidden(true);
    contentLine->setHidden(true);
    auctionBackView->setHidden(true);
}

void MySupplyListTableViewCell::setAuctionModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    auctionModel = record;
    stopTimer();
    // Has to be set before showCountdown, which reads counted_ and not auctionModel.
    counted_ = record;
    // A reused row never keeps the previous auction's line.
    showCancleLaber->setAttributedText(AttributedText());
    if (!record) return;
    showState(*record, true);
    setCommonDataWithModel(*record);
    commentBtn->setHidden(true);
    contentLine->setHidden(false);
    auctionBackView->setHidden(false);
    auctionBackView->setBackgroundColor(Color::white());
    if (record->auctionEndTime.empty()) {
        // Without an end time there is nothing to count down to.
        showCancleLaber->setHidden(true);
        return;
    }
    showCancleLaber->setHidden(false);
    // Writes the line at once instead of after the first second, and starts no timer for an
    // auction already over.
    if (showCountdown()) startTimer();
}

bool MySupplyListTableViewCell::showCountdown() {
    if (!counted_ || counted_->auctionEndTime.empty()) {
        showCancleLaber->setHidden(true);
        return false;
    }
    const std::optional<std::string> left = ShareDate::auctionCountdownText(Value(counted_->auctionEndTime));
    // No value means the auction is over: the closing text replaces the count-down, and false
    // tells the caller to stop ticking.
    if (!left) {
        showCancleLaber->setText("该物品已经结束竞拍");
        showCancleLaber->setTextColor(Color::rgb(170, 170, 170));
        return false;
    }
    showCancleLaber->setAttributedText(
        UIViewDraw::XSXforeString("该物品将在", *left, "后结束竞拍分享", personal::font(9)));
    return true;
}

// Stops the old timer first, so two never run for one cell. shared_from_this needs the cell to be
// owned by a shared_ptr already, which rules out a call from the constructor.
void MySupplyListTableViewCell::startTimer() {
    stopTimer();
    // A strong capture would form a cycle from cell to timer to block to cell, and the destructor
    // would not run while the timer lives.
    std::weak_ptr<MySupplyListTableViewCell> weak =
        std::static_pointer_cast<MySupplyListTableViewCell>(shared_from_this());
    timer_ = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        self->refreshAuctionTime();
    });
}

void MySupplyListTableViewCell::refreshAuctionTime() {
    if (!showCountdown()) stopTimer();
}

// Clearing timer_ as well makes a repeated call do nothing and isCounting return false.
void MySupplyListTableViewCell::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

bool MySupplyListTableViewCell::isCounting() const { return timer_ && timer_->isValid(); }

}  // namespace kv
