// A member's lists by state against the loopback service: what each list
// and tab asks, a late answer of a tab left behind, a deletion that lands
// after a reload, failures, which rows delete or open a sheet or a detail,
// the edit button per tab, and the application row's texts and height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../Comments/integration/loopback_support.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Home/ChannelPlateListModel.h"
#include "Items/ApplyingModel.h"
#include "Personal/MyHomeListViewController.h"
#include "Personal/UserHomeTableViewCells.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// One row of the shares answer. The type argument fills donationType, while shareType stays
// "GOODS", so the cases that vary a share's kind vary donationType alone.
Value shareEntry(const std::string& id, const std::string& state, const std::string& type = "1",
                 const std::string& reason = "") {
    return Value::dictionary({{"shareInfo", Value::dictionary({{"id", id}, {"title", "分享" + id}, {"state", state},
                                                                {"donationType", type}, {"shareType", "GOODS"},
                                                                {"approvaReason", reason}})},
                              {"donatorInfo", Value::dictionary({{"nickName", "小林"}, {"userId", "10001"}})},
                              {"auctionEndTime", ""}});
}

// The shares answer is a dictionary with its rows under channelShares. The applications answer is
// a bare array, which is why those tests pass Value::array directly.
Value sharesPage(const Array& entries) {
    return Value::dictionary({{"hotCondition", "10"}, {"channelShares", Value(entries)}});
}

Value application(const std::string& id, const std::string& state, const std::string& type = "1") {
    return Value::dictionary({{"donationId", id}, {"title", "申请" + id}, {"applyState", state}, {"donationType", type},
                              {"reason", "想要"}, {"createTm", "20241203120000000"}});
}

// Holds one screen at a time and drives it as a finger would. The helpers assert inside
// themselves, so a failed assertion ends the helper and is recorded against the running test.
class StateListTest : public comments_test::LoopbackFixture {
  protected:
    // The screen's reference goes first, so the fixture no longer holds the controller when the
    // base class tears its own part down.
    void TearDown() override {
        screen.reset();
        LoopbackFixture::TearDown();
    }
    // Anything other than kShares counts as the applications list; the tests here use just these
    // two.
    int type(long list) const { return list == MyHomeListViewController::kShares ? ApiType::MemberChannelShares : ApiType::MyApplications; }
    // Pushes a fresh screen and returns once its first page has been asked for and has finished
    // loading. An empty member leaves the user model unset, which gives the signed-in member's own
    // list; an id makes it that member's list. The list and the user are set before the push, so
    // the first request already carries them.
    void open(long list, const std::string& member = "") {
        screen = std::make_shared<MyHomeListViewController>();
        screen->setCurrentViewType(list);
        if (!member.empty()) {
            auto user = std::make_shared<UserModel>();
            user->setUserId(member);
            screen->setUserModel(user);
        }
        push(screen);
        // Both halves are needed: before the request goes out isLoading may still be false, and
        // once it is out the rows have yet to land.
        ASSERT_TRUE(until([&] { return !api.requestsOfType(type(list)).empty() && !screen->isLoading(); }));
    }
    // A finger pulls the list up (the next page) or down (page 1 again) and lets go.
    void pull(bool up) {
        TableView& table = *screen->myHomeListTableView;
        // A list still moving from an earlier pull would shift under the finger, so it comes to
        // rest first.
        settleScrolling(table);
        // The helpers answer NaN when the pull could not be made. The deletion test relies on the
        // same sign to show that the overlay blocks touches.
        const double pulled = up ? pullUp(table, 80) : pullDown(table, 80);
        ASSERT_FALSE(std::isnan(pulled)) << (up ? "pull-up" : "pull-down");
    }
    // Taps the tab of that title as a finger would, scrolling the strip to it first.
    void tapTab(const std::string& title) {
        std::shared_ptr<Button> tab;
        for (const auto& subview : screen->stateScrollView->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(subview); button && button->currentTitle() == title) tab = button;
        ASSERT_TRUE(tab) << title;
        // A tab out of sight is brought in by a stroke across the strip, as a finger does.
        const Rect shown = screen->stateScrollView->bounds();
        // The tab's frame is measured against the strip's visible bounds: a right edge beyond them
        // calls for a stroke to the left, a left edge before them for one to the right. A tab
        // fully in sight gets no stroke.
        if (tab->frame().maxX() > shown.maxX()) {
            ASSERT_TRUE(driver->swipe(*screen->stateScrollView, SwipeDirection::Left).ok()) << title;
        } else if (tab->frame().minX() < shown.minX()) {
            ASSERT_TRUE(driver->swipe(*screen->stateScrollView, SwipeDirection::Right).ok()) << title;
        }
        driver->settle();
        // The stroke ends past the strip's edge; the finger taps once the strip
        // has sprung back, else the tap catches it and where it rests at the
        // shot depends on how soon the list's answer came.
        ASSERT_TRUE(settleScrolling(*screen->stateScrollView)) << title;
        ASSERT_TRUE(driver->tap(*tab).ok()) << title;
        driver->settle();
    }
    void listShot(const std::string& name) {
        // Creating directories that already exist is not an error, so repeated runs can write to
        // the same place.
        std::filesystem::create_directories(test::outputDirectory() + "/personal");
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal/" + name + ".png").ok());
    }

