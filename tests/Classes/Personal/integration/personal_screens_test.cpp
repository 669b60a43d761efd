// The personal centre and its deal road against the loopback service: what
// each answer shows, what every failure leaves (its text, the rows kept, the
// loading ended), the request fields, the late answers, and the actions a
// finger takes, with screenshots in the test output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/StackWindow.h"
#include "net/HttpOperation.h"
#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "deal_reminder.h"
#include "letter_fingers.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDate.h"
#include "Foundation/USerDefalut.h"
#include "Home/TemplateModel.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "Items/HomePageTemplateModel.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/InSiteLetter.h"
#include "Personal/MyDealDetailsModle.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/MySupplyTableViewController.h"
#include "Personal/NewHomeViewController.h"
#include "Rewards/AuctionFailTableViewCell.h"
#include "Rewards/ExchangeThingVC.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/TimeZone.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "../../../support/FingerPulls.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Plays the personal centre, the share and application lists and the deal detail against scripted
// answers. The builders turn short arguments into answer bodies, failures() supplies the bad ones,
// and the fixture logs member "10001" in and puts a navigation stack in a window. A test scripts
// its answers, pushes a screen, waits with until() and reads views, models and recorded requests.
// A standing answer serves whatever requests come, while an answerOnce() is used up by the next
// one, so the order of scripting and pulling decides which request gets what. Time is moved by
// hand, which makes toasts and countdowns repeatable.
Value parse(const std::string& json) { return parseJSON(json).value(); }

// One row of the share list with a single applicant. The other texts are derived from the id:
// "2011" gives the title "分享2011" and the applyId "52011". The flag and the state go in as
// strings; the state is "1" unless a test asks for another, such as the "3" of a cancelled share.
Value shareEntry(const std::string& id, const std::string& flag, const std::string& state = "1") {
    return parse(R"({"shareInfo":{"id":")" + id + R"(","title":"分享)" + id +
                 R"(","donationType":"1","shareType":"GOODS"},"applicant":[{"nickName":"阿梅","userId":"10002"}],"state":")" +
                 state + R"(","flag":")" + flag + R"(","applyId":"5)" + id + R"("})");
}

// An empty vector still gives a "shares" key with an empty array, which is a good answer without
// rows and not a broken one.
Value sharesPage(const std::vector<Value>& entries) {
    Value list = Value::array();
    for (const auto& entry : entries) list.append(entry);
    return Value::dictionary({{"shares", list}});
}

// The failures every list request meets: the service refuses, nothing
// listens, the answer does not parse, "res" is no object.
struct Failure {
    const char* name;
    ScriptedAnswer answer;
};
// A finger pulls the list up (the next page) or down (page 1 again) and lets go.
void pullList(TableViewController& list, bool up) {
    // The table is brought to rest first, because a pull starting during an earlier movement would
    // cover another distance than the 80 points meant. The helpers return NaN when the pull could
    // not be made, and this is checked here so that a test does not wait for a request nobody
    // triggered.
    TableView& table = *list.tableView();
    settleScrolling(table);
    const double pulled = up ? pullUp(table, 80) : pullDown(table, 80);
    ASSERT_FALSE(std::isnan(pulled)) << (up ? "pull-up" : "pull-down");
}

// The four answers fail at different depths. The refusal is well formed and brings its own
// message, the dropped one never arrives, the HTML cannot be parsed, and the last parses with flg
// 1 but holds a string where an object is expected.
std::vector<Failure> failures() {
    return {{"refused", ScriptedAnswer::envelope(Value::dictionary(), 5, "服务繁忙")},
            {"dropped", ScriptedAnswer::drop()},
            {"unparsable", ScriptedAnswer::html()},
            {"res not an object", ScriptedAnswer::json(R"({"flg":1,"msg":"","res":"none"})")}};
}

// Joins the service of ApiClientFixture with a window and a navigation stack from StackWindow.
// Each test gets a logged-in member and a manual clock, and pushes the screen it needs.
class PersonalScreens : public test::ApiClientFixture, protected test::StackWindow {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        // From here on run loop time moves when a test advances it or a helper does, so a toast or
        // a tick does not depend on the machine's speed.
        RunLoop::main().useManualClock();
        // A fixed zone eight hours ahead of UTC gives the same date texts on machines in any zone.
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
        // The instance outlives a single test, so it is only created where none exists yet.
        if (!CUserInfoDTO::instance()) CUserInfoDTO::init();
        logIn("10001", "T-10001");
        UserModel::sharedUser()->nickName = std::string("小林");
        showStack();
    }
    // The screens are closed while the service still runs; the base fixture ends after them.
    void TearDown() override {
        closeStack();
        ApiClientFixture::TearDown();
    }
    void push(const std::shared_ptr<ViewController>& screen) {
        navigation->pushViewController(screen, false);
        driver->settle();
    }
    // Settles the window before each look, so the predicate sees views laid out after the latest
    // answer and not the state before it.
    bool until(const std::function<bool()>& predicate) {
        return waitFor([&] {
            driver->settle();
            return predicate();
        });
    }
    // The name becomes part of a file in the test output, so two shots with the same name would
    // overwrite each other.
    void shot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal_" + name + ".png").ok());
    }
    std::size_t requests(int type) const { return server->requestsOfType(type).size(); }

};

