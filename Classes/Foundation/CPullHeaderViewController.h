// The pull-down header of the channel, discovery and wish lists: a view the
// owning screen places above its scroll view's content (frame (0, -height,
// width, height)); pulled 65 points it asks its delegate to refresh and holds
// itself in sight with a 60-point inset until the screen reports the end.
// Despite the name it is a view.
#pragma once

#include <memory>
#include <optional>

#include "Foundation/CPullStatusView.h"
#include "foundation/Value.h"

namespace kv {

class CPullHeaderViewController;

class QuvoRefreshTableHeaderDelegate {
  public:
    virtual ~QuvoRefreshTableHeaderDelegate() = default;
    virtual void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController& header) = 0;
    virtual std::optional<Date> quvoRefreshTableHeaderDataSourceLastUpdated(CPullHeaderViewController&) {
        return std::nullopt;
    }
};

class CPullHeaderViewController : public CPullStatusView {
  public:
    static std::shared_ptr<CPullHeaderViewController> initWithFrame(const Rect& frame);
    explicit CPullHeaderViewController(const Rect& frame);

    QuvoRefreshTableHeaderDelegate* delegate() const { return delegate_; }
    void setDelegate(QuvoRefreshTableHeaderDelegate* delegate) { delegate_ = delegate; }

    // Texts carry the time of the state change itself ("yyyy-MM-dd HH:mm:ss").
    void setState(int state) override;
    void getAlertString(const std::string& text) override;
    void refreshLastUpdatedDate();

    void quvoRefreshScrollViewWillBeginDragging(ScrollView& scrollView);
    void quvoRefreshScrollViewDidScroll(ScrollView& scrollView);
    void quvoRefreshScrollViewDidEndDragging(ScrollView& scrollView);
    void startAnimatingWithScrollView(ScrollView& scrollView);
    void quvoRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView);

  private:
    QuvoRefreshTableHeaderDelegate* delegate_ = nullptr;
};

}  // namespace kv