    // Set by open, or by a test that pushes the screen itself when it must not wait for loading to
    // end. The waiting lambdas read it through the fixture.
    std::shared_ptr<MyHomeListViewController> screen;
};

// Both lists answer empty throughout, so each case looks at the request sent and at the empty-list
// label. The two lists name another member differently: shares put his id in userId, while
// applications keep the signed-in 10001 there and add his id as otherUserId. Page sizes differ
// too, 10 for shares and 20 for applications.
TEST_F(StateListTest, EachListAndTabAsksItsOwnFields) {
    api.answer(ApiType::MemberChannelShares, ScriptedAnswer::envelope(sharesPage({})));
    api.answer(ApiType::MyApplications, ScriptedAnswer::envelope(Value::array()));
    struct Case {
        const char* name;
        long list;
        const char* member;
        const char* tab;  // empty: the first tab
        const char* title;
        const char* state;
        const char* userId;
        // nullopt stands for a request without the field, which is not the same as one that sends
        // it empty.
        std::optional<std::string> otherUserId;
        const char* pageSize;
    };
    for (const Case& c :
         {Case{"own shares", 0, "", "", "我的分享", "1", "10001", std::nullopt, "10"},
          Case{"own shares in review", 0, "", "审核中", "我的分享", "0", "10001", std::nullopt, "10"},
          Case{"his shares", 0, "10002", "", "TA的分享", "1", "10002", std::nullopt, "10"},
          Case{"his refused shares", 0, "10002", "审核未通过", "TA的分享", "4", "10002", std::nullopt, "10"},
          Case{"own applications", 2, "", "", "我的申请", "1", "10001", std::nullopt, "20"},
          Case{"own applications to complete", 2, "", "资料待完善", "我的申请", "4", "10001", std::nullopt, "20"},
          Case{"his applications", 2, "10002", "", "TA的申请", "1", "10001", std::string("10002"), "20"}}) {
        SCOPED_TRACE(c.name);
        // Without this the requests of the previous case would satisfy the wait in open, and the
        // count of 2 after a tab tap would be wrong.
        api.clearRecords();
        open(c.list, c.member);
        if (*c.tab) {
            tapTab(c.tab);
            // The first request comes from opening the screen, the second from the tab. The checks
            // below read the last one, so a case without a tab checks the opening request.
            ASSERT_TRUE(until([&] { return api.requestsOfType(type(c.list)).size() == 2 && !screen->isLoading(); }));
        }
        const auto sent = api.requestsOfType(type(c.list)).back();
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(sent.field("state"), c.state);
        EXPECT_EQ(sent.field("sPage"), "1");
        EXPECT_EQ(sent.field("pageSize"), c.pageSize);
        EXPECT_EQ(sent.field("userId"), c.userId);
        EXPECT_EQ(sent.field("otherUserId"), c.otherUserId);
        EXPECT_TRUE(screen->isDataLbl && !screen->isDataLbl->isHidden()) << "an empty tab says so";
        // Back to the root, so the next case pushes its screen onto the same starting stack.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// Each page is answered with the same single row, so the row count tells how pages are joined: 1,
// then 2, then 3 after two pull-ups, and 1 again after the pull-down. It also shows that a page
// far shorter than the page size does not stop the next one being asked for, and that rows with
// equal ids are not merged.
TEST_F(StateListTest, PagesAdvanceAndAPullDownReplaces) {
    api.answer(ApiType::MyApplications, ScriptedAnswer::envelope(Value::array({application("1", "1")})));
    open(MyHomeListViewController::kApplications);
    pull(true);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MyApplications).size() == 2 && !screen->isLoading(); }));
    pull(true);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MyApplications).size() == 3 && !screen->isLoading(); }));
    EXPECT_EQ(api.requestsOfType(ApiType::MyApplications)[1].field("sPage"), "2");
    EXPECT_EQ(api.requestsOfType(ApiType::MyApplications)[2].field("sPage"), "3");
    EXPECT_EQ(screen->applications.size(), 3u);
    pull(false);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MyApplications).size() == 4 && !screen->isLoading(); }));
    EXPECT_EQ(api.requestsOfType(ApiType::MyApplications)[3].field("sPage"), "1");
    EXPECT_EQ(screen->applications.size(), 1u);
}