// --- The personal centre ------------------------------------------------------------------------

TEST_F(PersonalScreens, TheCentreShowsTheMembersPageAndThenItsBanners) {
    server->answer(ApiType::MemberPage,
                   ScriptedAnswer::envelope(parse(R"({"participateNum":"12","waitStarNum":"1","waitToSendNum":"0",
        "waitShareNum":"2","applyStarNum":"0","userInfo":{"nickName":"小林","stars":"3.5","userType":"PERSON"},
        "relateToUser":{"bean":"128","registerTm":"20240315093000000","inviteCode":"K8Q2"}})")));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(parse(R"({"details":[]})")));
    // A date is put in beforehand, so the nil found below proves that loading the page cleared it
    // and not that it was empty all along.
    USerDefalut::shareInstance()->setShaDateTime(Value("20240101000000000"));
    auto centre = NewHomeViewController::initWithUserModel(UserModel::sharedUser());
    push(centre);
    // The text comes with the member's page and the footer later, so both are waited for before
    // anything is read.
    ASSERT_TRUE(until([&] { return driver->showsText("参与分享 12次") && centre->homeViewTable->tableFooterView(); }));
    EXPECT_TRUE(driver->showsText("3")) << "the share counter is 2 + 0 + 1";
    EXPECT_TRUE(driver->showsText("可以使用的分享豆 128"));
    EXPECT_EQ(CUserInfoDTO::instance()->getInviteCode().stringValue(), "K8Q2");
    EXPECT_TRUE(USerDefalut::shareInstance()->shaDateTime().isNil());
    EXPECT_FALSE(ProgressOverlay::overlayFor(*centre->view()));
    // Its member's page asks for the member himself, then the "PERSON" templates.
    const auto page = server->requestsOfType(ApiType::MemberPage).back();
    EXPECT_EQ(page.field("otherUserId"), std::string("10001"));
    EXPECT_EQ(page.field("pageSize"), std::string(""));
    EXPECT_EQ(server->requestsOfType(ApiType::Templates).back().field("type"), std::string("PERSON"));
    shot("centre_bean_store");

    // Row 1 hands the red dots to my shares: nothing waits to be shipped.
    ASSERT_TRUE(driver->tap("我的分享").ok());
    // The cast inside the wait gives null as long as another screen is on top, so the wait ends
    // only with the list of shares.
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<AllMyShareViewController>(navigation->topViewController()) != nullptr; }));
    auto shares = std::dynamic_pointer_cast<AllMyShareViewController>(navigation->topViewController());
    EXPECT_FALSE(shares->dotOfTab(1)->isHidden());
    // "waitToSendNum" is "0", so this tab has no dot, while the counts above zero keep theirs on
    // the tabs beside it.
    EXPECT_TRUE(shares->dotOfTab(2)->isHidden());
    EXPECT_FALSE(shares->dotOfTab(3)->isHidden());
}

