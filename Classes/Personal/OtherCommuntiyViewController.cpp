/*
 * Shows one member's posts in a table below a fixed picture header, and lets the visitor follow,
 * write to, rate, report or visit the shop of that member. The first entry of sharingList_ doubles
 * as the member's record: avatar, stars, follow state, share type and shop address are read from
 * it, while id and nickname come from the opener. So placeHeader draws the header anew from that
 * entry, or puts up a bare back button when the list is empty. A follow change goes from the sheet
 * to the service; on success it is written into that first entry and the header is redrawn.
 * otherUserId has to be set before the feed is requested, because feedParameters sends it.
 */
#include "Personal/OtherCommuntiyViewController.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Comments/EvaluateViewController.h"
#include "Foundation/ErrorText.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Personal/InSiteLetter.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "device/Analytics.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

// The begin and end calls of the page log must carry the same name to be paired, so both take it
// from here.
constexpr const char* kPageName = "OtherCommuntiyView";

// The buttons show a picture and no title, so the name is handed over as accessibility label;
// without it a screen reader has no words for them.
std::shared_ptr<Button> imageButton(const Rect& frame, const char* picture, const std::string& name) {
    auto button = std::make_shared<Button>(frame);
    button->setBackgroundImage(Image::named(picture));
    button->setAccessibilityLabel(name);
    return button;
}

}  // namespace

OtherCommuntiyViewController::OtherCommuntiyViewController() { setTitle("分享圈"); }

// Built once and returned by reference. layout() and the static rowHeight both use this one
// object, so a height computed without a screen matches the layout the screen itself reports.
const SharingPostLayout& OtherCommuntiyViewController::circleLayout() {
    static const SharingPostLayout look{false, 0, 350, 172, 0};
    return look;
}

// The title item is set before the base class runs its own setup, and the table goes in after it.
void OtherCommuntiyViewController::viewDidLoad() {
    detailItem = "分享圈";
    BaseCommentKeyBoardVC::viewDidLoad();
    setHiddenSendMessageView(true);
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const Rect bounds = view()->bounds();
    // The table begins where the header picture ends and gives up the same height: in a view 568
    // points high it starts at 124 and is 444 high. It does not run under the header, which is a
    // separate view and does not scroll away.
    installTable({0, kHeaderHeight, bounds.size.width, bounds.size.height - kHeaderHeight});
    // The table has just been installed, so these two are raised above it again. The input view is
    // raised last and therefore lies over the full screen button.
    view()->bringSubviewToFront(fullScreenBtn.get());
    view()->bringSubviewToFront(chatInputView.get());
}

