/*
 * Shows the member's centre as a table of three rows with a banner or bean-store footer. An
 * appearance requests the member's page; a successful answer is copied into string fields, the
 * rows are redrawn from them, and then the templates are requested to build a new footer. That
 * order matters, because the footer's bean bar takes its number from the fields. Counts stay as
 * text and become numbers where they are compared, summed or handed on. The request callbacks hold
 * the page weakly, so an answer arriving after it is gone is ignored.
 */
#include "Personal/NewHomeViewController.h"

#include <algorithm>
#include <utility>

#include "Comments/EvaluateViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/CycleScrollView.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/StarsView.h"
#include "Foundation/StringValue.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WeakCall.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MySupplyTableViewController.h"
#include "Personal/PersonalLook.h"
#include "Rewards/ExchangeThingVC.h"
#include "Shell/UserModel.h"
#include "Shell/UserSettingsViewController.h"
#include "Support/MoreViewController.h"
#include "device/Analytics.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

// Shared by the begin and end calls, which have to name the same page to form a pair.
constexpr const char kPageName[] = "NewHomeView";
constexpr const char kCellIdentifier[] = "HomePlateTableTap";
// Row 0 is a gap of 10 plus a panel of 80, row 1 a gap of 10 plus a panel of 72, row 2 the panel
// of 72 alone. The panels in buildHeaderRow and buildEntryRow must change together with these.
constexpr double kRowHeights[] = {90, 82, 72};
constexpr long kBannerTag = 123456;
constexpr double kBannerTurnSeconds = 3.0;

// The page's numbers are kept as text, so comparisons and sums go through this conversion.
long counter(const std::string& text) { return Value(text).integerValue(); }

std::shared_ptr<ImageView> picture(const char* name, const Rect& frame) {
    auto view = std::make_shared<ImageView>(Image::named(name));
    view->setFrame(frame);
    return view;
}

// A plain filled rectangle, used for the white row panels as well as for the thin rules.
std::shared_ptr<View> line(const Rect& frame, const Color& color) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(color);
    return view;
}

std::shared_ptr<Label> label(const Rect& frame, const std::string& text, double size, const Color& color) {
    auto view = std::make_shared<Label>(frame);
    view->setText(text);
    view->setFont(personal::font(size));
    view->setTextColor(color);
    return view;
}

// The leading part in one colour, the first occurrence of `highlight` in another.
AttributedText twoColourText(const std::string& text, std::size_t leadLength, const Color& lead,
                             const std::string& highlight, const Color& accent, const Font& font) {
    AttributedText out(text);
    out.addFont(Range{0, utf16Length(text)}, font);
    // Ranges count UTF-16 units, not bytes. The lead is cut to the text's length so that a short
    // text can't give a range past its end.
    out.addColor(Range{0, std::min(leadLength, utf16Length(text))}, lead);
    // Searching for an empty string would succeed at position 0, so without a highlight the accent
    // step is skipped.
    if (!highlight.empty()) {
        // find() returns a byte offset, which has to be converted by measuring the text before it.
        // In "参与分享 12次" the highlight "12次" starts at byte 13 in UTF-8 but at UTF-16 unit 5, so
        // the accent covers units 5 to 7.
        const std::size_t at = text.find(highlight);
        if (at != std::string::npos)
            out.addColor(Range{utf16Length(text.substr(0, at)), utf16Length(highlight)}, accent);
    }
    return out;
}

// The round red counter of an entry row.
std::shared_ptr<Label> redCounter(long count) {
    auto badge = std::make_shared<Label>(Rect{95, 28, 17, 17});
    badge->setText(std::to_string(count));
    badge->setTextAlignment(TextAlignment::Center);
    badge->setTextColor(Color::white());
    badge->setFont(personal::font(10));
    badge->setBackgroundColor(personal::accent());
    // Half of the 17-point side, which makes the square a circle; the mask clips the red
    // background to it.
    badge->layer()->setCornerRadius(8.5);
    badge->layer()->setMasksToBounds(true);
    return badge;
}

}  // namespace

void pushUserSettings(ViewController& page, const std::shared_ptr<UserModel>& user,
                      const std::string& loginType) {
    auto* navigation = page.navigationController();
    if (!navigation || !user) return;
    auto settings = UserSettingsViewController::init();
    settings->setUser(user);
    settings->loginType = loginType;
    // The height is worked out from the signature here, before the screen is pushed; a member
    // without a signature is measured as an empty text.
    settings->setDeclareLaberH(
        UserSettingsViewController::declarationHeightForSignature(user->signature.value_or("")));
    navigation->pushViewController(settings, true);
}