// Looks for the accent colour in the runs of the label's attributed text. With "12" the number has
// a run of its own; with an empty number nothing is left to highlight, and the words still have to
// appear without trouble.
TEST_F(PersonalScreens, OnlyANumberIsHighlightedInTheParticipations) {
    struct Case {
        const char* number;
        const char* shown;
        bool highlighted;
    };
    for (const Case& c : {Case{"12", "参与分享 12次", true}, Case{"", "参与分享 次", false}}) {
        SCOPED_TRACE(c.shown);
        server->answer(ApiType::MemberPage,
                       ScriptedAnswer::envelope(parse(std::string(R"({"participateNum":")") + c.number + R"("})")));
        server->answer(ApiType::Templates, ScriptedAnswer::envelope(parse(R"({"details":[]})")));
        auto centre = NewHomeViewController::initWithUserModel(UserModel::sharedUser());
        push(centre);
        ASSERT_TRUE(until([&] { return driver->showsText(c.shown); }));
        auto label = std::dynamic_pointer_cast<Label>(driver->findByText(c.shown));
        ASSERT_TRUE(label);
        bool accent = false;
        // A run without a colour is skipped first, so the optional is only read where it holds a
        // value.
        for (const auto& run : label->attributedText().runs)
            if (run.color && *run.color == Color::rgb(232, 58, 22)) accent = true;
        EXPECT_EQ(accent, c.highlighted);
        // Each case makes its own centre, and the old one must be off the stack before the next
        // text is searched.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(PersonalScreens, AFailedPageKeepsWhatTheCentreShowed) {
    server->answerOnce(ApiType::MemberPage, ScriptedAnswer::envelope(parse(R"({"participateNum":"4"})")));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(parse(R"({"details":[]})")));
    auto centre = NewHomeViewController::initWithUserModel(UserModel::sharedUser());
    push(centre);
    ASSERT_TRUE(until([&] { return driver->showsText("参与分享 4次"); }));
    for (const auto& failure : failures()) {
        // Only the refused, the dropped and the unparsable answer are tried on this page.
        if (std::string(failure.name) == "res not an object") continue;
        server->answerOnce(ApiType::MemberPage, failure.answer);
        const std::size_t before = requests(ApiType::MemberPage);
        // Makes the same centre ask again without leaving it. The count is taken before, since the
        // missing overlay alone would already satisfy the wait before the request went out.
        centre->viewWillAppear(false);
        ASSERT_TRUE(until([&] { return requests(ApiType::MemberPage) > before && !ProgressOverlay::overlayFor(*centre->view()); }))
            << failure.name;
        settle();
        driver->settle();
        // The 4 came with the first good answer, so seeing it after each failure means that the
        // failure did not clear or redraw the line.
        EXPECT_TRUE(driver->showsText("参与分享 4次")) << failure.name;
    }
}

// Hands the loaded banners to the tap action in the order 1, 0, 2. "DEF" goes first, while the
// centre is still on top and an unwanted push would show at once. The size of 3 also shows that a
// banner with state "OFF" stays in the list, and it still opens its screen when handed over.
TEST_F(PersonalScreens, BannersRouteByTheirType) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(parse(R"({"relateToUser":{"bean":"56"}})")));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(parse(R"({"details":[
        {"busi_type":"SHOP","state":"ON","imageUrl":""},{"busi_type":"DEF","state":"ON"},{"busi_type":"TP","state":"OFF","redirect_param":{"id":7}}]})")));
    auto centre = NewHomeViewController::initWithUserModel(UserModel::sharedUser());
    push(centre);
    ASSERT_TRUE(until([&] { return centre->templates.size() == 3; }));
    EXPECT_TRUE(centre->bannerView);
    centre->handelTemplateTapActionWithTamplateModel(centre->templates[1]);
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), centre) << "DEF goes nowhere";
    centre->handelTemplateTapActionWithTamplateModel(centre->templates[0]);
    ASSERT_TRUE(until([&] { return navigation->topViewController() != centre; }));
    auto shop = std::dynamic_pointer_cast<ExchangeThingVC>(navigation->topViewController());
    ASSERT_TRUE(shop);
    // The balance "56" came with the member's page and not with the banner, so this also checks
    // that the centre kept it.
    EXPECT_EQ(shop->beans(), 56);
    navigation->popViewControllerAnimated(false);
    centre->handelTemplateTapActionWithTamplateModel(centre->templates[2]);
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "TrialprodShareViewController"; }));
}