void OtherCommuntiyViewController::viewWillAppear(bool animated) {
    BaseCommentKeyBoardVC::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
    // The header brings its own back button, so the navigation bar would be a second one.
    // viewWillDisappear shows the bar again for whichever screen comes next.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void OtherCommuntiyViewController::viewWillDisappear(bool animated) {
    BaseCommentKeyBoardVC::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Extends the parameters of the base class instead of replacing them, so paging by minTm keeps
// working and the feed is narrowed to this member.
Value OtherCommuntiyViewController::feedParameters(const std::string& minTm) const {
    Value parameters = SharingPostsBaseVC::feedParameters(minTm);
    parameters.set("otherUserId", otherUserId);
    return parameters;
}

// --- Header ---------------------------------------------------------------------------------------------

void OtherCommuntiyViewController::nothingLoaded() {
    // The flag outlives this call: the next placeHeader reads it and leaves the "no posts" picture
    // out. A picture already on screen is taken down here at once.
    loadFailed_ = true;
    if (noPosts_) noPosts_->removeFromSuperview();
    Tool::showTipsOnViewWithText(kGeneralErrorText);
}

void OtherCommuntiyViewController::placeHeader() {
    // Read and cleared in one step, so a failure holds back the picture for a single placement and
    // a later empty answer can show it again.
    const bool failed = std::exchange(loadFailed_, false);
    if (header_) header_->removeFromSuperview();
    header_ = drawTableViewHeaderView();
    if (header_) {
        // Inserted below the full screen button rather than simply added, which would put the
        // header over that button and the input view.
        view()->insertSubviewBelow(header_, fullScreenBtn.get());
        if (bareBack_) bareBack_->removeFromSuperview();
        if (noPosts_) noPosts_->removeFromSuperview();
        // Dropping both pointers lets the branch below build the pair afresh should the list
        // become empty again.
        bareBack_.reset();
        noPosts_.reset();
        return;
    }
    // No posts, no header: the navigation bar is hidden, so offer the way back
    // here, and say that there is nothing to show.
    if (!bareBack_) {
        using Self = OtherCommuntiyViewController;
        // Same frame, picture and label as the back button in the drawn header, so the way back
        // does not move when posts arrive.
        bareBack_ = imageButton({0, 28, 60, 27}, "img_sharing_navback", "返回");
        bareBack_->addTarget(act<Self>(&Self::navBacnBtnAction), ControlEvents::TouchUpInside);
        noPosts_ = std::make_shared<ImageView>(Rect{90, 180, 141, 136});
        noPosts_->setImage(Image::named("img_list_dataiisnil"));
    }
    // The picture is created together with the button even after a failure, but only inserted when
    // the load did not fail. On repeated calls the views exist already and are just put in place
    // again.
    if (!failed) view()->insertSubviewBelow(noPosts_, fullScreenBtn.get());
    view()->insertSubviewBelow(bareBack_, fullScreenBtn.get());
}

// Builds a complete new header each time and keeps no reference to its parts. Changes of the first
// post, such as its follow state, become visible only when placeHeader calls this again.
std::shared_ptr<View> OtherCommuntiyViewController::drawTableViewHeaderView() {
    if (sharingList_.empty()) return nullptr;
    using Self = OtherCommuntiyViewController;
    const auto& first = *sharingList_.front();
    const double width = shareTableView_ ? shareTableView_->frame().size.width : view()->bounds().size.width;
    // The view is 140 high but its picture only 124, the height kept free above the table. The
    // lowest 16 points are clear, so the rows beneath stay visible there.
    auto header = std::make_shared<View>(Rect{0, 0, width, 140});
    header->setBackgroundColor(Color::clear());
    auto background = std::make_shared<ImageView>(Rect{0, 0, width, 124});
    background->setImage(Image::named("sharing_head_bgview"));
    background->setBackgroundColor(Color::rgb(232, 58, 22));
    background->setUserInteractionEnabled(true);
    header->addSubview(background);

    auto avatar = std::make_shared<Button>(Rect{120, 33, 80, 80});
    // Half of the 80 point side, which makes the avatar a circle; clipping is needed as well, or
    // the square picture would cover the rounded corners.
    avatar->layer()->setCornerRadius(40);
    avatar->layer()->setBorderColor(Color::rgb(245, 230, 236));
    avatar->layer()->setBorderWidth(3);
    avatar->setClipsToBounds(true);
    avatar->setAccessibilityLabel("TA的评价");
    setBackgroundImageWithURL(avatar, first.img.value_or(""), ControlState::Normal, Image::named("img_master_small"));
    avatar->addTarget(act<Self>(&Self::ratingBtnAction), ControlEvents::TouchUpInside);
    header->addSubview(avatar);

    auto name = std::make_shared<Label>(Rect{13, 76, 100, 36});
    // The name comes from the opener, not from the post, so it reads the same here as in the
    // alerts and the letter.
    name->setText(otherNickName);
    name->setTextAlignment(TextAlignment::Center);
    name->setFont(Font::system(12));
    name->setTextColor(Color::white());
    name->setBackgroundColor(Color::rgb(255, 71, 59));
    // Half the height of 36, so the label has fully round ends.
    name->layer()->setCornerRadius(18);
    name->setClipsToBounds(true);
    header->addSubview(name);

    auto back = imageButton({0, 28, 60, 27}, "img_sharing_navback", "返回");
    back->addTarget(act<Self>(&Self::navBacnBtnAction), ControlEvents::TouchUpInside);
    header->addSubview(back);

    // Read once so that picture, spoken label and action cannot disagree. The action is fixed when
    // the button is made, which is why a follow change needs a new header.
    const bool followed = isFollowed();
    auto follow = imageButton({220, 75, 36, 36}, followed ? "img_othershare_unfriend" : "img_othersharing_add",
                              followed ? "取消关注" : "添加关注");
    follow->addTarget(followed ? act<Self>(&Self::cancelFollowd) : act<Self>(&Self::addFollowd),
                      ControlEvents::TouchUpInside);
    header->addSubview(follow);

    auto letter = imageButton({270, 76, 36, 36}, "img_othersharing_msg", "站内信");
    letter->addTarget(act<Self>(&Self::sendMessageBtnAction), ControlEvents::TouchUpInside);
    header->addSubview(letter);

    // Centred under the avatar: 142.5 plus half of 35 is 160, the same as 120 plus half of 80. It
    // starts at 106 while the avatar ends at 113, and being added later it covers that lower edge.
    auto stars = std::make_shared<View>(Rect{142.5, 106, 35, 14});
    stars->setBackgroundColor(Color::rgb(208, 2, 27));
    char score[16];
    // Rounded to one decimal, so "4" is shown as 4.0. snprintf cuts the text at 15 characters
    // instead of writing past the buffer.
    std::snprintf(score, sizeof score, "%.1f", Value(first.myStars.value_or("")).doubleValue());
    auto scoreLabel = std::make_shared<Label>(Rect{0, 2, 23, 12});
    scoreLabel->setText(score);
    scoreLabel->setFont(Font::named("FZLTXHJW--GB1-0", 10));
    scoreLabel->setTextColor(Color::white());
    scoreLabel->setTextAlignment(TextAlignment::Center);
    stars->addSubview(scoreLabel);
    auto star = std::make_shared<ImageView>(Rect{23, 2, 10, 10});
    star->setImage(Image::named("img_appraisewhitestar"));
    stars->addSubview(star);
    header->addSubview(stars);

    // A post without a share type compares unequal to the filled optional, so it gets no shop
    // button.
    if (first.shareType == std::optional<std::string>("BUSINESS")) {
        auto shop = imageButton({252, 28, 68, 27}, "img_sharing_gotoshop", "TA的店铺");
        shop->addTarget(act<Self>(&Self::shopBtnAction), ControlEvents::TouchUpInside);
        header->addSubview(shop);
    }
    return header;
}

bool OtherCommuntiyViewController::isFollowed() const {
    // Only the exact text "true" counts; a missing value, other text or an empty list all mean not
    // followed.
    return !sharingList_.empty() && sharingList_.front()->isFollowed == std::optional<std::string>("true");
}

// --- The member --------------------------------------------------------------------------------------------

bool OtherCommuntiyViewController::isOwnCircle() const {
    // A visitor without an id, or with an empty one, owns no circle. Without the empty check he
    // would match a member whose id is empty too.
    const auto me = UserModel::sharedUser()->userId();
    return me && !me->empty() && *me == otherUserId;
}

void OtherCommuntiyViewController::ratingBtnAction() {
    auto evaluations = EvaluateViewController::init();
    evaluations->currentUserId = otherUserId;
    evaluations->currentNickName = otherNickName;
    if (auto navigation = navigationController()) navigation->pushViewController(evaluations, true);
}

void OtherCommuntiyViewController::navBacnBtnAction() { back(); }

void OtherCommuntiyViewController::back() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void OtherCommuntiyViewController::addFollowd() { followSheet(true); }

void OtherCommuntiyViewController::cancelFollowd() { followSheet(false); }

// The header button passes the direction it was drawn with, and the sheet keeps that direction
// until a choice is made.
void OtherCommuntiyViewController::followSheet(bool adding) {
    if (isOwnCircle()) {
        Tool::alertWithTitle(adding ? "不能对您自己进行添加关注操作" : "不能对您自己进行取消关注操作", "", "确定",
                             std::nullopt);
        return;
    }
    const std::string change = adding ? "添加关注" : "取消关注";
    // The sheet and the alert after it can outlast the screen, so their callbacks hold it weakly
    // and do nothing once it is gone. shared_from_this needs the screen to be owned by a
    // shared_ptr, as init() provides.
    std::weak_ptr<OtherCommuntiyViewController> weak =
        std::static_pointer_cast<OtherCommuntiyViewController>(shared_from_this());
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, std::string("取消"),
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->shareTableView_);
        },
        [weak, adding, change](long, const std::string& title) {
            auto self = weak.lock();
            if (!self) return;
            // The choice is recognised by its title, not its position, so these texts must stay
            // equal to those in the button list at the end of the call.
            if (title == "举报用户") {
                self->reportUser();
            } else if (title == change && adding) {
                self->follow(true);
            } else if (title == change) {
                // Unfollowing asks once more.
                SimplifyAlertView::alertWithTitle(
                    std::string("取消关注"), "您确认要取消 " + self->otherNickName + " 的关注?",
                    [weak](long index) {
                        // Index 0 is the cancel button and changes nothing. The screen is locked
                        // again here because it may have closed while the question was open.
                        if (auto screen = weak.lock(); screen && index != 0) screen->follow(false);
                    },
                    std::string("取消"), {Value("确定")});
            }
        },
        std::nullopt, {Value(change), Value("举报用户")});
}

