// The address-book invitations: what each authorisation does, which contacts
// are listed under which initial ("#" first), the search, and the SMS: its
// body for each answer of the link service, and what sent, cancelled and a
// phone that cannot send show.
#include "../../../support/FingerTyping.h"
#include "friends_screen_support.h"

#include "Foundation/WebSiteAddress.h"
#include "Friends/InviteFriendsViewController.h"
#include "Shell/invitationFriendsVC.h"
#include "device/AddressBook.h"
#include "device/MessageComposer.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/TableView.h"

namespace kv::friends_test {
namespace {

// The loopback service answers under this path once SetUp has pointed the short-link address at
// it.
constexpr const char kServicePath[] = "/short_url/shorten.json";
// The base address set in SetUp plus the invitation path. It is both what the link service is
// asked to shorten and what the SMS falls back to, so a change of the base there must be made here
// too.
constexpr const char kLongLink[] = "http://site.test/invite?sign=1";

// The body goes out exactly as given: the caller writes the callback wrapper, which lets a case
// break the format at will.
ScriptedAnswer jsonp(std::string body) {
    ScriptedAnswer answer;
    answer.contentType = "application/javascript; charset=utf-8";
    answer.body = std::move(body);
    return answer;
}

// Each contact stands for one rule. Mary's hyphens are stripped to 13800001111; 马丽's landline is
// passed over for her mobile number; mike files under a capital M; a leading digit and an empty
// name both go under "#". 座机 has a landline alone, 空格 has spaces in the number and 国际 has a +86
// prefix: these three are not listed at all, which is why no further section appears.
std::vector<Contact> sampleBook() {
    return {
        {"", "", "Mary", {"138-0000-1111"}},
        {"", "", "马丽", {"010-88886666", "139-1234-5678"}},
        {"", "", "mike", {"13700001111"}},
        {"", "", "8号技师", {"13600001111"}},
        {"", "", "", {"13500001111"}},
        {"", "", "座机", {"010-88886666"}},
        {"", "", "空格", {"138 0000 2222"}},
        {"", "", "国际", {"+8613800003333"}},
        {"", "", "Ann", {"13900004444"}},
    };
}

// `screen` is shared by the helpers: open() sets it, and names() and invite() read it, so a test
// must call open() before them.
class InviteContacts : public FriendScreenFixture {
  protected:
    // The base runs first because it starts the service whose address is used here and logs in the
    // member who is then given the invite code. The address book and composer switches are global,
    // so they are set for every test; one test below turns them to failing and does not turn them
    // back.
    void SetUp() override {
        FriendScreenFixture::SetUp();
        setWebSiteBaseAddress("http://site.test/");
        invitationFriendsVC::setShortLinkServiceAddress(server->baseUrl());
        AddressBook::shared()->setPeople(sampleBook());
        AddressBook::shared()->setAuthorizationStatus(AddressBookAuthorizationStatus::Authorized);
        MessageComposeViewController::setCanSendText(true);
        MessageComposeViewController::setSendsFail(false);
        UserModel::sharedUser()->inviteCode = "K8Q2";
    }
    // Both addresses outlive the test, so they are reset before the base fixture takes down the
    // service that one of them points to.
    void TearDown() override {
        invitationFriendsVC::setShortLinkServiceAddress("");
        setWebSiteBaseAddress("");
        FriendScreenFixture::TearDown();
    }
    // Ends on a loaded list or on an alert, because a refused authorisation may show the alert
    // first. The result of the wait is dropped on purpose: the tests check which of the two
    // happened.
    std::shared_ptr<InviteFriendsViewController> open() {
        screen = InviteFriendsViewController::initWithStyle(TableViewStyle::Plain);
        push(screen);
        until([&] { return screen->isAlreadyLoadedContactList || !AlertView::visibleAlerts().empty(); });
        return screen;
    }
    // Name and number are joined by a space, so one comparison covers the order, the shown name
    // and the cleaned number.
    std::vector<std::string> names(const std::string& key) {
        std::vector<std::string> out;
        for (const auto& c : screen->allContactsDict[key]) out.push_back(c->contactName + " " + c->phoneNumber);
        return out;
    }
    static std::vector<std::string> namesOf(const InviteFriendsViewController::ContactList& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c->contactName);
        return out;
    }
    // Taps "邀请" on the first row of section `section`; the composer, once shown.
    std::shared_ptr<MessageComposeViewController> invite(long section) {
        // The cast gives null when the row has no cell of this kind; the check below then returns
        // null instead of tapping through it.
        auto cell = std::dynamic_pointer_cast<InviteFriendsCell>(screen->tableView()->cellForRow({section, 0}));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        EXPECT_TRUE(driver->tap(*cell->inviteButton()).ok());
        // The composer opens after the link service has answered or failed, hence a wait and not a
        // plain look. If none opens, the caller gets null and has to assert on it.
        until([&] { return !MessageComposeViewController::visibleComposers().empty(); });
        auto composers = MessageComposeViewController::visibleComposers();
        return composers.empty() ? nullptr : composers.back();
    }
    std::shared_ptr<InviteFriendsViewController> screen;
};

// Within a section the contacts keep the order of the book, as "Mary, 马丽, mike" shows; a sort by
// name would not put 马丽 between the other two.
TEST_F(InviteContacts, ContactsAreFiledByInitialWithHashFirst) {
    open();
    EXPECT_EQ(screen->title(), "手机通讯录");
    EXPECT_EQ(screen->allContactsDictAllKey, (std::vector<std::string>{"#", "A", "M"}));
    EXPECT_EQ(names("M"), (std::vector<std::string>{"Mary 13800001111", "马丽 13912345678", "mike 13700001111"}));
    EXPECT_EQ(names("#"), (std::vector<std::string>{"8号技师 13600001111", "无名氏 13500001111"}));
    EXPECT_EQ(screen->sectionIndexTitles(*screen->tableView()), screen->allContactsDictAllKey);
    EXPECT_EQ(screen->tableView()->tag(), InviteFriendsViewController::kMainTableTag);
    screenshot("contacts");
}

// "a" finds Ann alone although Mary contains an a, because a single letter that is a section key
// lists that section. "ar" is no key, so it is looked up inside the names and finds Mary; "MI"
// finding mike shows that case does not matter.
TEST_F(InviteContacts, ASectionLetterListsItsSectionAndLongerTextSearchesNames) {
    open();
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"m", {"Mary", "马丽", "mike"}},
        {"M", {"Mary", "马丽", "mike"}},
        {"a", {"Ann"}},
        {"ar", {"Mary"}},
        {"MI", {"mike"}},
        {"技师", {"8号技师"}},
        {"zz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(namesOf(screen->contactsForSearchText(c.text)), c.found) << c.text;

    // The placeholder and the typed text keep off the field's left edge.
    const TextField& field = *screen->contactSearchBar()->textField();
    EXPECT_GE(field.placeholderRectForBounds(field.bounds()).minX(), 6);
    ASSERT_TRUE(driver->tap(*screen->contactSearchBar()->textField()).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "ar"));
    auto results = screen->searchResultDisplayVC()->searchResultsTableView();
    EXPECT_EQ(results->tag(), InviteFriendsViewController::kResultTableTag);
    // The same search through the real field: typing "ar" must leave Mary's row in the result
    // table.
    EXPECT_EQ(screen->numberOfRows(*results, 0), 1);
    // The data source serves both tables, and the letter index belongs to the main one.
    EXPECT_EQ(screen->sectionIndexTitles(*results), std::vector<std::string>{});
    screenshot("contacts-search");
}

