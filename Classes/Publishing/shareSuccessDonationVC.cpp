/*
 * Shows the page after a successful publish: a result area on top, a row of share targets and a
 * button back to the home page. viewDidLoad drives it: buildLayout creates the views, requestData
 * asks for trial shares when showsTrial() holds, and adjustFrameWithContentText picks one of two
 * looks and places everything. Forward information with text and picture gives a card, otherwise
 * titleStr is shown alone. Trial pictures arrive later and are matched to their views by tag.
 * Values such as titleStr and beansTypeId have to be set before the view loads.
 */
#include "Publishing/shareSuccessDonationVC.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WeakCall.h"
#include "Home/SystemSectionCodeModel.h"
#include "Home/TrialprodShareViewController.h"
#include "Items/DonationModel.h"
#include "Shell/ShareQQ.h"
#include "Shell/ShareView.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kShareSlogan[] = "赶紧来Kovanto发布心愿吧";

// Measures wrapped text with a throwaway label, so the font and width must match those of the
// label that will show it. The result never exceeds the given height: text that needs 400 points
// within 300 gives 300.
double textHeight(const std::string& text, double size, Size within) {
    Label probe(Rect{0, 0, within.width, within.height});
    probe.setNumberOfLines(0);
    probe.setFont(Font::named(kFontName, size));
    probe.setText(text);
    return std::min(within.height, probe.sizeThatFits(within).height);
}

// The app makes the session cache at launch; a page opened before that makes it.
std::shared_ptr<CUserInfoDTO> sessionCache() {
    if (auto cache = CUserInfoDTO::instance()) return cache;
    // The second lookup is what gets returned, so this relies on init() registering the new cache
    // as the shared instance.
    CUserInfoDTO::init();
    return CUserInfoDTO::instance();
}

// Checks the type first, so a missing or non-text entry counts as empty.
bool nonEmptyText(const Value& value) { return value.isString() && !value.stringValue().empty(); }

}  // namespace

std::shared_ptr<shareSuccessDonationVC> shareSuccessDonationVC::init() {
    return std::make_shared<shareSuccessDonationVC>();
}

// The model exists from the start because viewDidLoad writes the slogan into it and hands it to
// the ShareView without a null check.
shareSuccessDonationVC::shareSuccessDonationVC()
    : donationModel(DonationModel::init()) {}

// Keeps the card within fixed bounds, with a jump at each end: 100 stays 100 but 101 becomes 120,
// and 40 stays 40 but 39 becomes 42.
double shareSuccessDonationVC::clampedBoxHeight(double height) {
    if (height > 100) return 120;
    if (height < 40) return 42;
    return height;
}