TEST_F(PersonalScreens, EveryBannerTypeOpensItsScreen) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(parse(R"({"relateToUser":{"bean":"9"}})")));
    server->answer(ApiType::Templates, ScriptedAnswer::envelope(parse(R"({"details":[]})")));
    auto centre = NewHomeViewController::initWithUserModel(UserModel::sharedUser());
    push(centre);
    // The centre's own loading has reached its last request before the first banner is handed
    // over.
    ASSERT_TRUE(until([&] { return requests(ApiType::Templates) == 1; }));
    struct Case {
        const char* type;
        const char* opened;  // empty: nothing is pushed
    };
    // One row for each banner type. The banners are built here and passed straight to the action,
    // so the table does not depend on what the page itself shows; the empty class name stands for
    // a type that must leave the centre on top.
    for (const Case& c : {Case{"SHA", "moreShareDetailViewController"}, Case{"REQ", "ApplyingDetailViewController"},
                          Case{"SUC", "SuccessDonationDetailViewController"}, Case{"DIY", "UserDIYActivityDetailVC"},
                          Case{"COLL", "CampaignDonationsMainVC"}, Case{"LOT", "RunGameViewController"},
                          Case{"TP", "TrialprodShareViewController"}, Case{"SHOP", "ExchangeThingVC"},
                          Case{"DEF", ""}, Case{"SAI", ""}, Case{"NEW", ""}}) {
        SCOPED_TRACE(c.type);
        // A detail screen opened before may have asked the member to log in again.
        logIn("10001", "T-10001");
        auto banner = TemplateModel::allocWithNetDict(
            parse(std::string(R"({"busi_type":")") + c.type + R"(","state":"ON","redirect_param":{"id":77}})"));
        centre->handelTemplateTapActionWithTamplateModel(banner);
        // For a type that opens nothing there is no event to wait for. The screen gets the time to
        // do something wrong before it is checked.
        settle();
        driver->settle();
        if (std::string(c.opened).empty()) {
            EXPECT_EQ(navigation->topViewController(), centre);
            continue;
        }
        ASSERT_TRUE(until([&] { return navigation->topViewController() != centre; }));
        EXPECT_EQ(navigation->topViewController()->className(), c.opened);
        // Pops down to the centre itself, so a screen that pushed another one is gone as well.
        navigation->popToViewController(centre.get(), false);
        driver->settle();
    }
    // A guest: the gated types wait for a login that does not come; the others open.
    UserModel::sharedUser()->setTicket(std::nullopt);
    struct Guest {
        const char* type;
        bool opens;
    };
    for (const Guest& g : {Guest{"SHA", false}, Guest{"REQ", false}, Guest{"LOT", false}, Guest{"TP", true}}) {
        SCOPED_TRACE(std::string("guest ") + g.type);
        centre->handelTemplateTapActionWithTamplateModel(
            TemplateModel::allocWithNetDict(parse(std::string(R"({"busi_type":")") + g.type + R"(","redirect_param":{"id":5}})")));
        settle();
        driver->settle();
        // Both directions are checked by one comparison: "TP" must leave the centre and the gated
        // types must not.
        EXPECT_EQ(navigation->topViewController() != centre, g.opens);
        // A screen presented over the centre would cover the next type's turn, so it is dismissed
        // before going back.
        if (auto presented = centre->presentedViewController()) presented->dismissViewControllerAnimated(false);
        navigation->popToViewController(centre.get(), false);
        driver->settle();
    }
}

// --- My shares ------------------------------------------------------------------------------------

TEST_F(PersonalScreens, AStateTabTellsItsDotAndTheRequestCarriesItsType) {
    // Starts with an empty page on tab 2. The dot of that tab goes, because its list has loaded
    // and holds nothing, while the unopened tab 1 keeps its dot.
    server->answer(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({})));
    auto shares = AllMyShareViewController::initWithSelectController(2);
    push(shares);
    ASSERT_TRUE(until([&] { return requests(ApiType::MyShareRows) == 1 && !shares->listOfTab(2)->isLoading(); }));
    driver->settle();
    // The tab's index is also the type in the request, so opening tab 2 asks for type "2",
    // starting at page 1 with ten rows.
    const auto sent = server->requestsOfType(ApiType::MyShareRows).front();
    EXPECT_EQ(sent.field("type"), std::string("2"));
    EXPECT_EQ(sent.field("sPage"), std::string("1"));
    EXPECT_EQ(sent.field("pageSize"), std::string("10"));
    EXPECT_EQ(sent.field("userId"), std::string("10001"));
    EXPECT_TRUE(shares->dotOfTab(2)->isHidden()) << "an empty list has nothing waiting";
    EXPECT_FALSE(shares->dotOfTab(1)->isHidden()) << "a tab not yet opened keeps its dot";
    auto list = shares->listOfTab(2);
    ASSERT_TRUE(list->noDataImageView);
    EXPECT_FALSE(list->noDataImageView->isHidden());

    // A refresh that brings rows hides the picture and shows the dot again.
    server->answer(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("2011", "2")})));
    pullList(*list, false);
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 1; }));
    EXPECT_TRUE(list->noDataImageView->isHidden());
    EXPECT_FALSE(shares->dotOfTab(2)->isHidden());
    // The payload of this notification is read as a dictionary. A string in its place must be
    // ignored, so the dot stays as the refresh left it.
    NotificationCenter::defaultCenter().post(kAllMyShareWarnNotification, nullptr, Value("not a dictionary"));
    EXPECT_FALSE(shares->dotOfTab(2)->isHidden());
    shot("my_shares_to_ship");
}

// Follows the page number through failures, a success and a return to the screen. sPage holds the
// last page that arrived, starting at 1. Four failed pulls ask for page 2 and leave it at 1, the
// good answer moves it to 2, and the next pull therefore asks for 3.
TEST_F(PersonalScreens, PagesCountOnlyOnceTheyArriveAndAFailureKeepsTheRows) {
    server->answer(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("1", "1"), shareEntry("2", "1")})));
    auto shares = AllMyShareViewController::initWithSelectController(1);
    push(shares);
    auto list = shares->listOfTab(1);
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 2; }));
    for (const auto& failure : failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::MyShareRows, failure.answer);
        // The requests of the earlier rounds stay in the record, so the wait needs a number that
        // grows and not just a request being there.
        const std::size_t before = requests(ApiType::MyShareRows);
        pullList(*list, true);
        ASSERT_TRUE(until([&] { return requests(ApiType::MyShareRows) > before && !list->isLoading(); }));
        EXPECT_EQ(list->dataArr.size(), 2U);
        EXPECT_EQ(list->sPage, 1) << "the failed page is asked again next time";
        EXPECT_EQ(server->requestsOfType(ApiType::MyShareRows).back().field("sPage"), std::string("2"));
        EXPECT_FALSE(Toast::toastsOn(*list->view()).empty()) << "the failure is told";
        // A header or footer still marked as reloading would keep the next pull from asking.
        EXPECT_FALSE(list->pullingDelegate()->isReloading());
        // Two seconds let the toast go, so the next round's check finds its own toast and not this
        // one.
        RunLoop::main().advance(2);
    }
    // Used up by a single request; afterwards the standing answer with two rows serves again.
    server->answerOnce(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("3", "1")})));
    pullList(*list, true);
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 3; }));
    EXPECT_EQ(list->sPage, 2);
    // Coming back on screen keeps the page: the next pull-up asks for page 3.
    push(std::make_shared<ViewController>());
    navigation->popViewControllerAnimated(false);
    driver->settle();
    ASSERT_TRUE(until([&] { return !list->isLoading(); }));
    pullList(*list, true);
    ASSERT_TRUE(until([&] { return !list->isLoading(); }));
    EXPECT_EQ(server->requestsOfType(ApiType::MyShareRows).back().field("sPage"), std::string("3"));
}

