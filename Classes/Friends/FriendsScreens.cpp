// The friend screens for the driver's "open" step: the friend book, the
// friend list page and the friend circle (which no container shows), the friend requests, the fans
// and follow lists (the community page opens them), the black list (the
// letter dialogue opens it) and the address-book invitations.
#include "Foundation/ScreenRegistry.h"
#include "Friends/AddNewFriendViewController.h"
#include "Friends/BlackFriendsListViewController.h"
#include "Friends/FansListViewController.h"
#include "Friends/FriendActivitiesViewController.h"
#include "Friends/FriendFeedinfoViewController.h"
#include "Friends/FriendNewsFeedViewController.h"
#include "Friends/FriendListViewController.h"
#include "Friends/FriendPassBookViewController.h"
#include "Friends/InviteFriendsViewController.h"
#include "Friends/detailCircleMessageVC.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"

namespace kv {

void registerFriendsScreens(ScreenRegistry& registry) {
    registry.add("FriendPassBookViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{FriendPassBookViewController::init(), ScreenOpening::How::Push};
    });
    // The friend circle page, which no container shows yet.
    registry.add("FriendFeedinfoViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // As a host makes it current: it reloads and reads the notices.
        auto circle = FriendFeedinfoViewController::init();
        circle->needRefresh = true;
        return ScreenOpening{circle, ScreenOpening::How::Push};
    });
    registry.add("FriendListViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{FriendListViewController::init(), ScreenOpening::How::Push};
    });
    // The news feed and the activities page, which nothing opens.
    registry.add("FriendNewsFeedViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{FriendNewsFeedViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("FriendActivitiesViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{FriendActivitiesViewController::initWithNibName(), ScreenOpening::How::Push};
    });
    // A snapshot's detail, as a praise or comment notice names it.
    registry.add("detailCircleMessageVC", {"snapshotId"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto notice = std::make_shared<NewsBaskMassageModel>();
        notice->newsBaskSnapshotId = arguments.valueOr("snapshotId", "9107");
        auto detail = detailCircleMessageVC::init();
        detail->receiModel = notice;
        return ScreenOpening{detail, ScreenOpening::How::Push};
    });
    registry.add("AddNewFriendViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{AddNewFriendViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("VerifyAddFriendRequestsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{VerifyAddFriendRequestsViewController::init(), ScreenOpening::How::Push};
    });
    // listType 0 the fans, 1 the follows.
    registry.add("FansListViewController", {"listType"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     Result<long> type = arguments.number("listType", 0);
                     if (!type) return type.error();
                     auto screen = FansListViewController::init();
                     screen->listType = *type;
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    registry.add("BlackFriendsListViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{BlackFriendsListViewController::initWithNibName(), ScreenOpening::How::Push};
    });
    registry.add("InviteFriendsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{InviteFriendsViewController::initWithStyle(TableViewStyle::Plain),
                             ScreenOpening::How::Push};
    });
}

}  // namespace kv
