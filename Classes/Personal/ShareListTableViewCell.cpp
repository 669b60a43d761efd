/*
 * Shows one share record as a progress row, from the owner's or the applicant's side. The setter
 * of each side stores the record in its own field and in current_, fills the common picture, date
 * and title, and picks the button by extraState. A tap works out the side again by comparing
 * current_ with supplyListModel and reports to the delegate. The numbers in the tap's switch must
 * therefore stay in step with those in both setters.
 */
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
    // Loading can end after the row is gone; the weak pointer lets the callback notice that
    // instead of keeping the picture view alive.
    std::weak_ptr<ImageView> weak = picture;
    setImageWithURL(picture, record.firstImg, Image::named("LoadImageView_Small"), ImageLoadOptions::None, {},
                    [weak](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                        auto shown = weak.lock();
                        if (!shown || !image) return;
                        const Size size = image->size();
                        // The shorter side gives the square: an image of 200 by 120 is cut to 120
                        // by 120 from x = 40, y = 0. An image without area is skipped, and so is a
                        // load that yields none.
                        const double side = std::min(size.width, size.height);
                        if (side <= 0) return;
                        shown->setImage(image->cropped(
                            {(size.width - side) / 2, (size.height - side) / 2, side, side}));
                    });
    date.setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(record.createTm)).value_or(""));
    title.setText(record.shareTitle);
    // Just the size is replaced, so each kind of row can place its title where it likes.
    Rect frame = title.frame();
    frame.size = {130, titleHeight(record.shareTitle)};
    title.setFrame(frame);
}

// A height under 20 is taken as one line and kept; anything else becomes 33, the room for two
// lines. So 16 stays 16, while 31 and 62 both give 33.
double titleHeight(const std::string& title) {
    const double height = measureText(title, font(13), {130, 1000}).height;
    return height < 20 ? height : 33;
}

// The corner radius comes from the button's height, so the frame has to be set before this call: a
// height of 26 gives 2.6.
void styleActionButton(Button& button) {
    button.layer()->setBorderColor(accent());
    button.layer()->setBorderWidth(0.8);
    button.layer()->setCornerRadius(button.frame().height() / 10);
    button.setTitleColor(accent());
    button.titleLabel()->setFont(font(13));
}

}  // namespace personal

namespace {

std::shared_ptr<Label> rowLabel(View& parent, const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(personal::font(size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

}  // namespace

ShareListTableViewCell::ShareListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its buttons: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The white part starts 8 points down and ends at the row's bottom. The clear strip above it
    // is the gap between rows.
    cellBackView = std::make_shared<View>(Rect{0, 8, 320, kHeight - 8});
    cellBackView->setBackgroundColor(Color::white());
    contentView()->addSubview(cellBackView);
    shareTimeLaber = rowLabel(*cellBackView, {15, 6, 150, 20}, 12, Color::rgb(155, 155, 155));
    shareTypeLaber = rowLabel(*cellBackView, {150, 6, 155, 20}, 13, personal::accent());
    shareTypeLaber->setTextAlignment(TextAlignment::Right);
    auto separator = std::make_shared<View>(Rect{15, 30, 290, 0.5});
    separator->setBackgroundColor(Color::rgb(227, 225, 223));
    cellBackView->addSubview(separator);
    donationImageView = std::make_shared<ImageView>(Rect{15, 38, 72, 72});
    donationImageView->layer()->setMasksToBounds(true);
    cellBackView->addSubview(donationImageView);
    donationTitleLaber = rowLabel(*cellBackView, {97, 40, 130, 33}, 13, Color::rgb(51, 51, 51));
    donationTitleLaber->setNumberOfLines(2);
    relationDonationButton = std::make_shared<Button>(Rect{215, 80, 90, 26});
    personal::styleActionButton(*relationDonationButton);
    relationDonationButton->addTarget([this](auto&&...) { relationDonationButtonClick(); },
                                      ControlEvents::TouchUpInside);
    // Hidden until a record with an action is set, as showButton is what reveals it.
    relationDonationButton->setHidden(true);
    cellBackView->addSubview(relationDonationButton);
}

void ShareListTableViewCell::setCommonDataWithModel(const MyshareAndSupplyModel& record) {
    personal::setCommonDataWithModel(donationImageView, *shareTimeLaber, *donationTitleLaber, record);
}

// An empty title stands for "no action" and hides the button, so a reused row doesn't keep the one
// of its last record.
void ShareListTableViewCell::showButton(const std::string& title) {
    relationDonationButton->setTitle(title);
    relationDonationButton->setHidden(title.empty());
}

void ShareListTableViewCell::setShareListModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    // Skips the refill when this side already shows the same record object. Its own field isn't
    // enough for that: after share A, then application B, shareListModel is still A though the row
    // shows B, and current_ tells them apart. A null record leaves the row untouched.
    if (!record || (record == shareListModel && record == current_)) return;
    shareListModel = record;
    current_ = record;
    setCommonDataWithModel(*record);
    // The number picks both the text and the button. Any other value clears both, which also wipes
    // what a reused row showed before.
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
    // The text comes from state but the button from extraState, so the two can change
    // independently.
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
    // The local copy keeps the record alive through the call, even if the delegate gives this row
    // another record meanwhile.
    auto record = current_;
    if (!record || !cellDelegate) return;
    // Telling the side needs no flag of its own: current_ equals supplyListModel when the
    // applicant's setter filled the row.
    const bool applicant = record == supplyListModel;
    // With 1 the applicant contacts the sharer and the owner picks an applicant. With 2 the
    // applicant goes on to the review and the owner to sending. 3 has a button just in the owner's
    // view, so it needs no test of the side.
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
