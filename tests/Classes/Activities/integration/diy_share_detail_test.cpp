// The detail of a share released inside a DIY activity against the loopback
// service: the action button by owner and state and, for a visitor, by
// their application, the room left and the data still to complete; applying
// through the card to the reason step; the owner's cancel, order
// confirmation and the activity's web page (query values encoded); small
// red flowers (the card, or the service's own reason); sharing out to the
// installed platforms only; the report forms, the picture's among them; the
// comment bar's parts at rest and while typing.
#include <gtest/gtest.h>

#include "../../../support/ShotLayout.h"

#include "Activities/ActivityPicturePager.h"
#include "Activities/CalendarApplication.h"
#include "Activities/DIYActivitysShareDetailVC.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishMoreSheet.h"
#include "activities_support.h"
#include "device/DeviceInfo.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "foundation/NotificationCenter.h"
#include "net/HttpOperation.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// What the service will say about a share. The defaults make the signed-in user, 10001, a visitor
// to somebody else's published share with room left (2 applicants of 3) and a flower still to
// give; a test changes only the fields its case turns on.
struct Share {
    std::string owner = "10002";
    std::string state = "1";
    std::string maxAppCount = "3";
    std::string applicants = "2";
    std::string appState = "0";
    std::string shareId = "2003";
    std::string templateId = "7001";
    std::string canSendFlower = "1";
};

// Spreads the fields over the answer's three parts. The limit travels in donationInfo and the
// number of applicants in donationAction, so the room left can be worked out only from both. The
// single picture, 2003_1.png, is the one the picture report test later expects in its large form.
Value detail(const Share& s) {
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", s.shareId}, {"title", "手工编织围巾"}, {"story", "羊毛线，长一米六。"},
                                             {"state", s.state}, {"maxAppCount", s.maxAppCount},
                                             {"imgs", Value::array({"http://127.0.0.1:9/items/2003_1.png"})}})},
         {"donationAction", Value::dictionary({{"req_num", s.applicants}, {"appState", s.appState},
                                               {"reqPutUrl", "http://127.0.0.1:9/diy.html"}, {"reqRedirectStatus", "1"},
                                               {"templateId", s.templateId}, {"canSendFlower", s.canSendFlower},
                                               {"alreadySendFlower", "0"}, {"donationCount", "1"}})},
         {"userInfo", Value::dictionary({{"userid", s.owner}, {"true_name", "阿梅"}, {"usr_img", ""}})}});
}

// One applicant for each id, with "4" put before the id as the request's own id, so 10003 gets
// request 410003. The page tells whether the visitor has applied by finding their userId in this
// list; no ids means nobody applied.
Value applicants(const std::vector<std::string>& ids) {
    Value list = Value::array();
    for (const auto& id : ids)
        list.append(Value::dictionary({{"userId", id}, {"nick_name", "申请人" + id}, {"requestId", "4" + id}, {"state", "1"}}));
    return Value::dictionary({{"requestList", list}});
}

