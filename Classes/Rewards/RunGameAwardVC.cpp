/*
 * Builds two reward pages on one pattern: lay out the views, post for the list, store the answer
 * in awareModelArr and lay the picture strip from it. A picture's index in the strip is its
 * entry's index in awareModelArr, so the strip is laid again whenever that list changes. Tapping a
 * picture leads to allButtonClicked, which fills and toggles the detail panel or, for a goods
 * entry, may open the coupon page. Tapping a badge leads to deleteLotteryDetailMath, which posts,
 * erases the record and lays the strip again. Callbacks hold the page weakly, so an answer that
 * arrives after the page has gone changes nothing on screen.
 */
#include "Rewards/RunGameAwardVC.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Rewards/CouponModel.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// The two pages' common frame: the page's background, the strip on top and
// the bar with the remark line further down.
void layStripPage(ViewController& page, std::shared_ptr<ScrollView>& strip, std::shared_ptr<View>& bar,
                  std::shared_ptr<Label>& mark) {
    page.view()->setBackgroundColor(rewards::pageBackground());
    const double width = page.view()->bounds().size.width;
    strip = std::make_shared<ScrollView>(Rect{0, 20, width, 65});
    strip->setBackgroundColor(Color::white());
    page.view()->addSubview(strip);
    // Both pages put their detail panel at y 100 with a height of 160, so it ends at 260 and the
    // bar at 280 stays clear of it.
    bar = std::make_shared<View>(Rect{0, 280, width, 40});
    mark = rewards::label({12, 10, width - 24, 20}, 12, Color::white(0.5));
    bar->addSubview(mark);
    page.view()->addSubview(bar);
}

// Moves the bar down by 90 on screens taller than 560, so its top goes from 280 to 370; at exactly
// 560 it stays. The shift is added to the current frame, so a second call would move the bar
// again. Each page's viewDidLoad calls it once, after the bar exists.
void lowerOnTallScreens(View& bar) {
    if (Screen::size().height <= 560) return;
    Rect frame = bar.frame();
    frame.origin.y += 90;
    bar.setFrame(frame);
}

// The identity fields that the list and deletion requests here start from. A missing user id or
// ticket is sent as an empty string, so both keys are present in the request.
Value memberParameters() {
    auto user = UserModel::sharedUser();
    return Value::dictionary({{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}});
}

// Asks for one page of up to 1000 rows instead of paging. Both numbers are sent as strings.
Value wholeListParameters() {
    Value parameters = memberParameters();
    parameters.set("sPage", "1");
    parameters.set("pageSize", "1000");
    return parameters;
}

// The list answered: the overlay goes and the remark line shows the service's phone number.
void listArrived(ViewController& page, Label& mark) {
    ProgressOverlay::hideFor(*page.view(), true);
    // The reader of the prize list stores the answer's "mark" in this cache before the completion
    // runs, so the prizes page shows the fresh value. The coupon reader stores nothing there, so
    // the coupon page shows what the cache already held.
    if (auto cache = CUserInfoDTO::instance()) mark.setText(cache->getSevicePhoneNum().stringValue());
}

// A deletion answered: the overlay goes and an alert says how it went; true when it went.
bool deletionAnswered(ViewController& page, const std::optional<Error>& error, const Value& message) {
    ProgressOverlay::hideFor(*page.view(), true);
    // A false return makes both callers stop before they erase anything, so after a failed
    // deletion the list and the strip stay as they were.
    if (error) {
        Tool::alertWithTitle("温馨提示", error->localizedDescription, "确定", std::nullopt);
        return false;
    }
    Tool::alertWithTitle("", cutForDisplay(getRealString(message).stringValue()), "确定", std::nullopt);
    return true;
}

// Each picture of the strip selects its entry when tapped.
template <class Page>
void selectOnTap(const std::vector<std::shared_ptr<ImageView>>& pictures, const std::weak_ptr<ViewController>& weak) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The picture is captured weakly because the closure ends up in the picture's own
        // recognizer; a strong pointer would make the picture keep itself alive.
        std::weak_ptr<View> picture = pictures[i];
        pictures[i]->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, picture, i](GestureRecognizer&) {
            // The cast is unchecked, so Page must be the real class of the controller behind the
            // weak pointer. The index is fixed when the strip is laid and fits only the list it
            // was laid from.
            if (auto page = std::static_pointer_cast<Page>(weak.lock())) page->allButtonClicked(picture.lock(), i);
        }));
    }
}

}  // namespace

