// The applications for a classic share against the loopback service: picks
// are applications, kept across pages and refreshes while listed and limited
// to the pieces left; the reason goes on to the courier booking, which gets
// the share and the picked ids themselves; a face-to-face approval ends in the
// shared success steps or in the error told; a failed page keeps rows and
// counter and ends the pull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "itemdetail_support.h"
#include "../../../support/DrawnContrast.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/TypingEnds.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/PullingDelegate.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "Items/ApplicantRecords.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/AppDelegate.h"
#include "Support/ComplainViewController.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationItem.h"
#include "ui/TapDriving.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// Takes the applicants list from its first loaded page through picking, the reason card and the
// screens that follow, and does the same once for its twin, DonationUserListViewController. A test
// scripts an Applicants answer, then calls open, because pushing the screen already requests the
// first page. The helpers act on whichever screen list holds, and rows are addressed by position
// while picks holds application ids, so tests translate between the two. Pieces minus given sets
// how many picks fit, and using up the last one opens the reason card. From there confirmReason
// leads to the booking, whose confirmBlock runs the approval or the courier step.
class ShareApplicants : public itemdetail_test::DetailFixture {
  protected:
    // The pop-up container outlives the test, so a reason card still open is hidden here;
    // otherwise it would lie over the next test's screen.
    void TearDown() override {
        list.reset();
        PopupContainer::shared()->hide(false);
        DetailFixture::TearDown();
    }
    // The difference between pieces and given is what the owner can still hand out: share("3",
    // "1") leaves two picks. By default the owner is the signed-in member, "10001", and the share
    // has state "1".
    static std::shared_ptr<DonationModel> share(const std::string& pieces, const std::string& given,
                                                const std::string& owner = "10001", const std::string& state = "1") {
        auto made = DonationModel::init();
        made->itemLocalID = "2001";
        made->title = "九成新儿童自行车";
        made->state = state;
        made->donationCount = pieces;
        made->appSuccessNum = given;
        made->itemOwner->setUserId(owner);
        return made;
    }
    // Applications 4001.. in that order; `succeeded` has state 2.
    static ScriptedAnswer page(const std::vector<int>& ids, int succeeded = 0) {
        Value rows = Value::array();
        // The name's number is the id modulo 100, so 4001 is "申请人1" and 4011 is "申请人11". The
        // default of 0 for succeeded matches none of the ids, which leaves each row at state "1".
        for (int id : ids)
            rows.append(applicant(std::to_string(id), "申请人" + std::to_string(id % 100), id == succeeded ? "2" : "1"));
        return applicantPage(rows);
    }
    // When a test opens a second list, requests from the first are already counted and the wait
    // ends at once; settlePages then gives the new rows their time to arrive.
    void open(std::shared_ptr<DonationModel> shown) {
        list = MoreDonationUserListViewController::initWithItemModel(std::move(shown));
        push(list);
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::Applicants).size() >= 1; }));
        settlePages();
    }
    // The condition never holds, so the full 0.3 s passes on the clock.
    void settlePages() { afterClock([] { return false; }, 0.3); }
    // A finger pulls the applicants up past the last row (the next page) or down past the first (afresh).
    bool pullUpList() { return test::pullList(*driver, *list->tableView(), true); }
    bool pullDownList() { return test::pullList(*driver, *list->tableView(), false); }
    // A row without an id turns into an empty string rather than being left out, so it shows up as
    // a difference in the comparison.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : list->rows) ids.push_back(row->itemLocalID.value_or(""));
        return ids;
    }
    // The row is scrolled to the middle first, so that it is on the screen when the table is asked
    // for its cell. The cast is unchecked: it relies on the rows of this table being
    // DonationUserListTableCell. A null cell stays null, which is why pick asserts on it.
    std::shared_ptr<DonationUserListTableCell> cell(long row) {
        list->tableView()->scrollToRow(IndexPath::forRow(row, 0), TableViewScrollPosition::Middle, false);
        driver->settle();
        return std::static_pointer_cast<DonationUserListTableCell>(list->tableView()->cellForRow(IndexPath::forRow(row, 0)));
    }
    // Goes through a real tap on the row's button, so a second call for the same row takes the
    // pick back. The row counts only the listed applications, not the succeeded one in the header.
    void pick(long row) {
        auto shown = cell(row);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(driver->tap(*shown->MyApproveButton).ok());
        driver->settle();
    }
    // Reads the drawn button instead of the picks, so a test can tell that the picture follows the
    // model after a reload.
    bool looksPicked(long row) { return cell(row)->MyApproveButton->imageForState(ControlState::Normal) != nullptr; }
    // Types the reason and confirms it; the booking screen comes a second later.
    std::shared_ptr<ExpressInfoViewController> confirmReason(const std::string& reason) {
        // The reason card must already be open with its text view focused, since the text goes to
        // whatever has the focus. The checks are EXPECT_ because ASSERT_ cannot be used in a
        // function that returns a value; if the booking does not come the result is null, and
        // callers assert on it.
        EXPECT_TRUE(list->shareReasonTextView()->isFirstResponder());
        EXPECT_FALSE(list->confirmShareButton()->isEnabled()) << "no reason yet";
        EXPECT_TRUE(driving::typeText(reason).ok());
        driver->settle();
        EXPECT_TRUE(driver->tap(*list->confirmShareButton()).ok());
        afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
        return std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    }

    // The screen the helpers work on; open replaces it, so a cell or button fetched earlier
    // belongs to the former screen.
    std::shared_ptr<MoreDonationUserListViewController> list;
};

// An applicant's reason with emoticon tokens shows them as pictures in the
// list's row, the words around them as text.
TEST_F(ShareApplicants, EmoticonTokensInAReasonArePictures) {
    api.answer(ApiType::Applicants,
               applicantPage(Value::array({applicant("4001", "阿芳", "1", "想要[face101]谢谢[face110]")})));
    open(share("1", "0"));
    // storyPictures gives an empty optional until a text with these words is drawn, so the wait
    // also makes the dereference below valid. The names are compared in order, as the tokens stand
    // in the text.
    ASSERT_TRUE(until([&] { return storyPictures("想要").has_value(); }));
    EXPECT_EQ(*storyPictures("想要"), (std::vector<std::string>{"face101", "face110"}));
    shot("share-applicants-emoticons");
}

