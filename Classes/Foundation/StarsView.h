// Star ratings: one star filled from the left by any fraction (StarView), a
// row of them showing a decimal score and optionally set by touch
// (StarsView), and a row of star buttons for giving whole stars (Btn_StarView).
#pragma once

#include <memory>
#include <vector>

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class StarView : public View {
  public:
    StarView() = default;
    explicit StarView(const Rect& frame) : View(frame) {}

    double percent() const { return percent_; }
    // Filled fraction from the left, 0 to 1; redraws the star.
    void setPercent(double percent);

    // Loaded on first read: "img_appraiseredstar" and "img_appraisegreystar".
    ImagePtr starHighLightImage();
    void setStarHighLightImage(ImagePtr image) { starHighLightImage_ = std::move(image); }
    ImagePtr starNormalImage();
    void setStarNormalImage(ImagePtr image) { starNormalImage_ = std::move(image); }

    // A new image holding the left (or right) `percent` of the image's width.
    static ImagePtr segmentImage(const ImagePtr& image, double percent, bool fromLeft);

    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    double percent_ = 0;
    ImagePtr starHighLightImage_;
    ImagePtr starNormalImage_;
};

class StarsView : public View {
  public:
    StarsView() = default;

    // A row of `numberOfStar` stars, all full, `space` apart.
    static std::shared_ptr<StarsView> initWithStarSize(Size starSize, double space, long numberOfStar);

    bool selectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    bool supportDecimal() const { return supportDecimal_; }
    void setSupportDecimal(bool on) { supportDecimal_ = on; }
    double score() const { return score_; }
    // Clamped to 0..number of stars; fills whole stars, then the fraction.
    void setScore(double score);
    const std::vector<std::shared_ptr<StarView>>& starViewArr() const { return starViewArr_; }

    // Fills the stars up to the touched one (touches never change `score`).
    void handleTouches(const std::vector<Touch>& touches);

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  private:
    bool selectable_ = true;
    bool supportDecimal_ = false;
    double score_ = 0;
    std::vector<std::shared_ptr<StarView>> starViewArr_;
};

class Btn_StarView : public View {
  public:
    static constexpr long kFirstTag = 100;

    Btn_StarView() = default;
    explicit Btn_StarView(const Rect& frame) : View(frame) {}

    long starCount() const { return starCount_; }

    // Rebuilds the row with `count` star buttons (tags 100...), 9 points
    // apart; `action` fires on touch-down of any of them.
    void layoutSubviewWith(long count, Control::Action action);
    // Lights the stars up to the one with this tag; a tag past the last star is ignored.
    void refreshView(long tag);
    void clearStarView();

  private:
    long starCount_ = 0;
};

}  // namespace kv
