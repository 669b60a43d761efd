/*
 * Draws one comment row and works out how tall it must be. The constructor places the controls for
 * a short text; setCommentText then stores the raw text, hands its markup to the label and sizes
 * both cell and label, and layoutSubviews moves the buttons to the bottom of the resulting height.
 * Measuring and drawing both go through markupForComment, so the computed height fits what the
 * label shows. A reply tap is passed to the first linked screen that still exists.
 */
#include "Comments/ItemDetailCommentCell.h"

#include <algorithm>

#include "Comments/CommentPosting.h"
#include "Comments/EmotionsModule.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {

std::shared_ptr<ItemDetailCommentCell> ItemDetailCommentCell::fromNib() {
    return std::make_shared<ItemDetailCommentCell>();
}

ItemDetailCommentCell::ItemDetailCommentCell() : TableViewCell(TableViewCellStyle::Default, "ItemDetailCommentCell") {
    setFrame({0, 0, 320, kCellHeight});
    auto& content = *contentView();
    avatarView = std::make_shared<ImageView>(Rect{10, 10, 36, 36});
    // 18 is half of the 36-point side, which makes the picture a circle; the clipping below is
    // what cuts the image to it.
    avatarView->layer()->setCornerRadius(18);
    avatarView->setClipsToBounds(true);
    content.addSubview(avatarView);
    nickNameLabel = std::make_shared<Label>(Rect{56, 10, 150, 16});
    nickNameLabel->setFont(Font::system(14));
    content.addSubview(nickNameLabel);
    postTimeLabel = std::make_shared<Label>(Rect{210, 10, 100, 14});
    postTimeLabel->setFont(Font::system(11));
    postTimeLabel->setTextColor(Color::white(0.6));
    postTimeLabel->setTextAlignment(TextAlignment::Right);
    content.addSubview(postTimeLabel);
    commentLabel = std::make_shared<MarkupLabel>(Rect{56, kLabelTop, kLabelWidth, kLabelHeight});
    content.addSubview(commentLabel);
    replyCommentButton = std::make_shared<Button>(Rect{230, 44, 40, 22});
    replyCommentButton->setTitle("回复");
    replyCommentButton->setTitleColor(Color::white(0.6));
    replyCommentButton->titleLabel()->setFont(Font::system(12));
    // A raw pointer, because shared_from_this cannot work inside a constructor, and a strong
    // capture in the cell's own button would form a cycle.
    ItemDetailCommentCell* self = this;
    replyCommentButton->addTarget([self](Control&) { self->replyCommentButtonAction(); }, ControlEvents::TouchUpInside);
    content.addSubview(replyCommentButton);
    complaintButton = std::make_shared<Button>(Rect{272, 44, 40, 22});
    complaintButton->setTitle("举报");
    complaintButton->setTitleColor(Color::white(0.6));
    complaintButton->titleLabel()->setFont(Font::system(12));
    content.addSubview(complaintButton);
}

void ItemDetailCommentCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The buttons sit on the row's last line, whatever height the text gave it.
    const double bottom = contentView()->bounds().size.height;
    for (auto* button : {replyCommentButton.get(), complaintButton.get()}) {
        Rect f = button->frame();
        // With the minimum row of 70 this gives 70 - 22 - 4 = 44, the same y the constructor uses.
        f.origin.y = bottom - f.size.height - kButtonsMargin;
        button->setFrame(f);
    }
}

// Each emoticon of the panel is drawn as its picture (the same the panel
// shows), anything else is left as typed.
std::string ItemDetailCommentCell::textMarkup(const std::string& text) {
    // Escaping comes first so that the img tags added below are not escaped themselves.
    const std::string escaped = MarkupLabel::escape(text);
    const auto& faces = EmotionsModule::shareInstance().emotionLength();
    std::string out;
    std::size_t at = 0;
    while (at < escaped.size()) {
        const std::size_t open = escaped.find("[face", at);
        if (open == std::string::npos) break;
        const std::string token = escaped.substr(open, EmotionsModule::kTokenLength);
        if (faces.count(token) == 0) {
            // Not a known face: copy up to and including the bracket and search on from the next
            // character. For an unknown token at index 3, four characters are copied and the scan
            // resumes at 4, so progress is guaranteed.
            out += escaped.substr(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        // The picture's name is the token without its first and last character.
        out += escaped.substr(at, open - at) + "<img src='" + token.substr(1, token.size() - 2) + "'>";
        at = open + token.size();
    }
    // Also right when a face ends the text: at then equals the size and substr gives an empty
    // string.
    return out + escaped.substr(at);
}

std::string ItemDetailCommentCell::markupForComment(const std::string& content) {
    const auto parts = split(content, kReplyMarker);
    std::string prefix;
    std::string body = parts.empty() ? std::string() : parts.front();
    // Exactly two parts make a reply; the marker between them is not drawn.
    if (parts.size() == 2) {
        prefix = "<font size=14 color='#AAAAAA'>" + textMarkup(parts[0]) + "</font>";
        body = parts[1];
    }
    return prefix + "<font size=14 color='#333333'>" + textMarkup(body) + "</font>";
}

void ItemDetailCommentCell::setCommentText(const std::string& text) {
    commentText = text;
    commentLabel->setText(markupForComment(text));
    Rect f = frame();
    // A text drawn 60 high gives a row of 30 + 60 + 26 = 116 and a label of 60, ending at 90,
    // which is where the 22-point buttons start.
    f.size.height = cellHeightForComment(text);
    setFrame(f);
    Rect l = commentLabel->frame();
    l.size.height = std::max(kLabelHeight, drawnTextHeight(text));
    commentLabel->setFrame(l);
}

double ItemDetailCommentCell::drawnTextHeight(const std::string& content) {
    if (content.empty()) return 0;
    // A throwaway label with the row label's width, so lines wrap at the same places.
    auto measure = std::make_shared<MarkupLabel>(Rect{0, 0, kLabelWidth, kLabelHeight});
    measure->setText(markupForComment(content));
    return measure->optimumSize().height;
}

double ItemDetailCommentCell::cellHeightForComment(const std::string& content) const {
    if (content.empty()) return kCellHeight;
    // Measured as the label draws it (the grey reply prefix, the 14-point
    // markup, faces as pictures), with the reply and report buttons' band
    // below its last line, so a long text is neither cut nor under them.
    return std::max(kCellHeight, kLabelTop + drawnTextHeight(content) + kButtonsBand);
}

void ItemDetailCommentCell::replyCommentButtonAction() {
    for (auto* link : {&parentVC, &controlVC, &reqVC, &commentsVC, &wishCommentVC}) {
        // The lock keeps the screen alive during the call. Links that are unset or expired are
        // skipped, and with none left the tap does nothing.
        if (auto target = link->lock()) {
            target->replyCommentByCommentWithCell(*this);
            return;
        }
    }
}

}  // namespace kv
