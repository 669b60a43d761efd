// The semi-modal sheet: a view (or a controller's view) rises from the bottom
// over a screen, while the screen behind is pushed back (scaled down and
// dimmed) and covered by a layer that closes the sheet when tapped. Shown
// over the top of the presenting controller's parent chain (its navigation or
// tab controller), as the component does.
#pragma once

#include <functional>
#include <memory>

namespace kv {

class View;
class ViewController;

struct SemiModalOptions {
    bool pushParentBack = true;
    double animationDuration = 0.5;
    double parentAlpha = 0.5;
    double parentScale = 0.8;
    double shadowOpacity = 0.8;
    // A tap on the covered screen does not close the sheet.
    bool disableCancel = false;
};

class SemiModal {
  public:
    // False (and nothing happens) when the presenter already shows a sheet or
    // has no view in a window. `completion` runs when the sheet is up.
    static bool presentView(ViewController& presenter, std::shared_ptr<View> view,
                            const SemiModalOptions& options = {}, std::function<void()> completion = {});
    // The controller becomes a child of the top of the presenter's chain and
    // appears with its view.
    static bool presentViewController(ViewController& presenter, std::shared_ptr<ViewController> controller,
                                      const SemiModalOptions& options = {},
                                      std::function<void()> completion = {});
    // `completion` runs once, when the sheet is gone (at once when none shows).
    static void dismiss(ViewController& presenter, std::function<void()> completion = {});
    static bool isPresenting(ViewController& presenter);
    // The sheet shown over the presenter's chain, if any.
    static std::shared_ptr<View> presentedView(ViewController& presenter);
};

}  // namespace kv
