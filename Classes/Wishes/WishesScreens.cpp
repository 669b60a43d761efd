// The wish screens for the driver's "open" step. Nothing in the app opens the
// wish list (and so the publishing form) or the fulfilled-wish list; the
// detail takes a wish id, as the feed and the personal pages hand it over;
// the letter page takes the wisher as the detail hands him over, and the
// contact step the story and reward the form hands it (by default those of
// the sample world's wish 5001 of 阿梅 and the member's own 5003).
#include "Foundation/ScreenRegistry.h"
#include "Home/PlateChannelModel.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "Wishes/MyHelpWishViewController.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/aboutWishTalkVC.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishLishVC.h"
#include "Wishes/myWishListViewController.h"
#include "Wishes/publishWishAddressVC.h"
#include "Wishes/publishWishVC.h"
#include "foundation/Text.h"

namespace kv {

void registerWishesScreens(ScreenRegistry& registry) {
    // title: the channel's wish-list title.
    registry.add("WishTableListViewController", {"title"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto list = WishTableListViewController::init();
                     list->plateModel = std::make_shared<PlateChannelModel>();
                     list->plateModel->wishShow = arguments.valueOr("title", "心愿墙");
                     return ScreenOpening{list, ScreenOpening::How::Push};
                 });
    // id: the wish's requestId.
    registry.add(
        "detailWishViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            auto wish = WishTableListModel::init();
            wish->requestId = arguments.valueOr("id", "");
            return ScreenOpening{detailWishViewController::initWithItemModel(wish), ScreenOpening::How::Push};
        });
    registry.add("myWishLishVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{myWishLishVC::init(), ScreenOpening::How::Push};
    });
    registry.add("MyHelpWishViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{MyHelpWishViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("myWishListViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{myWishListViewController::initWithModel(WishTableListModel::init()),
                             ScreenOpening::How::Push};
    });
    registry.add("publishWishVC", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{publishWishVC::init(), ScreenOpening::How::Push};
    });
    // The wish and its wisher as the detail read them.
    registry.add("aboutWishTalkVC", {"id", "user", "name", "avatar", "city", "reputation", "level"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto wish = WishTableListModel::init();
                     wish->requestId = arguments.valueOr("id", "5001");
                     wish->userid = arguments.valueOr("user", "10002");
                     wish->true_name = arguments.valueOr("name", "阿梅");
                     wish->usr_img = arguments.address("avatar", "pictures/channel/avatar_mei@2x.png");
                     wish->fromCity = arguments.valueOr("city", "上海");
                     wish->reputation = arguments.valueOr("reputation", "95");
                     wish->userLevel = arguments.valueOr("level", "3");
                     auto page = aboutWishTalkVC::initWithNibName();
                     page->setReceiveModel(wish);
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    // The story and reward typed on the form before.
    registry.add("publishWishAddressVC", {"story", "rewardBean"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     const std::string story = arguments.valueOr(
                         "story",
                         "最近想学吉他，求一本入门教材，或者谁家有闲置的旧吉他也行，我可以自己去取。");
                     auto wish = DonationModel::init();
                     wish->story = story;
                     Value parameters = Value::dictionary();
                     if (const auto& id = UserModel::sharedUser()->userId(); id && !id->empty())
                         parameters.set("userId", *id);
                     parameters.set("story", story);
                     parameters.set("rewardBean", arguments.valueOr("rewardBean", "10"));
                     auto step = publishWishAddressVC::init();
                     step->setDonationModel(wish);
                     step->setPublicWishDic(parameters);
                     return ScreenOpening{step, ScreenOpening::How::Push};
                 });
}

}  // namespace kv
