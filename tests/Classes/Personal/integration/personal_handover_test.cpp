// The hand-over records and the to-ship list against the loopback service:
// the waybill rule as a table through the record and the screen, what a
// confirmation says in each direction, and the row it removes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/StackWindow.h"
#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/RootViewController.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/ApiTypes.h"
#include "Personal/WaitSendViewController.h"
#include "letter_fingers.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Personal/relativeMineModel.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"
#include "ui/ListDriving.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"
#include "ui/Renderer.h"
#include "media/Bitmap.h"
#include "Support/AboutUsDetailViewController.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Drives the hand-over records, the to-ship list and the notice pages against a scripted local
// server, checking both the requests that arrive and what the member sees. HandOver logs in and
// counts requests; ToShipList adds a window with the to-ship screen open, while HandOverPages adds
// the window and leaves the page kind to the test. HandOverRows and NoticeRows extend
// HandOverPages with row data. Answers have to be scripted before a screen is pushed, because
// opening it sends the first request. Answers come asynchronously, so the tests wait on a
// condition before they read rows, and the run loop's clock is manual, so time is moved on with
// explicit advances.
Value parse(const std::string& json) { return parseJSON(json).value(); }

// The two records differ on purpose. The first has no waybill and an updateTm later than its
// createTm; the second has a valid waybill and no createTm. The first lies in a city within a
// province, the second where province and city carry the same name. Record ids (2011, 2019) differ
// from detailInfo ids (9011, 9019), so a confirmation that sends the wrong one shows up.
Value handOverRows() {
    return parse(R"([
      {"id":"2011","waybill":"","title":"电饭煲","updateTm":"20240302100000000","createTm":"20240101100000000",
       "userInfo":{"userid":"10003","true_name":"王芳"},
       "detailInfo":{"id":"9011","realName":"王芳","phone":"13800000003","detailAddress":{"provinceName":"浙江","cityName":"杭州","address":"文三路90号"}}},
      {"id":"2019","waybill":"368512794023","title":"绘本","updateTm":"20240303100000000",
       "userInfo":{"userid":"10004","true_name":"小周"},
       "detailInfo":{"id":"9019","realName":"小周","phone":"13800000002","detailAddress":{"provinceName":"北京","cityName":"北京","address":"东长安街1号"}}}])");
}

class HandOver : public test::ApiClientFixture {
  protected:
    // The base comes first because it supplies the server. The member logged in, 10001, is neither
    // of the two applicants in handOverRows but is the author of the second notice in NoticeRows,
    // which is what hides the letter button there.
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        logIn("10001", "T-10001");
    }
    // Counts what the server has recorded for one request type, so the expected numbers in a test
    // are running totals, not the requests since the last check.
    std::size_t requests(int type) const { return server->requestsOfType(type).size(); }
};

TEST_F(HandOver, RowsAndNoticesReadFromTheirAnswers) {
    server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
    relativeMineModel::Records rows;
    // The callback copies the list into a local captured by reference, so the wait below has to
    // see it run before the test goes on.
    relativeMineModel::requestWaitForDonationDataWithType(kSendToApplicant, "", [&](const auto& list, const auto&) { rows = list; });
    ASSERT_TRUE(waitFor([&] { return !rows.empty(); }));
    const auto sent = server->requestsOfType(ApiType::HandOverList).front();
    EXPECT_EQ(sent.field("queryType"), std::string("SENDTOAPP"));
    EXPECT_EQ(sent.field("sPage"), std::string("1"));
    EXPECT_EQ(sent.field("pageSize"), std::string("20"));
    ASSERT_EQ(rows.size(), 2U);
    // The record has updateTm 20240302 and createTm 20240101, and the field named createTime takes
    // the former.
    EXPECT_EQ(rows[0]->createTime, std::string("20240302100000000")) << "a row's time is its last change";
    // This is the id nested in detailInfo, not the record's own 2011. It is also the id a
    // confirmation sends.
    EXPECT_EQ(rows[0]->detailInfo_Id, "9011");
    EXPECT_EQ(rows[0]->addressModel->address, "文三路90号");
    EXPECT_EQ(rows[0]->itemOwner->true_name, std::string("王芳"));
    EXPECT_EQ(rows[1]->wayBill, "368512794023");

    // One count comes as a string and the other as a number, and both have to read as integers
    // below. The empty shareInfo covers a notice whose subject has no title.
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(parse(R"({"atMeNum":"3","relatedNum":2,
        "replies":[{"content":"好东西[face101]","replyType":"SHA","keyWord":"2002","createTm":"20240301","shareInfo":{}}]})")));
    relativeMineModel::Records notices;
    Value atMe, related;
    // The flag after the dictionary is what arrives as isRelated. The two counts come back beside
    // the list as raw values, hence the integerValue calls.
    relativeMineModel::requestRelativeMineDataWithDictionay(
        Value::dictionary({{"pageSize", "20"}}), true, [&](const auto& list, const auto&, const Value& a, const Value& r) {
            notices = list;
            atMe = a;
            related = r;
        });
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }));
    EXPECT_EQ(server->requestsOfType(ApiType::NoticeList).front().field("isRelated"), std::string("true"));
    EXPECT_EQ(atMe.integerValue(), 3);
    EXPECT_EQ(related.integerValue(), 2);
    EXPECT_EQ(notices[0]->keyWord, "2002");
    EXPECT_EQ(notices[0]->shareInfo_title, "");
}

