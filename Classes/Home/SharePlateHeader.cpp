// The parts of the channel page that lead away from it: the table header
// (banner strip and header panel), the daily sign-in, the banner routing, the
// publish sheet and the actions of the search, picture, stars, moderator and
// fixed drawer rows. Everything that needs the channel's header reads the one
// loaded header; without it those actions do nothing.
#include <utility>

#include "Foundation/ActionPropModel.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Home/DiscoveryViewController.h"
#include "Home/HomePlateModel.h"
#include "Home/PlateChannelModel.h"
#include "Home/PlateIntroduceViewController.h"
#include "Home/ShareMasterViewController.h"
#include "Home/SharePlateViewController.h"
#include "Home/SystemSectionCodeModel.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Support/SupportScreens.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/Toast.h"

namespace kv {
namespace {

constexpr const char* kFontName = "FZLTXHJW--GB1-0";
const Color kAccent = Color::rgb(232, 58, 22);
const Color kCaptionGrey = Color::white(0.667);

std::shared_ptr<Label> makeLabel(const Rect& frame, const Font& font, const Color& color, std::string text) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setText(std::move(text));
    return label;
}

// The radius is half the width, so the button is a circle only for a square frame; the callers
// here pass 50 x 50 and 24 x 24. Clipping cuts the picture to that circle.
std::shared_ptr<Button> roundButton(const Rect& frame, bool redBackground) {
    auto button = std::make_shared<Button>(frame);
    button->layer()->setCornerRadius(frame.size.width / 2);
    button->setClipsToBounds(true);
    button->setBackgroundColor(redBackground ? kAccent : Color::clear());
    return button;
}

// A page that is not in a navigation stack pushes nothing, and the new screen is released.
void pushOn(ViewController& page, const std::shared_ptr<ViewController>& screen) {
    if (auto* navigation = page.navigationController()) navigation->pushViewController(screen, true);
}

// Runs `open` once the member has passed the login gate, while the page lives.
void afterLogin(const std::weak_ptr<SharePlateViewController>& weak,
                std::function<void(SharePlateViewController&)> open) {
    // The flag is shared by all copies of the block, because the login gate may answer more than
    // once. With the answers false, true, true, the second opens the screen and the third does
    // nothing.
    auto done = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, done, open = std::move(open)](bool ok) {
        auto page = weak.lock();
        // A refused login leaves the flag unset, so a later success can still open the screen.
        if (!ok || !page || *done) return;
        *done = true;
        open(*page);
    });
}

}  // namespace

// --- Table header -------------------------------------------------------------------------------

