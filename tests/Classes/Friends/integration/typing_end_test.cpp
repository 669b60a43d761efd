// Typing on the friend screens ends the way each screen says, with the drawn
// keys: the address book's search by its "Search" key or a touch beside the
// field, which leave the results in sight; the friend search by its "Go" key,
// which searches. After it the keyboard is down and what lay under it takes a
// finger.
#include "friends_screen_support.h"

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "device/MessageComposer.h"
#include "Foundation/WebSiteAddress.h"
#include "Friends/AddNewFriendViewController.h"
#include "Friends/InviteFriendsViewController.h"
#include "Shell/invitationFriendsVC.h"
#include "Support/MoreViewController.h"
#include "device/AddressBook.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace kv::friends_test {
namespace {

using test::TypingEndRow;
using test::TypingEndWay;

// Enough names under M that their results run on under the keyboard.
std::vector<Contact> bookOfMs() {
    std::vector<Contact> book;
    for (const char* name : {"Mary", "Mike", "Max", "Mona", "Milo", "Mei", "Mark", "Ann"})
        book.push_back({"", "", name, {"13900004444"}});
    return book;
}

class FriendTypingEnds : public FriendScreenFixture {
  protected:
    void SetUp() override {
        FriendScreenFixture::SetUp();
        setWebSiteBaseAddress("http://site.test/");
        invitationFriendsVC::setShortLinkServiceAddress(server->baseUrl());
        AddressBook::shared()->setPeople(bookOfMs());
        AddressBook::shared()->setAuthorizationStatus(AddressBookAuthorizationStatus::Authorized);
    }
    void TearDown() override {
        invitationFriendsVC::setShortLinkServiceAddress("");
        setWebSiteBaseAddress("");
        FriendScreenFixture::TearDown();
    }
    template <class Screen>
    std::shared_ptr<Screen> topAs() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // The address book as a member opens it: More, "短信邀请好友", the invite
    // screen's own button, "通讯录" in its sheet.
    void reachContacts() {
        push(MoreViewController::instantiateInitialViewController());
        ASSERT_TRUE(driver->tap("短信邀请好友").ok());
        ASSERT_TRUE(until([&] { return topAs<invitationFriendsVC>() != nullptr; }));
        auto invite = topAs<invitationFriendsVC>();
        // The channels work once the explanation is in, which its spinner
        // shows; the button above it takes a finger sooner, so wait as a
        // member does for the spinner to go.
        ASSERT_TRUE(driver->waitUntil([&] { return !ProgressOverlay::overlayFor(*invite->view()); }));
        ASSERT_TRUE(driver->tap(*invite->inviteButton).ok());
        ASSERT_TRUE(driver->tap("通讯录").ok());
        // The sheet goes, and the address book comes in once the short link
        // has ended.
        ASSERT_TRUE(driver->waitUntil([&] {
            auto book = topAs<InviteFriendsViewController>();
            return book && book->isAlreadyLoadedContactList;
        }));
        driver->settle();
    }
    std::vector<TypingEndRow> rows() {
        auto contacts = [this] { return topAs<InviteFriendsViewController>(); };
        auto reach = [this](Driver&) { reachContacts(); };
        auto searchField = [contacts](Driver&) -> std::shared_ptr<View> {
            return contacts()->contactSearchBar()->textField();
        };
        // The "邀请" of a result row; `underKeys`: it lay where the keyboard stood.
        auto inviteOf = [contacts](long row, bool underKeys) {
            return [contacts, row, underKeys](Driver&) -> std::shared_ptr<View> {
                auto results = contacts()->searchResultDisplayVC()->searchResultsTableView();
                auto cell = std::dynamic_pointer_cast<InviteFriendsCell>(results->cellForRow({0, row}));
                if (!cell) return nullptr;
                const Rect at = cell->inviteButton()->convertRectTo(cell->inviteButton()->bounds(), nullptr);
                if (underKeys) {
                    EXPECT_GT(at.maxY(), Screen::size().height - Keyboard::kHeight);
                }
                return cell->inviteButton();
            };
        };
        // The tap on 邀请 writes the invitation by SMS.
        const auto composing = test::acts::until("the SMS invitation written",
                                                 [] { return !MessageComposeViewController::visibleComposers().empty(); });
        return {
            {"friends-contacts-search", reach, searchField, "m", TypingEndWay::Return, Point{}, {}, "", inviteOf(5, true),
             composing},
            // A touch on the first result's name, beside its "邀请".
            {"friends-contacts-search-touch-row", reach, searchField, "m", TypingEndWay::TouchAt, Point{80, 138}, {}, "",
             inviteOf(5, true), composing},
            // Mary, Max, Mark: a touch on the empty results below them.
            {"friends-contacts-search-touch-empty", reach, searchField, "ma", TypingEndWay::TouchAt, Point{160, 330},
             {}, "", inviteOf(2, false), composing},
            // The friend search, as the friend book's "+" opens it: "Go" searches and ends typing.
            {"friends-add-friend-go",
             [this](Driver&) {
                 server->answer(34, ScriptedAnswer::envelope(Value::array(
                                        {Value::dictionary({{"true_name", "小周"}, {"userid", "201"}, {"declaration", "你好"}})})));
                 push(AddNewFriendViewController::init());
             },
             [this](Driver&) -> std::shared_ptr<View> { return topAs<AddNewFriendViewController>()->searchTextField; },
             "xiao", TypingEndWay::Return, Point{}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> {
                 EXPECT_TRUE(until([&] { return server->requestsOfType(34).size() == 1; }));
                 return driver->waitForTouchable("小周");
             }},
        };
    }
};

TEST_F(FriendTypingEnds, EachSearchPutsTheKeyboardAwayItsOwnWay) {
    // The friend search's answer is in by the time the keys have gone.
    test::layoutNote("friends-add-friend-go", std::string(67, '.'), test::kDottedRule);
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        if (auto book = topAs<InviteFriendsViewController>(); book && book->presentedViewController())
            book->dismissViewControllerAnimated(false);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    });
}

// The Search key ends the typing only: the results stay, each row's "邀请"
// works, and "取消" still ends the search.
TEST_F(FriendTypingEnds, TheContactsSearchKeyLeavesTheResults) {
    reachContacts();
    auto book = topAs<InviteFriendsViewController>();
    ASSERT_TRUE(book);
    ASSERT_TRUE(driver->tap(*book->contactSearchBar()->textField()).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "ma"));
    auto search = test::drawnKey("Search");
    ASSERT_TRUE(search) << "the key reads Search";
    ASSERT_TRUE(driver->tap(*search).ok());
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(book->contactSearchBar()->text(), "ma");
    EXPECT_TRUE(book->searchResultDisplayVC()->showsResults());
    EXPECT_EQ(book->numberOfRows(*book->searchResultDisplayVC()->searchResultsTableView(), 0), 3) << "Mary, Max, Mark";
    screenshot("contacts-searched");
    ASSERT_TRUE(driver->tap("取消").ok());
    driver->settle();
    EXPECT_FALSE(book->searchResultDisplayVC()->showsResults());
}

}  // namespace
}  // namespace kv::friends_test