class DIYShareDetail : public test::ActivitiesFixture {
  protected:
    void SetUp() override {
        ActivitiesFixture::SetUp();
        // An empty comment list that serves the pages a test opens, so that no test has to script
        // comments itself.
        server->answer(ApiType::ShareComments,
                       ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    }
    // Opens the page from a bare list item and returns it when the detail and the applicants have
    // both landed, since the action button depends on both. Anything about the share that a test
    // varies reaches the page through the scripted detail; the item brings only its id, its count
    // and an address.
    std::shared_ptr<DIYActivitysShareDetailVC> open(const Share& s, const std::vector<std::string>& applied = {}) {
        server->answer(ApiType::DonationDetail, ScriptedAnswer::envelope(detail(s)));
        server->answer(ApiType::Applicants, ScriptedAnswer::envelope(applicants(applied)));
        auto item = DonationModel::init();
        // Stays 2003 even when the Share has another shareId, so an id such as "20 03" can come
        // only from the detail answer.
        item->itemLocalID = "2003";
        item->donationCount = "1";
        test::inShanghai(*item->address());
        auto page = DIYActivitysShareDetailVC::initWithItemModel(item);
        // Taken before the push: a test may open several pages, and a request left from an earlier
        // one must not satisfy the wait.
        const std::size_t asked = requests(ApiType::Applicants);
        push(page);
        EXPECT_TRUE(until([&] {
            // Three conditions together: the bar title (2 applicants give 2人申请) proves that the
            // detail was drawn, the higher count that this page asked for its applicants, and
            // nothing in flight that no late answer can still change the button under the test.
            return page->rightBarButton->currentTitle() == s.applicants + "人申请" && requests(ApiType::Applicants) > asked &&
                   HttpOperation::inFlightCount() == 0;
        }));
        driver->settle();
        return page;
    }
};

// A share made directly, without page or service, holding just the fields the button rule is
// tested with. All five parameters are strings, so the compiler will not catch a swap; the limit
// comes before the number counted.
std::shared_ptr<DonationModel> record(const std::string& owner, const std::string& state, const std::string& max,
                                      const std::string& counted, const std::string& appState) {
    auto share = DonationModel::init();
    share->owner()->setUserId(owner);
    share->state = state;
    share->maxAppCount = max;
    share->req_counts = counted;
    share->appState = appState;
    return share;
}

TEST_F(DIYShareDetail, TheActionButtonByOwnerAndStateAndForAVisitorByTheirApplication) {
    struct Case {
        const char* name;
        const char* owner;
        const char* state;
        // Handed to the rule separately, because the record itself does not say whether the
        // visitor is among the applicants.
        bool applied;
        const char* max;
        const char* counted;
        const char* appState;
        const char* title;
        bool enabled;
    };
    // For the owner, 10001, the state alone varies. A visitor who applied sees that first, or the
    // end of the share. Otherwise room decides: 2 of 3 leaves room, 10 of 10 does not, and an
    // empty limit with 0 applicants leaves none either. With room left, appState 4 asks for the
    // missing data even on an ended share (state 2); on a full one the same pair gives 已经结束.
    const Case cases[] = {
        {"owner, published", "10001", "1", false, "3", "0", "0", "取消分享", true},
        {"owner, ordered", "10001", "6", false, "3", "0", "0", "确认下单", true},
        {"owner, data to complete", "10001", "8", false, "3", "0", "0", "资料待完善", true},
        {"owner, waiting", "10001", "5", false, "3", "0", "0", "等待接受", false},
        {"owner, in review", "10001", "0", false, "3", "0", "0", "审核中", false},
        {"owner, unknown", "10001", "7", false, "3", "0", "0", "未知状态", false},
        {"visitor who applied", "10002", "1", true, "3", "1", "0", "已经申请", false},
        {"visitor who applied, ended", "10002", "2", true, "3", "1", "0", "已经结束", false},
        {"visitor, room left", "10002", "1", false, "3", "2", "0", "立即申请", true},
        {"visitor, room left, ended", "10002", "2", false, "3", "2", "0", "已经结束", false},
        {"visitor, room left, cancelled", "10002", "3", false, "3", "2", "0", "立即申请", false},
        {"visitor, data to complete on an ended share", "10002", "2", false, "3", "2", "4", "资料待完善", true},
        {"visitor, full", "10002", "1", false, "10", "10", "0", "超过人数上限", false},
        {"visitor, full, ended", "10002", "2", false, "10", "10", "4", "已经结束", false},
        {"visitor, no limit given", "10002", "1", false, "", "0", "0", "超过人数上限", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is a static function returning title and enabled state as a pair, so every row
        // can be checked without opening a page.
        const auto [title, enabled] = DIYActivitysShareDetailVC::actionButtonState(
            *record(c.owner, c.state, c.max, c.counted, c.appState), c.applied);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST_F(DIYShareDetail, AVisitorSeesTheirApplicationOnceTheApplicantsAreKnownAndAppliesThroughTheCard) {
    // Both openings use the same detail and differ only in the applicants. 10001 stands second in
    // this list, so looking at the first entry alone would not find the visitor.
    auto page = open({}, {"10003", "10001"});
    EXPECT_EQ(page->actionButton->currentTitle(), "已经申请");
    EXPECT_FALSE(page->actionButton->isEnabled());

    page = open({}, {"10003"});
    EXPECT_EQ(page->actionButton->currentTitle(), "立即申请");
    EXPECT_EQ(page->goodsNumLbl->text(), "物品数量:1");
    EXPECT_EQ(page->sendPlaceLbl->text(), "发货地:上海市");
    EXPECT_EQ(page->title(), "分享详情");
    shot("diy_share_detail");
    ASSERT_TRUE(driver->tap(*page->actionButton).ok());
    // The tap raises a card first; the reason step is reached only through 继续申请 on it.
    ASSERT_TRUE(until([&] { return PopupContainer::shared()->isShowing(); }));
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("继续申请")).ok());
    // Declared outside the lambda because the wait assigns it while polling, which leaves the
    // controller it found ready for the checks below.
    std::shared_ptr<ActivitysReleaseApplyReasonVC> reason;
    ASSERT_TRUE(until([&] { return (reason = top<ActivitysReleaseApplyReasonVC>()) != nullptr; }));
    // Compares pointers: the reason step works on the very model the page holds, not on a copy.
    // The template id, address and redirect status below it came with the detail answer.
    EXPECT_EQ(reason->donationItem, page->itemModel);
    EXPECT_EQ(reason->shareId, "2003");
    EXPECT_EQ(reason->templateId, "7001");
    EXPECT_EQ(reason->reqPutUrl, "http://127.0.0.1:9/diy.html");
    EXPECT_EQ(reason->reqRedirectStatus, "1");
}

TEST_F(DIYShareDetail, TheDataToCompleteOpensTheActivitysPageWithEveryValueEncoded) {
    // Each odd character here would break the query if sent raw: & would end the ticket early, =
    // would look like another pair, and the space is not allowed in an address.
    UserModel::sharedUser()->setTicket(std::string("a&b=c d"));
    Share s;
    // State 2 with appState 4, and room left by the default 2 of 3, is the combination in the
    // button table that gives a visitor 资料待完善 on an ended share.
    s.state = "2";
    s.appState = "4";
    s.shareId = "20 03";
    s.templateId = "t/1";
    auto page = open(s);
    ASSERT_EQ(page->actionButton->currentTitle(), "资料待完善");
    ASSERT_TRUE(driver->tap(*page->actionButton).ok());
    std::shared_ptr<ActivitysReleaseToHtmlVC> web;
    ASSERT_TRUE(until([&] { return (web = top<ActivitysReleaseToHtmlVC>()) != nullptr; }));
    // Only the values are encoded, the base address is left as it came: "20 03" becomes 20%2003,
    // "t/1" becomes t%2F1 and "a&b=c d" becomes a%26b%3Dc%20d. The userid is the signed-in
    // visitor's, not the owner's 10002.
    EXPECT_EQ(web->urlstr, "http://127.0.0.1:9/diy.html?shareId=20%2003&templateId=t%2F1&userid=10001&ticket=a%26b%3Dc%20d");
}

TEST_F(DIYShareDetail, TheOwnerCancelsOrConfirmsTheOrder) {
    Share mine;
    // Makes the signed-in user the owner; with the default state 1 the button then offers 取消分享.
    mine.owner = "10001";
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* told;
    };
    // A refusal and a lost connection tell the member the same fixed words; the service's own 不能取消
    // is not what the alert shows.
    const Case cases[] = {{"cancelled", ScriptedAnswer::envelope(Value::dictionary()), "成功取消分享"},
                          {"refused", ScriptedAnswer::envelope(Value::dictionary(), 5, "不能取消"), "取消分享失败"},
                          {"dropped", ScriptedAnswer::drop(), "取消分享失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(mine);
        ASSERT_EQ(page->actionButton->currentTitle(), "取消分享");
        server->answerOnce(ApiType::CancelItem, c.answer);
        ASSERT_TRUE(driver->tap(*page->actionButton).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), "确定取消本次分享吗？\n取消后不能恢复");
        // Read while the confirmation is still up, so the later check for sent + 1 shows that
        // pressing 确定 sends exactly one cancel request.
        const std::size_t sent = requests(ApiType::CancelItem);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        // The question and the result are both alerts, so waiting for just any alert could stop at
        // the question; the message has to match as well.
        ASSERT_TRUE(until([&] { return driving::topAlert() && driving::topAlert()->message() == c.told; }));
        const auto body = server->requestsOfType(ApiType::CancelItem).back();
        EXPECT_EQ(requests(ApiType::CancelItem), sent + 1);
        // Cancelling is sent as a change of state: 3 is the state the button table above lists as
        // cancelled.
        EXPECT_EQ(body.field("state"), std::string("3"));
        EXPECT_EQ(body.field("type"), std::string("SHA"));
        EXPECT_EQ(body.field("id"), std::string("2003"));
        // The overlay goes (a cancelled share's reload shows its own until it lands).
        EXPECT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0 && !ProgressOverlay::overlayFor(*page->view()); }));
        // The result alert is closed before the page is popped, so the next case does not find it
        // on top and take it for its own question.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // The same owner with state 6 gets 确认下单, which leads to the receiver page. That page must hold
    // the same model and have a confirmBlock set, since the block is its way to hand the
    // confirmation back.
    mine.state = "6";
    auto page = open(mine);
    ASSERT_EQ(page->actionButton->currentTitle(), "确认下单");
    ASSERT_TRUE(driver->tap(*page->actionButton).ok());
    std::shared_ptr<RecevicerInfoViewController> receiver;
    ASSERT_TRUE(until([&] { return (receiver = top<RecevicerInfoViewController>()) != nullptr; }));
    EXPECT_EQ(receiver->donation(), page->itemModel);
    EXPECT_TRUE(receiver->confirmBlock);
}

