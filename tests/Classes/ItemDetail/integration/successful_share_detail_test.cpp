// A finished share's detail: the receivers come from the share's approved
// applications, each with its own reason and its owner's reason; the bask
// line and, for the owner, the address line open the receiver pages; the
// blocks are rebuilt without duplicates; a failed load of the finished share
// leaves only its own lines out; with no receiver the home tap does nothing.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// The phones are derived from the id so a test can tell which one a page prints: id 10003 gives
// the username 13810003 and the tel 13910003. An empty bask leaves displayShaInfo as an empty
// dictionary instead of one holding an empty content.
Value receiverEntry(const std::string& id, const std::string& name, const std::string& city, const std::string& reason,
                    const std::string& shaReason, const std::string& isOrder, const std::string& whoPays,
                    const std::string& bask = "") {
    return Value::dictionary(
        {{"applicationUserInfo", Value::dictionary({{"userid", id}, {"username", "138" + id}, {"true_name", name}})},
         {"reason", reason},
         {"createTm", "20241205090000000"},
         {"name", name},
         {"tel", "139" + id},
         {"isOrder", isOrder},
         {"whoPays", whoPays},
         {"shaReason", shaReason},
         {"detailAddress", Value::dictionary({{"provinceName", "上海市"}, {"cityName", city}, {"address", "漕溪北路18号"}})},
         {"displayShaInfo", bask.empty() ? Value::dictionary() : Value::dictionary({{"content", bask}})}});
}

// Builds the data of a DonationDetail answer. Owner 10001 sees the address lines in these tests,
// 10002 makes the viewer somebody else. The share's own city is 杭州市 while the first receiver lives
// in 上海市, so a mix-up of origin and destination would show. Nothing in donationInfo tells the
// delivery mode or the payer; these stand only in the receivers' entries.
Value finishedShare(const Value& receivers, const std::string& owner = "10001", const Value& bask = Value::array(),
                    const std::string& canSendFlower = "0") {
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "2007"},
                                             {"title", "宝宝绘本二十本"},
                                             {"story", "孩子看完了，分给两位小朋友。"},
                                             {"state", "2"},
                                             {"imgs", Value::array()},
                                             {"detailAddress", Value::dictionary({{"cityName", "杭州市"}})}})},
         {"donationAction", Value::dictionary({{"req_num", "7"},
                                               {"donationCount", "2"},
                                               {"appSuccessNum", "2"},
                                               {"canSendFlower", canSendFlower},
                                               {"alreadySendFlower", "0"}})},
         {"userInfo", Value::dictionary({{"userid", owner}, {"true_name", owner == "10001" ? "小林" : "阿梅"}})},
         {"applicationInfos", receivers},
         {"displayShareInfo", bask}});
}

// The two entries differ wherever a mix-up could hide. The first has a city, a reason with angle
// brackets to be escaped, isOrder 0 and a bask text. The second has an empty city, which shows as
// 地址保密, no bask text, and isOrder 1, which makes its line 当面分享 although whoPays is 2 for both.
const Value kTwoReceivers =
    Value::array({receiverEntry("10003", "王芳", "上海市", "女儿刚上幼儿园<想看>绘本。", "妈妈很用心，送给你们。", "0", "2",
                                "绘本收到了，女儿很喜欢！"),
                  receiverEntry("10004", "李雷", "", "社区图书角缺少绘本。", "支持社区图书角。", "1", "2")});

