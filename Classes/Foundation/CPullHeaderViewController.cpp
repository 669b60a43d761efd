/*
 * Drives the refresh look at the top of a list from the scroll events its screen passes in. A drag
 * past the trigger distance shows pulling, a release there asks the delegate to refresh, and a top
 * inset then holds the view in sight until the finish call removes it. A delegate that finishes
 * inside the trigger leaves the loading look unstarted. The normal state also refreshes the
 * label's frame and queries the delegate's date.
 */
#include "Foundation/CPullHeaderViewController.h"

#include <algorithm>

#include "Foundation/PullingDelegate.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace kv {

namespace {

// The calendar year: the week-based "YYYY" prints the next year in the last days of December.
constexpr const char* kUpdatedTimeFormat = "yyyy-MM-dd HH:mm:ss";

std::string headerText(int state) {
    const char* pattern = state == PullingStatePulling   ? "松开刷新\n更新于:%@"
                          : state == PullingStateLoading ? "正在刷新...\n更新于:%@"
                                                         : "下拉刷新\n更新于:%@";
    const std::string stamp = DateFormatter(kUpdatedTimeFormat).string(now());
    return localizedString(format(pattern, stamp), "PullTableViewLan");
}

}  // namespace

std::shared_ptr<CPullHeaderViewController> CPullHeaderViewController::initWithFrame(const Rect& frame) {
    return std::make_shared<CPullHeaderViewController>(frame);
}

// The frames count up from the bottom edge, which lies next to the content, so a taller header
// only adds room above them. No state is set here; the label gets its first text from setState.
CPullHeaderViewController::CPullHeaderViewController(const Rect& frame)
    : CPullStatusView(frame, Rect(0, frame.size.height - 48, 200, 40),
                      Rect(35, frame.size.height - 45, 15, 30), Rect(30, frame.size.height - 38, 20, 20)) {}

void CPullHeaderViewController::setState(int state) {
    switch (state) {
        case PullingStatePulling:
            statusLabel_->setText(headerText(state));
            turnArrow(true, true);
            break;
        case PullingStateNormal:
            // Both tests read the state being left, since state_ changes only at the end. Leaving
            // pulling animates the arrow back; coming from another state sets it at once.
            if (state_ == PullingStatePulling) turnArrow(false, true);
            statusLabel_->setText(headerText(state));
            activityView_->stopAnimating();
            showArrow(true);
            if (state_ != PullingStatePulling) turnArrow(false, false);
            refreshLastUpdatedDate();
            break;
        case PullingStateLoading:
            statusLabel_->setText(headerText(state));
            activityView_->startAnimating();
            showArrow(false);
            break;
        default:
            return;
    }
    state_ = state;
}

// Goes back to normal, which rewrites the label with the state's text and a new time. The inset
// and isLoading_ stay as they are; only the finish call clears those.
void CPullHeaderViewController::getAlertString(const std::string& text) {
    CPullStatusView::getAlertString(text);
    setState(PullingStateNormal);
}

void CPullHeaderViewController::refreshLastUpdatedDate() {
    // The delegate's date is asked for, as its users expect, but the label shows the state's own time.
    if (delegate_) (void)delegate_->quvoRefreshTableHeaderDataSourceLastUpdated(*this);
    // Widens the label from its initial 200 points to the view's present width. At height 60 it
    // spans 12 to 52, leaving 8 points below.
    const double h = bounds().size.height;
    statusLabel_->setFrame(Rect(0, h - 48, bounds().size.width, 40));
}

void CPullHeaderViewController::quvoRefreshScrollViewWillBeginDragging(ScrollView& /*scrollView*/) {
    refreshLastUpdatedDate();
}

void CPullHeaderViewController::quvoRefreshScrollViewDidScroll(ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (state_ == PullingStateLoading) {
        EdgeInsets insets = scrollView.contentInset();
        // The offset is negative above the top: -30 gives an inset of 30, -100 is held to 60, and
        // 10 gives 0.
        insets.top = std::min(std::max(-y, 0.0), kLoadingInset);
        scrollView.setContentInset(insets);
        return;
    }
    if (!scrollView.isDragging()) return;
    // The offset itself is the pull here. At -66 normal becomes pulling, at -64 pulling becomes
    // normal, and exactly -65 switches neither way.
    followDrag(y);
    if (scrollView.contentInset().top != 0) {
        EdgeInsets insets = scrollView.contentInset();
        insets.top = 0;
        scrollView.setContentInset(insets);
    }
}

void CPullHeaderViewController::quvoRefreshScrollViewDidEndDragging(ScrollView& scrollView) {
    if (scrollView.contentOffset().y > -kTriggerDistance || isLoading_) return;
    // Keeps the scroll view alive through the trigger, in which the delegate may drop its list.
    auto keepScroll = scrollView.shared_from_this();
    if (triggerAndStillLoading([&] {
            if (delegate_) delegate_->quvoRefreshTableHeaderDidTriggerRefresh(*this);
        }))
        startAnimatingWithScrollView(scrollView);
}

void CPullHeaderViewController::startAnimatingWithScrollView(ScrollView& scrollView) {
    isLoading_ = true;
    setState(PullingStateLoading);
    View::animate(0.2, [&] {
        EdgeInsets insets = scrollView.contentInset();
        insets.top = kLoadingInset;
        scrollView.setContentInset(insets);
    });
    // Only a list at or above its top is moved, to the offset that matches the 60-point inset; a
    // reader further down keeps their place.
    if (scrollView.contentOffset().y <= 0)
        scrollView.setContentOffset({scrollView.contentOffset().x, -kLoadingInset}, true);
}

void CPullHeaderViewController::quvoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView) {
    endLoading();
    View::animate(0.3, [&] {
        EdgeInsets insets = scrollView.contentInset();
        insets.top = 0;
        scrollView.setContentInset(insets);
    });
    // Needs the inset already at zero, so that the resting place is worked out without the loading
    // strip.
    comeToRest(scrollView);
    setState(PullingStateNormal);
}

}  // namespace kv
