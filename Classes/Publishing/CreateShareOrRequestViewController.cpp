/*
 * Swaps three publishing forms inside one container, keyed by a kind from 0 to 2. That number is
 * shared by formOfKind, kKindTitles, the popover rows and kPopoverMessages, so their orders must
 * agree. A tap on the arrow runs changeOpenStatus, which opens the list after a short delay; a
 * choice comes back through popoverViewDidSelectItemAtIndex to typeCtrValueChanged, and
 * popoverViewDidDismiss turns the arrow back. loadView must have made inputLabel before a form is
 * shown, because the swap writes the title into it.
 */
#include "Publishing/CreateShareOrRequestViewController.h"

#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"

namespace kv {

namespace {
constexpr const char* kKindTitles[] = {"发布分享", "发布求助", "晒分享"};
constexpr const char* kPopoverMessages[] = {"Definitely!", "Kind of", "Nope"};
}  // namespace

// Built on first use and sized to this screen's bounds once. Asking for the form's view here loads
// it, so its viewDidLoad runs before it has a parent.
const std::shared_ptr<CreateShareViewController>& CreateShareOrRequestViewController::createShareVC() {
    if (!createShareVC_) {
        createShareVC_ = CreateShareViewController::init();
        createShareVC_->view()->setFrame(view()->bounds());
    }
    return createShareVC_;
}

const std::shared_ptr<CreateRequestViewController>& CreateShareOrRequestViewController::createRequestVC() {
    if (!createRequestVC_) {
        createRequestVC_ = CreateRequestViewController::init();
        createRequestVC_->view()->setFrame(view()->bounds());
    }
    return createRequestVC_;
}

const std::shared_ptr<CreateBaskViewController>& CreateShareOrRequestViewController::createBaskVC() {
    if (!createBaskVC_) {
        createBaskVC_ = std::make_shared<CreateBaskViewController>();
        // Set before the view is asked for, so the flag is in place when the form loads.
        createBaskVC_->isChoosePush = true;
        createBaskVC_->view()->setFrame(view()->bounds());
    }
    return createBaskVC_;
}

void CreateShareOrRequestViewController::loadView() {
    ViewController::loadView();
    auto titleView = std::make_shared<View>(Rect{100, 0, 110, 30});
    titleView->setBackgroundColor(Color::clear());
    inputLabel = std::make_shared<Label>(Rect{0, 0, 80, 30});
    inputLabel->setTextAlignment(TextAlignment::Center);
    inputLabel->setBackgroundColor(Color::clear());
    inputLabel->setTextColor(Color::white());
    inputLabel->setText("分享");
    titleButton = std::make_shared<Button>(Rect{80, 0, 30, 30});
    titleButton->setImage(Image::named("share_up"));
    titleButton->addTarget(weakCall(*this, &CreateShareOrRequestViewController::changeOpenStatus),
                           ControlEvents::TouchUpInside);
    titleView->addSubview(inputLabel);
    titleView->addSubview(titleButton);
    navigationItem()->setTitleView(titleView);
}

void CreateShareOrRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    UIViewDraw::setBackGroundViewGlobal(*view());
    // Shows the first form, so typeCtr has to be set before the view loads. With 0 the title
    // changes from "分享" to "发布分享".
    typeCtrValueChanged(typeCtr);
}

// An unknown kind gives null, on which typeCtrValueChanged does nothing.
std::shared_ptr<ViewController> CreateShareOrRequestViewController::formOfKind(int kind) {
    switch (kind) {
        case 0:
            return createShareVC();
        case 1:
            return createRequestVC();
        case 2:
            return createBaskVC();
        default:
            return nullptr;
    }
}

// typeCtrValueChanged takes the other forms out before it adds one, so the first child found is
// the form on screen.
std::shared_ptr<ViewController> CreateShareOrRequestViewController::shownForm() const {
    for (const auto& child : childViewControllers())
        if (child) return child;
    return nullptr;
}

void CreateShareOrRequestViewController::typeCtrValueChanged(int kind) {
    auto form = formOfKind(kind);
    if (!form) return;
    // The other forms go before the new one comes in. formOfKind builds a form that is still
    // missing, so the first call creates all three.
    for (int other = 0; other < 3; ++other) {
        if (other == kind) continue;
        auto child = formOfKind(other);
        if (child->parentViewController() == this) {
            // The child is told while it still has its parent, then loses its view and last its
            // parent link.
            child->willMoveToParentViewController(nullptr);
            child->view()->removeFromSuperview();
            child->removeFromParentViewController();
        }
    }
    // Choosing the kind already shown ends here, with no second fade.
    if (form->parentViewController() == this) return;
    // The incoming form fades in.
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 0.2;
    view()->addSubview(form->view());
    addChildViewController(form);
    form->didMoveToParentViewController(this);
    inputLabel->setText(kKindTitles[kind]);
    form->view()->layer()->addAnimation(fade, "showMap");
}

void CreateShareOrRequestViewController::changeOpenStatus() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The arrow turns at once and the flag follows 0.01 seconds later; the weak pointer skips the
    // change if the screen is gone by then.
    if (isOpened) {
        titleButton->setImage(Image::named("share_up"));
        RunLoop::main().performAfter(0.01, [weak] {
            if (auto self = std::dynamic_pointer_cast<CreateShareOrRequestViewController>(weak.lock()))
                self->isOpened = false;
        });
    } else {
        titleButton->setImage(Image::named("share_down"));
        RunLoop::main().performAfter(0.01, [weak] {
            auto self = std::dynamic_pointer_cast<CreateShareOrRequestViewController>(weak.lock());
            if (!self) return;
            self->selectCreateType();
            self->isOpened = true;
        });
    }
}

void CreateShareOrRequestViewController::selectCreateType() {
    std::vector<std::shared_ptr<View>> rows;
    for (const char* title : kKindTitles) {
        auto label = std::make_shared<Label>(Rect{0, 0, 110, 25});
        label->setText(title);
        label->setTextColor(Color::white());
        label->setTextAlignment(TextAlignment::Center);
        label->layer()->setShadowOpacity(1);
        label->layer()->setShadowOffset({0, 0.5});
        label->layer()->setCornerRadius(3);
        // Marks the current kind by comparing titles, which works because typeCtrValueChanged
        // writes these same strings into inputLabel.
        label->setBackgroundColor(inputLabel->text() == title ? Color(0.329, 0.341, 0.353, 1)
                                                              : Color::rgb(65, 64, 66));
        rows.push_back(label);
    }
    PopoverView::showAtPoint({160, -12}, *view(), rows, this);
}

void CreateShareOrRequestViewController::popoverViewDidSelectItemAtIndex(PopoverView& popover, long index) {
    // Protects the message table as well as the kind: an index outside 0 to 2 changes neither the
    // list nor the form.
    if (index < 0 || index > 2) return;
    popover.showImage(Image::named("share_showPop"), kPopoverMessages[index]);
    std::weak_ptr<PopoverView> weakPopover = std::static_pointer_cast<PopoverView>(popover.shared_from_this());
    // Posted to the run loop, so the popover is not dismissed from inside its own callback.
    RunLoop::main().post([weakPopover] {
        if (auto shown = weakPopover.lock()) shown->dismiss();
    });
    typeCtrValueChanged(static_cast<int>(index));
}

void CreateShareOrRequestViewController::popoverViewDidDismiss(PopoverView&) {
    // Without this check a dismissal with the arrow already turned back would open the list again.
    if (isOpened) changeOpenStatus();
}

}  // namespace kv
