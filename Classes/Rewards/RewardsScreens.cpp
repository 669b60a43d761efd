// The reward screens for the driver's "open" step: the bean centre with a
// balance, the rule pages, the auction screens for a share id (loaded as the
// share detail loads it), the bid-placed page; the coupon pages for a coupon
// group, the exchange's receiver form for a goods id and the prize page of
// a winning draw, as their openers hand them over.
#include <memory>

#include "Foundation/ScreenRegistry.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Rewards/AttendAuctionViewController.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Rewards/AuctionSupplyUserListViewController.h"
#include "Rewards/AwardListVC.h"
#include "Rewards/CarbonDischargeVC.h"
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"
#include "Rewards/CouponsViewController.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/FlowersModel.h"
#include "Rewards/LeaderBoardScreens.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/MyExchangeGoodsVC.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RunGameAwardVC.h"
#include "Rewards/RunGameViewController.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Rewards/SmallRedlistDetailVC.h"
#include "Rewards/SmallRedlistVC.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// Serves screens that need no arguments: Screen must offer a static init(), and whatever arguments
// are passed are ignored. Screens made by nib name or filled in before opening have their own
// factories below.
template <class Screen>
ScreenRegistry::Factory plain() {
    return [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{Screen::init(), ScreenOpening::How::Push};
    };
}

// A share record as the share detail leaves it after its load: the id and
// what the auction screens read.
std::shared_ptr<DonationModel> auctionShare(const ScreenArguments& arguments) {
    // A new share is built on each call, so two auction screens opened one after the other do not
    // share a record.
    auto share = DonationModel::init();
    share->itemLocalID = arguments.valueOr("id", "3105");
    share->title = arguments.valueOr("title", "手工粗陶茶具一套");
    // The end as seconds from now, so a tour's countdown reads the same any day.
    const auto given = arguments.number("endsIn", 30 * 86400 + 3600);
    // This function returns a share and not a Result, so it cannot report a malformed endsIn; it
    // counts as 0 and the auction ends at the moment of opening. The default, 30 * 86400 + 3600 =
    // 2595600 seconds, is 30 days and one hour.
    const long endsIn = given.ok() ? *given : 0;
    share->auctionEndTime =
        ShareDate::detailTimeStringFromDate(now().addingSeconds(static_cast<double>(endsIn)));
    share->auctionPrice = arguments.valueOr("price", "");
    // Without a picture no image entry is added, so the auction screens can receive a share with
    // no images. A given address fills both address parameters of the one entry.
    if (const std::string picture = arguments.address("picture", ""); !picture.empty()) {
        share->itemImagesModelArray.push_back(
            ItemImageModel::allocWithNetItemId(share->itemLocalID, picture, picture));
    }
    share->state = arguments.valueOr("state", "1");
    // A separate UserModel rather than the shared one, so setting the owner's id and beans leaves
    // the signed-in member untouched.
    share->itemOwner = std::make_shared<UserModel>();
    share->itemOwner->setUserId(arguments.valueOr("owner", "10002"));
    share->itemOwner->ownerBean = arguments.valueOr("bean", "128");
    return share;
}

// A coupon group as the exchanged goods and the prize list hand it to its
// page: its name, picture and count, and the addresses of its list and of a
// coupon's deletion (by default the sample world's 满减券).
template <class Page>
ScreenRegistry::Factory couponGroup() {
    // Page is a template parameter because the two coupon pages are filled alike: any type used
    // here needs a static init() and the six fields set below. The count stays text, so unlike the
    // count of ExchangeAddressVC it is not checked as a number.
    return [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto page = Page::init();
        page->name = arguments.valueOr("name", "满减券");
        page->img = arguments.address("img", "pictures/rewards/prize_coupon.png");
        page->count = arguments.valueOr("count", "2");
        page->isCall = arguments.valueOr("isCall", "1");
        page->url = arguments.address("url", "coupons/kv/list.json");
        page->delUrl = arguments.address("delUrl", "coupons/kv/delete.json");
        return ScreenOpening{page, ScreenOpening::How::Push};
    };
}
// These names must stay in step with the ones couponGroup() reads. The list is built during static
// initialization, so registerRewardsScreens() has to be called after that, not from another file's
// static initializer.
const std::vector<std::string> kCouponGroupKeys = {"name", "img", "count", "isCall", "url", "delUrl"};

}  // namespace

