// The activity and campaign screens for the driver's "open" step: those no
// built screen opens (the theme page, the application steps, the donation
// and organisation steps), those a tour reaches directly, and the page on
// which a DIY share's details are completed.
#include "Activities/ActivitysMOdel.h"
#include "Activities/ActivitysReleaseVC.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/CampaignDonation.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Activities/CommunityOrgVC.h"
#include "Activities/DIYActivitysShareDetailVC.h"
#include "Activities/OrganizeModel.h"
#include "Activities/PublicWelfareListVC.h"
#include "Activities/ThemeActivitiesViewController.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/ScreenRegistry.h"
#include "Home/HomeViewController.h"
#include "Home/TemplateModel.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// The sample organisation's logo, as its list row and campaigns show it.
constexpr const char* kOrganisationLogo = "pictures/channel/plate_love@2x.png";

std::shared_ptr<HomePageTemplateModel> campaign(const ScreenArguments& arguments) {
    auto record = HomePageTemplateModel::init();
    record->redirect_param = arguments.valueOr("id", "88");
    return record;
}

std::shared_ptr<ActivitysMOdel> activity(const ScreenArguments& arguments) {
    auto record = ActivitysMOdel::withActivityId(arguments.valueOr("id", "301"));
    record->title = arguments.valueOr("title", "春日换书会");
    return record;
}

void inShanghai(ItemAddressModel& where) {
    where.provinceId = "310000";
    where.provinceName = "上海市";
    where.cityId = "310100";
    where.cityName = "上海市";
    where.districtId = "310104";
    where.districtName = "徐汇区";
    where.address = "漕溪北路88号";
}

// A share of several items with its sender's address, as the share detail hands it on.
std::shared_ptr<DonationModel> share(const ScreenArguments& arguments) {
    auto record = DonationModel::init();
    record->itemLocalID = arguments.valueOr("id", "2003");
    record->title = arguments.valueOr("title", "九成新童书一箱");
    record->contactPhone = "13800000000";
    inShanghai(*record->address());
    return record;
}

ScreenOpening push(std::shared_ptr<ViewController> screen) { return ScreenOpening{std::move(screen), ScreenOpening::How::Push}; }

}  // namespace

