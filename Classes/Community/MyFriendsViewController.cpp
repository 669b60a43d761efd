/*
 * Runs the three-page message screen. Segment taps and swipes both end in selectSegment, which
 * sets the bar buttons, the underline and the title colours; a tap then moves the scroll offset
 * itself, while a swipe has already moved it. The pages are built lazily by their accessors and
 * put into the scroll view by viewDidLoad, which has to create the red dot before the notices page
 * asks for it. Badges are recounted rather than incremented: both on chatBadgeNSNotification, the
 * friend badge also when the screen appears. Leaving the screen clears the stored letter counters
 * first and posts that notification afterwards.
 */
#include "Community/MyFriendsViewController.h"

#include <functional>

#include "Community/CommunityViews.h"
#include "Community/FriendMessageViewController.h"
#include "Community/MessagePublicModel.h"
#include "Community/UserMessageViewController.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/UIViewDraw.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/FriendPassBookViewController.h"
#include "Friends/FriendRows.h"
#include "Shell/AppDelegate.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"
#include "ui/BadgeView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutNotifyingView.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv {

namespace {

void removeKey(const std::string& key) { (void)UserDefaults::standard()->removeObjectForKey(key); }

// The colour passed in is just the starting state: selectSegment repaints all three titles at each
// page change.
std::shared_ptr<Button> segment(const std::string& title, const Rect& frame, const Color& color) {
    auto b = std::make_shared<Button>(frame);
    b->setTitle(title);
    b->setTitleColor(color);
    b->titleLabel()->setFont(Font::named(community::kFontName, 15));
    b->setBackgroundColor(Color::clear());
    return b;
}

}  // namespace

std::shared_ptr<MyFriendsViewController> MyFriendsViewController::init() {
    return std::make_shared<MyFriendsViewController>();
}

// The scroll view holds this screen as a plain delegate pointer and is itself shared, so it can
// outlive the screen. Clearing the pointer keeps a late scroll from calling a destroyed object.
MyFriendsViewController::~MyFriendsViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (scrollView) scrollView->setDelegate(nullptr);
}

std::string MyFriendsViewController::newCounts(long count) { return community::newCounts(count); }

// Made on the first call and kept. The dot is handed over only at that moment, so imageDotIcon has
// to exist already; viewDidLoad creates it before it calls this.
const std::shared_ptr<FriendMessageViewController>& MyFriendsViewController::friendMessageVC() {
    if (!friendMessageVC_) {
        friendMessageVC_ = FriendMessageViewController::init();
        friendMessageVC_->setImageViewDot(imageDotIcon);
        friendMessageVC_->view()->setFrame({0, 0, kPageWidth, view()->bounds().size.height});
    }
    return friendMessageVC_;
}

// The x of 320 places this page second in the scroll content, matching the offset that
// chatBtnAction scrolls to.
const std::shared_ptr<UserMessageViewController>& MyFriendsViewController::userMessageListVC() {
    if (!userMessageListVC_) {
        userMessageListVC_ = UserMessageViewController::init();
        userMessageListVC_->view()->setFrame({kPageWidth, 0, kPageWidth, view()->bounds().size.height});
    }
    return userMessageListVC_;
}

const std::shared_ptr<FriendPassBookViewController>& MyFriendsViewController::friendBookVC() {
    if (!friendBookVC_) {
        // The member is assigned before fitFriendBook runs, because that method returns at once
        // while friendBookVC_ is null.
        friendBookVC_ = FriendPassBookViewController::init();
        fitFriendBook();
    }
    return friendBookVC_;
}

// Called when the book is made and again from the layout callback of the centre's view. It reads
// the member and not the accessor, so a layout pass before the book exists builds nothing.
void MyFriendsViewController::fitFriendBook() {
    if (!friendBookVC_) return;
    // The page ends where the centre's view ends, so its last rows can be scrolled to.
    const double h = view()->bounds().size.height;
    // The scroll view starts 35 points down but is given the height of the whole view, so its
    // lower end lies out of sight. The offset is therefore taken off the page: a view 455 high
    // gives 455 - 35 = 420.
    const double top = scrollView ? scrollView->frame().origin.y : 0;
    friendBookVC_->view()->setFrame({2 * kPageWidth, 0, kPageWidth, h - top});
}

