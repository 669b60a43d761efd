/*
 * Builds a title view whose label carries a fixed tag, so that a holder of the view can find the
 * label again.
 */
#include "Foundation/navigationTitleView.h"

#include "ui/Label.h"

namespace kv {

std::shared_ptr<navigationTitleView> navigationTitleView::initWithViewTitle(const std::string& title) {
    auto view = std::make_shared<navigationTitleView>();
    view->setFrame({0, 0, 100, 20});
    auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
    label->setTag(kLabelTag);
    label->setText(title);
    view->addSubview(label);
    return view;
}

}  // namespace kv
