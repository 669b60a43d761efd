/*
 * Builds the whole screen at load from the title given to the constructor, as one label on a light
 * grey background.
 */
#include "Foundation/TitledViewController.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

TitledViewController::TitledViewController(std::string title) {
    setTitle(std::move(title));
}

void TitledViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& root = *view();
    root.setBackgroundColor(Color::white(239.0 / 255.0));
    const Rect bounds = root.bounds();
    // Half the label's height is taken off the middle: in a 600-high view it spans 280 to 320. The
    // flexible top and bottom margins keep it centred when the view is resized.
    titleLabel_ = std::make_shared<Label>(Rect{0, bounds.size.height / 2 - 20, bounds.size.width, 40});
    titleLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin |
                                     Autoresizing::FlexibleBottomMargin);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(Font::named("FZLTXHJW--GB1-0", 16));
    titleLabel_->setTextColor(Color::gray());
    titleLabel_->setText(title());
    root.addSubview(titleLabel_);
}

}  // namespace kv