// A page made by init() has no userModel unless one is set later. Its name and avatar then stay
// empty until the member's page arrives, and the avatar button does nothing.
std::shared_ptr<NewHomeViewController> NewHomeViewController::initWithUserModel(
    std::shared_ptr<UserModel> user) {
    auto controller = std::make_shared<NewHomeViewController>();
    controller->userModel = std::move(user);
    controller->setTitle("个人中心");
    return controller;
}

// The table holds this page as a raw pointer for both roles, and as a shared object it can outlive
// the page. Clearing both keeps it from calling into a destroyed page. The table is null if the
// view was never loaded.
NewHomeViewController::~NewHomeViewController() {
    if (homeViewTable) {
        homeViewTable->setDataSource(nullptr);
        homeViewTable->setDelegate(nullptr);
    }
}

void NewHomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(personal::pageBackground());
    navigationItem()->setRightBarButtonItem(shareRightBarButtonItem());

    const Rect bounds = view()->bounds();
    homeViewTable = std::make_shared<TableView>(Rect{0, 0, bounds.width(), bounds.height() - 111},
                                                TableViewStyle::Plain);
    homeViewTable->setBackgroundColor(Color::clear());
    homeViewTable->setSeparatorStyle(TableViewSeparatorStyle::None);
    // Only the small screen of the old phones needs to scroll the centre.
    homeViewTable->setScrollEnabled(Screen::size() == Size{320, 480});
    homeViewTable->setDataSource(this);
    homeViewTable->setDelegate(this);
    // One identifier serves the three rows, so a reused cell may hold another row's views;
    // cellForRow empties it before building.
    homeViewTable->registerCell(kCellIdentifier, [](const std::string& identifier) {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        return cell;
    });
    view()->addSubview(homeViewTable);

    // Name and avatar from the login fill the header until the first answer; takeMemberPage then
    // overwrites both.
    if (userModel) {
        nickName = userModel->nickName.value_or("");
        img = userModel->userImage.value_or("");
    }
    // Covers the avatar, which spans 25 to 80 across and 11 to 66 down in the same panel, with
    // some margin for the finger. It is created once and put back into the header row each time
    // that row is built.
    headButton = std::make_shared<Button>(Rect{20, 10, 70, 70});
    headButton->setAccessibilityLabel("编辑个人资料");
    headButton->addTarget(weakCall(*this, &NewHomeViewController::headPushAction), ControlEvents::TouchUpInside);

    // Shown on loading alone and taken away by the first answer, so later appearances refresh
    // without covering the page.
    ProgressOverlay::showAddedTo(*view(), true);
}

void NewHomeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
    // Runs on returning from a pushed screen too, so the red counters follow what the member did
    // there.
    requestMemberPage();
}

void NewHomeViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

void NewHomeViewController::requestMemberPage() {
    auto weak = std::weak_ptr<NewHomeViewController>(
        std::static_pointer_cast<NewHomeViewController>(shared_from_this()));
    auto current = UserModel::sharedUser();
    current->getPersonActivityLastTm(current->userId().value_or(""), "", [weak](bool success, const Value& answer) {
        auto self = weak.lock();
        if (!self) return;
        // Hidden before the outcome is looked at, so that a failed request doesn't leave the
        // overlay standing.
        ProgressOverlay::hideAllFor(*self->view(), true);
        // After a failure the rows keep the values they had, and the templates aren't requested.
        if (!success) {
            // The centre would otherwise stand as if the member had done nothing.
            Tool::showTipsOnViewWithText(shownText(answer.stringValue(), kGeneralErrorText));
            return;
        }
        // The fields must be filled before the templates are asked for: beanInfoView writes
        // beanNum into the new footer when it is built, and would otherwise show the previous
        // count.
        self->takeMemberPage(answer);
        self->requestTemplates();
    });
}

