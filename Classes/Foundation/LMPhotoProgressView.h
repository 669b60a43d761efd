// The round progress ring of the photo viewer: a dark track with a white band
// that fills clockwise from twelve o'clock, with round ends.
#pragma once

#include <optional>

#include "ui/Color.h"
#include "ui/View.h"

namespace kv {

class LMPhotoProgressView : public View {
  public:
    explicit LMPhotoProgressView(const Rect& frame);

    float progress() const { return progress_; }
    // Redraws the ring; only a change of progress redraws it.
    void setProgress(float progress);

    // Black at 0.7 alpha unless set.
    const Color& trackTintColor();
    void setTrackTintColor(const Color& color);
    // White unless set.
    const Color& progressTintColor();
    void setProgressTintColor(const Color& color);

    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    float progress_ = 0;
    std::optional<Color> trackTintColor_;
    std::optional<Color> progressTintColor_;
};

}  // namespace kv
