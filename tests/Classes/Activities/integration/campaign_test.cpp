// The charity campaign against the loopback service: the page's header and
// donate button by state, the donor row's size and paging key, praise on
// one's own campaign, a failed load closing the page, the comment bar (the
// 200 limit, the civility warning once per version, a send that keeps its
// text on failure and counts on success), and the two donation steps with
// their checks, the gift's body and the way back to the campaign; the share
// sheet's caption.
#include <gtest/gtest.h>

#include "../../../support/FingerPulls.h"
#include "../../../support/FingerSending.h"
#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Activities/ActivitysSharePhotoCell.h"
#include "Activities/CampaignDonation.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Addresses/DonSenderInfoVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Comments/CommentBaseVC.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Shell/AppDelegate.h"
#include "Shell/LoginViewController.h"
#include "activities_support.h"
#include "device/DeviceInfo.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "net/HttpOperation.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// Builds the detail answer the page is checked against. The tests read its numbers back: praiseNum
// 3 as the label "3", commentNum 2 as "2条评论" and donation_num 12 as "已有12人参与捐助活动:", so changing
// one here breaks those checks. The default organiser 20001 differs from the signed-in member
// 10001, which leaves the praise button usable unless a test passes "10001".
Value campaignAnswer(const std::string& state, const std::string& organiser = "20001") {
    return Value::dictionary(
        {{"requestInfo", Value::dictionary({{"id", "5001"}, {"title", "给山区孩子送冬衣"}, {"state", state},
                                            {"story", "山里的冬天来得早，孩子们缺少厚衣服。"},
                                            {"createTm", "20261201093000000"}, {"imgs", Value::array()}})},
         {"userInfo", Value::dictionary({{"userid", organiser}, {"true_name", "爱心社"}, {"usr_img", ""}})},
         {"reqAction", Value::dictionary({{"isPraise", "0"}, {"praiseNum", 3}, {"commentNum", 2}, {"donation_num", 12}})}});
}

// Donor i gets userId 30000 + i and a time whose two-digit part is 10 + i, so donor 9 has
// "20261201091900000". Times are distinct and rise with i, which lets one of them serve as the
// paging key; i has to stay below 90 to keep that part at two digits. A count of 0 gives an empty
// list, not a missing one.
Value donors(int from, int count) {
    Value list = Value::array();
    for (int i = from; i < from + count; ++i)
        list.append(Value::dictionary({{"userId", std::to_string(30000 + i)}, {"username", "捐赠者" + std::to_string(i)},
                                       {"nick_name", "好心人" + std::to_string(i)}, {"usr_img", ""},
                                       {"createTm", "2026120109" + std::to_string(10 + i) + "00000"}}));
    return Value::dictionary({{"donationList", list}});
}

class Campaign : public test::ActivitiesFixture {
  protected:
    // Both answers are registered before the push, because the page asks for the campaign and its
    // donors as it opens. The answers stay in force for later loads until a test replaces them, so
    // reloads in a test see the same campaign again.
    std::shared_ptr<CampaignDonationsMainVC> open(const std::string& state = "1", int donorCount = 10) {
        server->answer(ApiType::CampaignDetail, ScriptedAnswer::envelope(campaignAnswer(state)));
        server->answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(donors(0, donorCount)));
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "5001";
        auto page = CampaignDonationsMainVC::initWithItemModel(campaign);
        push(page);
        // The title comes from one request and the donors from another, so the wait covers both.
        // EXPECT is used because ASSERT returns from a void function and cannot be used in one
        // that returns the page.
        EXPECT_TRUE(until([&] {
            return page->titleLabel->text() == "给山区孩子送冬衣" &&
                   page->donDataSourceArray.size() == static_cast<std::size_t>(donorCount);
        }));
        return page;
    }
    // The donors' avatars a finger reaches in the donor row, the list dragged to its end first.
    std::size_t shownDonors(CampaignDonationSBaseVC& page) {
        // An answer's completion may have just started the list's inset coming back: the finger waits for it.
        driver->settle();
        auto& list = *page.activityTableView;
        // The largest offset the content allows, leaving the inset out. With content 700 high in
        // bounds of 504 this is 196; from offset 50 the drag is 50 - 196 = -146, a finger moving
        // up. Content shorter than the bounds gives a negative value, and a list at rest at offset
        // 0 is then not dragged.
        const double bottom = list.contentSize().height - list.bounds().size.height;
        if (bottom > list.contentOffset().y) {
            dragScrollView(list, {0, list.contentOffset().y - bottom}, {0, 0});
            settleScrolling(list);
            driver->settle();
        }
        // A missing cell, or one of another class, counts as no donors. The caller's comparison
        // with the expected number then fails with a readable message instead of a null pointer
        // being followed.
        auto row = std::dynamic_pointer_cast<CampaignDSTableViewCell>(list.cellForRow(IndexPath{0, 0}));
        if (!row) return 0;
        std::size_t shown = 0;
        // Asking the driver about each avatar counts the ones a finger can really reach. The
        // number of subviews alone would also include avatars that are clipped or covered.
        for (const auto& avatar : row->personScrollView->subviews())
            if (driver->canTakeFinger(*avatar).ok()) ++shown;
        return shown;
    }
    // Why the donors are not all reachable, for a failure's message.
    std::string donorsSeen(CampaignDonationSBaseVC& page) {
        auto& list = *page.activityTableView;
        std::string seen = "offset " + std::to_string(list.contentOffset().y) + ", content " +
                           std::to_string(list.contentSize().height) + ", bounds " +
                           std::to_string(list.bounds().size.height) + ", inset " +
                           std::to_string(list.contentInset().bottom);
        auto row = std::dynamic_pointer_cast<CampaignDSTableViewCell>(list.cellForRow(IndexPath{0, 0}));
        if (!row) return seen + ": no donor row";
        for (const auto& avatar : row->personScrollView->subviews()) {
            // The first avatar that refuses the finger ends the search, since its reason together
            // with the list's measurements is enough to explain a wrong count.
            const Status free = driver->canTakeFinger(*avatar);
            if (!free) return seen + ": " + free.error().localizedDescription;
        }
        return seen;
    }
};

