/*
 * Lays out a share row for a width of 320 and fills it from a record. setModel draws the folded or
 * unfolded state that the record's openRejectView gives. A tap changes nothing in the cell itself:
 * cheakRejectReason only passes cellPath to the delegate, and the row looks different once
 * setModel runs again with the flag changed. The path and the delegate therefore have to be set
 * along with the record.
 */
#include "Personal/MyShareListCell.h"

#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/ShareListTableViewCell.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// The 320 of the card less 15 on each side.
constexpr double kReasonWidth = 290;
constexpr double kReasonLineY = 168;
constexpr double kReasonY = 175;

// Measures with the same font and width as setModel does for the label's frame; change both
// together, or the row's height no longer fits its text.
double reasonHeight(const std::string& reason) {
    return measureText(reason, personal::font(13), {kReasonWidth, 1000}).height;
}

std::shared_ptr<Label> rowLabel(View& parent, const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(personal::font(size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

}  // namespace

MyShareListCell::MyShareListCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its buttons: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    // Far taller than the row, so one card serves folded and unfolded heights alike: clipping to
    // bounds cuts it at the row's end. Starting at 8 leaves a clear gap above, and being added
    // first puts it behind the rest.
    cardView = std::make_shared<View>(Rect{0, 8, 320, 2000});
    cardView->setBackgroundColor(Color::white());
    contentView()->addSubview(cardView);
    // Positions below are the row's, so the reason sits where the row says.
    auto& content = *contentView();
    myShareTime = rowLabel(content, {15, 14, 150, 20}, 12, Color::rgb(155, 155, 155));
    shareType = rowLabel(content, {150, 14, 155, 20}, 12, Color::rgb(110, 110, 110));
    shareType->setTextAlignment(TextAlignment::Right);
    topSeplineImageView = std::make_shared<View>(Rect{15, 38, 290, 0.5});
    topSeplineImageView->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(topSeplineImageView);
    useHeadImageView = std::make_shared<ImageView>(Rect{15, 46, 72, 72});
    useHeadImageView->layer()->setMasksToBounds(true);
    content.addSubview(useHeadImageView);
    shareTitle = rowLabel(content, {97, 48, 208, 36}, 13, Color::rgb(51, 51, 51));
    shareTitle->setNumberOfLines(2);
    shareState = rowLabel(content, {97, 96, 208, 18}, 13, Color::rgb(110, 110, 110));
    rejectBtn = std::make_shared<Button>(Rect{0, 126, 320, 40});
    rejectBtn->addTarget([this](auto&&...) { cheakRejectReason(); }, ControlEvents::TouchUpInside);
    content.addSubview(rejectBtn);
    // Added after the button, whose top edge is also at 126, so the line draws over it.
    auto bottomLine = std::make_shared<View>(Rect{15, 126, 290, 0.5});
    bottomLine->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(bottomLine);
    // The caption and arrow sit on the button, which takes the tap.
    bottomCellTapLaber = rowLabel(*rejectBtn, {15, 10, 200, 20}, 13, personal::accent());
    bottomCellTapLaber->setText("查看审核原因");
    bottomCellTapLaber->setUserInteractionEnabled(false);
    downLowImageView = std::make_shared<ImageView>(Image::named("img_home_rightarrow"));
    downLowImageView->setFrame({292, 14, 8, 13});
    downLowImageView->setUserInteractionEnabled(false);
    rejectBtn->addSubview(downLowImageView);
    reasonLineView = std::make_shared<View>(Rect{15, kReasonLineY, kReasonWidth, 1});
    reasonLineView->setBackgroundColor(Color::rgb(227, 225, 223));
    content.addSubview(reasonLineView);
    rejectReasonLaber = rowLabel(content, {15, kReasonY, kReasonWidth, 0}, 13, Color::rgb(110, 110, 110));
    rejectReasonLaber->setNumberOfLines(0);
}

// A null record only clears model: the labels keep their text and taps do nothing.
void MyShareListCell::setModel(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    model = record;
    if (!record) return;
    const bool open = record->openRejectView;
    if (open) {
        rejectReasonLaber->setText(record->approvaReason);
        reasonLineView->setFrame({reasonLineView->frame().origin.x, kReasonLineY, kReasonWidth, 1});
        const Size size = measureText(record->approvaReason, personal::font(13), {kReasonWidth, 1000});
        rejectReasonLaber->setFrame({rejectReasonLaber->frame().origin.x, kReasonY, size.width, size.height});
    } else {
        rejectReasonLaber->setText("");
    }
    rejectReasonLaber->setHidden(!open);
    reasonLineView->setHidden(!open);
    // A quarter turn (half of pi) points the right arrow down when open; the identity turns it
    // back when a reused row is folded.
    downLowImageView->setTransform(open ? AffineTransform::rotation(1.5707963267948966) : AffineTransform::identity());

    setImageWithURL(useHeadImageView, record->firstImg, Image::named("img_master_small"));
    myShareTime->setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(record->createTm)).value_or(""));
    shareType->setText(record->sectionName);
    shareTitle->setText(record->shareTitle);
    shareState->setText(Tool::converShareStateToString(Value(record->state), record->shareType == "GOODS", false));
}

// A reason 32 high gives 32 + 188 + 10 = 230, while its text, starting at 175, ends at 207.
double MyShareListCell::cellForHeightWithReason(const std::string& reason) {
    return reasonHeight(reason) + kFoldedHeight + 10;
}

// Without a record, a reason or a delegate the tap is dropped, so it never asks to unfold an empty
// reason. The cell does not own the delegate, which has to stay alive while it is set.
void MyShareListCell::cheakRejectReason() {
    if (!model || model->approvaReason.empty() || !cellDelegate) return;
    cellDelegate->reloadModelAtIndexPath(cellPath);
}

}  // namespace kv