// An invalid number does not stop the confirmation at this level. The request still goes out with
// its id, and just the waybill field is left out; refusing the number is left to the screens.
TEST_F(HandOver, TheWaybillGoesAlongOnlyWhenItIsTwelveDigits) {
    struct Case {
        const char* name;
        std::string wayBill;
        bool sent;
    };
    // The letter before and after the digits shows that the whole text has to match, not a run of
    // twelve inside it. The full-width case has twelve characters that look like digits but take
    // three bytes each in UTF-8, 36 in all, so neither counting characters nor a Unicode digit
    // test would give the expected result.
    const std::vector<Case> cases = {
        {"eleven digits", "36851279402", false},
        {"twelve digits", "368512794023", true},
        {"twelve digits and a letter", "368512794023A", false},
        {"a letter and twelve digits", "A368512794023", false},
        {"full-width digits", "３６８５１２７９４０２３", false},
        {"empty", "", false},
    };
    server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, front() below would return the first case's request in later rounds.
        server->clearRecords();
        int calls = 0;
        relativeMineModel::requestConfirmForDonationDataWithType(kSendToApplicant, "9011", c.wayBill,
                                                                 [&](bool, const auto&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return calls == 1; }));
        const auto sent = server->requestsOfType(ApiType::ConfirmHandOver).front();
        EXPECT_EQ(sent.field("waybill").has_value(), c.sent);
        EXPECT_EQ(sent.field("id"), std::string("9011"));
    }
}

// Either missing argument has to end in exactly one callback, with false and an error, and nothing
// may reach the server. The waybill is valid in both rounds, so it cannot be the cause of the
// refusal.
TEST_F(HandOver, AConfirmationWithoutTypeOrIdIsRefusedOnce) {
    for (const auto& [type, id] : std::vector<std::pair<std::string, std::string>>{{"", "9011"}, {"SENDTOAPP", ""}}) {
        int calls = 0;
        bool success = true;
        relativeMineModel::requestConfirmForDonationDataWithType(type, id, "368512794023", [&](bool ok, const auto& error) {
            ++calls;
            success = ok;
            EXPECT_TRUE(error);
        });
        // Waiting for calls to reach 1 would stop too early to notice a second callback or a late
        // request, so the loop is left to settle first.
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(success);
    }
    EXPECT_EQ(requests(ApiType::ConfirmHandOver), 0U);
}

TEST_F(HandOver, ClearingSendsTheLastSeenTimesOnlyWhenStored) {
    // This first call relies on no last-seen time being stored yet: both time fields must then be
    // absent, not sent empty.
    relativeMineModel::removeNotificationAllDataFromViewWith(false, {});
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::ClearNotices) == 1; }));
    auto sent = server->requestsOfType(ApiType::ClearNotices).back();
    EXPECT_FALSE(sent.field("atMeTm"));
    EXPECT_FALSE(sent.field("relatedTm"));
    EXPECT_EQ(sent.field("isRelated"), std::string("false"));
    // Just one of the two times is stored. The second call passes true and still sends atMeTm
    // without relatedTm, so the times follow what is stored and not the flag.
    UserDefaults::standard()->setObject(Value("20240301000000000"), "replyMineNotificationCreatTm");
    relativeMineModel::removeNotificationAllDataFromViewWith(true, {});
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::ClearNotices) == 2; }));
    sent = server->requestsOfType(ApiType::ClearNotices).back();
    EXPECT_EQ(sent.field("atMeTm"), std::string("20240301000000000"));
    EXPECT_FALSE(sent.field("relatedTm"));
}

