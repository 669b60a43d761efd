/*
 * Turns the scroll events passed in by the owning screen into label text, arrow, spinner and
 * bottom inset. Scrolling under a finger switches between normal and pulling; a release far enough
 * past the end asks the delegate for more and, unless the load ended within that call, starts the
 * loading look. The finish call removes the inset and returns to normal, whether the screen or the
 * safety timer makes it. state_ selects the look, while isLoading_ blocks a second request.
 */
#include "Foundation/CPullFooterViewController.h"

#include <algorithm>

#include "Foundation/PullingDelegate.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace kv {

namespace {

std::string footerText(int state) {
    const char* text = state == PullingStatePulling   ? "松开加载"
                       : state == PullingStateLoading ? "正在加载..."
                                                      : "上拉加载更多";
    return localizedString(text, "PullTableViewLan");
}

}  // namespace

std::shared_ptr<CPullFooterViewController> CPullFooterViewController::initWithFrame(const Rect& frame) {
    return std::make_shared<CPullFooterViewController>(frame);
}

CPullFooterViewController::CPullFooterViewController(const Rect& frame)
    : CPullStatusView(frame, Rect(0, 20, frame.size.width, 20), Rect(50, 15, 15, 30), Rect(50, 22, 20, 20)) {
    state_ = -1;  // not yet in a state: the arrow takes its place without turning
    setState(PullingStateNormal);
}

CPullFooterViewController::~CPullFooterViewController() {
    if (stopTimer_) stopTimer_->invalidate();
}

// state_ keeps the old state until the last line, so the normal case can tell where it comes from:
// from pulling the arrow swings back animated, otherwise it is set at once. The arrow rests half
// turned here, the reverse of the header. An unknown state changes nothing.
void CPullFooterViewController::setState(int state) {
    switch (state) {
        case PullingStatePulling:
            statusLabel_->setText(footerText(state));
            turnArrow(false, true);
            break;
        case PullingStateNormal:
            if (state_ == PullingStatePulling) turnArrow(true, true);
            statusLabel_->setText(footerText(state));
            activityView_->stopAnimating();
            showArrow(true);
            if (state_ != PullingStatePulling) turnArrow(true, false);
            break;
        case PullingStateLoading:
            statusLabel_->setText(footerText(state));
            activityView_->startAnimating();
            showArrow(false);
            break;
        default:
            return;
    }
    state_ = state;
}

// With content 1000 high, bounds 400 and offset 670 the result is 1000 - (670 + 400) = -70. With
// content only 200 high, min picks 200, so offset 0 gives 0 and a short list also counts as being
// at its end.
double CPullFooterViewController::scrollViewOffsetFromBottom(const ScrollView& scrollView) {
    const double contentHeight = scrollView.contentSize().height;
    return contentHeight -
           (scrollView.contentOffset().y + std::min(scrollView.bounds().size.height, contentHeight));
}

double CPullFooterViewController::visibleTableHeightDiffWithBoundsHeight(const ScrollView& scrollView) {
    const double height = scrollView.bounds().size.height;
    return height - std::min(height, scrollView.contentSize().height);
}

void CPullFooterViewController::quvoRefreshScrollViewDidScroll(ScrollView& scrollView) {
    const double b = scrollViewOffsetFromBottom(scrollView);
    if (state_ == PullingStateLoading) {
        const double d = std::min(std::max(-b, 0.0), kLoadingInset);
        EdgeInsets insets = scrollView.contentInset();
        // The inset follows the pull up to 60 points. Bounds 400, content 200 and a pull of 30
        // give 30 + 200 = 230: the empty space must be covered before the footer's own strip
        // counts.
        insets.bottom = d == 0 ? 0 : d + visibleTableHeightDiffWithBoundsHeight(scrollView);
        scrollView.setContentInset(insets);
        return;
    }
    // Scrolling without a finger, such as a bounce, never changes the normal or pulling state.
    if (!scrollView.isDragging()) return;
    followDrag(b);
    if (scrollView.contentInset().bottom != 0) {
        EdgeInsets insets = scrollView.contentInset();
        insets.bottom = 0;
        scrollView.setContentInset(insets);
    }
}

void CPullFooterViewController::quvoRefreshScrollViewDidEndDragging(ScrollView& scrollView) {
    // A pull of exactly 65 points triggers. isLoading_ keeps a second release from asking again
    // while a page is on its way.
    if (scrollViewOffsetFromBottom(scrollView) > -kTriggerDistance || isLoading_) return;
    // The delegate may let go of the list inside the trigger, yet the scroll view is still used
    // afterwards.
    auto keepScroll = scrollView.shared_from_this();
    if (triggerAndStillLoading([&] {
            if (delegate_) delegate_->loadMoreTableFooterDidTriggerLoadMore(*this);
        }))
        startAnimatingWithScrollView(scrollView);
}

void CPullFooterViewController::startAnimatingWithScrollView(ScrollView& scrollView) {
    isLoading_ = true;
    setState(PullingStateLoading);
    // A long list gets diff 0 and an inset of 60; content 200 in bounds of 400 gets 200 + 60 =
    // 260.
    const double diff = visibleTableHeightDiffWithBoundsHeight(scrollView);
    View::animate(0.2, [&] {
        EdgeInsets insets = scrollView.contentInset();
        insets.bottom = diff + kLoadingInset;
        scrollView.setContentInset(insets);
    });
    // The footer comes to rest in sight, right below the last row.
    if (scrollViewOffsetFromBottom(scrollView) <= 0)
        scrollView.setContentOffset({scrollView.contentOffset().x, scrollView.maximumContentOffset().y},
                                    true);
}

void CPullFooterViewController::quvoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView) {
    // Counted first: when the delegate finishes inside the trigger, the changed count stops
    // startAnimatingWithScrollView from running after this.
    endLoading();
    View::animate(0.3, [&] {
        EdgeInsets insets = scrollView.contentInset();
        insets.bottom = 0;
        scrollView.setContentInset(insets);
    });
    comeToRest(scrollView);
    setState(PullingStateNormal);
}

void CPullFooterViewController::getScrollView(const std::shared_ptr<ScrollView>& scrollView) {
    m_myScroll = scrollView;
    // A repeated call restarts the wait: calls at 0 and 20 seconds fire once, at 50. The time runs
    // from here, not from the start of a load.
    if (stopTimer_) stopTimer_->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    stopTimer_ = Timer::scheduled(kSafetyStopSeconds, false, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<CPullFooterViewController>(weak.lock())) self->stopScroll();
    });
}

void CPullFooterViewController::stopScroll() {
    if (auto scrollView = m_myScroll.lock()) quvoRefreshScrollViewDataSourceDidFinishedLoading(*scrollView);
}

}  // namespace kv
