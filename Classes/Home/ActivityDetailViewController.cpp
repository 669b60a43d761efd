/*
 * Loads one activity's detail and builds the screen from it. Loading the view sends the request;
 * once a detail arrives, the bar item, the scrolling content and the bottom button bar are made in
 * that order, all reading `detailModel`. The vertical places rest on two measured text heights,
 * which the static helpers turn into the content's height and the closing text's start. Later a
 * successful collect or uncollect answer rewrites the flag in the detail and the button's title,
 * while the other taps push a further screen or open the activity's address.
 */
#include "Home/ActivityDetailViewController.h"

#include "Comments/DiscoveryCommViewController.h"
#include "Comments/InfoCommentBar.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/WeakCall.h"
#include "Home/DiscoveryDetailModel.h"
#include "Home/DiscoveryModel.h"
#include "Home/DiscovryDetailImageViewController.h"
#include "Home/HomePlateModel.h"
#include "Home/ShareInfonewViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {
namespace {

const char kFont[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Label> textLabel(const Rect& frame, double size, const std::string& text, bool wraps = false) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kFont, size));
    label->setText(text);
    if (wraps) {
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setNumberOfLines(0);
    }
    return label;
}

}  // namespace

std::shared_ptr<ActivityDetailViewController> ActivityDetailViewController::self() {
    return std::static_pointer_cast<ActivityDetailViewController>(shared_from_this());
}

// Must leave room for the closing text placed by closingTextY. With heights 100 and 60 and no
// picture it gives 454, where that text ends at 410; with two pictures it gives 654, where the
// text ends at 630. A change to the places in drawMainView has to be carried into both helpers.
double ActivityDetailViewController::contentHeight(double introduction, double closing, std::size_t infoPictures) {
    return introduction + closing + 144 + (infoPictures < 2 ? 150 : 350);
}

// Below the introduction, which starts at 225, comes a gap of 25 when no picture is drawn. With
// two or more info pictures, one picture starts 10 under the introduction and is 225 high, so it
// ends at introduction + 460 and the text follows 10 lower.
double ActivityDetailViewController::closingTextY(double introduction, std::size_t infoPictures) {
    return introduction + (infoPictures < 2 ? 250 : 470);
}

// Only the exact text "true" counts as collected; an absent flag arrives here as an empty string
// and gives the collect title.
std::string ActivityDetailViewController::relationTitle(const std::string& isRelation) {
    return isRelation == "true" ? "已收藏" : "收藏";
}

// Uses the same test as relationTitle, so the title shown and the request a tap sends agree.
int ActivityDetailViewController::relationRequestType(const std::string& isRelation) {
    return isRelation == "true" ? ApiType::UnfocusItem : ApiType::FocusItem;
}

void ActivityDetailViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("活动详情");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // The entry must be set before the view loads: without it nothing is requested and the screen
    // keeps only its title and background.
    if (!discoveryModel) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ActivityDetailViewController> weak = self();
    DiscoveryDetailModel::loadDiscoveryDetail(
        discoveryModel->activityId, [weak](const auto& detail, const std::optional<Error>& error) {
            auto screen = weak.lock();
            if (!screen) return;
            ProgressOverlay::hideFor(*screen->view(), true);
            if (error || !detail) {
                Toast::show(*screen->view(), error ? error->localizedDescription : std::string("加载失败"), 1.5);
                return;
            }
            // The detail is stored first because the three calls below dereference it. The button
            // bar is drawn last, so that it lies over the scroll view.
            screen->detailModel = detail;
            screen->navigationItem()->setRightBarButtonItem(screen->rightBarButtonItem());
            screen->drawMainView();
            screen->drawTapBtn();
        });
}

// Made once, so the count it shows is the one in the detail at the first call; `detailModel` must
// be set by then. A count of "12" reads "12评论", an absent one just "评论".
std::shared_ptr<BarButtonItem> ActivityDetailViewController::rightBarButtonItem() {
    if (!rightBarButtonItem_) {
        rightBarButtonItem_ = infocomment::commentBarItem(
            *this, detailModel->commentNumm.value_or("") + "评论",
            weakCall(*this, &ActivityDetailViewController::commBtnBarAction));
    }
    return rightBarButtonItem_;
}

