/*
 * Toggles a share panel over a host view, using isShowView to know which way to go. The first
 * showing builds the panel, and later ones reuse it: hiding merely slides it above the host's top
 * edge. The tap strip is the opposite, made for each showing and dropped by disappear, which both
 * the toggle and a tap on the strip reach.
 */
#include "Shell/SharePackage.h"

#include "Shell/ShareView.h"
#include "foundation/Dispatch.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

// The two frames differ only in y. Hidden, the bottom edge lies at -120 + 100 = -20, so the panel
// is 20 points clear of the host's top.
const Rect kHiddenFrame{13, -120, 294, 100};
const Rect kShownFrame{13, 0, 294, 100};

}  // namespace

SharePackage::SharePackage(std::string title, std::string content, ImagePtr image, std::string url)
    : shareTitle(std::move(title)),
      shareContent(std::move(content)),
      shareImg(std::move(image)),
      shareUrl(std::move(url)) {}

std::shared_ptr<SharePackage> SharePackage::initWithTitle(std::string title, std::string content, ImagePtr image,
                                                          std::string url) {
    return std::make_shared<SharePackage>(std::move(title), std::move(content), std::move(image),
                                          std::move(url));
}

// The strip's action holds a plain pointer to this package, so the strip must leave the host with
// it.
SharePackage::~SharePackage() {
    if (control) control->removeFromSuperview();
    if (shareView) shareView->removeFromSuperview();
}

std::shared_ptr<ShareView> SharePackage::ShareViewNib() {
    auto panel = std::make_shared<ShareView>();
    panel->setFrame(kHiddenFrame);
    // A one-pixel image stretched over the panel gives the dark backing. It goes in at index 0,
    // behind the buttons and captions that the ShareView constructor has already added.
    panel->bgImg = std::make_shared<ImageView>(Image::withColor(Color(0, 0, 0, 0.75), {1, 1}));
    panel->bgImg->setFrame({0, 0, kHiddenFrame.width(), kHiddenFrame.height()});
    panel->bgImg->setUserInteractionEnabled(false);
    panel->insertSubview(panel->bgImg, 0);
    // The bar's own captions are the panel's.
    panel->sinaWeiboLabel = panel->sinaWeiBoTitlLeabel;
    // These are second pointers to the same labels, which is how setDataWithTitle comes to
    // recolour the bar's captions.
    panel->weixiAcrossLabel = panel->weixiFriendTitlLeabel;
    panel->weixiFriendLabel = panel->weixintitlLeabel;
    return panel;
}

void SharePackage::shareInfoForView(View& host) {
    isShowView = !isShowView;
    if (!isShowView) {
        disappear();
        return;
    }
    if (!control) {
        control = std::make_shared<Control>(Rect{0, 0, 320, 90});
        control->setBackgroundColor(Color::clear());
        auto* self = this;  // the package owns the control, so it outlives every tap
        control->addTarget([self](Control&) { self->disappear(); }, ControlEvents::TouchUpInside);
        host.addSubview(control);
    }
    if (!shareView) {
        shareView = ShareViewNib();
        // The texts, image and address are handed over once, when the panel is made; changing the
        // package's fields afterwards doesn't reach an existing panel. The final false keeps the
        // background visible and the captions white.
        shareView->setDataWithTitle(shareTitle, shareContent, shareImg, shareUrl, false);
        shareView->setFrame(kHiddenFrame);
        host.addSubview(shareView);
    }
    // To the front, above anything the host added since.
    if (shareView->superview() == &host) {
        auto panelView = shareView;
        // On a later showing the strip has just been added on top of the kept panel. Without this
        // move it would cover the buttons and turn their taps into a dismissal.
        panelView->removeFromSuperview();
        host.addSubview(panelView);
    }
    std::weak_ptr<ShareView> panel = shareView;
    View::animate(kSlideSeconds, [panel] {
        if (auto view = panel.lock()) view->setFrame(kShownFrame);
    });
}

void SharePackage::disappear() {
    // Set here as well as in the toggle, because a tap on the strip comes straight to this method;
    // the next shareInfoForView must then show the panel.
    isShowView = false;
    if (shareView) {
        std::weak_ptr<ShareView> panel = shareView;
        View::animate(kSlideSeconds, [panel] {
            if (auto view = panel.lock()) view->setFrame(kHiddenFrame);
        });
    }
    if (control) {
        // The strip may be the one being tapped: it leaves the host now and
        // is released on the next turn, after its action has returned.
        auto strip = std::move(control);
        control = nullptr;
        strip->removeFromSuperview();
        dispatch::main([strip] {});
    }
}

}  // namespace kv