// Starts its tests with the to-ship screen on the stack and both records of handOverRows listed.
// The window, the driver and the navigation come from StackWindow.
class ToShipList : public HandOver, protected test::StackWindow {
  protected:
    void SetUp() override {
        HandOver::SetUp();
        // Scripted before the push, since the wait below needs the two rows this answer brings.
        server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
        showStack();
        screen = WaitSendViewController::init();
        navigation->pushViewController(screen, false);
        // Rows in the array are not enough, as the progress overlay may still cover the screen. If
        // this assertion fails, GoogleTest skips the test body and still runs TearDown.
        ASSERT_TRUE(waitFor([&] {
            driver->settle();
            return screen->_listArray.size() == 2 && !ProgressOverlay::overlayFor(*screen->view());
        }));
        driver->settle();
    }
    // Runs in the reverse order of SetUp: the window closes while the base fixture is still in
    // place.
    void TearDown() override {
        closeStack();
        HandOver::TearDown();
    }
    // Gives null when the table has no cell there or one of another type. The tests ask again
    // after typing or reloading, because the table may then show the row with a different cell.
    std::shared_ptr<WaitSendTableViewCell> row(long index) {
        return std::dynamic_pointer_cast<WaitSendTableViewCell>(
            screen->_waitSendTable->cellForRow(IndexPath::forRow(index, 0)));
    }
    // A finger in the row's waybill field, the old text cleared, the new one
    // typed, then a touch beside the field that puts the keyboard away.
    void typeWaybill(long index, const std::string& text) {
        // The cell is held for the whole helper so that the last check looks at the field that was
        // typed into. A failed assertion here leaves just this helper; the calling test carries
        // on.
        auto cell = row(index);
        ASSERT_TRUE(driving::typeInto(*driver, *cell->billtextField, "").ok());
        ASSERT_TRUE(driving::clearText().ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
        // This button has to be showing while the field is edited, as tapping it is what ends the
        // editing.
        ASSERT_FALSE(screen->_fullScreenBtn->isHidden());
        ASSERT_TRUE(driver->tap(*screen->_fullScreenBtn).ok());
        driver->settle();
        // The tests read the record right after this helper, so the editing must really be over by
        // now.
        ASSERT_FALSE(cell->billtextField->isFirstResponder());
    }
    // A finger on the row's "确认发货".
    void tapConfirm(long index) {
        ASSERT_TRUE(driver->tap(*row(index)->sendBtn).ok());
        driver->settle();
    }
    std::shared_ptr<WaitSendViewController> screen;
};

// On this list the button comes on after an invalid number has been typed too, and the
// twelve-digit rule is applied when it is tapped: a tip appears instead of the question. The rows
// in HandOverRows behave differently, as their button stays off until the number is valid.
TEST_F(ToShipList, TheConfirmButtonTakesOnlyTwelveDigits) {
    auto cell = row(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->sendBtn->isEnabled()) << "no waybill yet";
    EXPECT_TRUE(row(1)->sendBtn->isEnabled());
    for (const std::string text : {"36851279402", "368512794023A", "３６８５１２７９４０２３"}) {
        typeWaybill(0, text);
        EXPECT_TRUE(row(0)->sendBtn->isEnabled()) << text;
        // The record keeps its old value, here the empty one, while the field holds the rejected
        // text.
        EXPECT_EQ(screen->_listArray[0]->wayBill, "") << "only a valid number is kept: " << text;
        tapConfirm(0);
        EXPECT_FALSE(driving::topAlert()) << text;
        EXPECT_TRUE(driver->showsText("请输入12位有效的运单号")) << text;
        // Time stands still on the manual clock, so without this step the tip from this round
        // could still be up and satisfy the next round's check.
        RunLoop::main().advance(1.5);
    }
    // The last two digits differ from the second row's 368512794023, so a number taken from the
    // wrong row would not match.
    typeWaybill(0, "368512794099");
    EXPECT_EQ(screen->_listArray[0]->wayBill, "368512794099");
    // Reloading makes the table fill its cells again, so the text checked next has to come from
    // the record and not from what was left in the field.
    screen->_waitSendTable->reloadData();
    driver->settle();
    EXPECT_EQ(row(0)->billtextField->text(), "368512794099") << "a kept number shows again";
}

// The receiver's line names the region as it is written: a municipality once.
TEST_F(ToShipList, TheReceiversLineWritesAMunicipalityOnce) {
    // The records hold the bare names, and the line adds the suffixes. Row 0 turns 浙江 and 杭州 into
    // 浙江省杭州市; row 1 has 北京 for both province and city and becomes 北京市, not 北京市北京市.
    const std::vector<std::pair<long, std::string>> lines{
        {0, "王芳，浙江省杭州市文三路90号，电话：13800000003"},
        {1, "小周，北京市东长安街1号，电话：13800000002"},
    };
    for (const auto& [index, line] : lines) {
        auto cell = row(index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->addressLabel->text(), line);
    }
}

// The letter icon after the applicant's name stands out of its card, so the
// member sees where to tap to write to the applicant.
TEST_F(ToShipList, TheLetterIconBesideTheApplicantStandsOutOfItsCard) {
    auto cell = row(0);
    ASSERT_TRUE(cell);
    // The picture is taken of the whole window, so the icon's frame has to be in window
    // coordinates before pixels are read.
    const Rect icon = cell->messageIcon->convertRectTo(cell->messageIcon->bounds(), window.get());
    ASSERT_EQ(icon.size, (Size{13, 13}));
    // At two pixels a point the 13 by 13 icon covers about 26 by 26 pixels, 676 in all.
    const double scale = 2;
    const Bitmap picture = renderView(*window, scale);
    // The card's own colour just right of the icon.
    const Rgba8 card = picture.colorAt(static_cast<int>((icon.maxX() + 8) * scale), static_cast<int>(icon.midY() * scale));
    int marked = 0, all = 0;
    // Points are multiplied by the scale to reach pixels, and the far edges are excluded, so no
    // pixel beyond the icon's frame is counted.
    for (int y = static_cast<int>(icon.minY() * scale); y < static_cast<int>(icon.maxY() * scale); ++y)
        for (int x = static_cast<int>(icon.minX() * scale); x < static_cast<int>(icon.maxX() * scale); ++x, ++all) {
            const Rgba8 c = picture.colorAt(x, y);
            // Adds up the differences of the three channels. A pixel 40 away in each gives 120 and
            // is not counted; 41 in each gives 123 and is.
            if (std::abs(int(c.r) - card.r) + std::abs(int(c.g) - card.g) + std::abs(int(c.b) - card.b) > 120) ++marked;
        }
    // With 676 pixels the integer division gives 135, so at least 136 have to stand out. A thin
    // drawing passes, while an icon in nearly the card's colour does not.
    EXPECT_GT(marked, all / 5) << "only " << marked << " of " << all << " pixels of the icon differ from its card";
}

TEST_F(ToShipList, AConfirmedShipmentRemovesItsOwnRowAndAFailedOneSaysShipping) {
    // Applies to one request, so the confirmation later in the test can succeed. The tip expected
    // below is the screen's own wording, not the message given here.
    server->answerOnce(ApiType::ConfirmHandOver, ScriptedAnswer::envelope(Value::dictionary(), 4, "运单号无效"));
    typeWaybill(1, "368512794023");
    tapConfirm(1);
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    // The request is recorded before its answer has been handled, so the wait also asks for the
    // toast. Checking the list any earlier would prove nothing about the failure.
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return requests(ApiType::ConfirmHandOver) == 1 && !Toast::toastsOn(*screen->view()).empty();
    }));
    EXPECT_TRUE(driver->showsText("发货失败，请重新再试"));
    EXPECT_EQ(screen->_listArray.size(), 2U);
    // Moves the clock on so that the failure tip does not linger into the second attempt.
    RunLoop::main().advance(3);

    server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    // Kept as a pointer, so the check after the removal compares the record itself and not a row
    // number, which shifts when a row goes.
    const auto second = screen->_listArray[1];
    // The number is not typed again: the failed attempt must have left the row with its waybill
    // and a working button.
    tapConfirm(1);
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return screen->_listArray.size() == 1;
    }));
    EXPECT_TRUE(driver->showsText("确认发货成功"));
    // Row 1 was confirmed, so the record now at index 0 must not be that one. Removing the first
    // row by mistake would leave it here.
    EXPECT_NE(screen->_listArray[0], second);
    // Two confirmations have been recorded by now; back() is the one that succeeded.
    const auto sent = server->requestsOfType(ApiType::ConfirmHandOver).back();
    EXPECT_EQ(sent.field("id"), std::string("9019"));
    EXPECT_EQ(sent.field("type"), std::string("SENDTOAPP"));
    EXPECT_EQ(sent.field("waybill"), std::string("368512794023"));
}