// Checks the row's arithmetic on the static height function and on a cell built by hand, with no
// page opened and no request made.
TEST_F(Campaign, TheDonorRowGrowsByWholeLines) {
    struct Case {
        std::size_t donors;
        double height;
    };
    // Five avatars fill a line, and the height is 10 + 53 for each line begun. 5 donors make one
    // line, 63; 6 start a second, 116; 11 start a third, 10 + 3 * 53 = 169. The cases sit on both
    // sides of the first line break, where a rounding mistake would show.
    for (const Case c : {Case{5, 63}, Case{6, 116}, Case{11, 169}})
        EXPECT_EQ(CampaignDonationSBaseVC::donorRowHeight(c.donors), c.height) << c.donors;
    auto row = std::make_shared<CampaignDSTableViewCell>();
    std::vector<std::shared_ptr<ItemModel>> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(DonationModel::init());
    row->setItem(twelve);
    const auto& avatars = row->personScrollView->subviews();
    ASSERT_EQ(avatars.size(), 12u);
    // Avatar i stands at x = 15 + 60 * (i % 5) and y = 10 + 53 * (i / 5). Index 4 ends the first
    // line at 15 + 240 = 255, index 5 wraps to (15, 63), and index 11 is second on the third line
    // at (75, 116).
    EXPECT_EQ(avatars[4]->frame().origin, (Point{255, 10}));
    EXPECT_EQ(avatars[5]->frame().origin, (Point{15, 63}));
    EXPECT_EQ(avatars[10]->frame().origin, (Point{15, 116}));
    EXPECT_EQ(avatars[11]->frame().origin, (Point{75, 116}));
    // Three lines of 53 make 159, ten less than the 169 the row height function gives for the same
    // three lines. The two values are separate and should not be expected to match.
    EXPECT_EQ(row->personScrollView->contentSize().height, 159);
}

// One long walk on a single page: first load, next page, failed page, then four returns from the
// comments. Each part starts from the donors and the scroll position the part before it left, so
// the order of the parts matters.
TEST_F(Campaign, TheHeaderTheDonateButtonByStateAndTheNextDonors) {
    auto page = open("1", 10);
    for (const char* text : {"募捐活动", "给山区孩子送冬衣", "爱心社", "地址保密", "已有12人参与捐助活动:", "2条评论", "我要捐赠"})
        EXPECT_TRUE(driver->showsText(text)) << text;
    EXPECT_TRUE(driver->canTakeFinger(*page->actionButton).ok());
    EXPECT_TRUE(driver->canTakeFinger(*page->praiseButton).ok());
    const auto first = server->requestsOfType(ApiType::CampaignDonors).back();
    EXPECT_EQ(first.field("id"), std::string("5001"));
    // The first page is asked for without a key. An empty minTm would be a different request, so
    // the check is that the field is absent.
    EXPECT_FALSE(first.field("minTm").has_value());
    EXPECT_EQ(shownDonors(*page), 10u);
    shot("campaign");

    // Pull-up: the tenth donor's time is the key; the next ones follow the tenth.
    // The finger pulls the page up past the footer's threshold; the service answers the page by its key.
    const auto pullForMore = [&] { ASSERT_TRUE(test::pullList(*driver, *page->activityTableView, true)) << "the campaign pulls up"; };
    // Read before the pull, while the tenth donor is still the last one: once the next page has
    // landed, the list's end is elsewhere. The answer below is bound to this value, so a request
    // carrying another key would not be given the three further donors and the wait for 10 + 3 =
    // 13 would fail.
    const std::string tenth = page->donDataSourceArray[9]->createTime.value_or("");
    server->answerWhere(ApiType::CampaignDonors, {{"minTm", tenth}}, ScriptedAnswer::envelope(donors(10, 3)));
    // The number of donor requests so far. The checks after each pull are relative to it: asked +
    // 1 after the good page, asked + 2 after the failed one, which shows that one pull sends one
    // request.
    const std::size_t asked = requests(ApiType::CampaignDonors);
    pullForMore();
    ASSERT_TRUE(until([&] { return page->donDataSourceArray.size() == 13; }));
    EXPECT_EQ(requests(ApiType::CampaignDonors), asked + 1);
    EXPECT_EQ(server->requestsOfType(ApiType::CampaignDonors).back().field("minTm"), tenth);
    // Index 10 is the first donor of the second page, so userId 30010 proves the page was appended
    // after the old ones rather than put before them or in their place.
    EXPECT_EQ(page->donDataSourceArray[10]->owner()->userId(), std::optional<std::string>("30010"));
    EXPECT_EQ(shownDonors(*page), 13u);
    // A failed next page keeps the list.
    server->answer(ApiType::CampaignDonors, ScriptedAnswer::drop());
    pullForMore();
    // A failed page leaves the array as it was, so there is no change in the list to wait for. The
    // wait is for the second request to have gone out and for nothing to be in flight; the first
    // condition alone would let the check run before the failure had arrived.
    ASSERT_TRUE(until([&] {
        return requests(ApiType::CampaignDonors) == asked + 2 && HttpOperation::inFlightCount() == 0;
    }));
    settle();
    EXPECT_EQ(shownDonors(*page), 13u) << donorsSeen(*page);

    // The member reads the comments and comes back: the page loads the campaign
    // anew, and the button follows the state it has now. The header laid out
    // again is no taller, and the donors start again from the first page.
    const double height = page->headerView->frame().size.height;
    // The dropped answer set above would otherwise meet the reloads below as well. One answer is
    // enough for the whole loop, because it stays registered.
    server->answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(donors(0, 10)));
    struct Case {
        const char* state;
        const char* button;
        bool open;
    };
    // The open state comes last on purpose of order: by then the button has been disabled several
    // times, so the row also shows that a reload enables it again and does not merely leave it as
    // it started.
    for (const Case c : {Case{"0", "活动结束", false}, Case{"2", "活动结束", false}, Case{"", "活动结束", false},
                         Case{"1", "我要捐赠", true}}) {
        SCOPED_TRACE(c.state);
        server->answerWhere(ApiType::CampaignDetail, {{"requestId", "5001"}},
                            ScriptedAnswer::envelope(campaignAnswer(c.state)));
        // Taken before leaving the page, so that the wait after coming back can be met by a new
        // load and not by one already counted.
        const std::size_t loads = requests(ApiType::CampaignDetail);
        ASSERT_TRUE(driver->tap(*page->rightBarButton).ok());
        ASSERT_TRUE(until([&] { return top<CommentsVC>() != nullptr; }));
        ASSERT_TRUE(goBack());
        ASSERT_EQ(navigation->topViewController(), page);
        // Three things have to hold before the page is read: a new detail request was sent,
        // nothing is in flight, which covers the donors too, and the progress overlay is gone.
        // While the overlay is up, the finger checks below would measure it and not the button.
        ASSERT_TRUE(until([&] {
            return requests(ApiType::CampaignDetail) > loads && HttpOperation::inFlightCount() == 0 &&
                   !ProgressOverlay::overlayFor(*page->view());
        }));
        driver->settle();
        EXPECT_TRUE(driver->showsText(c.button));
        EXPECT_FALSE(driver->showsText(c.open ? "活动结束" : "我要捐赠"));
        // The status tells why a finger is refused. Comparing the code with kDriverDisabled
        // separates a button that is switched off from one that is covered or off screen, which
        // would fail a plain tap just the same.
        const Status finger = driver->canTakeFinger(*page->actionButton);
        if (c.open) {
            EXPECT_TRUE(finger.ok()) << finger.error().localizedDescription;
        } else {
            ASSERT_FALSE(finger.ok());
            EXPECT_EQ(finger.error().code, kDriverDisabled);
        }
        // Laying the header out on each reload must replace the old heights and not add to them.
        // The height is the one measured before the loop, so growth of any size on any of the four
        // returns is caught.
        EXPECT_EQ(page->headerView->frame().size.height, height);
        EXPECT_FALSE(server->requestsOfType(ApiType::CampaignDonors).back().field("minTm").has_value());
        EXPECT_EQ(shownDonors(*page), 10u);
        if (std::string(c.state) == "0") shot("campaign_ended");
    }
}

