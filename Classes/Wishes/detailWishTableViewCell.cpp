/*
 * Puts a band with the comment and praise counts above an ordinary comment cell: the inherited
 * views move down by kCountsHeight, and the heights it reports grow by the same amount. The owner
 * passes the record to setItemModel, then fills in the comment with setCommentText, and hears of
 * praise taps through pariseBlock.
 */
#include "Wishes/detailWishTableViewCell.h"

#include "Comments/CommentPosting.h"
#include "Wishes/WishTableListModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

std::shared_ptr<detailWishTableViewCell> detailWishTableViewCell::detailWishTableViewCellNib() {
    return std::make_shared<detailWishTableViewCell>();
}

detailWishTableViewCell::detailWishTableViewCell() {
    // The counters take the top of the row; the comment sits below them.
    for (const auto& view : contentView()->subviews()) {
        // The base constructor has already placed the comment's views. They are moved before the
        // counters are added, or the counters would move down with them.
        Rect f = view->frame();
        f.origin.y += kCountsHeight;
        view->setFrame(f);
    }
    Rect f = frame();
    f.size.height += kCountsHeight;
    setFrame(f);
    conmenTotalLaber = std::make_shared<Label>(Rect{10, 5, 150, 20});
    conmenTotalLaber->setFont(Font::system(13));
    conmenTotalLaber->setTextColor(Color::rgb(102, 102, 102));
    contentView()->addSubview(conmenTotalLaber);
    conmenPariseLaber = std::make_shared<Label>(Rect{200, 5, 110, 20});
    conmenPariseLaber->setFont(Font::system(13));
    conmenPariseLaber->setTextColor(Color::rgb(232, 58, 22));
    conmenPariseLaber->setTextAlignment(TextAlignment::Right);
    conmenPariseLaber->setUserInteractionEnabled(true);
    // No shared pointer to the cell exists inside its constructor, so the action holds a plain
    // one.
    detailWishTableViewCell* self = this;
    conmenPariseLaber->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) { self->pressPariseClick(); }));
    contentView()->addSubview(conmenPariseLaber);
    avatarView->layer()->setCornerRadius(avatarView->frame().size.width / 2);
    avatarView->setClipsToBounds(true);
    nickNameLabel->setTextColor(Color::rgb(51, 51, 51));
    postTimeLabel->setTextColor(Color::rgb(150, 150, 150));
    replyCommentButton->setTitleColor(Color::rgb(120, 120, 120));
    complaintButton->setTitleColor(Color::rgb(120, 120, 120));
}

// With a count of "5" this gives "已赞:(5)" once praised and "赞:(5)" before.
std::string detailWishTableViewCell::praiseText(const WishTableListModel& record) {
    return (record.isPraised() ? "已赞:(" : "赞:(") + record.praiseNum + ")";
}

void detailWishTableViewCell::setItemModel(const std::shared_ptr<WishTableListModel>& record,
                                           bool commentsKnown) {
    // The same record object is skipped even if its fields have changed, so showing a new count
    // takes a fresh cell, as the controller builds for this row.
    if (!record || record == itemModel) return;
    itemModel = record;
    // A missing list counts as empty: the comment's parts are then hidden and only the counters
    // can remain.
    const bool hasComments = record->comments.isArray() && !record->comments.asArray().empty();
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{avatarView, nickNameLabel, postTimeLabel,
                                                                          commentLabel, replyCommentButton})
        view->setHidden(!hasComments);
    complaintButton->setHidden(!hasComments);
    avatarView->setUserInteractionEnabled(hasComments);
    conmenTotalLaber->setText(hasComments ? "评论:" + record->commentNum : "评论: 0");
    conmenTotalLaber->setHidden(!hasComments && !commentsKnown);
    conmenPariseLaber->setText(praiseText(*record));
    // A wish whose detail has not come knows no praise count: no "赞:()".
    conmenPariseLaber->setHidden(record->praiseNum.empty());
}

double detailWishTableViewCell::cellHeightForComment(const std::string& text, long) const {
    return ItemDetailCommentCell::cellHeightForComment(text) + kCountsHeight;
}

// Exactly one marker splits the text into two parts and leaves the markup to the base. No marker
// gives one part and two markers give three; both are shown whole in one colour.
std::string detailWishTableViewCell::markupForComment(const std::string& text) {
    if (split(text, kReplyMarker).size() == 2) return ItemDetailCommentCell::markupForComment(text);
    return "<font size=14 color='#333333'>" + ItemDetailCommentCell::textMarkup(text) + "</font>";
}

// The base call comes first, because it could otherwise overwrite the markup set here.
void detailWishTableViewCell::setCommentText(const std::string& text) {
    ItemDetailCommentCell::setCommentText(text);
    commentLabel->setText(markupForComment(text));
}

void detailWishTableViewCell::pressPariseClick() {
    if (pariseBlock) pariseBlock();
}

}  // namespace kv