void NewHomeViewController::takeMemberPage(const Value& answer) {
    USerDefalut::shareInstance()->setShaDateTime(Value());
    USerDefalut::shareInstance()->setReqDateTime(Value());
    // Reads one nested text by its path. The lambda refers to the answer without copying it, so it
    // must not outlive this call.
    auto read = [&answer](const char* path) { return getRealString(stringValueForKeyPath(answer, path)).stringValue(); };
    beanNum = read("res.relateToUser.bean");
    participateNum = read("res.participateNum");
    registerTm = read("res.relateToUser.registerTm");
    img = read("res.userInfo.img");
    nickName = read("res.userInfo.nickName");
    stars = read("res.userInfo.stars");
    userType = read("res.userInfo.userType");
    waitStarNum = read("res.waitStarNum");
    waitToSendNum = read("res.waitToSendNum");
    waitShareNum = read("res.waitShareNum");
    applyStarNum = read("res.applyStarNum");
    inviteCode = read("res.relateToUser.inviteCode");
    // Set before the reload below so that this very redraw includes the date and the participation
    // count. It is never reset, so a later failed request leaves both on display.
    memberPageCame_ = true;
    // The member's own name and avatar from the login stand in for ones the page does not carry.
    if (nickName.empty() && userModel) nickName = userModel->nickName.value_or("");
    if (img.empty() && userModel) img = userModel->userImage.value_or("");
    // The invite code and bean count are also written to the shared user info, when there is one,
    // for code outside this page.
    if (auto cache = CUserInfoDTO::instance()) {
        cache->setInviteCode(Value(inviteCode));
        cache->setBeanNum(Value(beanNum));
    }
    // This rebuilds the rows. The bean bar sits in the table's footer and gets its new number when
    // requestTemplates installs a fresh one.
    if (homeViewTable) homeViewTable->reloadData();
}

void NewHomeViewController::requestTemplates() {
    auto weak = std::weak_ptr<NewHomeViewController>(
        std::static_pointer_cast<NewHomeViewController>(shared_from_this()));
    TemplateModel::fetchNetTemplatesWithType(
        "PERSON", [weak](const std::optional<Error>& error, const std::vector<std::shared_ptr<TemplateModel>>& list) {
            auto self = weak.lock();
            if (!self || !self->homeViewTable) return;
            // On an error the table keeps the footer it has, or has none if no template request
            // has succeeded yet.
            if (error) {
                Tool::showTipsOnViewWithText(errorText(error));
                return;
            }
            // An empty list is a valid answer: the bean-store picture takes the banner's place,
            // and the old templates are dropped so that no tap can reach them.
            if (list.empty()) {
                self->templates.clear();
                self->tableViewHeaderView = self->tableViewFootView();
            } else {
                self->tableViewHeaderView = self->tableViewHeaderViewWithTemplateArray(list, *self->homeViewTable);
            }
            // Either branch has built a new block, so the bean bar in it carries the count just
            // read.
            self->homeViewTable->setTableFooterView(self->tableViewHeaderView);
        });
}

// Built on the first call and kept, so later calls return the same item instead of a second
// button.
const std::shared_ptr<BarButtonItem>& NewHomeViewController::shareRightBarButtonItem() {
    if (!shareRightBarButtonItem_) {
        auto button = std::make_shared<Button>(Rect{0, 0, 50, 35});
        button->setBackgroundColor(Color::clear());
        button->setTitle(std::string("  设置"));
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(personal::font(14));
        button->addTarget(weakCall(*this, &NewHomeViewController::personCenterSettingButtonClicked),
                          ControlEvents::TouchUpInside);
        shareRightBarButtonItem_ = BarButtonItem::initWithCustomView(button);
    }
    return shareRightBarButtonItem_;
}

void NewHomeViewController::personCenterSettingButtonClicked() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(MoreViewController::instantiateInitialViewController(), true);
}

// Makes a new bar on each call, with the bean count of that moment; an existing bar doesn't follow
// later changes. Its top at 160 meets the lower edge of the bean-store picture.
std::shared_ptr<View> NewHomeViewController::beanInfoView() {
    auto bar = std::make_shared<View>(Rect{0, 160, 320, 50});
    bar->setBackgroundColor(Color::rgb(63, 63, 63));
    auto text = std::make_shared<Label>(Rect{30, 18, 160, 14});
    const std::string shown = "可以使用的分享豆 " + beanNum;
    const Font font = Font::named("HelveticaNeue", 13);
    // The first 8 units are the words "可以使用的分享豆". With a count of "50" the accent starts at unit
    // 9, after the space, and covers 2 units; with an empty count nothing is accented.
    text->setAttributedText(twoColourText(shown, 8, Color::white(), beanNum, personal::accent(), font));
    text->setFont(personal::font(13));
    bar->addSubview(text);
    auto shop = std::make_shared<Button>(Rect{200, 13, 88, 24});
    shop->setBackgroundColor(Color::clear());
    shop->setTitle(std::string("去商城看看->"));
    shop->setTitleColor(Color::white());
    shop->titleLabel()->setFont(personal::font(13));
    // Half of the button's height of 24, which gives it fully rounded ends.
    shop->layer()->setCornerRadius(12);
    shop->layer()->setBorderColor(Color::white());
    shop->layer()->setBorderWidth(1);
    shop->addTarget(weakCall(*this, &NewHomeViewController::pushBtnAction), ControlEvents::TouchUpInside);
    bar->addSubview(shop);
    return bar;
}