TEST_F(StateListTest, ALateAnswerOfATabLeftIsDropped) {
    // The first tab's answer waits behind a gate until the second tab's has landed.
    auto late = std::make_shared<test::AnswerGate>();
    // One-time answers are handed out in the order they were queued: the held one with share "1"
    // goes to the first request, the one with share "2" to the second.
    api.answerOnce(ApiType::MemberChannelShares, ScriptedAnswer::envelope(sharesPage({shareEntry("1", "1")})).heldBy(late));
    api.answerOnce(ApiType::MemberChannelShares, ScriptedAnswer::envelope(sharesPage({shareEntry("2", "0")})));
    // Pushed by hand, because open waits for loading to end and the held answer would keep it
    // waiting.
    screen = std::make_shared<MyHomeListViewController>();
    push(screen);
    // The first tab's request takes the late answer before the second is sent.
    ASSERT_TRUE(until([&] { return late->held() == 1; }));
    // The overlay of the first page is still up: the tab changes as a tap would change it.
    screen->allButtonClicked(0);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MemberChannelShares).size() == 2; }));
    // The second tab's answer must land before the gate opens; the other way round, the late
    // answer would not be late.
    ASSERT_TRUE(test::waitForAnswers(api));
    late->open();
    ASSERT_TRUE(test::waitForAnswers(api));
    // The dropped answer must not leave the screen loading, nor put share "1" in place of share
    // "2".
    EXPECT_FALSE(screen->isLoading());
    ASSERT_EQ(screen->shares.size(), 1u);
    EXPECT_EQ(screen->shares[0]->row->shareId, "2");
}

