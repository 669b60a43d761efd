// The comment row of the item comment pages: avatar, name, time, the text as
// markup (a reply's prefix in grey, the text in dark grey), a reply button
// and a report button. Each screen links itself so the reply button reaches it.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MarkupLabel;
class ItemDetailCommentCell;

// What a screen offers the reply button.
class CommentReplyTarget {
  public:
    virtual ~CommentReplyTarget() = default;
    virtual void replyCommentByCommentWithCell(ItemDetailCommentCell& cell) = 0;
};

class ItemDetailCommentCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 70;
    static constexpr double kLabelHeight = 20;
    static constexpr double kLabelWidth = 250;
    static constexpr double kLabelTop = 30;
    // The reply and report buttons sit this far above the row's bottom, in a
    // band of the row below the text.
    static constexpr double kButtonsMargin = 4;
    static constexpr double kButtonsBand = 22 + kButtonsMargin;

    // A fresh cell, as the layout file "ItemDetailCommentCell" lays it out.
    static std::shared_ptr<ItemDetailCommentCell> fromNib();
    ItemDetailCommentCell();

    void setCommentText(const std::string& text);
    // The markup of a content: the reply prefix before "[^_^]" in grey, the rest
    // dark; the member's text is escaped.
    static std::string markupForComment(const std::string& content);
    // A member's text safe for markup, each emoticon of the panel as its picture.
    static std::string textMarkup(const std::string& text);
    // The row's height for a content: at least the layout's, else the text as drawn and the buttons' band.
    double cellHeightForComment(const std::string& content) const;
    // The height the comment label needs to draw a content whole.
    static double drawnTextHeight(const std::string& content);
    void replyCommentButtonAction();
    void layoutSubviews() override;

    std::shared_ptr<ImageView> avatarView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<MarkupLabel> commentLabel;
    std::shared_ptr<Label> postTimeLabel;
    std::shared_ptr<Button> replyCommentButton;
    std::shared_ptr<Button> complaintButton;
    // Links to the showing screen, tried in this order.
    std::weak_ptr<CommentReplyTarget> parentVC, controlVC, reqVC, commentsVC, wishCommentVC;
    std::string commentText;
    long row = 0;
};

}  // namespace kv