// A scanned code is written into the record even when it is no valid waybill, unlike a typed one.
// Here 12345 is kept and shown, and the twelve-digit rule stops it at the confirm button.
TEST_F(ToShipList, AScannedCodeLandsInItsRow) {
    ASSERT_TRUE(driver->tap(*row(0)->photoBtn).ok());
    driver->settle();
    auto scanner = std::dynamic_pointer_cast<RootViewController>(navigation->topViewController());
    ASSERT_TRUE(scanner);
    // Calls the reader's callback directly in place of a camera. The shared pointer keeps the
    // scanner alive through the call, even if handling the code takes it off the stack.
    scanner->didReadCode("12345");
    driver->settle();
    EXPECT_EQ(screen->_listArray[0]->wayBill, "12345");
    EXPECT_EQ(row(0)->billtextField->text(), "12345");
    tapConfirm(0);
    // No alert means the tap ended before the question that leads to a request.
    EXPECT_FALSE(driving::topAlert()) << "a scanned code that is no waybill is refused at the button";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Nothing is pushed in SetUp, because the tests script their answers first and then choose the
// page kind through open().
class HandOverPages : public HandOver, protected test::StackWindow {
  protected:
    void SetUp() override {
        HandOver::SetUp();
        showStack();
    }
    void TearDown() override {
        closeStack();
        HandOver::TearDown();
    }
    // Type 0 shows the notices, 1 the hand-overs to ship and 2 those to receive. The type is set
    // before the push because it decides what the first load asks for. The wait ends when the
    // overlay is gone, which does not promise rows, so callers that need them wait for the arrays.
    // It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<myShareAndRelatedControllerViewController> open(int type) {
        auto screen = myShareAndRelatedControllerViewController::init();
        screen->setViewType(type);
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return !ProgressOverlay::overlayFor(*screen->view());
        }));
        return screen;
    }
    // Writes a picture to look at; nothing is compared with it. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE because a failed ASSERT would otherwise leave just this helper.
    void screenshot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal-" + name + ".png").ok());
    }
    // Lists the queryType of the list requests recorded so far. A request without the field gives
    // an empty string instead of being skipped, so the size still equals the number of requests.
    std::vector<std::string> queried() const {
        std::vector<std::string> types;
        for (const auto& request : server->requestsOfType(ApiType::HandOverList))
            types.push_back(request.field("queryType").value_or(""));
        return types;
    }
};

// The request count tells the story: 1 after opening, still 1 after the tab tap, 2 after the first
// swipe, still 2 after swiping away and back, and 3 after the pull.
TEST_F(HandOverPages, TheRightPageLoadsOnASwipeOrAPullNotOnTheTabTap) {
    server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
    auto screen = open(1);
    EXPECT_EQ(queried(), std::vector<std::string>{"SENDTOAPP"});
    ASSERT_TRUE(driver->tap("帮助的心愿").ok());
    driver->advance(1);
    driver->settle();
    // One page is 320 points wide, so this offset means the right page really is showing although
    // nothing was loaded for it.
    EXPECT_DOUBLE_EQ(screen->ContentScrollView->contentOffset().x, 320);
    EXPECT_EQ(queried(), std::vector<std::string>{"SENDTOAPP"}) << "a tap on the tab loads nothing";
    // Goes back to the left page first, so that the swipe below is a real move from page 0 to page
    // 1.
    ASSERT_TRUE(driver->tap("成功的分享").ok());
    driver->advance(1);
    driver->settle();
    ASSERT_EQ(swipePage(*screen->ContentScrollView, +1), 1);
    ASSERT_TRUE(waitFor([&] { return queried().size() == 2; }));
    EXPECT_EQ(queried().back(), "SENDTOWISH");
    // The rows have to be in before the next swipes, since it is their presence that keeps the
    // page from loading again.
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return screen->_wishDataArr.size() == 2;
    }));
    ASSERT_EQ(swipePage(*screen->ContentScrollView, -1), 0);
    ASSERT_EQ(swipePage(*screen->ContentScrollView, +1), 1);
    // Gives an unwanted request time to arrive before the count is checked.
    settle();
    EXPECT_EQ(queried().size(), 2U) << "a page with rows does not load again";
    pullDown(*screen->_relativeMineTableView, 80);
    ASSERT_TRUE(waitFor([&] { return queried().size() == 3; }));
    EXPECT_EQ(queried().back(), "SENDTOWISH");
    // A pull down asks for the first page even though the list already has rows.
    EXPECT_EQ(server->requestsOfType(ApiType::HandOverList).back().field("sPage"), std::string("1"));
}

