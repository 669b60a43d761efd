#include "Comments/SharingCommunityViewController.h"

#include "Comments/EvaluateViewController.h"
#include "Community/NewsBaskMassageVC.h"
#include "Foundation/CFileOperate.h"
#include "Friends/FansListViewController.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Publishing/CreateBaskViewController.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char* kFont = "FZLTXHJW--GB1-0";
// Used for both the start and the end of the page view, which have to carry the same name to form
// a pair.
constexpr const char* kPageName = "SharingCommunityView";

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

}  // namespace

// The instance must be owned by a shared_ptr from the start, because viewDidLoad and the page
// requests call shared_from_this.
std::shared_ptr<SharingCommunityViewController> SharingCommunityViewController::init() {
    return std::make_shared<SharingCommunityViewController>();
}

SharingCommunityViewController::SharingCommunityViewController() {
    setTitle("分享圈");
    // Makes the base redraw the header after each successful refresh, so that its counts follow
    // the new first post.
    redrawsHeaderOnRefresh_ = true;
}

// One layout serves both the static rowHeight and the drawing through layout(), which keeps
// measured and drawn rows in step.
const SharingPostLayout& SharingCommunityViewController::feedLayout() {
    // The poster's line sits above the item box.
    static const SharingPostLayout look{true, 27.5, 400, 200, 7};
    return look;
}

// --- Life cycle -------------------------------------------------------------------------------------

void SharingCommunityViewController::viewDidLoad() {
    detailItem = "分享圈";
    BaseCommentKeyBoardVC::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // The observer blocks hold the screen weakly, so a registered notification does not keep it
    // alive.
    std::weak_ptr<SharingCommunityViewController> weak =
        std::static_pointer_cast<SharingCommunityViewController>(shared_from_this());
    observers_.observe(kRefrashSharingViewNotification, [weak](const Notification&) {
        if (auto self = weak.lock()) self->refrashViewController();
    });
    observers_.observe(kFollowRefrashNotification, [weak](const Notification&) {
        if (auto self = weak.lock()) self->followRefrashViewController();
    });
    const Rect bounds = view()->bounds();
    // The table starts below the fixed header. On a view 320 by 568 it gets y 124 and a height of
    // 568 - 44 - 124 = 400.
    installTable({0, kHeaderHeight, bounds.size.width, bounds.size.height - 44 - kHeaderHeight});
    // installTable has just added the table on top of the other views, so the cover button and the
    // input bar must be raised again, the bar last and thus uppermost.
    view()->bringSubviewToFront(fullScreenBtn.get());
    view()->bringSubviewToFront(chatInputView.get());
}

void SharingCommunityViewController::viewWillAppear(bool animated) {
    BaseCommentKeyBoardVC::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
    // The bar's state is set on each appearance, since viewWillDisappear shows it again for the
    // screen that follows.
    showTitleBar(nothingLoaded_, animated);
}

void SharingCommunityViewController::showTitleBar(bool shown, bool animated) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(!shown, animated);
}

void SharingCommunityViewController::nothingLoaded() {
    // The flag has to be set before placeHeader: with an empty list drawTableViewHeaderView
    // returns null unless it is set.
    nothingLoaded_ = true;
    showTitleBar(true, false);
    placeHeader();
    Toast::show(*view(), "请求数据失败", 1.5, ToastPosition::Center);
}

