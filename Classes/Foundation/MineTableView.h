// A table view that owns its own pull-to-refresh: a pull down reloads it, a
// pull up asks its delegate for older rows.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"

namespace kv {

class MineTableViewDelgate {
  public:
    virtual ~MineTableViewDelgate() = default;
    virtual void loadMineDataWithTime(const std::optional<std::string>& time) = 0;
};

class MineTableView : public TableView, public TableViewDelegate, public PullingDelegateProtocol {
  public:
    // The table with its pull controller (direction as PullingDelegate takes it).
    static std::shared_ptr<MineTableView> initWithFrame(const Rect& frame, int direction = 0);
    MineTableView(const Rect& frame, int direction);
    ~MineTableView() override;

    const std::shared_ptr<PullingDelegate>& pullingDelegate() const { return pullingDelegate_; }
    MineTableViewDelgate* mineTabeViewDelegate = nullptr;
    std::string time;
    int currentPullingDelegateDirection = 0;

    bool reloadWithPullingType(int type) override;
    // On the main queue: reloads and ends loading.
    void refreshData();
    void loadMoreData();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

  private:
    std::shared_ptr<PullingDelegate> pullingDelegate_;
};

}  // namespace kv
