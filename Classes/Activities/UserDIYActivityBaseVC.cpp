/*
 * Builds the common activity page in code and leaves its content to a derived class. viewDidLoad
 * first creates the table, header and buttons, then styles them, so a derived viewDidLoad has to
 * call it before touching any of them. The header's frames here are starting values that a derived
 * layoutView may replace. The page also offers a way to another member's home page through the
 * login gate.
 */
#include "Activities/UserDIYActivityBaseVC.h"

#include "Items/DonationModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

UserDIYActivityBaseVC::~UserDIYActivityBaseVC() {
    // The table is shared and may outlive the page, while its data source and delegate point back
    // to the page. There is no table if the view was never loaded.
    if (activityTableView) {
        activityTableView->setDataSource(nullptr);
        activityTableView->setDelegate(nullptr);
    }
}

void UserDIYActivityBaseVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // Has to come first: the lines below use the table and buttons it creates.
    UserDIYActivityBaseVCNib();
    activityTableView->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));
    avatarImageView->layer()->setCornerRadius(3);
    avatarImageView->setClipsToBounds(true);
    actionButton->layer()->setCornerRadius(3);
    actionButton->setClipsToBounds(true);
    // Goes with the grey picture set for the disabled state, so enabling or disabling the button
    // is enough to change its colour.
    actionButton->setBackgroundImage(Image::withColor(Color(0.56, 0.65, 0.22, 1)), ControlState::Normal);
}

void UserDIYActivityBaseVC::UserDIYActivityBaseVCNib() {
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    activityTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    activityTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->addSubview(activityTableView);

    // Asked from viewDidLoad and not from a constructor, where a derived override would not yet be
    // reached. Everything in the header moves down by it: with 0 the title sits at 8, the button
    // at 118, and the header is 220 high.
    const double top = headerTop();
    headerView = std::make_shared<View>(Rect{0, 0, 320, top + 220});
    headerView->setBackgroundColor(Color::white());
    // Adds to headerView directly, so the header must exist before the first call.
    auto label = [&](const Rect& frame, double size, const Color& color) {
        auto made = std::make_shared<Label>(frame);
        made->setFont(Font::system(size));
        made->setTextColor(color);
        headerView->addSubview(made);
        return made;
    };
    titleLabel = label({10, top + 8, 300, 24}, 17, Color::rgb(51, 51, 51));
    titleLabel->setFont(Font::boldSystem(17));
    avatarImageView = std::make_shared<ImageView>(Rect{10, top + 40, 36, 36});
    headerView->addSubview(avatarImageView);
    nickNameLabel = label({54, top + 48, 250, 20}, 14, Color::gray());
    // The introduction stretches with the header.
    storyLabel = label({10, top + 86, 300, 20}, 14, Color::rgb(85, 85, 85));
    // Zero lifts the line limit, so the introduction wraps to as many lines as its frame has room
    // for.
    storyLabel->setNumberOfLines(0);
    actionButton = std::make_shared<Button>(Rect{10, top + 118, 300, 38});
    actionButton->setBackgroundImage(Image::withColor(Color::lightGray()), ControlState::Disabled);
    headerView->addSubview(actionButton);
    commentCountLabel = label({10, top + 164, 250, 24}, 13, Color::rgb(85, 85, 85));
    commentLoadingView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    commentLoadingView->setFrame({280, top + 164, 24, 24});
    commentLoadingView->setHidden(true);
    headerView->addSubview(commentLoadingView);
    activityTableView->setTableHeaderView(headerView);
    rightBarButton = std::make_shared<Button>(Rect{0, 0, 50, 30});
    rightBarButton->setTitleColor(Color::white());
}

void UserDIYActivityBaseVC::viewWillAppear(bool animated) { ViewController::viewWillAppear(animated); }

void UserDIYActivityBaseVC::viewWillDisappear(bool animated) { ViewController::viewWillDisappear(animated); }

void UserDIYActivityBaseVC::gotoCommentPersonalCenter(const Value& userInfo) {
    const std::string userId = userInfo["userid"].stringValue();
    // A shared user without an id counts as having an empty one, so an empty member id then stops
    // here as well.
    if (userId == UserModel::sharedUser()->userId().value_or("")) return;
    const std::string name = userInfo["true_name"].stringValue();
    // The gate may answer after the page is gone. A weak pointer lets the page go meanwhile, and
    // the id and name are copied into the block so that it does not depend on userInfo.
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, userId, name](bool passed) {
            auto self = weak.lock();
            if (!passed || !self || !self->navigationController()) return;
            auto member = std::make_shared<UserModel>();
            member->setUserId(userId);
            member->nickName = name;
            self->navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
        },
        view());
}

}  // namespace kv