// A refused page says so; the same page is asked again when the member
// pulls again, and not before.
TEST_F(HandOverPages, ARefusedPageSaysSoAndIsAskedAgainOnlyByTheNextPull) {
    server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
    // Refuses page 2 while page 1 keeps the general answer. The refusal must be used up by one
    // request: the second pull asks for page 2 again, with nothing scripted in between, and gets
    // rows.
    server->answerWhere(ApiType::HandOverList, {{"sPage", "2"}}, ScriptedAnswer::envelope(Value::dictionary(), 0));
    auto screen = open(1);
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return screen->_sendDataArr.size() == 2;
    }));
    driver->settle();
    // Alerts may have been shown before this point, so the test looks for growth over this count
    // and not for a fixed number.
    const std::size_t alerts = NetController::shownAlerts().size();
    pullUp(*screen->_mineTableView, 80);
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        // The request is counted before its answer has been dealt with; the end of the reloading
        // state shows that the refusal has been processed.
        return requests(ApiType::HandOverList) == 2 && !screen->minePullingDelegate->isReloading();
    }));
    EXPECT_EQ(server->requestsOfType(ApiType::HandOverList).back().field("sPage"), std::string("2"));
    ASSERT_TRUE(waitFor([&] { return NetController::shownAlerts().size() > alerts; })) << "the refusal is told";
    EXPECT_EQ(NetController::shownAlerts().back().message, "好像有点小问题，要不再试试？");
    EXPECT_EQ(screen->_sendDataArr.size(), 2U);
    ASSERT_NO_FATAL_FAILURE(screenshot("handover-page-refused"));
    driver->settle();
    // The alert may or may not still be up. If it is, it has to go before the table can be pulled
    // again.
    if (auto alert = driving::topAlert()) {
        const auto titles = driving::alertButtonTitles(*alert);
        ASSERT_FALSE(titles.empty());
        ASSERT_TRUE(driving::pressAlertButton(*driver, titles.front()).ok());
    }
    // Ten seconds pass with no touch, so a repeat started by a timer would show up in the count.
    driver->advance(10);
    driver->settle();
    EXPECT_EQ(requests(ApiType::HandOverList), 2U) << "nothing is asked until the member pulls";
    pullUp(*screen->_mineTableView, 80);
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return requests(ApiType::HandOverList) == 3 && !screen->minePullingDelegate->isReloading();
    }));
    // The page number must not move on after a refusal, or this pull would ask for page 3 and page
    // 2 would be lost.
    EXPECT_EQ(server->requestsOfType(ApiType::HandOverList).back().field("sPage"), std::string("2"));
    // The general answer brings the same two records for page 2, and they are appended: 2 + 2 = 4.
    // Rows are not merged by id.
    EXPECT_EQ(screen->_sendDataArr.size(), 4U);
}

// The counts arrive as the strings "0" and "3", so the first dot has to hide and the second to
// show. The one notice has a replyType that opens no screen.
TEST_F(HandOverPages, TheNoticeDotsFollowTheCounts) {
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(parse(
        R"({"atMeNum":"0","relatedNum":"3","replies":[{"content":"好","replyType":"XYZ","keyWord":"k1","createTm":"20240301"}]})")));
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 1; }));
    driver->settle();
    EXPECT_TRUE(screen->_MineImageViewIcon->isHidden());
    EXPECT_FALSE(screen->_RelativeImageViewIcon->isHidden());
    // Loading stores the notice's createTm under the key that the clear request reads for atMeTm.
    EXPECT_EQ(UserDefaults::standard()->objectForKey("replyMineNotificationCreatTm").stringValue(), "20240301");
    // A notice of a kind that opens nothing is still remembered as read.
    auto cell = scrollTableToRow(*screen->_mineTableView, IndexPath::forRow(0, 0), TableViewScrollPosition::Top);
    ASSERT_TRUE(cell);
    // The point lies 12 points above the cell's lower edge and is converted from the cell's
    // coordinates to the window's, which is what the driver taps by.
    ASSERT_TRUE(driver->tapAt(cell->convertPointTo({40, cell->bounds().height() - 12}, nullptr)).ok());
    driver->settle();
    EXPECT_TRUE(screen->_NetMineDataArr[0]->isRead);
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_EQ(swipePage(*screen->ContentScrollView, +1), 1);
    driver->settle();
    EXPECT_TRUE(screen->_MineImageViewIcon->isHidden());
}

// The hand-over rows of "待发货" and "待收货", touched as a member touches them.
class HandOverRows : public HandOverPages {
  protected:
    // Both answers are the successful defaults; a test that needs a failure scripts its own before
    // opening the page.
    void SetUp() override {
        HandOverPages::SetUp();
        server->answer(ApiType::HandOverList, ScriptedAnswer::envelope(handOverRows()));
        server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope());
    }
    // Opens the page kind and, for the right page, swipes to it as a finger does.
    std::shared_ptr<myShareAndRelatedControllerViewController> openPage(int type, bool right) {
        auto screen = open(type);
        // The two sides fill different arrays and load at different moments: the left one on
        // opening, the right one on the swipe. Waiting for the wrong array would time out.
        if (right) {
            EXPECT_EQ(swipePage(*screen->ContentScrollView, +1), 1);
            EXPECT_TRUE(waitFor([&] {
                driver->settle();
                return screen->_wishDataArr.size() == 2;
            }));
        } else {
            EXPECT_TRUE(waitFor([&] {
                driver->settle();
                return screen->_sendDataArr.size() == 2;
            }));
        }
        driver->settle();
        return screen;
    }
    // Scrolls the row to the top before returning its cell, so that the cell exists and can be
    // tapped. The caller still has to check for null, as the cast fails on another kind of cell.
    static std::shared_ptr<WaitForSendDonationCellTableViewCell> row(myShareAndRelatedControllerViewController& screen,
                                                                     bool right, long index) {
        auto& table = right ? *screen._relativeMineTableView : *screen._mineTableView;
        return std::dynamic_pointer_cast<WaitForSendDonationCellTableViewCell>(
            scrollTableToRow(table, IndexPath::forRow(index, 0), TableViewScrollPosition::Top));
    }
    // Taps the row's button, answers "是" and waits for the confirmation's tip.
    void confirm(WaitForSendDonationCellTableViewCell& cell, myShareAndRelatedControllerViewController& screen,
                 std::size_t sent) {
        // The count passed in is the total of confirmations the server should have seen, this one
        // included, and not an increase. A test that confirms twice passes 1 and then 2.
        ASSERT_TRUE(driver->tap(*cell.ConfimButton).ok());
        ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
        driver->settle();
        EXPECT_EQ(driving::topAlert()->title(), "请确认您的运单信息是否正确!");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
        // Waits for the toast as well as the request, so the caller can check the tip straight
        // away.
        ASSERT_TRUE(waitFor([&] {
            driver->settle();
            return requests(ApiType::ConfirmHandOver) == sent && !Toast::toastsOn(*screen.view()).empty();
        }));
    }
};

