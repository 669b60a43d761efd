/*
 * Shows another member's profile, filled from a single request made when the view loads. The
 * answer is first copied into the page's fields and into userModel, and then either the scrolling
 * page or, for a business member, a shorter page of its own is drawn from them. Later changes of
 * the friendship do not redraw the page: they set userModel->isFriend and call showUserInfo, which
 * brings titles, visibility and the bottom bar into line. Adding and deleting a friend share one
 * guard, kept in the block of buttons inside the scroll view. Callbacks that need the page hold it
 * weakly, so the page must be owned by a shared_ptr, as initWithUserModel arranges.
 */
#include "Personal/OtherUsersHomeVC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Community/XMPPDelegate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ImageBackButton.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/StringValue.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Friends/FriendListUserModel.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/InSiteLetter.h"
#include "Personal/MyHomeListViewController.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/NotificationCenter.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr const char kRefreshCathDataNotification[] = "refreshCathDataNotification";
// Side of a square thumbnail. Three of them with gaps of 8 and a left margin of 16 end at 296,
// inside the 320 points of their block.
constexpr double kThumb = 88;

// The path starts at the value handed in: takeMemberPage reads "res.appNum" from the whole answer,
// while buildPage reads "point" from its res part. The result is plain text, so numbers and flags
// are converted by the caller.
std::string read(const Value& res, std::string_view path) {
    return getRealString(stringValueForKeyPath(res, path)).stringValue();
}

// The member as the page names him: his nickname, else his true name. His
// account name (often his phone number) only when he has neither.
std::string shownName(const BasicUserModel& member) {
    const std::string nick = member.nickName.value_or("");
    if (!nick.empty()) return nick;
    const std::string trueName = member.true_name.value_or("");
    return trueName.empty() ? member.userName().value_or("") : trueName;
}

// Adds the button to the parent and returns it, so the caller only has to attach the action.
std::shared_ptr<Button> textButton(View& parent, const Rect& frame, const std::string& title) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->titleLabel()->setFont(Font::system(14));
    parent.addSubview(button);
    return button;
}

// Below the member's latest applications: the letter, the friendship and its
// end (a friend only), and the one friendship request at a time they allow.
class MemberActions : public View {
  public:
    static constexpr long kTag = 7301;
    // The tag is set on the view, but actionsOf finds the block by its type.
    explicit MemberActions(const Rect& frame) : View(frame) { setTag(kTag); }
    std::shared_ptr<Button> actionButton, addFriendButton, deleteFriendButton;
    // One guard for both directions: addFriendsButtonPressed and deleteFriend each take their
    // ticket here, so neither starts while the other is waiting. It lives in the view, so a
    // rebuilt block starts with a new guard.
    InFlightGuard friendGuard;
};

// Returns null before the page is built and on the visitor's own page, where the block is not
// added, so callers have to check. The search covers direct children of the scroll view only.
std::shared_ptr<MemberActions> actionsOf(const OtherUsersHomeVC& page) {
    if (!page.totalScrollView) return nullptr;
    for (const auto& sub : page.totalScrollView->subviews())
        if (auto actions = std::dynamic_pointer_cast<MemberActions>(sub)) return actions;
    return nullptr;
}

// "删除好友": asks before the friendship ends.
void deleteFriendButtonDidPressed(OtherUsersHomeVC& page) {
    if (!page.userModel) return;
    auto weak = std::weak_ptr<OtherUsersHomeVC>(std::static_pointer_cast<OtherUsersHomeVC>(page.shared_from_this()));
    SimplifyAlertView::alertWithTitle(
        std::string("删除好友"), "您确认要删除好友：" + shownName(*page.userModel),
        [weak](long buttonIndex) {
            // Index 1 is the single button after cancel; every other index leaves the friendship
            // alone. The page may have closed while the question was open.
            auto self = weak.lock();
            if (self && buttonIndex == 1) self->deleteFriend();
        },
        std::string("取消"), {Value("删除")});
}