std::shared_ptr<View> SharePlateViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& templates, TableView& table) {
    const double width = table.frame().size.width;
    // Without banners the header is 101 high: the panel's 98 and a gap of 3. With them it is 161,
    // as the strip adds 60. These heights have to move together with the panel's frame in
    // plateInfoView.
    if (templates.empty()) {
        auto header = std::make_shared<View>(Rect{0, 0, width, 101});
        header->setBackgroundColor(Color::clear());
        header->addSubview(plateInfoView(false));
        // No strip belongs to this header, so the pointer to an earlier one is let go.
        bannerPanelView.reset();
        return header;
    }
    auto header = std::make_shared<View>(Rect{0, 0, width, 161});
    header->setBackgroundColor(Color::clear());
    auto carousel = CycleScrollView::initWithFrame(Rect{0, 0, 320, 60}, 3.0);
    carousel->setTag(123456);
    // This is the carousel's own scroll view, not a second one, so the paging and bounce settings
    // below act on the strip that is shown.
    bannerPanelView = carousel->scrollView;
    bannerPanelView->setPagingEnabled(true);
    bannerPanelView->setShowsHorizontalScrollIndicator(false);
    bannerPanelView->setBounces(false);
    std::vector<std::shared_ptr<View>> pages;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // Pages lie side by side: in a strip 320 wide, page 2 starts at x 640.
        auto picture = std::make_shared<ImageView>(
            Rect{static_cast<double>(i) * bannerPanelView->frame().size.width, 0, bannerPanelView->frame().size.width,
                 bannerPanelView->frame().size.height});
        // The placeholder is fitted whole into the page; once a picture has arrived the mode
        // changes to fill, and the clipping below cuts what reaches past the page. A load that
        // brings no picture leaves the fitted mode.
        picture->setContentMode(ContentMode::ScaleAspectFit);
        // Held weakly, so a load still under way does not by itself keep the picture alive.
        std::weak_ptr<ImageView> weakPicture = picture;
        setImageWithURL(picture, templates[i]->bannerImageUrl(), Image::named("image_home_bannerdefault.png"),
                        ImageLoadOptions::None, {},
                        [weakPicture](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                            auto shown = weakPicture.lock();
                            if (shown && image) shown->setContentMode(ContentMode::ScaleAspectFill);
                        });
        picture->setClipsToBounds(true);
        pages.push_back(picture);
    }
    // The block owns a copy of the page list, as the local vector ends with this method. The page
    // count below comes from the same list; at() throws for an index outside it.
    carousel->setFetchContentViewAtIndex([pages](long index) { return pages.at(static_cast<std::size_t>(index)); });
    carousel->setTotalPagesCount([count = static_cast<long>(pages.size())] { return count; });
    std::weak_ptr<SharePlateViewController> weak = self();
    // A copy in the same order as the pages, so a tapped index names the banner on display even if
    // the caller's list changes later.
    auto shown = templates;
    carousel->setTapActionBlock([weak, shown](long index) {
        auto page = weak.lock();
        if (page && index >= 0 && static_cast<std::size_t>(index) < shown.size()) {
            page->handelTemplateTapActionWithTamplateModel(shown[static_cast<std::size_t>(index)]);
        }
    });
    // One banner makes the content exactly as wide as the strip, and three at 320 make it 960.
    // With exactly two, the content size is left as the carousel has it.
    if (templates.size() != 2) {
        bannerPanelView->setContentSize(Size{static_cast<double>(templates.size()) * bannerPanelView->frame().size.width,
                                             bannerPanelView->frame().size.height});
    }
    header->addSubview(carousel);
    auto panel = plateInfoView(true);
    header->addSubview(panel);
    return header;
}

void SharePlateViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, self(), TemplateCallerProfile::channelBanner());
}

// Button tags are the template's index plus 1000, so tag 1002 means entry 2. The header is read at
// the tap, so the index is checked against the templates it has now; no header, no array or an
// index out of range does nothing.
void SharePlateViewController::topBtnAction(long tag) {
    auto plate = header();
    const long index = tag - 1000;
    if (!plate || !plate->simpleTemplates.isArray() || index < 0 ||
        static_cast<std::size_t>(index) >= plate->simpleTemplates.size()) {
        return;
    }
    TemplateRouter::route(plate->simpleTemplates[static_cast<std::size_t>(index)], self(),
                          TemplateCallerProfile::channelTopButton());
}