void OtherCommuntiyViewController::follow(bool add) {
    // One change at a time; the header shows what the service holds.
    auto ticket = followGuard_.begin();
    // No ticket means another change is still under way, so a second tap sends nothing.
    if (!ticket) return;
    std::weak_ptr<OtherCommuntiyViewController> weak =
        std::static_pointer_cast<OtherCommuntiyViewController>(shared_from_this());
    auto done = [weak, add, ticket = *ticket](bool success, const std::optional<Error>&) {
        // Settled before the screen is looked up, so the ticket is finished even if the screen has
        // closed meanwhile.
        ticket.finish(success);
        auto self = weak.lock();
        if (!self) return;
        if (!success) {
            Tool::alertWithTitle(add ? "关注失败，请重新关注" : "取消关注失败，请稍后再试", "", "确定", std::nullopt);
            return;
        }
        // The list may have been emptied while the call ran, hence the check. The new state has to
        // be stored before placeHeader, which chooses the follow button from it.
        if (!self->sharingList_.empty()) self->sharingList_.front()->isFollowed = add ? "true" : "false";
        self->placeHeader();
        // The header offers the other way now.
        self->followGuard_.rearm();
        if (add) Tool::alertWithTitle("关注成功", "", "确定", std::nullopt);
    };
    if (add)
        SharingCommunityModel::sharingAddFollow(otherUserId, done);
    else
        SharingCommunityModel::sharingCancelFollow(otherUserId, done);
}

