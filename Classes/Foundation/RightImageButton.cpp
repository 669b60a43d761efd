/*
 * Rebuilds the button's added title and arrow on each call: earlier labels and image views go
 * first, then the new label is placed, the frame fitted, and the arrow set where the label ends.
 */
#include "Foundation/RightImageButton.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

void RightImageButton::setTitle(const std::string& title, bool containImage, Size isSize) {
    // The button's own title label and image view are not among the added ones.
    std::vector<std::shared_ptr<View>> stale;
    // Matched by type, not by tag, so any other added Label or ImageView goes too. Removal waits
    // until this walk over the subviews has ended.
    for (const auto& sub : subviews()) {
        if (sub == titleLabel() || sub == imageView()) continue;
        if (dynamic_cast<Label*>(sub.get()) || dynamic_cast<ImageView*>(sub.get())) stale.push_back(sub);
    }
    for (const auto& sub : stale) sub->removeFromSuperview();

    auto label = std::make_shared<Label>(Rect(5, 10, isSize.width + 5, isSize.height));
    label->setTag(kLabelTag);
    label->setText(title);
    label->setTextAlignment(TextAlignment::Left);
    label->setFont(Font::named("FZLTXHJW--GB1-0", 13));
    label->setTextColor(Color::rgb(232, 58, 22));
    addSubview(label);

    Rect f = frame();
    f.size.width = (containImage ? 30 : 20) + isSize.width;
    setFrame(f);

    auto arrow = std::make_shared<ImageView>(Image::named("supplyPersonNext"));
    arrow->setTag(kArrowTag);
    Rect a = arrow->frame();
    // With isSize.width 60 the label spans 5 to 70 and the arrow starts at 70.
    a.origin = {label->frame().origin.x + label->frame().size.width, 12};
    arrow->setFrame(a);
    addSubview(arrow);
}

}  // namespace kv