// A deletion has to remember the share's id and not its row. Share "22" is at row 1 when its
// deletion is asked for; after the reload the order is "22", "21", so removing row 1 would take
// away "21". The test expects "21" to be the one that stays.
TEST_F(StateListTest, ADeletionAfterAReloadTakesTheShareAskedFor) {
    api.answer(ApiType::MemberChannelShares,
               ScriptedAnswer::envelope(sharesPage({shareEntry("21", "2"), shareEntry("22", "2")})));
    open(MyHomeListViewController::kShares);
    tapTab("已结束");
    ASSERT_TRUE(until([&] { return screen->shares.size() == 2 && !screen->isLoading(); }));
    auto deletion = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::DeleteMyShare, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功").heldBy(deletion));
    // The member swipes the row of "22" and taps its 删除.
    auto row = screen->myHomeListTableView->cellForRow(IndexPath::forRow(1, 0));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->swipe(*row, SwipeDirection::Left).ok());
    ASSERT_TRUE(driver->tap("删除").ok());
    // The deletion request has reached the service and its answer is held, so the reload below
    // falls between the two.
    ASSERT_TRUE(until([&] { return deletion->held() == 1; }));
    // Meanwhile the list reloads with the rows the other way round.
    api.answer(ApiType::MemberChannelShares,
               ScriptedAnswer::envelope(sharesPage({shareEntry("22", "2"), shareEntry("21", "2")})));
    // The deletion's overlay keeps every finger off the list: the reload comes from elsewhere.
    EXPECT_TRUE(std::isnan(pullDown(*screen->myHomeListTableView, 80)));
    screen->refreshData();
    // The size is 2 both before and after the reload, so the first row's id is what tells that the
    // new order has arrived.
    ASSERT_TRUE(until([&] { return screen->shares.size() == 2 && screen->shares[0]->row->shareId == "22"; }));
    deletion->open();
    ASSERT_TRUE(until([&] { return screen->shares.size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::DeleteMyShare)[0].field("donationId"), "22");
    // Shares are deleted as "SHA" and applications as "APP", through the same request with the id
    // in donationId.
    EXPECT_EQ(api.requestsOfType(ApiType::DeleteMyShare)[0].field("type"), "SHA");
    EXPECT_EQ(screen->shares[0]->row->shareId, "21");
}

// Page 1 succeeds and page 2 fails in three ways: refused by the service with its own message,
// connection dropped, and a body that does not parse. In each the first page's row stays, the
// overlay goes and an alert with some text appears.
TEST_F(StateListTest, AFailedPageKeepsTheRowsEndsLoadingAndItsButtonLeaves) {
    struct Failure {
        const char* name;
        ScriptedAnswer answer;
        const char* text;  // empty: any text
    };
    for (const Failure& f : {Failure{"refused", ScriptedAnswer::envelope(Value::dictionary(), 5, "服务繁忙"), "服务繁忙"},
                             Failure{"dropped", ScriptedAnswer::drop(), ""},
                             Failure{"unparsable", ScriptedAnswer::html(), ""}}) {
        SCOPED_TRACE(f.name);
        api.clearRecords();
        api.answer(ApiType::MyApplications, ScriptedAnswer::envelope(Value::array({application("1", "1")})));
        open(MyHomeListViewController::kApplications);
        // The one-time answer goes ahead of the standing one, so just the next request, page 2,
        // fails.
        api.answerOnce(ApiType::MyApplications, f.answer);
        pull(true);
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::MyApplications).size() == 2 && !screen->isLoading(); }));
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        if (*f.text) {
            EXPECT_EQ(driving::topAlert()->message(), f.text);
        }
        EXPECT_FALSE(driving::topAlert()->message().empty());
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        EXPECT_EQ(screen->applications.size(), 1u);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        // The alert's button does more than close the alert: it also takes the member off this
        // screen, back to home.
        ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
    }
}

