/*
 * Fills one applicant row from a record and works out how tall that row must be. The base setItem
 * writes the shared parts, takes the text from the virtual headMarkup and storyText, rebuilds the
 * state button and then stacks story and hand-over badge by measured height. Subclasses run it
 * first, then change the button or add a bubble below. sizeThatFits reads the texts and frames
 * that setItem left, so a record must be set before measuring; heightForItem does both in turn and
 * remembers the result. Taps leave through callbacks that a list installs for each row.
 */
#include "ItemDetail/ApplyingUserListTableCell.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

const std::string& field(const std::optional<std::string>& text) { return items::orEmpty(text); }
const Color kGreen(0.56, 0.65, 0.22, 1);

// A record with no parent item counts as not the viewer's, so its row gets no enabled state
// button.
bool ownedByViewer(const std::shared_ptr<ItemModel>& item) { return item && item->isBelongsToCurrentUser(); }

}  // namespace

// Lays out a row 320 wide. The places of story and badge are only a start, since fitStory moves
// them for each record: a head 16 high at y 34 puts the story at 50, and its least height of 24
// then ends at 74, where the badge begins.
ApplyingUserListTableCell::ApplyingUserListTableCell(const std::string& identifier)
    : TableViewCell(TableViewCellStyle::Default, identifier) {
    setFrame({0, 0, 320, kOriginalHeight});
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    avatarImageView = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    avatarImageView->layer()->setCornerRadius(20);
    avatarImageView->setClipsToBounds(true);
    content.addSubview(avatarImageView);
    avatarButton = std::make_shared<Button>(Rect{10, 10, 40, 40});
    content.addSubview(avatarButton);
    nickNameLabel = std::make_shared<Label>(Rect{60, 10, kNickNameWidth, 18});
    nickNameLabel->setFont(Font::system(14));
    content.addSubview(nickNameLabel);
    dateLabel = std::make_shared<Label>(Rect{60, 30, 100, 14});
    dateLabel->setHidden(true);
    content.addSubview(dateLabel);
    transfermationView = std::make_shared<MarkupLabel>(Rect{60, 34, 180, 16});
    content.addSubview(transfermationView);
    storyView = std::make_shared<EmojiLabel>(Rect{60, 50, 180, kStoryHeight - 16});
    storyView->setFont(Font::system(13));
    storyView->setTextColor(Color::black());
    storyView->setNumberOfLines(0);
    storyView->setLineBreakMode(LineBreakMode::WordWrap);
    storyView->setBackgroundColor(Color::clear());
    storyView->setDetectsLinks(false);
    // Only text: touches go on to the row and the list under it.
    storyView->setUserInteractionEnabled(false);
    storyView->setCustomEmojiRegex(UIViewDraw::kEmojiLabelPattern);
    (void)storyView->loadEmojiTable(UIViewDraw::kEmoticonTable);  // without the table tokens stay text
    content.addSubview(storyView);
    // The dashed outline and feeLabel are siblings, not nested: the outline shows for a
    // face-to-face hand-over alone, while the label can also carry a payment text. Whatever moves
    // one has to move the other, as fitStory does.
    faceToFactShareView = std::make_shared<View>(Rect{60, 74, 64, 18});
    faceToFactShareView->layer()->setBorderWidth(1);
    faceToFactShareView->layer()->setBorderColor(Color::rgb(232, 58, 22));
    faceToFactShareView->layer()->setBorderDashPattern({4, 2});
    faceToFactShareView->layer()->setCornerRadius(9);
    content.addSubview(faceToFactShareView);
    feeLabel = std::make_shared<Label>(Rect{62, 74, 60, 18});
    feeLabel->setFont(Font::system(11));
    feeLabel->setTextColor(Color::rgb(232, 58, 22));
    feeLabel->setTextAlignment(TextAlignment::Center);
    content.addSubview(feeLabel);
    messageButton = std::make_shared<Button>(Rect{250, 60, 30, 26});
    messageButton->setImage(Image::named("image_message_fans"));
    messageButton->setAccessibilityLabel("站内信");
    content.addSubview(messageButton);
    actionView = std::make_shared<View>(Rect{250, 30, 60, 26});
    content.addSubview(actionView);
}

