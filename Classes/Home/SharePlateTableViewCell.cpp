#include "Home/SharePlateTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "Foundation/ShareDate.h"
#include "Home/ChannelPlateListModel.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

namespace kv {
namespace {

constexpr const char* kFontName = "FZLTXHJW--GB1-0";
const Color kGreyText = Color::rgb(170, 170, 170);
const Color kHairline = Color::rgb(212, 204, 197);

// Where the layout puts what the fill moves: the fill always starts from here.
const Rect kTitleFrame{30, 10, SharePlateTableViewCell::kTitleWidth, 20};
const Rect kTimeFrame{123, 40, 120, 16};  // right-aligned, ends at 243
const Rect kCommentImageFrame{163, 42, 14, 13};
const Rect kPictureFrame{255, 8, 55, 50};
const Rect kPraiseFrame{151, 40, 24, 16};
constexpr double kIconGap = 4;  // between the praise count's last digit and the comment icon
constexpr double kLeastTimeRoom = 14;  // room for the comment count's first digit and "…"

std::shared_ptr<Label> makeLabel(const std::shared_ptr<View>& parent, const Rect& frame, const Font& font,
                                 const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    parent->addSubview(label);
    return label;
}

std::shared_ptr<ImageView> makeImage(const std::shared_ptr<View>& parent, const Rect& frame, const char* name) {
    auto view = std::make_shared<ImageView>(frame);
    if (name) view->setImage(Image::named(name));
    parent->addSubview(view);
    return view;
}

std::shared_ptr<View> makeLine(const std::shared_ptr<View>& parent, double y) {
    auto line = std::make_shared<View>(Rect{0, y, 320, 0.5});
    line->setBackgroundColor(kHairline);
    parent->addSubview(line);
    return line;
}

std::shared_ptr<Label> makeMark(const std::shared_ptr<View>& parent, const Rect& frame, const char* text,
                                const Color& background) {
    auto mark = makeLabel(parent, frame, Font::boldSystem(10), Color::white());
    mark->setText(text);
    mark->setTextAlignment(TextAlignment::Center);
    mark->setBackgroundColor(background);
    mark->layer()->setCornerRadius(2);
    mark->setClipsToBounds(true);
    return mark;
}

// Shows `url` with a spinner until the load ends; a failed load keeps the placeholder.
void loadPicture(const std::shared_ptr<ImageView>& view, const std::shared_ptr<ActivityIndicatorView>& spinner,
                 const std::string& url) {
    spinner->setHidden(false);
    spinner->startAnimating();
    std::weak_ptr<ActivityIndicatorView> weakSpinner = spinner;
    setImageWithURL(view, url, Image::named("home_cell_image_default"), ImageLoadOptions::None, {},
                    [weakSpinner](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                        if (auto shown = weakSpinner.lock()) shown->stopAnimating();
                    });
}

long integerOf(const std::string& text) { return Value(text).integerValue(); }

}  // namespace

SharePlateTitleLayout sharePlateTitleLayout(const ChannelPlateListModel& row, bool hasPicture) {
    const bool auction = row.donationType == "9";
    SharePlateTitleLayout layout;
    // No picture: the title takes the picture's room, unless it is an auction (its count-down is there).
    const double pictureRoom = (!hasPicture && !auction) ? 110 : 0;
    if (!row.hotCondition) {
        layout.titleX = 30;
        layout.widthAdded = pictureRoom + (auction ? 0 : 90);
        return layout;
    }
    if (integerOf(row.commetNum) > integerOf(*row.hotCondition)) {
        layout = {true, true, 30, pictureRoom + (auction ? 0 : 80)};
    } else if (ShareDate::compareDate(Value(ShareDate::getOnehourSystemTimeString()), Value(row.updateTm)) == 1) {
        layout = {true, false, 28, pictureRoom + (auction ? 0 : 80)};
    } else {
        layout = {false, false, 12, pictureRoom + (auction ? 0 : 90)};
    }
    return layout;
}

AttributedText sharePlateTitleText(const ChannelPlateListModel& row, const std::string& fontName, double tagSize,
                                   double titleSize, bool saleRow) {
    if (row.sectionName.empty() && !saleRow) return AttributedText(row.title);
    std::string tag = row.sectionName;
    Color tagColor = Color::rgb(54, 144, 255);
    const std::string firstCategory =
        row.category.isArray() && !row.category.empty() ? row.category[std::size_t{0}].stringValue() : "";
    if (saleRow) {
        if (!firstCategory.empty()) tag = firstCategory;
    } else if (row.shareType != "GOODS") {
        tagColor = Color::rgb(250, 117, 9);
    } else if (row.donationType == "9") {
        tagColor = Color::rgb(208, 2, 27);
    } else if (!firstCategory.empty()) {
        tag = firstCategory;
    }
    AttributedText text(kv::format("[%s] %s", tag.c_str(), row.title.c_str()));
    // By position: the tag with its brackets, then after the blank the title,
    // even when the title's text also occurs inside the tag.
    const std::size_t tagLength = utf16Length(tag) + 2;
    const std::size_t total = utf16Length(text.text);
    text.addColor(Range{0, tagLength}, tagColor);
    text.addFont(Range{0, tagLength}, Font::named(fontName, tagSize));
    text.addColor(Range{tagLength + 1, total - tagLength - 1}, Color::black());
    text.addFont(Range{tagLength + 1, total - tagLength - 1}, Font::named(fontName, titleSize));
    return text;
}

// --- SharePlateTableViewCell ---------------------------------------------------------

std::shared_ptr<SharePlateTableViewCell> SharePlateTableViewCell::SharePlateTableViewCellNib(
    const std::string& reuseIdentifier) {
    return std::make_shared<SharePlateTableViewCell>(reuseIdentifier);
}

SharePlateTableViewCell::SharePlateTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(Rect{0, 0, 320, kRowHeight});
    const auto& content = contentView();
    topLine = makeLine(content, 2.5);
    bottomLine = makeLine(content, 63);
    newImageView = makeMark(content, Rect{10, 12, 16, 16}, "新", Color::rgb(255, 91, 69));
    haveImageView = makeMark(content, Rect{108, 41, 24, 14}, "最新", Color::rgb(89, 197, 52));
    titleLabel = makeLabel(content, kTitleFrame, Font::named(kFontName, 15), Color::black());
    endTimerLabel = makeLabel(content, Rect{157, 10, 93, 20}, Font::system(10), kGreyText);
    endTimerLabel->setTextAlignment(TextAlignment::Right);
    userImage = makeImage(content, Rect{12, 38, 20, 20}, "img_master_small");
    userImage->layer()->setCornerRadius(10);
    userImage->setClipsToBounds(true);
    nameLabel = makeLabel(content, Rect{36, 40, 70, 16}, Font::system(11), Color::rgb(102, 102, 102));
    suppotImage = makeImage(content, Rect{136, 42, 13, 13}, "img_channel_support1");
    suppotLabel = makeLabel(content, kPraiseFrame, Font::system(10), kGreyText);
    commentImage = makeImage(content, kCommentImageFrame, "img_channel_list_comment");
    // The count is also part of the time text; the layout keeps this label out of sight.
    commentLabel = makeLabel(content, Rect{0, 40, 0, 16}, Font::system(10), kGreyText);
    commentLabel->setHidden(true);
    timeLabel = makeLabel(content, kTimeFrame, Font::system(10), kGreyText);
    timeLabel->setTextAlignment(TextAlignment::Right);
    timeLabel->setAdjustsFontSizeToFitWidth(true);
    timeLabel->setMinimumScaleFactor(0.6);
    plateImageView = makeImage(content, kPictureFrame, "home_cell_image_default");
    plateImageView->setContentMode(ContentMode::ScaleAspectFill);
    plateImageView->setClipsToBounds(true);
    plateSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    plateSpinner->setCenter(Point{25, 25});
    plateImageView->addSubview(plateSpinner);
    reasonsLabel = makeLabel(content, Rect{12, 64, 296, 30}, Font::system(12), Color::rgb(208, 2, 27));
    reasonsLabel->setNumberOfLines(0);
    reasonsLabel->setLineBreakMode(LineBreakMode::WordWrap);
    reasonsLabel->setHidden(true);
}