TEST_F(Campaign, OnesOwnCampaignCannotBePraised) {
    // The organiser is the signed-in member, 10001. The shared open() cannot be used here because
    // it answers with the default organiser 20001.
    server->answer(ApiType::CampaignDetail, ScriptedAnswer::envelope(campaignAnswer("1", "10001")));
    server->answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(donors(0, 1)));
    auto campaign = HomePageTemplateModel::init();
    campaign->redirect_param = "5001";
    auto page = CampaignDonationsMainVC::initWithItemModel(campaign);
    push(page);
    ASSERT_TRUE(until([&] { return page->nickNameLabel->text() == "爱心社"; }));
    driver->settle();
    // The praise is drawn but takes no finger.
    EXPECT_TRUE(driver->showsText("赞"));
    const Status praise = driver->canTakeFinger(*page->praiseButton);
    ASSERT_FALSE(praise.ok());
    EXPECT_EQ(praise.error().code, kDriverDisabled) << praise.error().localizedDescription;
    // The finger on the organiser's avatar opens nothing for one's own campaign.
    ASSERT_TRUE(driver->tap(*page->avatarImageView).ok());
    // Opening a page would take some time to show, so the driver runs until things are at rest
    // before the top page is compared. Checked at once, the comparison would pass even if a push
    // had just begun.
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), page);
}

// The failures run first on the same page, so each one has to leave the button enabled and
// unselected for the next tap to work, and the count has to be still 3 when the good answer takes
// it to 4.
TEST_F(Campaign, APraiseCountsOrSaysWhyItFailed) {
    auto page = open("1", 1);
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::Praise, failure.answer);
        // shownAlerts() keeps a growing record, so a new alert is recognised by the count passing
        // this value. An alert left from the previous failure cannot satisfy the wait.
        const std::size_t told = NetController::shownAlerts().size();
        ASSERT_TRUE(driver->tap(*page->praiseButton).ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
        EXPECT_TRUE(page->praiseButton->isEnabled());
        EXPECT_FALSE(page->praiseButton->isSelected());
        EXPECT_EQ(page->praiseCountLabel->text(), "3");
    }
    // An envelope around an empty dictionary is a success with nothing in it. The new count of 4
    // is therefore the page's own 3 + 1, not a number sent by the service.
    server->answerOnce(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*page->praiseButton).ok());
    ASSERT_TRUE(until([&] { return page->praiseCountLabel->text() == "4"; }));
    EXPECT_TRUE(page->praiseButton->isSelected());
    EXPECT_EQ(server->requestsOfType(ApiType::Praise).back().field("type"), std::string("COLL"));
}

// Each failure gets a page of its own, since the page closes itself once the alert is answered.
// The wait for the root at the end of a round is both the check and the clean start for the next
// one.
TEST_F(Campaign, AFailedLoadShowsTheErrorAndCloses) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::CampaignDetail, failure.answer);
        server->answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(donors(0, 0)));
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "5001";
        auto page = CampaignDonationsMainVC::initWithItemModel(campaign);
        push(page);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->title(), "服务器异常");
        EXPECT_FALSE(driving::topAlert()->message().empty());
        EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
        // The donors' answer lands first: under load it may come after the failure.
        ASSERT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0; }));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController() == root; }));
    }
}