// Needs MyApproveButton to exist, so setItem must have got past its creation. The colour is left
// alone, which lets a subclass set a title after the base has chosen the colour for the state.
void ApplyingUserListTableCell::setApproveLook(const std::string& title, bool enabled) {
    MyApproveButton->setTitle(title.empty() ? std::nullopt : std::optional<std::string>(title));
    MyApproveButton->setEnabled(enabled);
}

// A null record clears item_ and leaves the views as they were, which is why the subclasses test
// item_ after calling this. A record given here must come with an owner, whose name and picture
// are read directly.
void ApplyingUserListTableCell::setItem(std::shared_ptr<ItemModel> record) {
    item_ = std::move(record);
    if (!item_) return;
    const auto& owner = item_->owner();
    // A reused row shows nothing of the record it showed before.
    nickNameLabel->setText(field(owner->nickName));
    // The label shrinks to its text but stops at 100: a name 64 wide gets a frame of 64, one 180
    // wide gets 100.
    nickNameLabel->setFrame({60, 10, std::min(kNickNameWidth, nickNameLabel->sizeThatFits({1000, 18}).width), 18});
    dateLabel->setText(ShareDate::dateFormShitDateFromat(Value(field(item_->createTime))).value_or(""));
    const auto request = std::dynamic_pointer_cast<RequestModel>(item_);
    const std::string recommend = request ? field(request->recommendValue) : std::string();
    // Made once and kept across reuse, so the recognizer is added a single time. The tap calls the
    // virtual recommendationTapped, which is how the header cell gets its own action.
    if (!recommentLaber) {
        recommentLaber = std::make_shared<Label>(Rect{});
        recommentLaber->setFont(Font::system(12));
        recommentLaber->setTextAlignment(TextAlignment::Right);
        recommentLaber->setBackgroundColor(Color::clear());
        recommentLaber->setUserInteractionEnabled(true);
        recommentLaber->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { recommendationTapped(); }));
        addSubview(recommentLaber);
    }
    recommentLaber->setText(recommend.empty() ? std::string() : "推荐指数:" + recommend);
    // Placed from the cell's current width: at 320 the label starts at 190 and ends 10 short of
    // the right edge.
    recommentLaber->setFrame({bounds().size.width - 10 - 120, 10 - 3, 120, 25});

    bool faceToFace = false;
    std::string fee;
    // An offer's hand-over flag has to be read as a truth value, and without it the row shows no
    // payment text. Other records use their own flag and fall back to whoPays, where 1 gives "到付"
    // and other numbers give "寄付".
    if (auto share = std::dynamic_pointer_cast<DonationModel>(item_)) {
        faceToFace = items::readTruth(share->isFaceToFaceShareInHelpList);
        fee = faceToFace ? "当面送出" : std::string();
    } else {
        faceToFace = item_->isFaceToFaceShare;
        fee = faceToFace ? "当面送出" : (items::readInteger(Value(field(item_->whoPays))) == 1 ? "到付" : "寄付");
    }
    faceToFactShareView->setHidden(!faceToFace);
    feeLabel->setText(fee);
    transfermationView->setText(headMarkup(*item_));
    storyView->setText(storyText(*item_));

    // A new button for each record starts without the old colour, title or target. Its handler
    // looks up shareToHeTap at the time of the tap, so setRowActions may install the action after
    // setItem.
    if (MyApproveButton) MyApproveButton->removeFromSuperview();
    MyApproveButton = std::make_shared<Button>(Rect{0, 0, 55, 23});
    MyApproveButton->titleLabel()->setFont(Font::system(12));
    MyApproveButton->setTitleColor(Color::white());
    MyApproveButton->addTarget(
        [this](Control& sender) {
            if (shareToHeTap) shareToHeTap(static_cast<Button&>(sender));
        },
        ControlEvents::TouchUpInside);
    actionView->addSubview(MyApproveButton);
    // Green is the starting colour; states 2 and 3 replace it, and the default case leaves a green
    // button without a title that cannot be pressed.
    MyApproveButton->setBackgroundColor(kGreen);
    switch (item_->stateCode()) {
        case 2:
            setApproveLook("申请成功", false);
            MyApproveButton->setBackgroundColor(Color(0.68, 0.32, 0.40, 1));
            break;
        case 3:
            setApproveLook("申请失败", false);
            MyApproveButton->setBackgroundColor(Color(0.40, 0.45, 0.16, 1));
            break;
        case 5:
            // The order decides the text: a viewer who owns the parent item may accept, otherwise
            // a viewer who owns the record sees that he is waiting, and anyone else sees only that
            // it is under way.
            if (ownedByViewer(item_->belongTo())) setApproveLook("接受", true);
            else if (item_->isBelongsToCurrentUser()) setApproveLook("等待接受", false);
            else setApproveLook("进行中", false);
            break;
        default:
            setApproveLook("", false);
    }
    messageButton->setEnabled(!item_->isBelongsToCurrentUser());
    // Has to follow the texts set above, since it measures them.
    fitStory();
    setImageWithURL(avatarImageView, field(owner->userImage), Image::named("default_avatar"));
    setNeedsLayout();
}