TEST_F(ShareApplicants, ThreePiecesWithOneGivenLetTheOwnerPickTwoAndTheBookingGetsTheirIds) {
    api.answer(ApiType::Applicants, page({4001, 4002, 4003, 4004, 4005}, 4002));
    // Three pieces with one given leave two to pick. The share is kept in a variable because the
    // checks at the end compare the later screens' model with this very object.
    auto shown = share("3", "1");
    open(shown);
    ASSERT_TRUE(list->approvedApplication);
    EXPECT_EQ(list->approvedApplication->itemLocalID, "4002") << "the succeeded application sits in the header";
    // With 4002 moved to the header, the row numbers used below are 0 for 4001, 1 for 4003, 2 for
    // 4004 and 3 for 4005.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"4001", "4003", "4004", "4005"}));
    ASSERT_TRUE(list->doneButton());
    EXPECT_FALSE(list->doneButton()->isEnabled());
    // The done button is the app's done picture with its divider beside it.
    auto done = std::dynamic_pointer_cast<Button>(driving::rightBarControl(*list->navigationItem()));
    ASSERT_TRUE(done);
    EXPECT_TRUE(showsPicture(done->imageForState(ControlState::Normal), "nav_bar_btn_done"));
    EXPECT_EQ(list->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_EQ(api.requestsOfType(ApiType::Applicants).front().field("pageSize"), "10");
    shot("share-applicants");

    pick(0);
    EXPECT_TRUE(list->doneButton()->isEnabled());
    // The same row again: the tap takes the pick back, and with no pick left the done button goes
    // out of use.
    pick(0);
    EXPECT_TRUE(list->picks.empty());
    EXPECT_FALSE(list->doneButton()->isEnabled()) << "unpicking the only pick";
    // Picked from the bottom up on purpose: the ids must keep the order of the taps, 4004 then
    // 4001, and not the order of the rows.
    pick(2);
    pick(0);
    EXPECT_EQ(list->picks, (std::vector<std::string>{"4004", "4001"}));
    EXPECT_TRUE(list->shareReasonView()->window()) << "the second pick opens the reason";
    shot("share-applicants-reason");
    // Closing the card without confirming uncovers the rows for the next tap and leaves both picks
    // in place.
    PopupContainer::shared()->hide(false);
    driver->settle();
    // Row 1 is 4003, which would be a third pick where 3 - 1 = 2 are allowed, so the tap changes
    // nothing.
    pick(1);
    EXPECT_EQ(list->picks.size(), 2u) << "no third pick for two pieces left";
    // With the picks complete, the done button brings the reason card back, which confirmReason
    // needs open and focused.
    ASSERT_TRUE(driver->tap(*driving::rightBarControl(*list->navigationItem())).ok());
    driver->settle();

    // Cleared beforehand, so that a value found after the booking opens could only have been
    // written on the way there.
    UserDefaults::standard()->removeObjectForKey("itemLocalIDStr");
    auto booking = confirmReason("你们的理由都很打动我");
    ASSERT_TRUE(booking);
    EXPECT_EQ(shown->shareReason, "你们的理由都很打动我");
    // Compares the pointers: the booking works on the same share object, which is how the reason
    // typed on this screen reaches it.
    EXPECT_EQ(booking->donationModel(), shown);
    EXPECT_FALSE(booking->faceShareButton->isEnabled()) << "face to face only for one receiver";
    // belongToRequest names a single receiver; with two picks it stays empty, and the ids travel
    // in the list handed on below.
    EXPECT_FALSE(shown->belongToRequest);
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("itemLocalIDStr").isNilOrNull()) << "the ids go to the booking itself";
    ASSERT_TRUE(booking->confirmBlock);

    // isFaceToFaceShare was not set to true in this test, so the block goes on to the receivers'
    // page instead of sending an approval.
    booking->confirmBlock();  // a courier hand-over
    afterClock([&] { return navigation->topViewController()->className() == "MoreRecevicerInfoViewController"; }, 2);
    auto receivers = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(receivers);
    EXPECT_EQ(receivers->donationLocalIDStr, "4004,4001") << "in the order picked";
    EXPECT_EQ(receivers->donation, shown);
    // The applications themselves come along too, in the same order as the joined ids. The size is
    // asserted before element 0 is read.
    ASSERT_EQ(receivers->requestModelArr.size(), 2u);
    EXPECT_EQ(receivers->requestModelArr[0]->itemLocalID, "4004");
    EXPECT_TRUE(receivers->confirmBlock);
}

// The white ✓ on the red bar reads as out of use until an application is
// picked: disabled it is drawn fainter than enabled.
TEST_F(ShareApplicants, TheDoneTickIsDrawnFaintUntilAPick) {
    AppDelegate::shared()->configGlobalUIAppearance();  // the app's red bar
    api.answer(ApiType::Applicants, page({4001, 4002}));
    open(share("2", "0"));
    auto done = std::dynamic_pointer_cast<Button>(driving::rightBarControl(*list->navigationItem()));
    ASSERT_TRUE(done);
    ASSERT_FALSE(done->isEnabled());
    // Converted without a target view, which gives window coordinates for measuring the drawn
    // screen. The same rectangle serves both measurements, so only the way the tick is drawn can
    // change the result.
    const Rect tick = done->imageView()->convertRectTo(done->imageView()->bounds(), nullptr);
    const double disabled = test::drawnContrast(*driver, tick);
    shot("share-applicants-tick-disabled");
    pick(0);
    ASSERT_TRUE(done->isEnabled());
    const double enabled = test::drawnContrast(*driver, tick);
    shot("share-applicants-tick-enabled");
    // The enabled tick must beat the disabled one by more than 30 percent, so a tiny difference in
    // drawing does not pass: from 2.0 it has to rise above 2.6.
    EXPECT_GT(enabled, disabled * 1.3) << "enabled " << enabled << ", disabled " << disabled;
}