SharePlateTableViewCell::~SharePlateTableViewCell() { stopTimer(); }

void SharePlateTableViewCell::setItem(const std::shared_ptr<ChannelPlateListModel>& item) {
    if (!item) return;
    const ChannelPlateListModel& row = *item;
    donationType = row.donationType;
    nameLabel->setText(row.nickName);
    const std::string timeText =
        kv::format("%s | %s", row.commetNum.c_str(), ShareDate::compareCurrentTime(Value(row.updateTm)).value_or("").c_str());
    timeLabel->setText(timeText);

    const bool hasReason = row.approvaReason && !row.approvaReason->empty();
    reasonsLabel->setHidden(!hasReason);
    reasonsLabel->setText(hasReason ? kv::format("失败原因:%s", row.approvaReason->c_str()) : std::string());

    loadPicture(plateImageView, plateSpinner, row.firstImg.value_or(""));
    setImageWithURL(userImage, row.img, Image::named("img_master_small"));

    const bool hasPicture = !(row.firstImg && row.firstImg->empty());
    titleLabel->setAttributedText(sharePlateTitleText(row, kFontName, 12, 15, false));
    commentLabel->setText(row.commetNum);
    suppotLabel->setText(row.praiseNum);

    if (donationType == "9") {
        endTime = row.auctionEndTime;
        refreshEndTime();
    } else {
        endTime.clear();
        endTimerLabel->setAttributedText(AttributedText());
    }
    // One timer a row: every fill replaces the running one.
    stopTimer();
    std::weak_ptr<SharePlateTableViewCell> weak = std::static_pointer_cast<SharePlateTableViewCell>(shared_from_this());
    endTimeTimer_ = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        if (auto cell = weak.lock()) {
            cell->refreshEndTime();
        } else {
            timer.invalidate();
        }
    });

    // The picture decides where the time, the comment icon and the title go.
    timeWidth_ = measureText(timeText, Font::system(10), Size{kTextUnbounded, 10}).width;
    praiseWidth_ = measureText(row.praiseNum, Font::system(10), Size{kTextUnbounded, 10}).width;
    hasPicture_ = hasPicture;
    hasReason_ = hasReason;
    auction_ = donationType == "9";
    titleLayout_ = sharePlateTitleLayout(row, hasPicture);
    newImageView->setHidden(!titleLayout_.marksShown);
    haveImageView->setHidden(!titleLayout_.marksShown);
    newImageView->setText(titleLayout_.hot ? "热" : "新");
    layOutParts();
}

void SharePlateTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    layOutParts();
}

// The parts laid out for the width the content has: the whole row, or what
// edit mode's minus and "删除" leave of it. What stands at the right follows
// the content's right edge; where the row is too narrow for the picture and
// the counts side by side, the picture gives way; the time is never hidden.
void SharePlateTableViewCell::layOutParts() {
    // Before its first layout the content has no width yet: the row's own then.
    double width = contentView()->bounds().width();
    if (width <= 0) width = bounds().width() > 0 ? bounds().width() : kDesignedWidth;
    const double dx = width - kDesignedWidth;
    const double praiseEnd = kPraiseFrame.origin.x + praiseWidth_;
    // The counts' line needs the praise, the icon and the time at the least size it may take.
    const double countsEnd = std::ceil(praiseEnd + kIconGap) + kCommentImageFrame.size.width + 6 + timeWidth_ * 0.6;
    const bool pictureShown = hasPicture_ && (dx >= 0 || countsEnd <= kTimeFrame.maxX() + dx);
    // A picture the row has no room for leaves its room to the title, as a row without one does.
    const SharePlateTitleLayout layout =
        pictureShown == hasPicture_ || auction_ ? titleLayout_ : SharePlateTitleLayout{titleLayout_.marksShown, titleLayout_.hot, titleLayout_.titleX, titleLayout_.widthAdded + 110};

    Rect timeFrame = kTimeFrame;
    Rect commentFrame = kCommentImageFrame;
    timeFrame.origin.x += dx;
    if (!pictureShown) {
        commentFrame.origin.x = 298 + dx - timeWidth_ - 6 - commentFrame.size.width;
        timeFrame.origin.x += 56;
    } else {
        commentFrame.origin.x = 243 + dx - timeWidth_ - 6 - commentFrame.size.width;
    }
    // A long time text (a date) would push the icon over the praise count:
    // the icon then stands after the count, and the time takes the room left
    // up to its right edge, its letters shrinking where they must.
    Rect praiseFrame = kPraiseFrame;
    praiseFrame.size.width = std::max(praiseFrame.size.width, std::ceil(praiseWidth_));
    if (commentFrame.origin.x < praiseEnd + kIconGap) {
        const double timeRight = timeFrame.maxX();
        commentFrame.origin.x = std::ceil(praiseEnd + kIconGap);
        timeFrame.origin.x = commentFrame.maxX() + 6;
        timeFrame.size.width = std::max(0.0, timeRight - timeFrame.origin.x);
    }
    // Too little room for the time even at its least size: it ends in "…"
    // after the comment count. Only a row squeezed by edit mode's minus and
    // "删除" can leave less room than "…" itself needs; there the icon and
    // the time give way rather than draw a sliver.
    const bool timeShown = timeFrame.size.width >= kLeastTimeRoom;
    timeLabel->setHidden(!timeShown);
    commentImage->setHidden(!timeShown);
    plateImageView->setHidden(!pictureShown);
    Rect picture = kPictureFrame;
    picture.origin.x += dx;
    plateImageView->setFrame(picture);
    suppotLabel->setFrame(praiseFrame);
    timeLabel->setFrame(timeFrame);
    commentImage->setFrame(commentFrame);

    Rect endFrame{157 + dx, 10, 93, 20};
    endTimerLabel->setFrame(endFrame);
    // The title ends before what stands at its right: the count-down, the picture or the row's edge.
    const double titleRight = auction_ ? endFrame.minX() : pictureShown ? picture.minX() - 10 : width - 10;
    Rect titleFrame = kTitleFrame;
    titleFrame.origin.x = layout.titleX;
    titleFrame.size.width = std::max(0.0, std::min(kTitleWidth + layout.widthAdded, titleRight - titleFrame.origin.x));
    titleLabel->setFrame(titleFrame);

    topLine->setFrame(Rect{0, 2.5, width, 0.5});
    bottomLine->setFrame(Rect{0, hasReason_ ? 97.0 : 63.0, width, 0.5});
    reasonsLabel->setFrame(Rect{12, 64, std::max(0.0, width - 24), 30});
}

