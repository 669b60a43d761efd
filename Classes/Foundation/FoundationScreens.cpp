// The in-app web pages, for the driver's "open" step: any page with a title
// and an address (a relative one is under the service's site), the fixed
// pages of the service's site, and a message of the official team.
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
    // title, url: a message of the official team as a page, as its row hands
    // it over (by default the sample's monthly report).
    registry.add("KvTeamToHtmlVC", {"title", "url"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = std::make_shared<KvTeamToHtmlVC>();
                     page->kvTeamToHtmlTitle = arguments.valueOr("title", "公益月报：十一月");
                     page->urlstr = arguments.address("url", "pages/report.html");
                     return ScreenOpening{page, ScreenOpening::How::Push};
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
