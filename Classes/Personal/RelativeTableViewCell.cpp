/*
 * Builds and fills the notice rows, and works out their heights before a row exists. The
 * constructor lays out the fixed parts from a Look, and setCellModel then puts a notice into them
 * and makes its text view anew. heightFor builds the same text view through noticeText and adds
 * its height to the same fixed figures, so a change to the layout has to be made in both places.
 * The notice stored by setCellModel is what the title bar and the letter button read later.
 */
#include "Personal/RelativeTableViewCell.h"

#include <algorithm>

#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "Personal/InSiteLetter.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {

namespace {

// Matches "[face" followed by exactly three digits and "]": "[face012]" is an emoticon, while
// "[face12]" stays text.
constexpr const char kFacePattern[] = "\\[face(\\d{3})\\]";
constexpr double kRowWidth = 320;
constexpr double kTitleBarHeight = 40;
constexpr double kAvatarSide = 36;
constexpr double kAvatarX = 10;
// The row before its text: the author line, and the text's own slot (title-bar rows).
constexpr double kAuthorLineHeight = 8 + kAvatarSide;
// The slot is counted in nibHeight for title-bar rows and taken off again in heightFor once the
// real text height is known.
constexpr double kNibTextHeight = 20;

// The author line starts at 46 under a title bar and at 8 without one.
double authorTop(const NoticeTableViewCell::Look& look) { return look.titleBar ? kTitleBarHeight + 6 : 8; }

// The row's height in its layout file, before any text.
double nibHeight(const NoticeTableViewCell::Look& look) {
    // With the two looks below this gives 46 + 36 + 7 + 20 + 6 = 115 for the title-bar row and 8 +
    // 36 + 5 + 11 = 60 for the other.
    return look.titleBar ? authorTop(look) + kAvatarSide + look.gap + kNibTextHeight + 6
                         : authorTop(look) + kAvatarSide + look.gap + 11;
}

// Shared by the measuring and the showing of a text. Font, width and emoticon size must be the
// same for both, or the text would be cut off or leave a gap.
std::shared_ptr<View> noticeText(const NoticeTableViewCell::Look& look, const std::string& content) {
    auto text = UIViewDraw::assembleMessage(content, kFacePattern, {15, 15}, static_cast<int>(look.textWidth),
                                            Font::system(look.fontSize), Color::rgb(51, 51, 51), false);
    text->setUserInteractionEnabled(false);
    return text;
}

}  // namespace

// The figures are font size, text width, gap and title bar, in the order of Look's fields.
const NoticeTableViewCell::Look RelativeTableViewCell::kLook{12, 230, 5, false};
const NoticeTableViewCell::Look mineTableViewCell::kLook{14, 250, 7, true};

NoticeTableViewCell::NoticeTableViewCell(const Look& look, TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)), look_(look) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The white card below is 4000 high, far more than a row needs. Clipping cuts it to the row,
    // so it needs no resizing when the height changes.
    setClipsToBounds(true);
    auto& content = *contentView();
    auto card = personal::addBox(content, {0, 4, kRowWidth, 4000}, Color::white());
    card->setUserInteractionEnabled(false);
    // The title views exist just for looks with a title bar. In other rows these pointers stay
    // null, so test look_.titleBar before using them.
    if (look_.titleBar) {
        titleContentView = std::make_shared<ImageView>(Image::named("RelativeMineTitleView"));
        titleContentView->setFrame({0, 4, kRowWidth, kTitleBarHeight - 4});
        titleContentView->setBackgroundColor(Color::rgb(250, 247, 245));
        content.addSubview(titleContentView);
        titleCatogary = personal::addLabel(*titleContentView, {46, 8, 60, 21}, 14, personal::accent());
        titleCatogaryContentLaber = personal::addLabel(*titleContentView, {46, 8, 160, 21}, 14, Color::rgb(36, 36, 36));
    }
    const double top = authorTop(look_);
    headImageView = std::make_shared<ImageView>(Rect{kAvatarX, top, kAvatarSide, kAvatarSide});
    headImageView->layer()->setCornerRadius(kAvatarSide / 10);
    headImageView->setClipsToBounds(true);
    content.addSubview(headImageView);
    // The dot is 12 wide and starts 8 before the avatar's right edge and 4 above its top, so it
    // sits over the top right corner. The radius of 6 makes it round.
    unReadLaber = personal::addBox(content, {kAvatarX + kAvatarSide - 8, top - 4, 12, 12}, personal::accent());
    unReadLaber->layer()->setCornerRadius(6);
    unReadLaber->setClipsToBounds(true);
    unReadLaber->setHidden(true);
    NameLaber = personal::addLabel(content, {kAvatarX + kAvatarSide + 8, top + 1, 180, 18}, 14, Color::rgb(36, 36, 36));
    TimeLaber = personal::addLabel(content, {kAvatarX + kAvatarSide + 8, top + 21, 120, 14}, 11, Color::rgb(155, 155, 155));
    PersonLetterBtn = std::make_shared<Button>(Rect{kRowWidth - 70, top + 6, 60, 24});
    PersonLetterBtn->setTitle(std::string("站内信"));
    PersonLetterBtn->setTitleColor(personal::accent());
    PersonLetterBtn->titleLabel()->setFont(personal::font(12));
    PersonLetterBtn->layer()->setBorderWidth(1);
    PersonLetterBtn->layer()->setBorderColor(personal::accent());
    PersonLetterBtn->layer()->setCornerRadius(3);
    // The handler holds a bare this; a shared pointer to the cell would make the cell and its
    // button keep each other alive.
    PersonLetterBtn->addTarget([this](auto&&...) { personLetterClick(); }, ControlEvents::TouchUpInside);
    content.addSubview(PersonLetterBtn);
}

