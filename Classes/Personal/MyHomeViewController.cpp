/*
 * Shows a member's home page: a header with avatar, name, credit score, level and four counters,
 * above a table with order shortcuts, a shop banner and an address row. The views are built once
 * when the view loads; an appearance then fills in name and avatar from the given user model and
 * requests the figures. A successful answer is stored in fields first, and the header is laid out
 * again from those fields. Taps later read the same fields, so the bean count and login type
 * passed to other screens are those of the last answer.
 */
#include "Personal/MyHomeViewController.h"

#include <algorithm>

#include "Addresses/DirectionTableViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NullHandle.h"
#include "Foundation/StringValue.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WeakCall.h"
#include "Personal/MyHomeViewControllerCell.h"
#include "Personal/NewHomeViewController.h"
#include "Personal/PersonalLook.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Personal/shareAllTableViewController.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "ui/BadgeView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr double kRowHeights[] = {75, 95, 42};
// Header height without a signature. The signature label starts at y 78, so a signature 32 high
// ends at 110 in a header of 115, which keeps 5 points free below it.
constexpr double kHeaderBase = 83;

std::string text(const Value& answer, const char* path) {
    return getRealString(stringValueForKeyPath(answer, path)).stringValue();
}

// Reads the path as text and then parses that, so numeric figures go through the same conversion
// as the textual ones.
long number(const Value& answer, const char* path) { return Value(text(answer, path)).integerValue(); }

// The grey lies behind the picture and shows wherever the picture does not cover the frame. The
// caller has to add the returned view to a parent.
std::shared_ptr<ImageView> linePicture(const Rect& frame, const char* name) {
    auto line = std::make_shared<ImageView>(frame);
    line->setImage(Image::named(name));
    line->setBackgroundColor(Color::rgb(227, 225, 223));
    return line;
}

}  // namespace

// The model is shared, not copied: takeMemberPage writes fromCity into it, and other holders see
// that. It may be null; the page then has no signature, and showUserInfo leaves name and avatar
// alone.
std::shared_ptr<MyHomeViewController> MyHomeViewController::initWithUserModel(std::shared_ptr<UserModel> user) {
    auto page = std::make_shared<MyHomeViewController>();
    page->userModel = std::move(user);
    return page;
}

MyHomeViewController::MyHomeViewController() { setTitle("个人主页"); }

// The table was given this page as a plain pointer for both roles, and being shared it can outlive
// the page, so both are cleared here. The check covers a page destroyed before its view was
// loaded.
MyHomeViewController::~MyHomeViewController() {
    if (personCenterTableView) {
        personCenterTableView->setDataSource(nullptr);
        personCenterTableView->setDelegate(nullptr);
    }
}

void MyHomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(personal::pageBackground());
    navigationItem()->setRightBarButtonItem(shareRightBarButtonItem());
    const std::string signature = userModel ? userModel->signature.value_or("") : std::string();
    // Measured with the font and the width of 296 that declarationLbl uses below, so the height
    // fits the wrapped text; the two must stay equal. setViewFrame reuses this height instead of
    // measuring again. No signature gives 0 and a header of just kHeaderBase.
    declareHeight = signature.empty() ? 0 : measureText(signature, personal::font(13), {296, 1000}).height;

    totalUserView = std::make_shared<View>(Rect{0, 0, bounds.width(), declareHeight + kHeaderBase});
    totalUserView->setBackgroundColor(personal::pageBackground());
    view()->addSubview(totalUserView);
    headView = std::make_shared<ImageView>(Rect{12, 12, 56, 56});
    headView->setUserInteractionEnabled(true);
    headView->setAccessibilityLabel("编辑个人资料");
    // The page owns headView, which holds the recognizer, so a handler that owned the page would
    // close a cycle and keep all of them alive. The button targets of this page are wrapped for
    // the same reason.
    headView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>(weakCall(*this, &MyHomeViewController::messageButtonDidPressed)));
    totalUserView->addSubview(headView);
    badegView = BadgeView::make(*totalUserView, BadgeAlignment::TopLeft);
    // Centred near the avatar's top right corner, low enough to stay clear of the navigation bar.
    badegView->setBadgePositionAdjustment({62, 12});
    nickNameLbl = personal::addLabel(*totalUserView, {78, 8, 100, 20}, 16, Color::black());
    // This frame and the level badge's are starting positions. takeMemberPage moves both once the
    // width of the name and the score are known.
    creditScoreButton = std::make_shared<Button>(Rect{178, 14, 40, 16});
    creditScoreButton->setImage(Image::named("creditPoint"));
    creditScoreButton->setTitleColor(Color::red());
    creditScoreButton->titleLabel()->setFont(personal::font(16));
    creditScoreButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    creditScoreButton->setAccessibilityLabel("信用报告");
    creditScoreButton->addTarget(weakCall(*this, &MyHomeViewController::creditReportTaped), ControlEvents::TouchUpInside);
    totalUserView->addSubview(creditScoreButton);
    gradeView = std::make_shared<UserLevelGradeView>(Rect{222, 10, 22, 22});
    gradeView->setUserInteractionEnabled(false);
    totalUserView->addSubview(gradeView);
    levelButton_ = std::make_shared<Button>(Rect{222, 10, 22, 22});
    totalUserView->addSubview(levelButton_);

    auto border = [](Button& button) {
        button.layer()->setBorderWidth(0.5);
        button.layer()->setBorderColor(Color::rgb(128, 128, 128, 0.3));
    };
    RankButton = std::make_shared<Button>(Rect{264, 12, 48, 26});
    RankButton->setTitle(std::string("排行"));
    RankButton->setTitleColor(personal::accent());
    RankButton->titleLabel()->setFont(personal::font(13));
    border(*RankButton);
    RankButton->addTarget(weakCall(*this, &MyHomeViewController::rankingWithFlowersButtonClicked),
                          ControlEvents::TouchUpInside);
    totalUserView->addSubview(RankButton);
    shareBeanButton = std::make_shared<Button>(Rect{264, 44, 48, 26});
    shareBeanButton->setTitle(std::string("分享豆"));
    shareBeanButton->setTitleColor(personal::accent());
    shareBeanButton->titleLabel()->setFont(personal::font(13));
    border(*shareBeanButton);
    shareBeanButton->addTarget(weakCall(*this, &MyHomeViewController::MoreButtonClicked),
                               ControlEvents::TouchUpInside);
    totalUserView->addSubview(shareBeanButton);
    beansLbl = personal::addLabel(*totalUserView, {264, 70, 48, 12}, 10, Color::rgb(155, 155, 155));
    beansLbl->setTextAlignment(TextAlignment::Center);
    myHomePageNewImageView = std::make_shared<ImageView>(Rect{300, 40, 16, 10});
    myHomePageNewImageView->setImage(Image::named("myHomePageNew"));
    myHomePageNewImageView->setBackgroundColor(Color::clear());
    totalUserView->addSubview(myHomePageNewImageView);
    declarationLbl = personal::addLabel(*totalUserView, {12, 78, 296, declareHeight}, 13, Color::rgb(105, 105, 105));
    declarationLbl->setNumberOfLines(0);
    declarationLbl->setText(signature);

    // The table takes the height the header leaves: with no signature it starts at y 83. Its frame
    // is set here and not in setViewFrame, so the two keep meeting because both rest on the same
    // declareHeight.
    personCenterTableView = std::make_shared<TableView>(
        Rect{0, totalUserView->frame().maxY(), bounds.width(), bounds.height() - totalUserView->frame().maxY()},
        TableViewStyle::Plain);
    personCenterTableView->setBackgroundColor(personal::pageBackground());
    personCenterTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    personCenterTableView->setShowsVerticalScrollIndicator(false);
    personCenterTableView->setDataSource(this);
    personCenterTableView->setDelegate(this);
    view()->addSubview(personCenterTableView);
    _isAvoidAudit.clear();
    // Taken down by the answer in getPersonActivityNum, whether it succeeded or failed. Later
    // appearances refresh the figures without an overlay.
    ProgressOverlay::showAddedTo(*view(), true);
}

void MyHomeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Must come before the request: takeMemberPage measures the text of nickNameLbl to place the
    // score and level after it. Running on each appearance also shows changes made to the model
    // while another screen was on top.
    showUserInfo();
    getPersonActivityNum();
}

// Built on first use and then kept. The result refers to the page's own member, so it is valid
// only as long as the page is.
const std::shared_ptr<BarButtonItem>& MyHomeViewController::shareRightBarButtonItem() {
    if (!shareRightBarButtonItem_) {
        auto button = std::make_shared<Button>(Rect{0, 0, 50, 35});
        button->setBackgroundColor(Color::clear());
        button->setTitle(std::string("  设置"));
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::system(14));
        button->addTarget(weakCall(*this, &MyHomeViewController::personCenterSettingButtonClicked),
                          ControlEvents::TouchUpInside);
        shareRightBarButtonItem_ = BarButtonItem::initWithCustomView(button);
    }
    return shareRightBarButtonItem_;
}

// Opens the report of the shared user, not of userModel; the figures in the header are requested
// for that same user.
void MyHomeViewController::creditReportTaped() {
    auto report = std::make_shared<AcreditReportVC>();
    report->setUserId(UserModel::sharedUser()->userId().value_or(""));
    if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

// The page must be owned by a shared_ptr, as initWithUserModel makes it, or shared_from_this
// fails. The callback holds it weakly, so an answer that arrives after the page is gone is
// dropped. pending_ is a count and not a flag because a second appearance can send a request
// before the first is answered: it goes 1, 2, then back to 1 and 0.
void MyHomeViewController::getPersonActivityNum() {
    std::weak_ptr<MyHomeViewController> weak = std::static_pointer_cast<MyHomeViewController>(shared_from_this());
    auto current = UserModel::sharedUser();
    ++pending_;
    current->getPersonActivityLastTm(current->userId().value_or(""), "", [weak](bool success, const Value& answer) {
        auto self = weak.lock();
        if (!self) return;
        --self->pending_;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (success) {
            self->takeMemberPage(answer);
            return;
        }
        // What stands is the last answer's, or nothing yet: the member is told this one failed.
        Tool::showTipsOnViewWithText(shownText(answer.stringValue(), kGeneralErrorText));
    });
}

// Reached only from a successful answer, so a failed request leaves fields and header as they
// were. The order matters: fields first, then the name line from left to right, since each frame
// is computed from the one before it, and last the counters, which are built from the fields.
void MyHomeViewController::takeMemberPage(const Value& answer) {
    USerDefalut::shareInstance()->setShaDateTime(Value());
    USerDefalut::shareInstance()->setReqDateTime(Value());
    _isAvoidAudit = text(answer, "res.isAvoidAudit");
    _popularity = text(answer, "res.props.popularity");
    _contribution = text(answer, "res.props.contribution");
    _active = text(answer, "res.props.active");
    _influence = text(answer, "res.props.influence");
    reputationNum = number(answer, "res.reputation");
    _loginType = text(answer, "res.loginType");
    beans = number(answer, "res.bean");
    unreadCount = number(answer, "res.unred_msg_num");
    level = number(answer, "res.userLevelDetail.level");
    if (auto cache = CUserInfoDTO::instance()) {
        cache->setInviteCode(Value(text(answer, "res.inviteCode")));
        cache->setBeanNum(Value(text(answer, "res.bean")));
    }
    // The fields and the cache above are updated even without a view; everything below touches
    // views made in viewDidLoad.
    if (!view()) return;
    // The credit score beside the name, the level after it.
    creditScoreButton->setTitle(std::to_string(reputationNum));
    // The name takes at most 100 points, and what follows moves with it. A name 64 wide ends at
    // 142, so the score starts at 147; with a score button 48 wide that ends at 195, and the level
    // badge starts at 199.
    const double nameWidth =
        std::min(100.0, measureText(nickNameLbl->text(), personal::font(16), {100, 35}).width);
    nickNameLbl->setFrame({78, 8, nameWidth, 20});
    // The 20 added to the text width leaves room for the picture the button also carries, and 40
    // is the minimum. A score 28 wide gives 48; one 12 wide would give 32 and is raised to 40.
    const double creditWidth = std::max(40.0, measureText(std::to_string(reputationNum), personal::font(16), {80, 16}).width + 20);
    creditScoreButton->setFrame({78 + nameWidth + 5, 14, creditWidth, 16});
    // The badge sizes itself to its level's picture; then it goes after the credit score, on the name line.
    gradeView->setUserLevel(level);
    const Size grade = gradeView->frame().size;
    gradeView->setFrame({creditScoreButton->frame().maxX() + 4, 10, grade.width, grade.height});
    levelButton_->setFrame({gradeView->frame().origin.x, 11, 22, 22});
    badegView->setBadgeText(unreadCount != 0 ? std::to_string(unreadCount) : std::string());
    // The old mark is removed before the flag is looked at, so an answer that no longer carries it
    // clears the mark from an earlier one. The new mark is added only for the exact text "true",
    // above the avatar and near its lower right corner.
    if (avoidAuditMark) avoidAuditMark->removeFromSuperview();
    avoidAuditMark = std::make_shared<ImageView>(Rect{45, 47, 14, 14});
    avoidAuditMark->setImage(Image::named("img_home_miansheicon2"));
    avoidAuditMark->setAccessibilityLabel("免审");
    if (_isAvoidAudit == "true") totalUserView->insertSubviewAbove(avoidAuditMark, headView.get());
    beansLbl->setText("(" + std::to_string(beans) + ")");
    setViewFrame();
    if (userModel) userModel->fromCity = text(answer, "res.extUserInfo.fromCity");
    // The panel's labels are filled when it is built, so new figures need a new panel. Without the
    // removal, panels would pile up in the header with each answer.
    if (counters_) counters_->removeFromSuperview();
    counters_ = moreInformationView();
    totalUserView->addSubview(counters_);
    personCenterTableView->reloadData();
}

// Sets the heights alone and keeps origins and widths. With a signature 32 high the header becomes
// 115.
void MyHomeViewController::setViewFrame() {
    Rect declaration = declarationLbl->frame();
    declaration.size.height = declareHeight;
    declarationLbl->setFrame(declaration);
    Rect header = totalUserView->frame();
    header.size.height = declareHeight + kHeaderBase;
    totalUserView->setFrame(header);
}

void MyHomeViewController::rankingWithFlowersButtonClicked() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::make_shared<CarbonOrFlowerOrScoreViewController>(), true);
}

