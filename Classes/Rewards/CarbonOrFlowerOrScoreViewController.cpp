/*
 * Shows one of three leader boards as a child controller and swaps them in place. One board
 * number, 0 to 2, indexes kBoards, boardScreen, failureTipOf and the popover's rows, so these must
 * keep the same order. A tap on the title runs changeOpenStatus, which has selectCreateType put up
 * the list; the choice comes back through popoverViewDidSelectItemAtIndex to typeCtrValueChanged.
 * When the list goes, popoverViewDidDismiss replays the title button's tap to set the icon and
 * isOpened_ back to closed.
 */
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"

#include "Foundation/UIViewDraw.h"
#include "Rewards/LeaderBoardScreens.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "foundation/Dispatch.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// The words of one board: title goes to the navigation bar, row to the list of boards, about to
// the right button. selectCreateType finds the board shown by comparing the title bar's text with
// title, so titles must differ from each other.
struct Board {
    const char* title;
    const char* row;
    const char* about;
};
const Board kBoards[3] = {{"积分榜", "  积分榜", "关于积分"},
                          {"小红花榜", "  小红花榜", "关于红花"},
                          {"减少碳排放", "  减少碳排放", "关于碳排放"}};

// Fits a new screen to the host's bounds, not its frame, because the screen's view is placed in
// the host's own coordinates. It runs once, when the screen is made.
template <class Screen>
void prepare(const std::shared_ptr<Screen>& screen, const View& host) {
    screen->view()->setFrame(host.bounds());
}

}  // namespace

// Made at the first call and kept, so a board that is left and chosen again is the same screen
// object. The other two makers work alike.
const std::shared_ptr<RankListVC>& CarbonOrFlowerOrScoreViewController::createRankListVC() {
    if (!rankList_) {
        rankList_ = RankListVC::init();
        prepare(rankList_, *view());
    }
    return rankList_;
}

const std::shared_ptr<SmallRedlistDetailVC>& CarbonOrFlowerOrScoreViewController::createSmallRedVC() {
    if (!smallRed_) {
        smallRed_ = SmallRedlistDetailVC::init();
        prepare(smallRed_, *view());
    }
    return smallRed_;
}

const std::shared_ptr<CarbonDischargeRankVC>& CarbonOrFlowerOrScoreViewController::createCarbonDischargeVC() {
    if (!carbon_) {
        carbon_ = CarbonDischargeRankVC::init();
        prepare(carbon_, *view());
    }
    return carbon_;
}

// Makes the screen if it is not there yet, unlike failureTipOf, which only looks. A number outside
// 0 to 2 gives null.
std::shared_ptr<ViewController> CarbonOrFlowerOrScoreViewController::boardScreen(long board) {
    switch (board) {
        case 0: return createRankListVC();
        case 1: return createSmallRedVC();
        case 2: return createCarbonDischargeVC();
        default: return nullptr;
    }
}

// Gives null for a board not made yet. The pointer leads into the screen itself, so it holds only
// as long as this controller keeps that screen.
rewards::BoardFailureTip* CarbonOrFlowerOrScoreViewController::failureTipOf(long board) {
    switch (board) {
        case 0:
            return rankList_ ? &rankList_->failureTip : nullptr;
        case 1:
            return smallRed_ ? &smallRed_->failureTip : nullptr;
        case 2:
            return carbon_ ? &carbon_->failureTip : nullptr;
        default:
            return nullptr;
    }
}

void CarbonOrFlowerOrScoreViewController::viewDidLoad() {
    // The handlers below hold the controller weakly: it owns the buttons that own the handlers, so
    // a strong pointer would make a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<CarbonOrFlowerOrScoreViewController>(weak.lock()); };
    auto titleView = std::make_shared<View>(Rect{0, 0, 135, 30});
    inputLabel = rewards::label({0, 0, 88, 30}, 16, Color::white());
    inputLabel->setTextAlignment(TextAlignment::Right);
    inputLabel->setAdjustsFontSizeToFitWidth(true);
    inputLabel->setText("积分榜");
    titleView->addSubview(inputLabel);
    titleButton = std::make_shared<Button>(Rect{87, 0, 30, 30});
    titleButton->setImage(Image::named("share_up"));
    titleButton->addTarget([self](Control&) { if (auto s = self()) s->changeOpenStatus(); },
                           ControlEvents::TouchUpInside);
    titleView->addSubview(titleButton);
    titleView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
        if (auto s = self()) s->changeOpenStatus();
    }));
    navigationItem()->setTitleView(titleView);
    currentSelect = 0;
    // Only the size of this picture is used, for the button's frame; without the picture the
    // button is 70 by 30.
    auto background = Image::named("rankAboutbg");
    rightBarButton = std::make_shared<Button>(Rect{0, 0, background ? background->size().width : 70,
                                                   background ? background->size().height : 30});
    createRightBarButtonFont();
    rightBarButton->addTarget([self](Control&) { if (auto s = self()) s->aboutWhichWeb(); },
                              ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));
    // Must come after inputLabel and rightBarButton are made, as it writes to both. typeCtr picks
    // the first board, 0 unless it was set beforehand.
    typeCtrValueChanged(typeCtr);
    UIViewDraw::setBackGroundViewGlobal(*view());
}