// Sets up a race with a fixed order: a page-2 request is held at the service, a refresh overtakes
// it, and the held answer is let go last. The list must stay as the refresh left it.
TEST_F(PersonalScreens, AnAnswerThatArrivesAfterARefreshIsDropped) {
    server->answer(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("1", "1")})));
    auto shares = AllMyShareViewController::initWithSelectController(1);
    push(shares);
    auto list = shares->listOfTab(1);
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 1; }));
    auto late = std::make_shared<test::AnswerGate>();
    // The gate holds this answer back after the request has taken it, which lets the test decide
    // when it arrives.
    server->answerOnce(ApiType::MyShareRows,
                       ScriptedAnswer::envelope(sharesPage({shareEntry("old", "1")})).heldBy(late));
    ASSERT_TRUE(test::pullList(*driver, *list->tableView(), true));
    // The page-2 request takes the late answer before the refresh is sent.
    ASSERT_TRUE(until([&] { return late->held() == 1; }));
    // Scripted only after the held answer has been taken, so it goes to the refresh and not to the
    // page-2 request.
    server->answerOnce(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("new", "1")})));
    // While the page is out the member picks the share's receiver; the pick, once confirmed, reloads the list.
    server->answer(ApiType::Applicants,
                   ScriptedAnswer::envelope(parse(R"({"requestList":[{"nick_name":"阿梅","userId":"u4001",
                       "story":"准备考研","shaReason":"送给认真的人","state":"1","requestId":"4001"}]})")));
    server->answer(ApiType::ConfirmPickedApplicant, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("挑选申请人").ok());
    std::shared_ptr<MoreDonationUserListVC> applicants;
    // The variable is set again on each look and is null while another screen is on top. The cell
    // is asked for last, after the list has finished reloading.
    ASSERT_TRUE(until([&] {
        applicants = std::dynamic_pointer_cast<MoreDonationUserListVC>(navigation->topViewController());
        return applicants && !applicants->reloading && applicants->cellAt(0);
    }));
    ASSERT_TRUE(driver->tap(*applicants->cellAt(0)->rightArrow()).ok());
    // The row slides on the run loop's clock, which a settle does not move for
    // it: the clock goes past the slide here, not by another animation's luck.
    driver->advance(0.5);
    // 320 points is the width of one page in the row, so the slide has ended and the button
    // beneath the finger no longer moves.
    ASSERT_TRUE(until([&] { return applicants->cellAt(0)->pager()->contentOffset().x == 320; }));
    ASSERT_TRUE(driver->tap("分享给ta").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("跳过").ok());
    // Size and id are both needed: the list already had one row before the refresh, so the size
    // alone would be true at once.
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 1 && list->dataArr[0]->shareID == "new"; }));
    EXPECT_EQ(requests(ApiType::ConfirmPickedApplicant), 1U);
    late->open();
    // Nothing visible should follow the released answer, so time is given to it here instead of
    // waiting for an event. If it were appended, the list would have two rows.
    settle();
    driver->settle();
    ASSERT_EQ(list->dataArr.size(), 1U);
    EXPECT_EQ(list->dataArr[0]->shareID, "new");
}