// The block of a member's latest shares or applications: a caption and three thumbnails.
std::vector<std::shared_ptr<ImageView>> thumbnailBlock(View& parent, double y, const std::string& caption) {
    auto block = personal::addBox(parent, {0, y, 320, 130}, Color::white());
    block->layer()->setBorderWidth(0.6);
    block->layer()->setBorderColor(Color::rgb(128, 128, 128, 0.15));
    personal::addLabel(*block, {16, 8, 200, 18}, 14, Color::rgb(86, 86, 86), caption);
    std::vector<std::shared_ptr<ImageView>> thumbs;
    for (int i = 0; i < 3; ++i) {
        // The left edges come out at 16, 112 and 208, each 88 + 8 after the one before.
        auto thumb = std::make_shared<ImageView>(Rect{16 + i * (kThumb + 8.0), 32, kThumb, kThumb});
        thumb->setBackgroundColor(Color::rgb(245, 240, 235));
        // Filling the square keeps the proportions but lets the picture run over its edges, so the
        // layer has to cut it off.
        thumb->setContentMode(ContentMode::ScaleAspectFill);
        thumb->layer()->setMasksToBounds(true);
        block->addSubview(thumb);
        thumbs.push_back(thumb);
    }
    return thumbs;
}

}  // namespace

// The model is shared with the opener, not copied: the true name, picture and friend state written
// here are seen by everyone who holds the same object.
std::shared_ptr<OtherUsersHomeVC> OtherUsersHomeVC::initWithUserModel(std::shared_ptr<BasicUserModel> member) {
    auto page = std::make_shared<OtherUsersHomeVC>();
    page->userModel = std::move(member);
    return page;
}

OtherUsersHomeVC::OtherUsersHomeVC() { setTitle("主页"); }

// A visitor without an id is on nobody's page; otherwise he would match a member whose id is
// missing as well.
bool OtherUsersHomeVC::isOwnPage() const {
    const std::string me = UserModel::sharedUser()->userId().value_or("");
    return userModel && !me.empty() && userModel->userId().value_or("") == me;
}

// The index is ignored because the viewer opened from the avatar has this one picture to show.
std::string OtherUsersHomeVC::imageURLAtIndex(long, LumenImageViewer&) {
    return userModel ? userModel->userImage.value_or("") : std::string();
}

ImagePtr OtherUsersHomeVC::imageDefaultAtIndex(long, LumenImageViewer&) { return Image::named("img_master_big"); }

void OtherUsersHomeVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(personal::pageBackground());
    totalScrollView = std::make_shared<ScrollView>(view()->bounds());
    totalScrollView->setShowsVerticalScrollIndicator(false);
    totalScrollView->setBackgroundColor(personal::pageBackground());
    view()->addSubview(totalScrollView);
    rightButton = std::make_shared<Button>(Rect{0, 0, 50, 35});
    rightButton->setTitle(std::string("举报"));
    rightButton->setTitleColor(Color::white());
    rightButton->titleLabel()->setFont(personal::font(14));
    rightButton->addTarget(weakCall(*this, &OtherUsersHomeVC::rightBarButtonAction), ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightButton));
    // Whether the member may be reported depends on whose page it is; the button stays hidden
    // until buildPage or drawBusinessView decides that.
    rightButton->setHidden(true);
    // Comes last because the answer is drawn into the scroll view and changes the right button, so
    // both have to exist.
    getPersonActivityNum();
}

void OtherUsersHomeVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Sent each time the page leaves the screen, so also when another screen is pushed on top of
    // it and not just on the way back.
    NotificationCenter::defaultCenter().post(kRefreshCathDataNotification, this);
}

void OtherUsersHomeVC::getPersonActivityNum() {
    // Without a member there is no id to ask for. This check also lets takeMemberPage write to
    // userModel without testing it.
    if (!userModel) return;
    ProgressOverlay::showAddedTo(*view(), true);
    auto weak = std::weak_ptr<OtherUsersHomeVC>(std::static_pointer_cast<OtherUsersHomeVC>(shared_from_this()));
    UserModel::sharedUser()->getPersonActivityLastTm(userModel->userId().value_or(""), "3",
                                                     [weak](bool success, const Value& answer) {
                                                         auto self = weak.lock();
                                                         if (!self) return;
                                                         // The overlay is removed before the outcome is
                                                         // looked at, so a failure does not leave it covering
                                                         // the page.
                                                         ProgressOverlay::hideAllFor(*self->view(), true);
                                                         if (success) {
                                                             self->takeMemberPage(answer);
                                                             return;
                                                         }
                                                         // An empty page alone would read as a member with
                                                         // nothing.
                                                         Tool::showTipsOnViewWithText(shownText(
                                                             answer.stringValue(), kGeneralErrorText));
                                                     });
}