TEST_F(DIYShareDetail, AFlowerShowsTheCardOrTheServicesReason) {
    // Each way of failing must end in an alert with some message and leave the button usable
    // again. Only the case named refused carries a reason of the service's own, so only there is
    // the exact text checked.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        auto page = open({});
        ASSERT_TRUE(page->sendFlowersButton->isEnabled());
        server->answerOnce(ApiType::GiveFlower, failure.answer);
        ASSERT_TRUE(driver->tap(*page->sendFlowersButton).ok());
        // Checked right after the tap with no wait between, so the button has to be disabled by
        // the tap itself and not by the answer; a second tap cannot send a second flower
        // meanwhile.
        EXPECT_FALSE(page->sendFlowersButton->isEnabled()) << "one flower at a time";
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->title(), "提示");
        if (std::string(failure.name) == "refused") {
            EXPECT_EQ(driving::topAlert()->message(), "服务繁忙");
        }
        EXPECT_FALSE(driving::topAlert()->message().empty());
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        // A failure gives the button back, so the member can try again; after a flower that was
        // accepted it stays disabled, as checked further down.
        EXPECT_TRUE(until([&] { return page->sendFlowersButton->isEnabled(); }));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    auto page = open({});
    server->answerOnce(ApiType::GiveFlower, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*page->sendFlowersButton).ok());
    ASSERT_TRUE(until([&] { return PopupContainer::shared()->isShowing(); }));
    EXPECT_EQ(PopupContainer::shared()->contentView(), page->sendFlowersView);
    // This card is closed by its own 确定 and hides the container's close button. The container is
    // shared, so the setting has to be put back when the card goes, which the last check of this
    // test confirms.
    EXPECT_FALSE(PopupContainer::shared()->closeButton());
    EXPECT_TRUE(driver->showsText("成功送出小红花一朵"));
    EXPECT_EQ(page->sendFlowersLabel->text(), "已送");
    EXPECT_FALSE(page->sendFlowersButton->isEnabled());
    // The flower is given by the signed-in user to the share: userId is 10001, while key is the
    // share's id and not its owner's.
    const auto body = server->requestsOfType(ApiType::GiveFlower).back();
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"userId", "10001"}, {"amount", "1"}, {"key", "2003"}, {"type", "SHA"}, {"reason", ""}})
        EXPECT_EQ(body.field(key), value) << key;
    shot("diy_share_flower");
    ASSERT_TRUE(driver->tap("确定").ok());
    EXPECT_TRUE(until([&] { return !PopupContainer::shared()->isShowing(); }));
    EXPECT_TRUE(PopupContainer::shared()->showCloseButton()) << "other cards keep their close button";
}