// The prompt is opened for row 1, which is share "8". The reload then puts "8" in row 0 and "7" in
// row 1. A deletion by row number would now send "7"; the request has to carry "8", and "7" is
// what remains.
TEST_F(PersonalScreens, DeletingACancelledShareRemovesThatRecordEvenAfterAReload) {
    server->answer(ApiType::MyShareRows,
                   ScriptedAnswer::envelope(sharesPage({shareEntry("7", "0", "3"), shareEntry("8", "0", "3")})));
    server->answer(ApiType::DeleteMyShare, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
    auto shares = AllMyShareViewController::initWithSelectController(0);
    push(shares);
    auto list = std::dynamic_pointer_cast<MyShareTableViewController>(shares->listOfTab(0));
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 2; }));
    // The cancelled share's row offers its own 删除 button.
    auto row = std::dynamic_pointer_cast<AuctionFailTableViewCell>(list->tableView()->cellForRow(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->deleteButton).ok());
    ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
    // The list reloads in a new order while the prompt is open.
    server->answer(ApiType::MyShareRows,
                   ScriptedAnswer::envelope(sharesPage({shareEntry("8", "0", "3"), shareEntry("7", "0", "3")})));
    // No finger reaches the list under the prompt: the reload comes from elsewhere.
    ASSERT_FALSE(test::pullList(*driver, *list->tableView(), false));
    list->refreshData();
    ASSERT_TRUE(until([&] { return !list->isLoading(); }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // Waits for the request and for the row to go, since the row may only leave the list once the
    // service has answered.
    ASSERT_TRUE(until([&] { return requests(ApiType::DeleteMyShare) == 1 && list->dataArr.size() == 1; }));
    const auto sent = server->requestsOfType(ApiType::DeleteMyShare).front();
    EXPECT_EQ(sent.field("donationId"), std::string("8"));
    EXPECT_EQ(sent.field("type"), std::string("SHA"));
    EXPECT_EQ(list->dataArr[0]->shareID, "7");
}

// The same way to the prompt as in the deletion, but with the other button. Time passes before the
// count is read, because a request sent by mistake would need it to be recorded.
TEST_F(PersonalScreens, CancellingTheDeletionSendsNothing) {
    server->answer(ApiType::MyShareRows, ScriptedAnswer::envelope(sharesPage({shareEntry("7", "0", "3")})));
    auto shares = AllMyShareViewController::initWithSelectController(0);
    push(shares);
    auto list = std::dynamic_pointer_cast<MyShareTableViewController>(shares->listOfTab(0));
    ASSERT_TRUE(until([&] { return list->dataArr.size() == 1; }));
    auto row = std::dynamic_pointer_cast<AuctionFailTableViewCell>(list->tableView()->cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->deleteButton).ok());
    ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    settle();
    EXPECT_EQ(requests(ApiType::DeleteMyShare), 0U);
    EXPECT_EQ(list->dataArr.size(), 1U);
}

// --- My applications and the letter ---------------------------------------------------------------

TEST_F(PersonalScreens, ALetterToTheSharerAndARefusedOneOfferedAgain) {
    server->answer(ApiType::MyApplicationRows, ScriptedAnswer::envelope(parse(R"({"shares":[
        {"shareInfo":{"id":"2005","title":"便携咖啡杯"},"donator":{"nickName":"老李","userId":"10005"},"state":"1","flag":"1"}]})")));
    auto applications = MySupplyTableViewController::initWithStyle(TableViewStyle::Plain);
    push(applications);
    ASSERT_TRUE(until([&] { return driver->showsText("联系分享人"); }));
    // Counts how often the letter count is asked to refresh: not at all after the refusal and once
    // after the success. The blocks refer to these local counters, so the observer is removed at
    // the end of the test; that one call covers both names.
    std::size_t reloads = 0;
    NotificationCenter::defaultCenter().addObserver(this, kRefreshLetterCountNotification,
                                                    [&](const Notification&) { ++reloads; });
    std::size_t logouts = 0;
    NotificationCenter::defaultCenter().addObserver(this, "UserLoginingOutKey", [&](const Notification&) { ++logouts; });

    // Only the first letter is refused; the second one gets the service's usual answer.
    server->answerOnce(ApiType::SendLetter, ScriptedAnswer::envelope(Value::dictionary(), 9, "对方拒收站内信"));
    ASSERT_TRUE(driver->tap("联系分享人").ok());
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "发送给：老李"; }));
    ASSERT_TRUE(driving::typeInto(*driver, *driving::topAlert()->textFieldAtIndex(0), "什么时候寄出？").ok());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "对方拒收站内信"; }));
    // The first request is kept as the refused one. Its recipient is the sharer's id and its title
    // the stock one, although the member typed only the content.
    const auto first = server->requestsOfType(ApiType::SendLetter).front();
    EXPECT_EQ(first.field("toUser"), std::string("10005"));
    EXPECT_EQ(first.field("title"), std::string("无主题"));
    EXPECT_EQ(reloads, 0U);
    // The text comes back in the prompt to try again.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "重新发送").ok());
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "发送给：老李"; }));
    // The retry prompt is filled with the refused text, and it is sent below without typing, so
    // the content in the second request proves the text was really carried over.
    EXPECT_EQ(driving::topAlert()->textFieldAtIndex(0)->text(), "什么时候寄出？");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "发送成功"; }));
    EXPECT_EQ(server->requestsOfType(ApiType::SendLetter).back().field("content"), std::string("什么时候寄出？"));
    EXPECT_EQ(reloads, 1U);
    EXPECT_EQ(logouts, 0U) << "a letter is no change of login";
    NotificationCenter::defaultCenter().removeObserver(this);
}