// A text 45 high gives 115 + 45 - 20 = 140 with a title bar and 60 + 45 - 5 = 100 without. Both
// leave 6 points under the text. An empty notice keeps the fixed height.
double NoticeTableViewCell::heightFor(const Look& look, const std::string& content) {
    if (content.empty()) return nibHeight(look);
    const double text = noticeText(look, content)->frame().height();
    return look.titleBar ? nibHeight(look) + text - kNibTextHeight : nibHeight(look) + text - 5;
}

// True shows the dot at once, while false leaves it as it is. setCellModel sets the dot from
// isRead, so the later of the two calls decides.
void NoticeTableViewCell::setIsRelativeType(bool value) {
    isRelativeType = value;
    if (value) unReadLaber->setHidden(false);
}

// A null notice is stored, which turns the letter button's action off, but the views keep what
// they showed.
void NoticeTableViewCell::setCellModel(const std::shared_ptr<relativeMineModel>& notice) {
    cellModel = notice;
    if (!notice) return;
    const auto& author = notice->itemOwner;
    setImageWithURL(headImageView, author ? author->userImage.value_or("") : "", Image::named("img_master_small"));
    NameLaber->setText(author ? author->true_name.value_or("") : "");
    TimeLaber->setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(notice->createTime.value_or("")))
                           .value_or(""));
    unReadLaber->setHidden(notice->isRead);
    // A reused row drops the text it showed before.
    if (bodyTextView) bodyTextView->removeFromSuperview();
    // The text view comes with its own size; just its origin is moved, to 49 in the plain row (8 +
    // 36 + 5) and 89 under a title bar (46 + 36 + 7).
    bodyTextView = noticeText(look_, notice->content);
    Rect frame = bodyTextView->frame();
    frame.origin = {kAvatarX, headImageView->frame().maxY() + look_.gap};
    bodyTextView->setFrame(frame);
    contentView()->addSubview(bodyTextView);
    const std::string me = UserModel::sharedUser()->userId().value_or("");
    // Members can't write to themselves, so their own notices hide the button. An empty own id is
    // ruled out first, as it would otherwise equal an author's missing id.
    PersonLetterBtn->setHidden(author && !me.empty() && author->userId().value_or("") == me);
    if (look_.titleBar) layoutTitleView();
}

// Reads cellModel without a null test, so it may run just after setCellModel has stored a notice.
void NoticeTableViewCell::layoutTitleView() {
    const std::string section = cellModel->shareInfo_shareType;
    titleCatogaryContentLaber->setText(cellModel->shareInfo_title);
    if (section.empty()) {
        titleCatogary->setHidden(true);
        titleCatogaryContentLaber->setFrame({46, 8, 200, 21});
        return;
    }
    titleCatogary->setHidden(false);
    titleCatogary->setText("[" + section + "]");
    // The share title starts where the section ends: a section measured at 50 gets a width of 60,
    // which puts the title at 106.
    const double width = measureText(titleCatogary->text(), personal::font(14), {100, 21}).width + 10;
    titleCatogary->setFrame({46, 8, width, 21});
    titleCatogaryContentLaber->setFrame({46 + width, 8, 160, 21});
}

void NoticeTableViewCell::personLetterClick() {
    if (!cellModel || !cellModel->itemOwner) return;
    const auto& author = *cellModel->itemOwner;
    // The callback may run after the row is gone. The weak pointer doesn't keep the content view
    // alive, and the toast is then left out.
    std::weak_ptr<View> weakContent = contentView();
    showLetterPrompt(InSiteLetter{"", author.true_name.value_or(""), author.userId().value_or(""), "(无标题)", "",
                                  [weakContent] {
                                      if (auto content = weakContent.lock())
                                          Toast::show(*content, "站内信已发送", 1.0, ToastPosition::Center);
                                  }});
}

}  // namespace kv
