/*
 * Runs a board of four periods, where a tap and a swipe both end in showPeriod(), which moves the
 * marks and asks for a first page if the period's list is empty. Tables pull later pages through
 * reloadMoreData(). Both kinds of request go through getDataFromServerWithType() and the
 * subclass's sendRequest(). One index, 0 to 3, ties together the button, type, list, page number
 * and table of a period.
 */
#include "Rewards/LeaderBoardScreens.h"

#include "Foundation/UIViewDraw.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {
const char* const kPeriodTitles[4] = {"日榜", "周榜", "月榜", "总榜"};
constexpr double kBarHeight = 38;
}  // namespace

// The tables and the scroll view hold this screen as a plain pointer, so it is cleared here in
// case one of them outlives the screen. The null checks cover a screen whose view never loaded.
LeaderBoardScreen::~LeaderBoardScreen() {
    for (const auto& table : tables)
        if (table) table->rankDelegate = nullptr;
    if (rankScrollView) rankScrollView->setDelegate(nullptr);
}

void LeaderBoardScreen::viewDidLoad() {
    const Rect bounds = view()->bounds();
    UIViewDraw::setBackGroundViewGlobal(*view());
    dayClassScrollView = std::make_shared<ScrollView>(Rect{0, 0, bounds.size.width, kBarHeight});
    dayClassScrollView->setBackgroundColor(Color::white());
    view()->addSubview(dayClassScrollView);
    // Weak, because the screen holds the buttons and their handlers would otherwise hold the
    // screen. weak_from_this() needs a screen owned by a shared_ptr, as init() makes it.
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (int k = 0; k < 4; ++k) {
        // The buttons start at x 12, 90, 168 and 246, one every 78. The green bar uses the same
        // step from 22, which centres its 50 points under a 70-point button: 12 + 35 = 22 + 25.
        // Change these numbers together with setRankScrollViewPageFrame().
        auto button = std::make_shared<Button>(Rect{78.0 * k + 12, 4, 70, 30});
        button->setTitle(kPeriodTitles[k]);
        button->setTitleColor(Color::black());
        button->titleLabel()->setFont(rewards::font(15));
        button->addTarget(
            [weak, k](Control&) {
                if (auto screen = std::static_pointer_cast<LeaderBoardScreen>(weak.lock())) screen->showPeriod(k);
            },
            ControlEvents::TouchUpInside);
        dayClassScrollView->addSubview(button);
        periodButtons[static_cast<std::size_t>(k)] = button;
    }
    titleImageView = std::make_shared<View>(Rect{22, kBarHeight - 3, 50, 3});
    titleImageView->setBackgroundColor(rewards::boardGreen());
    dayClassScrollView->addSubview(titleImageView);

    rankScrollView = std::make_shared<ScrollView>(
        Rect{0, kBarHeight, bounds.size.width, bounds.size.height - kBarHeight});
    rankScrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    rankScrollView->setPagingEnabled(true);
    rankScrollView->setDelegate(this);
    view()->addSubview(rankScrollView);
    // The lists must exist before the first request or showPeriod(), since both use them without a
    // null check.
    for (auto& list : lists)
        if (!list) list = std::make_shared<FlowersModel::List>();
    periodButtons[0]->setTitleColor(rewards::boardGreen());
    // The subclass hook comes after the bar and the paged view are built, which it changes, but
    // before the tables exist, so it must not touch those.
    boardDidLoad();
    getDataFromServerWithType(0, true, {});
    addTableViews();
}

void LeaderBoardScreen::addTableViews() {
    // On taller screens the paged view is sized from the screen instead of the view's bounds: a
    // height of 568 gives 568 - 64 - 38 = 466. This has to come before the page frame is read, as
    // the content size and the four tables are derived from it.
    if (Screen::size().height > 560) {
        const Rect bar = dayClassScrollView->frame();
        rankScrollView->setFrame({bar.origin.x, bar.maxY(), Screen::size().width, Screen::size().height - 64 - kBarHeight});
    }
    const Rect page = rankScrollView->frame();
    rankScrollView->setContentSize({page.size.width * 4, page.size.height});
    const int type = isCarbon() ? 0 : 1;
    for (int k = 0; k < 4; ++k) {
        const Rect frame{page.size.width * k, 0, page.size.width, page.size.height};
        std::shared_ptr<RankPeriodTableView> table;
        switch (k) {
            case 0: table = std::make_shared<RankListTableView>(frame, TableViewStyle::Plain, type); break;
            case 1: table = std::make_shared<RankWeekListTableView>(frame, TableViewStyle::Plain, type); break;
            case 2: table = std::make_shared<RankMonthListTableView>(frame, TableViewStyle::Plain, type); break;
            default: table = std::make_shared<RankAllListTableView>(frame, TableViewStyle::Plain, type); break;
        }
        table->rankDelegate = this;
        rankScrollView->addSubview(table);
        tables[static_cast<std::size_t>(k)] = table;
    }
}

