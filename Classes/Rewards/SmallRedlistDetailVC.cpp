/*
 * Fills one list, shared with the table, in two stages: the member's own record first, then the
 * ranked pages behind it. viewDidLoad builds the button and the table and sends the summary
 * request; its success stores the own record and asks for page one, and further pages follow when
 * the table calls reloadMoreData. A pending flag for each kind of request keeps a second one from
 * starting while the first is out. The completions hold the screen weakly, so an answer that comes
 * after the screen has gone changes nothing.
 */
#include "Rewards/SmallRedlistDetailVC.h"

#include "Foundation/UIViewDraw.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {
constexpr double kAboutHeight = 30;
}  // namespace

SmallRedlistDetailVC::~SmallRedlistDetailVC() {
    // viewDidLoad hands the table this object as its delegate without sharing ownership. A table
    // held elsewhere could outlive the screen, so the link is cut here; the table is null if the
    // view never loaded.
    if (redListTableView) redListTableView->rankDelegate = nullptr;
}

void SmallRedlistDetailVC::viewDidLoad() {
    ViewController::viewDidLoad();
    if (!navTitle.empty()) setTitle(navTitle);
    UIViewDraw::setBackGroundViewGlobal(*view());
    const Rect bounds = view()->bounds();
    aboutSmallRedFlowerButton = std::make_shared<Button>(Rect{bounds.size.width - 100, 0, 100, kAboutHeight});
    aboutSmallRedFlowerButton->setTitle("关于红花");
    aboutSmallRedFlowerButton->setTitleColor(rewards::boardGreen());
    aboutSmallRedFlowerButton->titleLabel()->setFont(rewards::font(13));
    // The screen owns the view, the view the button and the button this handler: a strong pointer
    // here would close the circle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    aboutSmallRedFlowerButton->addTarget(
        [weak](Control&) {
            if (auto screen = std::static_pointer_cast<SmallRedlistDetailVC>(weak.lock())) screen->aboutSmallRedFlower();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(aboutSmallRedFlowerButton);

    sPage = 1;
    dataOwnerArray = std::make_shared<FlowersModel::List>();
    // In a view of 320 by 480 the button sits at x 220 and the table at y 30 with height 450.
    redListTableView = std::make_shared<RankPeriodTableView>(
        Rect{0, kAboutHeight, bounds.size.width, bounds.size.height - kAboutHeight}, TableViewStyle::Plain,
        RankPeriodTableView::kFlowers, RankPeriod::All);
    redListTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    redListTableView->setSectionFooterHeight(0);
    redListTableView->rankDelegate = this;
    // The table gets the list once, while it is still empty. Later code changes the contents in
    // place and calls reloadData, so the pointer must stay the same.
    redListTableView->setRankDataArr(dataOwnerArray);
    redListTableView->pullingDelegate();
    view()->addSubview(redListTableView);
    getMyselfDataSource();
}

void SmallRedlistDetailVC::getMyselfDataSource() {
    if (summaryPending_) return;
    summaryPending_ = true;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary(
        {{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}, {"type", "FLOWER"}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    FlowersModel::requestFlowersAndRanking(parameters, [weak](const FlowersModel::List& rows, bool success) {
        auto screen = std::static_pointer_cast<SmallRedlistDetailVC>(weak.lock());
        if (!screen) return;
        // Lowered before the result is looked at, so that a failed or empty summary can be asked
        // for again.
        screen->summaryPending_ = false;
        if (!success) screen->failureTip.loadFailed(*screen->view());
        if (!success || rows.empty()) return;
        // Only the first row is kept, and it replaces the whole list. The return above guarantees
        // that there is one.
        screen->dataOwnerArray->assign(rows.begin(), rows.begin() + 1);
        if (screen->redListTableView) screen->redListTableView->reloadData();
        screen->getDataFromServer({});
    });
}

void SmallRedlistDetailVC::getDataFromServer(FlowersModel::Completion finish) {
    // One page at a time: a second ask while one is out would fetch it twice.
    if (pagePending_) {
        // A refused call is still answered, with no rows and false, so the caller does not wait
        // for a page that will not come.
        if (finish) finish({}, false);
        return;
    }
    pagePending_ = true;
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"sPage", Value(static_cast<long>(sPage))},
                                          {"pageSize", "10"}});
    // One entry is just the own record, which is no place in the ranking. After a first page of
    // ten the list has 11, and the last one's rank and flowers go along.
    if (dataOwnerArray->size() > 1) {
        parameters.set("rank", dataOwnerArray->back()->rank);
        parameters.set("flowers", dataOwnerArray->back()->flowers);
    }
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ProgressOverlay> weakOverlay = overlay;
    std::weak_ptr<ViewController> weak = weak_from_this();
    FlowersModel::requestFlowersDataSource(
        [weak, weakOverlay, finish](const FlowersModel::List& rows, bool success) {
            // Hidden before the check for the screen, so the wait ends even when the screen is
            // gone.
            if (auto shown = weakOverlay.lock()) shown->hide(true);
            auto screen = std::static_pointer_cast<SmallRedlistDetailVC>(weak.lock());
            if (!screen) return;
            screen->pagePending_ = false;
            // The page number moves on success only: if page 3 fails, the next call asks for page
            // 3 again.
            if (success) screen->sPage += 1;
            else
                screen->failureTip.loadFailed(*screen->view());
            if (finish) {
                // With a finish the rows are handed on and the list is left alone here; adding
                // them in both places would show them twice.
                finish(rows, success);
            } else if (success) {
                screen->dataOwnerArray->insert(screen->dataOwnerArray->end(), rows.begin(), rows.end());
                if (screen->redListTableView) screen->redListTableView->reloadData();
            }
        },
        parameters);
}

void SmallRedlistDetailVC::reloadMoreData(RankPeriodTableView&, FlowersModel::Completion done) {
    // Without the own record there is nothing to page from: ask for the summary again.
    if (dataOwnerArray->empty()) {
        getMyselfDataSource();
        // The table is released at once; rows from the new summary arrive through its own chain,
        // not through this completion.
        done({}, false);
        return;
    }
    getDataFromServer(std::move(done));
}

void SmallRedlistDetailVC::cheatOtherUserMessage(RankPeriodTableView&, const std::shared_ptr<ViewController>& page) {
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void SmallRedlistDetailVC::aboutSmallRedFlower() {
    if (auto nav = navigationController()) nav->pushViewController(IntroduceSmallRedFlowsVC::init(), true);
}

}  // namespace kv