TEST_F(ShareApplicants, NoPieceLeftTakesNoPickAndAReasonIsCutToWholeCharacters) {
    api.answer(ApiType::Applicants, page({4001, 4003}));
    // Both of the two pieces are given, so 2 - 2 leaves room for no pick at all.
    auto shown = share("2", "2");
    open(shown);
    pick(0);
    EXPECT_TRUE(list->picks.empty());
    EXPECT_FALSE(driver->canTakeFinger(*driving::rightBarControl(*list->navigationItem())).ok())
        << "nothing picked, nothing to hand out";

    // Two pieces left: the second pick opens the reason, typed past 500.
    navigation->popViewControllerAnimated(false);
    // The first list has left the navigation stack before the second share is opened, so the
    // helpers meet one list only.
    driver->settle();
    api.answer(ApiType::Applicants, page({4001, 4003, 4004}));
    auto two = share("2", "0");
    open(two);
    pick(0);
    pick(1);
    ASSERT_TRUE(list->shareReasonView()->window()) << "the second pick opens the reason";
    driver->settle();
    // 499 letters and two characters make 501, one over the limit of 500, so a single "谢" stays.
    // Each of these characters takes three bytes in UTF-8: counting bytes would cut one in the
    // middle, while the kept text is 500 characters in 502 bytes.
    const std::string reason = std::string(499, 'a') + "谢谢";
    ASSERT_TRUE(driving::typeText(reason).ok());
    driver->settle();
    // The reason reaches the share while it is being typed; confirm has not been tapped here.
    EXPECT_EQ(two->shareReason, std::string(499, 'a') + "谢");
}

TEST_F(ShareApplicants, ARefreshThatReordersKeepsThePicksOnTheirApplications) {
    api.answer(ApiType::Applicants, page({4001, 4003, 4004, 4005}));
    // Three pieces are free, so two picks leave one over and the reason card does not open over
    // the list that is pulled next.
    open(share("3", "0"));
    pick(1);  // 4003
    pick(2);  // 4004
    ASSERT_EQ(list->picks, (std::vector<std::string>{"4003", "4004"}));

    api.answer(ApiType::Applicants, page({4005, 4001, 4003}));  // reordered, 4004 gone
    ASSERT_TRUE(pullDownList());
    settlePages();
    // A pull down starts again from page 1 and replaces the rows, so the new order below is
    // exactly the order of the answer.
    EXPECT_EQ(api.requestsOfType(ApiType::Applicants).back().field("sPage"), "1");
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"4005", "4001", "4003"}));
    // 4003 moves from row 1 to row 2 and stays picked; 4004 is no longer among the rows, so its
    // pick goes with it.
    EXPECT_EQ(list->picks, (std::vector<std::string>{"4003"})) << "a pick no longer listed drops";
    EXPECT_FALSE(looksPicked(0));
    EXPECT_FALSE(looksPicked(1));
    EXPECT_TRUE(looksPicked(2)) << "the pick stays on its application, not its old row";
    EXPECT_TRUE(list->doneButton()->isEnabled());

    // None of the picked applications is in this answer, so the last pick drops and the done
    // button must go back out of use by itself.
    api.answer(ApiType::Applicants, page({4009}));
    ASSERT_TRUE(pullDownList());
    settlePages();
    EXPECT_TRUE(list->picks.empty());
    EXPECT_FALSE(list->doneButton()->isEnabled());
}

TEST_F(ShareApplicants, OnePickFaceToFaceIsApprovedOrTheRefusalTold) {
    // The alert field has three readings: an empty string expects success, a text expects an alert
    // with exactly that message, and null expects some alert without fixing its words.
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* alert;  // the error told, or none on success
    };
    const Case cases[] = {{"success", ScriptedAnswer::envelope(), ""},
                          {"refusal", ScriptedAnswer::envelope(Value::dictionary(), 0, "该申请已取消"), "该申请已取消"},
                          {"no connection", ScriptedAnswer::drop(), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.answer(ApiType::Applicants, page({4001, 4003}));
        auto shown = share("1", "0");
        open(shown);
        // The only piece left, so this first pick already opens the reason card that confirmReason
        // types into.
        pick(1);
        auto booking = confirmReason("离得近，当面给你");
        ASSERT_TRUE(booking);
        EXPECT_TRUE(booking->faceShareButton->isEnabled());
        // A single pick is put on the share as its receiver; row 1 is 4003, the id the approval
        // must send.
        ASSERT_TRUE(shown->belongToRequest);
        EXPECT_EQ(shown->belongToRequest->itemLocalID, "4003");
        api.answer(ApiType::ApproveApplication, c.answer);
        shown->isFaceToFaceShare = true;  // as the booking screen's face-to-face step sets it
        // The shown alerts add up over the cases, so each case compares with its own starting
        // count.
        const auto alerts = NetController::shownAlerts().size();
        booking->confirmBlock();
        ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::ApproveApplication).empty(); }));
        EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).back().field("id"), "4003");
        // The pointer is tested before its first character is read, since the last case carries
        // null.
        if (c.alert && !*c.alert) {
            EXPECT_TRUE(afterClock([&] { return driver->showsText("您已成功送出分享!"); }, 4)) << "the success page";
            EXPECT_EQ(NetController::shownAlerts().size(), alerts);
        } else {
            ASSERT_TRUE(afterClock([&] { return NetController::shownAlerts().size() > alerts; }, 4));
            if (c.alert) {
                EXPECT_EQ(NetController::shownAlerts().back().message, c.alert);
            }
            // Waits out the time in which the success steps would have come, then checks that the
            // booking is still on top.
            afterClock([] { return false; }, 3);
            EXPECT_EQ(navigation->topViewController(), booking) << "no success page after a failure";
        }
        // Checked for success and failure alike: the progress overlay must not stay on the booking
        // in either case.
        EXPECT_FALSE(ProgressOverlay::overlayFor(*booking->view()));
        // Each case ends at the root with the list released, so the next one opens a fresh screen
        // with its own share.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        list.reset();
    }
}

