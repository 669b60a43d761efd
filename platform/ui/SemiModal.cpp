/*
 * Slides a sheet up over the topmost controller of a parent chain and takes it down again. Both
 * ways of presenting end in one helper, which finds that controller, covers its view with a
 * snapshot and a tap button, and files a record under it in a shared table. Dismissal finds the
 * record by the same key, slides the sheet back and erases the record when the animation
 * completes, so a second sheet is refused until then. A presented controller has its appearance
 * transition begun before each animation and ended in the completion.
 */
#include "ui/SemiModal.h"

#include <map>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "ui/ViewController.h"

namespace kv {

namespace {

// The links are weak, so a record keeps no view or controller alive; an expired cover marks the
// record as dead.
struct Presentation {
    std::weak_ptr<View> cover;  // the pushed-back picture of the screen and the tap catcher
    std::weak_ptr<View> sheet;
    std::weak_ptr<ImageView> picture;
    std::weak_ptr<ViewController> controller;
    SemiModalOptions options;
    // Set by the first dismiss, so that a later one does not start a second slide.
    bool closing = false;
};

// Keyed by the top of the presenter's parent chain.
struct Presentations {
    std::map<const ViewController*, Presentation> shown;
};

// Entries whose screen has gone (its view took the cover with it) are dropped.
std::shared_ptr<Presentations> presentations() {
    auto all = SharedInstance<Presentations>::get();
    // Without this, a leftover record would make present() refuse a new sheet under the same key.
    std::erase_if(all->shown, [](const auto& entry) { return entry.second.cover.expired(); });
    return all;
}

// A presenter with no parent is its own top. A page inside a navigation controller inside a tab
// controller resolves to the tab controller, so all three share one record.
ViewController& chainTop(ViewController& presenter) {
    ViewController* top = &presenter;
    while (top->parentViewController()) top = top->parentViewController();
    return *top;
}

// Every refusal comes before the first change to the view tree. A false return also means that the
// completion is dropped without being run.
bool present(ViewController& presenter, std::shared_ptr<View> sheet,
             std::shared_ptr<ViewController> controller, const SemiModalOptions& options,
             std::function<void()> completion) {
    ViewController& target = chainTop(presenter);
    std::shared_ptr<Presentations> all = presentations();
    if (all->shown.count(&target) || !sheet) return false;
    std::shared_ptr<View> host = target.viewIfLoaded();
    if (!host || !host->window()) return false;

    const Rect area = host->bounds();
    // The screen behind becomes a picture that is pushed back.
    auto cover = std::make_shared<View>(area);
    cover->setBackgroundColor(Color::black());
    // Taken before the cover is added, so the picture shows the screen without the cover or the
    // sheet.
    auto picture = std::make_shared<ImageView>(snapshot(*host));
    picture->setFrame(Rect(Point{}, area.size));
    cover->addSubview(picture);
    // Lies over the whole picture but below the sheet, which is added to the host later.
    auto catcher = std::make_shared<Button>(Rect(Point{}, area.size), ButtonType::Custom);
    ViewController* key = &target;
    catcher->addTarget(
        [key, disable = options.disableCancel](Control&) {
            if (disable) return;
            auto all = presentations();
            // The tap handler holds a bare pointer, which it dereferences only while a record is
            // still filed under it.
            if (all->shown.count(key)) SemiModal::dismiss(*key);
        },
        ControlEvents::TouchUpInside);
    cover->addSubview(catcher);
    host->addSubview(cover);

    if (controller) {
        target.addChildViewController(controller);
        controller->beginAppearanceTransition(true, true);
    }
    // The sheet takes the host's width and keeps its own height. In a 320 x 568 host a sheet 200
    // high rests at y 368 and starts at y 568, just below the edge.
    const Size size{area.width(), sheet->frame().height()};
    const Rect up(area.minX(), area.maxY() - size.height, size.width, size.height);
    sheet->setFrame(up.offsetBy(0, size.height));
    sheet->layer()->setShadowColor(Color::black());
    sheet->layer()->setShadowOpacity(options.shadowOpacity);
    // The negative offset throws the shadow upwards, onto the picture above the sheet's edge.
    sheet->layer()->setShadowOffset(Size{0, -2});
    sheet->layer()->setShadowRadius(5);
    host->addSubview(sheet);

    Presentation p;
    p.cover = cover;
    p.sheet = sheet;
    p.picture = picture;
    p.controller = controller;
    p.options = options;
    // Filed before the animation starts, so dismiss() finds the sheet even while it is rising.
    all->shown[&target] = p;

    View::animate(
        options.animationDuration,
        [sheet, picture, up, options] {
            sheet->setFrame(up);
            if (options.pushParentBack) {
                picture->setTransform(AffineTransform::scale(options.parentScale, options.parentScale));
                picture->setAlpha(options.parentAlpha);
            }
        },
        [controller, key, completion = std::move(completion)](bool) {
            if (controller) {
                controller->endAppearanceTransition();
                controller->didMoveToParentViewController(const_cast<ViewController*>(key));
            }
            if (completion) completion();
        });
    return true;
}

}  // namespace

bool SemiModal::presentView(ViewController& presenter, std::shared_ptr<View> view,
                            const SemiModalOptions& options, std::function<void()> completion) {
    return present(presenter, std::move(view), nullptr, options, std::move(completion));
}

bool SemiModal::presentViewController(ViewController& presenter, std::shared_ptr<ViewController> controller,
                                      const SemiModalOptions& options, std::function<void()> completion) {
    // Refused here because the helper takes a null controller to mean a plain view.
    if (!controller) return false;
    std::shared_ptr<View> view = controller->view();
    return present(presenter, view, controller, options, std::move(completion));
}

void SemiModal::dismiss(ViewController& presenter, std::function<void()> completion) {
    ViewController& target = chainTop(presenter);
    std::shared_ptr<Presentations> all = presentations();
    auto it = all->shown.find(&target);
    if (it == all->shown.end() || it->second.closing) {
        if (completion) completion();
        return;
    }
    Presentation& p = it->second;
    // Set before the controller is told anything, so a dismiss made from one of its callbacks
    // takes the early return above.
    p.closing = true;
    // The strong pointers are captured by the animation blocks and keep these objects alive until
    // the slide ends; each may be null.
    std::shared_ptr<View> sheet = p.sheet.lock();
    std::shared_ptr<View> cover = p.cover.lock();
    std::shared_ptr<ImageView> picture = p.picture.lock();
    std::shared_ptr<ViewController> controller = p.controller.lock();
    if (controller) {
        controller->willMoveToParentViewController(nullptr);
        controller->beginAppearanceTransition(false, true);
    }
    const ViewController* key = &target;
    View::animate(
        p.options.animationDuration,
        [sheet, picture] {
            if (sheet) sheet->setFrame(sheet->frame().offsetBy(0, sheet->frame().height()));
            if (picture) {
                picture->setTransform(AffineTransform::identity());
                picture->setAlpha(1);
            }
        },
        [sheet, cover, controller, key, completion = std::move(completion)](bool) {
            if (sheet) sheet->removeFromSuperview();
            if (cover) cover->removeFromSuperview();
            if (controller) {
                controller->endAppearanceTransition();
                controller->removeFromParentViewController();
            }
            // Erased by key, since the table may have changed during the slide, and before the
            // completion runs, so that the completion can present another sheet.
            SharedInstance<Presentations>::get()->shown.erase(key);
            if (completion) completion();
        });
}

// Stays true while the sheet slides away, as the record goes only at the end.
bool SemiModal::isPresenting(ViewController& presenter) {
    return presentations()->shown.count(&chainTop(presenter)) > 0;
}

std::shared_ptr<View> SemiModal::presentedView(ViewController& presenter) {
    auto all = presentations();
    auto it = all->shown.find(&chainTop(presenter));
    return it == all->shown.end() ? nullptr : it->second.sheet.lock();
}

}  // namespace kv
