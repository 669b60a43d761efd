// The leader-board overview "排行榜": two strips of avatars, the first page
// of the small-red-flower list and of the points board, with the ways on to
// the full flower board, the leader-board switcher and the two rule pages.
#pragma once

#include <memory>
#include <string>

#include "Rewards/FlowersModel.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class ScrollView;

class SmallRedlistVC : public ViewController {
  public:
    static constexpr long kFlowerBoardTag = 300;
    static std::shared_ptr<SmallRedlistVC> init() { return std::make_shared<SmallRedlistVC>(); }

    void viewDidLoad() override;
    // 1 the flower strip, 2 the ranking strip; any other sends nothing.
    void requestFromDataSource(int type);
    void loadImageViewToScrollView(ScrollView& strip, const FlowersModel::List& records);
    void gotoCommentPersonalCenter(const std::shared_ptr<FlowersModel>& record);
    void moreButtonClicked(const Button& button);
    void aboutFlowersButtonClicked();
    void aboutRankListButtonClicked();

    std::shared_ptr<ScrollView> bg_BigScrollView;
    std::shared_ptr<ScrollView> gloableRedflowerScrollView;
    std::shared_ptr<ScrollView> gloableRankListScrollView;
    FlowersModel::List dataFlowerArray;
    FlowersModel::List dataRankArray;
    std::shared_ptr<Label> redFlowersLbl;
    std::shared_ptr<Label> rankingLbl;

  private:
    void apply(int type, const FlowersModel::List& records);
    void tellFailure();
    bool failureTold_ = false;
};

}  // namespace kv