// Opens either variant on a record that holds little more than an id, so what a test reads on
// screen has to come from the scripted answers. Script the DonationDetail answer before calling
// open, because the loads start there.
class SuccessDetail : public itemdetail_test::DetailFixture {
  protected:
    // The screens are released before the base fixture takes its own state down, so these members
    // keep no screen alive past that point.
    void TearDown() override {
        single.reset();
        multi.reset();
        DetailFixture::TearDown();
    }
    // Only the id is filled in. Title, receivers and reasons have to arrive through the loads, and
    // 2007 is also the key the flower request is checked for.
    std::shared_ptr<SuccessfulSharedItemModel> record() {
        auto finished = SuccessfulSharedItemModel::init();
        finished->donatedItem = DonationModel::init();
        finished->donatedItem->itemLocalID = "2007";
        return finished;
    }
    // Works for both variants because each has the same factory. It has to return void: a gtest
    // ASSERT leaves only the function it stands in, so after a failure here the calling test still
    // runs on.
    template <typename Screen>
    void open(std::shared_ptr<Screen>& screen) {
        screen = Screen::initWithSuccessfulSharedItemModel(record());
        push(screen);
        // Two requests are expected: one for the finished share, sent when the view loads, and one
        // more once the screen is shown. Waiting for a single one could let a test look at a
        // half-filled page.
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() >= 2; }));
        // A condition that never holds uses up the whole half second, which gives the answers time
        // to be parsed and laid out after the requests were recorded.
        afterClock([] { return false; }, 0.5);
    }
    // Any view that is not a MarkupLabel gives an empty string, which the walk below treats the
    // same as a label without text.
    static std::string markup(const View& view) {
        auto label = dynamic_cast<const MarkupLabel*>(&view);
        return label ? label->text() : std::string();
    }
    // Every markup text of a row, in view order.
    static std::vector<std::string> markups(const View& row) {
        std::vector<std::string> found;
        // The lambda calls itself, so it needs a named std::function captured by reference; an
        // auto lambda could not refer to itself this way. A view is visited before its children,
        // which makes the order of the texts predictable. Empty texts are dropped, so a size of 2
        // counts only labels that show something.
        std::function<void(const View&)> walk = [&](const View& view) {
            if (auto text = markup(view); !text.empty()) found.push_back(text);
            for (const auto& child : view.subviews()) walk(*child);
        };
        walk(row);
        return found;
    }
    std::shared_ptr<SuccessDonationDetailViewController> single;
    std::shared_ptr<MoreSuccessDonationDetailViewController> multi;
};

TEST_F(SuccessDetail, TheSingleVariantShowsTheFirstApprovedReceiverWithBaskAndAddress) {
    // The bask list holds a proper entry followed by a null one, so the page also has to cope with
    // an entry that is no dictionary.
    api.answer(ApiType::DonationDetail,
               ScriptedAnswer::envelope(finishedShare(
                   kTwoReceivers, "10001", Value::array({Value::dictionary({{"content", "绘本收到了，女儿很喜欢！"}}), Value()}))));
    // Nobody among the applicants of the first page was chosen: the receivers
    // still come from the share's approved applications.
    api.answer(ApiType::Applicants, applicantPage(Value::array({applicant("4001", "阿芳")})));
    open(single);
    // Both receivers are kept in the list although this variant draws only the first; the check on
    // 李雷 below covers the drawing.
    ASSERT_EQ(single->receivers().size(), 2u);
    ASSERT_TRUE(until([&] { return single->baskButton() != nullptr; }));
    EXPECT_TRUE(driver->showsText("王芳"));
    // The card is the first subview of the row. A cast that fails gives null, and the ASSERT then
    // stops the test before the card is used.
    auto card = std::dynamic_pointer_cast<DonationUserListTableHeaderCell>(single->receiverRows()[0]->subviews().front());
    ASSERT_TRUE(card);
    // The expected text is made by the same helper the page can use, so equality alone would not
    // notice missing escaping. The search for the literal &lt; and &gt; on its own covers that.
    EXPECT_EQ(card->transfermationView->text(), success_detail::reasonMarkup("上海市", "女儿刚上幼儿园<想看>绘本。"));
    EXPECT_NE(card->transfermationView->text().find("&lt;想看&gt;"), std::string::npos) << "the reason, escaped";
    EXPECT_FALSE(driver->showsText("李雷")) << "one receiver in the single variant";
    EXPECT_EQ(single->baskButton()->accessibilityLabel(), "#晒分享#绘本收到了，女儿很喜欢！");
    ASSERT_EQ(single->addressButtons().size(), 1u);
    // For the first receiver isOrder 0 together with whoPays 2 reads as 寄付.
    EXPECT_EQ(single->addressButtons()[0]->accessibilityLabel(), "收件地址（寄付）");
    shot("successful-share-single");

    // The row is brought into view and the layout settled first, as the tap needs a button that is
    // really on screen.
    single->activityTableView->scrollToRow(IndexPath{0, 0}, TableViewScrollPosition::Top, false);
    driver->settle();
    ASSERT_TRUE(driver->tap(*single->addressButtons()[0]).ok());
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "ExhibitionDonationsAddressViewController"; }, 2));
    auto page = std::dynamic_pointer_cast<ExhibitionDonationsAddressViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    // Pointer equality: the address page works on the very model of this screen, not on a copy.
    EXPECT_EQ(page->itemModel, single->sharedItemModel);
    // The phone is the tel, 139 plus the id, not the username. Province and city are both 上海市
    // here, and the address shows that name once.
    EXPECT_EQ(page->receiverAddressLabel()->text(), "王芳\t13910003\n\n上海市漕溪北路18号");
    // How it travelled comes from the receiver's application: the share's detail does not tell.
    EXPECT_EQ(page->whoPayLabel->text(), "运费承担：寄付");
    navigation->popViewControllerAnimated(false);
    // An overlay still lying over the page could take the next tap, so the test waits until none
    // is left.
    ASSERT_TRUE(afterClock([&] { return ProgressOverlay::allOverlaysFor(*single->view()).empty(); }, 5));

    // The receiver's avatar on the card opens that receiver's home page.
    single->activityTableView->scrollToRow(IndexPath{0, 0}, TableViewScrollPosition::Top, false);
    driver->settle();
    // The card was fetched before the trip to the address page, so this tap also relies on the
    // same card still being in the row after the return.
    ASSERT_TRUE(driver->tap(*card->avatarButton).ok());
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }, 2));
}