TEST_F(HandOverRows, WishRowsHaveNoWaybillAndConfirmAtOnce) {
    struct Case {
        const char* name;
        int viewType;
        const char* type;
        const char* button;
        const char* tip;
    };
    // Both cases use the right-hand page: view type 1 ships a wish the member helped with, view
    // type 2 receives the member's own. The request type, the button and the tip have to change
    // together.
    const Case cases[] = {{"a wish helped, to ship", 1, kSendToWish, "确认发货", "确认发货成功"},
                          {"an own wish helped, to receive", 2, kWishReceive, "确认收货", "确认收货成功"}};
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openPage(c.viewType, true);
        // Row 0 has an empty waybill, which on the left pages would keep its button off. Here it
        // must be on all the same.
        auto cell = row(*screen, true, 0);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(driver->isVisible(*cell->waybillTextField)) << "a wish has no waybill";
        EXPECT_FALSE(driver->showsText("扫码"));
        EXPECT_TRUE(cell->ConfimButton->isEnabled()) << "the row without a waybill still confirms";
        EXPECT_EQ(cell->ConfimButton->titleForState(ControlState::Normal), std::string(c.button));
        confirm(*cell, *screen, ++sent);
        const auto request = server->requestsOfType(ApiType::ConfirmHandOver).back();
        EXPECT_EQ(request.field("type"), std::string(c.type));
        EXPECT_EQ(request.field("id"), std::string("9011"));
        EXPECT_FALSE(request.field("waybill").has_value());
        EXPECT_TRUE(driver->showsText(c.tip));
        EXPECT_EQ(navigation->topViewController(), screen) << "the tap confirmed, it did not open the wish";
        if (c.viewType == 2) {
            ASSERT_NO_FATAL_FAILURE(screenshot("handover-wishes-to-receive"));
        }
        // Lets the tip pass and drops the screen, so the next case starts from the root and cannot
        // match this one's text.
        RunLoop::main().advance(3);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// On the receiving side the waybill is the sender's to fill in. Row 0 has none, so its field and
// button are both off; row 1 has one and can be confirmed.
TEST_F(HandOverRows, AReceiveRowWaitsForTheSendersWaybillAndNamesNoApplicant) {
    auto screen = openPage(2, false);
    auto waiting = row(*screen, false, 0);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->waybillTextField->placeholder(), "暂未发货,与分享人沟通一下");
    // The whole hint shows in its field.
    const TextField& field = *waiting->waybillTextField;
    // Compares the width of the hint in the field's own font with the rectangle the field grants
    // its placeholder, which can be narrower than the field's bounds.
    EXPECT_LE(measureText(field.placeholder(), field.font()).width,
              field.placeholderRectForBounds(field.bounds()).width())
        << "the hint is cut";
    EXPECT_FALSE(waiting->waybillTextField->isEnabled());
    EXPECT_FALSE(waiting->ConfimButton->isEnabled());
    EXPECT_EQ(waiting->ConfimButton->titleForState(ControlState::Normal), std::string("确认收货"));
    EXPECT_FALSE(driver->showsText("扫码"));
    EXPECT_FALSE(driver->showsText("申请者:  王芳"));
    // The name alone must still show, so the check before it cannot pass merely because the row is
    // empty.
    EXPECT_TRUE(driver->showsText("王芳"));
    ASSERT_NO_FATAL_FAILURE(screenshot("handover-to-receive"));

    auto shipped = row(*screen, false, 1);
    EXPECT_EQ(shipped->waybillTextField->text(), "368512794023");
    EXPECT_TRUE(shipped->ConfimButton->isEnabled());
    confirm(*shipped, *screen, 1);
    // The number sent is the one that came with the record, as nothing was typed.
    const auto request = server->requestsOfType(ApiType::ConfirmHandOver).back();
    EXPECT_EQ(request.field("type"), std::string("APPRECEIVE"));
    EXPECT_EQ(request.field("id"), std::string("9019"));
    EXPECT_EQ(request.field("waybill"), std::string("368512794023"));
    EXPECT_TRUE(driver->showsText("确认收货成功"));
}

