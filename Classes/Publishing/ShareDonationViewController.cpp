/*
 * Builds the page shown once a share has gone out, and passes the share on to other platforms.
 * viewDidLoad creates the views at provisional places, picks the carbon text and then lets
 * adjustFrame measure and stack everything, so the headline and the item info have to be set
 * before the view loads. A tap on the share label opens a sheet with the targets offered for this
 * device; the tile picked there is turned into a platform index, which DidTapOnItemAtIndex acts
 * on. That last step also needs the donation model.
 */
#include "Publishing/ShareDonationViewController.h"

#include "Comments/ShareOutSheet.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Shell/ShareQQ.h"
#include "Shell/ShareView.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr double kTextWidth = 280;

// Creates the shared object on first use and then asks for it again. Callers use the result
// without a null check, so init() has to leave an instance behind.
std::shared_ptr<CUserInfoDTO> sessionCache() {
    if (auto cache = CUserInfoDTO::instance()) return cache;
    CUserInfoDTO::init();
    return CUserInfoDTO::instance();
}

// Turns a null into an empty string, so that viewDidLoad can test for a null and a blank entry in
// the same way.
std::string nonEmpty(const Value& value) { return value.isNull() ? std::string() : value.stringValue(); }

}  // namespace

void ShareDonationViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("分享成功");
    const double width = view()->bounds().width();
    // Centres the 280 wide column: on a view 320 wide, left is (320 - 280) / 2 = 20.
    const double left = (width - kTextWidth) / 2;
    headlineLabel = std::make_shared<Label>(Rect{left, 25, kTextWidth, 30});
    headlineLabel->setFont(Font::boldSystem(20));
    headlineLabel->setTextAlignment(TextAlignment::Center);
    headlineLabel->setNumberOfLines(0);
    headlineLabel->setText(titleStr);
    // A long headline may wrap. The text is measured up to 200 high and the label never gets lower
    // than 30, and the box below starts from the label's final lower edge.
    const double headline = measureText(titleStr, headlineLabel->font(), {kTextWidth, 200}).height;
    headlineLabel->setFrame(Rect{left, 25, kTextWidth, std::max(30.0, headline)});
    view()->addSubview(headlineLabel);

    // The heights given to the box and its two labels here are provisional; adjustFrame replaces
    // them once the texts are known.
    succussShareView = std::make_shared<View>(Rect{left, headlineLabel->frame().maxY() + 20, kTextWidth, 100});
    returnTitle = std::make_shared<Label>(Rect{10, 10, kTextWidth - 20, 40});
    returnTitle->setFont(Font::named(kFontName, 14));
    returnTitle->setTextColor(Color::rgb(60, 60, 60));
    returnMessageLaber = std::make_shared<Label>(Rect{10, 50, kTextWidth - 20, 60});
    returnMessageLaber->setFont(Font::named(kFontName, 13));
    returnMessageLaber->setTextColor(Color::rgb(120, 120, 120));
    returnMessageLaber->setNumberOfLines(0);
    // The page's own text until the answer names the item and its carbon.
    returnMessageLaber->setText(kFixedCarbonText);
    succussShareView->addSubview(returnTitle);
    succussShareView->addSubview(returnMessageLaber);
    view()->addSubview(succussShareView);

    // The top of 0, here and for the button below, is a placeholder too: both tops depend on how
    // high the box turns out.
    shareThirdPartyLaber = std::make_shared<Label>(Rect{left, 0, kTextWidth, 40});
    shareThirdPartyLaber->setText("分享给小伙伴");
    shareThirdPartyLaber->setTextAlignment(TextAlignment::Center);
    shareThirdPartyLaber->setTextColor(Color::rgb(232, 58, 22));
    shareThirdPartyLaber->setFont(Font::named(kFontName, 16));
    view()->addSubview(shareThirdPartyLaber);
    returnHomeButton = std::make_shared<Button>(Rect{left, 0, kTextWidth, 40});
    returnHomeButton->setTitle("返回首页");
    returnHomeButton->setTitleColor(Color::white());
    returnHomeButton->setBackgroundColor(Color::rgb(232, 58, 22));
    returnHomeButton->addTarget(weakCall(*this, &ShareDonationViewController::returnMainPage),
                                ControlEvents::TouchUpInside);
    view()->addSubview(returnHomeButton);

    headlineLabel->setNumberOfLines(0);
    if (showInfoMessage.isDictionary() && !showInfoMessage.asDictionary().empty()) {
        const std::string item = nonEmpty(showInfoMessage["title"]);
        const std::string carbon = nonEmpty(showInfoMessage["carbon"]);
        // Both values are needed for the sentence. If either is null or blank, the fixed text set
        // above stays.
        if (!item.empty() && !carbon.empty())
            returnMessageLaber->setText(format(
                "同时感谢您为保护地球做出的贡献，您分享的%@可以减少碳排放%@kg！小行为大公益，赶快向小伙伴们炫耀一下吧^_^",
                item, carbon));
    } else {
        returnMessageLaber->setText(kFixedCarbonText);
    }
    // Has to come after the carbon text is chosen, because it measures the text the label holds at
    // that moment.
    adjustFrame();
    view()->setBackgroundColor(Color::white(238.0 / 255));
    returnHomeButton->layer()->setCornerRadius(returnHomeButton->frame().height() / 10);
    // The share control is a label, so touches are switched on for the tap recogniser added below.
    shareThirdPartyLaber->setUserInteractionEnabled(true);
    shareThirdPartyLaber->setBackgroundColor(Color::white());
    shareThirdPartyLaber->layer()->setCornerRadius(shareThirdPartyLaber->frame().height() / 10);
    shareThirdPartyLaber->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        weakCall(*this, &ShareDonationViewController::transformThirdParty)));
    sessionCache()->clearShareDic();
}

