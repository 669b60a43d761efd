// The home screens that nothing opens yet, or that a tour opens directly,
// for the driver's "open" step.
#include "Foundation/ScreenRegistry.h"
#include "Home/HomeViewController.h"
#include "Home/ShareInfonewViewController.h"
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
    // As the discovery page or a notice opens it: the article's id.
    registry.add("ShareInfonewViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = arguments.valueOr("id", "88");
        auto screen = ShareInfonewViewController::init();
        screen->setDiscoveryModel(entry);
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // The tag home family, which no screen opens: its container with the shares home.
    registry.add("HomeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{HomeViewController::sharedHomePageViewController(), ScreenOpening::How::Push};
    });
}

}  // namespace kv
