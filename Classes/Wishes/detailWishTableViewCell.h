// The first row of the wish detail's comments: the wish's comment count and
// its praise count (a tap praises or takes the praise back) above the first
// comment, which it shows as the comment row does.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Comments/ItemDetailCommentCell.h"

namespace kv {

class WishTableListModel;

class detailWishTableViewCell : public ItemDetailCommentCell {
  public:
    static constexpr double kCountsHeight = 30;

    // A fresh cell as the layout file "detailWishTableViewCell" lays it out.
    static std::shared_ptr<detailWishTableViewCell> detailWishTableViewCellNib();
    detailWishTableViewCell();

    // Shows the counters and, with comments, the first comment's parts.
    // Until the comments have answered (`commentsKnown` false) the count
    // stays away: the record's lack of comments says nothing yet.
    void setItemModel(const std::shared_ptr<WishTableListModel>& record, bool commentsKnown = true);
    // The row height for a first comment of that text.
    double cellHeightForComment(const std::string& text, long row) const;
    void pressPariseClick();
    // The first comment's text: a reply prefix in grey before its reply, or
    // (without exactly one marker) the whole text, markers included.
    void setCommentText(const std::string& text);
    static std::string markupForComment(const std::string& text);
    static std::string praiseText(const WishTableListModel& record);

    std::shared_ptr<Label> conmenTotalLaber;
    std::shared_ptr<Label> conmenPariseLaber;
    std::shared_ptr<WishTableListModel> itemModel;
    std::function<void()> pariseBlock;
};

}  // namespace kv