// Builds the panel from two sources: the picture and name come from the channel choice and are
// there before any header, while the numbers, the moderator's picture and the sign-in state need
// the loaded header and stay blank without it. Each call replaces _signBtn and _signInLabel, so a
// later sign-in answer updates the newest panel.
std::shared_ptr<View> SharePlateViewController::plateInfoView(bool underBanners) {
    const auto choice = channel().value_or(ChannelChoice{});
    auto plate = header();
    auto panel = std::make_shared<View>(Rect{0, underBanners ? 60.0 : 0.0, 320, 98});
    panel->setBackgroundColor(Color::white());
    std::weak_ptr<SharePlateViewController> weak = self();

    auto picture = roundButton(Rect{9, 12, 50, 50}, false);
    picture->setAccessibilityLabel("频道介绍");
    setImageWithURL(picture, choice.channelImg, ControlState::Normal, Image::named("home_cell_image_default"));
    picture->addTarget(weakCall(*this, &SharePlateViewController::plateIntroduceAction), ControlEvents::TouchUpInside);
    panel->addSubview(picture);
    panel->addSubview(makeLabel(Rect{68, 12, 180, 18}, Font::boldSystem(18), Color::white(0.2), choice.channelName));
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    // The strings made by text() live until this whole call ends, which keeps the c_str() pointers
    // valid for format. Taking a pointer out into a variable of its own would leave it dangling.
    panel->addSubview(makeLabel(Rect{68, 38, 240, 10}, Font::named(kFontName, 10), kCaptionGrey,
                                plate ? kv::format("分享: %s  热度: %s  实时活跃度: %s", text(plate->donationNum).c_str(),
                                                   text(plate->hotNum).c_str(), text(plate->activeNum).c_str())
                                      : std::string()));

    _signBtn = std::make_shared<Button>(Rect{250, 8, 65, 25});
    _signBtn->layer()->setCornerRadius(2);
    _signBtn->setBackgroundColor(Color::rgb(253, 235, 231));
    auto calendar = std::make_shared<ImageView>(Rect{5, 5, 15, 15});
    calendar->setImage(Image::named("img_channel_calendar"));
    _signBtn->addSubview(calendar);
    // A missing header counts as not signed in, so the label then reads "签到" although the button
    // is disabled.
    const bool signedIn = plate && plate->isSigned();
    _signInLabel = makeLabel(Rect{23, 6, 40, 12}, Font::named(kFontName, 12), kAccent, signedIn ? "已签到" : "签到");
    _signBtn->addSubview(_signInLabel);
    // Without a header there is nothing to sign in to. A new panel (another
    // channel's) may be signed in to, unless a sign-in is still out.
    signInGuard_.rearm();
    // All three must hold: a header, no sign-in yet today according to it, and none still out.
    // Building the panel again while a request runs therefore does not open a second way in.
    _signBtn->setEnabled(plate && !signedIn && !signInGuard_.pending());
    _signBtn->addTarget(weakCall(*this, &SharePlateViewController::signInPressed), ControlEvents::TouchUpInside);
    panel->addSubview(_signBtn);

    // Under banners the three small buttons get the red ground; in a header without banners their
    // ground is clear.
    auto stars = roundButton(Rect{73, 54, 24, 24}, underBanners);
    stars->setBackgroundImage(Image::named("img_channel_masternew"));
    stars->setAccessibilityLabel("分享达人");
    stars->addTarget(weakCall(*this, &SharePlateViewController::masterBtnPressed), ControlEvents::TouchUpInside);
    auto moderator = roundButton(Rect{131, 54, 24, 24}, underBanners);
    // Without a header the address is empty and the named image is passed as the placeholder.
    setImageWithURL(moderator, plate ? text(plate->img) : std::string(), ControlState::Normal,
                    Image::named("img_master_small"));
    moderator->setAccessibilityLabel("版主");
    moderator->addTarget(weakCall(*this, &SharePlateViewController::masterBtnAction), ControlEvents::TouchUpInside);
    auto types = roundButton(Rect{188, 54, 24, 24}, underBanners);
    types->setBackgroundImage(Image::named("img_channel_typenew"));
    types->setTag(0);
    types->setAccessibilityLabel("分类");
    types->addTarget(weakCall(*this, &SharePlateViewController::typBtnAction), ControlEvents::TouchUpInside);
    for (const auto& button : {stars, moderator, types}) panel->addSubview(button);
    // Captions are 60 wide and centred under their buttons: the moderator's starts at 113, so its
    // middle is 143, as is that of the button at 131 with its width of 24. The first caption is
    // the header's star number instead of a word.
    const std::pair<double, std::string> captions[] = {
        {54, plate ? text(plate->starNum) : std::string()}, {113, "版主"}, {170, "分类"}};
    for (const auto& [x, caption] : captions) {
        auto label = makeLabel(Rect{x, 83, 60, 10}, Font::named(kFontName, 10), kCaptionGrey, caption);
        label->setTextAlignment(TextAlignment::Center);
        panel->addSubview(label);
    }
    return panel;
}

