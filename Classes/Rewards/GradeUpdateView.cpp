#include "Rewards/GradeUpdateView.h"

#include "foundation/Singleton.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Window.h"

namespace kv {

std::shared_ptr<GradeUpdateView> GradeUpdateView::sharedInstance() {
    return SharedInstance<GradeUpdateView>::get();
}

void GradeUpdateView::updataGrade() {
    if (overlay_ && overlay_->superview()) return;
    auto window = Application::shared()->keyWindow();
    if (!window) return;
    const Rect bounds = window->bounds();
    overlay_ = std::make_shared<View>(bounds);
    overlay_->setBackgroundColor(Color(0.25, 0.25, 0.25, 0.7));
    // The banner's place; its content comes with the rewards subsystem.
    auto banner = std::make_shared<View>(Rect{20, bounds.size.height / 2 - 40, bounds.size.width - 40, 80});
    banner->setBackgroundColor(Color::white());
    overlay_->addSubview(banner);
    window->addSubview(overlay_);
}

void GradeUpdateView::viewHide() {
    if (overlay_) overlay_->removeFromSuperview();
    overlay_.reset();
}

std::shared_ptr<View> GradeUpdateView::overlay() const {
    return overlay_;
}

}  // namespace kv
