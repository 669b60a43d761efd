/*
 * Draws one list row for either a failed auction or a cancelled share. The constructor lays out
 * fixed frames, and setAuctionModel or setShareModel then fills them through the shared fill
 * before adding its own bottom text. Rows are reused, so both setters state the visibility of the
 * delete button and the bottom text outright instead of relying on what the last record left. A
 * tap on delete is passed to cellDelegate with cellPath.
 */
#include "Rewards/AuctionFailTableViewCell.h"

#include "Foundation/Tool.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/ShareListTableViewCell.h"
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

AuctionFailTableViewCell::AuctionFailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its buttons: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    // Added first so that the labels, its siblings, draw over it. It starts at 8, which leaves a
    // clear strip between rows.
    auto card = std::make_shared<View>(Rect{0, 8, 320, 180});
    card->setBackgroundColor(Color::white());
    contentView()->addSubview(card);
    auto& content = *contentView();
    dateLabel = rowLabel(content, {15, 14, 150, 20}, 12, Color::rgb(155, 155, 155));
    // The right edges share x = 305: 140 + 165 here, 15 + 290 for the lines, 235 + 70 for the
    // delete button.
    stateLabel = rowLabel(content, {140, 14, 165, 20}, 13, Color::rgb(110, 110, 110));
    stateLabel->setTextAlignment(TextAlignment::Right);
    auto separator = std::make_shared<View>(Rect{15, 38, 290, 0.5});
    separator->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(separator);
    pictureView = std::make_shared<ImageView>(Rect{15, 46, 72, 72});
    pictureView->layer()->setMasksToBounds(true);
    content.addSubview(pictureView);
    titleLabel = rowLabel(content, {97, 48, 130, 33}, 13, Color::rgb(51, 51, 51));
    titleLabel->setNumberOfLines(2);
    auto bottomLine = std::make_shared<View>(Rect{15, 128, 290, 0.5});
    bottomLine->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(bottomLine);
    bottomLabel = rowLabel(content, {15, 138, 200, 36}, 12, personal::accent());
    bottomLabel->setNumberOfLines(2);
    deleteButton = std::make_shared<Button>(Rect{235, 143, 70, 26});
    deleteButton->setTitle(std::string("删除"));
    personal::styleActionButton(*deleteButton);
    deleteButton->addTarget([this](auto&&...) { deleButtonClick(); }, ControlEvents::TouchUpInside);
    content.addSubview(deleteButton);
}

void AuctionFailTableViewCell::fill(const MyshareAndSupplyModel& record, bool auction) {
    personal::setCommonDataWithModel(pictureView, *dateLabel, *titleLabel, record);
    stateLabel->setText(Tool::converShareStateToString(Value(record.state), record.shareType == "GOODS", auction));
}

void AuctionFailTableViewCell::setAuctionModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    model = record;
    deleteButton->setHidden(true);
    if (!record) return;
    // Has to run before the lines below, since it writes stateLabel too and would overwrite the
    // failure text.
    fill(*record, true);
    // 1 means nobody bid, 2 that the bids were too far from the owner's valuation. Other values
    // keep the state text from fill and hide the bottom line.
    const int fail = Value(record->auctionFailState).intValue();
    if (fail == 1 || fail == 2) {
        stateLabel->setText("竞拍失败");
        bottomLabel->setText(fail == 1 ? "本次竞拍无人出价:请再接再厉哦!" : "本次竞拍中出价和您的估值差距太大,竞拍失败咯");
        bottomLabel->setHidden(false);
    } else {
        bottomLabel->setText("");
        bottomLabel->setHidden(true);
    }
}

void AuctionFailTableViewCell::setShareModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    model = record;
    if (!record) return;
    fill(*record, false);
    bottomLabel->setText("您已取消本分享");
    bottomLabel->setHidden(false);
    deleteButton->setHidden(false);
}

void AuctionFailTableViewCell::deleButtonClick() {
    // The list must keep cellPath current for a reused row, or the wrong record is named. Without
    // a delegate the tap is ignored.
    if (cellDelegate) cellDelegate->deleteCellData(cellPath);
}

}  // namespace kv
