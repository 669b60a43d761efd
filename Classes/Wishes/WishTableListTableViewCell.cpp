/*
 * Builds the view tree of a wish row once, at fixed coordinates for a 320-point width, and refills
 * it whenever the table hands the cell another record. The constructor sets frames, fonts and
 * colours; setItem then writes the texts, starts the image loads and moves the parts whose place
 * depends on measured text. Because cells are reused, a choice such as showing the campaign button
 * has to be written both ways, and a label's text has to be set before its end is measured.
 */
#include "Wishes/WishTableListTableViewCell.h"

#include <algorithm>

#include "Foundation/ItemTableViewCell.h"
#include "Foundation/ShareDate.h"
#include "Items/ItemReadings.h"
#include "Shell/UserLevelGradeView.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/WishViews.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const Color kGrey = Color::rgb(150, 150, 150);
const Color kBeanColour = Color::rgb(199, 82, 103);

using wishviews::label;

// The end of a label's text, or its right edge when the text is wider.
double textEnd(const Label& l) {
    const double width = measureText(l.text(), l.font()).width;
    // The cap keeps whatever follows the label near it: for the name label at x 53 and 120 wide,
    // an 80-point name ends at 133 and a 150-point one at 173.
    return l.frame().origin.x + std::min(width, l.frame().size.width);
}

}  // namespace

// Relies on the constructor's defaults: the cell must carry kReuseIdentifier, the key that
// cellForRow dequeues with, or it could not be found for reuse.
std::shared_ptr<WishTableListTableViewCell> WishTableListTableViewCell::WishTableListTableViewCellNib() {
    return std::make_shared<WishTableListTableViewCell>();
}

WishTableListTableViewCell::WishTableListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setFrame(Rect(0, 0, 320, kCellHeight));
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    View& content = *contentView();
    // Starts 5 points down in a clear cell, which leaves a see-through gap between rows. It is
    // added first so that it lies behind the views added after it.
    auto card = std::make_shared<View>(Rect{0, 5, 320, kCellHeight - 5});
    card->setBackgroundColor(Color::white());
    card->setUserInteractionEnabled(false);
    content.addSubview(card);

    userImage = std::make_shared<ImageView>(Rect{10, 14, 35, 35});
    // Half the 35-point side gives a circle, and masking crops the picture to it.
    userImage->layer()->setCornerRadius(17.5);
    userImage->layer()->setMasksToBounds(true);
    content.addSubview(userImage);
    nameLabel = label(content, Rect{53, 13, 120, 18}, Font::boldSystem(14), Color::rgb(51, 51, 51));
    reptionBtn = std::make_shared<Button>(ButtonType::Custom);
    reptionBtn->setFrame(Rect{133, 14, 60, 16});
    reptionBtn->titleLabel()->setFont(Font::system(12));
    content.addSubview(reptionBtn);
    userLevelGradeView = std::make_shared<UserLevelGradeView>(Rect{208, 13, 40, 16});
    content.addSubview(userLevelGradeView);
    cityLabel = label(content, Rect{53, 33, 150, 14}, Font::system(10), kGrey);
    timeLabel = label(content, Rect{210, 33, 100, 14}, Font::system(12), kGrey);
    timeLabel->setTextAlignment(TextAlignment::Right);

    wishImage = std::make_shared<ImageView>(Rect{10, 56, 70, 70});
    wishImage->setContentMode(ContentMode::ScaleAspectFill);
    wishImage->setClipsToBounds(true);
    content.addSubview(wishImage);
    // The picture ends at x 80; the text runs from 90 to 310, which leaves 10 points on each side.
    storyLabel = label(content, Rect{kStoryX, 56, kStoryWidth, 70}, Font::system(14), Color::rgb(68, 68, 68));
    // Lines break at words; a story longer than the row ends in "…" rather
    // than stopping unmarked at the box's last line.
    storyLabel->setNumberOfLines(0);
    storyLabel->setLineBreakMode(LineBreakMode::TruncateTail);

    beanNameLabel = label(content, Rect{10, 136, 48, 22}, Font::system(12), Color::rgb(102, 102, 102));
    // Wide enough for a five-digit reward in bold.
    beanNumLabel = label(content, Rect{56, 133, kBeanNumberWidth, 26}, Font::boldSystem(17), kBeanColour);
    beanKeLabel = label(content, Rect{100, 136, 16, 22}, Font::system(12), kBeanColour);
    commentLabel = label(content, Rect{126, 138, 62, 18}, Font::system(10), kGrey);
    prias_label = label(content, Rect{188, 138, 44, 18}, Font::system(10), kGrey);
    stateLabel = label(content, Rect{222, 138, 50, 18}, Font::system(10), kGrey);
    stateLabel->setTextAlignment(TextAlignment::Right);
    applyImage = std::make_shared<ImageView>(Rect{kApplyImageX, kApplyImageY, 18, 18});
    applyImage->layer()->setMasksToBounds(true);
    applyImage->setHidden(true);
    content.addSubview(applyImage);

    ributionBtn = std::make_shared<Button>(ButtonType::Custom);
    // The button fills what the narrower campaign text gives up: 90 + 150 + 6 = 246, and 64 more
    // ends at 310, the right edge of an ordinary story.
    ributionBtn->setFrame(Rect{kStoryX + kCampaignStoryWidth + 6, 100, 64, 26});
    ributionBtn->setTitle("我要捐赠", ControlState::Normal);
    ributionBtn->setTitleColor(Color::white(), ControlState::Normal);
    ributionBtn->titleLabel()->setFont(Font::system(12));
    ributionBtn->setBackgroundColor(Color::rgb(232, 58, 22));
    ributionBtn->layer()->setCornerRadius(4);
    // The button takes no touches itself, so a tap on it is left to the row and its selection.
    ributionBtn->setUserInteractionEnabled(false);
    ributionBtn->setHidden(true);
    content.addSubview(ributionBtn);
}

