/*
 * Lays out two kinds of friend-circle rows in code. The post row leaves its comments to its base
 * class and lays them out again when editing changes; the detail row builds its labels once, in
 * the constructor, at positions that depend on its variant.
 */
#include "Friends/FriendFeedinfoCell.h"

#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
}  // namespace

FriendFeedinfoCell::FriendFeedinfoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : BaskCommentCell(style, std::move(reuseIdentifier), -1) {}

void FriendFeedinfoCell::setEditing(bool editing, bool animated) {
    // Names TableViewCell directly, so a setEditing in BaskCommentCell would be passed over.
    TableViewCell::setEditing(editing, animated);
    layoutComments();
}

detailCircleTableViewCell::detailCircleTableViewCell(Variant variant, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)), variant_(variant) {
    auto label = [this](const Rect& frame, double size, const Color& color) {
        auto l = std::make_shared<Label>(frame);
        l->setFont(Font::named(kFontName, size));
        l->setTextColor(color);
        contentView()->addSubview(l);
        return l;
    };
    if (variant == Variant::Comment) {
        trueNameLaber = label({15, 4, 80, 18}, 13, Color::rgb(134, 168, 41));
        cellCommentLaber = label({95, 4, 210, 18}, 13, Color::rgb(51, 51, 51));
        // This label and the next share one frame, so text in both would overlap unless one is
        // moved.
        firstCellCommentLaber = label({15, 22, 290, 16}, 12, Color::gray());
        otherCellCommentLaber = label({15, 22, 290, 16}, 12, Color::gray());
        // A comment row leaves both image views null; check variant() before using them.
        return;
    }
    // The praise row: the strip on top, then the first comment under it.
    pariseImageViewIcon = std::make_shared<ImageView>(Rect{15, 12, 16, 16});
    pariseImageViewIcon->setImage(Image::named("friend_feed_praised"));
    cellPariseImageView = std::make_shared<ImageView>(Rect{40, 5, 265, 30});
    contentView()->addSubview(cellPariseImageView);
    contentView()->addSubview(pariseImageViewIcon);
    // The labels sit 36 points lower than in a comment row (4 becomes 40), clear of the strip that
    // ends at 35.
    trueNameLaber = label({15, 40, 80, 18}, 13, Color::rgb(134, 168, 41));
    cellCommentLaber = label({95, 40, 210, 18}, 13, Color::rgb(51, 51, 51));
    firstCellCommentLaber = label({15, 58, 290, 16}, 12, Color::gray());
    otherCellCommentLaber = label({15, 58, 290, 16}, 12, Color::gray());
}

}  // namespace kv
