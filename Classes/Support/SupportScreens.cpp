// The support screens for the driver's "open" step: the More page and what it
// opens, the report form, the reports against the member, the credit report
// and the appeal form; the service's own plate's guide page and its list of
// prizes, as the plate hands them over.
#include "Support/SupportScreens.h"

#include "Foundation/ScreenRegistry.h"
#include "Home/PlateChannelModel.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Support/AboutUsDetailViewController.h"
#include "Support/AboutUsViewController.h"
#include "Support/AcreditReportVC.h"
#include "Support/ComplainDetailViewController.h"
#include "Support/ComplainViewController.h"
#include "Support/FeedbackViewController.h"
#include "Support/MoreViewController.h"
#include "Support/OurInfoPlateViewController.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "Support/SearchViewController.h"

namespace kv {

namespace {

template <typename Make>
void addPlain(ScreenRegistry& registry, const std::string& name, Make make) {
    registry.add(name, {}, [make](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{make(), ScreenOpening::How::Push};
    });
}

}  // namespace

void registerSupportScreens(ScreenRegistry& registry) {
    // channelId: the channel whose entry page this is (it scopes later share searches).
    registry.add("SearchDonationAddPeopleVC", {"channelId"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto entry = SearchDonationAddPeopleVC::init();
        if (auto channel = arguments.value("channelId")) {
            auto plate = std::make_shared<PlateChannelModel>();
            plate->channelId = *channel;
            entry->setPlateModel(plate);
        }
        return ScreenOpening{entry, ScreenOpening::How::Push};
    });
    // keyword: searched at once; wish: the wish list's wish mode.
    registry.add("SearchViewController", {"keyword", "wish"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        Result<bool> wish = arguments.flag("wish");
        if (!wish) return wish.error();
        auto search = SearchViewController::initWithNibName("SearchViewController");
        search->setSearchHotType(arguments.valueOr("keyword", ""));
        if (*wish) search->setSearchWishType("WISH");
        return ScreenOpening{search, ScreenOpening::How::Push};
    });
    registry.add("TagsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto list = TagsViewController::init();
        list->tags = resourceTags();
        return ScreenOpening{CustomedNavigationBarViewController::initWithRootViewController(list),
                             ScreenOpening::How::Present};
    });
    addPlain(registry, "MoreViewController", [] { return MoreViewController::instantiateInitialViewController(); });
    addPlain(registry, "AboutUsViewController", [] { return AboutUsViewController::init(); });
    addPlain(registry, "FunctionIntroViewController", [] { return FunctionIntroViewController::init(); });
    addPlain(registry, "DimensionalCodeScanViewController",
             [] { return DimensionalCodeScanViewController::initWithNibName("DimensionalCodeScanViewController"); });
    addPlain(registry, "ReportContents", [] { return ReportContents::init(); });
    addPlain(registry, "ComplainMessageViewController", [] {
        return ComplainMessageViewController::initWithNibName("ComplainMessageViewController", std::nullopt);
    });
    addPlain(registry, "AppealContents", [] { return AppealContents::init(); });
    addPlain(registry, "AppealViewController", [] { return AppealViewController::initWithNibName(); });
    addPlain(registry, "FeedbackViewController", [] { return FeedbackViewController::init(); });
    // title: the reason named by the opener.
    registry.add("ComplainDetailViewController", {"title", "type", "key", "userId", "content"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto form = ComplainDetailViewController::initWithNibName();
                     form->titlestr = arguments.valueOr("title", "其他");
                     form->type = arguments.valueOr("type", "USER");
                     form->key = arguments.valueOr("key", "0");
                     form->buserid = arguments.valueOr("userId", "");
                     form->bcontent = arguments.valueOr("content", ComplainViewController::kMemberReportContent);
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
    addPlain(registry, "OurInfoPlateViewController", [] { return OurInfoPlateViewController::init(); });
    // url: a newcomer guide or about page as a row of the plate hands it
    // over (by default the sample's first guide).
    registry.add("AboutUsWebViewController", {"url"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = std::make_shared<AboutUsWebViewController>();
                     page->getModelUrl(arguments.address("url", "pages/guide-share.html"));
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    // The prizes of the marquee as the plate's first feedback post carries
    // them: the sample's two draws and an exchange.
    registry.add("PaomaViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        const auto prize = [](const char* kind, const char* name, const char* waybill) {
            return Value::dictionary({{"_type", kind}, {"content", name}, {"waybill", waybill}});
        };
        auto post = std::make_shared<AboutUsListModel>();
        post->marquees = Value(Array{prize("LOTTERY", "护眼台灯", "VK202412010001"),
                                     prize("EXCHANGE", "帆布购物袋", "VK202412020017"),
                                     prize("LOTTERY", "保温杯", "VK202412030042")});
        auto page = std::make_shared<PaomaViewController>();
        page->setPaomaModel(post);
        return ScreenOpening{page, ScreenOpening::How::Push};
    });
    // id: the feedback post.
    registry.add("AboutUsDetailViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto post = std::make_shared<aboutUsModel>();
        post->itemLocalID = arguments.valueOr("id", "");
        return ScreenOpening{AboutUsDetailViewController::initwithModel(post), ScreenOpening::How::Push};
    });
    // id: the appeal a row of the member's appeals hands over (by default
    // the sample's pending one); the page loads the rest by it.
    registry.add("AppealParticulars", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto appeal = std::make_shared<AppealModel>();
        appeal->appealid = arguments.valueOr("id", "a1");
        auto page = AppealParticulars::initWithNibName("AppealParticulars");
        page->setAppealModel(appeal);
        return ScreenOpening{page, ScreenOpening::How::Push};
    });
    // A report as a row of the member's reports hands it over, whole (the
    // page loads nothing): by default the sample's handled report of 周末书店.
    registry.add("ReportParticulars", {"name", "kind", "state", "reason", "reply"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto report = std::make_shared<ReportModel>();
                     report->_key = "10021";
                     report->_type = "USER";
                     report->b_userId = "10021";
                     report->b_userName = arguments.valueOr("name", "周末书店");
                     report->informType = arguments.valueOr("kind", "违规售卖");
                     report->state = arguments.valueOr("state", "3");
                     report->informReason = arguments.valueOr("reason", "私信里推销付费课程");
                     report->reply =
                         arguments.valueOr("reply", "已核实，该用户已被警告并限制私信三天。感谢你的举报。");
                     auto page = ReportParticulars::initWithNibName("ReportParticulars");
                     page->setReportModel(report);
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    // userId: whose report; none for the member's own.
    registry.add("AcreditReportVC", {"userId"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto screen = AcreditReportVC::initWithNibName();
        screen->setUserId(arguments.valueOr("userId", ""));
        return ScreenOpening{screen, ScreenOpening::How::Push};
    });
    // A member report, as another member's page opens it.
    registry.add("ComplainViewController", {"userId", "name", "type", "content", "key", "index"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     Result<long> index = arguments.number("index", 0);
                     if (!index) return index.error();
                     auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
                     form->type = arguments.valueOr("type", "USER");
                     form->bcontent = arguments.valueOr("content", ComplainViewController::kMemberReportContent);
                     form->buserid = arguments.valueOr("userId", "");
                     form->bconentid = form->buserid;
                     form->key = arguments.valueOr("key", "0");
                     form->bturename = arguments.valueOr("name", "");
                     form->index = *index;
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
}

}  // namespace kv