// The shop receives the count last read from the member's page, converted from text.
void NewHomeViewController::pushBtnAction() {
    auto shop = ExchangeThingVC::init();
    shop->setBeans(counter(beanNum));
    if (auto* navigation = navigationController()) navigation->pushViewController(shop, true);
}

// Stands in for the banner block when the service has no templates, with the same bean bar in it.
std::shared_ptr<View> NewHomeViewController::tableViewFootView() {
    auto footer = std::make_shared<View>(Rect{0, 12, 320, 200});
    footer->setBackgroundColor(Color::clear());
    auto store = picture("img_newhome_beanstore.png", {0, 0, 320, 160});
    store->setUserInteractionEnabled(true);
    footer->addSubview(store);
    footer->addSubview(beanInfoView());
    return footer;
}

// A state other than these two gives an empty address; the banner page is still created, with the
// default picture as its placeholder, so page numbers keep matching the templates.
std::string NewHomeViewController::bannerAddressOfTemplate(const TemplateModel& templateModel) {
    if (templateModel.state == "ON") return templateModel.imageUrl;
    if (templateModel.state == "OFF") return templateModel.endImageUrl;
    return {};
}

std::shared_ptr<View> NewHomeViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& list, TableView& table) {
    // Stored from the same list the pages are built from, because a tap reports a page number that
    // is used as an index here. Filtering or sorting one without the other would open the wrong
    // template.
    templates = list;
    auto block = std::make_shared<View>(Rect{0, 8, table.bounds().width(), 212});
    block->setBackgroundColor(Color::clear());
    bannerView = CycleScrollView::initWithFrame({0, 12, 320, 160}, kBannerTurnSeconds);
    bannerView->setTag(kBannerTag);
    // Keeps the carousel's inner scroll view at hand; the check below covers a carousel without
    // one.
    bannerPanelView = bannerView->scrollView;
    if (bannerPanelView) {
        bannerPanelView->setPagingEnabled(true);
        bannerPanelView->setShowsHorizontalScrollIndicator(false);
        bannerPanelView->setBounces(false);
    }
    std::vector<std::shared_ptr<View>> pages;
    const Rect pageFrame = bannerView->bounds();
    for (std::size_t index = 0; index < list.size(); ++index) {
        // Pages lie side by side, each shifted by its index times the width: at 320 wide, page 2
        // starts at 640.
        auto page = std::make_shared<ImageView>(
            Rect{pageFrame.width() * static_cast<double>(index), 0, pageFrame.width(), pageFrame.height()});
        // The placeholder is fitted with its proportions kept. Once a real image has loaded, the
        // page switches to stretching it over the whole banner.
        page->setContentMode(ContentMode::ScaleAspectFit);
        // Held weakly so that a slow download doesn't keep a page alive after the banner has been
        // replaced.
        std::weak_ptr<ImageView> weakPage = page;
        setImageWithURL(page, bannerAddressOfTemplate(*list[index]), Image::named("image_home_bannerdefault.png"),
                        ImageLoadOptions::None, {},
                        [weakPage](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                            // A failed load brings no image, so the page then stays with the
                            // fitted mode.
                            if (auto shown = weakPage.lock(); shown && image)
                                shown->setContentMode(ContentMode::ScaleToFill);
                        });
        pages.push_back(page);
    }
    const long count = static_cast<long>(pages.size());
    // The closure holds its own copy of the page pointers, so the views live as long as the
    // carousel can ask for them. An index outside the list gives no view instead of reading past
    // the end.
    bannerView->setFetchContentViewAtIndex([pages](long index) -> std::shared_ptr<View> {
        if (index < 0 || index >= static_cast<long>(pages.size())) return nullptr;
        return pages[static_cast<std::size_t>(index)];
    });
    bannerView->setTotalPagesCount([count] { return count; });
    auto weak = std::weak_ptr<NewHomeViewController>(
        std::static_pointer_cast<NewHomeViewController>(shared_from_this()));
    // The index is checked against the templates at the time of the tap, since they may have been
    // replaced or cleared after this carousel was built.
    bannerView->setTapActionBlock([weak](long index) {
        auto self = weak.lock();
        if (!self || index < 0 || index >= static_cast<long>(self->templates.size())) return;
        self->handelTemplateTapActionWithTamplateModel(self->templates[static_cast<std::size_t>(index)]);
    });
    block->addSubview(bannerView);
    block->addSubview(beanInfoView());
    return block;
}

