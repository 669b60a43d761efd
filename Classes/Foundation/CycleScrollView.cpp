/*
 * Shows an endless carousel with at most three page views: the previous, the current and the next
 * one. The scroll view rests on the middle view; when a drag or a timer slide reaches either end,
 * scrollViewDidScroll moves the current index, rebuilds the views around it and returns the offset
 * to the middle. Page count and page source arrive separately, and each triggers a rebuild.
 * Dragging, a long press and leaving the window pause the timer, and resumeTurning is the common
 * way back.
 */
#include "Foundation/CycleScrollView.h"

#include "Foundation/TimerAddition.h"
#include "foundation/RunLoop.h"
#include "ui/Image.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {
constexpr long kDotSide = 8;
constexpr long kDotGap = 8;
}  // namespace

CycleScrollView::~CycleScrollView() {
    // The run loop holds the timer too, so dropping this pointer alone would not stop it.
    if (animationTimer) animationTimer->invalidate();
    if (scrollView && scrollView->delegate() == this) scrollView->setDelegate(nullptr);
}

std::shared_ptr<CycleScrollView> CycleScrollView::initWithFrame(const Rect& frame) {
    auto carousel = std::make_shared<CycleScrollView>(frame);
    carousel->setUp();
    return carousel;
}

std::shared_ptr<CycleScrollView> CycleScrollView::initWithFrame(const Rect& frame, double animationDuration) {
    auto carousel = initWithFrame(frame);
    // Without a positive duration no timer exists, which is why the other methods check for null
    // before using it.
    if (animationDuration > 0) {
        carousel->animationDuration = animationDuration;
        // The run loop holds the timer; the timer only points back weakly, so a
        // carousel whose screen is gone is released and its timer ends with it.
        std::weak_ptr<CycleScrollView> weak = carousel;
        carousel->animationTimer = Timer::scheduled(animationDuration, true, [weak](Timer& timer) {
            if (auto self = weak.lock()) {
                self->animationTimerDidFired();
            } else {
                timer.invalidate();
            }
        });
        // Starts paused, since neither pages nor a window exist yet; setTotalPagesCount or
        // didMoveToWindow sets it going.
        pauseTimer(*carousel->animationTimer);
    }
    return carousel;
}

void CycleScrollView::setUp() {
    setAutoresizesSubviews(true);
    scrollView = std::make_shared<ScrollView>(bounds());
    scrollView->setAutoresizingMask(Autoresizing::All);
    scrollView->setContentMode(ContentMode::Center);
    // Room for three pages side by side: a width of 320 gives 960, with the resting offset at 320
    // and the turning points at 0 and 640.
    scrollView->setContentSize({3 * scrollView->frame().size.width, scrollView->frame().size.height});
    scrollView->setDelegate(this);
    scrollView->setPagingEnabled(true);
    addSubview(scrollView);
    currentPageIndex = 0;
}

void CycleScrollView::setTotalPagesCount(const std::function<long()>& totalPagesCount) {
    if (!totalPagesCount) return;
    // The count is asked for once and stored; a source whose number of pages changes has to be set
    // again.
    totalPageCount = totalPagesCount();
    if (totalPageCount <= 0) return;
    if (totalPageCount == 1) {
        scrollView->setScrollEnabled(false);
    } else {
        scrollView->setScrollEnabled(true);
        scrollView->setContentOffset({scrollView->frame().size.width, 0});
        resumeTurning(animationDuration);
    }
    configContentViews();
    // Null for a single page, which gets no dots. Added after the scroll view, so the dots lie
    // above the pages.
    if (auto dots = pageControl()) addSubview(dots);
}

void CycleScrollView::setFetchContentViewAtIndex(std::function<std::shared_ptr<View>(long)> fetch) {
    fetchContentViewAtIndex = std::move(fetch);
    configContentViews();
}

// Changes the index and the dots but not the page views; configContentViews has to follow for the
// new page to show.
void CycleScrollView::setCurrentPageIndex(long index) {
    currentPageIndex = index;
    if (auto dots = pageControl()) dots->setCurrentPage(index);
}

std::shared_ptr<MyPageControl> CycleScrollView::pageControl() {
    // Made on first need and then reused. Three dots 8 wide with gaps of 8 take 2 * 8 + 3 * 8 =
    // 40; in a scroll view 320 wide at x 0 they start at 160 - 20 = 140.
    if (totalPageCount > 1 && !pageControl_) {
        const long n = totalPageCount;
        auto normal = Image::named("home_template_n");
        auto highlighted = Image::named("home_template_h");
        const Size dot =
            normal ? normal->size() : Size{static_cast<double>(kDotSide), static_cast<double>(kDotSide)};
        const double width = static_cast<double>(n - 1) * kDotGap + static_cast<double>(n) * dot.width;
        const Rect sv = scrollView->frame();
        const Rect frame{sv.origin.x + sv.size.width / 2 - width / 2, sv.size.height * 0.1, width,
                         dot.height};
        pageControl_ = MyPageControl::initWithFrame(frame, normal, highlighted, n, kDotSide, kDotGap);
        pageControl_->setHidden(false);
    }
    return pageControl_;
}

// Wraps a single step past either end: with 5 pages, -1 becomes 4 and 5 becomes 0. Indexes further
// out come back unchanged.
long CycleScrollView::getValidNextPageIndexWithPageIndex(long index) const {
    if (index == -1) return totalPageCount - 1;
    if (index == totalPageCount) return 0;
    return index;
}