// Own shares that are ended, cancelled or refused can be deleted; running ones and another
// member's cannot. The sheet comes up for own ended and refused shares, except that an ended one
// of kind "4" goes to its own detail screen.
TEST_F(StateListTest, WhichRowsDeleteShowTheSheetOrOpenTheDetail) {
    struct Case {
        const char* name;
        const char* member;
        const char* state;
        const char* kind;
        bool deletable;
        const char* opens;  // empty: the row sheet
    };
    for (const Case& c : {Case{"own ended", "", "2", "1", true, ""},
                          Case{"own cancelled", "", "3", "1", true, "moreShareDetailViewController"},
                          Case{"own refused", "", "4", "1", true, ""},
                          Case{"own running", "", "1", "1", false, "moreShareDetailViewController"},
                          Case{"his ended", "10002", "2", "1", false, "moreShareDetailViewController"},
                          Case{"an answer to a request", "", "2", "4", true, "RequestDonationSDetailVC"},
                          Case{"a refused answer to a request", "", "4", "4", true, ""}}) {
        SCOPED_TRACE(c.name);
        // The screen stays on its first tab while the answer carries rows in other states, so what
        // a row allows is seen to follow the row's own state and not the tab.
        api.answer(ApiType::MemberChannelShares, ScriptedAnswer::envelope(sharesPage({shareEntry("5", c.state, c.kind)})));
        open(MyHomeListViewController::kShares, c.member);
        ASSERT_EQ(screen->shares.size(), 1u);
        EXPECT_EQ(screen->canDeleteRow(0), c.deletable);
        screen->selectRow(0);
        driver->settle();
        if (*c.opens) {
            EXPECT_EQ(navigation->topViewController()->className(), c.opens);
        } else {
            EXPECT_EQ(navigation->topViewController(), screen);
            // From the sheet the detail is the same screen for both kinds tried, so the refused
            // share of kind "4" does not go to RequestDonationSDetailVC.
            ASSERT_TRUE(driving::pressSheetButton(*driver, "转到详情页面").ok());
            driver->settle();
            EXPECT_EQ(navigation->topViewController()->className(), "moreShareDetailViewController");
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// For state "1" the kind picks the screen, "8" going to SellShareVC. States "2" and "3" bring up
// the sheet, while "4" opens the detail directly, unlike a share in state "4".
TEST_F(StateListTest, ApplicationsOpenByKindAndDecidedOnesOfferTheSheet) {
    struct Case {
        const char* state;
        const char* kind;
        const char* opens;  // empty: the row sheet
    };
    for (const Case& c : {Case{"1", "9", "moreShareDetailViewController"}, Case{"1", "8", "SellShareVC"},
                          Case{"2", "1", ""}, Case{"3", "1", ""}, Case{"4", "1", "moreShareDetailViewController"}}) {
        SCOPED_TRACE(std::string(c.state) + "/" + c.kind);
        api.answer(ApiType::MyApplications, ScriptedAnswer::envelope(Value::array({application("7", c.state, c.kind)})));
        open(MyHomeListViewController::kApplications);
        screen->selectRow(0);
        driver->settle();
        if (*c.opens) {
            EXPECT_EQ(navigation->topViewController()->className(), c.opens);
        } else {
            EXPECT_TRUE(driving::topSheet());
            api.answer(ApiType::DeleteMyShare, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
            ASSERT_TRUE(driving::pressSheetButton(*driver, "删除").ok());
            // The standing answer still contains this application, so the wait looks for the list
            // dropping its own row, not for a reload.
            ASSERT_TRUE(until([&] { return screen->applications.empty(); }));
            // The last deletion is read because records are not cleared between these cases.
            EXPECT_EQ(api.requestsOfType(ApiType::DeleteMyShare).back().field("type"), "APP");
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// All tabs get the same answer, a share in state "2", so the button is seen to follow the chosen
// tab and not the rows on it.
TEST_F(StateListTest, TheEditButtonShowsOnEndedAndRefusedOwnSharesOnly) {
    api.answer(ApiType::MemberChannelShares, ScriptedAnswer::envelope(sharesPage({shareEntry("3", "2")})));
    open(MyHomeListViewController::kShares);
    struct Case {
        const char* tab;
        bool shown;
    };
    // The last case has to be a tab that shows the button: the screenshot and the tap on the
    // button below start from where this loop ends.
    for (const Case& c : {Case{"进行中", false}, Case{"审核中", false}, Case{"已结束", true}, Case{"已取消", false},
                          Case{"审核未通过", true}}) {
        SCOPED_TRACE(c.tab);
        tapTab(c.tab);
        ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
        EXPECT_EQ(!screen->editButton->isHidden(), c.shown);
    }
    listShot("state-list-refused");
    ASSERT_TRUE(driver->tap(*screen->editButton).ok());
    EXPECT_TRUE(screen->isEdit);
    EXPECT_EQ(screen->editButton->currentTitle(), "完成");
    // This tab shows the edit button as well, so edit mode ends because of the change of tab and
    // not because the button went away.
    tapTab("已结束");
    EXPECT_FALSE(screen->isEdit) << "a tab change leaves edit mode";
}

// A reason of up to 100 characters is shown whole; a longer one is cut to 30 and given three dots.
// Here 100 letters stay as they are and 101 are cut.
TEST(UserHomeApplicationRow, ReasonAddressAndHeight) {
    const std::string hundred(100, 'a');
    EXPECT_EQ(UserHomeApplicationCell::shownReason(hundred), hundred);
    EXPECT_EQ(UserHomeApplicationCell::shownReason(hundred + "b"), std::string(30, 'a') + "...");
    // The cut keeps whole characters.
    std::string wide;
    for (int i = 0; i < 101; ++i) wide += "字";
    // This character takes 3 bytes in UTF-8, so 30 of them are 90 bytes. A cut counted in bytes
    // would keep 10.
    EXPECT_EQ(UserHomeApplicationCell::shownReason(wide), wide.substr(0, 30 * 3) + "...");
    std::string flags = "x";
    for (int i = 0; i < 60; ++i) flags += "🇨🇳";
    const std::string cut = UserHomeApplicationCell::shownReason(flags);
    // A flag is two code points, 8 bytes in UTF-8 and 4 units in UTF-16. The "x" and 7 flags make
    // 29 units; an eighth would reach 33, past the limit of 30, so it is left out whole instead of
    // being split. The 7 * 8 counts the bytes of the flags kept.
    EXPECT_EQ(cut, "x" + flags.substr(1, 7 * 8) + "...");

    ApplyingModel none;
    none.detailAddress = std::make_shared<ItemAddressModel>();
    // With no address field filled in, the row says that the address is confidential instead of
    // showing an empty one.
    EXPECT_EQ(UserHomeApplicationCell::addressText(none), "收件地址:保密");
    ApplyingModel store;
    store.detailAddress = std::make_shared<ItemAddressModel>();
    store.detailAddress->storeId = "S01";
    store.detailAddress->provinceName = "浙江省";
    store.detailAddress->address = "文三路门店";
    // With a store id the address alone is shown and the province is left out. Once the id is
    // cleared, province, city and address are joined without separators.
    EXPECT_EQ(UserHomeApplicationCell::addressText(store), "收件地址:文三路门店");
    store.detailAddress->storeId.clear();
    store.detailAddress->cityName = "杭州市";
    EXPECT_EQ(UserHomeApplicationCell::addressText(store), "收件地址:浙江省杭州市文三路门店");

    auto nullReason = std::make_shared<ApplyingModel>();
    UserHomeApplicationCell cell;
    EXPECT_DOUBLE_EQ(cell.heightForApplication(nullReason), UserHomeApplicationCell::kDesignedHeight);
    // Measuring writes to the model: a reason that was unset is an empty string afterwards, and
    // the caller sees it because the model is shared.
    EXPECT_EQ(nullReason->reason, std::optional<std::string>(""));
    auto longReason = std::make_shared<ApplyingModel>();
    // 90 + 1 + 9 makes exactly 100 characters, the longest reason shown uncut, so the height is
    // measured on the full text and has to grow beyond the designed one.
    longReason->reason = std::string(90, 'w') + " " + std::string(9, 'w');
    EXPECT_GT(cell.heightForApplication(longReason), UserHomeApplicationCell::kDesignedHeight);
}

}  // namespace
}  // namespace kv