void RunGameAwardVC::viewDidLoad() {
    setTitle("我的奖品");
    layStripPage(*this, stateScrollView, shareTeamView, markLabel);
    const double width = view()->bounds().size.width;
    lotteryGoodsView = std::make_shared<View>(Rect{0, 100, width, 160});
    lotteryGoodsView->setBackgroundColor(Color::white());
    view()->addSubview(lotteryGoodsView);
    // The four lines are 26 apart and 20 high, so the last one ends at 110, just above the button
    // at 118.
    auto line = [&](double y) {
        auto label = rewards::label({15, y, width - 30, 20}, 14, Color::rgb(51, 51, 51));
        lotteryGoodsView->addSubview(label);
        return label;
    };
    lotteryGoodsNameLb = line(12);
    lotteryGoodsDescriptionLb = line(38);
    lotteryGoodsTypeLb = line(64);
    awareCreateTmLb = line(90);
    exchangeBut = std::make_shared<Button>(Rect{(width - 120) / 2, 118, 120, 32});
    exchangeBut->setTitle("领取奖品");
    exchangeBut->setTitleColor(Color::white());
    exchangeBut->setTitleColor(Color::white(0.8), ControlState::Disabled);
    exchangeBut->setBackgroundColor(rewards::red());
    exchangeBut->layer()->setCornerRadius(4);
    // The page owns the button and the button holds the closure, so a strong pointer here would
    // keep the page alive for good. The weak pointer works only if a shared_ptr owns the page, as
    // init() provides.
    std::weak_ptr<ViewController> weak = weak_from_this();
    exchangeBut->addTarget(
        [weak](Control&) {
            if (auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock())) page->pushRunGameAddressVC();
        },
        ControlEvents::TouchUpInside);
    lotteryGoodsView->addSubview(exchangeBut);
    // This hides the whole panel, not just the button. It stays hidden until a prize is tapped, so
    // the empty lines and a claim button without a prize are not shown.
    hideExchangeImage(true);

    ProgressOverlay::showAddedTo(*view(), true);
    // Posted after the views are built, because the completion writes to markLabel and
    // stateScrollView.
    RunGameAwareSModel::requestUserLotteryGoodsDetailDataSource(
        [weak](const auto& entries, bool) {
            auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
            if (!page) return;
            listArrived(*page, *page->markLabel);
            page->awareModelArr = entries;
            page->loadButtonToScrollView();
        },
        wholeListParameters());
    adjustTeamView();
}

void RunGameAwardVC::adjustTeamView() { lowerOnTallScreens(*shareTeamView); }

// Rebuilds the strip from awareModelArr. One picture is pushed for each entry, in the same order,
// so index i means the same thing in pictures, views and awareModelArr.
void RunGameAwardVC::loadButtonToScrollView() {
    std::vector<RewardPictureStrip::Picture> pictures;
    for (const auto& entry : awareModelArr) {
        if (auto goods = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&entry)) {
            pictures.push_back({(*goods)->img, (*goods)->itemName()});
        } else {
            const auto& prize = std::get<std::shared_ptr<RunGameAwareSModel>>(entry);
            // A prize with beanId "7" gets the item name "prize:7". The same name is passed to
            // addBadge below, so picture and badge share it.
            pictures.push_back({prize->lotteryGoodsImg, "prize:" + prize->beanId});
        }
    }
    // The strip laid anew: nothing is tilted, no old picture is remembered.
    const auto views = strip.lay(*stateScrollView, pictures, 44, kFirstX, 0);
    imgCount = views.size();
    badges.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    selectOnTap<RunGameAwardVC>(views, weak);
    for (std::size_t i = 0; i < views.size(); ++i) {
        auto prize = std::get_if<std::shared_ptr<RunGameAwareSModel>>(&awareModelArr[i]);
        // Goods entries and unclaimed prizes get no badge, so the strip offers deletion only for
        // prizes already claimed.
        if (!prize || !(*prize)->awareExchangeStateBol) continue;
        // The list owns the record. The badge keeps only a weak pointer, and a tap does nothing
        // once the record has gone.
        std::weak_ptr<RunGameAwareSModel> record = *prize;
        auto badge =
            RewardPictureStrip::addBadge(*stateScrollView, kFirstX, i, pictures[i].item, [weak, record] {
                auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
                if (page && record.lock()) page->deleteLotteryDetailMath(record.lock());
            });
        badges.push_back(badge);
    }
}