void SharingCommunityViewController::viewWillDisappear(bool animated) {
    BaseCommentKeyBoardVC::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
    // Shown whatever nothingLoaded_ says, so the next screen on the stack gets its title bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Rebuilds the notices bar from the stored file and redraws the loaded rows; no page is requested.
// The counter rises even before a table exists.
void SharingCommunityViewController::refrashViewController() {
    ++reloadCount_;
    if (!shareTableView_) return;
    shareTableView_->setTableHeaderView(alertHeaderView());
    shareTableView_->reloadData();
    finishLoading();
}

// Redraws the member's header, where the dot for new followers sits, and leaves the notices bar
// alone.
void SharingCommunityViewController::followRefrashViewController() {
    ++reloadCount_;
    if (!shareTableView_) return;
    placeHeader();
    shareTableView_->reloadData();
}

// --- Headers -------------------------------------------------------------------------------------------

std::shared_ptr<View> SharingCommunityViewController::alertHeaderView() {
    const double width = view()->bounds().size.width;
    const Value notices = CFileOperate().getArrayFromFile(Value(kPraiseNoticesFile));
    const long count = notices.isArray() ? static_cast<long>(notices.asArray().size()) : 0;
    // With no notices, or no readable file, the bar is 0 high and has no button, so the first post
    // moves up. Three notices give a bar 50 high reading "3条新消息".
    auto bar = std::make_shared<View>(Rect{0, 0, width, count == 0 ? 0.0 : 50.0});
    bar->setBackgroundColor(Color::clear());
    if (count == 0) return bar;
    auto button = std::make_shared<Button>(Rect{105, 12, 110, 30});
    button->setBackgroundColor(Color::rgb(232, 58, 22));
    button->layer()->setCornerRadius(6);
    button->setClipsToBounds(true);
    button->addTarget(act<SharingCommunityViewController>(&SharingCommunityViewController::alertBtnAction),
                      ControlEvents::TouchUpInside);
    auto caption = label({0, 8.5, 80, 14}, std::to_string(count) + "条新消息", Font::named(kFont, 13), Color::white(),
                         TextAlignment::Right);
    // The caption lies on top of the button and would otherwise take the tap meant for it.
    caption->setUserInteractionEnabled(false);
    button->addSubview(caption);
    auto arrow = std::make_shared<ImageView>(Rect{88, 10, 6, 10});
    arrow->setImage(Image::named("img_sharing_rightarrow"));
    button->addSubview(arrow);
    bar->addSubview(button);
    return bar;
}

// Called for a failed first page too, so stored notices can be opened even when no posts came.
void SharingCommunityViewController::firstPageArrived() { shareTableView_->setTableHeaderView(alertHeaderView()); }

void SharingCommunityViewController::placeHeader() {
    if (nothingLoaded_ && !sharingList_.empty()) {
        // Posts came after all: the screen draws its own header again.
        nothingLoaded_ = false;
        showTitleBar(false, false);
    }
    // The header is a subview of the screen, not of the table, and does not scroll. The old one is
    // removed first, or repeated calls would stack headers.
    if (personalHeader_) personalHeader_->removeFromSuperview();
    personalHeader_ = drawTableViewHeaderView();
    // Placed under the cover button, so that an open input bar still covers the header's buttons.
    if (personalHeader_) view()->insertSubviewBelow(personalHeader_, fullScreenBtn.get());
}

std::shared_ptr<View> SharingCommunityViewController::drawTableViewHeaderView() {
    // Without any page the member's own picture stands in; the figures are unknown.
    SharingCommunityModel standIn;
    standIn.img = UserModel::sharedUser()->userImage;
    if (sharingList_.empty() && !nothingLoaded_) return nullptr;
    // Both branches are existing objects, so this is a reference and no record is copied; standIn
    // therefore has to be declared in this scope.
    const auto& first = sharingList_.empty() ? standIn : *sharingList_.front();
    const double width = view()->bounds().size.width;
    auto header = std::make_shared<View>(Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    auto background = std::make_shared<ImageView>(Rect{0, 0, width, kHeaderHeight});
    background->setImage(Image::named("sharing_head_bgview"));
    background->setBackgroundColor(Color::rgb(232, 58, 22));
    header->addSubview(background);
    using Self = SharingCommunityViewController;
    auto avatar = std::make_shared<Button>(Rect{120, 33, 80, 80});
    avatar->layer()->setCornerRadius(40);
    avatar->layer()->setBorderColor(Color::rgb(245, 230, 236));
    avatar->layer()->setBorderWidth(3);
    avatar->setClipsToBounds(true);
    avatar->setAccessibilityLabel("我的评价");
    setBackgroundImageWithURL(avatar, text(first.img), ControlState::Normal, Image::named("img_master_small"));
    // The cast picks the overload without arguments; the base's headImageAction, which takes a
    // post, is visible here as well.
    avatar->addTarget(act<Self>(static_cast<void (Self::*)()>(&Self::headImageAction)), ControlEvents::TouchUpInside);
    header->addSubview(avatar);
    auto bask = std::make_shared<Button>(Rect{252, 28, 68, 27});
    bask->setBackgroundImage(Image::named("img_sharing_saifenxiang"));
    bask->setAccessibilityLabel("晒分享");
    bask->addTarget(act<Self>(&Self::creatShareAction), ControlEvents::TouchUpInside);
    header->addSubview(bask);
    auto line = std::make_shared<View>(Rect{260, 95, 1, 12});
    line->setBackgroundColor(Color::rgb(255, 114, 103));
    header->addSubview(line);
    auto posts = std::make_shared<Label>(Rect{13, 84, 88, 20});
    // The number large, the words small.
    const std::string number = text(first.snapNum);
    AttributedText attributed(number + " 我的分享");
    // Ranges count UTF-16 units, not bytes. For "12" the large font covers {0, 2} and the small
    // one {2, 5}: a space and four characters, which take 13 bytes in UTF-8.
    attributed.addFont({0, utf16Length(number)}, Font::named("HelveticaNeue", 14));
    attributed.addFont({utf16Length(number), utf16Length(" 我的分享")}, Font::named("HelveticaNeue", 10));
    posts->setFont(Font::named("HelveticaNeue", 10));
    posts->setTextColor(Color::white());
    posts->setAttributedText(attributed);
    posts->setTextAlignment(TextAlignment::Center);
    header->addSubview(posts);
    // Added after the label and larger than it, this button draws the rounded outline and takes
    // the tap.
    auto postsButton = std::make_shared<Button>(Rect{13, 76, 88, 36});
    postsButton->layer()->setCornerRadius(18);
    postsButton->layer()->setBorderColor(Color::white());
    postsButton->layer()->setBorderWidth(1);
    postsButton->setClipsToBounds(true);
    postsButton->setAccessibilityLabel("我的分享");
    postsButton->addTarget(act<Self>(&Self::snapBtnAction), ControlEvents::TouchUpInside);
    header->addSubview(postsButton);
    struct Counter {
        double x;
        std::string count;
        const char* caption;
        void (Self::*action)();
    };
    // Each column pairs two labels with a button 46 high laid over both, so a tap on the number or
    // the word does the same.
    for (const Counter& c : {Counter{200, text(first.fansNum), "粉丝", &Self::fansBtnAction},
                             Counter{260, text(first.concernNum), "关注", &Self::focusBtnAction}}) {
        header->addSubview(label({c.x, 87, 60, 15}, c.count, Font::named(kFont, 10), Color::white(), TextAlignment::Center));
        header->addSubview(
            label({c.x, 102, 60, 12}, c.caption, Font::named(kFont, 9), Color::rgb(253, 210, 197), TextAlignment::Center));
        auto button = std::make_shared<Button>(Rect{c.x, 77, 60, 46});
        button->setAccessibilityLabel(c.caption);
        button->addTarget(act<Self>(c.action), ControlEvents::TouchUpInside);
        header->addSubview(button);
    }
    // The file is read but not deleted here, so the dot comes back on each redraw while entries
    // remain.
    const Value follows = CFileOperate().getArrayFromFile(Value(kFollowNoticesFile));
    if (follows.isArray() && !follows.asArray().empty()) {
        auto dot = std::make_shared<ImageView>(Rect{240, 85, 5, 5});
        dot->setImage(Image::named("img_moment notification"));
        dot->setAccessibilityLabel("新粉丝");
        header->addSubview(dot);
    }
    // The stand-in knows no stars: a badge reading 0.0 would be a figure nobody sent.
    if (sharingList_.empty()) return header;
    auto stars = std::make_shared<View>(Rect{142.5, 106, 35, 14});
    stars->setBackgroundColor(Color::rgb(208, 2, 27));
    char score[16];
    // Rounded to one decimal: a stored "4.56" is shown as 4.6.
    std::snprintf(score, sizeof score, "%.1f", Value(text(first.myStars)).doubleValue());
    stars->addSubview(label({0, 1, 23, 12}, score, Font::system(10), Color::white(), TextAlignment::Center));
    auto star = std::make_shared<ImageView>(Rect{23, 2, 10, 10});
    star->setImage(Image::named("img_appraisewhitestar"));
    stars->addSubview(star);
    header->addSubview(stars);
    return header;
}

// Opens the member's own evaluations, whereas the base's overload opens the circle of a post's
// author.
void SharingCommunityViewController::headImageAction() {
    auto user = UserModel::sharedUser();
    auto evaluations = EvaluateViewController::init();
    evaluations->currentUserId = text(user->userId());
    evaluations->currentNickName = text(user->nickName);
    if (auto navigation = navigationController()) navigation->pushViewController(evaluations, true);
}

void SharingCommunityViewController::creatShareAction() {
    auto form = CreateBaskViewController::init();
    form->isChoosePush = false;
    if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}

void SharingCommunityViewController::shareBtnBarAction() {
    creatShareAction();
}

void SharingCommunityViewController::snapBtnAction() {
    auto user = UserModel::sharedUser();
    openCircle(text(user->userId()), text(user->nickName));
}

void SharingCommunityViewController::fansBtnAction() {
    auto list = FansListViewController::init();
    // The same list screen serves both counters: 0 is passed for fans here, 1 for followed members
    // in focusBtnAction.
    list->listType = 0;
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SharingCommunityViewController::focusBtnAction() {
    auto list = FansListViewController::init();
    list->listType = 1;
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SharingCommunityViewController::alertBtnAction() {
    CFileOperate files;
    auto notices = NewsBaskMassageVC::init();
    // The notices must be read before the file is deleted; afterwards the pushed screen holds the
    // sole copy. Deleting the file is what brings the count back to zero at the next redraw.
    notices->newsArr = files.getArrayFromFile(Value(kPraiseNoticesFile));
    files.deleteFilePath(Value(kPraiseNoticesFile));
    if (auto navigation = navigationController()) navigation->pushViewController(notices, true);
}

void SharingCommunityViewController::favoriteBtnAction() {
    if (auto navigation = navigationController()) navigation->pushViewController(MyFocusedItemsViewController::init(), true);
}

}  // namespace kv