// Fills all fields before anything is drawn, because the drawing code reads them as well as the
// answer. The values go through text first and are then converted, so the counts may arrive as
// number or string.
void OtherUsersHomeVC::takeMemberPage(const Value& answer) {
    const Value& res = answer["res"];
    donationCountm = Value(read(answer, "res.donationNum")).integerValue();
    applyCount = Value(read(answer, "res.appNum")).integerValue();
    reputationCountNUm = read(answer, "res.reputation");
    popularity = read(answer, "res.props.popularity");
    contribution = read(answer, "res.props.contribution");
    active = read(answer, "res.props.active");
    influence = read(answer, "res.props.influence");
    userModel->true_name = read(answer, "res.userInfo.true_name");
    // The flag is accepted in two forms: as text that converts to true, or as a value in the
    // answer that is true itself. Either one is enough.
    userModel->isFriend = Value(read(answer, "res.isFriend")).boolValue() || res["isFriend"].boolValue();
    userModel->userImage = read(answer, "res.userInfo.usr_img");
    // Emptied first, so another answer replaces the lists instead of adding to them.
    simpleShareArr.clear();
    shareImageArr.clear();
    supplyImageArr.clear();
    // Tested before asArray, so an answer without shares simply leaves the lists empty.
    if (res["simpleSHAInfo"].isArray())
        for (const Value& entry : res["simpleSHAInfo"].asArray()) {
            // Both lists grow together, so one index names the same share in each. The whole entry
            // is kept because shareBtnAction later needs its id and type; for the applications the
            // picture is enough.
            simpleShareArr.push_back(entry);
            shareImageArr.push_back(getRealString(entry["icon"]).stringValue());
        }
    if (res["simpleAPPInfo"].isArray())
        for (const Value& entry : res["simpleAPPInfo"].asArray())
            supplyImageArr.push_back(getRealString(entry["icon"]).stringValue());
    loaded = true;
    // A business member gets his own view and the method returns, so the scrolling page is not
    // built for him.
    if (read(answer, "res.userType") == "BUSINESS") {
        drawBusinessView(res);
        return;
    }
    buildPage(res);
}