void MyHomeViewController::MoreButtonClicked() {
    auto overview = ShareBeansMainVC::init();
    overview->beans = beans;
    if (userModel) {
        overview->name = userModel->nickName.value_or("");
        overview->imgUrl = userModel->userImage.value_or("");
    }
    if (auto* navigation = navigationController()) navigation->pushViewController(overview, true);
}

void MyHomeViewController::showUserInfo() {
    // headView stands for the whole header here: it is null until viewDidLoad, which creates the
    // name label as well.
    if (!userModel || !headView) return;
    setImageWithURL(headView, userModel->userImage.value_or(""), Image::named("img_master_big"));
    headView->layer()->setCornerRadius(3);
    headView->setClipsToBounds(true);
    nickNameLbl->setText(userModel->nickName.value_or(""));
}

void MyHomeViewController::personCenterSettingButtonClicked() {
    if (auto* navigation = navigationController()) navigation->pushViewController(NewHomeViewController::init(), true);
}

void MyHomeViewController::messageButtonDidPressed() { pushUserSettings(*this, userModel, _loginType); }

// Four columns of 45 fill the width of 180, at x 0, 45, 90 and 135. The columns point at the
// page's fields and are read only during this call, so the fields must be set beforehand. A
// divider stands at the left edge of a column, and the first has none.
std::shared_ptr<View> MyHomeViewController::moreInformationView() {
    auto panel = std::make_shared<View>(Rect{78, 30, 180, 40});
    panel->setBackgroundColor(Color::rgb(250, 215, 208));
    struct Column {
        const std::string* value;
        const char* caption;
        bool boldCaption;
    };
    const Column columns[] = {{&_popularity, "人气", false},
                              {&_contribution, "贡献", false},
                              {&_active, "活跃", true},
                              {&_influence, "影响", true}};
    for (int i = 0; i < 4; ++i) {
        const double x = 45.0 * i;
        auto value = personal::addLabel(*panel, {x, 3, 45, 18}, 14, personal::accent(), *columns[i].value);
        value->setFont(Font::boldSystem(14));
        value->setTextAlignment(TextAlignment::Center);
        auto caption = personal::addLabel(*panel, {x, 21, 45, 16}, 12, personal::accent(), columns[i].caption);
        caption->setFont(columns[i].boldCaption ? Font::boldSystem(12) : Font::system(12));
        caption->setTextAlignment(TextAlignment::Center);
        if (i > 0) panel->addSubview(linePicture({x, 6, 0.5, 28}, "line_4"));
    }
    return panel;
}