// All cases share one run, so each must end on the home page before the next changes the status
// and opens a new screen.
TEST_F(InviteContacts, EachAuthorisationReadsOrGoesBack) {
    struct Case {
        const char* name;
        AddressBookAuthorizationStatus status;
        // The reply given if the member is asked. Restricted and denied have it true and still
        // list nothing, so the status itself decides there.
        bool grants;
        bool listed;
        // Part of the expected message, matched by search; nullptr means that the case has no
        // alert to press away.
        const char* alert;
    };
    const Case cases[] = {
        {"authorised", AddressBookAuthorizationStatus::Authorized, true, true, nullptr},
        {"asked, yes", AddressBookAuthorizationStatus::NotDetermined, true, true, nullptr},
        {"asked, no", AddressBookAuthorizationStatus::NotDetermined, false, false, nullptr},
        {"restricted", AddressBookAuthorizationStatus::Restricted, true, false, "受家长控制"},
        {"denied", AddressBookAuthorizationStatus::Denied, true, false, "您已拒绝Kovanto使用通讯录"},
    };
    for (const auto& c : cases) {
        // Status and reply are set before open(), since the screen reads the book while it opens.
        AddressBook::shared()->setAuthorizationStatus(c.status);
        AddressBook::shared()->setGrantsWhenAsked(c.grants);
        open();
        until([&] { return screen->isAlreadyLoadedContactList; });
        EXPECT_EQ(!screen->allContactsDict.empty(), c.listed) << c.name;
        if (c.alert) {
            auto alerts = AlertView::visibleAlerts();
            ASSERT_EQ(alerts.size(), 1u) << c.name;
            EXPECT_EQ(alerts[0]->title(), "访问出错");
            EXPECT_NE(alerts[0]->message().find(c.alert), std::string::npos) << c.name;
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        }
        // Without access the screen goes back.
        if (!c.listed) {
            EXPECT_TRUE(until([&] { return navigation->topViewController() != screen; })) << c.name;
        }
        EXPECT_EQ(navigation->topViewController() == screen, c.listed) << c.name;
        // A listed screen stays open, so it is popped here; the refused ones have already gone
        // back.
        if (navigation->topViewController() == screen) navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

// An invitation must go out whatever the link service does: a usable reply gives its url_short,
// the other four cases give the long link.
TEST_F(InviteContacts, TheSmsCarriesTheShortLinkOrElseTheLongOne) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string link;
    };
    // "no bracket" has a valid wrapper but no list inside, and "empty list" has a list without an
    // entry, so both steps of reading the reply are tried as well as a 500 and a dropped
    // connection.
    const Case cases[] = {
        {"good", jsonp(R"(oojhnmfxyvddt806([{"url_short":"http://t.cn/abc","type":0}]))"), "http://t.cn/abc"},
        {"no bracket", jsonp(R"(oojhnmfxyvddt806({"error":"bad"}))"), kLongLink},
        {"empty list", jsonp("oojhnmfxyvddt806([])"), kLongLink},
        {"error", ScriptedAnswer::statusCode(500), kLongLink},
        {"no connection", ScriptedAnswer::drop(), kLongLink},
    };
    open();
    for (const auto& c : cases) {
        server->answerPath(kServicePath, c.answer);
        // Sections run "#", "A", "M", so section 2 starts with Mary and the recipient is her
        // cleaned number.
        auto composer = invite(2);
        ASSERT_TRUE(composer) << c.name;
        EXPECT_EQ(composer->recipients, std::vector<std::string>{"13800001111"}) << c.name;
        EXPECT_EQ(composer->body, "闲置分享手留余香，公益又环保^_^下载安装Kovanto " + c.link +
                                      "，输入邀请码K8Q2还可以赚分享豆兑换iPad mini哦")
            << c.name;
        // Closes the composer so that the next round's invite() cannot pick up this one with its
        // old body.
        composer->cancel();
        driver->settle();
    }
    EXPECT_FALSE(driver->showsText("成功发出邀请"));
    // The last request is that of the dropped connection, recorded although it was never answered.
    const auto sent = server->requests().back();
    EXPECT_EQ(sent.field("url_long"), std::string(kLongLink));
}

// The three outcomes run on one screen, each with its own composer switch set just before the tap.
TEST_F(InviteContacts, SentSaysSoCancelledSaysNothingAndAPhoneWithoutSmsIsTold) {
    server->answerPath(kServicePath, jsonp("oojhnmfxyvddt806([])"));
    open();
    // Section 0 is "#"; its first row will do, as this test does not look at the recipient.
    auto composer = invite(0);
    ASSERT_TRUE(composer);
    screenshot("sms");
    ASSERT_TRUE(composer->send());
    ASSERT_TRUE(until([&] { return driver->showsText("成功发出邀请"); }));
    EXPECT_EQ(MessageComposeViewController::sentMessages().size(), 1u);
    // The success alert must be closed here, or its text would still be showing when the failed
    // sending is checked.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());

    // From here sending fails: the composer has to close all the same, and no success may be
    // reported.
    MessageComposeViewController::setSendsFail(true);
    composer = invite(0);
    ASSERT_TRUE(composer);
    composer->send();
    settle();
    driver->settle();
    EXPECT_FALSE(driver->showsText("成功发出邀请"));
    EXPECT_TRUE(MessageComposeViewController::visibleComposers().empty());

    MessageComposeViewController::setCanSendText(false);
    // invite() is no use here, as it waits for a composer and this phone must not show one; the
    // button is tapped directly and the alert is awaited instead.
    auto cell = std::dynamic_pointer_cast<InviteFriendsCell>(screen->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(driver->tap(*cell->inviteButton()).ok());
    ASSERT_TRUE(until([&] { return driver->showsText("您的设备不支持文字短信功能"); }));
    EXPECT_TRUE(MessageComposeViewController::visibleComposers().empty());
}

}  // namespace
}  // namespace kv::friends_test