// --- Daily sign-in ------------------------------------------------------------------------------------

void SharePlateViewController::signInPressed() {
    // One sign-in at a time: a second tap while one is out sends nothing.
    if (!header()) return;
    // begin() hands out a ticket, or nothing while another sign-in holds the guard. Every path
    // that goes on with the page alive has to end the ticket, by failed() or finish(), or the
    // button stays locked.
    auto ticket = signInGuard_.begin();
    if (!ticket) return;
    // Disabled before the login gate is asked; the failure paths below turn it on again.
    if (_signBtn) _signBtn->setEnabled(false);
    std::weak_ptr<SharePlateViewController> weak = self();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, ticket = *ticket](bool ok) {
            // If the page is gone, its guard is gone with it, so the ticket needs no ending here.
            auto page = weak.lock();
            if (!page) return;
            if (!ok) {
                // A refused login frees the guard and the button, so the member can tap again.
                ticket.failed();
                if (page->_signBtn) page->_signBtn->setEnabled(true);
                return;
            }
            // A login that failed once and then succeeded let go of the guard: take it again.
            auto held = ticket;
            if (held.ended()) {
                // Between the failed and the successful login a new tap may have taken the guard.
                // begin() then gives nothing and this attempt stops, leaving the sign-in to the
                // other one.
                auto again = page->signInGuard_.begin();
                if (!again) return;
                held = *again;
            }
            // Picture and place are prepared ahead of the request; the view is unhidden only when
            // the sign-in succeeds.
            page->_smileView->setFrame(Rect{120, 200, 78, 97});
            page->_smileView->setImage(Image::named("img_home_signin"));
            // The channel is fixed at the moment of sending and compared with loadedChannelId when
            // the answer comes, since the member can switch channels in between.
            const std::string channelId = page->channel().value_or(ChannelChoice{}).channelId;
            PlateChannelModel::requestSignInResult(
                channelId, UserModel::sharedUser()->userId().value_or(""),
                [weak, held, channelId](const Value& answer, bool signedIn) {
                    auto shown = weak.lock();
                    // An answer for a channel no longer shown leaves the new panel free to sign in.
                    held.finish(signedIn && shown && shown->loadedChannelId == channelId);
                    if (!shown) return;
                    // The member has moved to another channel: its panel is not this
                    // one's. Built while this was out, its button follows its own state now.
                    if (shown->loadedChannelId != channelId) {
                        auto plate = shown->header();
                        // The button now belongs to the other channel's panel, so that channel's
                        // header decides: enabled if it is loaded and not signed in, disabled
                        // otherwise.
                        if (shown->_signBtn) shown->_signBtn->setEnabled(plate && !plate->isSigned());
                        return;
                    }
                    if (!signedIn) {
                        // The sign-in failed for the channel on display, so the button is opened
                        // for another try.
                        if (shown->_signBtn) shown->_signBtn->setEnabled(true);
                        return;
                    }
                    if (shown->_signInLabel) shown->_signInLabel->setText("已签到");
                    if (shown->_signBtn) shown->_signBtn->setEnabled(false);
                    // The loaded header is marked too, because a panel built again from it asks
                    // isSigned() for its label and button.
                    if (auto plate = shown->header()) plate->hasSigned = "true";
                    shown->_smileView->setHidden(false);
                    // Rocks the picture by 0.1 radian to either side, about 6 degrees. One way
                    // takes 0.28 seconds and the way back as long, so a full swing lasts 0.56. It
                    // repeats without end, so stopSmile has to remove it under the same key.
                    auto rock = BasicAnimation::make("transform.rotation.z");
                    rock->fromValue = -0.1;
                    rock->toValue = 0.1;
                    rock->duration = 0.28;
                    rock->autoreverses = true;
                    rock->repeatCount = LayerAnimation::kRepeatForever;
                    shown->_smileView->layer()->addAnimation(rock, "shakeAnimation");
                    // The picture fades out while it rocks. The completion ignores its flag, so a
                    // fade that was cut short is cleaned up as well.
                    View::animate(
                        2.5, [weak] { if (auto p = weak.lock()) p->_smileView->setAlpha(0); },
                        [weak](bool) {
                            if (auto p = weak.lock()) p->stopSmile();
                        });
                    std::string reward;
                    const Value& props = answer.valueForKeyPath("res.actionProps");
                    if (props.isArray()) {
                        // The messages of all props are joined in their order into one text, with
                        // nothing put between them.
                        for (const Value& entry : props.asArray()) {
                            reward += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
                        }
                    }
                    const Value& bean = answer.valueForKeyPath("res.bean");
                    // A bean value of 0 adds nothing; 5 adds "分享豆+5" after the prop messages.
                    if (bean.integerValue() != 0) reward += kv::format("分享豆+%s", bean.stringValue().c_str());
                    if (!reward.empty()) {
                        // The toast is posted to the main run loop, so it appears after this
                        // answer has been handled. It takes the text by value and the page weakly,
                        // as both are used later.
                        RunLoop::main().post([weak, reward] {
                            if (auto p = weak.lock()) Toast::show(*p->view(), reward, 1.5, ToastPosition::Bottom);
                        });
                    }
                });
        },
        view());
}

