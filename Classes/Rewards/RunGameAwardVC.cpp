#include "Rewards/RunGameAwardVC.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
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

void RunGameAwardVC::viewDidLoad() {
    setTitle("我的奖品");
    view()->setBackgroundColor(rewards::pageBackground());
    const double width = view()->bounds().size.width;
    stateScrollView = std::make_shared<ScrollView>(Rect{0, 20, width, 65});
    stateScrollView->setBackgroundColor(Color::white());
    view()->addSubview(stateScrollView);
    lotteryGoodsView = std::make_shared<View>(Rect{0, 100, width, 160});
    lotteryGoodsView->setBackgroundColor(Color::white());
    view()->addSubview(lotteryGoodsView);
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
    std::weak_ptr<ViewController> weak = weak_from_this();
    exchangeBut->addTarget(
        [weak](Control&) {
            if (auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock())) page->pushRunGameAddressVC();
        },
        ControlEvents::TouchUpInside);
    lotteryGoodsView->addSubview(exchangeBut);
    shareTeamView = std::make_shared<View>(Rect{0, 280, width, 40});
    markLabel = rewards::label({12, 10, width - 24, 20}, 12, Color::white(0.5));
    shareTeamView->addSubview(markLabel);
    view()->addSubview(shareTeamView);
    hideExchangeImage(true);

    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    RunGameAwareSModel::requestUserLotteryGoodsDetailDataSource(
        [weak](const auto& entries, bool) {
            auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
            if (!page) return;
            ProgressOverlay::hideFor(*page->view(), true);
            page->awareModelArr = entries;
            if (auto cache = CUserInfoDTO::instance()) page->markLabel->setText(cache->getSevicePhoneNum().stringValue());
            page->loadButtonToScrollView();
        },
        Value::dictionary({{"userId", user->userId().value_or("")},
                           {"ticket", user->ticket().value_or("")},
                           {"sPage", "1"},
                           {"pageSize", "1000"}}));
    adjustTeamView();
}

void RunGameAwardVC::adjustTeamView() {
    if (Screen::size().height <= 560) return;
    Rect frame = shareTeamView->frame();
    frame.origin.y += 90;
    shareTeamView->setFrame(frame);
}

void RunGameAwardVC::loadButtonToScrollView() {
    std::vector<std::string> pictures;
    for (const auto& entry : awareModelArr) {
        if (auto goods = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&entry)) pictures.push_back((*goods)->img);
        else pictures.push_back(std::get<std::shared_ptr<RunGameAwareSModel>>(entry)->lotteryGoodsImg);
    }
    // The strip laid anew: nothing is tilted, no old picture is remembered.
    const auto views = strip.lay(*stateScrollView, pictures, 44, kFirstX, 0);
    imgCount = views.size();
    badges.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < views.size(); ++i) {
        std::weak_ptr<View> picture = views[i];
        views[i]->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, picture, i](GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock())) page->allButtonClicked(picture.lock(), i);
        }));
        auto prize = std::get_if<std::shared_ptr<RunGameAwareSModel>>(&awareModelArr[i]);
        if (!prize || !(*prize)->awareExchangeStateBol) continue;
        std::weak_ptr<RunGameAwareSModel> record = *prize;
        auto badge = RewardPictureStrip::addBadge(*stateScrollView, kFirstX, i, [weak, record] {
            auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
            if (page && record.lock()) page->deleteLotteryDetailMath(record.lock());
        });
        badges.push_back(badge);
    }
}

void RunGameAwardVC::allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry) {
    if (entry >= awareModelArr.size()) return;
    if (auto goods = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&awareModelArr[entry])) {
        if (Value((*goods)->isCall).boolValue()) {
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
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(*std::get<std::shared_ptr<RunGameAwareSModel>>(awareModelArr[entry]));
}

void RunGameAwardVC::loadCouponDeail(const RunGameAwareSModel& prize) {
    lotteryGoodsNameLb->setText("奖品名称：" + prize.lotteryGoodsName);
    lotteryGoodsDescriptionLb->setText("奖品编码：" + prize.lotteryGoodsId);
    lotteryGoodsTypeLb->setText(std::string("领取状态：") + (prize.awareExchangeStateBol ? "已领取" : "未领取"));
    exchangeBut->setEnabled(!prize.awareExchangeStateBol);
    // A claimed prize's button looks as spent as it is.
    exchangeBut->setBackgroundColor(prize.awareExchangeStateBol ? Color::white(0.75) : rewards::red());
    awareCreateTmLb->setText("中奖时间：" +
                             ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(prize.awareCreateTm)).value_or(""));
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
    if (deleting_ || !prize) return;
    deleting_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<RunGameAwareSModel> record = prize;
    NetController::sharedNetController()->postType(
        ApiType::DeletePrize,
        Value::dictionary({{"id", prize->beanId},
                           {"userId", user->userId().value_or("")},
                           {"ticket", user->ticket().value_or("")}}),
        [weak, record](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto page = std::static_pointer_cast<RunGameAwardVC>(weak.lock());
            if (!page) return;
            page->deleting_ = false;
            ProgressOverlay::hideFor(*page->view(), true);
            if (auto error = operation->error()) {
                Tool::alertWithTitle("温馨提示", error->localizedDescription, "确定", std::nullopt);
                return;
            }
            Tool::alertWithTitle("", cutForDisplay(getRealString(result.value()["msg"]).stringValue()), "确定",
                                 std::nullopt);
            // The deleted record goes, wherever the strip now holds it.
            auto deleted = record.lock();
            std::erase_if(page->awareModelArr, [&](const RunGameAwareSModel::Entry& entry) {
                auto held = std::get_if<std::shared_ptr<RunGameAwareSModel>>(&entry);
                return held && *held == deleted;
            });
            page->loadButtonToScrollView();
        });
}