// A third of the current width, for example 320 / 3 = about 106.67. This follows the view, whereas
// the pages keep the fixed kPageWidth.
double MyFriendsViewController::segmentWidth() { return view()->bounds().size.width / kPages; }

// Placed by the segment width at the first call and not moved afterwards. With 106.67 the holder
// runs from 72.67 to 102.67, 4 points short of the segment's edge.
const std::shared_ptr<View>& MyFriendsViewController::addBadgesView() {
    if (!addBadgesView_) {
        // Right of the title, inside its third of the bar.
        addBadgesView_ = std::make_shared<View>(Rect{segmentWidth() - 34, 5, 30, 20});
        addBadgesView_->setBackgroundColor(Color::clear());
        // Touches pass through the holder to the button under it, so a tap on the badge still
        // chooses the segment.
        addBadgesView_->setUserInteractionEnabled(false);
    }
    return addBadgesView_;
}

const std::shared_ptr<BarButtonItem>& MyFriendsViewController::creatRightBarButton() {
    if (!clearBarButtonItem_) {
        auto button = std::make_shared<Button>(Rect{0, 0, 80, 25});
        button->setTitle("一键清除");
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::named(community::kFontName, 14));
        // This screen owns the item, the item its button and the button this closure, so a strong
        // reference would close the circle and the screen would not be freed. shared_from_this
        // also needs the screen to be held by a shared_ptr, as init() makes it.
        std::weak_ptr<MyFriendsViewController> weak =
            std::static_pointer_cast<MyFriendsViewController>(shared_from_this());
        button->addTarget(
            [weak](Control&) {
                if (auto self = weak.lock()) self->clearAllData();
            },
            ControlEvents::TouchUpInside);
        clearBarButtonItem_ = BarButtonItem::initWithCustomView(button);
    }
    return clearBarButtonItem_;
}

void MyFriendsViewController::loadView() {
    std::weak_ptr<MyFriendsViewController> weak = std::static_pointer_cast<MyFriendsViewController>(shared_from_this());
    // The tab bar takes or gives back its share of the view after the centre
    // has appeared (a pushed screen hides it, coming back shows it again).
    auto centre = std::make_shared<LayoutNotifyingView>(Screen::bounds(), [weak] {
        if (auto self = weak.lock()) self->fitFriendBook();
    });
    centre->setAutoresizingMask(Autoresizing::FlexibleSize);
    setView(centre);
}

void MyFriendsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("消息");
    view()->setBackgroundColor(community::pageBackground());
    const double w = view()->bounds().size.width;
    const double h = view()->bounds().size.height;
    std::weak_ptr<MyFriendsViewController> weak = std::static_pointer_cast<MyFriendsViewController>(shared_from_this());

    const double third = segmentWidth();
    scrollView = std::make_shared<ScrollView>(Rect{0, 35, kPageWidth, h});
    // Three pages of 320 make the content 960 wide, and paging brings it to rest at 0, 320 or 640,
    // the same offsets the segment actions set.
    scrollView->setContentSize({kPages * kPageWidth, h});
    scrollView->setPagingEnabled(true);
    scrollView->setDelegate(this);
    scrollView->setBackgroundColor(Color::clear());
    scrollView->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(scrollView);

    lineView = std::make_shared<View>(Rect{10, 32, third - 15, 2});
    lineView->setBackgroundColor(community::selectedColor());
    view()->addSubview(lineView);

    // The names run crosswise: chatBtn is the "通知" segment and calls messageBtnAction for page 0,
    // while messageBtn is "站内信" and calls chatBtnAction for page 1.
    chatBtn = segment("通知", {0, 0, third, 32}, community::selectedColor());
    chatBtn->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->messageBtnAction();
        },
        ControlEvents::TouchUpInside);
    auto self = std::static_pointer_cast<MyFriendsViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    // This notification opens page 0 just as a tap does, with the same counter removal and the
    // same check for the dot.
    center.addObserver<MyFriendsViewController>(
        self, "receiveRelativeMeNotificationKey",
        [](MyFriendsViewController& page, const Notification&) { page.messageBtnAction(); });

    imageDotIcon = std::make_shared<ImageView>(Rect{third / 2 + 20, 5, 10, 10});
    imageDotIcon->layer()->setCornerRadius(5);
    imageDotIcon->setClipsToBounds(true);
    imageDotIcon->setBackgroundColor(community::selectedColor());
    imageDotIcon->setHidden(true);
    chatBtn->addSubview(imageDotIcon);
    view()->addSubview(chatBtn);

    navigationItem()->setRightBarButtonItem(creatRightBarButton());

    messageBtn = segment("站内信", {third, 0, third, 32}, Color::black());
    messageBtn->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->chatBtnAction();
        },
        ControlEvents::TouchUpInside);

    chatBadgeView_ = std::make_shared<BadgeView>();
    center.addObserver<MyFriendsViewController>(
        self, "chatBadgeNSNotification", [](MyFriendsViewController& page, const Notification&) { page.chatBadgeView(); });
    chatBadgeView_->setBadgeAlignment(BadgeAlignment::Center);
    chatBadgeView_->setUserInteractionEnabled(false);
    chatBadgeView_->setFrame({0, 0, 30, 20});
    addBadgesView()->addSubview(chatBadgeView_);
    messageBtn->addSubview(addBadgesView());
    view()->addSubview(messageBtn);

    // The last segment takes whatever width the first two leave, so the bar is filled up to its
    // right edge.
    friendBtn = segment("好友", {2 * third, 0, w - 2 * third, 32}, Color::black());
    friendBtn->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->friendBtnAction();
        },
        ControlEvents::TouchUpInside);
    auto friendHolder = std::make_shared<View>(Rect{third - 34, 5, 30, 20});
    friendHolder->setBackgroundColor(Color::clear());
    friendHolder->setUserInteractionEnabled(false);
    friendBadgeView_ = std::make_shared<BadgeView>();
    friendBadgeView_->setBadgeAlignment(BadgeAlignment::Center);
    friendBadgeView_->setUserInteractionEnabled(false);
    friendBadgeView_->setFrame({0, 0, 30, 20});
    friendHolder->addSubview(friendBadgeView_);
    friendBtn->addSubview(friendHolder);
    view()->addSubview(friendBtn);

    addFriendItems_ = UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->friendBookVC()->rightBarButtonAction();
        },
        "nav_bar_btn_add_plain", "nav_fliter_line", true);
    if (!addFriendItems_.empty() && addFriendItems_.front()->customView())
        addFriendItems_.front()->customView()->setAccessibilityLabel("添加好友");

    // The accessors build the pages not made yet, now that imageDotIcon is in place. Each
    // controller becomes a child here, so addTheCurrentViewController later finds it and adds
    // nothing.
    scrollView->addSubview(friendMessageVC()->view());
    addChildViewController(friendMessageVC());
    scrollView->addSubview(userMessageListVC()->view());
    addChildViewController(userMessageListVC());
    scrollView->addSubview(friendBookVC()->view());
    addChildViewController(friendBookVC());
    friendBadgeView();
}

void MyFriendsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The number of requests can have changed while another screen was on top, so it is taken
    // afresh.
    friendBadgeView();
}

// Does nothing until viewDidLoad has made the badge. A count below 1 gives an empty text. The book
// is told only once its view is loaded, so that counting does not force that view into being.
void MyFriendsViewController::friendBadgeView() {
    if (!friendBadgeView_) return;
    const long requests = unviewedFriendRequestCount();
    friendBadgeView_->setBadgeText(requests < 1 ? "" : newCounts(requests));
    // The book's "新的朋友" row shows the same count.
    if (friendBookVC_ && friendBookVC_->isViewLoaded()) friendBookVC_->newBadgeView();
}