TEST_F(HandOverRows, ATypedWaybillEnablesShippingOnlyAtTwelveDigitsAndStaysWithItsRow) {
    auto screen = openPage(1, false);
    auto cell = row(*screen, false, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->waybillTextField->placeholder(), "输入12位运单号");
    EXPECT_FALSE(cell->ConfimButton->isEnabled());
    // Holding the record lets the test tell what the row keeps from what its field happens to
    // show.
    const auto record = screen->_sendDataArr[0];
    // Eleven digits: left, the button stays off and the row keeps nothing.
    ASSERT_TRUE(test::writeInto(*driver, *cell->waybillTextField, "36851279402"));
    driver->settle();
    // A tap beside the field puts the keyboard away.
    ASSERT_TRUE(driver->tapAt({160, 100}).ok());
    driver->settle();
    // With eleven digits the button stays off even after editing ends, and the record stays empty.
    EXPECT_FALSE(cell->ConfimButton->isEnabled());
    EXPECT_EQ(record->wayBill, "");
    // Twelve digits: the button comes on and the row keeps the number.
    ASSERT_TRUE(driving::typeInto(*driver, *cell->waybillTextField, "").ok());
    // The eleven digits are still in the field. Typing on without clearing would give 11 + 12 = 23
    // characters.
    ASSERT_TRUE(driving::clearText().ok());
    ASSERT_TRUE(test::tapKeys(*driver, "368512794023"));
    driver->settle();
    ASSERT_TRUE(driver->tapAt({160, 100}).ok());
    driver->settle();
    EXPECT_TRUE(cell->ConfimButton->isEnabled());
    // The number has to be in the record, not just in the field, for it to stay with its row when
    // the cell is filled again.
    EXPECT_EQ(record->wayBill, "368512794023");
    confirm(*cell, *screen, 1);
    const auto request = server->requestsOfType(ApiType::ConfirmHandOver).back();
    EXPECT_EQ(request.field("type"), std::string("SENDTOAPP"));
    EXPECT_EQ(request.field("waybill"), std::string("368512794023"));
}

TEST_F(HandOverRows, AFailedConfirmationSaysSoAndOnlyOneIsSentAtATime) {
    // The answer waits behind this gate, which opens up a moment when the first confirmation is
    // sent but not yet answered. Without it the answer could arrive before the second tap.
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answer(ApiType::ConfirmHandOver, ScriptedAnswer::envelope(Value::dictionary(), 4, "失败").heldBy(held));
    auto screen = openPage(2, true);
    auto cell = row(*screen, true, 0);
    ASSERT_TRUE(driver->tap(*cell->ConfimButton).ok());
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    // The first request has to be on its way before the second tap; otherwise the test would not
    // cover an overlap.
    ASSERT_TRUE(waitFor([&] { return requests(ApiType::ConfirmHandOver) == 1; }));
    // The member taps again before the answer: the second "是" sends nothing.
    ASSERT_TRUE(driver->tap(*cell->ConfimButton).ok());
    // The question is asked a second time as well; it is the sending after "是" that is held back.
    ASSERT_TRUE(waitFor([&] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "是").ok());
    // Opened after the second "是", so both answers to the question fall within the one pending
    // request.
    held->open();
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return !Toast::toastsOn(*screen->view()).empty();
    }));
    EXPECT_TRUE(driver->showsText("收货失败，请重新再试"));
    // Checked after the failure tip, when a second request would have had time to arrive.
    EXPECT_EQ(requests(ApiType::ConfirmHandOver), 1U);
}

// The notices pages: the rows as a member reads them, the letter to the
// author, a feedback notice, and failures that keep what is shown.
class NoticeRows : public HandOverPages {
  protected:
    // The first notice is feedback from another member, the second a share message from 10001, the
    // member logged in. That pair covers the letter button being shown and hidden, and the opening
    // of the feedback detail.
    static Value notices() {
        return parse(R"({"atMeNum":"1","relatedNum":"0","replies":[
          {"content":"谢谢你的绘本[face101]","replyType":"FB","keyWord":"7001","createTm":"20240301093000000",
           "userInfo":{"userid":"10004","true_name":"小周","usr_img":""},
           "shareInfo":{"title":"儿童绘本一套","sectionName":"书籍"}},
          {"content":"我自己的留言","replyType":"SHA","keyWord":"2002","createTm":"20240228093000000",
           "userInfo":{"userid":"10001","true_name":"小林"},"shareInfo":{"title":"旧款手机"}}]})");
    }
    // The "@我" page with both notices listed; null when they never come.
    std::shared_ptr<myShareAndRelatedControllerViewController> openAtMe() {
        server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(notices()));
        auto screen = open(0);
        if (!waitFor([&] { return screen->_NetMineDataArr.size() == 2; })) return nullptr;
        driver->settle();
        return screen;
    }
};

TEST_F(NoticeRows, ARowShowsTheAuthorTheDateAndALetterButtonForOthersOnly) {
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(notices()));
    server->answer(ApiType::SendLetter, ScriptedAnswer::envelope());
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 2; }));
    driver->settle();
    EXPECT_TRUE(driver->showsText("小周"));
    // The createTm 20240301093000000 is shown by its first eight digits, with dashes between year,
    // month and day.
    EXPECT_TRUE(driver->showsText("2024-03-01"));
    auto first = std::dynamic_pointer_cast<RelativeTableViewCell>(
        scrollTableToRow(*screen->_mineTableView, IndexPath::forRow(0, 0), TableViewScrollPosition::Top));
    auto own = std::dynamic_pointer_cast<RelativeTableViewCell>(
        scrollTableToRow(*screen->_mineTableView, IndexPath::forRow(1, 0), TableViewScrollPosition::Top));
    // Checks both casts at once, since either pointer may be null and both are used below.
    ASSERT_TRUE(first && own);
    EXPECT_TRUE(driver->isVisible(*first->headImageView));
    EXPECT_FALSE(first->PersonLetterBtn->isHidden());
    EXPECT_TRUE(own->PersonLetterBtn->isHidden()) << "no letter to oneself";
    ASSERT_NO_FATAL_FAILURE(screenshot("notices-at-me"));

    ASSERT_TRUE(driver->tap(*first->PersonLetterBtn).ok());
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
    driver->settle();
    EXPECT_EQ(driving::topAlert()->message(), "发送给：小周");
    ASSERT_TRUE(driving::typeInto(*driver, *driving::topAlert()->textFieldAtIndex(0), "不客气").ok());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return driver->showsText("站内信已发送");
    }));
    const auto letter = server->requestsOfType(ApiType::SendLetter).back();
    // The letter is addressed by the author's user id from the notice, while the alert names the
    // author.
    EXPECT_EQ(letter.field("toUser"), std::string("10004"));
    // The alert asks for the content alone, so the title is a fixed text.
    EXPECT_EQ(letter.field("title"), std::string("(无标题)"));
    EXPECT_EQ(letter.field("content"), std::string("不客气"));
}

