// The personal pages for the driver's "open" step: the deal detail of a
// share id, the share lists on a tab, the applications list, a member's share
// circle and lists by state, the member's centre, the personal home page, the member's favourites
// (the more page's 我的收藏) and the menu of his lists (the home page's 全部).
#include "Foundation/ScreenRegistry.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Personal/MyHomeListViewController.h"
#include "Personal/MyHomeViewController.h"
#include "Personal/MySupplyTableViewController.h"
#include "Personal/NewHomeViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Personal/WaitSendViewController.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Personal/shareAllTableViewController.h"
#include "Shell/UserModel.h"

namespace kv {

// Pairs the name of a screen with the argument names it takes and a function that builds it. A
// builder runs when its screen is opened, not here, and gives back either the screen, to be
// pushed, or an Error. The builders capture nothing, so the registry can keep them after this call
// has returned.
void registerPersonalScreens(ScreenRegistry& registry) {
    registry.add("AllMyShareViewController", {"tab"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     // The tab falls back to 0. A value that can't be read as a number comes back
                     // as an error and is passed on unchanged, so the dereferences below work on a
                     // real number.
                     auto tab = arguments.number("tab", 0);
                     if (!tab.ok()) return tab.error();
                     // The range is checked before the controller is made: 3 opens the last tab,
                     // while 4 or -1 ends in kScreenBadValue with no screen built.
                     if (*tab < 0 || *tab > 3)
                         return Error(kScreenRegistryErrorDomain, kScreenBadValue, "tab is 0 to 3");
                     return ScreenOpening{AllMyShareViewController::initWithSelectController(*tab),
                                          ScreenOpening::How::Push};
                 });
    // The member's centre, as the fourth tab holds it: the signed-in member's.
    registry.add("NewHomeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // The shared user is read inside the builder, so the page gets the member who is current
        // at the time of opening, not the one at registration.
        return ScreenOpening{NewHomeViewController::initWithUserModel(UserModel::sharedUser()),
                             ScreenOpening::How::Push};
    });
    registry.add("MySupplyTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{MySupplyTableViewController::initWithStyle(TableViewStyle::Plain),
                             ScreenOpening::How::Push};
    });
    registry.add("MyDealDetailsViewController", {"id"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto detail = MyDealDetailsViewController::init();
                     // An id that is not given becomes an empty string rather than an error. It is
                     // set before the screen is handed over, so the page has it by the time it is
                     // pushed.
                     detail->shareID = arguments.valueOr("id", "");
                     return ScreenOpening{detail, ScreenOpening::How::Push};
                 });
    registry.add(
        "OtherUsersHomeVC", {"userId", "userName", "nickName"},
        [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            // A new model is filled here instead of the shared one; writing these values into
            // UserModel::sharedUser() would overwrite the signed-in member's own.
            auto member = std::make_shared<UserModel>();
            member->setUserId(arguments.valueOr("userId", ""));
            member->setUserName(arguments.valueOr("userName", ""));
            // The nickname is assigned just when it was passed. Without it the model keeps its
            // initial nickName, whereas a missing userId or userName is set to an empty string.
            if (auto nick = arguments.value("nickName")) member->nickName = *nick;
            return ScreenOpening{OtherUsersHomeVC::initWithUserModel(member), ScreenOpening::How::Push};
        });
    registry.add("MyHomeListViewController", {"currentViewType", "userId"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto type = arguments.number("currentViewType", 0);
                     if (!type.ok()) return type.error();
                     // The accepted values are two separate constants and not a range, so a plain
                     // lower and upper bound would let the 1 between them through. The message
                     // spells out the values and has to change together with the constants.
                     if (*type != MyHomeListViewController::kShares &&
                         *type != MyHomeListViewController::kApplications)
                         return Error(kScreenRegistryErrorDomain, kScreenBadValue,
                                      "currentViewType is 0 or 2");
                     auto list = std::make_shared<MyHomeListViewController>();
                     list->setCurrentViewType(*type);
                     // With a userId the list is given a model that holds just that id. Without
                     // one setUserModel is not called, and the list stays with the member it has
                     // from its own construction.
                     if (auto member = arguments.value("userId")) {
                         auto user = std::make_shared<UserModel>();
                         user->setUserId(*member);
                         list->setUserModel(user);
                     }
                     return ScreenOpening{list, ScreenOpening::How::Push};
                 });
    registry.add("MyHomeViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        // As with the member's centre, the shared user is looked up at opening time.
        return ScreenOpening{MyHomeViewController::initWithUserModel(UserModel::sharedUser()),
                             ScreenOpening::How::Push};
    });
    registry.add("OtherCommuntiyViewController", {"otherUserId", "otherNickName"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto circle = OtherCommuntiyViewController::init();
                     // Both values fall back to an empty string, so this screen opens even when no
                     // argument is given.
                     circle->otherUserId = arguments.valueOr("otherUserId", "");
                     circle->otherNickName = arguments.valueOr("otherNickName", "");
                     return ScreenOpening{circle, ScreenOpening::How::Push};
                 });
    registry.add("myShareAndRelatedControllerViewController", {"ViewType"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto type = arguments.number("ViewType", 0);
                     if (!type.ok()) return type.error();
                     // Three views are accepted, 0, 1 and 2; 3 is refused before a controller
                     // exists.
                     if (*type < 0 || *type > 2)
                         return Error(kScreenRegistryErrorDomain, kScreenBadValue, "ViewType is 0 to 2");
                     auto screen = myShareAndRelatedControllerViewController::init();
                     // The cast to int comes after the range check, so it can't cut off part of a
                     // larger number.
                     screen->setViewType(static_cast<int>(*type));
                     return ScreenOpening{screen, ScreenOpening::How::Push};
                 });
    registry.add("WaitSendViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{WaitSendViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("MyFocusedItemsViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{MyFocusedItemsViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("shareAllTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{shareAllTableViewController::init(), ScreenOpening::How::Push};
    });
}

}  // namespace kv