void RunGameAwardVC::allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry) {
    // The index was captured when the strip was laid, so it is checked against the list as it is
    // now.
    if (entry >= awareModelArr.size()) return;
    if (auto goods = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&awareModelArr[entry])) {
        // isCall is text and is turned into a truth value through Value. When it is false, a tap
        // on the goods entry has no effect.
        if (Value((*goods)->isCall).boolValue()) {
            // The fields are filled before the push because the coupon page's viewDidLoad reads
            // name for its title and url for its list request; delUrl is read later, on deletion.
            auto coupons = RunGameCouponVC::init();
            coupons->count = (*goods)->count;
            coupons->delUrl = (*goods)->delUrl;
            coupons->img = (*goods)->img;
            coupons->isCall = (*goods)->isCall;
            coupons->name = (*goods)->name;
            coupons->url = (*goods)->url;
            if (auto* navigation = navigationController()) navigation->pushViewController(coupons, true);
        }
        // A goods entry holds no prize: there is nothing to tilt or show.
        return;
    }
    // The strip's answer to the tap decides whether the panel shows. The lines are filled in
    // either case. std::get cannot throw here, since the variant's only other alternative has
    // already returned above.
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(*std::get<std::shared_ptr<RunGameAwareSModel>>(awareModelArr[entry]));
}

void RunGameAwardVC::loadCouponDeail(const RunGameAwareSModel& prize) {
    lotteryGoodsNameLb->setText("奖品名称：" + prize.lotteryGoodsName);
    lotteryGoodsDescriptionLb->setText("奖品编码：" + prize.lotteryGoodsId);
    lotteryGoodsTypeLb->setText(std::string("领取状态：") + (prize.awareExchangeStateBol ? "已领取" : "未领取"));
    // Only an unclaimed prize can be claimed: with awareExchangeStateBol true the button is
    // disabled and the status line reads 已领取.
    exchangeBut->setEnabled(!prize.awareExchangeStateBol);
    // A claimed prize's button looks as spent as it is.
    exchangeBut->setBackgroundColor(prize.awareExchangeStateBol ? Color::white(0.75) : rewards::red());
    awareCreateTmLb->setText("中奖时间：" +
                             ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(prize.awareCreateTm)).value_or(""));
    // The claim button knows no prize of its own. pushRunGameAddressVC hands this id to the
    // address form, so it has to change together with the panel's text.
    lotteryDetailIdStr = prize.beanId;
}

void RunGameAwardVC::hideExchangeImage(bool hidden) {
    lotteryGoodsView->setHidden(hidden);
}