TEST_F(ShareApplicants, AFailedPageKeepsRowsAndCounterAndEndsThePull) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                       ScriptedAnswer::truncatedJson()};
    api.answer(ApiType::Applicants, page({4001, 4002, 4003}));
    open(share("1", "0"));
    for (const auto& failure : failures) {
        api.answerOnce(ApiType::Applicants, failure);
        // The failed pull asks for a further page, and the failed pull down below asks for the
        // first one again; neither may disturb what is already listed.
        ASSERT_TRUE(pullUpList());
        settlePages();
        // The counter moves on only when a page arrives. If a failure raised it, the three failed
        // pulls here would make the later request skip page 2.
        EXPECT_EQ(list->currentPage, 1);
        EXPECT_EQ(rowIds().size(), 3u);
        api.answerOnce(ApiType::Applicants, failure);
        ASSERT_TRUE(pullDownList());
        settlePages();
        // The header's loading state is read from the pulling delegate itself: the rows alone
        // would not tell whether the pull had ended.
        auto& pulling = *list->pullingDelegate();
        EXPECT_FALSE(pulling.pullingViewDataSourceIsLoading(*pulling.headerView())) << "the pull ends";
        EXPECT_EQ(rowIds().size(), 3u);
    }
    // The two new rows are added to the three kept ones, which gives five, and the counter now
    // goes to 2.
    api.answerOnce(ApiType::Applicants, page({4011, 4012}));
    ASSERT_TRUE(pullUpList());
    settlePages();
    EXPECT_EQ(api.requestsOfType(ApiType::Applicants).back().field("sPage"), "2") << "the page after the last arrived";
    EXPECT_EQ(list->currentPage, 2);
    EXPECT_EQ(rowIds().size(), 5u);
}

TEST_F(ShareApplicants, SomeoneElsesRowOffersAReportAndTheMembersOwnRowNothing) {
    Value rows = Value::array();
    rows.append(applicant("4001", "申请人1"));
    Value own = applicant("4003", "小林");
    // Turns this row into the signed-in member's own application while the share belongs to
    // "10002", so the member sees the list as an applicant and not as the owner.
    own.set("userId", "10001");
    rows.append(own);
    api.answer(ApiType::Applicants, applicantPage(rows));
    open(share("1", "0", "10002"));
    // The member's own row goes first: it opens nothing, so nothing has to be closed before the
    // other row is tapped.
    ASSERT_TRUE(driver->tap(*cell(1)).ok());
    driver->settle();
    EXPECT_FALSE(driver->showsText("举报")) << "the member's own application";
    ASSERT_TRUE(driver->tap(*cell(0)).ok());
    driver->settle();
    ASSERT_TRUE(driver->showsText("发站内信"));
    ASSERT_TRUE(driver->tap("举报").ok());
    afterClock([&] { return navigation->topViewController()->className() == "ComplainViewController"; }, 2);
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    // The report names the applicant by user id and quotes the application's text, while its key
    // is the id of the share, "2001", and not that of the application, "4001".
    EXPECT_EQ(form->buserid, "u4001");
    EXPECT_EQ(form->bturename, "申请人1");
    EXPECT_EQ(form->bcontent, "准备明年考研。");
    EXPECT_EQ(form->type, "DON_REASON");
    EXPECT_EQ(form->key, "2001");
    EXPECT_EQ(form->index, ComplainViewController::kApplicationReasonIndex);
}

TEST_F(ShareApplicants, TheReceiverBoxShowsToOwnerAndReceiverOnceEnded) {
    struct Case {
        std::string owner, state;
        bool shown;
    };
    // One case meets both conditions and each of the others misses one: the first is the owner's
    // ended share, the second has not ended, and in the third the member is neither the owner nor
    // the receiver, 4002.
    const Case cases[] = {{"10001", "2", true}, {"10001", "1", false}, {"10002", "2", false}};
    for (const Case& c : cases) {
        api.answer(ApiType::Applicants, page({4001, 4002}, 4002));
        open(share("1", "1", c.owner, c.state));
        EXPECT_EQ(list->shouldShowReceiverInfo(), c.shown) << c.owner << " " << c.state;
        // The view's visibility is compared as well as the rule, so the two cannot drift apart.
        EXPECT_EQ(!list->receiverInfoView()->isHidden(), c.shown);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // A receiver with a virtual address: its help, and the recommendation page from a row.
    Value rows = Value::array();
    rows.append(applicant("4001", "申请人1"));
    Value chosen = applicant("4002", "申请人2", "2");
    // The virtual address is set only on the succeeded application, the one the receiver box
    // describes.
    chosen.set("detailAddress", Value::dictionary({{"cityName", "杭州市"}, {"virtualAddr", "杭州文三路服务点A12"}}));
    rows.append(chosen);
    api.answer(ApiType::Applicants, applicantPage(rows));
    open(share("1", "1", "10001", "2"));
    EXPECT_NE(list->receiverInfoView()->text().find("杭州文三路服务点A12"), std::string::npos);
    shot("share-applicants-receiver");
    // The heading works as a switch: this tap folds the box, and the same tap further down unfolds
    // it.
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("收件信息")).ok());
    driver->settle();
    EXPECT_TRUE(list->receiverInfoView()->isHidden()) << "folded";
    // An empty page is enough, because what counts is that the list handles another answer while
    // the box is folded. The member's choice has to survive that.
    api.answerOnce(ApiType::Applicants, applicantPage(Value::array()));
    ASSERT_TRUE(pullUpList());
    settlePages();
    EXPECT_TRUE(list->receiverInfoView()->isHidden()) << "a next page leaves it folded";
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("收件信息")).ok());
    driver->settle();
    EXPECT_FALSE(list->receiverInfoView()->isHidden()) << "unfolded again";
    auto help = driver->findByAccessibilityLabel("什么是虚拟地址？");
    ASSERT_TRUE(help);
    ASSERT_TRUE(driver->tap(*help).ok());
    EXPECT_TRUE(afterClock([&] { return driver->showsText("什么是虚拟地址？"); }, 1));
    // Gives the help alert time to finish coming in before its button is pressed.
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*cell(0)->recommentLaber).ok());
    EXPECT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "RqwebViewViewController"; }, 2));
    navigation->popToRootViewControllerAnimated(false);
    driver->settle();

    // The markup is built by a static function from an application alone, so these cases need no
    // screen and no service answer.
    auto application = RequestModel::init();
    application->contactPhone = "138<0000>";
    application->addressModel = std::make_shared<ItemAddressModel>();
    application->addressModel->cityName = "杭州市";
    application->addressModel->address = "文三路&90号";
    const std::string markup = MoreDonationUserListViewController::receiverInfoMarkup(*application);
    // rfind with position 0 can only match at the very start, so the result 0 means the text
    // begins with the line break.
    EXPECT_EQ(markup.rfind("\n", 0), 0u) << "no name: the phone's line break leads";
    // Angle brackets and ampersands from the member's data are escaped, or the label would read
    // them as markup. City and street are joined with nothing between them.
    EXPECT_NE(markup.find("138&lt;0000&gt;"), std::string::npos);
    EXPECT_NE(markup.find("杭州市文三路&amp;90号"), std::string::npos);
    // Without a virtual address its line is left out altogether, not shown empty.
    EXPECT_EQ(markup.find("虚拟地址"), std::string::npos);
}