// Lays the page out from top to bottom, with y as the upper edge of the next block. With a width
// of 320 and a declaration of one line, the counts start at 192, the props at 250 and the
// thumbnails at 302.
void OtherUsersHomeVC::buildPage(const Value& res) {
    const double width = view()->bounds().width();
    // Walks over a copy, because removing a view changes the scroll view's own list. The old
    // action buttons go too, so the check further down finds none and builds new ones.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(totalScrollView->subviews()))
        subview->removeFromSuperview();
    // The header: avatar, name with credit score, level, score and carbon saving.
    nameNib = personal::addBox(*totalScrollView, {0, 0, width, 96}, Color::white());
    userHeaderImgView = std::make_shared<ImageView>(Rect{15, 18, 60, 60});
    userHeaderImgView->layer()->setCornerRadius(3);
    userHeaderImgView->layer()->setMasksToBounds(true);
    userHeaderImgView->setUserInteractionEnabled(true);
    setImageWithURL(userHeaderImgView, userModel->userImage.value_or(""), Image::named("img_master_big"));
    setupImageViewerWithDatasource(userHeaderImgView,
                                   std::static_pointer_cast<OtherUsersHomeVC>(shared_from_this()), {}, {});
    nameNib->addSubview(userHeaderImgView);
    if (Value(read(res, "isAvoidAudit")).stringValue() == "true") {
        auto badge = std::make_shared<ImageView>(Image::named("img_home_miansheicon2"));
        badge->setFrame({45, 47, 14, 14});
        userHeaderImgView->addSubview(badge);
    }
    nickNameLbl = personal::addLabel(*nameNib, {88, 14, 130, 20}, 16, Color::rgb(36, 36, 36));
    // The x of 0 is only provisional: showUserInfo moves the button behind the name once the name
    // has been measured.
    creditScoreButton = std::make_shared<Button>(Rect{0, 15, 50, 19});
    creditScoreButton->setImage(Image::named("creditPoint"));
    creditScoreButton->setTitle(reputationCountNUm);
    creditScoreButton->setTitleColor(Color::rgb(232, 58, 22));
    creditScoreButton->titleLabel()->setFont(personal::font(16));
    // The score has only 50 points of width, so a long one is drawn smaller rather than cut off.
    creditScoreButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    creditScoreButton->addTarget(weakCall(*this, &OtherUsersHomeVC::creditScoreButtonTouchUpShowUerCreditScoreInfo),
                                 ControlEvents::TouchUpInside);
    nameNib->addSubview(creditScoreButton);
    auto grade = std::make_shared<UserLevelGradeView>(Rect{88, 40, 60, 14});
    grade->setUserLevel(Value(read(res, "userLevelDetail.level")).integerValue());
    // The badge sizes itself at the origin: it goes 14 points below the name, at its left edge.
    Rect gradeFrame = grade->frame();
    gradeFrame.origin = {88, 34 + 14};
    grade->setFrame(gradeFrame);
    grade->setUserInteractionEnabled(false);
    nameNib->addSubview(grade);
    scoreLaber = personal::addLabel(*nameNib, {88, 72, 100, 16}, 12, Color::rgb(124, 124, 124),
                                    "积分:" + read(res, "point"));
    char carbon[64];
    // Two decimals are always written, so 12.5 reads "减碳:12.50kg".
    std::snprintf(carbon, sizeof carbon, "减碳:%.2fkg", Value(read(res, "carbon")).doubleValue());
    carbonDisplayLaber = personal::addLabel(*nameNib, {188, 72, 120, 16}, 12, Color::rgb(124, 124, 124), carbon);
    // Sets the name and the place of the credit score. The action buttons do not exist yet, which
    // is why it is called again after they are made.
    showUserInfo();

    // The city and the declaration.
    const std::string declaration = read(res, "userInfo.declaration");
    // At least 25 points, so an empty declaration still leaves a line. The box adds 63 for the
    // city row and margins: 25 gives a box of 88, from 100 to 188.
    const double declareHeight =
        std::max(25.0, measureText(declaration, personal::font(16), {230, 1000}).height);
    auto message = personal::addBox(*totalScrollView, {0, 100, width, declareHeight + 63}, Color::white());
    personal::addLabel(*message, {16, 8, 60, 18}, 14, Color::rgb(155, 155, 155), "所在地");
    // The city in extUserInfo wins and the one at the top level is the fallback; if both are empty
    // the page says "保密".
    const std::string city = read(res, "extUserInfo.fromCity").empty() ? read(res, "fromCity")
                                                                        : read(res, "extUserInfo.fromCity");
    fromWhereLaber = personal::addLabel(*message, {80, 8, 220, 18}, 14, Color::rgb(36, 36, 36),
                                        city.empty() ? "保密" : city);
    fromWhereLaber->setFont(Font::system(14));
    personal::addBox(*message, {16, 33, width - 32, 0.5}, Color::rgb(227, 225, 223));
    personal::addLabel(*message, {16, 40, 60, 18}, 14, Color::rgb(155, 155, 155), "个人宣言");
    // The box keeps the height measured at 16 points; the text, drawn at 14,
    // gets a label of its own height, so it starts on the caption's line
    // rather than centred lower down in the taller block.
    const double textHeight =
        std::max(18.0, std::ceil(measureText(declaration, Font::system(14), {230, 1000}).height));
    declarationLbl = personal::addLabel(*message, {80, 40, 230, textHeight}, 14, Color::rgb(36, 36, 36), declaration);
    // Set to the font the height was measured with; in another font the lines could break
    // differently and not fit.
    declarationLbl->setFont(Font::system(14));
    // Zero means no limit on the lines.
    declarationLbl->setNumberOfLines(0);
    double y = message->frame().maxY() + 4;

    // The counts that open his lists.
    auto counts = personal::addBox(*totalScrollView, {0, y, width, 40}, Color::white());
    auto applications = textButton(*counts, {0, 0, width / 2, 40}, "申请数:" + std::to_string(applyCount));
    applications->addTarget(weakCall(*this, &OtherUsersHomeVC::hisRequestButtonClick), ControlEvents::TouchUpInside);
    auto shares = textButton(*counts, {width / 2, 0, width / 2, 40}, "分享数:" + std::to_string(donationCountm));
    shares->addTarget(weakCall(*this, &OtherUsersHomeVC::hisShareButtonClick), ControlEvents::TouchUpInside);
    personal::addBox(*counts, {width / 2, 12, 0.5, 16}, Color::rgb(219, 219, 219));
    y += 40 + 18;

    // The four props.
    auto props = personal::addBox(*totalScrollView, {16, y, width - 32, 40}, Color::rgb(250, 215, 208));
    // The columns point at the fields, so the order here decides which value stands over which
    // caption. The pointers are used only within this call.
    const std::pair<const std::string*, const char*> columns[] = {
        {&popularity, "人气"}, {&contribution, "贡献"}, {&active, "活跃"}, {&influence, "影响"}};
    // Left edges of four labels, each 70 wide. The last ends at 218 + 70 = 288, exactly the width
    // of the strip when the page is 320 wide.
    const double xs[] = {1, 70, 146, 218};
    for (int i = 0; i < 4; ++i) {
        auto value = personal::addLabel(*props, {xs[i], 5, 70, 15}, 14, personal::accent(), *columns[i].first);
        value->setFont(Font::boldSystem(14));
        value->setTextAlignment(TextAlignment::Center);
        auto caption = personal::addLabel(*props, {xs[i], 21, 70, 15}, 12, personal::accent(), columns[i].second);
        caption->setFont(Font::system(12));
        caption->setTextAlignment(TextAlignment::Center);
        // The line stands just left of its column, so the first column has none.
        if (i > 0) personal::addBox(*props, {xs[i] - 1, 12, 1, 16}, Color::rgb(232, 180, 170));
    }
    y += 40 + 12;

    shareThumbs = thumbnailBlock(*totalScrollView, y, "TA的分享");
    // A block is 130 high and 4 points separate the two; twice 134 gives the 268 added to y below.
    supplyThumbs = thumbnailBlock(*totalScrollView, y + 134, "TA的申请");
    reloadShareImage();
    y += 268;
    // The visitor's own page gets no letter or friendship buttons.
    if (!isOwnPage() && !actionsOf(*this)) {
        auto actions = std::make_shared<MemberActions>(Rect{0, y + 30, width, 140});
        actions->setBackgroundColor(Color::clear());
        totalScrollView->addSubview(actions);
        auto weak = std::weak_ptr<OtherUsersHomeVC>(std::static_pointer_cast<OtherUsersHomeVC>(shared_from_this()));
        // This helper captures by reference because it is used only within the block. The handler
        // inside outlives it, so it copies the weak pointer and the action.
        auto bordered = [&](double top, const std::string& title, std::function<void(OtherUsersHomeVC&)> action) {
            auto button = textButton(*actions, {16, top, width - 32, 40}, title);
            button->setBackgroundColor(Color::white());
            button->layer()->setBorderWidth(0.8);
            button->layer()->setBorderColor(Color::rgb(128, 128, 128, 0.15));
            button->addTarget(
                [weak, action](auto&&...) {
                    if (auto self = weak.lock()) action(*self);
                },
                ControlEvents::TouchUpInside);
            return button;
        };
        // Made without a title; showUserInfo puts in the one that fits the friendship.
        actions->actionButton = bordered(0, "", [](OtherUsersHomeVC& page) { page.sendMessageButtonClicked(); });
        actions->addFriendButton =
            bordered(50, "加为好友", [](OtherUsersHomeVC& page) { page.addFriendsButtonPressed(); });
        actions->deleteFriendButton = bordered(100, "删除好友", deleteFriendButtonDidPressed);
        // Now that the block can be found, this second call sets its titles and hides the delete
        // button from strangers.
        showUserInfo();
    }
    // The buttons, and room to scroll the last of them above the bottom bar.
    if (actionsOf(*this)) y += 170 + 60;
    totalScrollView->setContentSize({width, y + 70});

    if (!isOwnPage() && !buttonView) {
        // Letter and friendship, made once with the friend state of the first answer.
        const Rect bounds = view()->bounds();
        // A child of the page's view, not of the scroll view, so it stays at the bottom while
        // scrolling and survives a rebuild of the content.
        buttonView = personal::addBox(*view(), {0, bounds.height() - 50, bounds.width(), 50}, Color::white());
        auto letter = ImageBackButton::initwithImageName("sendMessage", "发站内信", {10, 8, 140, 34});
        letter->addTarget(weakCall(*this, &OtherUsersHomeVC::sendMessageButtonClicked), ControlEvents::TouchUpInside);
        buttonView->addSubview(letter);
        // Works only once buttonView is set, so the earlier showUserInfo calls could not add this
        // button on the first build.
        showFriendshipButton();
        personal::addBox(*buttonView, {bounds.width() / 2, 10, 1, 30}, Color::rgb(238, 238, 238));
    }
    rightButton->setHidden(isOwnPage());
}