// The head over the story, both as tall as their text; the story grows to
// its whole text and the hand-over mode moves below it.
double ApplyingUserListTableCell::textHeight() const {
    // The head's width serves for both texts; fitStory gives the story that same width, so the two
    // measurements agree.
    const double width = transfermationView->frame().size.width;
    return transfermationView->sizeThatFits({width, 10000}).height + storyView->sizeThatFits({width, 10000}).height;
}

// Stacks downward from the head's top. With a head of 16 at y 34 and a story of 60, the story
// spans 50 to 110 and the badge moves to 110. A story of 10 is stretched to 40 - 16 = 24, which
// leaves the badge at 74.
void ApplyingUserListTableCell::fitStory() {
    Rect head = transfermationView->frame();
    head.size.height = transfermationView->sizeThatFits({head.size.width, 10000}).height;
    transfermationView->setFrame(head);
    Rect story = {head.origin.x, head.maxY(), head.size.width, 0};
    story.size.height = std::max(kStoryHeight - head.size.height, storyView->sizeThatFits({story.size.width, 10000}).height);
    storyView->setFrame(story);
    for (const auto& below : {faceToFactShareView, static_cast<std::shared_ptr<View>>(feeLabel)}) {
        Rect frame = below->frame();
        frame.origin.y = story.maxY();
        below->setFrame(frame);
    }
}

// Replaces the 40 points reserved for text in the 96-point row by the measured text, plus one.
// Texts of 16 and 60 give 56 + 76 + 1 = 133; texts of 39 or less together stay at 96. The size
// passed in is ignored.
Size ApplyingUserListTableCell::sizeThatFits(Size) const {
    const double height = kOriginalHeight - kStoryHeight + textHeight() + 1;
    return {bounds().size.width, std::max(kOriginalHeight, height)};
}

// Old targets are removed first because a reused cell keeps them, and one tap would then act for
// the previous row as well. The state button needs no removal: its handler reads shareToHeTap,
// which is overwritten here.
void ApplyingUserListTableCell::setRowActions(std::function<void()> avatar, std::function<void()> letter,
                                              std::function<void(Button&)> state) {
    avatarButton->removeActions(ControlEvents::TouchUpInside);
    avatarButton->addTarget([avatar](Control&) { if (avatar) avatar(); }, ControlEvents::TouchUpInside);
    messageButton->removeActions(ControlEvents::TouchUpInside);
    messageButton->addTarget([letter](Control&) { if (letter) letter(); }, ControlEvents::TouchUpInside);
    shareToHeTap = std::move(state);
}

// MarkupLabel parses this string, so the title is escaped; a "<" typed by a member could otherwise
// be taken for a tag.
std::string ApplyingUserListTableCell::headMarkup(const ItemModel& record) const {
    return "<font size=13 color=black><b>" + MarkupLabel::escape(record.title) + "</b></font>";
}

std::string ApplyingUserListTableCell::storyText(const ItemModel& record) const { return field(record.story); }

// Shows the record in this very cell, measures it and puts back what was there, so the height
// comes from the same virtual setItem that a visible row uses. An empty key skips both the lookup
// and the storing. The cell's frame is left 96 high.
double ApplyingUserListTableCell::heightForItem(const std::shared_ptr<ItemModel>& record) {
    if (!record) return kOriginalHeight;
    const double width = bounds().size.width;
    // Text wraps differently at another width, so a change voids the stored heights.
    if (width != measuredWidth_) {
        heights_.clear();
        measuredWidth_ = width;
    }
    const std::string key = heightKey(*record);
    if (!key.empty()) {
        if (auto found = heights_.find(key); found != heights_.end()) return found->second;
    }
    auto kept = item_;
    setFrame({0, 0, width, kOriginalHeight});
    setItem(record);
    const double height = sizeThatFits({width, 0}).height;
    // A cell that showed no row (one kept for measuring) is not filled again.
    if (kept) setItem(kept);
    else item_.reset();
    if (!key.empty()) heights_[key] = height;
    return height;
}