TEST_F(ShareApplicants, TheTwinHandsTheShareToTheRowsApplicantAndShowsTheSuccessAlert) {
    api.answer(ApiType::Applicants, page({4001, 4003}));
    auto shown = share("2", "0");
    // The twin is held in a local variable and pushed directly, so the helpers that work through
    // list cannot be used on it.
    auto twin = DonationUserListViewController::initWithItemModel(shown);
    push(twin);
    ASSERT_TRUE(until([&] { return twin->rows.size() == 2; }));
    settlePages();
    EXPECT_FALSE(twin->navigationItem()->rightBarButtonItem()) << "title only";
    auto row = std::static_pointer_cast<DonationUserListTableCell>(twin->tableView()->cellForRow(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row);
    // One tap on the row's button is the whole choice here: there is no done button, so it opens
    // the reason at once and reasonRow remembers which applicant it is for.
    ASSERT_TRUE(driver->tap(*row->MyApproveButton).ok());
    driver->settle();
    EXPECT_EQ(twin->reasonRow, 1);
    // One character more than the 500 at which the other list cuts, and all 501 must arrive.
    ASSERT_TRUE(driving::typeText(std::string(501, 'a')).ok());
    driver->settle();
    EXPECT_EQ(shown->shareReason, std::string(501, 'a')) << "no limit here";
    ASSERT_TRUE(driver->tap(*twin->confirmShareButton()).ok());
    afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
    auto booking = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(booking);
    ASSERT_TRUE(shown->belongToRequest);
    EXPECT_EQ(shown->belongToRequest->itemLocalID, "4003");
    // The bean count in this answer is what brings the badge; the approval cases of the other list
    // answer without it.
    api.answer(ApiType::ApproveApplication,
               ScriptedAnswer::envelope(Value::dictionary({{"bcInfo", Value::dictionary({{"bean", 5}})}})));
    shown->isFaceToFaceShare = true;
    booking->confirmBlock();
    ASSERT_TRUE(until([&] { return !api.requestsOfType(ApiType::ApproveApplication).empty(); }));
    EXPECT_EQ(api.requestsOfType(ApiType::ApproveApplication).back().field("id"), "4003");
    // The steps come one after another: the badge, then the alert in its place, and the success
    // page only after the alert's button. Each wait therefore has to finish before the next check
    // makes sense.
    ASSERT_TRUE(afterClock([&] { return twin->beanBadge() != nullptr; }, 2));
    ASSERT_TRUE(afterClock([&] { return driver->showsText("确认"); }, 4));
    EXPECT_FALSE(twin->beanBadge()) << "the badge goes when the alert comes";
    ASSERT_TRUE(driver->showsText(DonationUserListViewController::kSuccessMessage));
    afterClock([] { return false; }, 0.5);  // the alert has come in
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    EXPECT_TRUE(afterClock([&] { return driver->showsText("您已成功送出分享!"); }, 3)) << "the success page";
}

// An embedding screen hears the done button's state and when to put its own
// input bar aside and back; asking for a reload loads page 1 again.
TEST_F(ShareApplicants, TheEmbeddingHooksFollowThePicksTheReasonAndTheKeyboard) {
    api.answer(ApiType::Applicants, page({4001, 4003, 4004}));
    list = MoreDonationUserListViewController::initWithItemModel(share("3", "0"));
    std::vector<bool> doneStates, barAside;
    // Both hooks are set before the push, because the first report, that the done button is
    // disabled, already comes while the screen loads.
    list->RightButtomEnable = [&](bool enabled) { doneStates.push_back(enabled); };
    list->SendMessageBtn = [&](bool aside) { barAside.push_back(aside); };
    push(list);
    ASSERT_TRUE(until([&] { return list->rows.size() == 3; }));
    settlePages();
    ASSERT_FALSE(doneStates.empty());
    EXPECT_FALSE(doneStates.front()) << "the done button starts disabled";
    // Drops what was reported during loading, so that the comparison below holds just the pick and
    // its undoing.
    doneStates.clear();
    pick(0);
    pick(0);
    EXPECT_EQ(doneStates, (std::vector<bool>{true, false}));

    // One pick of three pieces does not open the reason by itself, so it takes the done button to
    // get there.
    pick(0);
    const auto done = list->navigationItem()->rightBarButtonItems();
    ASSERT_FALSE(done.empty());
    ASSERT_TRUE(driver->tap(*done.front()->customView()).ok());
    driver->settle();
    EXPECT_EQ(barAside, (std::vector<bool>{true})) << "the reason puts the bar aside";
    // Posted twice on purpose: the bar is brought back once for each time it was put aside, so the
    // second notice must add nothing to the record.
    NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification);
    NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification);
    EXPECT_EQ(barAside, (std::vector<bool>{true, false})) << "and the keyboard going down brings it back, once";
    PopupContainer::shared()->hide(false);

    const auto pages = api.requestsOfType(ApiType::Applicants).size();
    // Exactly one more request is expected, and for page 1: setting the flag starts the load
    // without a pull.
    list->setNeedReloadData(true);
    EXPECT_TRUE(list->needReloadData);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::Applicants).size() == pages + 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::Applicants).back().field("sPage"), "1");
}