// The letters of the hand-over pages under a nervous finger: to a row's
// applicant on the to-ship list, to a notice's author.
TEST_F(ToShipList, ALetterToTheApplicantGoesOnce) {
    // The name and id are those of row 0's applicant. The title and success tip differ from the
    // notice page's, 无主题 and 发送成功 against (无标题) and 站内信已发送, so the two places cannot share their
    // expectations. The empty function stands where this screen has nothing further to do.
    test::LetterPlace place{"to-ship row", [&] { ASSERT_TRUE(driver->tap(*row(0)->messageBtn).ok()); }, [] {}, "王芳",
                            "10003", "无主题", "发送成功"};
    test::LetterFinger(*driver, *server).checkEveryWay(place);
}

TEST_F(NoticeRows, ALetterToTheAuthorGoesOnce) {
    auto screen = openAtMe();
    ASSERT_TRUE(screen);
    // Looks the row up anew at every call, because the table may have changed its cells between
    // letters. The assertions inside leave just the lambda, which is why it returns nothing.
    const auto tapLetter = [&] {
        auto first = std::dynamic_pointer_cast<RelativeTableViewCell>(
            scrollTableToRow(*screen->_mineTableView, IndexPath::forRow(0, 0), TableViewScrollPosition::Top));
        ASSERT_TRUE(first);
        // Keeps the status so that a failed tap can print its reason.
        const Status tapped = driver->tap(*first->PersonLetterBtn);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    };
    test::LetterPlace place{"notice row", tapLetter, [] {}, "小周", "10004", "(无标题)", "站内信已发送"};
    test::LetterFinger(*driver, *server).checkEveryWay(place);
}

TEST_F(NoticeRows, AFeedbackNoticeOpensTheFeedbackDetail) {
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(notices()));
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 2; }));
    driver->settle();
    // Tapping the author's name counts as a tap on the row. The notice's type FB is what leads to
    // the feedback detail.
    ASSERT_TRUE(driver->tap("小周").ok());
    driver->settle();
    auto detail = std::dynamic_pointer_cast<AboutUsDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // Reading is marked on the record the list holds, so it is there when the member comes back.
    EXPECT_TRUE(screen->_NetMineDataArr[0]->isRead);
}

TEST_F(NoticeRows, OpeningANoticeMarksItsRowReadAndTheFileKeepsTheNewestTwenty) {
    // Fills the file with twenty keys, old0 to old19. Opening notice 7001 makes twenty-one, so
    // old0 drops out: old1 is then first, 7001 last and the size stays 20.
    Value stored = Value::array();
    for (int i = 0; i < 20; ++i) stored.append(Value("old" + std::to_string(i)));
    // Written before the page opens, so the keys are in place whenever the screen reads them. None
    // of them is 7001, so the row starts unread.
    CFileOperate().saveArrayToFile(stored, Value(kAtMeReadFile));
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(notices()));
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 2; }));
    driver->settle();
    // Fetched afresh at every use, since coming back from the detail may have given the row
    // another cell.
    auto row = [&] {
        return std::dynamic_pointer_cast<RelativeTableViewCell>(
            scrollTableToRow(*screen->_mineTableView, IndexPath::forRow(0, 0), TableViewScrollPosition::Top));
    };
    ASSERT_TRUE(row());
    EXPECT_TRUE(driver->isVisible(*row()->unReadLaber)) << "not opened yet";
    ASSERT_TRUE(driver->tap("小周").ok());
    driver->settle();
    // The mark is checked on the list, so the detail has to come off the stack first.
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_FALSE(driver->isVisible(*row()->unReadLaber)) << "opened: read";
    const Value kept = CFileOperate().getArrayFromFile(Value(kAtMeReadFile));
    ASSERT_EQ(kept.asArray().size(), 20U);
    EXPECT_EQ(kept.asArray().front().stringValue(), "old1") << "the oldest key made room";
    EXPECT_EQ(kept.asArray().back().stringValue(), "7001");
}

TEST_F(NoticeRows, FailedPagesKeepTheRowsAndAFailedClearSaysSo) {
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(notices()));
    auto screen = open(0);
    ASSERT_TRUE(waitFor([&] { return screen->_NetMineDataArr.size() == 2; }));
    driver->settle();
    // Replaces the good answer after the first load, so the pull fails while two rows are already
    // listed.
    server->answer(ApiType::NoticeList, ScriptedAnswer::envelope(Value::dictionary(), 5, "服务器维护中"));
    pullDown(*screen->_mineTableView, 80);
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        // The array still has two rows before the failure has been handled too, so the check below
        // means something once the reloading is over.
        return requests(ApiType::NoticeList) == 2 && !screen->minePullingDelegate->isReloading();
    }));
    EXPECT_EQ(screen->_NetMineDataArr.size(), 2U) << "a failed pull keeps the notices";
    EXPECT_TRUE(driver->showsText("小周"));

    server->answer(ApiType::ClearNotices, ScriptedAnswer::envelope(Value::dictionary(), 5, "失败"));
    ASSERT_TRUE(driver->tap("一键清除").ok());
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return driver->showsText("清除失败");
    }));
    // A failed clear is reported and not repeated.
    EXPECT_EQ(requests(ApiType::ClearNotices), 1U);
}

}  // namespace
}  // namespace kv