void ActivityDetailViewController::commBtnBarAction() {
    auto comments = DiscoveryCommViewController::init();
    comments->setDiscoveryModel(discoveryModel);
    if (auto* navigation = navigationController()) navigation->pushViewController(comments, true);
}

void ActivityDetailViewController::drawMainView() {
    const Rect bounds = view()->bounds();
    const double width = bounds.size.width;
    const std::string content = detailModel->content.value_or("");
    const std::string after = detailModel->contentAfter.value_or("");
    const Font body = Font::named(kFont, 14);
    // Measured at the width and font the labels below are given, 300 points and size 14; if one
    // changes without the other, the text and the space kept for it no longer match.
    const double h1 = ShareInfonewViewController::getHeightWithString(content, 300, body);
    const double h2 = ShareInfonewViewController::getHeightWithString(after, 300, body);
    const std::size_t pictures = detailModel->infoImgs.isArray() ? detailModel->infoImgs.size() : 0;

    mainScrollView = std::make_shared<ScrollView>(Rect{0, 0, width, bounds.size.height - 44});
    mainScrollView->setBackgroundColor(Color::clear());
    mainScrollView->setContentSize(Size{width, contentHeight(h1, h2, pictures)});
    view()->addSubview(mainScrollView);
    ScrollView& box = *mainScrollView;

    box.addSubview(textLabel(Rect{12, 10, 300, 20}, 16, detailModel->title));
    auto cover = std::make_shared<ImageView>(Rect{12, 47, 87.5, 130});
    cover->setContentMode(ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    const std::string first =
        detailModel->imgs.isArray() && !detailModel->imgs.empty() ? detailModel->imgs[std::size_t{0}].stringValue() : "";
    setImageWithURL(cover, first, Image::named("benefitIcon"), ImageLoadOptions::RefreshCached);
    box.addSubview(cover);

    const char* icons[] = {"img_timeCtivityIcon", "img_addressCtivityIcon", "img_hostCtivityIcon",
                           "img_typeCtivityIcon"};
    const std::string facts[] = {detailModel->activityTime.value_or(""), detailModel->activityLocation.value_or(""),
                                 "主办方: " + detailModel->activityHost.value_or(""),
                                 "类型: " + detailModel->activityType.value_or("")};
    // Each fact sits 25 points under the one before, so the labels start at 44, 69, 94 and 119,
    // and each icon 6 lower than its label. `icons` and `facts` are matched by index and must keep
    // the same order.
    for (int i = 0; i < 4; ++i) {
        auto icon = std::make_shared<ImageView>(Rect{111.5, 50.0 + 25 * i, 12, 12});
        icon->setImage(Image::named(icons[i]));
        box.addSubview(icon);
        auto fact = textLabel(Rect{131.5, 44.0 + 25 * i, 180, 20}, 12, facts[i]);
        fact->setTextColor(Color::white(0.4));
        box.addSubview(fact);
    }
    box.addSubview(textLabel(Rect{12, 195, 120, 20}, 16, "活动介绍"));
    auto introduction = textLabel(Rect{12, 225, 300, h1}, 14, content, true);
    box.addSubview(introduction);
    // The picture drawn is the one at index 1, hence the need for at least two; a single info
    // picture is not shown here, and the layout helpers treat it like none.
    if (pictures >= 2) {
        auto picture = std::make_shared<ImageView>(Rect{12, introduction->frame().maxY() + 10, 300, 225});
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        picture->setAccessibilityLabel("活动图片");
        setImageWithURL(picture, detailModel->infoImgs[1]["imgUrl"].stringValue(),
                        Image::named("image_home_bannerdefault"), ImageLoadOptions::RefreshCached);
        picture->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>(weakCall(*this, &ActivityDetailViewController::pushBigImage)));
        if (pictures > 2) {
            // Only a sign that the pager holds more.
            auto more = std::make_shared<Button>(Rect{255, 202, 45, 23});
            more->setBackgroundImage(Image::named("moreImgCtivityIcon"));
            more->setTitle("多图");
            more->setTitleColor(Color::black());
            more->titleLabel()->setFont(Font::system(12));
            picture->addSubview(more);
        }
        box.addSubview(picture);
    }
    box.addSubview(textLabel(Rect{12, closingTextY(h1, pictures), 300, h2}, 14, after, true));
}