TEST_F(DIYShareDetail, SharingOffersOnlyTheInstalledPlatformsAndNamesTheShare) {
    // WeChat is marked missing, which must take away both of its tiles, 微信好友 and 朋友圈. QQ likewise
    // stands for two tiles and Weibo for one. The kits are shared objects, so each is set
    // explicitly before the sheet is built.
    WeChatKit::shared()->setWXAppInstalled(false);
    QQKit::shared()->setQQInstalled(true);
    WeiboKit::shared()->setWeiboAppInstalled(true);
    DeviceInfo::current().systemVersion = "8.1";
    auto page = open({});
    ASSERT_TRUE(driver->tap(*page->shareButton).ok());
    driver->settle();
    ASSERT_TRUE(driving::topAlertController());
    // The platforms are not among the alert's actions: the action list holds just these three
    // titles, and the tiles are looked for as text on the screen.
    EXPECT_EQ(driving::alertActionTitles(*driving::topAlertController()),
              (std::vector<std::string>{"取消", "关注", "举报"}));
    EXPECT_TRUE(driver->showsText("QQ好友"));
    EXPECT_TRUE(driver->showsText("QQ空间"));
    EXPECT_TRUE(driver->showsText("微博"));
    EXPECT_FALSE(driver->showsText("微信好友"));
    EXPECT_FALSE(driver->showsText("朋友圈"));
    shot("diy_share_sheet");

    // "举报" reports the share once the sheet has gone.
    ASSERT_TRUE(driving::pressAlertAction(*driver, "举报").ok());
    std::shared_ptr<ComplainViewController> form;
    ASSERT_TRUE(until([&] { return (form = top<ComplainViewController>()) != nullptr; }));
    EXPECT_EQ(form->type, "DONATION");
    EXPECT_EQ(form->key, "2003");
    // The text reported is the share's story from the detail answer, and kContentIndex marks the
    // report as one about content; the picture report further down has the same type and key but
    // another index.
    EXPECT_EQ(form->bcontent, "羊毛线，长一米六。");
    EXPECT_EQ(form->index, ComplainViewController::kContentIndex);
    navigation->popViewControllerAnimated(false);
    driver->settle();

    // A platform's tile names the share for the bean reward (once the page's reload has landed).
    ASSERT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0 && !ProgressOverlay::overlayFor(*page->view()); }));
    ASSERT_TRUE(driver->tap(*page->shareButton).ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("微博").ok());
    driver->settle();
    // For the reward the share goes under the type ACT, unlike the SHA used for cancelling and
    // flowers and the DONATION used for reports, so the three are not interchangeable.
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic(), Value::dictionary({{"id", "2003"}, {"type", "ACT"}}));
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType(), Value("ACT"));
}

