/*
 * Builds three pages in code: an about page with the version and a new-version badge, a static
 * introduction text, and a page showing a QR code of the app-download link. The about page lays
 * out its views once on load; each later appearance only decides whether the badge shows, from a
 * flag in USerDefalut that is cleared in the same step. Its two buttons lead to the guide pages,
 * which are presented, and to the introduction, which is pushed. The code page joins the stored
 * download address, or a default under the web site's base address, with the member's id.
 */
#include "Support/AboutUsViewController.h"

#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WebSiteAddress.h"
#include "Shell/QRCodeGenerator.h"
#include "Shell/UserModel.h"
#include "Shell/WelComeViewController.h"
#include "foundation/Text.h"
#include "foundation/Bundle.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {

const Color kPageColour = Color::rgb(245, 240, 235);
const Color kRed = Color::rgb(232, 58, 22);

// Gives the entries of the about page one look. The caller still has to attach the action and add
// the button to a view.
std::shared_ptr<Button> entryButton(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(kRed);
    button->titleLabel()->setFont(Font::system(15));
    button->setBackgroundColor(Color::white());
    button->layer()->setCornerRadius(3);
    return button;
}

}  // namespace

void AboutUsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    UIViewDraw::setBackGroundViewGlobal(*view());
    view()->setBackgroundColor(kPageColour);
    setTitle("关于Kovanto");
    // The frames below are computed from the width at load time; at 320 points the logo starts at
    // x = (320 - 80) / 2 = 120.
    const double width = view()->bounds().size.width;

    auto logo = std::make_shared<ImageView>(Rect{(width - 80) / 2, 40, 80, 80});
    logo->setImage(Image::named("Icon-72"));
    view()->addSubview(logo);
    versionLabel = std::make_shared<Label>(Rect{0, 130, width, 20});
    versionLabel->setTextAlignment(TextAlignment::Center);
    versionLabel->setFont(Font::system(14));
    versionLabel->setTextColor(Color::darkGray());
    versionLabel->setText("当前版本 v" + Bundle::main().shortVersion());
    view()->addSubview(versionLabel);
    // The badge starts 50 points right of the page's centre, so at a width of 320 its x is 210,
    // just past the centred version text. It stays hidden until viewWillAppear has read the flag.
    tipsImgView = std::make_shared<ImageView>(Rect{(width + 100) / 2, 126, 40, 16});
    tipsImgView->setImage(Image::named("img_new_version"));
    tipsImgView->setHidden(true);
    view()->addSubview(tipsImgView);

    // The controller owns the buttons and the buttons keep their handlers, so a strong pointer in
    // a handler would keep the page alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    welcomeButton = entryButton(Rect{20, 180, width - 40, 40}, "欢迎页");
    welcomeButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<AboutUsViewController>(weak.lock()))
                self->showWelcomePagesButtonAction();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(welcomeButton);
    introButton = entryButton(Rect{20, 230, width - 40, 40}, "功能介绍");
    introButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<AboutUsViewController>(weak.lock()))
                self->functionIntroButtonAction();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(introButton);
}

void AboutUsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto defaults = USerDefalut::shareInstance();
    // Both conditions must hold: an upgrade tip is stored and the flag still reads "YES". The
    // first such appearance shows the badge and stores "NO", so the next one, even on returning
    // from a pushed page, hides it again.
    const bool hint = !defaults->upgradetips().stringValue().empty() && defaults->iSFirstStr().stringValue() == "YES";
    if (hint) defaults->setISFirstStr(Value("NO"));
    if (tipsImgView) tipsImgView->setHidden(!hint);
}

void AboutUsViewController::showWelcomePagesButtonAction() {
    // The title and the flag are set before the page is presented. Without a navigation controller
    // nothing is shown and the guide is simply released.
    auto guide = WelComeViewController::init();
    guide->buttonTitle = "进入分享";
    guide->isFirstLoad = true;
    if (auto* navigation = navigationController()) navigation->presentViewController(guide, true);
}

void AboutUsViewController::functionIntroButtonAction() {
    if (auto* navigation = navigationController()) navigation->pushViewController(FunctionIntroViewController::init(), true);
}

void FunctionIntroViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("功能介绍");
    view()->setBackgroundColor(kPageColour);
    const double width = view()->bounds().size.width;
    auto text = std::make_shared<Label>(Rect{20, 20, width - 40, 300});
    // Zero means no limit on lines, which the text with its own line breaks needs; sizeToFit below
    // then fits the 300-point frame to the text.
    text->setNumberOfLines(0);
    text->setFont(Font::system(14));
    text->setTextColor(Color::darkGray());
    text->setText("分享：把闲置物品送给需要的人。\n求助：发布你需要的物品。\n申请：申请别人分享的物品，"
                  "由分享者选择接收人。\n交接：快递上门、门店自送或当面交接。\n聊天、评论、好友与奖励，"
                  "让分享更有温度。");
    text->sizeToFit();
    view()->addSubview(text);
}

void DimensionalCodeScanViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("Kovanto");
    view()->setBackgroundColor(kPageColour);
    const double width = view()->bounds().size.width;
    label = std::make_shared<Label>(Rect{20, 300, width - 40, 20});
    view()->addSubview(label);
    imageview = std::make_shared<ImageView>(Rect{(width - 220) / 2, 40, 220, 220});
    imageview->setContentMode(ContentMode::ScaleAspectFit);
    view()->addSubview(imageview);
    // Has to come after the image view is made, because it sets the picture on it without a check
    // for null.
    button2();
}

// Without a member the id is empty and the link ends in "userId=". The id joins an existing query
// with "&" and starts one with "?": for id 7 a stored "d?c=1" becomes "d?c=1&userId=7", and "d"
// becomes "d?userId=7". The default address is joined without a separator, so the base address has
// to bring its own trailing slash.
std::string DimensionalCodeScanViewController::downloadLink() {
    const std::string id = UserModel::sharedUser()->userId().value_or("");
    const std::string stored = USerDefalut::shareInstance()->dimensionalCodeScanDownUrl().stringValue();
    if (stored.empty()) return webSiteBaseAddress() + "appDownload?userId=" + id;
    return stored + (contains(stored, "?") ? "&userId=" : "?userId=") + id;
}

// The code of the download link, so that a scan leads to the member's own
// invitation rather than to a fixed picture.
void DimensionalCodeScanViewController::button2() {
    // The 220 passed here matches the side of the image view; change the two together.
    imageview->setImage(QRCodeGenerator::qrImageForString(downloadLink(), 220));
}

}  // namespace kv
