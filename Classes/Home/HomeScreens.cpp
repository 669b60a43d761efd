// The home screens that nothing opens yet, or that a tour opens directly,
// for the driver's "open" step.
#include "Foundation/ScreenRegistry.h"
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
}

}  // namespace kv