// Two codes are told apart; any other value, an empty one included, reads as the last text.
std::string WishTableListTableViewCell::stateText(const std::string& state) {
    if (state == "1") return "去帮助他";
    if (state == "10") return "帮助中";
    return "已实现";
}

void WishTableListTableViewCell::setItem(const std::shared_ptr<WishTableListModel>& wish) {
    // Compares pointers, not contents: a record changed in place is not redrawn, while a new
    // object for the same wish is. Null leaves the old content standing.
    if (!wish || wish == item) return;
    item = wish;
    setBackgroundColor(Color::clear());

    // Made once per cell and kept across reuse. The 15-point spinner sits in the middle of the
    // 70-point picture: 27.5 + 15 + 27.5.
    if (!wishImageSpinner) {
        wishImageSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        wishImageSpinner->setFrame(Rect{27.5, 27.5, 15, 15});
        wishImage->addSubview(wishImageSpinner);
    }
    wishImageSpinner->setHidden(false);
    wishImageSpinner->startAnimating();
    // The load may finish after the cell is gone, so its callback holds the spinner weakly. It
    // ignores the error argument, so a reported failure ends the spinner as well.
    std::weak_ptr<ActivityIndicatorView> spinner = wishImageSpinner;
    setImageWithURL(wishImage, wish->icon, Image::named("home_cell_image_default"), ImageLoadOptions::None, {},
                    [spinner](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                        if (auto s = spinner.lock()) {
                            s->stopAnimating();
                            s->setHidden(true);
                        }
                    });
    setImageWithURL(userImage, wish->usr_img, Image::named("default_avatar"));

    nameLabel->setText(wish->true_name);
    cityLabel->setText(wish->fromCity);
    // A campaign row keeps its donation button beside the text, so the state
    // and the helping member below show on every row.
    const bool campaign = wish->type == "2";
    Rect story = storyLabel->frame();
    // Set for both kinds of row, since a reused cell may come from a campaign row with the narrow
    // width.
    story.size.width = campaign ? kCampaignStoryWidth : kStoryWidth;
    storyLabel->setFrame(story);
    storyLabel->setText(wish->story);
    ributionBtn->setHidden(!campaign);

    stateLabel->setText(stateText(wish->state));
    stateLabel->setHidden(false);
    // State "1" is the one without an avatar; the remaining states, unknown ones included, show
    // it.
    applyImage->setHidden(wish->state == "1");
    if (!applyImage->isHidden()) {
        applyImage->layer()->setCornerRadius(9);
        // Computed from the constants, not from the current frame, so repeated fills do not make
        // the avatar creep. It lands at 282, 133, which is 10 points right of the state text's
        // edge at 272.
        applyImage->setFrame(Rect{kApplyImageX - 10, kApplyImageY - 3, 18, 18});
        setImageWithURL(applyImage, wish->help_img, Image::named("default_avatar"));
    }

    commentLabel->setText(wish->commentNum + "人评论");
    prias_label->setText(wish->praiseNum + "赞");
    beanNameLabel->setText("悬赏豆:");
    beanNumLabel->setText(wish->rewardBean);
    beanKeLabel->setText("颗");
    Rect ke = beanKeLabel->frame();
    // The unit follows the number just set: a 30-point number starting at 56 ends at 86 and puts
    // the unit at 89.
    ke.origin.x = textEnd(*beanNumLabel) + 3;
    beanKeLabel->setFrame(ke);
    // Without a value the label is emptied, so a reused cell does not keep the previous wish's
    // age.
    timeLabel->setText(ShareDate::compareCurrentTime(Value(wish->updateTm)).value_or(""));

    const double nameEnd = textEnd(*nameLabel);
    const CreditBadgeLook look = creditBadgeLook(items::readInteger(Value(wish->reputation)));
    ImagePtr band = Image::named(look.patternImage);
    // Without the pattern image the badge takes the 60 by 16 size it was built with.
    const Size badge = band ? band->size() : Size{60, 16};
    reptionBtn->setFrame(Rect{nameEnd + 10, 8, badge.width, badge.height});
    reptionBtn->setTitle("信用: " + wish->reputation + "'", ControlState::Normal);
    if (band) reptionBtn->setBackgroundColor(Color::pattern(band));
    reptionBtn->setTitleColor(Color::rgb(look.red, look.green, look.blue), ControlState::Normal);
    reptionBtn->setHidden(wish->reputation.empty());

    if (!wish->userLevel.empty()) userLevelGradeView->setUserLevel(items::readInteger(Value(wish->userLevel)));
    Rect level = userLevelGradeView->frame();
    // Needs the badge frame set above. With a name ending at 133 and a 60-point badge, the badge
    // spans 143 to 203 and the level starts at 208, a gap of 5. Without a reputation the badge is
    // hidden and the level moves up to the name's end.
    level.origin.x = nameEnd + (wish->reputation.empty() ? 0 : reptionBtn->frame().size.width + 15);
    level.origin.y = nameLabel->frame().origin.y;
    userLevelGradeView->setFrame(level);
}

}  // namespace kv
