// The carousel's and picture strips' position dots: a row of dot images with
// one highlighted dot that slides to the current page; a tap on a dot is
// reported to the delegate.
#pragma once

#include <memory>
#include <vector>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

namespace kv {

class TapGestureRecognizer;

class MyPageControlDelegate {
  public:
    virtual ~MyPageControlDelegate() = default;
    // The member tapped the dot at `index`.
    virtual void pageControlDidStopAtIndex(long /*index*/) {}
};

class MyPageControl : public View {
  public:
    using View::View;

    // Dots of side `sideLength` placed `dotsGap` apart; dot i carries tag 100 + i.
    static std::shared_ptr<MyPageControl> initWithFrame(const Rect& frame, ImagePtr normalImage,
                                                        ImagePtr highlightedImage, long dotsNumber,
                                                        long sideLength, long dotsGap);

    // Slides the highlighted dot over the dot of `page` in 0.3 s.
    void setCurrentPage(long page);
    // The tap recogniser of a dot: reports its index to the delegate.
    void dotsDidTouched(TapGestureRecognizer& sender);

    ImagePtr normalDotImage;
    ImagePtr highlightedDotImage;
    std::shared_ptr<ImageView> highlightedDotImageView;
    // Made empty and never filled, as the dots live as subviews.
    std::vector<std::shared_ptr<View>> dotsArray;
    long pageNumbers = 0;
    float dotsSize = 0;
    long dotsGap = 0;
    // Not owned; the owner clears it before it goes.
    MyPageControlDelegate* delegate = nullptr;
};

}  // namespace kv
