// The trial-product channel "试用分享": the shares of one channel's trial
// section in a two-column waterfall, 10 a page, with pull-down refresh and
// pull-up paging (each sent 2 s after the pull), a tap opening the sale
// detail after the login gate. Every failed load ends the loading state, so
// the member can pull again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/PullingDelegate.h"
#include "foundation/Value.h"
#include "ui/GridView.h"
#include "ui/ViewController.h"

namespace kv {

class TrialprodShareViewController : public ViewController,
                                     public QuiltViewDataSource,
                                     public QuiltViewDelegate,
                                     public PullingViewDelegate {
  public:
    static constexpr double kPullDelay = 2.0;

    static std::shared_ptr<TrialprodShareViewController> init();
    TrialprodShareViewController();
    ~TrialprodShareViewController() override;

    // The id of the channel whose trial section is listed; set before showing.
    const std::string& channelModel() const { return channelModel_; }
    void setChannelModel(std::string id) { channelModel_ = std::move(id); }

    void viewDidLoad() override;
    void refreshView();
    void getNextPageView();
    void finishReloadingData();
    void testFinishedLoadData();

    long numberOfCellsInQuiltView(QuiltView&) override;
    // The share by its id.
    std::string itemForCell(QuiltView&, const IndexPath& indexPath) override;
    std::shared_ptr<QuiltViewCell> cellAtIndexPath(QuiltView& quilt, const IndexPath& indexPath) override;
    long numberOfColumns(QuiltView&) override { return 2; }
    double heightForCellAtIndexPath(QuiltView&, const IndexPath&) override { return 225; }
    void didSelectCellAtIndexPath(QuiltView& quilt, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void pullingViewDidTriggerRefresh(PullingView& view, int direction) override;
    bool pullingViewDataSourceIsLoading(PullingView&) override { return reloading; }
    std::optional<Date> pullingViewDataSourceLastUpdated(PullingView&) override;

    Value rows = Value::array();
    bool reloading = false;
    std::shared_ptr<QuiltView> quiltView;
    std::shared_ptr<PullingView> headerView;
    std::shared_ptr<PullingView> footerView;

  private:
    void beginToReloadData(int direction);
    void request(const std::string& minTm, bool append);
    void createHeaderView();
    void setFooterView();

    std::string channelModel_;
};

}  // namespace kv
