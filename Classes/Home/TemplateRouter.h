// What a tap on a template does, once for every place that shows templates:
// its business type picks the target, the caller profile says what differs
// between the places (which share detail "SHA" opens and on which navigation
// controller, which extra types are routed, whether web addresses carry the
// member's id). Gated targets open only after the login gate passed.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"

namespace kv {

class TemplateModel;
class ViewController;

struct TemplateCallerProfile {
    enum class ShareScreen { MoreShareDetail, MoreDonationDetail, DonationDetail };
    ShareScreen shareScreen = ShareScreen::MoreShareDetail;
    // "SHA" on the selected tab's navigation controller rather than the caller's own.
    bool shareOnAppNavigation = false;
    bool userIdInWebAddresses = false;
    bool routesTrialChannel = false;  // "TP"
    bool routesShop = false;          // "SHOP"
    bool routesDIY = true;
    bool routesCampaignAndLottery = true;  // "COLL", "LOT"
    // The splash: every target on the selected tab's navigation controller,
    // and "DIY" opens its request page outside the app, without a login.
    bool everythingOnAppNavigation = false;
    bool diyOpensRequestPage = false;
    // The calling screen's share-bean count, which "SHOP" hands to the exchange.
    long beans = 0;

    // The channel page's banners.
    static TemplateCallerProfile channelBanner();
    // The channel page's top buttons: a "DIY" button is inert.
    static TemplateCallerProfile channelTopButton();
    // The channel-grid home page's banners.
    static TemplateCallerProfile channelGrid();
    // The discovery page's banners.
    static TemplateCallerProfile discovery();
    // The theme list's rows and the all-shares list's banners: web addresses carry the member's id.
    static TemplateCallerProfile themeList();
    static TemplateCallerProfile allShares();
    // The banners of the tag share home's columns.
    static TemplateCallerProfile homeColumns();
    // The personal centre's banners: "TP" and "SHOP" too, with its bean count.
    static TemplateCallerProfile personalCentre(long beans);
    // The launch splash's button: every target on the selected tab's
    // navigation controller, "SHA" as the single-piece detail, no campaign
    // or lottery, "DIY" opening its request page.
    static TemplateCallerProfile launchSplash();
};

class TemplateRouter {
  public:
    // Routes one template. `caller` is the screen whose navigation controller
    // is "own"; without one the selected tab's is used. Types the profile does
    // not route, "DEF", "SAI" and unknown types do nothing and never ask for a login.
    static void route(const std::shared_ptr<TemplateModel>& templateModel,
                      const std::shared_ptr<ViewController>& caller, const TemplateCallerProfile& profile);
    // A raw template dictionary (a channel header's button), read as an answer's template.
    static void route(const Value& templateDictionary, const std::shared_ptr<ViewController>& caller,
                      const TemplateCallerProfile& profile);
    // The web address "ADV" opens for the profile.
    static std::string webAddress(const TemplateModel& templateModel, const TemplateCallerProfile& profile);
};

}  // namespace kv