// --- The deal detail ---------------------------------------------------------------------------------

Value applicantDeal(const std::string& extra) {
    return parse(R"({"shareInfo":{"id":"2001","title":"九成新儿童自行车","shareType":"GOODS","donationType":"1","createTm":"20240101120000000"},
        "donator":{"nickName":"阿梅","stars":"4.5","userId":"10002"},"applicants":[],"applyNum":"4","commentNum":"2",
        "state":"1","waybills":"","applyState":"2","isOrder":"0")" + extra + "}");
}

// The letters of the deal road under a nervous finger: to the sharer from my
// applications and from the deal detail, and to an applicant from the detail.
TEST_F(PersonalScreens, ALetterGoesOnceFromEachPlaceOfTheDealRoad) {
    server->answer(ApiType::MyApplicationRows, ScriptedAnswer::envelope(parse(R"({"shares":[
        {"shareInfo":{"id":"2005","title":"便携咖啡杯"},"donator":{"nickName":"老李","userId":"10005"},"state":"1","flag":"1"}]})")));
    // Makes and pushes a new screen on each call, so that every round starts from a freshly loaded
    // list.
    const auto openApplications = [&] {
        push(MySupplyTableViewController::initWithStyle(TableViewStyle::Plain));
        ASSERT_TRUE(driver->tap("联系分享人").ok());
    };
    // The answer is scripted before the push, because the two deals of this test share one request
    // type and the screen loads as it appears.
    const auto openDeal = [&](const Value& deal, const char* contact) {
        server->answer(ApiType::DealDetail, ScriptedAnswer::envelope(deal));
        auto detail = MyDealDetailsViewController::init();
        detail->shareID = "2001";
        push(detail);
        ASSERT_TRUE(driver->tap(contact).ok());
    };
    // Here the donator is the logged-in "10001", so the detail shows the sharer's side and offers
    // a letter to the applicant "10004".
    const Value sharerDeal = parse(R"({"shareInfo":{"id":"2001","title":"九成新儿童自行车","shareType":"GOODS","donationType":"1",
        "createTm":"20240101120000000"},"donator":{"nickName":"小林","stars":"4.5","userId":"10001"},
        "applicants":[{"nickName":"小周","userId":"10004","stars":"4","reason":"孩子上学用","expressInfo":{"name":"小周"}}],
        "applyNum":"4","commentNum":"2","state":"2","waybills":"","isOrder":"0"})");
    const auto back = [&] {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    };
    // Each place gives the way in, the way back, the name in the prompt, the expected recipient
    // id, the title and the words of success. The steps call the helpers above by reference, which
    // is fine as long as the places are used within this test.
    const test::LetterPlace places[] = {
        {"my applications", openApplications, back, "老李", "10005", "无主题", "发送成功"},
        {"the deal, to the sharer", [&] { openDeal(applicantDeal(""), "联系分享者"); }, back, "阿梅", "10002", "无主题",
         "发送成功"},
        {"the deal, to an applicant", [&] { openDeal(sharerDeal, "联系申请者"); }, back, "小周", "10004", "无主题",
         "发送成功"},
    };
    test::LetterFinger finger(*driver, *server);
    for (const auto& place : places) {
        finger.checkEveryWay(place);
        // A failed ASSERT ends only the function it stands in, so the loop asks for it and stops
        // instead of going on with a broken screen.
        if (HasFatalFailure()) return;
    }
    // As a member sees the prompt on the deal road.
    auto prompt = finger.openPrompt(places[0]);
    ASSERT_TRUE(prompt);
    finger.typeLetter(*prompt, "什么时候寄出？");
    shot("letter_prompt");
}

TEST_F(PersonalScreens, TheReminderGoesOnceADay) {
    // The service says that nobody has reminded yet, so the refusal of the second tap must come
    // from what the first one changed.
    server->answer(ApiType::DealDetail, ScriptedAnswer::envelope(applicantDeal(R"(,"hasReminded":"false")")));
    auto detail = MyDealDetailsViewController::init();
    detail->shareID = "2001";
    push(detail);
    ASSERT_TRUE(until([&] { return detail->remindButton != nullptr; }));
    EXPECT_EQ(server->requestsOfType(ApiType::DealDetail).front().field("id"), std::string("2001"));
    shot("deal_applicant");
    // The button can exist before the table is on the page, and scrolling needs the table.
    ASSERT_TRUE(until([&] { return detail->myDealDetailsTableView != nullptr; }));
    ASSERT_TRUE(test::scrollToReminder(*driver, *detail));
    ASSERT_TRUE(driver->tap(*detail->remindButton).ok());
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "提醒发货成功"; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    // The alert gets a second to leave, as it would take the next tap.
    RunLoop::main().advance(1);
    ASSERT_TRUE(driver->tap("提醒发货").ok());
    // The message comes without asking the service: the count below stays at 1 after two taps.
    ASSERT_TRUE(until([] { return driving::topAlert() && driving::topAlert()->message() == "您今天已经提醒发货了"; }));
    EXPECT_EQ(requests(ApiType::RemindToShip), 1U);
    EXPECT_EQ(server->requestsOfType(ApiType::RemindToShip).front().field("id"), std::string("2001"));
}

