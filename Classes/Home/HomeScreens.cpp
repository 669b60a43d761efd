// The home screens that nothing opens yet, or that a tour opens directly,
// for the driver's "open" step.
#include "Foundation/ScreenRegistry.h"
#include "Home/ActivityDetailViewController.h"
#include "Home/AllListsViewControllers.h"
#include "Home/ChannelCollectionViewController.h"
#include "Home/DiscoveryViewController.h"
#include "Home/DiscovryDetailImageViewController.h"
#include "Home/DrawerViewController.h"
#include "Home/HomeColumns.h"
#include "Home/HomePlateViewController.h"
#include "Home/HomeViewController.h"
#include "Home/PlateChannelModel.h"
#include "Home/PlateIntroduceViewController.h"
#include "Home/ShareInfonewViewController.h"
#include "Home/ShareItemViewController.h"
#include "Home/ShareMasterViewController.h"
#include "Home/TrialprodShareViewController.h"

namespace kv {

void registerHomeScreens(ScreenRegistry& registry) {
    // As a "TP" banner or the publish success page opens it: a channel's id.
    registry.add("TrialprodShareViewController", {"channelModel"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = TrialprodShareViewController::init();
                     screen->setChannelModel(arguments.valueOr("channelModel", ""));
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // As an article's picture opens it: the article's pictures with their
    // captions (by default those of the sample's article 88), type "1"
    // showing them all, "0" leaving out an activity's head picture.
    registry.add("DiscovryDetailImageViewController", {"type"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     const auto picture = [](const char* path, const char* caption) {
                         return Value::dictionary({{"imgUrl", serviceAddress(path)}, {"imgDetail", caption}});
                     };
                     auto article = std::make_shared<DiscoveryDetailModel>();
                     article->discId = "88";
                     article->infoImgs =
                         Value(Array{picture("pictures/channel/share_story@2x.png", "孩子们的新书架"),
                                     picture("pictures/channel/share_novels@2x.png", "会员们寄来的书")});
                     auto pager = DiscovryDetailImageViewController::init();
                     pager->setDetailModel(article);
                     pager->settype(arguments.valueOr("type", "1"));
                     return ScreenOpening{pager, ScreenOpening::How::Push};
                 });
    // As the discovery page or a notice opens it: the article's id.
    registry.add("ShareInfonewViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = arguments.valueOr("id", "88");
        auto screen = ShareInfonewViewController::init();
        screen->setDiscoveryModel(entry);
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // As the drawer's fixed row and the channel-grid home open it.
    registry.add("DiscoveryViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DiscoveryViewController::init(), ScreenOpening::How::Push};
    });
    // The channel-grid home page, which no screen opens.
    registry.add("HomePlateViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{HomePlateViewController::init(), ScreenOpening::How::Push};
    });
    // As a discovery row or a favourite opens it: the activity's id.
    registry.add("ActivityDetailViewController", {"id"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto entry = std::make_shared<DiscoveryModel>();
                     entry->type = "2";
                     entry->activityId = arguments.valueOr("id", "501");
                     auto screen = ActivityDetailViewController::init();
                     screen->setDiscoveryModel(entry);
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // As the channel picture opens it: the channel's id.
    registry.add("PlateIntroduceViewController", {"channelID"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = PlateIntroduceViewController::init();
                     screen->setChannelID(arguments.valueOr("channelID", "11"));
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // As the masters button opens it: a channel header holding the channel's id.
    registry.add("ShareMasterViewController", {"channelId"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto plate = std::make_shared<PlateChannelModel>();
                     plate->channelId = arguments.valueOr("channelId", "11");
                     auto screen = ShareMasterViewController::init();
                     screen->setPlateModel(plate);
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // The legacy home lists and the drawer, which only the legacy container and nothing else open.
    registry.add("AllDonationsViewController", {"cityID"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = AllDonationsViewController::init();
        screen->setCityID(arguments.valueOr("cityID", ""));
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    registry.add("AllRequestsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<AllRequestsViewController>(), ScreenOpening::How::Push};
    });
    registry.add("AllSuccessfulDonationsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<AllSuccessfulDonationsViewController>(), ScreenOpening::How::Push};
    });
    registry.add("AllExhibitionDonationsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{AllExhibitionDonationsViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("bananThemeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{bananThemeViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("DrawerViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DrawerViewController::init(), ScreenOpening::How::Push};
    });
    // A collected channel: a channel header holding the channel's id.
    registry.add("ChannelCollectionViewController", {"channelId"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto plate = std::make_shared<PlateChannelModel>();
                     plate->channelId = arguments.valueOr("channelId", "11");
                     auto screen = ChannelCollectionViewController::init();
                     screen->plateModel = plate;
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    // The column editor, presented over the stored columns.
    registry.add("ShareItemViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto editor = ShareItemViewController::init();
        HomeColumns columns = HomeColumns::stored();
        if (columns.shown.empty()) {
            for (const char* name : {"推荐", "家居", "数码", "图书"}) columns.shown.append(HomeColumns::entry(name, "tag"));
            for (const char* name : {"服饰", "母婴", "运动"}) columns.hidden.append(HomeColumns::entry(name, "tag"));
        }
        editor->upArray = columns.shown;
        editor->downArray = columns.hidden;
        return ScreenOpening{editor, ScreenOpening::How::Present};
    });
    // The tag home family, which no screen opens: its container with the shares home.
    registry.add("HomeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{HomeViewController::sharedHomePageViewController(), ScreenOpening::How::Push};
    });
}

}  // namespace kv
