// The pull-up footer of the channel, discovery and wish lists: a view the
// owning screen places below its scroll view's content; pulled 65 points past
// the end it asks its delegate for the next page and holds itself in sight
// (below the last row, also under a short list) until the screen reports the
// end. Despite the name it is a view.
#pragma once

#include <memory>

#include "Foundation/CPullStatusView.h"

namespace kv {

class CPullFooterViewController;
class Timer;

class LoadMoreTableFooterDelegate {
  public:
    virtual ~LoadMoreTableFooterDelegate() = default;
    virtual void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController& footer) = 0;
};

class CPullFooterViewController : public CPullStatusView {
  public:
    // Loading ends by itself this long after getScrollView, should the screen never report.
    static constexpr double kSafetyStopSeconds = 30;

    static std::shared_ptr<CPullFooterViewController> initWithFrame(const Rect& frame);
    explicit CPullFooterViewController(const Rect& frame);
    ~CPullFooterViewController() override;

    LoadMoreTableFooterDelegate* delegate() const { return delegate_; }
    void setDelegate(LoadMoreTableFooterDelegate* delegate) { delegate_ = delegate; }

    void setState(int state) override;

    // content height - (offset y + min(bounds height, content height)); negative past the end.
    static double scrollViewOffsetFromBottom(const ScrollView& scrollView);
    // The empty space below a list shorter than the scroll view.
    static double visibleTableHeightDiffWithBoundsHeight(const ScrollView& scrollView);

    void quvoRefreshScrollViewDidScroll(ScrollView& scrollView);
    void quvoRefreshScrollViewDidEndDragging(ScrollView& scrollView);
    void startAnimatingWithScrollView(ScrollView& scrollView);
    void quvoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView);

    // Keeps the scroll view and ends loading on it after kSafetyStopSeconds.
    void getScrollView(const std::shared_ptr<ScrollView>& scrollView);
    void stopScroll();

  private:
    LoadMoreTableFooterDelegate* delegate_ = nullptr;
    // Weak: the scroll view holds this footer, so owning it back would keep both alive.
    std::weak_ptr<ScrollView> m_myScroll;
    std::shared_ptr<Timer> stopTimer_;
};

}  // namespace kv
