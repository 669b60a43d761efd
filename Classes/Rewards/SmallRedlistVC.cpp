/*
 * Shows two strips of avatars, one for flowers and one for the points ranking, each from a first
 * page of ten records. viewDidLoad builds both sections in one loop and then sends both requests,
 * which answer in either order. A successful answer goes to apply, which stores the records, sizes
 * the strip and has loadImageViewToScrollView fill it; a failed one goes to tellFailure. A tapped
 * avatar leads through the login check to that member's page, and the buttons push the full boards
 * and the rule pages.
 */
#include "Rewards/SmallRedlistVC.h"

#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Rewards/SmallRedlistDetailVC.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// Holds one column of a strip: the avatar from 6 to 75, the name from 76 to 96 and 5 points below.
constexpr double kStripHeight = 101;

std::shared_ptr<Label> sectionLabel(const std::string& text, double y) {
    auto label = std::make_shared<Label>(Rect{10, y, 150, 25});
    label->setText(text);
    label->setFont(rewards::font(15));
    label->setTextColor(Color::black());
    return label;
}

}  // namespace

void SmallRedlistVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("排行榜");
    UIViewDraw::setBackGroundViewGlobal(*view());
    bg_BigScrollView = std::make_shared<ScrollView>(view()->bounds());
    bg_BigScrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    // The size is fixed and does not follow the view's bounds, so the page scrolls where the view
    // is lower than 600 points.
    bg_BigScrollView->setContentSize({320, 600});
    view()->addSubview(bg_BigScrollView);

    std::weak_ptr<ViewController> weak = weak_from_this();
    // The action receives the page as an argument instead of capturing it, so the handler can hold
    // the page weakly and run the action only while it exists. The outer lambda captures by
    // reference, which holds because it is called only inside viewDidLoad; the handler keeps its
    // own copies of weak and action.
    auto addButton = [&](const std::string& title, Rect frame, long tag, std::function<void(SmallRedlistVC&, const Button&)> action) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->setTitleColor(rewards::boardGreen());
        button->titleLabel()->setFont(rewards::font(13));
        button->setTag(tag);
        button->addTarget(
            [weak, action](Control& sender) {
                if (auto page = std::static_pointer_cast<SmallRedlistVC>(weak.lock()))
                    action(*page, static_cast<const Button&>(sender));
            },
            ControlEvents::TouchUpInside);
        bg_BigScrollView->addSubview(button);
    };
    // Tops of the two sections. Each title stands at y and its strip 30 points lower, so the first
    // section covers 10 to 141 and the second 170 to 301.
    const double sections[2] = {10, 170};
    const char* const titles[2] = {"全球小红花榜", "积分排行榜"};
    for (int k = 0; k < 2; ++k) {
        const double y = sections[k];
        bg_BigScrollView->addSubview(sectionLabel(titles[k], y));
        auto strip = std::make_shared<ScrollView>(Rect{0, y + 30, 320, kStripHeight});
        strip->setScrollEnabled(true);
        strip->setClipsToBounds(true);
        strip->setCanCancelContentTouches(false);
        strip->setBackgroundColor(Color::white());
        bg_BigScrollView->addSubview(strip);
        // Has the strip's own frame and is added after it, so its text lies over the strip. It
        // starts hidden, because before an answer it is not known whether the list is empty.
        auto empty = std::make_shared<Label>(Rect{0, y + 30, 320, kStripHeight});
        empty->setText(k == 0 ? "还没有人收到小红花" : "还没有积分排名");
        empty->setTextAlignment(TextAlignment::Center);
        empty->setTextColor(Color::gray());
        empty->setFont(rewards::font(13));
        empty->setHidden(true);
        bg_BigScrollView->addSubview(empty);
        // Both "更多" buttons share one action; moreButtonClicked tells them apart by the tag, 300
        // for the flower board and 0 for the other.
        addButton("更多", {250, y, 60, 25}, k == 0 ? kFlowerBoardTag : 0,
                  [](SmallRedlistVC& page, const Button& sender) { page.moreButtonClicked(sender); });
        if (k == 0) {
            gloableRedflowerScrollView = strip;
            redFlowersLbl = empty;
            addButton("关于红花", {170, y, 80, 25}, 0, [](SmallRedlistVC& page, const Button&) { page.aboutFlowersButtonClicked(); });
        } else {
            gloableRankListScrollView = strip;
            rankingLbl = empty;
            addButton("关于排行榜", {160, y, 90, 25}, 0,
                      [](SmallRedlistVC& page, const Button&) { page.aboutRankListButtonClicked(); });
        }
    }
    dataFlowerArray.clear();
    dataRankArray.clear();
    // Sent only after the loop, since apply uses the strips and the empty labels without checking
    // them for null.
    requestFromDataSource(1);
    requestFromDataSource(2);
}

void SmallRedlistVC::requestFromDataSource(int type) {
    if (type != 1 && type != 2) return;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                                {"ticket", user->ticket().value_or("")},
                                                {"sPage", Value(1L)},
                                                {"pageSize", "10"}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (type == 1) {
        FlowersModel::requestFlowersDataSource(
            [weak](const FlowersModel::List& rows, bool success) {
                // A failure leaves the strip as it was: it never says nobody got a flower.
                auto page = std::static_pointer_cast<SmallRedlistVC>(weak.lock());
                if (!page) return;
                if (success)
                    page->apply(1, rows);
                else
                    page->tellFailure();
            },
            parameters);
        return;
    }
    // Only the ranking request shows the wait, so that two overlays do not lie on each other while
    // both lists load.
    std::weak_ptr<ProgressOverlay> overlay = ProgressOverlay::showAddedTo(*view(), true);
    FlowersModel::requestRankingDataSource(
        [weak, overlay](const FlowersModel::List& rows, bool success) {
            // Comes before the check for the page, so the overlay is taken away even if the page
            // has gone.
            if (auto shown = overlay.lock()) shown->hide(true);
            auto page = std::static_pointer_cast<SmallRedlistVC>(weak.lock());
            if (!page) return;
            if (success)
                page->apply(2, rows);
            else
                page->tellFailure();
        },
        parameters, true);
}

