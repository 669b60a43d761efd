// The blurred cover the side menu lays over its content while the menu is
// out: a picture of the view underneath, softened and tinted. The picture is
// taken on the main thread, blurred on a worker and shown on the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

// A picture of the view's bounds at one pixel per point, drawn from its view
// tree; nullptr for an empty view.
ImagePtr qv_screenshot(View& view);

class RVBlurView : public View {
  public:
    // Clips to its bounds.
    RVBlurView();
    explicit RVBlurView(const Rect& frame);

    static std::shared_ptr<RVBlurView> initWithFrame(const Rect& frame);

    // Points, as the picture's scale converts them.
    double blurRadius = 20.0;
    // Saturation is multiplied by this.
    double saturationDelta = 1.5;
    // Laid over the blurred picture when set.
    std::optional<Color> tintColor;
    // Whether inserting the view blurs anything at all.
    bool blur = true;

    // The view whose picture is blurred: the one set while it lives, else the
    // superview.
    View* viewToBlur() const;
    void setViewToBlur(const std::shared_ptr<View>& view) { viewToBlur_ = view; }

    // Takes the picture now and puts its blurred copy into the layer once the
    // worker is done. Only the latest request's result is shown.
    void updateBlur();
    // The blurred copy with this view's radius, saturation and tint.
    ImagePtr applyBlurToImage(const ImagePtr& image) const;
    // The same with explicit settings; safe on any thread.
    static ImagePtr blurImage(const ImagePtr& image, double radius, double saturation,
                              std::optional<Color> tint);

    void didMoveToSuperview() override;

  private:
    std::weak_ptr<View> viewToBlur_;
    std::uint64_t blurGeneration_ = 0;
};

}  // namespace kv