// Replaces the button as a whole, because both its picture and its action depend on isFriend.
// Changing just the picture would leave the old action attached.
void OtherUsersHomeVC::showFriendshipButton() {
    if (!buttonView || !userModel) return;
    if (friendshipButton_) friendshipButton_->removeFromSuperview();
    // The right half of the bar: at a width of 320 the button runs from 170 to 310.
    const Rect frame{buttonView->bounds().width() / 2 + 10, 8, 140, 34};
    friendshipButton_ = userModel->isFriend ? ImageBackButton::initwithImageName("img_messageForUser", "发送消息", frame)
                                            : ImageBackButton::initwithImageName("addFreindMessage", "申请好友", frame);
    friendshipButton_->addTarget(userModel->isFriend ? weakCall(*this, &OtherUsersHomeVC::sendMessageButtonClicked)
                                                     : weakCall(*this, &OtherUsersHomeVC::addFriendsButtonPressed),
                                 ControlEvents::TouchUpInside);
    buttonView->addSubview(friendshipButton_);
}

// Brings all that depends on name or friendship up to date without rebuilding the page. It may be
// called again at any time and does nothing until the name label exists.
void OtherUsersHomeVC::showUserInfo() {
    if (!nickNameLbl || !userModel) return;
    const std::string nick = userModel->nickName.value_or("");
    // The account name is left out here, unlike in shownName: with neither name set the label
    // stays empty.
    nickNameLbl->setText(nick.empty() ? userModel->true_name.value_or("") : nick);
    // Limited to the 130 points of the label. A name 60 wide puts the score at 152, and a very
    // long one at 222 at the most.
    const double nameWidth = std::min(130.0, measureText(nickNameLbl->text(), nickNameLbl->font()).width);
    creditScoreButton->setFrame({88 + nameWidth + 4, 15, 50, 19});
    if (auto actions = actionsOf(*this)) {
        // The texts follow the same flag that addFriendsButtonPressed tests, so its button opens
        // the letter exactly when it says so.
        actions->actionButton->setTitle(std::string(userModel->isFriend ? "发送消息" : "发站内信"));
        // A stranger's buttons as soon as the friendship ends: no button
        // says "letter" and asks for friendship.
        actions->addFriendButton->setTitle(std::string(userModel->isFriend ? "发送站内信" : "加为好友"));
        actions->deleteFriendButton->setHidden(!userModel->isFriend);
    }
    showFriendshipButton();
    if (userModel->isFriend) {
        // Looks up the friend's stored row by both ids, the member's and the visitor's. Without
        // such a row jidStr keeps the value it had.
        if (auto row = FriendListUserModel::allocFromDatabaseWithUserId(
                userModel->userId().value_or(""), UserModel::sharedUser()->userId().value_or("")))
            userModel->jidStr = row->jidStr;
    }
}

