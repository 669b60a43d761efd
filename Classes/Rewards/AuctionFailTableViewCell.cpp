#include "Rewards/AuctionFailTableViewCell.h"

#include "Foundation/Tool.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/ShareListTableViewCell.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

AuctionFailTableViewCell::AuctionFailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its buttons: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    auto& content = *contentView();
    const personal::ShareRowTop top = personal::buildShareRowTop(content, 180);
    dateLabel = top.date;
    stateLabel = top.state;
    stateLabel->setTextColor(Color::rgb(110, 110, 110));
    pictureView = top.picture;
    titleLabel = top.title;
    personal::addBox(content, {15, 128, 290, 0.5}, Color::rgb(227, 225, 223));
    bottomLabel = personal::addLabel(content, {15, 138, 200, 36}, 12, personal::accent());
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
    fill(*record, true);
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
    if (cellDelegate) cellDelegate->deleteCellData(cellPath);
}

}  // namespace kv