TEST_F(PersonalScreens, ALoadThatFailsTellsItAndShowsNothing) {
    server->answer(ApiType::DealDetail, ScriptedAnswer::drop());
    auto detail = MyDealDetailsViewController::init();
    detail->shareID = "2001";
    push(detail);
    // The request alone says only that the page asked. The missing overlay adds that the failure
    // has been handled and the loading ended.
    ASSERT_TRUE(until([&] { return requests(ApiType::DealDetail) == 1 && !ProgressOverlay::overlayFor(*detail->view()); }));
    // The table is made from a loaded deal, so its absence shows that no half-filled page was put
    // up.
    EXPECT_FALSE(detail->myDealDetailsTableView);
    EXPECT_FALSE(Toast::toastsOn(*detail->view()).empty());
}

// The user id is removed altogether, so there is nobody to ask for. The callback still has to
// come, exactly once and with false, because a caller waiting for it would otherwise never finish.
TEST_F(PersonalScreens, WithoutAMemberTheDealRequestCompletesRefused) {
    logIn("", "");
    UserModel::sharedUser()->setUserId(std::nullopt);
    int calls = 0;
    // Starts as true, so that false can only come from the callback.
    bool success = true;
    MyDealDetailsModle::requestMyDealDetailsListData(
        [&](const MyDealDetailsModle::Records&, bool ok) {
            ++calls;
            success = ok;
        },
        Value::dictionary());
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(requests(ApiType::DealDetail), 0U);
}

// The auction ends 90.5 seconds after the start and the clock is moved by hand. The count runs,
// stops while another screen covers the deal, and goes on with the right time when the deal shows
// again. The ten seconds spent covered and the 81 afterwards make 91, which is past the end.
TEST_F(PersonalScreens, TheAuctionCountdownGoesOnAfterTheShareDetail) {
    const Date start = now();
    const std::string end = ShareDate::detailTimeStringFromDate(start.addingSeconds(90.5));
    server->answer(ApiType::DealDetail, ScriptedAnswer::envelope(parse(R"({"shareInfo":{"id":"2013","title":"相机","shareType":"GOODS","donationType":"9"},
        "donator":{"nickName":"小林","userId":"10001"},"applicants":[],"state":"1","auctionEndTime":")" + end + R"("})")));
    auto detail = MyDealDetailsViewController::init();
    detail->shareID = "2013";
    push(detail);
    // The line shows the time left now, give or take the two seconds a tick and the loopback take.
    auto current = [&] {
        const std::string text = detail->descriptionLabel->text();
        // An end shifted by some seconds gives the text as it was that many seconds ago. With 1.0,
        // a label one tick behind still matches; -1.0 allows it to be one second ahead. A
        // countdown without text is skipped.
        for (double late : {-1.0, 0.0, 1.0, 2.0}) {
            const std::string then = ShareDate::detailTimeStringFromDate(start.addingSeconds(90.5 + late));
            const std::optional<std::string> left = ShareDate::auctionCountdownText(Value(then));
            if (left && text == *left + "后竞拍结束") return true;
        }
        return false;
    };
    ASSERT_TRUE(until([&] { return detail->isCounting(); }));
    EXPECT_TRUE(current()) << detail->descriptionLabel->text();
    detail->donationDetailPush();
    driver->settle();
    EXPECT_FALSE(detail->isCounting());
    // The text at the moment of covering is kept, to show below that the label was brought up to
    // date and did not just resume from where it stood.
    const std::string covered = detail->descriptionLabel->text();
    // Ten seconds go by while the count is stopped. Counting down from the old text would be ten
    // seconds off, which is outside the range accepted above.
    RunLoop::main().advance(10);
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_TRUE(detail->isCounting()) << "the count-down resumes when the deal shows again";
    EXPECT_NE(detail->descriptionLabel->text(), covered);
    EXPECT_TRUE(current()) << detail->descriptionLabel->text();
    RunLoop::main().advance(81);
    // Once the end has passed the text changes to the closing words and the counting stops, so no
    // further ticks are spent on a finished auction.
    EXPECT_EQ(detail->descriptionLabel->text(), "该物品已经结束竞拍");
    EXPECT_FALSE(detail->isCounting());
}

}  // namespace
}  // namespace kv