TemplateCallerProfile NewHomeViewController::templateProfile() {
    // "TP" and "SHOP" too; the bean count is the page's, filled in at the tap.
    return TemplateCallerProfile::personalCentre(0);
}

void NewHomeViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateCallerProfile profile = templateProfile();
    // Taken at each tap, so a banner built earlier still passes on the latest count.
    profile.beans = counter(beanNum);
    TemplateRouter::route(templateModel, shared_from_this(), profile);
}

// The login kind comes from the member's page and is empty until that has arrived.
void NewHomeViewController::headPushAction() { pushUserSettings(*this, userModel, userType); }

// Id and name come from the shared user, not from userModel or the fields of this page, so this
// also works on a page made without a member.
void NewHomeViewController::commentPushAction() {
    auto evaluations = EvaluateViewController::init();
    auto current = UserModel::sharedUser();
    evaluations->setCurrentUserId(current->userId().value_or(""));
    evaluations->setCurrentNickName(current->nickName.value_or(""));
    if (auto* navigation = navigationController()) navigation->pushViewController(evaluations, true);
}

// Compares with 1, so a count of zero or less hides its dot: "2" waiting to send gives false and
// the dot shows, "0" gives true.
Value NewHomeViewController::redTapDic() const {
    return Value::dictionary({{"pickSupplyPeople", counter(waitShareNum) < 1},
                              {"waitSend", counter(waitToSendNum) < 1},
                              {"waitComment", counter(waitStarNum) < 1}});
}

// With 1 to send, 0 applicants to pick and 2 to evaluate the result is 3. If none of the three is
// above zero the result is 0, for which buildEntryRow draws no badge.
long NewHomeViewController::shareCounter() const {
    const long send = counter(waitToSendNum);
    const long share = counter(waitShareNum);
    const long star = counter(waitStarNum);
    if (send <= 0 && share <= 0 && star <= 0) return 0;
    return send + share + star;
}

// A negative number counts as none. The literal is a long because std::max needs both arguments of
// one type.
long NewHomeViewController::applyCounter() const { return std::max(0L, counter(applyStarNum)); }

// The header, the shares and the applications. A further row also needs a height in kRowHeights
// and a case in cellForRow, itemForRow and didSelectRow.
long NewHomeViewController::numberOfRows(TableView&, long) { return 3; }

double NewHomeViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    // The range check keeps an unexpected row from reading outside the height table; such a row
    // gets height 0.
    return indexPath.row >= 0 && indexPath.row < 3 ? kRowHeights[indexPath.row] : 0;
}

std::shared_ptr<TableViewCell> NewHomeViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) return nullptr;
    const auto& content = cell->contentView();
    // Walks a copy of the list, because removing a view changes the list it is taken from. Without
    // this step a reused cell would show its old content under the new.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(content->subviews())) subview->removeFromSuperview();
    if (indexPath.row == 0)
        buildHeaderRow(*content);
    else
        buildEntryRow(*content, indexPath.row == 1);
    return cell;
}