// Both posts come before the reads, so whatever their observers update during the post is in the
// sum. With a = 2, b = 1 and c = 0 the text is newCounts(3); with all three at 0 it stays empty.
// The friend badge is recounted last, so one notification refreshes both.
void MyFriendsViewController::chatBadgeView() {
    auto& center = NotificationCenter::defaultCenter();
    center.post("SelectAllNewMassageCount", this);
    center.post("SystemNewMassageCount", this);
    const long a = FriendListUserModel().allocFromDatabaseWithNewCount();
    const long b = UserDefaults::standard()->integerForKey("allNewMessageDetailCountKey");
    const long c = MessagePublicModel::pendingPushCount();
    std::string text;
    if (c > 0) text = newCounts(a + b + c);
    else if (a >= 1) text = newCounts(a + b);
    else if (b >= 1) text = newCounts(b);
    if (chatBadgeView_) chatBadgeView_->setBadgeText(text);
    friendBadgeView();
}

void MyFriendsViewController::viewDidDisappear(bool animated) {
    auto defaults = UserDefaults::standard();
    const long n = defaults->integerForKey("allNewMessageDetailCountKey");
    if (n >= 1) {
        // The count is read before its key goes, because it tells which numbered keys to remove: n
        // = 3 takes away MessageDetailNew0, MessageDetailNew1 and MessageDetailNew2.
        for (long i = 0; i < n; ++i) removeKey(kv::format("MessageDetailNew%ld", i));
        removeKey("allNewMessageDetailCountKey");
        removeKey("MessageDetailAPSNTOTAL");
    }
    (void)defaults->setInteger(1, "MessageDetailAPSNTOTALTag");
    // Has to follow the removal: this screen's own observer runs chatBadgeView, which reads
    // allNewMessageDetailCountKey again and would otherwise still add the old number.
    NotificationCenter::defaultCenter().post("chatBadgeNSNotification", this);
    if (auto app = AppDelegate::shared()) app->changeTabBarItemBadgeValueAs(Value(""), 2);
    friendMessageVC()->imageViewDotHidden();
    ViewController::viewDidDisappear(animated);
}

void MyFriendsViewController::moveLine(double x) {
    if (!lineView) return;
    // The closure keeps the line and not the screen, so the one-second animation does not depend
    // on the screen staying alive.
    auto line = lineView;
    View::animate(1.0, [line, x] {
        Rect f = line->frame();
        f.origin.x = x;
        line->setFrame(f);
    });
}

// Changes what surrounds the pages and leaves the scroll offset to the callers.
// scrollViewDidScroll calls it in the middle of a drag, where setting an offset would work against
// the finger.
void MyFriendsViewController::selectSegment(int page) {
    const double third = segmentWidth();
    if (page == 0) {
        navigationItem()->setRightBarButtonItem(nullptr);
        navigationItem()->setRightBarButtonItem(creatRightBarButton());
        addTheCurrentViewController(friendMessageVC(), 1);
    } else if (page == 1) {
        addTheCurrentViewController(userMessageListVC(), 2);
        navigationItem()->setRightBarButtonItems({});
    } else {
        addTheCurrentViewController(friendBookVC(), 3);
        navigationItem()->setRightBarButtonItems(addFriendItems_);
    }
    // On a view 320 wide the underline goes to 10, 113.67 or 220.33 for the pages 0, 1 and 2.
    moveLine(page == 0 ? 10 : page * third + 7);
    chatBtn->setTitleColor(page == 0 ? community::selectedColor() : Color::black());
    messageBtn->setTitleColor(page == 1 ? community::selectedColor() : Color::black());
    friendBtn->setTitleColor(page == 2 ? community::selectedColor() : Color::black());
}