// An unknown period, or a first page already on its way, returns without calling finish. A first
// page never calls finish at all; its rows go into the period's list and table.
void LeaderBoardScreen::getDataFromServerWithType(int period, bool firstRequest, FlowersModel::Completion finish) {
    if (period < 0 || period > 3) return;
    const auto index = static_cast<std::size_t>(period);
    if (firstRequest) {
        if (firstPagePending_[index]) return;
        firstPagePending_[index] = true;
    }
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"pageSize", "10"},
                                          {"type", kTypes[index]}});
    // A later page is found by its number and by the rank and userCount of the list's last row,
    // both empty if the list is. A first page sends none of the three.
    if (!firstRequest) {
        parameters.set("sPage", std::to_string(pages[index]));
        const auto& list = lists[index];
        parameters.set("rank", list->empty() ? std::string() : list->back()->rank);
        parameters.set("userCount", list->empty() ? std::string() : list->back()->userCount);
    }
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ProgressOverlay> weakOverlay = overlay;
    sendRequest(
        [weak, weakOverlay, index, firstRequest, finish](const FlowersModel::List& rows, bool success) {
            auto screen = std::static_pointer_cast<LeaderBoardScreen>(weak.lock());
            // The overlay is hidden before the screen is checked, so it goes away even if the
            // screen no longer exists.
            if (auto shown = weakOverlay.lock()) shown->hide(true);
            if (!screen) return;
            // Cleared on success and failure alike; otherwise one failed first page would block
            // that period for as long as the screen lives.
            if (firstRequest) screen->firstPagePending_[index] = false;
            if (!success) {
                // The page number stays as it was, so the next try asks for the same page again.
                screen->failureTip.loadFailed(*screen->view());
                if (!firstRequest && finish) finish({}, false);
                return;
            }
            if (firstRequest) {
                auto& list = screen->lists[index];
                // Later pages are not added here; their rows go only to finish.
                list->insert(list->end(), rows.begin(), rows.end());
                auto& table = screen->tables[index];
                if (table) screen->isCarbon() ? table->setCarbonDataArr(list) : table->setRankDataArr(list);
                if (table) table->reloadData();
            } else if (finish) {
                finish(rows, true);
            }
            // Pages start at 1, so after the first page the number is 2, which is what the next
            // pull sends as sPage.
            screen->pages[index] += 1;
        },
        parameters, firstRequest);
}

void LeaderBoardScreen::showPeriod(int period) {
    if (period < 0 || period > 3) return;
    for (int k = 0; k < 4; ++k)
        periodButtons[static_cast<std::size_t>(k)]->setTitleColor(k == period ? rewards::boardGreen() : Color::black());
    // A period whose list has rows is shown without a new request. A tap while the first page is
    // loading gets here too, and the pending flag stops it.
    if (lists[static_cast<std::size_t>(period)]->empty()) getDataFromServerWithType(period, true, {});
    // Must be set before setRankScrollViewPageFrame(), which works out the bar's place from it:
    // period 2 gives 2 * 78 + 22 = 178.
    currentPage = period;
    setRankScrollViewPageFrame();
    const Rect page = rankScrollView->frame();
    rankScrollView->scrollRectToVisible({page.size.width * period, rankScrollView->contentOffset().y, page.size.width,
                                         page.size.height},
                                        true);
}

void LeaderBoardScreen::setRankScrollViewPageFrame() {
    std::weak_ptr<View> indicator = titleImageView;
    const double x = static_cast<double>(currentPage) * 78 + 22;
    View::animate(0.1, [indicator, x] {
        if (auto view = indicator.lock()) {
            Rect frame = view->frame();
            frame.origin.x = x;
            view->setFrame(frame);
        }
    });
}

// A finished swipe takes the same path as a tap, so the colours, the bar and a missing first page
// are handled in one place.
void LeaderBoardScreen::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != rankScrollView.get()) return;
    const long page = static_cast<long>(scrollView.contentOffset().x / 320);
    currentPage = page;
    if (page >= 0 && page <= 3) showPeriod(static_cast<int>(page));
}

void LeaderBoardScreen::cheatOtherUserMessage(RankPeriodTableView&, const std::shared_ptr<ViewController>& page) {
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

// The table's own period picks the list and page number, not currentPage, so a pull still loads
// the right board if another period has been shown meanwhile.
void LeaderBoardScreen::reloadMoreData(RankPeriodTableView& table, FlowersModel::Completion done) {
    getDataFromServerWithType(static_cast<int>(table.period()), false, std::move(done));
}

// Switches off bouncing and locks a drag to one direction, so that moving between periods and
// scrolling a table do not mix. The button's handler may cast to RankListVC because only that
// class installs it.
void RankListVC::boardDidLoad() {
    rankScrollView->setBounces(false);
    rankScrollView->setDirectionalLockEnabled(true);
    aboutScoreButton = std::make_shared<Button>(Rect{236, 4, 80, 30});
    aboutScoreButton->setHidden(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    aboutScoreButton->addTarget(
        [weak](Control&) {
            if (auto screen = std::static_pointer_cast<RankListVC>(weak.lock())) screen->touchUpAboutButton();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(aboutScoreButton);
}

void RankListVC::touchUpAboutButton() {
    // Without a navigation controller the tap does nothing.
    if (auto* navigation = navigationController()) navigation->pushViewController(IntrodeceRankListVC::init(), true);
}

void CarbonDischargeRankVC::boardDidLoad() {
    titleImageView->setBackgroundColor(rewards::boardGreen());
}

}  // namespace kv