void OtherUsersHomeVC::reloadShareImage() {
    // A box for each share or application there is; the rest of the row stays empty.
    auto fill = [](const std::vector<std::shared_ptr<ImageView>>& thumbs, const std::vector<std::string>& pictures) {
        // With two pictures the first two boxes are shown and the third is hidden; pictures beyond
        // the number of boxes are not used.
        for (std::size_t i = 0; i < thumbs.size(); ++i) {
            thumbs[i]->setHidden(i >= pictures.size());
            if (i < pictures.size()) setImageWithURL(thumbs[i], pictures[i]);
        }
    };
    fill(shareThumbs, shareImageArr);
    fill(supplyThumbs, supplyImageArr);
}

// Draws over the whole view and only hides the scrolling page. It relies on takeMemberPage having
// filled userModel and simpleShareArr.
void OtherUsersHomeVC::drawBusinessView(const Value& res) {
    totalScrollView->setHidden(true);
    if (buttonView) buttonView->setHidden(true);
    // Kept in the field because urlBtnAction needs it after this answer is gone.
    shopUrl = getRealString(res["shopUrl"]).stringValue();
    const double width = view()->bounds().width();
    businessView = personal::addBox(*view(), view()->bounds(), personal::pageBackground());
    auto header = personal::addBox(*businessView, {0, 5, width, 70}, Color::white());
    auto avatar = std::make_shared<ImageView>(Rect{10, 10, 50, 50});
    avatar->layer()->setCornerRadius(25);
    avatar->layer()->setMasksToBounds(true);
    setImageWithURL(avatar, userModel->userImage.value_or(""), Image::named("img_master_big"));
    header->addSubview(avatar);
    personal::addLabel(*header, {70, 15, 200, 20}, 17, Color::black(), userModel->true_name.value_or(""))
        ->setFont(Font::system(17));
    const std::string city = getRealString(res.valueForKeyPath("extUserInfo.fromCity")).stringValue();
    personal::addLabel(*header, {70, 35, 200, 20}, 12, Color::rgb(124, 124, 124), city.empty() ? "保密" : "来自:" + city)
        ->setFont(Font::system(12));
    auto letter = std::make_shared<Button>(Rect{240, 40, 60, 20});
    letter->setTitle(std::string("站内信"));
    letter->setTitleColor(personal::accent());
    letter->titleLabel()->setFont(Font::system(12));
    letter->layer()->setBorderWidth(1);
    letter->layer()->setBorderColor(personal::accent());
    letter->layer()->setCornerRadius(3);
    letter->addTarget(weakCall(*this, &OtherUsersHomeVC::sendMessageButtonClicked), ControlEvents::TouchUpInside);
    header->addSubview(letter);

    auto sharesBar = personal::addBox(*businessView, {0, 85, width, 30}, Color::white());
    auto sharesButton = textButton(*sharesBar, {35, 0, 200, 30}, "分享数:" + getRealString(res["donationNum"]).stringValue());
    sharesButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    sharesButton->addTarget(weakCall(*this, &OtherUsersHomeVC::hisShareButtonClick), ControlEvents::TouchUpInside);
    auto dot = personal::addBox(*businessView, {10, 90, 20, 20}, Color::rgb(83, 142, 220));
    dot->layer()->setCornerRadius(10);
    for (std::size_t i = 0; i < simpleShareArr.size(); ++i) {
        // The pictures start at 10, 113 and 216, so three of them end at 311. There is no limit
        // here: one button is made for each share in the answer.
        auto picture = std::make_shared<Button>(Rect{103.0 * static_cast<double>(i) + 10, 125, 95, 95});
        picture->setTag(1000 + static_cast<long>(i));
        setImageWithURL(picture, getRealString(simpleShareArr[i]["icon"]).stringValue(), ControlState::Normal,
                        Image::named("img_master_small"));
        auto weak = std::weak_ptr<OtherUsersHomeVC>(std::static_pointer_cast<OtherUsersHomeVC>(shared_from_this()));
        // Copied into the handler, so each button remembers its own share after the loop has moved
        // on.
        const long index = static_cast<long>(i);
        picture->addTarget(
            [weak, index](auto&&...) {
                if (auto self = weak.lock()) self->shareBtnAction(index);
            },
            ControlEvents::TouchUpInside);
        businessView->addSubview(picture);
    }
    // Without shares the bar moves up to 120, five points below the shares bar. With them it
    // starts at 230, ten below the pictures, which end at 220.
    const double shopY = simpleShareArr.empty() ? 120 : 230;
    auto shopBar = personal::addBox(*businessView, {0, shopY, width, 30}, Color::white());
    auto shop = textButton(*shopBar, {35, 0, 200, 30}, "她的店铺");
    shop->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    shop->addTarget(weakCall(*this, &OtherUsersHomeVC::urlBtnAction), ControlEvents::TouchUpInside);
    auto shopDot = personal::addBox(*businessView, {10, shopY + 5, 20, 20}, Color::rgb(195, 215, 156));
    shopDot->layer()->setCornerRadius(10);
    rightButton->setHidden(isOwnPage());
}