// Creates the views once. The share row and the home button stand at y 0 for now;
// adjustFrameWithContentText moves them when the height of the result area is known.
void shareSuccessDonationVC::buildLayout() {
    const double width = view()->bounds().width();
    publicScrollView = std::make_shared<ScrollView>(view()->bounds());
    view()->addSubview(publicScrollView);

    successShareView = std::make_shared<View>(Rect{0, 40, width, 90});
    returnImageView = std::make_shared<ImageView>(Rect{8, 10, 60, 60});
    returnImageView->setContentMode(ContentMode::ScaleAspectFill);
    returnImageView->setClipsToBounds(true);
    returnTitle = std::make_shared<Label>(Rect{75, 8, 230, 20});
    returnTitle->setFont(Font::named(kFontName, 14));
    returnMessageLaber = std::make_shared<Label>(Rect{75, 30, 230, 40});
    returnMessageLaber->setFont(Font::named(kFontName, 13));
    returnMessageLaber->setTextColor(Color::rgb(110, 110, 110));
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{returnImageView, returnTitle, returnMessageLaber})
        successShareView->addSubview(v);
    publicScrollView->addSubview(successShareView);

    shareToThirdView = std::make_shared<View>(Rect{0, 0, 320, 100});
    auto caption = std::make_shared<Label>(Rect{0, 0, 320, 20});
    caption->setText("分享到");
    caption->setFont(Font::named(kFontName, 14));
    caption->setTextAlignment(TextAlignment::Center);
    caption->setTextColor(Color::rgb(115, 115, 115));
    shareToThirdView->addSubview(caption);
    // Each row ties an icon and a caption to the members that will hold them, so that
    // showInstalledPlatforms can later hide the pair by name.
    struct Entry {
        std::shared_ptr<Button>* button;
        std::shared_ptr<Label>* label;
        const char* image;
        const char* title;
        void (shareSuccessDonationVC::*action)();
    };
    const Entry entries[] = {
        {&WBIconView, &WBIconLaber, "weibo", "微博", &shareSuccessDonationVC::Share},
        {&WXIconView, &WXIconLaber, "weixin", "微信好友", &shareSuccessDonationVC::weixiFriendShare},
        {&WXIconFView, &WXIconFLaber, "pengyouquang", "朋友圈", &shareSuccessDonationVC::weixiAcrossShare},
        {&QQIconView, &QQIconLaber, "qzone", "QQ空间", &shareSuccessDonationVC::shareToQzone},
    };
    // Steps of 74 put the icons at 22, 96, 170 and 244, so the last ends at 292 of 320.
    double x = 22;
    for (const Entry& entry : entries) {
        auto button = std::make_shared<Button>(Rect{x, 28, 48, 48});
        button->setImage(Image::named(entry.image));
        button->setItem(std::string("target:") + entry.title);
        button->addTarget(weakCall(*this, entry.action), ControlEvents::TouchUpInside);
        // The caption is 80 wide and starts 16 before the 48-point icon, which gives both the same
        // centre: for the first one 6 + 40 = 22 + 24 = 46.
        auto label = std::make_shared<Label>(Rect{x - 16, 78, 80, 18});
        label->setText(entry.title);
        label->setFont(Font::named(kFontName, 12));
        label->setTextAlignment(TextAlignment::Center);
        shareToThirdView->addSubview(button);
        shareToThirdView->addSubview(label);
        *entry.button = button;
        *entry.label = label;
        x += 74;
    }
    publicScrollView->addSubview(shareToThirdView);

    returnHomeBtn = std::make_shared<Button>(Rect{20, 0, width - 40, 40});
    returnHomeBtn->setTitle("返回首页");
    returnHomeBtn->setTitleColor(Color::white());
    returnHomeBtn->titleLabel()->setFont(Font::named(kFontName, 16));
    returnHomeBtn->setBackgroundColor(Color::rgb(232, 58, 22));
    returnHomeBtn->layer()->setCornerRadius(4);
    returnHomeBtn->addTarget(weakCall(*this, &shareSuccessDonationVC::returnMainPage), ControlEvents::TouchUpInside);
    publicScrollView->addSubview(returnHomeBtn);

    markupLabel = std::make_shared<Label>(Rect{0, 0, 0, 0});
    markupLabel->setHidden(true);
    publicScrollView->addSubview(markupLabel);
}

void shareSuccessDonationVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("发布成功");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    buildLayout();
    publicScrollView->setShowsVerticalScrollIndicator(false);
    auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
    // The dictionary is tested for its type before the current channel is looked up in it;
    // otherwise sellerEnterStr keeps its earlier value.
    if (!publicStroy && codes->channelDictionary().isDictionary())
        sellerEnterStr = codes->channelDictionary()[codes->currentchannel()].stringValue();
    // The request leaves before the trial panel exists. That works as long as the reply comes
    // after this method has finished, since reloadImageData looks for the panel once and draws
    // nothing without it.
    requestData();
    // Replaces the title before the model reaches the ShareView; shareToQzone later passes on the
    // same model, so the slogan goes there too.
    donationModel->title = kShareSlogan;
    shareV = ShareView::initWithWidth(Screen::bounds().width(), donationModel);
    markupLabel->setFont(Font::system(20));
    markupLabel->setText(donationModel->story.value_or(""));

    // Stored forward information takes precedence over a dic set earlier, which is kept when
    // nothing usable is stored.
    const Value forward = UserDefaults::standard()->objectForKey("forwardInfo");
    if (forward.isDictionary()) dic = forward;
    // Text and picture are both needed for the card. The title is not tested and may be empty.
    if (dic.isDictionary() && nonEmptyText(dic["content"]) && nonEmptyText(dic["img"])) {
        adjustFrameWithContentText(true);
    } else {
        returnTitle->setHidden(true);
        returnImageView->setHidden(true);
        adjustFrameWithContentText(false);
    }
    auto context = USerDefalut::shareInstance();
    context->setShareBeansType(Value("REQ"));
    context->setBeansTypeId(Value(beansTypeId));
    shareV->setHidden(true);
    sessionCache()->clearShareDic();
}