TEST_F(Campaign, TheCommentBar) {
    auto page = open("1", 2);
    // The civility warning: once per version.
    (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
    // The number of alerts already up is the baseline: the first tap must add exactly one, and the
    // second start of typing must leave the number back here.
    const auto before = AlertView::visibleAlerts().size();
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    driver->settle();
    EXPECT_EQ(AlertView::visibleAlerts().size(), before + 1);
    EXPECT_TRUE(driver->showsText("请您注意言辞"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();
    // Typing ended by a finger beside the bar, then begun again: no second warning.
    ASSERT_TRUE(driver->tapAt({160, 100}).ok());
    driver->settle();
    // If the bar still had the focus, the next tap would not begin typing anew and the missing
    // warning would prove nothing.
    ASSERT_FALSE(page->messageTextView()->isFirstResponder());
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    driver->settle();
    EXPECT_FALSE(driver->showsText("请您注意言辞"));
    EXPECT_EQ(AlertView::visibleAlerts().size(), before);

    // A 250-character paste: one alert, the first 200 kept.
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    ASSERT_TRUE(driving::typeComposed("zhantie", std::string(250, 'p')).ok());
    driver->settle();
    // The length is counted in UTF-16 units. Each 'p' is one unit, so of the 250 put in at once
    // the first 200 remain and 50 are cut off within a single change of the text.
    EXPECT_EQ(utf16Length(page->messageTextView()->text()), 200u);
    ASSERT_TRUE(driving::topAlert());
    EXPECT_EQ(driving::topAlert()->message(), "请限制输入字符在200以内");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_TRUE(until([&] { return !driving::topAlert(); }));

    // A member without a ticket is sent to the login screen before any comment goes out, as the
    // login tests below show. The failures that follow are failures of the request itself, so a
    // ticket must be there.
    ASSERT_TRUE(UserModel::sharedUser()->ticket().has_value());
    // A failed send leaves the text in an unlocked bar.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::PostComment, failure.answer);
        const std::size_t posts = requests(ApiType::PostComment);
        const std::size_t told = NetController::shownAlerts().size();
        ASSERT_TRUE(
            test::writeAndSend(*driver, *page->messageTextView(), *page->sendMessageBtn(), "一起加油"));
        // Two waits in order: the request must have left, and then its failure must have been
        // told. Without the first, an alert raised before sending, such as one for a rejected
        // text, would pass for a failed send.
        ASSERT_TRUE(until([&] { return requests(ApiType::PostComment) > posts; }));
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
        EXPECT_EQ(page->messageTextView()->text(), "一起加油");
        EXPECT_TRUE(page->messageTextView()->isEditable());
        EXPECT_FALSE(page->messageTextView()->isHidden());
        EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
        EXPECT_EQ(page->rightBarButton->currentTitle(), "2条评论");
        // An open alert lies over the page and would take the finger meant for the bar in the next
        // round.
        ASSERT_TRUE(test::closeAlerts(*driver));
    }
    // A sent comment counts and shows the rewards.
    server->answerOnce(ApiType::PostComment, ScriptedAnswer::envelope(parse(
        R"({"actionProps":[{"prop":"ACTIVE","code":"1","num":"2"},{"prop":"POPULARITY","code":"1","num":"1"}]})")));
    ASSERT_TRUE(test::writeAndSend(*driver, *page->messageTextView(), *page->sendMessageBtn(), "一起加油"));
    // The title moves from "2条评论" to "3条评论", which is the sign that the answer has been handled.
    // The checks of the cleared text and the reward message depend on that and come after it.
    ASSERT_TRUE(until([&] { return page->rightBarButton->currentTitle() == "3条评论"; }));
    const auto sent = server->requestsOfType(ApiType::PostComment).back();
    EXPECT_EQ(sent.field("content"), std::string("一起加油"));
    EXPECT_EQ(sent.field("type"), std::string("COLL"));
    EXPECT_EQ(sent.field("key"), std::string("5001"));
    EXPECT_TRUE(page->messageTextView()->text().empty());
    // The message is put together from the answer's actionProps: ACTIVE with num 2 becomes
    // "活跃度:+2" and POPULARITY with num 1 becomes "人气:+1", under the line that says the comment
    // succeeded.
    EXPECT_TRUE(driver->showsText("评论成功\n活跃度:+2人气:+1"));
}

TEST_F(Campaign, ARefusedLoginLeavesTheTextInTheUnlockedBar) {
    auto page = open("1", 2);
    // The gate shows its login screen over the app's window.
    AppDelegate::shared()->window = window;
    // The delegate is shared by the whole process. Putting the reset in a destructor clears the
    // window even when an ASSERT leaves the test early, so a later test does not find this test's
    // window there.
    struct Restore {
        ~Restore() { AppDelegate::shared()->window.reset(); }
    } restore;
    // The ticket is dropped after the page has loaded, so the missing login is first met when the
    // comment is sent.
    UserModel::sharedUser()->resetUserTicket();
    // The member reads the rules the first tap in the bar shows, then writes.
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    driver->settle();
    // The rules are shown once per version and the flag lives in the shared defaults, so whether
    // the alert appears depends on what ran before. The test accepts both cases.
    if (driving::topAlert()) {
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    }
    ASSERT_TRUE(test::writeAndSend(*driver, *page->messageTextView(), *page->sendMessageBtn(), "一起加油"));
    ASSERT_TRUE(until([&] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; }));
    EXPECT_FALSE(page->messageTextView()->isEditable()) << "locked while the gate decides";
    // The member leaves the login screen through its cancel button.
    auto login = UserModel::sharedUser()->presentedLoginViewController();
    bool cancelled = false;
    // Not all bar items need hold a button: items whose custom view is something else are skipped
    // by the cast. The first button that takes the tap ends the trying, because a further tap
    // would land on a screen that is already closing.
    for (const auto& item : login->navigationItem()->leftBarButtonItems())
        if (auto button = std::dynamic_pointer_cast<Button>(item->customView()); button && !cancelled)
            cancelled = driver->tap(*button).ok();
    ASSERT_TRUE(cancelled);
    // The bar becoming editable again is the sign that the gate has given its answer. The text,
    // the overlay and the request count are read after it, when a late send or a late clearing
    // would be visible.
    ASSERT_TRUE(until([&] { return page->messageTextView()->isEditable(); }));
    EXPECT_EQ(page->messageTextView()->text(), "一起加油");
    EXPECT_FALSE(page->messageTextView()->isHidden());
    EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
    EXPECT_EQ(requests(ApiType::PostComment), 0u);
}

// A touch beside the campaign's bar ends the typing; the bar's 分享, which
// lay under the keys, opens the share sheet on the member's next tap.
TEST_F(Campaign, ATouchBesideTheBarEndsTypingAndItsShareTakesTheNextTap) {
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    // Declared outside the row because its steps share it: the opening step fills it and the later
    // ones read it through the reference. It is null until then, so no step may use it before the
    // page has been opened.
    std::shared_ptr<CampaignDonationsMainVC> page;
    // The row is filled by position: how to open the page, the field, the text typed, how typing
    // ends and at which point, then the control for the next tap and what that tap must bring
    // about. Nothing happens here; endsTyping runs the steps.
    const test::TypingEndRow row{
        "activities-campaign-bar-beside",
        [&](Driver&) { page = open("1", 2); },
        [&](Driver&) -> std::shared_ptr<View> { return page->messageTextView()->internalTextView(); },
        "hao",
        test::TypingEndWay::TouchAt,
        Point{160, 100},
        {},
        "",
        [&](Driver&) -> std::shared_ptr<View> { return page->shareBt; },
        test::acts::until("the share sheet up", [&] { return page->shareSheet != nullptr; }),
        // The unsent comment goes with the keys.
        false};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_EQ(requests(ApiType::PostComment), 0u) << "a touch beside sends nothing";
    (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
}

TEST_F(Campaign, ACommentWrittenBeforeALoginIsSentAfterIt) {
    auto page = open("1", 2);
    AppDelegate::shared()->window = window;
    // Clears the shared delegate's window on every way out of the test, including a failed ASSERT.
    struct Restore {
        ~Restore() { AppDelegate::shared()->window.reset(); }
    } restore;
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    UserModel::sharedUser()->resetUserTicket();
    // The member types and sends; the gate asks for a login first.
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    ASSERT_TRUE(driving::typeText("一起加油").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*page->sendMessageBtn()).ok());
    std::shared_ptr<LoginViewController> login;
    // The assignment inside the condition keeps the screen that was found, so the steps below work
    // on the same object the wait saw and need not ask for it again.
    ASSERT_TRUE(until([&] { return (login = UserModel::sharedUser()->presentedLoginViewController()) != nullptr; }));
    EXPECT_EQ(requests(ApiType::PostComment), 0u);
    // The login succeeds through the screen's own fields and button.
    server->answerOnce(ApiType::Login, ScriptedAnswer::envelope(passwordLoginAnswer("10001", "T-again")));
    // Registered before the login button is pressed: the held comment goes out by itself once the
    // login succeeds, with no further step of the test in between where an answer could be set.
    server->answerOnce(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    for (auto [field, text] : {std::pair{login->userNameTextField, "13800000000"}, std::pair{login->userPwdTextField, "secret"}}) {
        ASSERT_TRUE(test::writeInto(*driver, *field, text));
    }
    ASSERT_TRUE(driver->tap(*login->loginBtn).ok());
    ASSERT_TRUE(driver->waitForText("评论成功"));
    EXPECT_EQ(UserModel::sharedUser()->ticket(), std::optional<std::string>("T-again"));
    ASSERT_EQ(requests(ApiType::PostComment), 1u);
    const auto sent = server->requestsOfType(ApiType::PostComment).back();
    EXPECT_EQ(sent.field("content"), std::string("一起加油"));
    // The send began without a ticket, so the request has to read the ticket after the login.
    // "T-again" from the login answer shows that it did.
    EXPECT_EQ(sent.field("ticket"), std::string("T-again"));
    EXPECT_FALSE(UserModel::sharedUser()->presentedLoginViewController());
    EXPECT_TRUE(page->messageTextView()->isEditable());
    EXPECT_TRUE(page->messageTextView()->text().empty());
    EXPECT_FALSE(page->messageTextView()->isHidden());
    EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
    // Lets whatever is still pending run, so that a second copy of the comment would have gone out
    // before the count is taken again.
    settle();
    EXPECT_EQ(requests(ApiType::PostComment), 1u) << "sent once";
}

// Adds the way from the campaign page through the gift form to the sender's page. The helpers go
// by finger at each step, so a control that is covered or disabled fails here too.
class CampaignGift : public Campaign {
  protected:
    // Returns null when the form does not come up. The EXPECT records the failure but goes on, so
    // callers have to check the pointer before using it.
    std::shared_ptr<CompaignDSReceiveVC> giftForm(const std::shared_ptr<CampaignDonationsMainVC>& page) {
        const auto tapped = driver->tap(*page->actionButton);
        EXPECT_TRUE(tapped.ok()) << (tapped.ok() ? "" : tapped.error().localizedDescription);
        std::shared_ptr<CompaignDSReceiveVC> form;
        EXPECT_TRUE(until([&] { return (form = top<CompaignDSReceiveVC>()) != nullptr; }));
        return form;
    }
    // The count and the story typed by finger, each ended with a tap beside
    // it (the phone pad has no return key), then the bar's ✓.
    ::testing::AssertionResult fillAndConfirm(CompaignDSReceiveVC& form, std::string_view count,
                                              std::string_view story) {
        for (auto [field, text] : {std::pair<const View*, std::string_view>{form.goodsTextField.get(), count},
                                   {form.itemStoryTextView.get(), story}}) {
            // The text is replaced, not added to: the form starts with "1" in the count, and the
            // rows of the checks test write into the same form again and again.
            if (auto typed = test::retype(*driver, *field, text); !typed) return typed;
            if (auto ended = test::tapBeside(*driver, *form.fullScreenButton); !ended) return ended;
        }
        return confirm(form);
    }
    ::testing::AssertionResult confirm(CompaignDSReceiveVC& form) {
        // Success means that the ✓ took the tap and the screen came to rest. It does not say that
        // the gift was accepted; the caller finds that out from the tip or from the page on top.
        auto done = driving::rightBarControl(*form.navigationItem());
        if (!done) return ::testing::AssertionFailure() << "the form has no ✓";
        if (Status s = driver->tap(*done); !s)
            return ::testing::AssertionFailure() << "the ✓: " << s.error().localizedDescription;
        driver->settle();
        return ::testing::AssertionSuccess();
    }
    // The sender's page as a member reaches it: the gift form, a photo from the album,
    // the count and the story typed, then the bar's ✓.
    std::shared_ptr<DonExpressInfoVC> senderByRoad(const std::shared_ptr<CampaignDonationsMainVC>& page,
                                                   std::string_view count, std::string_view story) {
        // The result is null if the form does not open or if its checks refuse the gift, since the
        // sender's page then never comes up. Count and story must be ones that pass.
        auto form = giftForm(page);
        if (!form) return nullptr;
        EXPECT_TRUE(pickFromAlbum(*form->photoStrip));
        EXPECT_TRUE(fillAndConfirm(*form, count, story));
        std::shared_ptr<DonExpressInfoVC> sender;
        EXPECT_TRUE(until([&] { return (sender = top<DonExpressInfoVC>()) != nullptr; }));
        return sender;
    }
};

// Each row is typed into the form reached from the campaign page; the ✓ of a
// failing row shows the member the first failing check and leaves them on
// the form, a passing row goes on to the sender's page with what was typed.
TEST_F(CampaignGift, TheGiftsChecksInOrder) {
    auto page = open();
    auto form = giftForm(page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->goodsTextField->text(), "1");
    shot("donation_form");
    // An empty tip marks a row that must pass. The loop takes its two ways from that: read the tip
    // and stay on the form, or follow to the sender's page and come back.
    struct Case {
        const char* name;
        bool photo;
        const char* count;
        const char* story;
        std::optional<std::string> tip;
    };
    // The rows share one form, so the photo carries over from row to row: it is picked in the
    // second, stays until the seventh takes it out, and is picked again in the eighth. Each
    // failing row breaks a single rule, so its tip can have no other cause.
    const Case cases[] = {
        {"no photo", false, "1", "暖冬", "您还没有添加物品的照片呢"},
        {"no count", true, "", "暖冬", "您还没有设置物品数量呢"},
        {"zero", true, "0", "暖冬", "请设置物品数量:1-99999之间的数字"},
        {"six digits", true, "100000", "暖冬", "请设置物品数量:1-99999之间的数字"},
        {"no story", true, "3", "", "您还没有捐献故事内容呢"},
        {"leading zeros pass", true, "007", "暖冬", std::nullopt},
        {"the photo taken out again", false, "3", "暖冬", "您还没有添加物品的照片呢"},
        {"blanks are a story", true, "99999", "   ", std::nullopt},
    };
    // Keeps the picture of a refused gift to one, taken in the first failing row that has a photo,
    // which is "no count".
    bool pictured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The photo as the row wants it: picked from the album, or taken out by its ×.
        if (c.photo && form->photoStrip->photoCount() == 0) {
            ASSERT_TRUE(pickFromAlbum(*form->photoStrip));
        }
        if (!c.photo && form->photoStrip->photoCount() > 0) {
            // With one photo picked it stands in the first row. The strip can also show an entry
            // for adding a photo; the cast makes sure that the cell found is a photo's and has a ×
            // to press.
            auto photo = std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
                form->photoStrip->itemPhotoTableView->cellForRow(IndexPath{0, 0}));
            ASSERT_TRUE(photo);
            ASSERT_TRUE(driver->tap(*photo->deleteButton).ok());
            ASSERT_TRUE(until([&] { return form->photoStrip->photoCount() == 0; }));
        }
        ASSERT_TRUE(fillAndConfirm(*form, c.count, c.story));
        if (c.tip) {
            EXPECT_TRUE(driver->waitForText(*c.tip)) << *c.tip;
            if (c.photo && !pictured) {
                test::layoutNote("activities_donation_refused",
                                 "温馨提示：\n1. 请拍清物品全貌，照片会给受助方看到。\n2. "
                                 "捐赠的物品需完好、干净、可直接使用。\n"
                                 "3. 提交后由公益机构审核，审核通过后请按约定寄出。",
                                 test::kTipOverPage);
                shot("donation_refused");
                pictured = true;
            }
            // The tip runs out before the next row, which may show the same words.
            driver->advance(3);
            driver->settle();
            EXPECT_FALSE(driver->showsText(*c.tip));
            ASSERT_EQ(navigation->topViewController(), form) << "no sender's page for a failing gift";
            continue;
        }
        std::shared_ptr<DonExpressInfoVC> sender;
        ASSERT_TRUE(until([&] { return (sender = top<DonExpressInfoVC>()) != nullptr; }));
        // The count travels as the text that was typed: "007" passes the range of 1 to 99999 and
        // arrives as "007", not as 7.
        EXPECT_EQ(sender->donationCount, c.count);
        EXPECT_EQ(sender->story, c.story);
        // The array may also hold the entry for adding a photo, which is no picture. It is left
        // out, so the number is that of real photos.
        EXPECT_EQ(std::count_if(sender->itemImagesModelArray.begin(), sender->itemImagesModelArray.end(),
                                [](const auto& entry) {
                                    auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
                                    return photo && !isAddPhotoEntry(*photo);
                                }),
                  1)
            << "the picked photo goes on with the gift";
        ASSERT_TRUE(goBack());
        ASSERT_EQ(navigation->topViewController(), form);
    }
    // A story typed past 200 is held there, and the member is told.
    ASSERT_TRUE(test::retype(*driver, *form->itemStoryTextView, std::string(199, 's')));
    ASSERT_TRUE(driving::typeText("好的").ok());
    driver->settle();
    EXPECT_EQ(form->itemStoryTextView->text(), std::string(199, 's') + "好");
    EXPECT_TRUE(driver->showsText("请限制字符在200字以内"));
    ASSERT_TRUE(test::tapBeside(*driver, *form->fullScreenButton));
    ASSERT_TRUE(confirm(*form));
    std::shared_ptr<DonExpressInfoVC> sender;
    ASSERT_TRUE(until([&] { return (sender = top<DonExpressInfoVC>()) != nullptr; }));
    // The count was not touched again: "99999" is still there from the last row of the table, as
    // is the photo, so the form passes with just the story changed.
    EXPECT_EQ(sender->donationCount, "99999");
    EXPECT_EQ(utf16Length(sender->story), 200u);
    ASSERT_TRUE(sender->donationModel);
    EXPECT_NE(sender->donationModel.get(), page->itemModel.get()) << "the gift is a record of its own";
    // Though a separate object, the gift carries the campaign's redirect_param, which is the id
    // the donation is sent under as requestId.
    EXPECT_EQ(sender->donationModel->redirect_param, page->itemModel->redirect_param);
}