// Lays the page out from top to bottom: the notice, the carbon text under it, the box around both,
// then the share label and the button. Each place is worked out from the one above, so keep the
// order, and call this again if a text changes.
void ShareDonationViewController::adjustFrame() {
    returnTitle->setNumberOfLines(0);
    // The length of the headline decides which notice is shown: 7 or more UTF-16 units give the
    // courier notice, fewer the letter notice. A four-character headline such as "分享成功" therefore
    // gets the letter notice, and rewording a headline can switch it.
    returnTitle->setText(utf16Length(titleStr) >= 7 ? kCourierNotice : kLetterNotice);
    const double noticeHeight =
        measureText(returnTitle->text(), Font::named(kFontName, 14), {kTextWidth, 80}).height;
    Rect title = returnTitle->frame();
    title.size.height = noticeHeight;
    returnTitle->setFrame(title);
    const double carbonHeight =
        measureText(returnMessageLaber->text(), Font::named(kFontName, 13), {kTextWidth, 300}).height;
    returnMessageLaber->setFrame(Rect{title.minX(), title.maxY(), title.width(), carbonHeight});
    succussShareView->setBackgroundColor(Color::white(247.0 / 255));
    // The radius is read before the box is resized below. Coming from viewDidLoad the box is still
    // 100 high, which gives 10.
    succussShareView->layer()->setCornerRadius(succussShareView->frame().height() / 10);
    returnTitle->setBackgroundColor(Color::clear());
    returnMessageLaber->setBackgroundColor(Color::clear());
    Rect box = succussShareView->frame();
    // Leaves as much room under the carbon text as the notice has above it: with texts 20 and 60
    // high and the notice starting at 10, the box is 20 + 60 + 10 + 10 = 100 high.
    box.size.height = noticeHeight + carbonHeight + 10 + title.minY();
    succussShareView->setFrame(box);
    Rect share = shareThirdPartyLaber->frame();
    share.origin.y = box.minY() + box.height() + 20;
    shareThirdPartyLaber->setFrame(share);
    Rect back = returnHomeButton->frame();
    back.origin.y = share.maxY() + 20;
    returnHomeButton->setFrame(back);
}

std::vector<ShareDonationViewController::Target> ShareDonationViewController::offeredTargets(unsigned systemVersion) {
    auto cache = sessionCache();
    // Called for its effect alone, ahead of the three flags read in the next line.
    cache->isInstallShareAPP();
    const bool wx = cache->haveWXAPP(), wb = cache->haveWBAPP(), qq = cache->haveQQAPP();
    const bool iconSheet = systemVersion < 8;
    std::vector<Target> targets;
    // The number in each entry names the platform, not its place in the list. WeChat fills two
    // entries, 0 and 2, and with only Weibo and QQ installed the list holds 1 and 3.
    if (wx) targets.push_back({"pengyouquang", "朋友圈", 0});
    if (wb) targets.push_back({"weibo", iconSheet ? "新浪微博" : "微博", 1});
    if (wx) targets.push_back({"weixin", "微信好友", 2});
    if (qq) targets.push_back({"qzone", "QQ空间", 3});
    return targets;
}

void ShareDonationViewController::transformThirdParty() {
    const auto targets = offeredTargets(Tool::DeviceSystemMajorVersion());
    if (targets.empty()) {
        // Nothing to share to: say so rather than open an empty sheet.
        Tool::showTipsOnViewWithText("没有可以分享的应用");
        return;
    }
    std::vector<ShareTarget> tiles;
    // The sheet reports the position of a tile, so the platform indices are kept in the same
    // order. With only Weibo and QQ installed, position 1 gives indices[1], which is 3, QZone.
    std::vector<long> indices;
    for (const Target& target : targets) {
        tiles.push_back({target.icon, target.title});
        indices.push_back(target.index);
    }
    // The page holds the sheet in shareSheet, so the callback holds the page only weakly;
    // otherwise the two could keep each other alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    shareSheet = ShareOutSheet::show(
        *this, std::move(tiles),
        [weak, indices](long position) {
            auto self = std::dynamic_pointer_cast<ShareDonationViewController>(weak.lock());
            // A position outside the tiles, or an answer after the page has gone, does nothing.
            if (!self || position < 0 || position >= static_cast<long>(indices.size())) return;
            self->DidTapOnItemAtIndex(indices[static_cast<std::size_t>(position)]);
        },
        true);
}

void ShareDonationViewController::DidTapOnItemAtIndex(long index) {
    // Without a model there is nothing to share, so the tap is dropped before the bean context is
    // touched.
    if (!donationModel) return;
    auto context = USerDefalut::shareInstance();
    // The reward context lives in a shared object, so it is set to this item before any platform
    // is called. An item without a local id stores an empty string.
    context->setShareBeansType(Value("SHA"));
    context->setBeansTypeId(Value(donationModel->itemLocalID.value_or("")));
    // Made on the first tap and kept for later ones. It gets the model held at that moment; a
    // model set afterwards is not passed on to it here.
    if (!shareV) {
        shareV = ShareView::initWithWidth(Screen::bounds().width(), donationModel);
        shareV->setHidden(true);
    }
    switch (index) {
        case 0:
            shareV->weixiAcrossShare();
            break;
        case 1:
            shareV->Share();
            break;
        case 2:
            shareV->weixiFriendShare();
            break;
        case 3:
            ShareQQ::sharedInstance()->shareToQzone(donationModel);
            break;
        case 4:
            ShareQQ::sharedInstance()->shareToFriends(donationModel);
            break;
        default:
            break;
    }
}

void ShareDonationViewController::returnMainPage() {
    // Goes back to the root of the tab, past the publish form and whatever else lies between.
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

}  // namespace kv
