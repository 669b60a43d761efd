/*
 * Builds a menu row in code at fixed positions, under the single reuse identifier kIdentifier;
 * fromNib loads no nib but returns a freshly constructed cell.
 */
#include "Personal/MyHomeViewControllerCell.h"

#include "Personal/PersonalLook.h"
#include "ui/BadgeView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

std::shared_ptr<MyHomeViewControllerCell> MyHomeViewControllerCell::fromNib() {
    return std::make_shared<MyHomeViewControllerCell>();
}

MyHomeViewControllerCell::MyHomeViewControllerCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {
    setBackgroundColor(personal::pageBackground());
    auto& content = *contentView();
    myHomePageImageView = std::make_shared<ImageView>(Rect{14, 9, 22, 22});
    content.addSubview(myHomePageImageView);
    shareTypeLbl = personal::addLabel(content, {45, 10, 180, 20}, 15, Color::black());
    codeYQ = personal::addLabel(content, {170, 10, 110, 20}, 13, Color::rgb(155, 155, 155));
    // The code's frame, 170 to 280, overlaps the title's, 45 to 225; right alignment keeps a short
    // code clear of the title.
    codeYQ->setTextAlignment(TextAlignment::Right);
    badge = BadgeView::make(content, BadgeAlignment::CenterRight);
    badge->setBadgePositionAdjustment({-40, 0});
}

}  // namespace kv