TEST_F(CampaignGift, TheKeyboardLeavesTheFieldBeingTypedInSight) {
    auto page = open();
    auto sender = senderByRoad(page, "3", "暖冬");
    ASSERT_TRUE(sender);
    auto form = sender->addressViewController;
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver->tap(*form->contactPhoneTextField).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "13800000000"));
    shot("sender_typing");
    // Still where a finger can reach it, below the bar and above the keyboard.
    const auto reach = driver->touchPoint(*form->contactPhoneTextField);
    EXPECT_TRUE(reach.ok()) << (reach.ok() ? "" : reach.error().localizedDescription);
    // A null target view converts to the window's coordinates, in which 64 is the lower edge of
    // the bar. The form may have scrolled to make room for the keyboard, and the field must not
    // have gone up behind the bar.
    const Rect field = form->contactPhoneTextField->convertRectTo(form->contactPhoneTextField->bounds(), nullptr);
    EXPECT_GE(field.minY(), 64);
    EXPECT_TRUE(driver->showsText("13800000000"));
    EXPECT_EQ(sender->donationModel->contactPhone, std::optional<std::string>("13800000000"));
    // The number typed goes into the gift's own model as it is typed. If the sender's page wrote
    // to the campaign's model instead, the donor's phone would turn up there.
    EXPECT_FALSE(page->itemModel->contactPhone) << "the sender's phone is the gift's, not the campaign's";
}