// Runs after the base, so its titles win in states 1 to 3, while state 5 keeps the base's look. In
// state 1 the base leaves a blank, disabled button, which becomes the share owner's way to choose
// this applicant.
void DonationUserListTableCell::setItem(std::shared_ptr<ItemModel> record) {
    ApplyingUserListTableCell::setItem(std::move(record));
    if (!item_) return;
    switch (item_->stateCode()) {
        case 1:
            if (ownedByViewer(item_->belongTo())) setApproveLook("分享给Ta", true);
            else setApproveLook("申请中", false);
            break;
        case 2: setApproveLook("申请成功", false); break;
        case 3: setApproveLook("申请失败", false); break;
        default: break;
    }
}

// A missing address and an empty city both come out as "地址保密".
std::string DonationUserListTableCell::headMarkup(const ItemModel& record) const {
    const std::string city = record.addressModel ? record.addressModel->cityName : std::string();
    return "<font size=10 color='#AAAAAA'>" + MarkupLabel::escape(city.empty() ? "地址保密" : city) + "</font>";
}

// The prefix belongs to the measured text, so it counts in the wrapping and in the height key.
std::string DonationUserListTableCell::storyText(const ItemModel& record) const { return "申请理由：" + field(record.story); }

// The bubble starts hidden, and sizeThatFits leaves it out until setItem finds a reason to show.
DonationUserListTableHeaderCell::DonationUserListTableHeaderCell() : DonationUserListTableCell("DonationUserListTableHeaderCell") {
    shareReasonWarpView = std::make_shared<View>(Rect{60, 80, 250, 30});
    shareReasonWarpView->setHidden(true);
    auto bubble = std::make_shared<ImageView>(Rect{0, 4, 250, 26});
    bubble->setImage(Image::named("message_bubble_other"));
    shareReasonWarpView->addSubview(bubble);
    shareReasonLabel = std::make_shared<MarkupLabel>(Rect{10, 8, 230, 18});
    shareReasonWarpView->addSubview(shareReasonLabel);
    contentView()->addSubview(shareReasonWarpView);
}

// The parent must be a DonationModel with a reason, in state "2". setItem relies on this when it
// reads the share and its reason without testing them again.
bool DonationUserListTableHeaderCell::shouldShowShareReason() const {
    auto share = item_ ? std::dynamic_pointer_cast<DonationModel>(item_->belongTo()) : nullptr;
    return share && items::hasText(share->shareReason) && field(share->state) == "2";
}

// The base call comes first because it sets item_ and, through fitStory, the story's final bottom
// edge, from which the bubble is placed.
void DonationUserListTableHeaderCell::setItem(std::shared_ptr<ItemModel> record) {
    DonationUserListTableCell::setItem(std::move(record));
    const bool shows = shouldShowShareReason();
    shareReasonWarpView->setHidden(!shows);
    if (!shows) return;
    auto share = std::dynamic_pointer_cast<DonationModel>(item_->belongTo());
    shareReasonLabel->setText("<font size=13 color='#86A829'>" + MarkupLabel::escape(field(share->owner()->true_name)) +
                              "</font><font size=13 color=black>的分享理由：" + MarkupLabel::escape(*share->shareReason) +
                              "</font>");
    // The reason wraps at 230. A story ending at 74 and a label 18 high put the bubble view at 80
    // with a height of 34, so it ends at 114.
    const double labelHeight = shareReasonLabel->sizeThatFits({230, 10000}).height;
    shareReasonLabel->setFrame({10, 8, 230, labelHeight});
    shareReasonWarpView->setFrame({60, storyView->frame().maxY() + 6, 250, labelHeight + 16});
}

// Reads the bubble's frame, so it holds only after setItem. A bubble ending at 114 asks for 122,
// unless the base height is larger.
Size DonationUserListTableHeaderCell::sizeThatFits(Size size) const {
    const Size base = DonationUserListTableCell::sizeThatFits(size);
    if (shareReasonWarpView->isHidden()) return base;
    return {base.width, std::max(kOriginalHeight, std::max(base.height, shareReasonWarpView->frame().maxY() + 8))};
}

}  // namespace kv