TEST_F(SuccessDetail, AVisitorSeesNoAddressAndWithoutReceiverTheHomeTapDoesNothing) {
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(finishedShare(Value::array(), "10002")));
    open(single);
    // Even with no receivers the section keeps one row, the card itself, now with empty city and
    // reason.
    ASSERT_TRUE(single->receiverRows().size() == 1u);
    EXPECT_TRUE(single->addressButtons().empty());
    EXPECT_FALSE(single->baskButton());
    auto card = std::dynamic_pointer_cast<DonationUserListTableHeaderCell>(single->receiverRows()[0]->subviews().front());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->transfermationView->text(), success_detail::reasonMarkup("", ""));
    // The tap itself must succeed: the button is there and reachable, and only the navigation has
    // to stay away.
    ASSERT_TRUE(driver->tap(*card->avatarButton).ok());
    // A full second passes before the check, so a page pushed late would still be caught.
    afterClock([] { return false; }, 1);
    EXPECT_EQ(navigation->topViewController(), single) << "nobody to show";
}

TEST_F(SuccessDetail, AFailedLoadOfTheFinishedShareLeavesOnlyItsLinesOut) {
    // Three ways to fail: a refusal with flg 0 and a message, a lost connection, and an answer
    // whose JSON breaks off.
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "分享不存在"), ScriptedAnswer::drop(),
                                       ScriptedAnswer::truncatedJson()};
    for (const auto& failure : failures) {
        // Each pass waits for exactly one request, so the records of the pass before have to go
        // first.
        api.clearRecords();
        api.answer(ApiType::DonationDetail, failure);
        single = SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(record());
        (void)single->view();  // loaded, not shown: only the finished share's own load goes out
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() == 1; }));
        // The failure must be handled before the script changes; otherwise the first load could be
        // given the good answer below.
        afterClock([] { return false; }, 0.5);
        // From here on the share answers properly, so the load made when the screen is shown fills
        // in the receivers.
        api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(finishedShare(kTwoReceivers)));
        push(single);
        ASSERT_TRUE(until([&] { return single->receivers().size() == 2; }));
        afterClock([] { return false; }, 0.5);
        EXPECT_FALSE(driver->showsText("服务器异常")) << "the finished share's load fails quietly";
        EXPECT_TRUE(driver->showsText("王芳"));
        // The good answer carries a bask text for 王芳 and the owner is 10001, yet neither line
        // appears: both depend on the finished share's own load, which failed in this pass.
        EXPECT_FALSE(single->baskButton());
        EXPECT_TRUE(single->addressButtons().empty());
        // Empties the stack down to the root so the next pass pushes its new screen from the same
        // starting point.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(SuccessDetail, EveryReceiverHasABlockWithItsOwnReasonsRebuiltWithoutDuplicates) {
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(finishedShare(kTwoReceivers)));
    open(multi);
    ASSERT_EQ(multi->receivers().size(), 2u);
    // The count and origin, then one block a receiver.
    ASSERT_EQ(multi->receiverRows().size(), 3u);
    // The origin is the city of donationInfo, 杭州市, not the city of a receiver.
    EXPECT_TRUE(driver->showsText("物品数量:2\n发货地:杭州市"));
    // Row 0 holds the count and origin, so receiver n, counted from 1, sits in row n.
    const auto first = markups(*multi->receiverRows()[1]);
    const auto second = markups(*multi->receiverRows()[2]);
    // Exactly two texts a block, the receiver's reason and then the owner's. A third would mean a
    // block was filled twice.
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0], success_detail::reasonMarkup("上海市", "女儿刚上幼儿园<想看>绘本。"));
    EXPECT_EQ(first[1], success_detail::shareReasonMarkup("小林", "妈妈很用心，送给你们。"));
    EXPECT_EQ(second[0], success_detail::reasonMarkup("", "社区图书角缺少绘本。"));
    EXPECT_NE(second[0].find("地址保密"), std::string::npos);
    EXPECT_EQ(second[1], success_detail::shareReasonMarkup("小林", "支持社区图书角。")) << "its own, never by position";
    // The share's displayShareInfo is empty in this test, so the text can only come from the first
    // receiver's displayShaInfo.
    EXPECT_EQ(multi->baskButton()->accessibilityLabel(), "#晒分享#绘本收到了，女儿很喜欢！");
    ASSERT_EQ(multi->addressButtons().size(), 2u);
    EXPECT_EQ(multi->addressButtons()[0]->accessibilityLabel(), "收件地址（寄付）");
    EXPECT_EQ(multi->addressButtons()[1]->accessibilityLabel(), "当面分享");
    shot("successful-share-multi");

    // Back from another screen: the share reloads and the blocks are made again, once.
    push(std::make_shared<ViewController>());
    // Counted after the push and before the pop, so only a request caused by the return can raise
    // the number.
    const auto loads = api.requestsOfType(ApiType::DonationDetail).size();
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() > loads; }));
    afterClock([] { return false; }, 0.5);
    // Still 1 + 2 rows; appending on reload instead of rebuilding would give more. The table's own
    // count is compared too, since the list of rows and the table could drift apart.
    EXPECT_EQ(multi->receiverRows().size(), 3u);
    EXPECT_EQ(multi->activityTableView->numberOfRows(SuccessDonationDetailViewController::kReceiverSection), 3);

    // The second receiver's address line: that receiver, face to face.
    multi->activityTableView->scrollToRow(IndexPath{0, 2}, TableViewScrollPosition::Top, false);
    driver->settle();
    const auto tapped = driver->tap(*multi->addressButtons()[1]);
    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "MoreExhibitionSuccessViewController"; }, 2));
    auto page = std::dynamic_pointer_cast<MoreExhibitionSuccessViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isOrder);
    EXPECT_EQ(page->deliveryWayLabel->text(), "配送方式：当面送出");
    // This page prints username and tel side by side, 13810004 and 13910004, where the single
    // variant's page prints the name and the tel.
    EXPECT_EQ(page->receiverAddressLabel()->text(), "13810004   13910004\n上海市漕溪北路18号");
    navigation->popViewControllerAnimated(false);
    driver->settle();

    // A receiver's avatar opens that receiver's home page.
    ASSERT_TRUE(afterClock([&] { return ProgressOverlay::allOverlaysFor(*multi->view()).empty(); }, 5));
    multi->activityTableView->scrollToRow(IndexPath{0, 2}, TableViewScrollPosition::Top, false);
    driver->settle();
    // The avatar is the first subview of a block. Its label counts receivers from 1, so 受赠人2
    // belongs to row 2.
    auto avatar = multi->receiverRows()[2]->subviews().front();
    ASSERT_EQ(avatar->accessibilityLabel(), "受赠人2");
    const auto tapped2 = driver->tap(*avatar);
    ASSERT_TRUE(tapped2.ok()) << tapped2.error().localizedDescription;
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }, 2));
}