// The comment bar in its three parts as a finger finds them: at rest the
// field runs to 40 points short of the bar's end with the share-to 分享 right
// after it (comments are written in the field; no 评论 tile, no gap);
// typing, 收起 at the bar's left, the field wide and 发送 at its right, no
// 分享; 收起 brings the rest back, and the bar's 分享 then opens the share sheet.
TEST_F(DIYShareDetail, TheCommentBarRestsWithShareAndTypesWithCloseAndSend) {
    DeviceInfo::current().systemVersion = "8.1";  // the share sheet as an action sheet
    auto page = open({});
    const View& bar = *page->sendMessageView();
    // Every rectangle in this test is converted to the same outer space so that edges of views
    // with different parents can be compared. The bar is measured once, at rest; while typing only
    // its left and right edges are used, so a bar that moves up or down does not matter.
    const Rect barRect = bar.convertRectTo(bar.bounds(), nullptr);
    const test::CommentBarParts parts(*driver, *page, /*goneEverywhere=*/false);
    // Kept as a lambda because it runs twice, before typing and after 收起, so the bar has to return
    // to the same layout it started from.
    const auto atRest = [&] {
        parts.expect("at rest", {"分享"}, {"收起", "发送", "评论"});
        const View& edit = *page->messageBarEditView;
        const Rect editAt = edit.convertRectTo(edit.bounds(), nullptr);
        EXPECT_NEAR(editAt.maxX(), barRect.maxX() - 40, 0.5) << "the field's part ends 40 points short of the bar's end";
        // The tile may be missing, so it is tested before its frame is read; a null here would
        // otherwise crash the test instead of failing it.
        if (auto shareTo = parts.control("分享")) {
            const Rect shareAt = shareTo->convertRectTo(shareTo->bounds(), nullptr);
            EXPECT_NEAR(shareAt.minX(), editAt.maxX(), 0.5) << "分享 right after the field";
        }
    };
    atRest();
    parts.startTyping();
    // A fatal gtest failure inside a helper leaves only that helper, so the test has to stop
    // itself here and not measure a bar that never began typing.
    if (HasFatalFailure()) return;
    parts.expect("typing", {"收起", "发送"}, {"分享", "评论"});
    // The close key at the bar's left end, send at its right end, the field between them.
    const auto close = parts.control("收起");
    const auto send = parts.control("发送");
    ASSERT_TRUE(close && send);
    const Rect closeAt = close->convertRectTo(close->bounds(), nullptr);
    const Rect sendAt = send->convertRectTo(send->bounds(), nullptr);
    const Rect field = page->messageTextView()->convertRectTo(page->messageTextView()->bounds(), nullptr);
    EXPECT_NEAR(closeAt.minX(), barRect.minX(), 0.5);
    // From left to right 收起, the field and 发送 may touch but not overlap, with half a point allowed
    // for rounding. 发送 may end up to 10 points before the bar's edge, whereas 收起 has to start at
    // it.
    EXPECT_LE(closeAt.maxX(), field.minX() + 0.5);
    EXPECT_LE(field.maxX(), sendAt.minX() + 0.5);
    EXPECT_GE(sendAt.maxX(), barRect.maxX() - 10);
    shot("diy_share_comment_typing");
    ASSERT_TRUE(driver->tap(*close).ok());
    driver->settle();
    // Closing must also end the editing, not merely swap the tiles.
    EXPECT_FALSE(page->messageTextView()->isFirstResponder());
    atRest();
    shot("diy_share_comment_rest");
    EXPECT_EQ(requests(ApiType::PostComment), 0u) << "closing sends nothing";
    // The bar's share-to part opens the share sheet.
    auto shareTo = parts.control("分享");
    ASSERT_TRUE(shareTo);
    ASSERT_TRUE(driver->tap(*shareTo).ok());
    driver->settle();
    ASSERT_TRUE(driving::topAlertController()) << "the share sheet";
    // The same actions as the page's own share button gives, so both ways lead to the same sheet.
    EXPECT_EQ(driving::alertActionTitles(*driving::topAlertController()),
              (std::vector<std::string>{"取消", "关注", "举报"}));
}