void SmallRedlistVC::tellFailure() {
    // Both strips load at once: one failure of the network is said once, not tip on tip.
    if (failureTold_) return;
    // Nothing in the class lowers this flag again, so after the first tip further failures on the
    // same screen stay silent.
    failureTold_ = true;
    Tool::showTipsOnViewWithText(kGeneralErrorText);
}

// Picks list, strip and label by type, where anything but 1 means the ranking. The label shows
// exactly when the records are empty.
void SmallRedlistVC::apply(int type, const FlowersModel::List& records) {
    auto& list = type == 1 ? dataFlowerArray : dataRankArray;
    auto& strip = type == 1 ? gloableRedflowerScrollView : gloableRankListScrollView;
    (type == 1 ? redFlowersLbl : rankingLbl)->setHidden(!records.empty());
    list = records;
    // Each record takes 80 points: four fill the 320 of the strip, and ten make 800, which
    // scrolls. No records give a width of 0.
    strip->setContentSize({80.0 * static_cast<double>(list.size()), kStripHeight});
    loadImageViewToScrollView(*strip, list);
}

// Adds views to the strip and removes none, so it counts on a strip that has not been filled
// before.
void SmallRedlistVC::loadImageViewToScrollView(ScrollView& strip, const FlowersModel::List& records) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto record = records[i];
        // Columns start 5 points into their slot: record 0 at 5, record 2 at 165. With ten records
        // the last starts at 725 and its name ends at 796, inside the content width of 800.
        const double x = 5 + 80.0 * static_cast<double>(i);
        auto avatar = std::make_shared<ImageView>(Rect{x, 6, 69, 69});
        auto name = std::make_shared<Label>(Rect{x, 76, 71, 20});
        name->setTextColor(Color::gray());
        name->setFont(Font::system(11));
        name->setTextAlignment(TextAlignment::Center);
        name->setText(record->nickName);
        strip.addSubview(avatar);
        strip.addSubview(name);
        // A tap opens the member's page: the avatar stands for the member.
        avatar->setItem("member:" + record->userId);
        avatar->setUserInteractionEnabled(true);
        // The gesture holds the record itself, so a tap still finds its member if the page's list
        // is replaced. The page is held weakly, because it owns the strip and with it this
        // gesture.
        avatar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, record](GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<SmallRedlistVC>(weak.lock())) page->gotoCommentPersonalCenter(record);
        }));
        // The load may end after the strip is gone; a weak pointer keeps the callback from holding
        // the avatar until then.
        std::weak_ptr<ImageView> weakAvatar = avatar;
        const std::string url = record->usrImg;
        setImageWithURL(avatar, url, Image::named("portrait"), ImageLoadOptions::None, {},
                        [weakAvatar, url](ImagePtr, const std::optional<Error>& error, ImageCacheType, bool) {
                            auto view = weakAvatar.lock();
                            // A failed load is tried once more. The second call has no completion,
                            // so another failure starts no third try.
                            if (view && error) setImageWithURL(view, url, Image::named("portrait"), ImageLoadOptions::None, {});
                        });
        avatar->layer()->setCornerRadius(6);
        // The rounded corners cut the picture only when the view clips to its bounds.
        avatar->setClipsToBounds(true);
    }
}

void SmallRedlistVC::gotoCommentPersonalCenter(const std::shared_ptr<FlowersModel>& record) {
    // A tap on one's own avatar does nothing, as the page pushed below is meant for other members.
    if (record->userId == UserModel::sharedUser()->userId().value_or("")) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The login check may take a while, and the page can be closed or taken off its stack
    // meanwhile. Both are therefore looked up again when it answers, and a refused login pushes
    // nothing.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, record](bool success) {
        auto page = weak.lock();
        if (!success || !page || !page->navigationController()) return;
        // A new model filled from the record, so that the shared user, who is the one logged in,
        // stays untouched.
        auto member = std::make_shared<UserModel>();
        member->setUserId(record->userId);
        member->userImage = record->usrImg;
        member->nickName = record->nickName;
        member->setUserName(record->userName);
        page->navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
    });
}

void SmallRedlistVC::moreButtonClicked(const Button& button) {
    auto nav = navigationController();
    if (!nav) return;
    if (button.tag() == kFlowerBoardTag) {
        auto board = SmallRedlistDetailVC::initWithNibName("SmallRedlistDetailVC");
        // Set before the push, because the board reads navTitle in viewDidLoad and sets no title
        // when it is empty.
        board->navTitle = "全球小红花榜";
        nav->pushViewController(board, true);
    } else {
        nav->pushViewController(CarbonOrFlowerOrScoreViewController::init(), true);
    }
}

void SmallRedlistVC::aboutFlowersButtonClicked() {
    if (auto nav = navigationController()) nav->pushViewController(IntroduceSmallRedFlowsVC::init(), true);
}

void SmallRedlistVC::aboutRankListButtonClicked() {
    if (auto nav = navigationController()) nav->pushViewController(IntrodeceRankListVC::init(), true);
}

}  // namespace kv
