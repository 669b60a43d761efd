#include "Shell/AppUpgradeViewController.h"

#include <cmath>

#include "Foundation/NullHandle.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/USerDefalut.h"
#include "foundation/Bundle.h"
#include "foundation/Format.h"
#include "ui/Application.h"
#include "ui/Label.h"

namespace kv {

namespace {
// The height a markup label's text needs, whole points, plus a little air.
void fitHeight(MarkupLabel& label) {
    Rect frame = label.frame();
    frame.size.height = std::floor(label.optimumSize().height) + 5;
    label.setFrame(frame);
}
}  // namespace

std::shared_ptr<AppUpgradeViewController> AppUpgradeViewController::initWithNibName() {
    return std::make_shared<AppUpgradeViewController>();
}

void AppUpgradeViewController::AppUpgradeViewController_xib() {
    const std::shared_ptr<View>& root = viewIfLoaded();
    root->setBackgroundColor(UIViewDraw::pageBackgroundColor());
    const double width = root->bounds().size.width;

    noUpgradeView = std::make_shared<View>(Rect{0, 0, width, 120});
    upgradeLbl = std::make_shared<Label>(Rect{20, 40, width - 40, 40});
    upgradeLbl->setFont(Font::system(16));
    upgradeLbl->setTextColor(Color::darkGray());
    upgradeLbl->setTextAlignment(TextAlignment::Center);
    upgradeLbl->setNumberOfLines(0);
    noUpgradeView->addSubview(upgradeLbl);
    root->addSubview(noUpgradeView);

    upgradeView = std::make_shared<View>(root->bounds());
    upgradeView->setBackgroundColor(UIViewDraw::pageBackgroundColor());
    localVersionLbl = std::make_shared<Label>(Rect{20, 24, width - 40, 21});
    remoteVersionLbl = std::make_shared<Label>(Rect{20, 54, width - 40, 21});
    for (const auto& label : {localVersionLbl, remoteVersionLbl}) {
        label->setFont(Font::system(15));
        label->setTextColor(Color::rgb(51, 51, 51));
        upgradeView->addSubview(label);
    }
    root->addSubview(upgradeView);
}

void AppUpgradeViewController::loadView() {
    ViewController::loadView();
    AppUpgradeViewController_xib();
}

void AppUpgradeViewController::viewDidLoad() {
    setTitle("版本升级");
    auto defaults = USerDefalut::shareInstance();
    if (!defaults->upgradetips().isNilOrNull()) {
        localVersionLbl->setText(kv::format(
            "当前版本号:%@", Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString")));
        remoteVersionLbl->setText(kv::format("最新版本号:%@", getRealString(defaults->remoteVersion())));

        // What the service sent is text, not markup.
        contentLabel_ = std::make_shared<MarkupLabel>(Rect{20, 89, 280, 21});
        upgradeView->addSubview(contentLabel_);
        contentLabel_->setText(kv::format(
            "升级内容:\n%@", MarkupLabel::escape(getRealString(defaults->updateContent()).stringValue())));
        contentLabel_->setFont(Font::system(15));
        fitHeight(*contentLabel_);

        linkLabel_ = std::make_shared<MarkupLabel>(Rect{20, contentLabel_->frame().maxY() + 7, 217, 21});
        upgradeView->addSubview(linkLabel_);
        linkLabel_->setDelegate(this);
        linkLabel_->setText(
            kv::format("<style><a href='%@'><font size=16 color='#86a829'>点击下载更新APP</font></a></style>",
                       MarkupLabel::escape(getRealString(defaults->updateUrl()).stringValue())));
        fitHeight(*linkLabel_);
    } else {
        upgradeView->setHidden(true);
        upgradeLbl->setText("你的当前版本是最新版，不需要升级");
    }
}

void AppUpgradeViewController::viewDidUnload() {
    if (linkLabel_) linkLabel_->setDelegate(nullptr);
    upgradeLbl.reset();
    noUpgradeView.reset();
    upgradeView.reset();
    localVersionLbl.reset();
    remoteVersionLbl.reset();
    contentLabel_.reset();
    linkLabel_.reset();
}

void AppUpgradeViewController::markupLabelDidSelectLinkWithURL(MarkupLabel&, const std::string& url) {
    Application::shared()->openURLOutside(url);
}

}  // namespace kv
