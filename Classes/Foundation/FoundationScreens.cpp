// The in-app web pages, for the driver's "open" step: any page with a title
// and an address (a relative one is under the service's site), and the fixed
// pages of the service's site.
#include "Foundation/ComonWebViewController.h"
#include "Foundation/ScreenRegistry.h"
#include "Foundation/WebSiteAddress.h"

namespace kv {

void registerFoundationScreens(ScreenRegistry& registry) {
    registry.add("ComonWebViewController", {"title", "url"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = std::make_shared<ComonWebViewController>();
                     screen->webViewTitle = arguments.valueOr("title", "帮助说明");
                     std::string url = arguments.valueOr("url", "");
                     if (url.find("://") == std::string::npos) url = webSiteBaseAddress() + url;
                     screen->webViewUrl = url;
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    registry.add("creditReportViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<creditReportViewController>(), ScreenOpening::How::Push};
    });
    registry.add("MswebviewViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<MswebviewViewController>(), ScreenOpening::How::Push};
    });
    registry.add("RqwebViewViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{std::make_shared<RqwebViewViewController>(), ScreenOpening::How::Push};
    });
}

}  // namespace kv