// Meant to run once per page: the second branch moves the title and the box relative to where they
// stand and adds a trial panel, so another run would shift them again and add a second panel.
void shareSuccessDonationVC::adjustFrameWithContentText(bool forward) {
    if (forward) {
        if (dic.isDictionary() && !dic.asDictionary().empty()) {
            returnTitle->setText(dic["title"].stringValue());
            returnMessageLaber->setText(dic["content"].stringValue());
            setImageWithURL(returnImageView, dic["img"].stringValue());
        }
        returnTitle->setNumberOfLines(0);
        returnMessageLaber->setNumberOfLines(0);
        // The title gets at most 35 points even where its text would need more.
        const double titleHeight = std::min(35.0, textHeight(returnTitle->text(), 14, {230, 80}));
        Rect titleFrame = returnTitle->frame();
        titleFrame.size.height = titleHeight;
        returnTitle->setFrame(titleFrame);
        // A message of up to 75 points follows the title directly with 3 points to spare; a longer
        // one is held at 75 and set 5 points lower.
        const double messageHeight = textHeight(returnMessageLaber->text(), 13, {230, 300});
        if (messageHeight > 75) {
            returnMessageLaber->setFrame(Rect{titleFrame.minX(), titleFrame.maxY() + 5, 230, 75});
        } else {
            returnMessageLaber->setFrame(Rect{titleFrame.minX(), titleFrame.maxY(), 230, messageHeight + 3});
        }
        Rect box = successShareView->frame();
        // Taken before the box is resized, so the built height of 90 gives a radius of 9 whatever
        // the text needs.
        const double radius = box.height() / 10;
        // A title of 17 and a message of 32 give 17 + 32 + 20 = 69. The box then spans 40 to 109,
        // the share row 189 to 289, and the home button starts at 339. A message of 200 gives 237,
        // which is clamped to 120.
        box.size.height = clampedBoxHeight(titleHeight + messageHeight + 20);
        successShareView->setFrame(box);
        successShareView->setBackgroundColor(Color::rgb(247, 247, 247));
        successShareView->layer()->setCornerRadius(radius);
        shareToThirdView->setFrame(Rect{0, box.maxY() + 80, 320, shareToThirdView->frame().height()});
        Rect home = returnHomeBtn->frame();
        returnHomeBtn->setFrame(Rect{home.minX(), shareToThirdView->frame().maxY() + 50, home.width(), home.height()});
    } else {
        successShareView->setHidden(false);
        returnImageView->setHidden(true);
        returnMessageLaber->setHidden(true);
        returnTitle->setHidden(false);
        returnTitle->setNumberOfLines(0);
        returnTitle->setTextAlignment(TextAlignment::Center);
        returnTitle->setText(titleStr);
        const double height = textHeight(titleStr, 14, {230, 100});
        Rect title = returnTitle->frame();
        // From the built x of 75 this moves to 45, and 45 + 230 / 2 = 160 centres the title on a
        // 320-point page.
        returnTitle->setFrame(Rect{title.minX() - 30, title.minY(), 230, height});
        returnTitle->setBackgroundColor(Color::clear());
        successShareView->setBackgroundColor(Color::clear());
        Rect box = successShareView->frame();
        // With a title height of 34 the box spans 30 to 74. Without a trial panel the share row
        // then starts at 154 and the home button at 304.
        successShareView->setFrame(Rect{box.minX(), box.minY() - 10, box.width(), height + 10});
        box = successShareView->frame();
        if (showsTrial()) {
            // Continuing that example, the panel spans 84 to 211, the share row 226 to 326, and
            // the home button starts at 346; the gaps are smaller here to make up for the panel.
            auto panel = std::make_shared<View>(Rect{0, box.maxY() + 10, 320, 127});
            panel->setBackgroundColor(Color::clear());
            panel->setTag(kTrialPanelTag);
            auto label = std::make_shared<Label>(Rect{8, 0, 320, 25});
            label->setFont(Font::named(kFontName, 13));
            label->setText("看看试用分享");
            panel->addSubview(label);
            for (int i = 0; i < 3; ++i) {
                // Pictures of 96 points at steps of 104 start at 8, 112 and 216 and end at 312.
                // The tag is how reloadImageData finds each one.
                auto image = std::make_shared<ImageView>(Rect{8.0 + 104 * i, 28, 96, 96});
                image->setTag(kTrialImageTag + i);
                image->setContentMode(ContentMode::ScaleAspectFill);
                image->setClipsToBounds(true);
                panel->addSubview(image);
            }
            // The recognizer sits on the panel, so the caption and the pictures share one action.
            panel->addGestureRecognizer(
                std::make_shared<TapGestureRecognizer>(weakCall(*this, &shareSuccessDonationVC::enterSellerList)));
            publicScrollView->addSubview(panel);
            shareToThirdView->setFrame(Rect{0, panel->frame().maxY() + 15, 320, shareToThirdView->frame().height()});
            Rect home = returnHomeBtn->frame();
            returnHomeBtn->setFrame(
                Rect{home.minX(), shareToThirdView->frame().maxY() + 20, home.width(), home.height()});
        } else {
            shareToThirdView->setFrame(Rect{0, box.maxY() + 80, 320, shareToThirdView->frame().height()});
            Rect home = returnHomeBtn->frame();
            returnHomeBtn->setFrame(
                Rect{home.minX(), shareToThirdView->frame().maxY() + 50, home.width(), home.height()});
        }
        shareToThirdView->setBackgroundColor(Color::clear());
    }
    // Needed in both looks, so it runs after either branch.
    showInstalledPlatforms();
    const double screenHeight = Screen::bounds().height();
    // A screen above 500 points shows everything without scrolling. A smaller one gets 88 points
    // more than its height, so 480 scrolls over 568.
    if (screenHeight > 500) {
        publicScrollView->setScrollEnabled(false);
    } else {
        publicScrollView->setContentSize({320, screenHeight + 88});
    }
    publicScrollView->setBackgroundColor(Color::clear());
}

