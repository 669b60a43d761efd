/*
 * Turns a tapped template into a screen push or into an address opened outside the app. The route
 * overload for raw dictionaries builds a model and hands it to the model overload, which tests the
 * type string together with the caller's profile flags. Targets behind the login travel as a
 * factory closure through pushAfterLogin, and every push ends in navigationFor, which picks the
 * navigation controller at the moment of the push. The profile builders start from the struct's
 * defaults and change only the fields in which a place differs.
 */
#include "Home/TemplateRouter.h"

#include <functional>
#include <utility>

#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/NullHandle.h"
#include "Home/TemplateModel.h"
#include "Home/TrialprodShareViewController.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RunGameViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace kv {
namespace {

enum class On { Own, App };

// Sets only the id on the record, so a screen that receives it has to get the remaining details by
// that id.
std::shared_ptr<DonationModel> shareWithId(const std::string& id) {
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = id;
    return share;
}

// Own means the caller's controller while the caller is alive; an expired or null caller falls
// through to the app's controller. A living caller that sits in no navigation controller gives
// null instead, and push then does nothing.
std::shared_ptr<NavigationController> navigationFor(On on, const std::weak_ptr<ViewController>& caller) {
    if (on == On::Own) {
        if (auto screen = caller.lock()) {
            if (auto* own = screen->navigationController()) {
                // The screen hands out a raw pointer, so shared ownership is recovered from the
                // object itself and cast back to NavigationController.
                return std::dynamic_pointer_cast<NavigationController>(own->shared_from_this());
            }
            return nullptr;
        }
    }
    return AppDelegate::shared()->navigationController();
}

void push(On on, const std::weak_ptr<ViewController>& caller, const std::shared_ptr<ViewController>& target) {
    if (auto navigation = navigationFor(on, caller)) navigation->pushViewController(target, true);
}

// The target is built only when the gate passes, and pushed once.
void pushAfterLogin(On on, std::weak_ptr<ViewController> caller,
                    std::function<std::shared_ptr<ViewController>()> makeTarget) {
    // Held through a pointer because std::function may copy the closure: every copy then sees the
    // same flag, where a captured bool would be separate in each.
    auto pushed = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock(
        [on, caller = std::move(caller), pushed, makeTarget = std::move(makeTarget)](bool authorized) {
            // A refusal leaves the flag unset, so a later call with true can still push; after the
            // first push, further calls end here.
            if (!authorized || *pushed) return;
            *pushed = true;
            // The controller is looked up now, not at the tap: if the caller went away during the
            // login, On::Own falls back to the app's controller.
            push(on, caller, makeTarget());
        });
}

}  // namespace

TemplateCallerProfile TemplateCallerProfile::channelBanner() {
    TemplateCallerProfile profile;
    profile.routesTrialChannel = true;
    return profile;
}

TemplateCallerProfile TemplateCallerProfile::channelTopButton() {
    TemplateCallerProfile profile;
    profile.routesDIY = false;
    return profile;
}

TemplateCallerProfile TemplateCallerProfile::channelGrid() { return TemplateCallerProfile{}; }

TemplateCallerProfile TemplateCallerProfile::discovery() { return homeColumns(); }

// Builds on homeColumns, so a field changed there also changes this profile, allShares and
// discovery.
TemplateCallerProfile TemplateCallerProfile::themeList() {
    TemplateCallerProfile profile = homeColumns();
    profile.userIdInWebAddresses = true;
    return profile;
}

TemplateCallerProfile TemplateCallerProfile::allShares() { return themeList(); }

TemplateCallerProfile TemplateCallerProfile::homeColumns() {
    TemplateCallerProfile profile;
    profile.shareScreen = ShareScreen::MoreDonationDetail;
    profile.shareOnAppNavigation = true;
    return profile;
}

// The bean count is a snapshot taken when the profile is built; a later change of the balance
// needs a new profile.
TemplateCallerProfile TemplateCallerProfile::personalCentre(long beans) {
    TemplateCallerProfile profile;
    profile.routesTrialChannel = true;
    profile.routesShop = true;
    profile.beans = beans;
    return profile;
}

TemplateCallerProfile TemplateCallerProfile::launchSplash() {
    TemplateCallerProfile profile;
    profile.shareScreen = ShareScreen::DonationDetail;
    profile.shareOnAppNavigation = true;
    // This flag makes route drop the caller, which sends On::Own to the app's controller as well;
    // "SHA" asks for that controller already through shareOnAppNavigation.
    profile.everythingOnAppNavigation = true;
    profile.routesCampaignAndLottery = false;
    // route tests this flag before routesDIY, which keeps its default of true here, so "DIY" never
    // reaches the login branch with this profile.
    profile.diyOpensRequestPage = true;
    return profile;
}