void SharePlateTableViewCell::refreshEndTime() {
    if (donationType != "9") return;
    const std::string left = ShareDate::auctionCountDown(Value(endTime));
    if (left.empty()) {
        AttributedText ended("已经结束");
        ended.addColor(Range{0, utf16Length(ended.text)}, kGreyText);
        endTimerLabel->setAttributedText(ended);
        return;
    }
    AttributedText text(left + "后结束");
    const std::size_t leftLength = utf16Length(left);
    text.addColor(Range{0, leftLength}, Color::rgb(208, 2, 27));
    text.addColor(Range{leftLength, 3}, kGreyText);
    endTimerLabel->setAttributedText(text);
}

void SharePlateTableViewCell::didMoveToSuperview() {
    TableViewCell::didMoveToSuperview();
    // A row that leaves its list stops counting; the next fill starts again.
    if (!superview()) stopTimer();
}

void SharePlateTableViewCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    newImageView->setTextColor(Color::white());
    haveImageView->setTextColor(Color::white());
}

bool SharePlateTableViewCell::hasEndTimeTimer() const { return endTimeTimer_ && endTimeTimer_->isValid(); }

void SharePlateTableViewCell::stopTimer() {
    if (endTimeTimer_) endTimeTimer_->invalidate();
    endTimeTimer_.reset();
}

