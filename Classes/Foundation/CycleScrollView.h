// The endless banner carousel of the home and discovery screens: three page
// slots that slide sideways for ever, a turn to the next page every few
// seconds, pauses while the member drags or presses, and the page's index on
// a tap. The turn timer runs only while the carousel is in a window and never
// keeps the carousel alive.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/MyPageControl.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace kv {

class Timer;
class GestureRecognizer;

class CycleScrollView : public View, public ScrollViewDelegate {
  public:
    using View::View;
    ~CycleScrollView() override;

    // Without a turn timer.
    static std::shared_ptr<CycleScrollView> initWithFrame(const Rect& frame);
    // With a turn timer every `animationDuration` seconds when it is above 0.
    static std::shared_ptr<CycleScrollView> initWithFrame(const Rect& frame, double animationDuration);

    // Asks the count once and lays the pages out; two or more pages start turning.
    void setTotalPagesCount(const std::function<long()>& totalPagesCount);
    void setFetchContentViewAtIndex(std::function<std::shared_ptr<View>(long)> fetch);
    void setTapActionBlock(std::function<void(long)> tapAction) { TapActionBlock = std::move(tapAction); }
    // Moves the dots as well.
    void setCurrentPageIndex(long index);
    // The dots, made on first use when there are two or more pages (else null).
    std::shared_ptr<MyPageControl> pageControl();

    std::shared_ptr<ScrollView> scrollView;
    std::function<std::shared_ptr<View>(long)> fetchContentViewAtIndex;
    std::function<void(long)> TapActionBlock;
    long currentPageIndex = 0;
    long totalPageCount = 0;
    std::vector<std::shared_ptr<View>> contentViews;
    std::shared_ptr<Timer> animationTimer;
    double animationDuration = 0;

    // Internal steps, public for the screens' tests.
    void configContentViews();
    void setScrollViewContentDataSource();
    bool isValidArrayIndex(long index) const { return index >= 0 && index < totalPageCount; }
    long getValidNextPageIndexWithPageIndex(long index) const;

    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;
    void longTapGestureAction(GestureRecognizer& sender);
    void contentViewTapAction(GestureRecognizer& sender);
    void animationTimerDidFired();

    // Leaving the window pauses the turns; coming back resumes them.
    void didMoveToWindow() override;

  private:
    void setUp();
    // Resumes the turns after `seconds` (at once for 0) when there is
    // something to turn and the carousel is on screen.
    void resumeTurning(double seconds);

    std::shared_ptr<MyPageControl> pageControl_;
    // The recognisers this carousel put on page views, so a new layout
    // replaces them instead of piling up.
    std::vector<std::pair<std::weak_ptr<View>, std::weak_ptr<GestureRecognizer>>> pageGestures_;
};

}  // namespace kv