void MyHomeViewController::waitingConsignMentAtion() {
    auto screen = myShareAndRelatedControllerViewController::init();
    // The type selects what the shared screen lists: 1 is behind the 待发货 shortcut, 2 in
    // waitingReceivingAtion behind 待收货.
    screen->setViewType(1);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void MyHomeViewController::waitingReceivingAtion() {
    auto screen = myShareAndRelatedControllerViewController::init();
    screen->setViewType(2);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void MyHomeViewController::shareAllAtion() {
    if (auto* navigation = navigationController()) navigation->pushViewController(shareAllTableViewController::init(), true);
}

double MyHomeViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    // The range check keeps the index inside kRowHeights; a section outside 0 to 2 gets height 0.
    return indexPath.section >= 0 && indexPath.section < 3 ? kRowHeights[indexPath.section] : 0;
}

// Section 0 is built anew on each call. Sections 1 and 2 share one reusable cell class, so a cell
// may come back with the other row's look: whatever one branch sets, such as accessory, frames,
// font, colour or picture, the other must set too.
std::shared_ptr<TableViewCell> MyHomeViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    const double width = table.bounds().width();
    if (indexPath.section == 0) {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "TallTitleCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        auto panel = personal::addBox(*cell->contentView(), {0, 0, width, 75}, personal::pageBackground());
        struct Shortcut {
            const char* title;
            const char* icon;
            void (MyHomeViewController::*action)();
        };
        const Shortcut shortcuts[] = {{"待发货", "img_consignMent", &MyHomeViewController::waitingConsignMentAtion},
                                      {"待收货", "img_waitingReceiving", &MyHomeViewController::waitingReceivingAtion},
                                      {"全部", "img_shareAll", &MyHomeViewController::shareAllAtion}};
        // Three equal buttons across the row: at a width of 360 each is 120 wide, and its icon of
        // 30 starts at 45 inside it.
        const double third = width / 3;
        for (int i = 0; i < 3; ++i) {
            auto button = std::make_shared<Button>(Rect{third * i, 0, third, 75});
            button->setAccessibilityLabel(shortcuts[i].title);
            button->setItem(std::string("menu:") + shortcuts[i].title);
            button->addTarget(weakCall(*this, shortcuts[i].action), ControlEvents::TouchUpInside);
            auto icon = std::make_shared<ImageView>(Rect{(third - 30) / 2, 10, 30, 30});
            icon->setImage(Image::named(shortcuts[i].icon));
            // Leaves touches on the icon to the button beneath it, which carries the action.
            icon->setUserInteractionEnabled(false);
            button->addSubview(icon);
            auto caption = personal::addLabel(*button, {0, 46, third, 18}, 14, Color::black(), shortcuts[i].title);
            caption->setFont(Font::system(14));
            caption->setTextAlignment(TextAlignment::Center);
            panel->addSubview(button);
        }
        panel->addSubview(linePicture({0, 0, width, 0.5}, "line_2"));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MyHomeViewControllerCell>(table.dequeueReusableCell(MyHomeViewControllerCell::kIdentifier));
    if (!cell) cell = MyHomeViewControllerCell::fromNib();
    // Tag 900 marks the views added below, and a reused cell still has them from its last use;
    // without this they would stack up. The loop runs over a copy because removing a view changes
    // the list being walked.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
        if (subview->tag() == 900) subview->removeFromSuperview();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->badge->setHidden(true);
    cell->codeYQ->setHidden(true);
    auto mark = [&cell](std::shared_ptr<View> view) {
        view->setTag(900);
        cell->contentView()->addSubview(view);
        return view;
    };
    if (indexPath.section == 1) {
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        auto background = std::make_shared<ImageView>(Rect{10, 5, width - 20, 85});
        background->setImage(Image::named("shareShopBackground"));
        background->setBackgroundColor(Color::white());
        // Goes in at index 0, behind the cell's own label and picture, and is therefore tagged by
        // hand: mark would add it on top of them.
        cell->contentView()->insertSubview(background, 0);
        background->setTag(900);
        auto message = std::make_shared<ImageView>(Rect{94, 65, width / 2 + 20, 12});
        message->setImage(Image::named("shareShopBackground_message"));
        mark(message);
        cell->shareTypeLbl->setFrame({94, 25, 120, 30});
        cell->shareTypeLbl->setText("分享豆商城");
        cell->shareTypeLbl->setFont(Font::boldSystem(17));
        cell->shareTypeLbl->setTextColor(personal::accent());
        cell->myHomePageImageView->setFrame({22, 17, 62, 62});
        cell->myHomePageImageView->setImage(Image::named("img_personpage_share"));
    } else {
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->shareTypeLbl->setFrame({45, 11, 180, 20});
        cell->shareTypeLbl->setText("我的地址");
        cell->shareTypeLbl->setFont(personal::font(15));
        cell->shareTypeLbl->setTextColor(Color::black());
        cell->myHomePageImageView->setFrame({14, 10, 22, 22});
        cell->myHomePageImageView->setImage(Image::named("img_Myaddress"));
        // Starts at 45 like the label above it and ends 10 points before the right edge, since 45
        // + width - 55 is width - 10.
        mark(linePicture({45, 41.5, width - 55, 0.5}, "line_3"));
    }
    mark(linePicture({0, 0, width, 0.5}, "line_2"));
    return cell;
}

std::string MyHomeViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    switch (indexPath.section) {
        case 0:
            return "menu:订单";
        case 1:
            return "menu:分享豆商城";
        default:
            return "menu:我的地址";
    }
}

// Section 0 is deselected and opens nothing here, as its three buttons handle their own taps. The
// shop receives the bean count of the last answer.
void MyHomeViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    auto* navigation = navigationController();
    if (!navigation) return;
    if (indexPath.section == 1) {
        auto shop = ExchangeThingVC::init();
        shop->setBeans(beans);
        navigation->pushViewController(shop, true);
    } else if (indexPath.section == 2) {
        navigation->pushViewController(DirectionTableViewController::init(), true);
    }
}

}  // namespace kv
