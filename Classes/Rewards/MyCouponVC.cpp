/*
 * Shows one group's coupons as a strip of pictures and lets the member look at one or delete it.
 * The creator fills in name, url and delUrl before the view loads, because viewDidLoad sets the
 * title and starts the first load at once. The answer replaces couponArray, and the strip and its
 * gestures are rebuilt from it. A tap fills the detail panel; a long press asks first, and a
 * confirmed deletion loads the list again. Callbacks hold the page weakly, so a late answer does
 * nothing to a closed page.
 */
#include "Rewards/MyCouponVC.h"

#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Rewards/CouponModel.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// Both requests start from these parameters. A missing id or ticket goes out as an empty string,
// so both keys are there in either case.
Value memberParameters() {
    auto user = UserModel::sharedUser();
    return Value::dictionary({{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}});
}

}  // namespace

void MyCouponVC::viewDidLoad() {
    setTitle(name);
    view()->setBackgroundColor(rewards::pageBackground());
    const Rect bounds = view()->bounds();
    myCouponScrollView = std::make_shared<ScrollView>(Rect{0, 20, bounds.size.width, 65});
    myCouponScrollView->setBackgroundColor(Color::white());
    view()->addSubview(myCouponScrollView);
    tipLbl = rewards::label({12, 90, bounds.size.width - 24, 18}, 12, Color::white(0.5));
    tipLbl->setText("点击查看优惠券详情，长按可删除");
    tipLbl->setHidden(true);
    view()->addSubview(tipLbl);
    exchangeView = std::make_shared<View>(Rect{0, 115, bounds.size.width, 200});
    exchangeView->setBackgroundColor(Color::clear());
    ticketImgView = std::make_shared<View>(Rect{10, 0, bounds.size.width - 20, 30});
    ticketImgView->setBackgroundColor(Color::white());
    ticketImgView->layer()->setCornerRadius(3);
    exchangeView->addSubview(ticketImgView);
    view()->addSubview(exchangeView);
    fetchServerData();
    hideExchangeImage(true);
}

// Asks for page 1 with up to 150 entries and nothing after it, so the strip holds just what this
// one answer brings.
void MyCouponVC::fetchServerData() {
    ProgressOverlay::showAddedTo(*view(), true);
    Value parameters = memberParameters();
    parameters.set("sPage", 1);
    parameters.set("pageSize", 150);
    std::weak_ptr<ViewController> weak = weak_from_this();
    CouponModel::fetchCouponWithDict(CouponModel::addressed(parameters, url), 1,
                                     [weak](const auto& coupons, const std::optional<Error>& error) {
                                         auto page = std::static_pointer_cast<MyCouponVC>(weak.lock());
                                         if (!page) return;
                                         // Taken down before the error check, so that a failed
                                         // load doesn't leave the overlay over the page. After an
                                         // error the former coupons and pictures stay as they
                                         // were.
                                         ProgressOverlay::hideFor(*page->view(), true);
                                         if (error) {
                                             NetController::showAlertForError(*error);
                                             return;
                                         }
                                         page->couponArray = *coupons;
                                         page->tipLbl->setHidden(page->couponArray.empty());
                                         page->loadImageViewToScrollView();
                                     });
}

void MyCouponVC::loadImageViewToScrollView() {
    // The details on show may belong to a coupon that is gone from the new list, so the panel is
    // closed first.
    hideExchangeImage(true);
    std::vector<RewardPictureStrip::Picture> pictures;
    for (const auto& coupon : couponArray) pictures.push_back({coupon->img, "coupon:" + coupon->couponId});
    // The loop below takes views[i] to belong to couponArray[i]; this rests on the pictures being
    // pushed in array order, one for each coupon.
    const auto views = strip.lay(*myCouponScrollView, pictures, 45);
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < views.size(); ++i) {
        const Value info = couponArray[i]->pictureDictionary();
        // The view keeps its recognizer and the recognizer its closure, so a strong pointer to the
        // view here would be a cycle that is never freed.
        std::weak_ptr<View> picture = views[i];
        views[i]->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, picture, info](GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<MyCouponVC>(weak.lock())) page->imageRotating(picture.lock(), info);
        }));
        // Deletion is offered only where the service allows it.
        if (!couponArray[i]->couponIsCanDeleteType) continue;
        auto press = std::make_shared<LongPressGestureRecognizer>([weak, info](GestureRecognizer& g) {
            // A held press reports further states as the finger moves and lifts; acting on Began
            // alone asks the question once for each press.
            if (g.state() != GestureState::Began) return;
            if (auto page = std::static_pointer_cast<MyCouponVC>(weak.lock())) page->removeThekvBeans(info);
        });
        press->setMinimumPressDuration(1.0);
        views[i]->addGestureRecognizer(press);
    }
}