void RunGameCouponVC::viewDidLoad() {
    // The opener titles the page with the entry's name.
    setTitle(name);
    view()->setBackgroundColor(rewards::pageBackground());
    const double width = view()->bounds().size.width;
    stateScrollView = std::make_shared<ScrollView>(Rect{0, 20, width, 65});
    stateScrollView->setBackgroundColor(Color::white());
    view()->addSubview(stateScrollView);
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
    runGameCouponView = std::make_shared<View>(Rect{0, 280, width, 40});
    markLabel = rewards::label({12, 10, width - 24, 20}, 12, Color::white(0.5));
    runGameCouponView->addSubview(markLabel);
    view()->addSubview(runGameCouponView);
    hideExchangeImage(true);

    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunGameCouponModel::requestRunGameCouponDataSource(
        [weak](const auto& coupons, bool) {
            auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
            if (!page) return;
            ProgressOverlay::hideFor(*page->view(), true);
            page->awareModelArr = coupons;
            if (auto cache = CUserInfoDTO::instance()) page->markLabel->setText(cache->getSevicePhoneNum().stringValue());
            page->loadButtonToScrollView();
        },
        CouponModel::addressed(Value::dictionary({{"userId", user->userId().value_or("")},
                                                  {"ticket", user->ticket().value_or("")},
                                                  {"sPage", "1"},
                                                  {"pageSize", "1000"}}),
                               url));
    runGameCouponV();
}

void RunGameCouponVC::runGameCouponV() {
    if (Screen::size().height <= 560) return;
    Rect frame = runGameCouponView->frame();
    frame.origin.y += 90;
    runGameCouponView->setFrame(frame);
}

void RunGameCouponVC::loadButtonToScrollView() {
    std::vector<std::string> pictures;
    for (const auto& coupon : awareModelArr) pictures.push_back(coupon->couponImg);
    const auto views = strip.lay(*stateScrollView, pictures, 44, kFirstX, 0);
    noAwardView->setHidden(!awareModelArr.empty());
    imgCount = views.size();
    badges.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < views.size(); ++i) {
        std::weak_ptr<View> picture = views[i];
        views[i]->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, picture, i](GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock())) page->allButtonClicked(picture.lock(), i);
        }));
        // Deletion is offered only where the service allows it.
        if (!awareModelArr[i]->couponIsCanDeleteType) continue;
        std::weak_ptr<RunGameCouponModel> record = awareModelArr[i];
        badges.push_back(RewardPictureStrip::addBadge(*stateScrollView, kFirstX, i, [weak, record] {
            auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
            if (page && record.lock()) page->deleteLotteryDetailMath(record.lock());
        }));
    }
}

void RunGameCouponVC::allButtonClicked(const std::shared_ptr<View>& picture, std::size_t entry) {
    if (entry >= awareModelArr.size()) return;
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(*awareModelArr[entry]);
}

void RunGameCouponVC::loadCouponDeail(const RunGameCouponModel& coupon) {
    layCouponLines(*lotteryGoodsImgView, coupon.couponMapDict, Color::white());
}

void RunGameCouponVC::hideExchangeImage(bool hidden) { lotteryGoodsView->setHidden(hidden); }

void RunGameCouponVC::deleteLotteryDetailMath(const std::shared_ptr<RunGameCouponModel>& coupon) {
    if (deleting_ || !coupon) return;
    deleting_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<RunGameCouponModel> record = coupon;
    CouponModel::delCouponWithDict(
        CouponModel::addressed(Value::dictionary({{"id", coupon->couponID},
                                                  {"userId", user->userId().value_or("")},
                                                  {"ticket", user->ticket().value_or("")}}),
                               delUrl),
        [weak, record](const Value& answer, const std::optional<Error>& error) {
            auto page = std::static_pointer_cast<RunGameCouponVC>(weak.lock());
            if (!page) return;
            page->deleting_ = false;
            ProgressOverlay::hideFor(*page->view(), true);
            if (error) {
                Tool::alertWithTitle("温馨提示", error->localizedDescription, "确定", std::nullopt);
                return;
            }
            Tool::alertWithTitle("", cutForDisplay(getRealString(answer["msg"]).stringValue()), "确定", std::nullopt);
            // The deleted record goes, wherever the strip now holds it.
            std::erase(page->awareModelArr, record.lock());
            page->loadButtonToScrollView();
        });
}

}  // namespace kv