// The receiver page for the picks, reached directly: it gets the share and the
// ids still listed, in the order picked, and the defaults stay untouched.
TEST_F(ShareApplicants, TheReceiverPageForThePicksGetsTheirIdsDirectly) {
    api.answer(ApiType::Applicants, page({4001, 4003, 4004, 4005}));
    auto shown = share("3", "0");
    open(shown);
    // Two picks out of three free pieces, again against the order of the rows, so that the joined
    // ids below prove the order of picking.
    pick(2);
    pick(0);
    PopupContainer::shared()->hide(false);
    driver->settle();
    (void)UserDefaults::standard()->setObject(Value("9999"), "itemLocalIDStr");
    // Called directly, so neither the reason card nor the booking is passed on the way to the
    // receivers' page.
    list->friendSettingBarButtonAction();
    afterClock([&] { return navigation->topViewController()->className() == "MoreRecevicerInfoViewController"; }, 2);
    auto receivers = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(receivers);
    EXPECT_EQ(receivers->donationLocalIDStr, "4004,4001");
    EXPECT_EQ(receivers->donation, shown);
    // Only the ids and the share are handed over on this way; coming from the booking, the list of
    // applications is filled too.
    EXPECT_TRUE(receivers->requestModelArr.empty());
    EXPECT_TRUE(receivers->confirmBlock);
    // The preset "9999" tells an untouched default from one that was overwritten or removed. It is
    // taken out afterwards, because the defaults outlive the test.
    EXPECT_EQ(UserDefaults::standard()->objectForKey("itemLocalIDStr").asString(), "9999");
    UserDefaults::standard()->removeObjectForKey("itemLocalIDStr");
}