void NewHomeViewController::buildHeaderRow(View& content) {
    auto panel = line({0, 10, 320, 80}, Color::white());
    content.addSubview(panel);
    auto avatar = std::make_shared<ImageView>(Rect{25, 11, 55, 55});
    // Half of 55, which crops the avatar to a circle.
    avatar->layer()->setCornerRadius(27.5);
    avatar->layer()->setMasksToBounds(true);
    setImageWithURL(avatar, img, Image::named("img_master_big"));
    panel->addSubview(avatar);
    panel->addSubview(picture("img_homepage_edit", {64, 54, 14, 14}));
    // Added after the avatar and the edit icon so that it lies above them and receives the taps.
    // The check covers a row built before viewDidLoad has made the button.
    if (headButton) panel->addSubview(headButton);

    auto name = label({90, 19, 100, 16}, nickName, 15, Color::black());
    panel->addSubview(name);
    // Measured without a width limit to learn how far the name really reaches; the stars are
    // placed right after it.
    const double nameWidth = measureText(nickName, name->font(), {kTextUnbounded, 16}).width;
    auto starsView = StarsView::initWithStarSize({15, 15}, 1, 5);
    // The name's label is 100 wide, so the measured width is capped there. A name 45 wide puts the
    // stars at 145, one 130 wide puts them at 200.
    starsView->setFrame({90 + std::min(nameWidth, 100.0) + 10, 19, 90, 15});
    // The stars only display the score here; the button added below them in the code opens the
    // evaluations.
    starsView->setSelectable(false);
    starsView->setScore(Value(stars).doubleValue());
    panel->addSubview(starsView);

    // The date and the count stand only once the member's page came.
    if (memberPageCame_) {
        // A time that can't be formatted leaves the label without a date.
        const std::string registered = ShareDate::ymdTmFormated(Value(registerTm)).value_or("");
        panel->addSubview(label({90, 38, 200, 12}, "注册时间  " + registered, 10, Color::rgb(155, 155, 155)));
    }

    // Has no title or picture of its own: it lies over the name and stars, from 95 to 225 across,
    // and is added after them to be on top. It starts to the right of the avatar's button, which
    // ends at 90, so the two don't compete for taps.
    auto evaluations = std::make_shared<Button>(Rect{95, 15, 130, 20});
    evaluations->setAccessibilityLabel("我的评价");
    evaluations->addTarget(weakCall(*this, &NewHomeViewController::commentPushAction), ControlEvents::TouchUpInside);
    panel->addSubview(evaluations);

    // Leaves here until the member's page has come, so what every header needs must be added above
    // this line.
    if (!memberPageCame_) return;
    auto participations = std::make_shared<Label>(Rect{90, 50, 130, 12});
    const std::string shown = "参与分享 " + participateNum + "次";
    // Without a number nothing is highlighted (not the lone "次").
    const std::string highlighted = participateNum.empty() ? std::string() : participateNum + "次";
    // The grey lead of 4 units covers "参与分享"; the number together with "次" takes the accent
    // colour.
    participations->setAttributedText(twoColourText(shown, 4, Color::rgb(155, 155, 155), highlighted,
                                                    personal::accent(), Font::named("HelveticaNeue", 10)));
    participations->setFont(personal::font(10));
    panel->addSubview(participations);
}

// Builds both entry rows; the flag picks the texts, picture, counter and rules.
void NewHomeViewController::buildEntryRow(View& content, bool shares) {
    // The shares row leaves a gap of 10 above its panel, while the applications row starts at 0
    // and so joins it without a gap. This is why their heights are 82 and 72.
    auto panel = line({0, shares ? 10.0 : 0.0, 320, 72}, Color::white());
    content.addSubview(panel);
    if (shares) panel->addSubview(line({0, 0, 320, 1}, Color::rgb(210, 210, 210)));
    panel->addSubview(line({0, 72, 320, 1}, shares ? Color::rgb(227, 225, 223) : Color::rgb(210, 210, 210)));
    panel->addSubview(picture(shares ? "img_home_myshare" : "img_home_apply", {40, 14, 21, 19}));
    panel->addSubview(label({26, 41, 100, 14}, shares ? "我的分享" : "我的申请", 14, Color::rgb(105, 105, 105)));
    auto hint = label({100, 30, 180, 14}, shares ? "点击处理物流操作" : "给对方进行评价", 14, Color::rgb(189, 189, 189));
    hint->setTextAlignment(TextAlignment::Right);
    panel->addSubview(hint);
    panel->addSubview(picture("img_home_rightarrow", {288, 30, 8, 13}));
    const long count = shares ? shareCounter() : applyCounter();
    // A count of zero draws no badge at all, rather than a red "0".
    if (count > 0) panel->addSubview(redCounter(count));
}

// The part after "menu:" repeats the title that buildEntryRow gives the row, so the two should be
// changed together.
std::string NewHomeViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            return "member";
        case 1:
            return "menu:我的分享";
        case 2:
            return "menu:我的申请";
        default:
            return {};
    }
}

// Row 0 has no action of its own; the buttons lying on it handle its taps.
void NewHomeViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    auto* navigation = navigationController();
    if (!navigation) return;
    if (indexPath.row == 1) {
        auto shares = AllMyShareViewController::initWithSelectController(0);
        // Handed over before the push, so the dots are known when the screen appears. They reflect
        // the counters at this tap and aren't updated from here afterwards.
        shares->setRedTapDic(redTapDic());
        navigation->pushViewController(shares, true);
    } else if (indexPath.row == 2) {
        navigation->pushViewController(MySupplyTableViewController::initWithStyle(TableViewStyle::Plain), true);
    }
}

}  // namespace kv