std::string TemplateRouter::webAddress(const TemplateModel& templateModel, const TemplateCallerProfile& profile) {
    std::string address = templateModel.redirectUrl;
    auto user = UserModel::sharedUser();
    // Both conditions are needed: a logged-out member gets the address unchanged even when the
    // profile asks for the id.
    if (profile.userIdInWebAddresses && user->isCurrentAuthorized()) {
        // The separator depends on an existing query: with user id 7, "page" becomes
        // "page?userId=7" and "page?x=1" becomes "page?x=1&userId=7".
        address += address.find('?') == std::string::npos ? "?" : "&";
        address += "userId=" + user->userId().value_or("");
    }
    return address;
}

void TemplateRouter::route(const Value& templateDictionary, const std::shared_ptr<ViewController>& caller,
                           const TemplateCallerProfile& profile) {
    if (!templateDictionary.isDictionary()) return;
    route(TemplateModel::allocWithNetDict(templateDictionary), caller, profile);
}

void TemplateRouter::route(const std::shared_ptr<TemplateModel>& templateModel,
                           const std::shared_ptr<ViewController>& caller, const TemplateCallerProfile& profile) {
    if (!templateModel) return;
    const std::string& type = templateModel->templateType;
    // The splash has no screen of its own: its targets go on the selected tab.
    const std::weak_ptr<ViewController> weakCaller =
        profile.everythingOnAppNavigation ? std::shared_ptr<ViewController>() : caller;
    // Copied out as a string, because the login callbacks below may run after this method has
    // returned.
    const std::string id = templateModel->redirectId();
    // A type whose flag is off matches no branch and ends without effect; only "DIY" has two
    // branches, so their order matters.
    if (type == "ADV") {
        Application::shared()->openURLOutside(webAddress(*templateModel, profile));
    } else if (type == "TP" && profile.routesTrialChannel) {
        auto trial = TrialprodShareViewController::init();
        trial->setChannelModel(id);
        push(On::Own, weakCaller, trial);
    } else if (type == "SHOP" && profile.routesShop) {
        auto shop = ExchangeThingVC::init();
        shop->setBeans(profile.beans);
        push(On::Own, weakCaller, shop);
    } else if (type == "SHA") {
        const On on = profile.shareOnAppNavigation ? On::App : On::Own;
        const auto screen = profile.shareScreen;
        pushAfterLogin(on, weakCaller, [id, screen]() -> std::shared_ptr<ViewController> {
            // DonationDetail breaks out to the return below the switch, which also gives the
            // lambda a result on every path.
            switch (screen) {
                case TemplateCallerProfile::ShareScreen::MoreShareDetail: {
                    auto detail = moreShareDetailViewController::initWithItemModel(shareWithId(id));
                    detail->setIsDonationShare(true);
                    return detail;
                }
                case TemplateCallerProfile::ShareScreen::MoreDonationDetail:
                    return MoreDonationDetailViewController::initWithItemModel(shareWithId(id));
                case TemplateCallerProfile::ShareScreen::DonationDetail:
                    break;
            }
            return DonationDetailViewController::initWithItemModel(shareWithId(id));
        });
    } else if (type == "ACT") {
        pushAfterLogin(On::App, weakCaller, [id] {
            return CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId(id));
        });
    } else if (type == "REQ") {
        // A request record, so that the detail loads a request.
        pushAfterLogin(On::Own, weakCaller, [id] {
            auto request = std::make_shared<RequestModel>();
            request->itemLocalID = id;
            return ApplyingDetailViewController::initWithItemModel(request);
        });
    } else if (type == "SUC") {
        pushAfterLogin(On::Own, weakCaller, [id] {
            auto success = SuccessfulSharedItemModel::init();
            success->setDonatedItem(shareWithId(id));
            return SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(success);
        });
    } else if (type == "DIY" && profile.diyOpensRequestPage) {
        // Only a status that reads as the integer 1 opens the page. With any other status the tap
        // does nothing, and it does not go on to the login branch for "DIY".
        if (Value(templateModel->reqRedirectStatus).intValue() == 1) {
            Application::shared()->openURLOutside(templateModel->reqPutUrl);
        }
    } else if (type == "DIY" && profile.routesDIY) {
        // The whole model is captured and stays alive until the gate answers, unlike in the
        // branches that copy out just an id or a code.
        pushAfterLogin(On::Own, weakCaller,
                       [templateModel] { return UserDIYActivityDetailVC::initWithItemModel(templateModel); });
    } else if (type == "COLL" && profile.routesCampaignAndLottery) {
        // "COLL" and "LOT" take the raw redirect parameter as their code, not the result of
        // redirectId.
        const std::string code = templateModel->redirect_param;
        pushAfterLogin(On::Own, weakCaller, [code] {
            auto campaign = HomePageTemplateModel::init();
            campaign->redirect_param = code;
            return CampaignDonationsMainVC::initWithItemModel(campaign);
        });
    } else if (type == "LOT" && profile.routesCampaignAndLottery) {
        const std::string code = templateModel->redirect_param;
        pushAfterLogin(On::Own, weakCaller, [code] {
            auto game = RunGameViewController::init();
            game->setCode(code);
            return game;
        });
    }
}

}  // namespace kv
