// The wish screens for the driver's "open" step. Nothing in the app opens the
// wish list (and so the publishing form) or the fulfilled-wish list; the
// detail takes a wish id, as the feed and the personal pages hand it over.
#include "Foundation/ScreenRegistry.h"
#include "Home/PlateChannelModel.h"
#include "Wishes/MyHelpWishViewController.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishListViewController.h"
#include "Wishes/myWishLishVC.h"
#include "Wishes/publishWishVC.h"

namespace kv {

void registerWishesScreens(ScreenRegistry& registry) {
    // title: the channel's wish-list title.
    registry.add("WishTableListViewController", {"title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto list = WishTableListViewController::init();
        list->plateModel = std::make_shared<PlateChannelModel>();
        list->plateModel->wishShow = arguments.valueOr("title", "心愿墙");
        return ScreenOpening{list, ScreenOpening::How::Push};
    });
    // id: the wish's requestId.
    registry.add("detailWishViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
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
}

}  // namespace kv