void registerActivitiesScreens(ScreenRegistry& registry) {
    // Its one opener, the legacy home, keeps the page it made first.
    registry.add("ThemeActivitiesViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return push(HomeViewController::sharedHomePageViewController()->allActivitiesVC());
    });
    // As a theme, an "ACT" template or the splash opens it: the activity id.
    registry.add("CalendarDetailViewController", {"id", "title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        return push(CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId(arguments.valueOr("id", "301"))));
    });
    registry.add("CalendarApplyReasonVC", {"id", "title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        return push(CalendarApplyReasonVC::initWithDonationItem(activity(arguments)));
    });
    registry.add("CalendarReciveAddressVC", {"id", "title", "reason"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = CalendarReciveAddressVC::initWithNibName("CalendarReciveAddressVC");
                     screen->activityModel = activity(arguments);
                     screen->seasonStr = arguments.valueOr("reason", "");
                     return push(screen);
                 });
    // As a "COLL" template or a campaign row of the wish list opens it: the campaign id.
    registry.add("CampaignDonationsMainVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        return push(CampaignDonationsMainVC::initWithItemModel(campaign(arguments)));
    });
    registry.add("CompaignDSReceiveVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = CompaignDSReceiveVC::init();
        screen->setDonationModel(campaign(arguments));
        return push(screen);
    });
    registry.add("DonExpressInfoVC", {"id", "count"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = DonExpressInfoVC::init();
        screen->setDonationModel(campaign(arguments));
        screen->donationCount = arguments.valueOr("count", "3");
        screen->story = "三件九成新的冬衣，洗干净了。";
        return push(screen);
    });
    // As a multi-item share's detail opens it: the share.
    registry.add("PublicWelfareListVC", {"id", "title"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        screen->setDonationModel(share(arguments));
        return push(screen);
    });
    registry.add("DonOrganizationSenderInfoVC", {"id", "title", "organisation"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto screen = DonOrganizationSenderInfoVC::init();
                     screen->donation = share(arguments);
                     auto org = OrganizeModel::initWithDic(Value::dictionary(
                         {{"userid", "70001"}, {"true_name", arguments.valueOr("organisation", "春苗助学会")},
                          {"phone", "021-55550001"}, {"whoPays", "1"},
                          {"detailAddress", Value::dictionary({{"provinceName", "上海市"}, {"cityName", "上海市"},
                                                               {"districtName", "徐汇区"}, {"address", "漕溪北路1号"}})}}));
                     screen->organizeModel = org;
                     std::weak_ptr<DonOrganizationSenderInfoVC> weak = screen;
                     screen->confirmBlock = [weak] {
                         if (auto s = weak.lock()) s->moreApproveRequestWithBookTime();
                     };
                     return push(screen);
                 });
    // As a DIY activity's page opens it for a share: the activity's template
    // and where its page goes after publishing.
    registry.add("ActivitysReleaseVC", {"template"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto form = ActivitysReleaseVC::init();
        form->templateId = arguments.valueOr("template", "7001");
        form->shaPutUrl = NetController::apiBaseAddress() + "pages/diy.html";
        form->reqPutUrl = form->shaPutUrl;
        form->shaRedirectStatus = "1";
        form->reqRedirectStatus = "1";
        return push(form);
    });
    // As a share of a DIY activity applies: the share and its activity.
    registry.add("ActivitysReleaseApplyReasonVC", {"id", "title", "template"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto item = share(arguments);
                     auto screen = ActivitysReleaseApplyReasonVC::initWithDonationItem(item);
                     screen->shareId = arguments.valueOr("id", "2003");
                     screen->templateId = arguments.valueOr("template", "7001");
                     screen->reqPutUrl = NetController::apiBaseAddress() + "pages/diy.html";
                     screen->reqRedirectStatus = "1";
                     return push(screen);
                 });
    // No screen opens it: a share of a DIY activity as its list row hands it on.
    registry.add("DIYActivitysShareDetailVC", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto item = DonationModel::init();
        item->itemLocalID = arguments.valueOr("id", "2003");
        // The sample's scarves are two, as their detail and their activity's row say.
        item->donationCount = "2";
        item->createTime = "20261210103000000";
        inShanghai(*item->address());
        return push(DIYActivitysShareDetailVC::initWithItemModel(item));
    });
    // As a share of a DIY activity whose details are still to come opens it:
    // the activity's page for that share (by default the sample's scarves of
    // the winter activity, and the page their record names).
    registry.add("ActivitysReleaseToHtmlVC", {"id", "template", "url"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
                     page->urlstr = activityWebPageAddress(arguments.address("url", "pages/spring.html"),
                                                           arguments.valueOr("id", "2003"),
                                                           arguments.valueOr("template", "7001"));
                     return push(page);
                 });
    // As a "DIY" template opens it.
    registry.add("UserDIYActivityDetailVC", {"id", "state"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto diy = std::make_shared<TemplateModel>();
        diy->templateType = "DIY";
        diy->templateId = arguments.valueOr("id", "7001");
        diy->state = arguments.valueOr("state", "ON");
        diy->name = "冬日暖心手作";
        diy->organizer = "春苗助学会";
        diy->introduction = "亲手织一条围巾、缝一个布偶，发布在活动里送给需要的人。活动期间发布的手作都会展示在这里。";
        const std::string site = NetController::apiBaseAddress();
        diy->organizerImg = site + kOrganisationLogo;
        diy->detailImgUrls = std::vector<std::string>{site + "pictures/items/2003_1.png", site + "pictures/items/2003_2.png"};
        return push(UserDIYActivityDetailVC::initWithItemModel(diy));
    });
    registry.add("CommunityOrgVC", {"id", "name", "city"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto member = std::make_shared<BasicUserModel>();
        member->setUserId(arguments.valueOr("id", "70001"));
        member->true_name = arguments.valueOr("name", "春苗助学会");
        member->userImage = NetController::apiBaseAddress() + kOrganisationLogo;
        member->declaration = "春苗助学会成立于2012年，长期为山区小学募集图书、文具和冬衣，已帮助三十多所学校的孩子。";
        auto screen = CommunityOrgVC::initWithUserModel(member);
        screen->organiAddresStr = "来自" + arguments.valueOr("city", "上海市");
        return push(screen);
    });
}

}  // namespace kv