void ActivityDetailViewController::drawTapBtn() {
    const Rect bounds = view()->bounds();
    auto bar = std::make_shared<View>(Rect{0, bounds.size.height - 45, bounds.size.width, 45});
    bar->setBackgroundColor(Color::white());
    auto makeButton = [&](double x, const std::string& title, void (ActivityDetailViewController::*action)()) {
        auto button = std::make_shared<Button>(Rect{x, 5, 140, 35});
        button->setBackgroundImage(Image::named("shareDonationPariseBV"));
        button->setTitle(title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::named(kFont, 16));
        button->addTarget(weakCall(*this, action), ControlEvents::TouchUpInside);
        bar->addSubview(button);
        return button;
    };
    relationBtn = makeButton(13.3, relationTitle(detailModel->isRelation.value_or("")),
                             &ActivityDetailViewController::relationBtnAction);
    makeButton(166.6, "我要参加", &ActivityDetailViewController::enjoyBtnAction);
    view()->addSubview(bar);
}

void ActivityDetailViewController::relationBtnAction() {
    if (!detailModel) return;
    // While one request is out the guard gives no ticket, so a second tap sends nothing.
    auto ticket = relationGuard_.begin();
    if (!ticket) return;
    auto user = UserModel::sharedUser();
    const std::string isRelation = detailModel->isRelation.value_or("");
    const int type = relationRequestType(isRelation);
    const Value parameters = Value::dictionary({{"ticket", user->ticket().value_or("")},
                                                {"userId", user->userId().value_or("")},
                                                {"key", discoveryModel->activityId},
                                                {"type", "INFO"}});
    std::weak_ptr<ActivityDetailViewController> weak = self();
    // `type` is captured so that the new state follows from the request that was sent: a flag of
    // "true" sends UnfocusItem, then becomes "false", and the title turns to "收藏". The ticket is
    // finished before the screen is checked, so the guard hears of the outcome either way; a
    // failure leaves flag and title as they were.
    postChannelRequest(type, parameters, [weak, type, ticket = *ticket](const Value&, bool ok) {
        ticket.finish(ok);
        auto screen = weak.lock();
        if (!screen || !ok) return;
        const bool collected = type == ApiType::FocusItem;
        screen->detailModel->isRelation = collected ? "true" : "false";
        Toast::show(*screen->view(), collected ? "收藏成功" : "取消收藏", 0.3);
        screen->relationBtn->setTitle(relationTitle(*screen->detailModel->isRelation));
        // The button says the other way now: its next tap sends that.
        screen->relationGuard_.rearm();
    });
}

void ActivityDetailViewController::enjoyBtnAction() {
    // Only a redirect flag of exactly "1" opens anything; otherwise the tap has no effect. Spaces
    // are taken out of the address first.
    if (!detailModel || detailModel->isRedirect.value_or("") != "1") return;
    Application::shared()->openURLOutside(replaceAll(detailModel->redirectUrl.value_or(""), " ", ""));
}

void ActivityDetailViewController::pushBigImage() {
    auto pager = DiscovryDetailImageViewController::init();
    pager->setDetailModel(detailModel);
    pager->settype(std::string("0"));
    if (auto* navigation = navigationController()) navigation->pushViewController(pager, true);
}

// Static, and it fills none of this class's fields: the answer reaches the caller only through
// `block`.
void CtivityParticularsModel::requestCtivityParticulars(const Value& parameters,
                                                        std::function<void(bool ok, const Value& result)> block) {
    // The same request as an article's particulars.
    InformationParticularsModel::requestInformationParticulars(parameters, std::move(block));
}

}  // namespace kv