void OtherUsersHomeVC::shareBtnAction(long index) {
    // The index was fixed when the button was made and the list can have been replaced since, so
    // it is checked against the present size.
    if (index < 0 || index >= static_cast<long>(simpleShareArr.size())) return;
    const Value& entry = simpleShareArr[static_cast<std::size_t>(index)];
    auto share = DonationModel::init();
    // Only the id is handed on; the detail screen receives no other data from the entry.
    share->itemLocalID = getRealString(entry["donationId"]).stringValue();
    std::shared_ptr<ViewController> detail;
    // The type is compared as text, so the number 8 and the string "8" should lead to the same
    // screen; every other type opens the general detail.
    if (getRealString(entry["donationType"]).stringValue() == "8")
        detail = SellShareVC::initWithItemModel(share);
    else
        detail = moreShareDetailViewController::initWithItemModel(share);
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

void OtherUsersHomeVC::urlBtnAction() {
    // Works on a copy, so the stored address keeps its spaces; all of them are removed, not just
    // those at the ends.
    std::string url = shopUrl;
    std::erase(url, ' ');
    Application::shared()->openURLOutside(url);
}

void OtherUsersHomeVC::rightBarButtonAction() {
    if (!userModel) return;
    auto report = std::make_shared<ComplainViewController>();
    report->type = "USER";
    report->bcontent = "用户举报";
    report->bconentid = userModel->userId().value_or("");
    // The reported content is the member himself, so both ids are the same.
    report->buserid = report->bconentid;
    report->key = "0";
    const std::string nick = userModel->nickName.value_or("");
    // Nickname, else true name. The account name is not used as a last resort here, so the field
    // can be empty.
    report->bturename = nick.empty() ? userModel->true_name.value_or("") : nick;
    report->turename = UserModel::sharedUser()->userName().value_or("");
    if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

void OtherUsersHomeVC::creditScoreButtonTouchUpShowUerCreditScoreInfo() {
    if (!userModel) return;
    auto credit = std::make_shared<AcreditReportVC>();
    credit->setUserId(userModel->userId().value_or(""));
    if (auto* navigation = navigationController()) navigation->pushViewController(credit, true);
}

// This and hisShareButtonClick open the same list screen; the view type alone decides which list
// it is, and it is set along with the member before the push.
void OtherUsersHomeVC::hisRequestButtonClick() {
    auto list = std::make_shared<MyHomeListViewController>();
    list->setCurrentViewType(MyHomeListViewController::kApplications);
    list->setUserModel(userModel);
    if (auto* navigation = navigationController()) navigation->pushViewController(list, true);
}

void OtherUsersHomeVC::hisShareButtonClick() {
    auto list = std::make_shared<MyHomeListViewController>();
    list->setCurrentViewType(MyHomeListViewController::kShares);
    list->setUserModel(userModel);
    if (auto* navigation = navigationController()) navigation->pushViewController(list, true);
}

void OtherUsersHomeVC::sendMessageButtonClicked() {
    if (!userModel) return;
    // The closing function captures nothing, so it can report the sent letter even when this page
    // has closed.
    InSiteLetter letter{"无主题", shownName(*userModel),
                        userModel->userId().value_or(""), "无主题", "", [] {
                            SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {},
                                                              std::string("确认"));
                        }};
    letter.requireText = true;
    showLetterPrompt(std::move(letter));
}

void OtherUsersHomeVC::addFriendsButtonPressed() {
    if (!userModel) return;
    // For a friend this button is labelled as a letter, so it sends one instead of asking for a
    // friendship that exists.
    if (userModel->isFriend) {
        sendMessageButtonClicked();
        return;
    }
    auto actions = actionsOf(*this);
    // The ticket comes from the action block. A page without that block goes ahead unguarded; with
    // it, a missing ticket means a change is already running and the tap is dropped.
    auto ticket = actions ? actions->friendGuard.begin() : std::optional<InFlightGuard::Ticket>();
    if (actions && !ticket) return;
    // Holds the ticket but not the page, so the outcome is still shown when the visitor has moved
    // on.
    XMPPDelegate::shared()->addFriendWithUser(*userModel, [ticket](std::optional<Error> error, Value answer) {
        if (ticket) ticket->finish(!error);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The service's own message is passed along with a standard sentence for a request that
        // was sent.
        Tool::alertWithTitle("", successText(getRealString(answer["msg"]), XMPPDelegate::kFriendRequestSentText), "确认",
                             std::nullopt);
    });
}

void OtherUsersHomeVC::deleteFriend() {
    if (!userModel) return;
    auto actions = actionsOf(*this);
    auto ticket = actions ? actions->friendGuard.begin() : std::optional<InFlightGuard::Ticket>();
    if (actions && !ticket) return;
    // Locked while the deletion runs and released at the end of the callback, whether it succeeded
    // or not.
    rightButton->setEnabled(false);
    auto weak = std::weak_ptr<OtherUsersHomeVC>(std::static_pointer_cast<OtherUsersHomeVC>(shared_from_this()));
    XMPPDelegate::shared()->deleteFriendWithUser(*userModel, [weak, ticket](std::optional<Error> error, Value) {
        // Finished before the page is looked up, so the ticket is settled even when the page has
        // gone.
        if (ticket) ticket->finish(!error);
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            NetController::showAlertForError(*error);
        } else {
            // Changed only after the service agreed, and before showUserInfo, which reads it to
            // rename the buttons and hide the delete button.
            self->userModel->isFriend = false;
            self->showUserInfo();
            // A stranger's buttons now: a friend request may go.
            if (auto actions = actionsOf(*self)) actions->friendGuard.rearm();
        }
        self->rightButton->setEnabled(true);
    });
}

}  // namespace kv