void OtherCommuntiyViewController::reportUser() {
    auto report = std::make_shared<ComplainViewController>();
    report->type = "USER";
    // What is reported is the member himself, so his id goes in both as the content and as the
    // user.
    report->bcontent = "用户举报";
    report->bconentid = otherUserId;
    report->key = "0";
    report->buserid = otherUserId;
    report->bturename = otherNickName;
    report->turename = UserModel::sharedUser()->userName().value_or("");
    if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

// Refuses a letter to oneself before any prompt opens, by the same test the follow sheet uses.
void OtherCommuntiyViewController::sendMessageBtnAction() {
    if (isOwnCircle()) {
        Tool::alertWithTitle("不能向您自己发送消息", "", "确定", std::nullopt);
        return;
    }
    InSiteLetter letter;
    letter.alertTitle = "站内信";
    letter.nickName = otherNickName;
    letter.toUserId = otherUserId;
    letter.letterTitle = "无主题";
    showLetterPrompt(std::move(letter));
}

void OtherCommuntiyViewController::shopBtnAction() {
    if (sharingList_.empty()) return;
    std::string address = sharingList_.front()->shopUrl.value_or("");
    // Takes out all spaces, also those inside the text: " ab c " becomes "abc".
    std::erase(address, ' ');
    Application::shared()->openURLOutside(address);
}

}  // namespace kv