// Shows just the targets whose app is reported as present. Icons keep their places, so a hidden
// one leaves a gap instead of moving the others up.
void shareSuccessDonationVC::showInstalledPlatforms() {
    auto info = sessionCache();
    // Called before the three flags are read; its own result is not used.
    info->isInstallShareAPP();
    const bool qq = info->haveQQAPP(), wx = info->haveWXAPP(), wb = info->haveWBAPP();
    // With no app at all the whole row goes, caption included.
    shareToThirdView->setHidden(!qq && !wx && !wb);
    QQIconView->setHidden(!qq);
    QQIconLaber->setHidden(!qq);
    // One flag governs two targets, the friend chat and the friends' circle.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{WXIconView, WXIconLaber, WXIconFView, WXIconFLaber})
        v->setHidden(!wx);
    WBIconView->setHidden(!wb);
    WBIconLaber->setHidden(!wb);
}

// Asks for a page of ten trial shares though three are shown. Old entries are dropped before the
// request leaves.
void shareSuccessDonationVC::requestData() {
    if (!showsTrial()) return;
    dataArray.clear();
    auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
    const Value parameters = Value::dictionary(
        {{"channelId", codes->channelId()}, {"minTm", ""}, {"pageSize", "10"}, {"sectionCode", "TRIALPROD"}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::ChannelShares, parameters,
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::dynamic_pointer_cast<shareSuccessDonationVC>(weak.lock());
            // A failed request is not reported, as the pictures are an extra; the panel then stays
            // without them.
            if (!self || operation->error()) return;
            // A reply without this path is no array, so the list stays empty and no picture is
            // set.
            const Value shares = result.value().valueForKeyPath("res.channelShares");
            if (shares.isArray())
                for (const Value& share : shares.asArray()) self->dataArray.push_back(share);
            self->reloadImageData();
        });
}

void shareSuccessDonationVC::reloadImageData() {
    auto panel = publicScrollView ? publicScrollView->viewWithTag(kTrialPanelTag) : nullptr;
    // The card look never builds the panel, so a reply that arrives there ends here.
    if (!panel) return;
    // Bounded by both the three picture views and the shares received: with two shares the third
    // picture stays empty.
    for (std::size_t i = 0; i < 3 && i < dataArray.size(); ++i) {
        auto image = std::dynamic_pointer_cast<ImageView>(panel->viewWithTag(kTrialImageTag + static_cast<long>(i)));
        if (image)
            setImageWithURL(image, dataArray[i].valueForKeyPath("shareInfo.firstImg").stringValue(),
                            Image::named("LoadImageView_Small"));
    }
}

// The channel is read at the time of the tap, not when the page was opened. Outside a navigation
// controller nothing is pushed.
void shareSuccessDonationVC::enterSellerList() {
    auto trial = TrialprodShareViewController::init();
    trial->setChannelModel(SystemSectionCodeModel::shareSystemSectionCodeModel()->channelId());
    if (auto* navigation = navigationController()) navigation->pushViewController(trial, true);
}

void shareSuccessDonationVC::Share() { shareV->Share(); }
void shareSuccessDonationVC::weixiFriendShare() { shareV->weixiFriendShare(); }
void shareSuccessDonationVC::weixiAcrossShare() { shareV->weixiAcrossShare(); }
// Goes to ShareQQ directly, unlike the other three targets, which are passed to the shareV made in
// viewDidLoad.
void shareSuccessDonationVC::shareToQzone() { ShareQQ::sharedInstance()->shareToQzone(donationModel); }

// Pops down to the root page, so the publishing form beneath goes as well and cannot be reached by
// going back.
void shareSuccessDonationVC::returnMainPage() {
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

}  // namespace kv