void RunGameAwardVC::pushRunGameAddressVC() {
    auto form = RunGameAddressVC::init();
    form->runGameLotteryDetailIdStr = lotteryDetailIdStr;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

void RunGameAwardVC::deleteLotteryDetailMath(const std::shared_ptr<RunGameAwareSModel>& prize) {
    if (!prize) return;
    // No ticket is given while a deletion is out, and the tap is then dropped without an alert.
    // This check comes before the overlay is shown, so a dropped tap leaves no overlay behind.
    auto ticket = deleteGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    Value parameters = memberParameters();
    parameters.set("id", prize->beanId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<RunGameAwareSModel> record = prize;
    NetController::sharedNetController()->postType(
        ApiType::DeletePrize, parameters,
        [weak, record, ticket = *ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // The ticket is finished before the page is looked up, so the outcome is reported even
            // when the page has gone.
            ticket.finish(!operation->error());
            auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
            if (!page) return;
            if (!deletionAnswered(*page, operation->error(), result.value()["msg"])) return;
            // The deleted record goes, wherever the strip now holds it.
            auto deleted = record.lock();
            // Records are compared by pointer, not by id, so only the badge's own record is
            // removed. Goods entries never match.
            std::erase_if(page->awareModelArr, [&](const RunGameAwareSModel::Entry& entry) {
                auto held = std::get_if<std::shared_ptr<RunGameAwareSModel>>(&entry);
                return held && *held == deleted;
            });
            // Taps carry indices from the last laying. After entry 1 of three is erased, the old
            // third picture would still send index 2, which is past the end of a list of two, so
            // the pictures have to be made again.
            page->loadButtonToScrollView();
            // The strip is laid anew: another entry can be deleted.
            page->deleteGuard_.rearm();
        });
}

void RunGameCouponVC::viewDidLoad() {
    // The opener titles the page with the entry's name.
    setTitle(name);
    layStripPage(*this, stateScrollView, runGameCouponView, markLabel);
    const double width = view()->bounds().size.width;
    // The text lies exactly over the strip, at y 20 with height 65. It starts hidden, and only
    // loadButtonToScrollView shows it, so it does not appear while the list is still loading.
    auto noCoupon = rewards::label({0, 20, width, 65}, 14, Color::white(0.5));
    noCoupon->setText("暂无优惠券");
    noCoupon->setTextAlignment(TextAlignment::Center);
    noCoupon->setHidden(true);
    noAwardView = noCoupon;
    view()->addSubview(noAwardView);
    lotteryGoodsView = std::make_shared<View>(Rect{10, 100, width - 20, 160});
    lotteryGoodsView->setBackgroundColor(Color::clear());
    lotteryGoodsImgView = std::make_shared<View>(Rect{0, 0, width - 20, 30});
    lotteryGoodsImgView->setBackgroundColor(rewards::red());
    lotteryGoodsImgView->layer()->setCornerRadius(4);
    lotteryGoodsView->addSubview(lotteryGoodsImgView);
    view()->addSubview(lotteryGoodsView);
    hideExchangeImage(true);

    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunGameCouponModel::requestRunGameCouponDataSource(
        [weak](const auto& coupons, bool success) {
            auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
            if (!page) return;
            listArrived(*page, *page->markLabel);
            // A refused list is said, never shown as 暂无优惠券.
            if (!success) {
                Tool::showTipsOnViewWithText(kGeneralErrorText);
                return;
            }
            page->awareModelArr = coupons;
            page->loadButtonToScrollView();
        },
        CouponModel::addressed(wholeListParameters(), url));
    runGameCouponV();
}

void RunGameCouponVC::runGameCouponV() { lowerOnTallScreens(*runGameCouponView); }

void RunGameCouponVC::loadButtonToScrollView() {
    std::vector<RewardPictureStrip::Picture> pictures;
    for (const auto& coupon : awareModelArr)
        pictures.push_back({coupon->couponImg, "coupon:" + coupon->couponID});
    // Set before lay() so that they are in place for this laying. They belong to this page's own
    // strip and leave the prizes page's strip alone.
    strip.placeholder = "image_home_bannerdefault";
    strip.retriesFailedPicture = false;
    const auto views = strip.lay(*stateScrollView, pictures, 44, kFirstX, 0);
    // Decided again at each laying, so deleting the last coupon brings the text up as well.
    noAwardView->setHidden(!awareModelArr.empty());
    imgCount = views.size();
    badges.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    selectOnTap<RunGameCouponVC>(views, weak);
    for (std::size_t i = 0; i < views.size(); ++i) {
        // Deletion is offered only where the service allows it.
        if (!awareModelArr[i]->couponIsCanDeleteType) continue;
        std::weak_ptr<RunGameCouponModel> record = awareModelArr[i];
        badges.push_back(
            RewardPictureStrip::addBadge(*stateScrollView, kFirstX, i, pictures[i].item, [weak, record] {
                auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
                if (page && record.lock()) page->deleteLotteryDetailMath(record.lock());
            }));
    }
}

void RunGameCouponVC::allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry) {
    if (entry >= awareModelArr.size()) return;
    // Each entry here is a coupon, so unlike on the prizes page a tap always reaches the panel.
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(*awareModelArr[entry]);
}

void RunGameCouponVC::loadCouponDeail(const RunGameCouponModel& coupon) {
    // The reader stores an empty dictionary when a row has no usable "map", so a coupon from the
    // list hands over a dictionary here.
    layCouponLines(*lotteryGoodsImgView, coupon.couponMapDict, Color::white());
}

void RunGameCouponVC::hideExchangeImage(bool hidden) { lotteryGoodsView->setHidden(hidden); }

void RunGameCouponVC::deleteLotteryDetailMath(const std::shared_ptr<RunGameCouponModel>& coupon) {
    if (!coupon) return;
    // This guard belongs to the coupon page alone; a deletion still out on the prizes page does
    // not block one here.
    auto ticket = deleteGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    Value parameters = memberParameters();
    parameters.set("id", coupon->couponID);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<RunGameCouponModel> record = coupon;
    CouponModel::delCouponWithDict(
        CouponModel::addressed(parameters, delUrl),
        [weak, record, ticket = *ticket](const Value& answer, const std::optional<Error>& error) {
            ticket.finish(!error);
            auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
            if (!page) return;
            if (!deletionAnswered(*page, error, answer["msg"])) return;
            // The deleted record goes, wherever the strip now holds it.
            std::erase(page->awareModelArr, record.lock());
            // Needed for the same reason as on the prizes page: the indices held by the old
            // pictures no longer fit the shortened list.
            page->loadButtonToScrollView();
            // The strip is laid anew: another entry can be deleted.
            page->deleteGuard_.rearm();
        });
}

}  // namespace kv
