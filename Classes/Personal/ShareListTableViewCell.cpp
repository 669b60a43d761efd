#include "Personal/ShareListTableViewCell.h"

#include <algorithm>

#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/PersonalLook.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

namespace personal {

void setCommonDataWithModel(const std::shared_ptr<ImageView>& picture, Label& date, Label& title,
                            const MyshareAndSupplyModel& record) {
    loadSquarePicture(picture, record.firstImg, "LoadImageView_Small");
    date.setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(record.createTm)).value_or(""));
    title.setText(record.shareTitle);
    Rect frame = title.frame();
    frame.size = {130, titleHeight(record.shareTitle)};
    title.setFrame(frame);
}

double titleHeight(const std::string& title) {
    const double height = measureText(title, font(13), {130, 1000}).height;
    return height < 20 ? height : 33;
}

void styleActionButton(Button& button) {
    button.layer()->setBorderColor(accent());
    button.layer()->setBorderWidth(0.8);
    button.layer()->setCornerRadius(button.frame().height() / 10);
    button.setTitleColor(accent());
    button.titleLabel()->setFont(font(13));
}

}  // namespace personal

ShareListTableViewCell::ShareListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its buttons: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    const personal::ShareRowTop top = personal::buildShareRowTop(*contentView(), kHeight - 8);
    cellBackView = top.card;
    shareTimeLaber = top.date;
    shareTypeLaber = top.state;
    donationImageView = top.picture;
    donationTitleLaber = top.title;
    relationDonationButton = std::make_shared<Button>(Rect{215, 88, 90, 26});
    personal::styleActionButton(*relationDonationButton);
    relationDonationButton->addTarget([this](auto&&...) { relationDonationButtonClick(); },
                                      ControlEvents::TouchUpInside);
    relationDonationButton->setHidden(true);
    contentView()->addSubview(relationDonationButton);
}

void ShareListTableViewCell::setCommonDataWithModel(const MyshareAndSupplyModel& record) {
    personal::setCommonDataWithModel(donationImageView, *shareTimeLaber, *donationTitleLaber, record);
}

void ShareListTableViewCell::showButton(const std::string& title) {
    relationDonationButton->setTitle(title);
    relationDonationButton->setHidden(title.empty());
}

void ShareListTableViewCell::setShareListModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    if (!record || (record == shareListModel && record == current_)) return;
    shareListModel = record;
    current_ = record;
    setCommonDataWithModel(*record);
    switch (Value(record->extraState).intValue()) {
        case 1:
            shareTypeLaber->setText("等待挑选申请人");
            showButton("挑选申请人");
            break;
        case 2:
            shareTypeLaber->setText("已挑选申请人");
            showButton("我要发货");
            break;
        case 3:
            shareTypeLaber->setText("已发货");
            showButton("我要评价");
            break;
        default:
            shareTypeLaber->setText("");
            showButton("");
    }
}

void ShareListTableViewCell::setSupplyListModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    if (!record || (record == supplyListModel && record == current_)) return;
    supplyListModel = record;
    current_ = record;
    setCommonDataWithModel(*record);
    shareTypeLaber->setText(Tool::converSupplyStateToString(Value(record->state)));
    switch (Value(record->extraState).intValue()) {
        case 1:
            showButton("联系分享人");
            break;
        case 2:
            showButton("我要评价");
            break;
        default:
            showButton("");
    }
}

void ShareListTableViewCell::relationDonationButtonClick() {
    auto record = current_;
    if (!record || !cellDelegate) return;
    const bool applicant = record == supplyListModel;
    switch (Value(record->extraState).intValue()) {
        case 1:
            if (applicant)
                cellDelegate->connectUserWithNickName(record->nickName, record->userId);
            else
                cellDelegate->pickWhichOneOfSupplyPeople(record);
            break;
        case 2:
            if (applicant)
                cellDelegate->pushWaitForCommentDetail(record);
            else
                cellDelegate->pushWaitForSendAddressList(record);
            break;
        case 3:
            cellDelegate->pushWaitForCommentDetail(record);
            break;
        default:
            break;
    }
}

}  // namespace kv
