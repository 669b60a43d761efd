/*
 * Uses the shared comment row with an offset of 0. Its editing setter rebuilds the comment block,
 * so the comments and collapse height must be filled in first.
 */
#include "Friends/AllBaskExhibitionCell.h"

namespace kv {

AllBaskExhibitionCell::AllBaskExhibitionCell(TableViewCellStyle style, std::string reuseIdentifier)
    : BaskCommentCell(style, std::move(reuseIdentifier), 0) {}

std::shared_ptr<AllBaskExhibitionCell> AllBaskExhibitionCell::fromNib() {
    return std::make_shared<AllBaskExhibitionCell>(TableViewCellStyle::Default, kReuseIdentifier);
}

void AllBaskExhibitionCell::setEditing(bool editing, bool animated) {
    setSelected(editing, animated);
    layoutComments();
}

}  // namespace kv
