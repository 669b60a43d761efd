// The publishing screens for the driver's "open" step, made as their openers
// make them (or, for the screens nothing opens yet, as an opener would).
#include "Foundation/ScreenRegistry.h"
#include "Home/HomeViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Publishing/ClassificationViewController.h"
#include "Publishing/CreateBaskViewController.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/DraftBoxViewController.h"
#include "Publishing/HistoricalShareViewController.h"
#include "Publishing/LabelsShadowLayerViewController.h"
#include "Publishing/ReReleaseShareVC.h"
#include "Publishing/ShareDonationViewController.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareView.h"
#include "Publishing/publishShareViewController.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// Splits at commas and drops empty parts, so "a,,b," gives a and b, and an empty text gives an
// empty list. An empty part would otherwise become a blank tip or a photo without a path.
std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> parts;
    for (const auto& part : split(text, ","))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

// Pairs each screen name with the argument names it takes and a lambda that builds the screen. A
// lambda returns either the error met while reading an argument or an opening that says whether to
// push or present. The lambdas capture nothing, so they can be kept and run long after this call
// returns.
void registerPublishingScreens(ScreenRegistry& registry) {
    // The points pages open the container for a share (typeCtr 0).
    registry.add("CreateShareOrRequestViewController", {"typeCtr"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto kind = arguments.number("typeCtr", 0);
                     // The error has to be handed back before *kind is read, since a failed result
                     // holds no number.
                     if (!kind) return kind.error();
                     auto container = CreateShareOrRequestViewController::init();
                     container->typeCtr = static_cast<int>(*kind);
                     return ScreenOpening{container, ScreenOpening::How::Push};
                 });
    registry.add("CreateShareViewController", {"special"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto special = arguments.flag("special");
        if (!special) return special.error();
        // The special form has its own factory, so the kind is settled when the form is made and
        // not switched on afterwards.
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
                     // The defaults below belong to a share and do not follow publicType: opening
                     // with publicType 3 alone still gives the name "分享", section "GOODS" and
                     // share type "1". To open a feedback or auction form as the channel page
                     // would, pass the other arguments too.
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
                     // Both flags are read before the page is made, so a bad value ends in an
                     // error and no half-filled page. They are independent of each other: auction
                     // picks the title text alone, and story sets publicStroy alone.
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
    // The channel page's story entry.
    registry.add("publishHistoryView", {"channelId", "channelName", "sectionCode"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto form = publishHistoryView::init();
                     // The shared type is fixed here, while the section code merely defaults to
                     // the same word; passing sectionCode changes setionCodePublish and leaves
                     // stringSharedType at "STORY".
                     form->stringSharedType = "STORY";
                     form->channelIdPublish = arguments.valueOr("channelId", "11");
                     form->channelName = arguments.valueOr("channelName", "分享故事");
                     form->setionCodePublish = arguments.valueOr("sectionCode", "STORY");
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
    registry.add("publishShareView", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{publishShareView::init(), ScreenOpening::How::Push};
    });
    // The community feed's share button.
    registry.add("CreateBaskViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{CreateBaskViewController::init(), ScreenOpening::How::Push};
    });
    // As the hand-over screens push it: their headline, the answer's carbon and the share.
    registry.add("ShareDonationViewController", {"title", "item", "carbon"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto page = ShareDonationViewController::init();
                     page->setTitleStr(arguments.valueOr("title", "您已成功送出分享!"));
                     // Read as optionals to tell an argument that was not given from one that was.
                     // With neither, no info message is set at all; with carbon "12" alone, the
                     // message holds an empty title, carbon "12" and bean "5".
                     const auto item = arguments.value("item");
                     const auto carbon = arguments.value("carbon");
                     if (item || carbon)
                         page->setShowInfoMessage(Value::dictionary(
                             {{"title", item.value_or("")}, {"carbon", carbon.value_or("")}, {"bean", "5"}}));
                     // The share is a fixed sample that no argument changes, so the "title"
                     // argument sets the page's headline and not the share's title.
                     auto share = DonationModel::init();
                     share->itemLocalID = "2001";
                     share->title = "九成新的蓝色马克杯";
                     share->story = "用了半年的马克杯，没有磕碰，送给喜欢喝咖啡的你。";
                     page->setDonationModel(share);
                     return ScreenOpening{page, ScreenOpening::How::Push};
                 });
    // Presented in its own navigation controller for the tag home, which filters by the choice.
    registry.add("ClassificationViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto chooser = ClassificationViewController::init();
        // The chooser gets the home page as its superVC before it is wrapped, while it is still at
        // hand as its own type.
        chooser->setSuperVC(HomeViewController::sharedHomePageViewController());
        // The opening carries the navigation controller and not the chooser, because the whole
        // stack is what gets presented.
        return ScreenOpening{CustomedNavigationBarViewController::initWithRootViewController(chooser),
                             ScreenOpening::How::Present};
    });
    // Nothing presents the overlay yet: a presenter dims its own screen and
    // shows the overlay over it; a touch outside the list closes it.
    registry.add("LabelsShadowLayerViewController", {"tips"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        // Owns the overlay through a shared pointer, while the overlay points back with a plain
        // delegate pointer, so the two form no ownership cycle. That back pointer is valid only as
        // long as the presenter lives.
        class Presenter : public ViewController, public LabelsShadowLayerViewControllerDelegate {
          public:
            std::shared_ptr<LabelsShadowLayerViewController> overlay;
            void viewDidLoad() override {
                ViewController::viewDidLoad();
                // The dimming comes from this view; the overlay's own background is clear and lets
                // it show through.
                view()->setBackgroundColor(Color::black().withAlpha(0.6));
                // Keeps the usual containment order: add the child controller, then its view, then
                // tell the child that the move is done. The overlay must already be set here, as
                // it is used without a test.
                addChildViewController(overlay);
                // The overlay covers the whole screen and not just its list, so that a touch
                // beside the list still reaches its touchesBegan.
                overlay->view()->setFrame(view()->bounds());
                view()->addSubview(overlay->view());
                overlay->didMoveToParentViewController(this);
            }
            void LabelShadowDidSelectAtIndexPath(const std::optional<IndexPath>& indexPath) override {
                // Only a touch outside the list closes the screen; a tapped row arrives with an
                // index path and leaves it open.
                if (!indexPath) dismissViewControllerAnimated(true);
            }
        };
        auto presenter = std::make_shared<Presenter>();
        // The three default tips fill the list, which does not scroll; a longer "tips" argument
        // gives rows that do not fit.
        presenter->overlay = LabelsShadowLayerViewController::initWithTips(
            commaSeparated(arguments.valueOr("tips", "发布分享,发布求助,晒分享")));
        // Set before the presenter is handed out, so that the first touch already finds a
        // delegate.
        presenter->overlay->setDelegate(presenter.get());
        return ScreenOpening{presenter, ScreenOpening::How::Present};
    });
    registry.add("HistoricalShareViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        auto picker = HistoricalShareViewController::init();
        picker->setTitle("选择历史");
        // The result is dropped on purpose: the call makes sure the view exists before refreshData
        // runs.
        picker->view();
        picker->refreshData();
        return ScreenOpening{picker, ScreenOpening::How::Push};
    });
    // As the member's share list fills it from an ended share.
    registry.add("ReReleaseShareVC", {"id", "title", "story", "tag", "city", "cityId", "count", "limit", "photos"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // These values must be in place before the form's view loads, because
                     // viewDidLoad copies them into the fields and the model once; setting them
                     // later would not show. All of them are texts, and the limit has to equal one
                     // of the form's limit button texts, or no button is selected.
                     auto form = ReReleaseShareVC::init();
                     form->donationId = arguments.valueOr("id", "2003");
                     form->donationtitle = arguments.valueOr("title", "山地自行车");
                     form->stroy = arguments.valueOr("story", "骑了两年的山地车，刹车和变速都好用，适合上下班。");
                     form->tagLabel = arguments.valueOr("tag", "运动户外");
                     form->cityName = arguments.valueOr("city", "杭州");
                     form->cityId = arguments.valueOr("cityId", "3301");
                     form->donationCount = arguments.valueOr("count", "1");
                     form->maxAppCount = arguments.valueOr("limit", "10");
                     // By default there are no photos, and the form then refuses to publish until
                     // one is added.
                     for (const std::string& path : commaSeparated(arguments.valueOr("photos", ""))) {
                         const std::string address = serviceAddress(path);
                         // Both path arguments get the same address, and there is no local item id
                         // because the photo comes from the service; isNetSource marks it as such.
                         auto photo = ItemImageModel::allocWithLocalItemId(std::nullopt, address, address);
                         photo->isNetSource = true;
                         form->releaseImageArray.push_back(photo);
                     }
                     // The first photo also serves as the share's first image. The test is needed
                     // because front() on an empty vector is undefined; without photos firstImgUrl
                     // stays as it was.
                     if (!form->releaseImageArray.empty()) form->firstImgUrl = form->releaseImageArray.front()->imageOrignalPath;
                     return ScreenOpening{form, ScreenOpening::How::Push};
                 });
}

}  // namespace kv