// The letter card to one applicant: the title preset with the share's title,
// sent without an item, "发送成功" or "发送失败" told; "取消" sends nothing.
TEST_F(ShareApplicants, TheLetterCardSendsTitleAndTextAndTellsTheOutcome) {
    api.answer(ApiType::Applicants, page({4001}));
    open(share("1", "0"));
    auto applicant = std::make_shared<ApplyingUserModel>();
    applicant->setUserId(std::string("u4001"));
    applicant->nickName = "申请人1";

    list->sendMessageToUser(applicant);
    // The card is made on demand, so the pointer is tested before its window is asked for.
    afterClock([&] { return list->messageCard() && list->messageCard()->window(); }, 1);
    EXPECT_EQ(list->messageTitleField()->text(), "关于（九成新儿童自行车）");
    EXPECT_EQ(list->messageTitleField()->placeholder(), "输入标题吧");
    // Lets the card finish coming in, so that the picture shows it at rest and the tap meets the
    // button in its final place.
    afterClock([] { return false; }, 0.4);
    shot("share-applicants-letter-card");
    ASSERT_TRUE(driver->tap("取消").ok());
    afterClock([&] { return !list->messageCard()->window(); }, 1);
    EXPECT_TRUE(api.requestsOfType(ApiType::SendLetter).empty());

    struct Case {
        ScriptedAnswer answer;
        const char* told;
    };
    // A refusal, a dropped connection and a broken answer all tell the same words; the service's
    // own message is not what the member reads here.
    const Case cases[] = {{ScriptedAnswer::envelope(), "发送成功"},
                          {ScriptedAnswer::envelope(Value::dictionary(), 0, "对方拒收站内信"), "发送失败"},
                          {ScriptedAnswer::drop(), "发送失败"},
                          {ScriptedAnswer::truncatedJson(), "发送失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        api.answer(ApiType::SendLetter, c.answer);
        list->sendMessageToUser(applicant);
        afterClock([&] { return list->messageCard()->window() != nullptr; }, 1);
        // The card has two fields, and the typed text goes to the focused one, so the focus is put
        // on the letter's body first.
        list->messageTextView()->becomeFirstResponder();
        ASSERT_TRUE(driving::typeText("周末方便来取吗？").ok());
        driver->settle();
        const auto tapped = driver->tap("发送");
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        // The 20 s are an upper bound; the wait ends as soon as the words are shown.
        ASSERT_TRUE(afterClock([&] { return driver->showsText(c.told); }, 20));
        EXPECT_TRUE(afterClock([&] { return ProgressOverlay::allOverlaysFor(*list->view()).empty(); }, 1))
            << "the overlay goes with the answer";
        // The words of this case must be gone before the next one starts: three cases expect
        // "发送失败", and an old tip would satisfy the next wait too early.
        afterClock([] { return false; }, 2);
    }
    const auto sent = api.requestsOfType(ApiType::SendLetter);
    // One request for each case: the cancelled card adds none, and a failed letter is not sent
    // again by itself.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].field("toUser"), "u4001");
    EXPECT_EQ(sent[0].field("title"), "关于（九成新儿童自行车）");
    EXPECT_EQ(sent[0].field("content"), "周末方便来取吗？");
    EXPECT_FALSE(sent[0].field("key")) << "a letter without an item";
}

// A row's letter names the share as its item ("key", "type" "SHA"); a tip
// tells whether it went, and a failure offers nothing more.
TEST_F(ShareApplicants, ARowsLetterNamesTheShareAndTheTipTellsWhetherItWent) {
    api.answer(ApiType::Applicants, page({4001}));
    open(share("1", "0"));
    struct Case {
        ScriptedAnswer answer;
        const char* tip;
    };
    const Case cases[] = {{ScriptedAnswer::envelope(), "站内信已发送"},
                          {ScriptedAnswer::envelope(Value::dictionary(), 0, "对方设置了拒收站内信"), "站内信发送失败"},
                          {ScriptedAnswer::drop(), "站内信发送失败"},
                          {ScriptedAnswer::truncatedJson(), "站内信发送失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        api.answer(ApiType::SendLetter, c.answer);
        // The letters add up over the cases, so each case expects its own count plus one, which
        // also rules out a repeated sending after a failure.
        const auto before = api.requestsOfType(ApiType::SendLetter).size();
        ASSERT_TRUE(driver->tap(*cell(0)->messageButton).ok());
        // The row's letter is written in an alert with a text field, unlike the card in the test
        // above, so it is filled and sent through the topmost alert.
        ASSERT_TRUE(afterClock([&] { return driving::topAlert() != nullptr; }, 1));
        EXPECT_EQ(driving::topAlert()->title(), "关于[九成新儿童自行车]");
        ASSERT_TRUE(driving::typeInto(*driver, *driving::topAlert()->textFieldAtIndex(0), "周末方便来取吗？").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
        ASSERT_TRUE(afterClock([&] { return driver->showsText(c.tip); }, 20));
        EXPECT_FALSE(driver->showsText("重新发送"));
        const auto sent = api.requestsOfType(ApiType::SendLetter);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().field("toUser"), "u4001");
        // The alert's heading starts with "关于", but the title that is sent is only the share's
        // name in brackets.
        EXPECT_EQ(sent.back().field("title"), "[九成新儿童自行车]");
        EXPECT_EQ(sent.back().field("content"), "周末方便来取吗？");
        EXPECT_EQ(sent.back().field("key"), "2001");
        EXPECT_EQ(sent.back().field("type"), "SHA");
        // Both the tip and the alert have to be gone, because the next case looks for the topmost
        // alert and may expect the very same tip.
        afterClock([&] { return !driver->showsText(c.tip) && !driving::topAlert(); }, 4);
    }
}

// Two ways a finger taps the reason's 确定 twice: 0.15 s apart where it went,
// and both in one turn.
struct DoubleTap {
    const char* name;
    bool oneTurn;
};
constexpr DoubleTap kDoubleTaps[] = {{"0.15 s apart", false}, {"in one turn", true}};

// 确定 tapped twice: the first closes the pop-up and the booking comes a
// second later; the second, where the finger was, reaches nothing the pop-up
// covered (a row's letter, its pick): one booking, no letter, the picks kept.
TEST_F(ShareApplicants, TheReasonsConfirmTappedTwiceOpensOneBookingAndNothingBelow) {
    for (const DoubleTap& timing : kDoubleTaps) {
        SCOPED_TRACE(timing.name);
        api.answer(ApiType::Applicants, page({4001, 4002, 4003}));
        open(share("2", "0"));
        const std::size_t depth = navigation->viewControllers().size();
        pick(0);
        // Two pieces and two picks: the second one opens the reason card without the done button.
        pick(1);
        ASSERT_TRUE(list->shareReasonView() && list->shareReasonView()->window()) << "the last piece picked opens the reason";
        ASSERT_TRUE(driving::typeText("都很需要").ok());
        driver->settle();
        // A copy, to compare with after the taps: a second tap that fell through to a row's button
        // would change the picks.
        const std::vector<std::string> picked = list->picks;
        auto confirm = list->confirmShareButton();
        ASSERT_TRUE(driver->canTakeFinger(*confirm).ok());
        if (timing.oneTurn) {
            ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *confirm).ok());
        } else {
            // The place is worked out while the button is still there; the second tap goes to that
            // same point even though the card may have closed in between.
            const Point finger = *driver->touchPoint(*confirm);
            ASSERT_TRUE(driver->tapAt(finger).ok());
            // The hold of a tap is taken off the pause, so that the two together come to 0.15 s.
            driver->advance(0.15 - Driver::kTapHold);
            ASSERT_TRUE(driver->tapAt(finger).ok());
        }
        afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
        driver->settle();
        // One screen more than before: a second booking would make it two, even though the top
        // screen would look the same.
        ASSERT_EQ(navigation->viewControllers().size(), depth + 1) << "top: " << navigation->topViewController()->className();
        EXPECT_EQ(navigation->topViewController()->className(), "ExpressInfoViewController");
        EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "a letter alert over the booking";
        EXPECT_EQ(list->picks, picked);
        EXPECT_FALSE(PopupContainer::shared()->isShowing());
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The same card by the typing-end rows: the reason typed on the drawn keys, a
// touch on its title or its blank band, and 0.4 s later the member's tap on
// 确定 goes on to the courier booking with the picks.
TEST_F(ShareApplicants, TheReasonCardsTypingEndsAndItsConfirmTakesTheNextTap) {
    api.answer(ApiType::Applicants, page({4001, 4002, 4003}));
    // Starts by clearing away whatever the row before left on top, then brings up the reason card
    // by picking both pieces, so each row begins from the same state.
    auto reach = [this](Driver&) {
        navigation->popToRootViewControllerAnimated(false);
        PopupContainer::shared()->hide(false);
        driver->settle();
        open(share("2", "0"));
        pick(0);
        pick(1);
    };
    auto field = [this](Driver&) -> std::shared_ptr<View> { return list->shareReasonTextView(); };
    auto confirm = [this](Driver&) -> std::shared_ptr<View> { return list->confirmShareButton(); };
    // Arriving at the booking is not enough: the picks must still be both applications in order,
    // since a touch that went through the card could have changed them. The failure text names the
    // top screen, the number of picks and the pop-up's state.
    auto booked = [this](Driver& d) -> ::testing::AssertionResult {
        const bool booked = test::acts::until("the booking", [this] {
            return navigation->topViewController()->className() == "ExpressInfoViewController";
        })(d);
        if (booked && list->picks == std::vector<std::string>{"4001", "4002"})
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not the courier booking with both picks: on top "
                                             << navigation->topViewController()->className() << ", "
                                             << list->picks.size() << " picks, pop-up "
                                             << PopupContainer::shared()->isShowing();
    };
    // The two rows differ in their name and in the point touched to end the typing; the way there,
    // the text and the final check are the same.
    const std::vector<test::TypingEndRow> rows = {
        {"itemdetail-share-reason-card-title", reach, field, "xuyao", test::TypingEndWay::TouchAt, {},
         [this](Driver&) { return *driver->touchPoint(*driver->findByText("分享理由")); }, "", confirm, booked},
        {"itemdetail-share-reason-card-band", reach, field, "xuyao", test::TypingEndWay::TouchAt, {},
         [this](Driver&) {
             // In window coordinates, 6 points in from the card's left edge and 4 above its
             // bottom: with minX 20 and maxY 300 this is (26, 296), on the card but beside its
             // controls.
             const Rect card = list->shareReasonView()->convertRectTo(list->shareReasonView()->bounds(), nullptr);
             return Point{card.minX() + 6, card.maxY() - 4};
         },
         "", confirm, booked},
    };
    test::expectEachRowEndsTyping(*driver, rows, [this] {
        navigation->popToRootViewControllerAnimated(false);
        PopupContainer::shared()->hide(false);
        driver->settle();
    });
}

// A touch on the reason card's title or its blank band puts the keys away and
// leaves the pop-up, the reason and the picks; 确定 then takes the first tap.
TEST_F(ShareApplicants, ATouchOnTheReasonCardEndsTypingAndKeepsThePopup) {
    api.answer(ApiType::Applicants, page({4001, 4002, 4003}));
    auto shown = share("2", "0");
    open(shown);
    pick(0);
    pick(1);
    ASSERT_TRUE(driving::typeText("都很需要").ok());
    driver->settle();
    const Rect card = list->shareReasonView()->convertRectTo(list->shareReasonView()->bounds(), nullptr);
    // Both points are worked out once, before the first touch, and used as they are in the two
    // passes.
    const Point touches[] = {*driver->touchPoint(*driver->findByText("分享理由")), {card.minX() + 6, card.maxY() - 4}};
    for (const Point& at : touches) {
        // The first pass finds the text view still focused from the typing. Its touch ends that,
        // so the second pass has to tap the field to bring the keys up again.
        if (!list->shareReasonTextView()->isFirstResponder()) {
            ASSERT_TRUE(driver->tap(*list->shareReasonTextView()).ok());
        }
        driver->settle();
        ASSERT_TRUE(Keyboard::shared()->isVisible());
        ASSERT_TRUE(driver->tapAt(at).ok());
        driver->settle();
        EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "a touch on the card closed the pop-up";
        EXPECT_FALSE(list->shareReasonTextView()->isFirstResponder());
        EXPECT_FALSE(Keyboard::shared()->isVisible()) << "the keys stay up";
    }
    // Checked after both touches: ending the typing must cost neither the picks nor the reason
    // already written to the share.
    EXPECT_EQ(list->picks, (std::vector<std::string>{"4001", "4002"}));
    EXPECT_EQ(shown->shareReason, "都很需要");
    ASSERT_TRUE(driver->tap(*list->confirmShareButton()).ok());
    afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
    EXPECT_EQ(navigation->topViewController()->className(), "ExpressInfoViewController");
}

// The owner picks an applicant with her ✓ and 0.2 s later taps the letter
// icon of the same row, off centre toward each other: the pick redrew the
// row (its ✓ lost its words), but the row is the same application and the
// icon another control of it, so the letter to her opens, as it does at a
// member's pace.
TEST_F(ShareApplicants, TheLetterIconTappedRightAfterThePickOpensTheLetter) {
    api.answer(ApiType::Applicants, page({4001, 4002, 4003}));
    // With three pieces free, one pick leaves the reason card closed, so the letter icon is still
    // within reach for the second tap.
    open(share("3", "0"));
    auto row = cell(0);
    ASSERT_TRUE(row);
    const Rect tick = row->MyApproveButton->convertRectTo(row->MyApproveButton->bounds(), nullptr);
    const Rect letter = row->messageButton->convertRectTo(row->messageButton->bounds(), nullptr);
    // Each finger lands inside its control, 3 points in from the edge facing the other.
    const auto toward = [](const Rect& from, const Rect& to) {
        // Takes the point of one rectangle nearest to the middle of the other, kept 3 points
        // inside the edge. If a control spans x 200 to 240 and the other's middle is at 260, the
        // finger lands at 237; a middle at 220 is used unchanged.
        return Point{std::clamp(to.midX(), from.minX() + 3, from.maxX() - 3),
                     std::clamp(to.midY(), from.minY() + 3, from.maxY() - 3)};
    };
    const Point onTick = toward(tick, letter);
    const Point onLetter = toward(letter, tick);
    // Guards the set-up: if the layout moved the two controls further apart, the test would still
    // pass without trying the close pair of taps it is about.
    ASSERT_LE(std::hypot(onTick.x - onLetter.x, onTick.y - onLetter.y), 30)
        << "the two lie within a double tap's reach";
    // Leaves enough time after any earlier tap, so that the first tap here is not taken as the
    // second half of a pair.
    driver->waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver->tapAt(onTick).ok());
    // Asserted before the second tap, because the case only counts if the pick has already been
    // made when the letter icon is touched.
    ASSERT_EQ(list->picks, (std::vector<std::string>{"4001"})) << "the ✓ picks";
    driver->waitSinceLastTap(0.2 - Driver::kTapHold);
    // The result is kept instead of asserted at once, so that a dropped tap is reported with the
    // driver's own reason and the checks after it still run.
    const Status tapped = driver->tapAt(onLetter);
    EXPECT_TRUE(tapped.ok()) << "the letter icon's tap was dropped: "
                             << (tapped.ok() ? "" : tapped.error().localizedDescription);
    driver->settle();
    EXPECT_TRUE(driver->showsText("关于[九成新儿童自行车]")) << "the letter to her opens";
    EXPECT_EQ(list->picks, (std::vector<std::string>{"4001"})) << "the letter takes nothing back";
}

}  // namespace
}  // namespace kv