void MyFriendsViewController::messageBtnAction() {
    // A notification can lead here as well as a tap, so loading is checked first and nothing is
    // touched before the scroll view exists.
    if (!isViewLoaded() || !scrollView) return;
    // The friends' snapshot counter is the one "通知" consumes.
    removeKey("allNewShareCountKey");
    removeKey("APNSSHARETOTAL");
    selectSegment(0);
    scrollView->setContentOffset({0, 0}, false);
    // The marker file decides about the dot: a non-empty array makes the page fetch its list with
    // no creation time given and shows the dot, any other content hides it.
    const Value pending = CFileOperate().getArrayFromFile(Value(FriendMessageViewController::kMarkerFile));
    if (pending.isArray() && !pending.empty()) {
        friendMessageVC()->uploadDataWithCreatTime(std::nullopt);
        imageDotIcon->setHidden(false);
    } else {
        imageDotIcon->setHidden(true);
    }
}

void MyFriendsViewController::chatBtnAction() {
    if (!isViewLoaded() || !scrollView) return;
    selectSegment(1);
    // Not animated, so the page jumps at once while the underline glides after it.
    scrollView->setContentOffset({kPageWidth, 0}, false);
}

void MyFriendsViewController::friendBtnAction() {
    if (!isViewLoaded() || !scrollView) return;
    selectSegment(2);
    scrollView->setContentOffset({2 * kPageWidth, 0}, false);
}

void MyFriendsViewController::scrollViewDidScroll(ScrollView& scroll) {
    const double x = scroll.contentOffset().x;
    // Pages change at the halfway points: 160 is still page 0, 161 is page 1 and 480 is page 2.
    // From 800 on, pulled beyond the last page, nothing changes. Unlike a tap on "通知", a swipe to
    // page 0 removes no counter and does not read the marker file.
    if (x <= kPageWidth / 2) {
        // The waiting friend requests stay counted until "新的朋友" is
        // opened: a look at the notices is no look at the requests.
        selectSegment(0);
        friendBadgeView();
    } else if (x < kPageWidth * 1.5) {
        selectSegment(1);
    } else if (x < kPageWidth * (kPages - 0.5)) {
        selectSegment(2);
    }
}

void MyFriendsViewController::clearAllData() {
    std::weak_ptr<MyFriendsViewController> weak = std::static_pointer_cast<MyFriendsViewController>(shared_from_this());
    SimplifyAlertView::alertWithTitle(
        "", "你确定要清空所有通知吗?",
        [weak](long index) {
            auto owner = weak.lock();
            // Index 0 is the cancel button. The alert may be answered after the screen has gone,
            // hence the weak pointer and the check.
            if (index == 0 || !owner) return;
            auto ticket = owner->clearGuard_.begin();
            // Without a ticket from the guard the confirmation is dropped and no request is sent.
            if (!ticket) return;
            FriendMessageUserModel::removeNotificationAllDataFromViewWith(
                [weak, ticket = *ticket](bool success, const std::optional<Error>&) {
                    // Comes before the weak check, so the ticket is finished even if the screen is
                    // gone when the answer arrives.
                    ticket.finish(success);
                    auto self = weak.lock();
                    if (!self) return;
                    if (!success) Toast::show(*self->view(), "清除失败", 1.5, ToastPosition::Center);
                    self->friendMessageVC()->uploadDataWithCreatTime(std::nullopt);
                    self->imageDotIcon->setHidden(true);
                    // The list was emptied: notices that come later can be cleared too.
                    self->clearGuard_.rearm();
                });
        },
        "取消", {Value("确定")});
}

// A controller already among the children is left alone, which matters because selectSegment calls
// this at every scroll step. typeNum is only checked for the range 1 to 3; it does not choose a
// page.
void MyFriendsViewController::addTheCurrentViewController(const std::shared_ptr<ViewController>& controller,
                                                          int typeNum) {
    if (typeNum < 1 || typeNum > kPages) return;
    for (const auto& child : childViewControllers())
        if (child == controller) return;
    addChildViewController(controller);
}

}  // namespace kv