// Pairs each screen name with the argument keys it takes and a factory that builds it. Nothing is
// built here: the factories do their work when they are called, so defaults drawn from the
// signed-in member or from shared data reflect that moment and not the time of registration. A
// factory returns either the screen with the way to open it or an error.
void registerRewardsScreens(ScreenRegistry& registry) {
    registry.add("ShareBeansMainVC", {"beans", "name"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto beans = arguments.number("beans", 128);
                     // A malformed number ends the opening with its error before a screen is made;
                     // only a missing one falls back to 128.
                     if (!beans.ok()) return beans.error();
                     auto centre = ShareBeansMainVC::init();
                     centre->beans = *beans;
                     // The name goes from the argument to the member's nickname and then to empty
                     // text. The picture below has no argument and comes from the member alone.
                     centre->name = arguments.valueOr("name", UserModel::sharedUser()->nickName.value_or(""));
                     centre->imgUrl = UserModel::sharedUser()->userImage.value_or("");
                     return ScreenOpening{centre, ScreenOpening::How::Push};
                 });
    registry.add("ShareBeansRulesVC", {"type", "title"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = ShareBeansRulesVC::init();
                     // Both fields must be set before the view loads, since the page reads its
                     // title and address at that point. Left empty, they give the built-in title
                     // and the "pointRules" page; type "WISHBEAN" leads to
                     // wap/aboutRewardBean.html instead.
                     page->htmlType = arguments.valueOr("type", "");
                     page->htmlTitle = arguments.valueOr("title", "");
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    registry.add("ExchangeThingVC", {"beans"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto beans = arguments.number("beans", 128);
        // Same rule as for the bean centre: a bad balance is returned as an error and no shop is
        // opened.
        if (!beans.ok()) return beans.error();
        auto shop = ExchangeThingVC::init();
        shop->setBeans(*beans);
        return ScreenOpening{shop, ScreenOpening::How::Push};
    });
    registry.add("MyExchangeGoodsVC", {}, plain<MyExchangeGoodsVC>());
    registry.add("CouponsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // Made by nib name, which plain() cannot do because it calls init().
        return ScreenOpening{CouponsViewController::initWithNibName("CouponsViewController"),
                             ScreenOpening::How::Push};
    });
    registry.add("CarbonOrFlowerOrScoreViewController", {}, plain<CarbonOrFlowerOrScoreViewController>());
    registry.add("RankListVC", {}, plain<RankListVC>());
    registry.add("SmallRedlistVC", {}, plain<SmallRedlistVC>());
    registry.add("SmallRedlistDetailVC", {"title"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto board = SmallRedlistDetailVC::initWithNibName("SmallRedlistDetailVC");
                     // The title has to be on the board before it is handed over for pushing.
                     board->navTitle = arguments.valueOr("title", "全球小红花榜");
                     return ScreenOpening{board, ScreenOpening::How::Push};
                 });
    // The award lists are presented: the flower list by its title, the points view by any other.
    registry.add("AwardListVC", {"title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto list = AwardListVC::initWithNibName("AwardListVC");
        // The title is set on the list itself, because what is returned below is the wrapper and
        // not the list. This is the one screen here that is presented; the others are pushed.
        list->navTitle = arguments.valueOr("title", AwardListVC::kFlowerListTitle);
        return ScreenOpening{list->wrappedForPresenting(), ScreenOpening::How::Present};
    });
    registry.add("CarbonDischargeRankVC", {}, plain<CarbonDischargeRankVC>());
    registry.add("MyDetailVC", {}, plain<MyDetailVC>());
    // The carbon page of the member's own day row, as the carbon board hands it on.
    registry.add("CarbonDischargeVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // The day's record is read when the screen is opened, so the page gets whatever the shared
        // object holds then. A later opening can therefore show a different record.
        return ScreenOpening{CarbonDischargeVC::initWithModel(SaveDayCarbonDischarge::shared().dayCarbonData),
                             ScreenOpening::How::Push};
    });
    registry.add("RunGameViewController", {"code"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto game = RunGameViewController::init();
                     // There is no default code: without the argument setCode() is not called and
                     // the screen keeps the state init() gave it.
                     if (auto code = arguments.value("code")) game->setCode(*code);
                     return ScreenOpening{game, ScreenOpening::How::Push};
                 });
    registry.add("RunGameAwardVC", {}, plain<RunGameAwardVC>());
    // Both coupon pages take the same keys and defaults, so a change in couponGroup() affects the
    // two of them.
    registry.add("RunGameCouponVC", kCouponGroupKeys, couponGroup<RunGameCouponVC>());
    registry.add("MyCouponVC", kCouponGroupKeys, couponGroup<MyCouponVC>());
    // id, count: the goods being exchanged (by default the bag) and how many.
    registry.add("ExchangeAddressVC", {"id", "count"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto count = arguments.number("count", 1);
                     // The count is checked before the form is made, so text that is not a number
                     // gives an error in place of a form with a wrong quantity.
                     if (!count.ok()) return count.error();
                     auto form = ExchangeAddressVC::init();
                     form->exchangeId = arguments.valueOr("id", "501");
                     form->count = *count;
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
    // The prize page a draw that won goods leads to, with the draw's answer
    // (by default the sample draw's bag).
    registry.add(
        "RunGamePushHaveAwardVC", {"detailId", "id", "name", "description", "img"},
        [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            auto page = RunGamePushHaveAwardVC::init();
            // The dictionary has two levels, and the two ids go to different ones: detailId
            // becomes lotteryDetailId on the outer level, while id becomes the id of the goods
            // inside lotteryGoods. With the defaults that is "d9001" outside and "g1" inside.
            // isLottery and isOrder are fixed at "1" as text and cannot be changed by an argument.
            page->awardDictionary = Value::dictionary(
                {{"isLottery", "1"},
                 {"lotteryDetailId", arguments.valueOr("detailId", "d9001")},
                 {"lotteryGoods",
                  Value::dictionary(
                      {{"id", arguments.valueOr("id", "g1")},
                       {"name", arguments.valueOr("name", "Kovanto 帆布袋")},
                       {"description",
                        arguments.valueOr("description", "结实耐用的帆布购物袋，可以装下一周的菜。")},
                       {"img", arguments.address("img", "pictures/rewards/prize_bag.png")},
                       {"isOrder", "1"}})}});
            page->setTitle("小小分享豆抽大奖");
            return ScreenOpening{page, ScreenOpening::How::Push};
        });
    registry.add("RunGameAddressVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto form = RunGameAddressVC::init();
        // Here the argument id means the draw's detail id, which the prize page above takes as
        // detailId; both default to "d9001". Passing the goods id, such as "g1", would fill the
        // wrong value.
        form->runGameLotteryDetailIdStr = arguments.valueOr("id", "d9001");
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("HowToCalculateVC", {}, plain<HowToCalculateVC>());
    registry.add("IntroduceSmallRedFlowsVC", {}, plain<IntroduceSmallRedFlowsVC>());
    registry.add("IntrodeceRankListVC", {}, plain<IntrodeceRankListVC>());
    registry.add("aboutCarbonVC", {}, plain<aboutCarbonVC>());
    registry.add("LevelInfoViewController", {}, plain<LevelInfoViewController>());
    registry.add("RunGameRegulationVC", {"code"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = RunGameRegulationVC::init();
                     // Despite its name the field holds the lottery code, which the page puts into
                     // its address twice: the default gives
                     // wap/lotteryRules_LOT2024.html?code=LOT2024, followed by the member's id. It
                     // must be set before the view loads.
                     page->goodsListTitleStr = arguments.valueOr("code", "LOT2024");
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    registry.add("HaveAwareUersNameVC", {"code"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = HaveAwareUersNameVC::init();
                     // The code goes in raw, because the page encodes it when it builds the
                     // address; encoding it here as well would turn "%" into "%25".
                     page->goodsListTitleStr = arguments.valueOr("code", "LOT2024");
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    // The eight keys auctionShare() reads, shared by the three auction screens. A new argument has
    // to be added both here and there.
    const std::vector<std::string> shareKeys = {"id",    "title", "endsIn", "price",
                                                "state", "owner", "bean",   "picture"};
    registry.add("AttendAuctionViewController", shareKeys,
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // The share is complete before the screen is constructed, so the initializer
                     // can already read its price, end time and owner.
                     return ScreenOpening{
                         AttendAuctionViewController::initWithItemModel(auctionShare(arguments)),
                         ScreenOpening::How::Push};
                 });
    registry.add("AuctionDonationViewController", shareKeys,
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     return ScreenOpening{
                         AuctionDonationViewController::initWithItemModel(auctionShare(arguments)),
                         ScreenOpening::How::Push};
                 });
    registry.add("AuctionSupplyUserListViewController", shareKeys,
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = AuctionSupplyUserListViewController::init();
                     // This screen takes its share through a field after init(), unlike the two
                     // above, so the assignment must come before the screen is returned for
                     // pushing.
                     screen->itemModel = auctionShare(arguments);
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
}

}  // namespace kv
