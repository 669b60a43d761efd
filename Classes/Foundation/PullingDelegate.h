// Pull-to-refresh for a table view: a header view above the content that
// refreshes when pulled down past a threshold, a footer view below it that
// loads the next page when pulled up, and the controller that feeds them the
// table's scroll callbacks and tells the owning screen when to load.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/ImageView.h"
#include "ui/View.h"

namespace kv {

class ActivityIndicatorView;
class Label;
class Layer;
class ScrollView;
class TableView;
class PullingView;

enum PullingState : int {
    PullingStatePulling = 0,  // past the threshold: releasing starts loading
    PullingStateNormal = 1,
    PullingStateLoading = 2,
};

// The user-defaults key the header's last-updated text is written to.
inline constexpr const char* kPullingViewLastRefreshKey = "pullingViewLastRefresh";

// How far a pull must go, also the height of the views and the inset that
// holds a loading view in sight: 73 points on a phone, 109.5 on a tablet.
double pullingThreshold();

// What a pulling view asks of its controller. Held without ownership.
class PullingViewDelegate {
  public:
    virtual ~PullingViewDelegate() = default;
    virtual void pullingViewDidTriggerRefresh(PullingView& view, int direction) = 0;
    virtual bool pullingViewDataSourceIsLoading(PullingView& view) = 0;
    virtual std::optional<Date> pullingViewDataSourceLastUpdated(PullingView&) { return std::nullopt; }
};

// The header (direction 0, pulled down) or footer (direction 1, pulled up).
class PullingView : public View {
  public:
    static std::shared_ptr<PullingView> initWithFrame(const Rect& frame, int direction);
    PullingView(const Rect& frame, int direction);

    PullingViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PullingViewDelegate* delegate) { delegate_ = delegate; }
    int direction() const { return direction_; }
    int state() const { return state_; }
    void setState(int state);

    // Sets the header's last-updated text from the delegate's date.
    void pullingViewLastUpdatedDate();
    void pullingViewDidScroll(ScrollView& scrollView);
    void pullingViewDidEndDragging(ScrollView& scrollView);
    void pullingViewDataSourceDidFinishedLoading(ScrollView& scrollView,
                                                 const EdgeInsets& originalEdgeInsets);

    const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
    // Null in a footer.
    const std::shared_ptr<Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<Layer>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }

  private:
    bool isHeader() const { return direction_ == 0; }
    bool delegateIsLoading();
    void showLoadingInset(ScrollView& scrollView);

    PullingViewDelegate* delegate_ = nullptr;
    int state_ = PullingStateNormal;
    int direction_ = 0;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Label> lastUpdatedLabel_;
    std::shared_ptr<Layer> arrowImage_;
    std::shared_ptr<ActivityIndicatorView> activityIndicatorView_;
};

// The owning screen's side of the engine: the `PullingDelegate` protocol.
class PullingDelegateProtocol {
  public:
    virtual ~PullingDelegateProtocol() = default;
    // 0 refresh, 1 load more; true when loading has started.
    virtual bool reloadWithPullingType(int type) = 0;
};

class PullingDelegate : public PullingViewDelegate, public std::enable_shared_from_this<PullingDelegate> {
  public:
    // direction: 0 header and footer, 1 header only, 2 footer only; any
    // other value makes neither. The table is not owned.
    static std::shared_ptr<PullingDelegate> initWithTableView(const std::shared_ptr<TableView>& tableView,
                                                              int direction);
    PullingDelegate(const std::shared_ptr<TableView>& tableView, int direction);
    ~PullingDelegate() override;

    // The owning screen forwards its table's scroll callbacks here.
    void scrollViewDidScroll(ScrollView& scrollView);
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate);
    // The owning screen calls this when a refresh or page load ended, on success and on failure.
    void dataSourceDidFinishedLoading();
    // Moves the footer below the content.
    void updatePullingViewFrame();

    void pullingViewDidTriggerRefresh(PullingView& view, int direction) override;
    bool pullingViewDataSourceIsLoading(PullingView& view) override;
    std::optional<Date> pullingViewDataSourceLastUpdated(PullingView& view) override;

    // The banner announcing new shares on `view` ("新增%@条分享"); it slides in
    // after 2 seconds (updateUI) and out again.
    void displayView(const std::shared_ptr<View>& view, const Value& newNum);
    void updateUI();

    std::shared_ptr<TableView> tableView() const { return tableView_.lock(); }
    PullingDelegateProtocol* delegate() const { return delegate_; }
    void setDelegate(PullingDelegateProtocol* delegate) { delegate_ = delegate; }
    const std::shared_ptr<ImageView>& barView() const { return barView_; }
    void setBarView(std::shared_ptr<ImageView> view) { barView_ = std::move(view); }
    Value list = Value::array();

    const std::shared_ptr<PullingView>& headerView() const { return headerView_; }
    const std::shared_ptr<PullingView>& footerView() const { return footerView_; }
    bool isReloading() const { return reloading_; }
    const EdgeInsets& originalEdgeInsets() const { return originalEdgeInsets_; }

  private:
    void initPullingView();
    double footerY() const;

    std::weak_ptr<TableView> tableView_;
    PullingDelegateProtocol* delegate_ = nullptr;
    std::shared_ptr<PullingView> headerView_;
    std::shared_ptr<PullingView> footerView_;
    std::shared_ptr<ImageView> barView_;
    EdgeInsets originalEdgeInsets_;
    int direction_ = 0;
    bool reloading_ = false;
};

// The new-shares banner of list screens: made once on `host`, given the count
// text, and slid down and up again 2 seconds later. Shared by the engine and
// the item list screen.
std::shared_ptr<ImageView> showNewSharesBanner(std::shared_ptr<ImageView> banner,
                                               const std::shared_ptr<View>& host, const Value& newNum);
void slideNewSharesBanner(const std::shared_ptr<ImageView>& banner);
// For a banner already standing in its place: it stays, then leaves upward
// out of sight as a slid one does.
void leaveNewSharesBanner(const std::shared_ptr<ImageView>& banner);

}  // namespace kv