void CycleScrollView::setScrollViewContentDataSource() {
    // With two pages, previous and next are the same: at page 0 the source is asked for 1, 0, 1.
    // It has to return separate views for the two requests, because one view can't stand in both
    // places.
    const long previous = getValidNextPageIndexWithPageIndex(currentPageIndex - 1);
    const long next = getValidNextPageIndexWithPageIndex(currentPageIndex + 1);
    contentViews.clear();
    if (!fetchContentViewAtIndex) return;
    // One page is asked once, not three times.
    const std::vector<long> indexes =
        totalPageCount == 1 ? std::vector<long>{0} : std::vector<long>{previous, currentPageIndex, next};
    for (long index : indexes) {
        if (!isValidArrayIndex(index)) continue;
        if (auto view = fetchContentViewAtIndex(index)) contentViews.push_back(std::move(view));
    }
}

void CycleScrollView::configContentViews() {
    while (!scrollView->subviews().empty()) scrollView->subviews().back()->removeFromSuperview();
    // The source may hand out the same view again; recognizers left on it would pile up and report
    // one tap several times.
    for (auto& [view, gesture] : pageGestures_) {
        auto v = view.lock();
        auto g = gesture.lock();
        if (v && g) v->removeGestureRecognizer(g.get());
    }
    pageGestures_.clear();

    setScrollViewContentDataSource();
    // The recognizers belong to views that the carousel holds, so a strong pointer would form a
    // cycle. shared_from_this also requires the carousel to be owned by a shared_ptr, as
    // initWithFrame arranges.
    std::weak_ptr<CycleScrollView> weak = std::static_pointer_cast<CycleScrollView>(shared_from_this());
    const double width = scrollView->frame().size.width;
    for (std::size_t i = 0; i < contentViews.size(); ++i) {
        auto& view = contentViews[i];
        view->setUserInteractionEnabled(true);
        auto press = std::make_shared<LongPressGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->longTapGestureAction(g);
        });
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->contentViewTapAction(g);
        });
        view->addGestureRecognizer(press);
        view->addGestureRecognizer(tap);
        pageGestures_.emplace_back(view, press);
        pageGestures_.emplace_back(view, tap);
        Rect frame = view->frame();
        // The position in contentViews sets the place: with a width of 320 the three views stand
        // at 0, 320 and 640, the current page in the middle.
        frame.origin = {static_cast<double>(i) * width, 0};
        view->setFrame(frame);
        scrollView->addSubview(view);
    }
    if (totalPageCount > 1) {
        if (scrollView->isScrollAnimating() || scrollView->isDecelerating()) {
            // A slide or page snap still running would carry on towards the
            // old target and turn again: replace it by a standstill in the middle.
            scrollView->setContentOffset({width, 0});
            scrollView->setContentOffset({width, 0}, true);
        } else {
            scrollView->setContentOffset({width, 0});
        }
    }
}

void CycleScrollView::scrollViewDidScroll(ScrollView& sv) {
    // Read before any rebuild moves the offset, so a forward turn isn't followed by a backward one
    // in the same call. Decimals are cut off: 0.7 counts as 0 and turns back, while 639.5 does not
    // yet reach 640.
    const long x = static_cast<long>(sv.contentOffset().x);
    const double w = sv.frame().size.width;
    if (static_cast<double>(x) >= 2 * w) {
        // The index must change before the rebuild, which fetches the views around it. On page 4
        // of 0 to 4, reaching 640 gives index 5, wrapped to 0, and the offset returns to 320.
        setCurrentPageIndex(getValidNextPageIndexWithPageIndex(currentPageIndex + 1));
        configContentViews();
    }
    if (x <= 0) {
        setCurrentPageIndex(getValidNextPageIndexWithPageIndex(currentPageIndex - 1));
        configContentViews();
    }
}

void CycleScrollView::scrollViewDidEndDecelerating(ScrollView& sv) {
    sv.setContentOffset({sv.frame().size.width, 0}, true);
}

void CycleScrollView::scrollViewWillBeginDragging(ScrollView&) {
    if (animationTimer) pauseTimer(*animationTimer);
}

void CycleScrollView::scrollViewDidEndDragging(ScrollView&, bool) {
    // Waits a full interval after the finger lifts, so the page just chosen isn't turned away at
    // once.
    resumeTurning(animationDuration);
}

void CycleScrollView::longTapGestureAction(GestureRecognizer& sender) {
    if (!animationTimer) return;
    if (sender.state() == GestureState::Began) {
        pauseTimer(*animationTimer);
    } else if (sender.state() == GestureState::Ended) {
        // Zero selects the resume without a delay, unlike the end of a drag.
        resumeTurning(0);
    }
}

void CycleScrollView::contentViewTapAction(GestureRecognizer&) {
    // Reports the current index whichever of the views was tapped, since the middle one is the
    // page on show.
    if (TapActionBlock) TapActionBlock(currentPageIndex);
}

void CycleScrollView::animationTimerDidFired() {
    const Point offset = scrollView->contentOffset();
    // Only slides; the index changes in scrollViewDidScroll once the offset arrives. From 320 the
    // target is 640, the forward turning point.
    scrollView->setContentOffset({offset.x + scrollView->frame().size.width, offset.y}, true);
}

void CycleScrollView::resumeTurning(double seconds) {
    // A single page never turns; off screen nothing turns until the carousel is back.
    if (!animationTimer || totalPageCount < 2 || !window()) return;
    if (seconds > 0) {
        resumeTimerAfterTimeInterval(*animationTimer, seconds);
    } else {
        resumeTimer(*animationTimer);
    }
}

void CycleScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    if (!animationTimer) return;
    if (window()) {
        // Also the first start for a carousel that got its pages before it was put on screen,
        // because resumeTurning refuses to run without a window.
        resumeTurning(animationDuration);
    } else {
        pauseTimer(*animationTimer);
    }
}

}  // namespace kv