// A receiver thanks the owner: a refusal, no connection or an unparsable
// answer tells the error's own text and gives the button back; a flower that
// went turns the bar grey, and the multi variant never offers it again.
TEST_F(SuccessDetail, AFlowerFailureTellsItsOwnTextAndASentFlowerStaysSent) {
    // The owner is now 10002 and canSendFlower is 1, the state in which the bar offers the button.
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(finishedShare(kTwoReceivers, "10002", Value::array(), "1")));
    open(multi);
    EXPECT_FALSE(multi->sendFlowersButton->isHidden());
    EXPECT_TRUE(multi->sendFlowersButton->isEnabled());
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* says;  // empty: the client's own text for the failure
    };
    const Case failures[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "今天的小红花已经送完了"), "今天的小红花已经送完了"},
        {"no connection", ScriptedAnswer::drop(), ""},
        {"unparsable", ScriptedAnswer::truncatedJson(), ""},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        api.answer(ApiType::GiveFlower, c.answer);
        ASSERT_TRUE(driver->tap(*multi->sendFlowersButton).ok());
        // Checked right after the tap, while the answer is pending: the button is disabled by the
        // tap, not by the answer.
        EXPECT_FALSE(multi->sendFlowersButton->isEnabled()) << "one flower at a time";
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        auto alert = driving::topAlert();
        EXPECT_EQ(alert->title(), "提示");
        // Only the refusal brings a text of its own to compare with. For the other two the exact
        // wording is left open, but the loop below still rules out the fixed phrases.
        if (*c.says) {
            EXPECT_EQ(alert->message(), c.says);
        }
        for (const char* guess : {"您还没得到该分享", "您不能给自己送花", "该求助，您已送过花"})
            EXPECT_NE(alert->message(), guess) << "the error's own text, not a guess";
        // The alert has to be closed before the next pass; it would otherwise be found again as
        // the top alert and cover the button.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_TRUE(multi->sendFlowersButton->isEnabled());
    }
    api.answer(ApiType::GiveFlower, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap(*multi->sendFlowersButton).ok());
    ASSERT_TRUE(until([&] { return PopupContainer::shared()->isShowing(); }));
    EXPECT_TRUE(driver->showsText("成功送出小红花一朵"));
    // The failed tries are recorded as well, so the last request is the one that went through.
    EXPECT_EQ(api.requestsOfType(ApiType::GiveFlower).back().field("key"), "2007");
    ASSERT_TRUE(driver->tap("确定").ok());
    ASSERT_TRUE(afterClock([] { return !PopupContainer::shared()->isShowing(); }, 2));
    EXPECT_EQ(multi->sendFlowersLabel->text(), "已送");
    EXPECT_FALSE(multi->alreadySendOFF);

    // The share still says a flower may go: a reload does not offer it again.
    push(std::make_shared<ViewController>());
    // The scripted share still has canSendFlower 1 and alreadySendFlower 0, so only what the
    // screen itself remembers can keep the button off after this reload.
    const auto loads = api.requestsOfType(ApiType::DonationDetail).size();
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() > loads; }));
    afterClock([] { return false; }, 0.5);
    EXPECT_FALSE(multi->sendFlowersButton->isEnabled());
    EXPECT_FALSE(multi->sendFlowersButton->isHidden()) << "the flower stays in the bar, grey";
}

}  // namespace
}  // namespace kv
