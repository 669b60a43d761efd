/*
 * Gives the key a fixed size and splits its content in two: the setFrame override pins the size
 * whatever frame a caller passes, and the two rect overrides place icon and title. The constructor
 * sets the look once; setIcon supplies the pictures.
 */
#include "Foundation/ExterKeyBoardItem.h"

#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

ExterKeyBoardItem::ExterKeyBoardItem(std::string title, const Rect& frame) {
    // Inside the constructor this already calls the class's own override, so only the origin of
    // the given frame counts.
    setFrame(frame);
    setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    setTitle(std::move(title));
    titleLabel()->setFont(Font::system(14));
    titleLabel()->setTextAlignment(TextAlignment::Center);
    setTitleColor(Color::white(), ControlState::Disabled);
    setTitleColor(Color::gray(), ControlState::Normal);
    imageView()->setContentMode(ContentMode::Center);
}

std::shared_ptr<ExterKeyBoardItem> ExterKeyBoardItem::initWithItemName(std::string title, const Rect& frame) {
    return std::make_shared<ExterKeyBoardItem>(std::move(title), frame);
}

void ExterKeyBoardItem::setIcon(const std::string& icon, const std::string& selectedIcon) {
    setImage(Image::named(icon), ControlState::Normal);
    setImage(Image::named(selectedIcon), ControlState::Selected);
}

void ExterKeyBoardItem::setFrame(const Rect& frame) {
    Button::setFrame(Rect(frame.origin, kSize));
}

Rect ExterKeyBoardItem::imageRectForContentRect(const Rect& contentRect) const {
    return Rect(0, 0, contentRect.size.width, contentRect.size.height / 2);
}

Rect ExterKeyBoardItem::titleRectForContentRect(const Rect& contentRect) const {
    const double h = contentRect.size.height;
    // With h = 80 the title takes y 40 to 80, directly below the icon's 0 to 40.
    return Rect(0, h - h / 2, contentRect.size.width, h / 2);
}

}  // namespace kv
