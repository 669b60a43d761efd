// The publishing screens for the driver's "open" step, made as their openers
// make them: the channel form in its three variants and the success page.
#include "Foundation/ScreenRegistry.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/DraftBoxViewController.h"
#include "Publishing/publishShareViewController.h"
#include "Publishing/shareSuccessDonationVC.h"

namespace kv {

void registerPublishingScreens(ScreenRegistry& registry) {
    // The points pages open the container for a share (typeCtr 0).
    registry.add("CreateShareOrRequestViewController", {"typeCtr"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto kind = arguments.number("typeCtr", 0);
                     if (!kind) return kind.error();
                     auto container = CreateShareOrRequestViewController::init();
                     container->typeCtr = static_cast<int>(*kind);
                     return ScreenOpening{container, ScreenOpening::How::Push};
                 });
    registry.add("CreateShareViewController", {"special"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto special = arguments.flag("special");
        if (!special) return special.error();
        auto form = *special ? CreateShareViewController::initForCreateSpecialDonationItem()
                             : CreateShareViewController::init();
        return ScreenOpening{form, ScreenOpening::How::Push};
    });
    registry.add("DraftBoxViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DraftBoxViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("CreateRequestViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{CreateRequestViewController::init(), ScreenOpening::How::Push};
    });
    // publicType 1 share, 2 feedback, 3 auction; the channel page hands the rest.
    registry.add("publishShareViewController", {"publicType", "channelId", "channelName", "sectionCode", "shareType"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto type = arguments.number("publicType", 1);
                     if (!type) return type.error();
                     auto form = publishShareViewController::init();
                     form->publicType = static_cast<int>(*type);
                     form->channelIdPublish = arguments.valueOr("channelId", "1");
                     form->channelName = arguments.valueOr("channelName", "分享");
                     form->setionCodePublish = arguments.valueOr("sectionCode", "GOODS");
                     form->stringSharedType = arguments.valueOr("shareType", "1");
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
    registry.add("shareSuccessDonationVC", {"auction", "story", "beansTypeId"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto auction = arguments.flag("auction");
                     if (!auction) return auction.error();
                     auto story = arguments.flag("story");
                     if (!story) return story.error();
                     auto page = shareSuccessDonationVC::init();
                     page->publicStroy = *story;
                     page->titleStr = *auction ? shareSuccessDonationVC::kAuctionText : shareSuccessDonationVC::kShareText;
                     page->beansTypeId = arguments.valueOr("beansTypeId", "");
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
}

}  // namespace kv