TEST_F(DIYShareDetail, APictureIsReportedFromTheViewerWhichCloses) {
    auto page = open({});
    int closed = 0;
    // The observer is in place before the menu is opened, so the viewer's closing notice cannot be
    // missed, and the count shows whether it was posted more than once.
    ObserverSet observers;
    observers.observe(kManualCloseLumenImageViewerNotification, [&](const Notification&) { ++closed; });
    // Calls the title view's menu callback directly for the picture at index 0 instead of driving
    // the viewer by finger; the sheet with 举报 is its result.
    page->titleView->menuButtonDidTappedAtIndex(0, page->view().get());
    driver->settle();
    ASSERT_TRUE(driving::topSheet());
    EXPECT_EQ(driving::sheetButtonTitles(*driving::topSheet()), (std::vector<std::string>{"举报", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    std::shared_ptr<ComplainViewController> form;
    ASSERT_TRUE(until([&] { return (form = top<ComplainViewController>()) != nullptr; }));
    EXPECT_EQ(closed, 1);
    // No model is handed over, so the form has to be told everything through its fields: share id,
    // owner's id and name from the detail, and the picture's address.
    EXPECT_FALSE(form->itemModel);
    EXPECT_EQ(form->type, "DONATION");
    EXPECT_EQ(form->key, "2003");
    EXPECT_EQ(form->bconentid, "2003");
    EXPECT_EQ(form->buserid, "10002");
    EXPECT_EQ(form->bturename, "阿梅");
    // The detail gave items/2003_1.png; the report names items/w_2003_1.png, with w_ put before
    // the file name and the rest of the address unchanged.
    EXPECT_EQ(form->bcontent, "http://127.0.0.1:9/items/w_2003_1.png") << "the large picture the viewer shows";
    EXPECT_EQ(form->index, ComplainViewController::kPictureIndex);
}

}  // namespace
}  // namespace kv