TEST_F(CampaignGift, TheSenderChecksTheBodyAndTheWayBack) {
    auto page = open();
    // The campaign names no place; the donor's address must not become one.
    ASSERT_TRUE(driver->showsText("地址保密"));
    // The album's photo goes up before each gift.
    server->answer(ApiType::UploadImages, ScriptedAnswer::envelope(parse(R"({"imgs":["2026/12/g.jpg"],"fisrtImgUrl":"2026/12/g.jpg"})")));
    auto sender = senderByRoad(page, "007", "暖冬");
    ASSERT_TRUE(sender);
    auto form = sender->addressViewController;
    ASSERT_TRUE(form);
    auto done = driving::rightBarControl(*sender->navigationItem());
    ASSERT_TRUE(done);
    // Each case is typed (or picked) by finger, in the order the checks run; the tip is
    // what the member reads, and nothing goes out.
    struct Case {
        const char* name;
        const char* phone;
        bool pickRegion;
        std::size_t detail;
        const char* tip;
    };
    // The first two rows lack a region as well, yet the phone's tip is expected, which fixes the
    // phone check before the region check. The region picked in the last row stays on the form, so
    // the sends below need no further choice.
    const Case cases[] = {
        {"blank phone", "  ", false, 10, "请输入联系电话"},
        {"bad phone", "12345", false, 10, "请输入正确的联系电话"},
        {"no region", "13800000000", false, 10, "请选择地址"},
        {"no detail", "13800000000", true, 0, "请输入详细地址"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::retype(*driver, *form->contactPhoneTextField, c.phone));
        if (c.pickRegion) {
            ASSERT_TRUE(test::pickXihu(*driver, *form->selectAddressButton));
        }
        ASSERT_TRUE(test::retype(*driver, *form->detailAddressTextView, std::string(c.detail, 'd')));
        ASSERT_TRUE(driver->tap(*done).ok());
        EXPECT_TRUE(until([&] { return driver->showsText(c.tip); }));
        // Lets the tip run out, so that the words read in the next row are its own, and gives a
        // request sent by mistake time to show up in the count.
        driver->advance(3);
        EXPECT_EQ(requests(ApiType::DonateToCampaign), 0u);
        EXPECT_EQ(navigation->topViewController(), sender);
    }
    // Forty characters pass (a forty-first is held off as it is typed): the
    // failures below go out with them, then the street.
    ASSERT_TRUE(test::retype(*driver, *form->detailAddressTextView, std::string(40, 'd')));
    // A dropped connection is used so that the 40-character address can be checked in the request
    // while the sender's page stays open for the rounds below.
    server->answerOnce(ApiType::DonateToCampaign, ScriptedAnswer::drop());
    const std::size_t told = NetController::shownAlerts().size();
    ASSERT_TRUE(driver->tap(*done).ok());
    ASSERT_TRUE(until([&] { return requests(ApiType::DonateToCampaign) == 1; }))
        << (driving::topAlert() ? driving::topAlert()->message() : std::string("no alert"));
    ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
    EXPECT_EQ(server->requestsOfType(ApiType::DonateToCampaign).front().field("address"), std::string(40, 'd'));
    ASSERT_TRUE(test::closeAlerts(*driver));
    ASSERT_TRUE(test::retype(*driver, *form->detailAddressTextView, "漕溪北路88号"));

    // Failures keep the screen; a second tap while one is out sends nothing more.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::DonateToCampaign, failure.answer);
        const std::size_t before = requests(ApiType::DonateToCampaign);
        const std::size_t told = NetController::shownAlerts().size();
        // Both taps come in the same turn of the run loop, before an answer can arrive. The page
        // has to refuse the second by itself, and the count of before + 1 shows that it did.
        ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *driving::rightBarControl(*sender->navigationItem())).ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > told; }));
        EXPECT_EQ(requests(ApiType::DonateToCampaign), before + 1);
        EXPECT_EQ(navigation->topViewController(), sender);
        EXPECT_FALSE(ProgressOverlay::overlayFor(*sender->view()));
    }
    server->answerOnce(ApiType::DonateToCampaign, ScriptedAnswer::envelope(Value::dictionary()));
    // Taken before the gift is sent. The page loads the campaign anew after a success, and the
    // wait below needs a detail request beyond this number.
    const std::size_t loads = requests(ApiType::CampaignDetail);
    ASSERT_TRUE(driver->tap(*driving::rightBarControl(*sender->navigationItem())).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == page; }));
    const auto gift = server->requestsOfType(ApiType::DonateToCampaign).back();
    // The body mixes values from three places: what was typed on the two forms, the cityId 3301 of
    // the region picked, and the ids of the campaign and the member. The donationCount stays
    // "007", as typed.
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"title", "捐赠"}, {"label", ""}, {"whoPay", "2"}, {"story", "暖冬"}, {"donationCount", "007"},
        {"address", "漕溪北路88号"}, {"tel", "13800000000"}, {"donationType", "4"}, {"newCreatedSpecified", "1"},
        {"requestId", "5001"}, {"order", "0"}, {"cityId", "3301"}, {"userId", "10001"}};
    for (const auto& [key, value] : keys) EXPECT_EQ(gift.field(key), std::string(value)) << key;
    ASSERT_TRUE(until([&] { return requests(ApiType::CampaignDetail) > loads; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->title(), "募捐成功");
    EXPECT_EQ(driving::topAlert()->message(), "请等待审核");
    // After the gift the campaign's page still reads its own place, not the donor's city.
    ASSERT_TRUE(test::closeAlerts(*driver));
    EXPECT_TRUE(driver->showsText("地址保密"));
    // The name of the city picked for the sender would appear here if the address had been written
    // into the campaign's model, which the page shows after its reload.
    EXPECT_FALSE(driver->showsText("杭州"));
}

TEST_F(Campaign, TheShareSheetIsCaptionedShareWith) {
    DeviceInfo::current().systemVersion = "8.4";
    auto page = open();
    // The word alone is not enough: the button can be drawn before it is enabled, and a tap then
    // would open nothing.
    ASSERT_TRUE(until([&] { return driver->showsText("分享") && page->shareBt->isEnabled(); }));
    ASSERT_TRUE(driver->tap(*page->shareBt).ok());
    ASSERT_TRUE(until([&] { return driver->showsText("取消"); }));
    EXPECT_TRUE(driver->showsText("分享给"));
    EXPECT_FALSE(driver->showsText("分享到"));
    shot("campaign_share_sheet");
    ASSERT_TRUE(driver->tap("取消").ok());
    DeviceInfo::reset();
}

// Every target is offered whatever is installed: one whose app is missing
// tells the member so, one that is there shares through its app.
TEST_F(Campaign, ATargetWhoseAppIsMissingSaysSo) {
    DeviceInfo::current().systemVersion = "8.4";
    WeChatKit::shared()->setWXAppInstalled(false);
    QQKit::shared()->setQQInstalled(true);
    WeiboKit::shared()->setWeiboAppInstalled(false);
    auto page = open();
    ASSERT_TRUE(until([&] { return driver->showsText("分享") && page->shareBt->isEnabled(); }));
    ASSERT_TRUE(driver->tap(*page->shareBt).ok());
    ASSERT_TRUE(until([&] { return driver->showsText("取消"); }));
    // The kits are shared by the whole process and keep a record of what was sent. The checks
    // compare with the numbers before the taps, so earlier sends do not matter.
    const auto weChatSent = WeChatKit::shared()->sendRequests().size();
    const auto qqSent = QQKit::shared()->sends().size();
    struct Case {
        const char* target;
        const char* tip;
    };
    // The sheet stays up after a tap on a target whose app is missing. Both rows, and the QQ tap
    // after them, use the sheet that was opened once above.
    for (const Case& c : {Case{"朋友圈", "您尚未安装微信"}, Case{"微博", "您尚未安装微博"}}) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(driver->tap(c.target).ok());
        ASSERT_TRUE(until([&] { return driver->showsText(c.tip); }));
        if (std::string(c.target) == "朋友圈") shot("campaign_share_not_installed");
        // Gives the tip time to go before the next target is tapped, so that each tip is read by
        // itself.
        RunLoop::main().advance(2);
        driver->settle();
    }
    EXPECT_EQ(WeChatKit::shared()->sendRequests().size(), weChatSent);
    ASSERT_TRUE(driver->tap("QQ好友").ok());
    // One more send than before shows that the tap went through the app and was not answered with
    // a tip.
    ASSERT_TRUE(until([&] { return QQKit::shared()->sends().size() == qqSent + 1; }));
    EXPECT_FALSE(driver->showsText("您尚未安装QQ"));
    ASSERT_TRUE(driver->tap("取消").ok());
    // The installed flags belong to the shared kits, so the two switched off above are switched on
    // again for the tests that follow.
    WeChatKit::shared()->setWXAppInstalled(true);
    WeiboKit::shared()->setWeiboAppInstalled(true);
    DeviceInfo::reset();
}

}  // namespace
}  // namespace kv