// --- PrialprodTableViewCell -------------------------------------------------------------

std::shared_ptr<PrialprodTableViewCell> PrialprodTableViewCell::PrialprodTableViewCellNib(
    const std::string& reuseIdentifier) {
    return std::make_shared<PrialprodTableViewCell>(reuseIdentifier);
}

PrialprodTableViewCell::PrialprodTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(Rect{0, 0, 320, kRowHeight});
    const auto& content = contentView();
    makeLine(content, 2.5);
    makeLine(content, 143);
    userImage = makeImage(content, Rect{12, 10, 40, 40}, "img_master_small");
    userImage->layer()->setCornerRadius(20);
    userImage->setClipsToBounds(true);
    nameLabel = makeLabel(content, Rect{58, 12, 150, 18}, Font::system(13), Color::rgb(18, 18, 18));
    businessIcon = makeImage(content, Rect{0, 13, 16, 16}, "img_home_miansheicon2");
    timeLabel = makeLabel(content, Rect{58, 32, 150, 14}, Font::system(10), kGreyText);
    commentImage = makeImage(content, Rect{236, 15, 14, 13}, "img_channel_list_comment");
    commentLabel = makeLabel(content, Rect{252, 13, 22, 16}, Font::system(10), kGreyText);
    suppotImage = makeImage(content, Rect{276, 15, 13, 13}, "img_channel_support1");
    suppotLabel = makeLabel(content, Rect{291, 13, 22, 16}, Font::system(10), kGreyText);
    titleLabel = makeLabel(content, Rect{12, 52, 296, 20}, Font::named("HelveticaNeue", 15), Color::rgb(18, 18, 18));
    for (int i = 0; i < 4; ++i) {
        pictures[i] = makeImage(content, Rect{12.0 + 76 * i, 76, 70, 64}, nullptr);
        pictures[i]->setContentMode(ContentMode::ScaleAspectFit);
        spinners[i] = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        spinners[i]->setCenter(Point{35, 35});
        pictures[i]->addSubview(spinners[i]);
    }
}

void PrialprodTableViewCell::setItem(const std::shared_ptr<ChannelPlateListModel>& item) {
    if (!item) return;
    const ChannelPlateListModel& row = *item;
    nameLabel->setText(row.nickName);
    timeLabel->setText(ShareDate::compareCurrentTime(Value(row.updateTm)).value_or(""));
    const double nameWidth =
        std::min(nameLabel->frame().size.width, measureText(row.nickName, nameLabel->font()).width);
    businessIcon->setFrame(Rect{nameLabel->frame().origin.x + nameWidth + 5, businessIcon->frame().origin.y, 16, 16});
    titleLabel->setAttributedText(sharePlateTitleText(row, "HelveticaNeue", 12, 15, true));
    commentLabel->setText(row.commetNum);
    suppotLabel->setText(row.relationNum);
    setImageWithURL(userImage, row.img, Image::named("img_master_small"));
    const Array none;
    const Array& addresses = row.imgs.isArray() ? row.imgs.asArray() : none;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < addresses.size()) {
            loadPicture(pictures[i], spinners[i], addresses[i].stringValue());
        } else {
            // A reused row shows nothing of the share it showed before.
            setImageWithURL(pictures[i], "", nullptr);
            pictures[i]->setImage(nullptr);
            spinners[i]->stopAnimating();
        }
    }
}

}  // namespace kv