void CarbonOrFlowerOrScoreViewController::createRightBarButtonFont() {
    rightBarButton->setTitleColor(rewards::boardGreen());
    rightBarButton->titleLabel()->setFont(rewards::font(14));
    rightBarButton->titleLabel()->setTextAlignment(TextAlignment::Center);
    rightBarButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    rightBarButton->setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

// Takes the other boards off first, then puts the wanted one on. Going from 0 to 2, board 0 is
// detached, board 1 is passed over because it has no parent here, and board 2 is added with its
// title and a hidden right button. A number outside 0 to 2 detaches whatever is shown and adds
// nothing.
void CarbonOrFlowerOrScoreViewController::typeCtrValueChanged(long board) {
    for (long other = 0; other < 3; ++other) {
        if (other == board) continue;
        // boardScreen makes what is missing, so the first call builds all three boards, not just
        // the one to be shown.
        auto screen = boardScreen(other);
        if (screen && screen->parentViewController() == this) {
            screen->view()->removeFromSuperview();
            screen->removeFromParentViewController();
        }
    }
    if (board >= 0 && board < 3) {
        auto screen = boardScreen(board);
        // Choosing the board already shown skips all this: no second adding, no new title and no
        // fade.
        if (screen->parentViewController() != this) {
            view()->addSubview(screen->view());
            addChildViewController(screen);
            screen->didMoveToParentViewController(this);
            const Board& shown = kBoards[board];
            inputLabel->setText(shown.title);
            rightBarButton->setTitle(shown.about);
            createRightBarButtonFont();
            // Board 2 has no rules page in aboutWhichWeb, so its button is hidden.
            rightBarButton->setHidden(board == 2);
            // A board that failed while another was shown says so now.
            if (auto* tip = failureTipOf(board)) tip->boardShown();
            // The fade runs on the container's layer, so the whole screen goes from clear to
            // opaque in 0.2 seconds, not the new board alone.
            auto fade = BasicAnimation::make("opacity");
            fade->fromValue = 0.0;
            fade->toValue = 1.0;
            fade->duration = 0.2;
            view()->layer()->addAnimation(fade, "showMap");
        }
        rightBarButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    currentSelect = board;
}

// Turns the title between open and closed. From closed, the icon becomes share_down, the list is
// put up and isOpened_ becomes true; from open, the icon becomes share_up and the flag false, with
// no list made.
void CarbonOrFlowerOrScoreViewController::changeOpenStatus() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    const bool open = isOpened_;
    titleButton->setImage(Image::named(open ? "share_up" : "share_down"));
    // The animation block is empty; the call serves to run the completion after 0.01 seconds. The
    // completion uses the state read at the tap, so the icon and the flag turn the same way.
    View::animate(0.01, 0, AnimationOptions::None, [] {}, [weak, open](bool) {
        auto s = std::static_pointer_cast<CarbonOrFlowerOrScoreViewController>(weak.lock());
        if (!s) return;
        if (!open) s->selectCreateType();
        s->isOpened_ = !open;
    });
}

// Builds one label per board in kBoards order, which makes the index of the chosen row the board
// number. Without the row picture each label is 130 by 36.
void CarbonOrFlowerOrScoreViewController::selectCreateType() {
    auto row = Image::named("popSelectRow");
    const Size size = row ? row->size() : Size{130, 36};
    std::vector<std::shared_ptr<View>> rows;
    for (const Board& board : kBoards) {
        auto label = rewards::label({0, 0, size.width, size.height}, 16, Color::white());
        label->setText(board.row);
        label->layer()->setCornerRadius(10);
        // The board shown is known by its title text, not by currentSelect, and is marked with the
        // row picture, or pale white without it, and green text.
        if (inputLabel->text() == board.title) {
            label->setBackgroundColor(row ? Color::pattern(row) : Color::white(0.3));
            label->setTextColor(rewards::boardGreen());
        }
        rows.push_back(label);
    }
    popover = PopoverView::showAtPoint({160, -12}, *view(), rows, this);
}

// The index serves as both reply and board number: index 1 shows "Kind of" and switches to the
// flower board.
void CarbonOrFlowerOrScoreViewController::popoverViewDidSelectItemAtIndex(PopoverView& shown, long index) {
    static const char* const kReplies[3] = {"Definitely!", "Kind of", "Nope"};
    if (index >= 0 && index < 3) shown.showImage(Image::named("share_showPop"), kReplies[index]);
    // The queued dismissal holds the popover weakly, so one that is gone by then is simply
    // skipped.
    std::weak_ptr<PopoverView> weakPopover = popover;
    dispatch::main([weakPopover] {
        if (auto p = weakPopover.lock()) p->dismiss(true);
    });
    typeCtrValueChanged(index);
}

// Relies on isOpened_ being true: the replayed tap then takes the closing way through
// changeOpenStatus. With the flag false the same tap would put up the list again.
void CarbonOrFlowerOrScoreViewController::popoverViewDidDismiss(PopoverView&) {
    titleButton->sendActionsForControlEvents(ControlEvents::TouchUpInside);
}

// Goes by currentSelect, and does nothing outside a navigation controller or for a board other
// than 0 and 1.
void CarbonOrFlowerOrScoreViewController::aboutWhichWeb() {
    auto* navigation = navigationController();
    if (!navigation) return;
    if (currentSelect == 1) navigation->pushViewController(IntroduceSmallRedFlowsVC::init(), true);
    else if (currentSelect == 0) navigation->pushViewController(IntrodeceRankListVC::init(), true);
}

}  // namespace kv
