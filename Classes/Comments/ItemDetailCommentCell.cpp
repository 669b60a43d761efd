#include "Comments/ItemDetailCommentCell.h"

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
    commentLabel = std::make_shared<MarkupLabel>(Rect{56, 30, kLabelWidth, kLabelHeight});
    content.addSubview(commentLabel);
    replyCommentButton = std::make_shared<Button>(Rect{230, 44, 40, 22});
    replyCommentButton->setTitle("回复");
    replyCommentButton->setTitleColor(Color::white(0.6));
    replyCommentButton->titleLabel()->setFont(Font::system(12));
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
        f.origin.y = bottom - f.size.height - 4;
        button->setFrame(f);
    }
}

namespace {

// Member text safe for markup, each emoticon of the panel drawn as its picture
// (the same the panel shows), anything else left as typed.
std::string commentMarkupText(const std::string& text) {
    const std::string escaped = MarkupLabel::escape(text);
    const auto& faces = EmotionsModule::shareInstance().emotionLength();
    std::string out;
    std::size_t at = 0;
    while (at < escaped.size()) {
        const std::size_t open = escaped.find("[face", at);
        if (open == std::string::npos) break;
        const std::string token = escaped.substr(open, EmotionsModule::kTokenLength);
        if (faces.count(token) == 0) {
            out += escaped.substr(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out += escaped.substr(at, open - at) + "<img src='" + token.substr(1, token.size() - 2) + "'>";
        at = open + token.size();
    }
    return out + escaped.substr(at);
}

}  // namespace

std::string ItemDetailCommentCell::markupForComment(const std::string& content) {
    const auto parts = split(content, kReplyMarker);
    std::string prefix;
    std::string body = parts.empty() ? std::string() : parts.front();
    if (parts.size() == 2) {
        prefix = "<font size=14 color='#AAAAAA'>" + commentMarkupText(parts[0]) + "</font>";
        body = parts[1];
    }
    return prefix + "<font size=14 color='#333333'>" + commentMarkupText(body) + "</font>";
}

void ItemDetailCommentCell::setCommentText(const std::string& text) {
    commentText = text;
    commentLabel->setText(markupForComment(text));
    const double height = cellHeightForComment(text);
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
    Rect l = commentLabel->frame();
    l.size.height = height - kCellHeight + kLabelHeight;
    commentLabel->setFrame(l);
}

double ItemDetailCommentCell::cellHeightForComment(const std::string& content) const {
    if (content.empty()) return kCellHeight;
    auto measure = std::make_shared<Label>(Rect{0, 0, kLabelWidth, kLabelHeight});
    measure->setNumberOfLines(0);
    measure->setFont(Font::system(15));
    measure->setText(content);
    const double fitting = measure->sizeThatFits({kLabelWidth, 10000}).height;
    return kCellHeight + fitting - kLabelHeight;
}

void ItemDetailCommentCell::replyCommentButtonAction() {
    for (auto* link : {&parentVC, &controlVC, &reqVC, &commentsVC, &wishCommentVC}) {
        if (auto target = link->lock()) {
            target->replyCommentByCommentWithCell(*this);
            return;
        }
    }
}

}  // namespace kv
