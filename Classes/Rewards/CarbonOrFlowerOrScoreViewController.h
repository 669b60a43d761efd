// The leader-board switcher: the points board, the small-red-flower board
// and the carbon board in one screen. The title names the board shown;
// tapping it opens a list of the three boards and a choice swaps the board
// in place with a short fade. The right button opens the board's rules page.
#pragma once

#include <memory>
#include <string>

#include "Rewards/SmallRedlistDetailVC.h"
#include "ui/PopoverView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class CarbonDischargeRankVC;
class Label;
class RankListVC;

class CarbonOrFlowerOrScoreViewController : public ViewController, public PopoverViewDelegate {
  public:
    static std::shared_ptr<CarbonOrFlowerOrScoreViewController> init() {
        return std::make_shared<CarbonOrFlowerOrScoreViewController>();
    }
    void viewDidLoad() override;

    const std::shared_ptr<RankListVC>& createRankListVC();
    const std::shared_ptr<SmallRedlistDetailVC>& createSmallRedVC();
    const std::shared_ptr<CarbonDischargeRankVC>& createCarbonDischargeVC();
    // Shows board b (0 points, 1 flowers, 2 carbon).
    void typeCtrValueChanged(long board);
    void changeOpenStatus();
    void selectCreateType();
    void aboutWhichWeb();
    void createRightBarButtonFont();
    void popoverViewDidSelectItemAtIndex(PopoverView& popover, long index) override;
    void popoverViewDidDismiss(PopoverView& popover) override;

    bool isOpened() const { return isOpened_; }
    std::shared_ptr<ViewController> boardScreen(long board);

    long typeCtr = 0;
    long currentSelect = 0;
    std::shared_ptr<Button> titleButton;
    std::shared_ptr<Label> inputLabel;
    std::shared_ptr<Button> rightBarButton;
    std::shared_ptr<PopoverView> popover;

  private:
    // The failure teller of board b, once it is made.
    rewards::BoardFailureTip* failureTipOf(long board);
    bool isOpened_ = false;
    std::shared_ptr<RankListVC> rankList_;
    std::shared_ptr<SmallRedlistDetailVC> smallRed_;
    std::shared_ptr<CarbonDischargeRankVC> carbon_;
};

// An empty screen of the boards' family; nothing opens it.
class AboutScoreViewController : public ViewController {
  public:
    static std::shared_ptr<AboutScoreViewController> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<AboutScoreViewController>();
    }
};

}  // namespace kv