void SharePlateViewController::stopSmile() {
    // Hidden, the picture stops rocking: an endless animation on a hidden view only costs.
    _smileView->setHidden(true);
    // The alpha goes back to 1 after hiding, so the picture does not flash up, and the next
    // sign-in does not start with an invisible one.
    _smileView->setAlpha(1);
    _smileView->layer()->removeAnimation("shakeAnimation");
}

// --- Publish sheet -------------------------------------------------------------------------------------

void SharePlateViewController::publishActionSheet() {
    // The sheet, the shared section codes and the form all take the loaded header's channel.
    auto plate = header();
    if (!plate) return;
    // This model is shared, so the channel is written into it each time before the sheet opens,
    // replacing that of an earlier channel.
    auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
    codes->setCurrentchannel(plate->ChannelCode.value_or(""));
    codes->setChannelId(plate->channelId.value_or(""));
    // An array despite its name, and rebuilt for every sheet. Button n of the sheet stands for
    // entry n, so the entries must not change while the sheet is open.
    _publishActionSheetDic = Value::array();
    for (const Value& section : plate->sections()) {
        // The "ALL" section is left out, as nothing can be published under it: the sections ALL,
        // STORY and GOODS give button 0 for STORY and 1 for GOODS.
        if (section["_type"].stringValue() != "ALL") _publishActionSheetDic.append(section);
    }
    publishSheet = std::make_shared<ActionSheet>("选择发布类型",
                                                 std::static_pointer_cast<ActionSheetDelegate>(self()));
    for (const Value& entry : _publishActionSheetDic.asArray()) publishSheet->addButtonWithTitle(entry["name"].stringValue());
    // Added last, so the cancel button does not shift the section indexes; with two sections it is
    // button 2.
    publishSheet->setCancelButtonIndex(publishSheet->addButtonWithTitle("取消"));
    auto tab = AppDelegate::shared()->tab();
    // The sheet comes from the tab bar where there is one, otherwise over the page's own view.
    if (tab && tab->tabBar()) {
        publishSheet->showFromTabBar(*tab->tabBar());
    } else {
        publishSheet->showInView(*view());
    }
}

void SharePlateViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long buttonIndex) {
    // Cancel, a negative index and one past the entries are all turned away before the entry is
    // read.
    if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 ||
        static_cast<std::size_t>(buttonIndex) >= _publishActionSheetDic.size()) {
        return;
    }
    auto plate = header();
    if (!plate) return;
    const Value& entry = _publishActionSheetDic[static_cast<std::size_t>(buttonIndex)];
    _sharedType = entry["_type"].stringValue();
    _setionCode = entry["code"].stringValue();
    _sharedName = entry["name"].stringValue();
    const std::string channelId = plate->channelId.value_or("");
    // Local copies go into the login block, because the members may hold another choice by the
    // time the login answers.
    const std::string type = _sharedType, code = _setionCode, name = _sharedName;
    long publicType = 0;
    // GOODS with "AUCTION" gives 3 and with "OLDTHING" gives 1. STORY passes with 0, which its own
    // form never receives. Every other combination returns here, before the login is asked for.
    if (type == "GOODS" && code == "AUCTION") publicType = 3;
    else if (type == "GOODS" && code == "OLDTHING") publicType = 1;
    else if (type != "STORY") return;
    afterLogin(self(), [type, code, name, channelId, publicType](SharePlateViewController& page) {
        // Stories have a form of their own, which takes no publicType; goods go on to the general
        // form below.
        if (type == "STORY") {
            auto form = publishHistoryView::init();
            form->stringSharedType = type;
            form->setionCodePublish = code;
            form->channelIdPublish = channelId;
            form->channelName = name;
            pushOn(page, form);
            return;
        }
        auto form = publishShareViewController::init();
        form->stringSharedType = type;
        form->publicType = publicType;
        form->setionCodePublish = code;
        form->channelIdPublish = channelId;
        form->channelName = name;
        pushOn(page, form);
    });
}

// --- Other actions ------------------------------------------------------------------------------------------

void SharePlateViewController::searchBarAction() {
    // Searching needs the loaded header but no login.
    auto plate = header();
    if (!plate) return;
    auto search = SearchDonationAddPeopleVC::init();
    search->setPlateModel(plate);
    pushOn(*this, search);
}

void SharePlateViewController::plateIntroduceAction() {
    auto introduce = PlateIntroduceViewController::init();
    // The id comes from the channel choice, so the introduction opens even while the header is
    // missing.
    introduce->setChannelID(channel().value_or(ChannelChoice{}).channelId);
    pushOn(*this, introduce);
}

void SharePlateViewController::masterBtnPressed() {
    auto plate = header();
    if (!plate) return;
    // The header is captured at the tap, so the list belongs to the channel that was on display
    // even if another one is loaded during the login.
    afterLogin(self(), [plate](SharePlateViewController& page) {
        auto masters = ShareMasterViewController::init();
        // Set before the push, since the masters screen reads the channel id from it when its view
        // loads.
        masters->setPlateModel(plate);
        pushOn(page, masters);
    });
}

// Despite the similar name this is the moderator's button: it opens the share circle of the
// header's userId, whereas masterBtnPressed opens the list of masters.
void SharePlateViewController::masterBtnAction() {
    auto plate = header();
    if (!plate) return;
    afterLogin(self(), [plate](SharePlateViewController& page) {
        auto circle = std::make_shared<OtherCommuntiyViewController>();
        // Missing values become empty text, so the circle opens even if the header names no
        // moderator.
        circle->otherUserId = plate->userId.value_or("");
        circle->otherNickName = plate->nickName.value_or("");
        pushOn(page, circle);
    });
}

// Opens at once, with neither header nor login, unlike the screen below, which passes the login
// gate first.
void SharePlateViewController::showLoveViewController() { pushOn(*this, DiscoveryViewController::init()); }

void SharePlateViewController::showAboutViewController() {
    afterLogin(self(), [](SharePlateViewController& page) { pushOn(page, OurInfoPlateViewController::init()); });
}

}  // namespace kv
