/*
 * Builds a theme row that cannot show a selection and whose single picture is created in the
 * constructor, ready for the caller to fill.
 */
#include "Foundation/bananThemeTableViewCell.h"

#include "ui/ImageView.h"

namespace kv {

std::shared_ptr<bananThemeTableViewCell> bananThemeTableViewCell::bananThemeTableViewCellNib(
    const std::string& reuseIdentifier) {
    return std::make_shared<bananThemeTableViewCell>(TableViewCellStyle::Default, reuseIdentifier);
}

bananThemeTableViewCell::bananThemeTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The row is 140 points; the picture keeps a small margin under it.
    banlanImageView = std::make_shared<ImageView>(Rect{0, 0, 320, 136});
    banlanImageView->setContentMode(ContentMode::ScaleAspectFill);
    // Aspect fill scales a picture until it covers the whole 320 x 136 area, so the excess would
    // show outside it without clipping.
    banlanImageView->setClipsToBounds(true);
    contentView()->addSubview(banlanImageView);
}

}  // namespace kv
