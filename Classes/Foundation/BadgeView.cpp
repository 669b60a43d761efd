#include "Foundation/BadgeView.h"

#include "foundation/Format.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv::app {

std::shared_ptr<BadgeView> BadgeView::initWithFrame(const Rect& frame) {
    auto badge = std::make_shared<BadgeView>();
    badge->setFrame(frame);

    auto background = std::make_shared<ImageView>(Rect(0, 0, frame.size.width, frame.size.height));
    if (ImagePtr image = Image::named("message_bg.png"))
        background->setImage(image->resizable({0, 16.5, 0, 16.5}));
    background->setAutoresizingMask(Autoresizing::FlexibleSize);
    badge->addSubview(background);

    // The label is placed with the badge's own frame and centre, i.e. in the
    // superview's coordinates: a badge at the origin shows its number 2 points
    // right of and below its middle.
    auto label = std::make_shared<Label>(frame);
    label->setTextColor(Color::white());
    label->setFont(Font::system(14));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->setTag(kNumberTag);
    label->setCenter({badge->center().x + 2, badge->center().y + 2});
    label->setAutoresizingMask(Autoresizing::FlexibleSize);
    badge->addSubview(label);

    // Touches go straight to the next responder (the default responder chain
    // passes each phase on once; handing them on and then again "as usual"
    // would deliver every touch twice).
    badge->setUserInteractionEnabled(false);
    return badge;
}

BadgeView::~BadgeView() = default;

void BadgeView::setBadge(int badge) {
    if (auto label = std::dynamic_pointer_cast<Label>(viewWithTag(kNumberTag)))
        label->setText(kv::format("%d", badge));
}

}  // namespace kv::app