// strip.tapped decides whether the panel is open after this tap. The lines are laid in both cases,
// hidden or not.
void MyCouponVC::imageRotating(const std::shared_ptr<View>& picture, const Value& coupon) {
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(coupon);
}

void MyCouponVC::hideExchangeImage(bool hidden) {
    exchangeView->setHidden(hidden);
}

void layCouponLines(View& holder, const Value& details, const Color& textColor) {
    // Walks a copy, because removing a view changes the holder's own list of subviews.
    for (const auto& old : std::vector<std::shared_ptr<View>>(holder.subviews())) old->removeFromSuperview();
    long lines = 0;
    if (details.isDictionary()) {
        for (const auto& [key, value] : details.asDictionary()) {
            if (key == "id") continue;
            // Counted before the frame is made, so the first label stands at 23, not 0. Three
            // shown entries stand at 23, 46 and 69 and give a height of 3 * 23 + 30 = 99; with no
            // dictionary the holder is empty and 30 high.
            ++lines;
            auto label = std::make_shared<Label>(Rect{10, 23.0 * static_cast<double>(lines), 280, 21});
            label->setFont(Font::system(14));
            label->setTextColor(textColor);
            label->setBackgroundColor(Color::clear());
            label->setText(key + ":" + getRealString(value).stringValue());
            holder.addSubview(label);
        }
    }
    Rect frame = holder.frame();
    frame.size.height = 23.0 * static_cast<double>(lines) + 30;
    holder.setFrame(frame);
}

void MyCouponVC::loadCouponDeail(const Value& coupon) { layCouponLines(*ticketImgView, coupon, Color::darkGray()); }

void MyCouponVC::removeThekvBeans(const Value& coupon) {
    // Kept in the page because the alert hands back only a button index;
    // alertViewClickedButtonAtIndex reads it when the answer comes.
    beansId = getRealString(coupon["id"]).stringValue();
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::nullopt, format("亲，要删除%@吗？", name),
        [weak](long index) {
            if (auto page = std::static_pointer_cast<MyCouponVC>(weak.lock())) page->alertViewClickedButtonAtIndex(index);
        },
        "取消", {Value("确定")});
}

void MyCouponVC::alertViewClickedButtonAtIndex(long index) {
    if (index != 1) return;
    // begin gives nothing while a deletion is on its way, so a second confirm stops here, before
    // the overlay is shown.
    auto ticket = deleteGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    Value parameters = memberParameters();
    parameters.set("id", beansId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    CouponModel::delCouponWithDict(CouponModel::addressed(parameters, delUrl),
                                   [weak, ticket = *ticket](const Value& answer, const std::optional<Error>& error) {
                                       // Reported before the page is looked up, so the guard
                                       // learns the outcome even where the rest of the callback
                                       // returns early.
                                       ticket.finish(!error);
                                       auto page = std::static_pointer_cast<MyCouponVC>(weak.lock());
                                       if (!page) return;
                                       ProgressOverlay::hideFor(*page->view(), true);
                                       if (error) {
                                           Tool::showTipsOnViewWithText(error->localizedDescription);
                                           return;
                                       }
                                       page->fetchServerData();
                                       // The list is loaded anew: another coupon can be deleted.
                                       page->deleteGuard_.rearm();
                                       Tool::showTipsOnViewWithText(
                                           cutForDisplay(successText(getRealString(answer["msg"]), "删除成功")));
                                   });
}

}  // namespace kv
