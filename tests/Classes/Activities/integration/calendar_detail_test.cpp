// The calendar activity's detail against the loopback service: the apply
// button by state and application, the confirmation card leading through
// the login gate to the reason step, the quota and pictures, the report form,
// the activity's comments and the bar under it but no praise or follow
// controls, and a failed load closing the page.
#include <gtest/gtest.h>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Activities/ActivityPicturePager.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Comments/CommentBaseVC.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/LumenImageViewer.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Support/ComplainViewController.h"
#include "activities_support.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/Label.h"
#include "ui/PopupContainer.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Builds the result part of a detail answer. The state is a Value, so a case can send it as a
// number or as a string such as "4". An empty applied leaves isApplication out altogether, which
// is not the same answer as an empty flag; a test that wants the empty flag sets it on the result
// itself.
Value detail(const Value& state, const std::string& applied) {
    // Several checks depend on these figures: open() waits for the 14 in the label, the report
    // forms expect 301 as the key and 20001 as the reported user, and the organiser's page expects
    // 20001 too.
    Value res = Value::dictionary({{"activityId", "301"}, {"themeId", "501"}, {"title", "春日换书会"}, {"state", state},
                                   {"imgUrls", Value::array()}, {"introduction", "带一本读过的好书来。"},
                                   {"remainCount", 14}, {"userId", "20001"}, {"commentCount", "0"}});
    if (!applied.empty()) res.set("isApplication", applied);
    return res;
}

// Opens the detail page over scripted answers. A test scripts what it needs first and then calls
// open(), which pushes the page and returns once the detail has reached the screen.
class CalendarDetail : public test::ActivitiesFixture {
  protected:
    // The base set-up has to come first, as the next line already uses the server.
    void SetUp() override {
        ActivitiesFixture::SetUp();
        // By default the activity has no comments. A test that wants some scripts CommentList
        // again before it opens the page.
        server->answer(ApiType::CommentList, ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    }
    // Scripts the detail, pushes a page for activity 301 and waits for its remaining count. The
    // answer is set before the push so that it is ready when the page asks. The wait is an EXPECT,
    // so on a timeout the test is marked failed but the page is still returned and the test goes
    // on.
    std::shared_ptr<CalendarDetailViewController> open(const Value& res) {
        server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(res));
        auto page = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId("301"));
        push(page);
        // The label is tested for null before its text is read. Its text becomes 剩余量:14 from
        // remainCount 14 in detail(), so a result with another count would fail this wait.
        EXPECT_TRUE(until([&] { return page->numCoutLbl && page->numCoutLbl->text() == "剩余量:14"; }));
        return page;
    }
};

TEST_F(CalendarDetail, TheActivitysCommentsShowUnderItAndTheBarSendsOne) {
    // Takes the place of the empty list from SetUp, and so must stand before open(). The
    // commentCount of 2 is what the 评论:2 check below reads.
    server->answer(ApiType::CommentList, ScriptedAnswer::envelope(test::parse(R"({"commentCount":2,"comments":[
        {"content":"请问儿童绘本可以换吗？","true_name":"小周","nickName":"小周","userid":"10003","id":"a2","createTm":"20261201093000000"},
        {"content":"上次换到一本很喜欢的小说","true_name":"阿梅","nickName":"阿梅","userid":"10002","id":"a1","createTm":"20261201083000000"}]})")));
    auto page = open(detail(Value(2), "true"));
    ASSERT_TRUE(until([&] { return driver->showsText("请问儿童绘本可以换吗？"); }));
    // The last request is the one looked at. Comments are asked for by kind and key together, here
    // ACTIVITY and the activity's own id.
    const auto asked = server->requestsOfType(ApiType::CommentList).back();
    EXPECT_EQ(asked.field("type"), std::string("ACTIVITY"));
    EXPECT_EQ(asked.field("key"), std::string("301"));
    EXPECT_TRUE(driver->showsText("评论:2"));
    EXPECT_FALSE(page->sendMessageView()->isHidden());
    EXPECT_TRUE(page->payFocuseButton->isHidden()) << "still no follow";
    EXPECT_TRUE(page->praiseButton->isHidden()) << "still no praise";

    server->answerOnce(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*page->messageTextView()).ok());
    // The alert is looked for just once below, without waiting, so the screen has to be at rest
    // first or a warning still on its way would be missed.
    driver->settle();
    // The civility warning of a first comment in this version.
    if (driving::topAlert()) {
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    }
    ASSERT_TRUE(driving::typeText("周六几点开始？").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*page->sendMessageBtn()).ok());
    // Waits for the post to reach the server; reading back() on the list of requests before that
    // would find it empty.
    ASSERT_TRUE(until([&] { return requests(ApiType::PostComment) == 1; }));
    const auto sent = server->requestsOfType(ApiType::PostComment).back();
    EXPECT_EQ(sent.field("content"), std::string("周六几点开始？"));
    EXPECT_EQ(sent.field("type"), std::string("ACTIVITY"));
}

// The comment bar's two modes as a finger finds them: at rest the field and
// "分享"; typing "收起", the field and "发送"; "收起" brings the rest back.
TEST_F(CalendarDetail, TheCommentBarRestsWithShareAndTypesWithCloseAndSend) {
    auto page = open(detail(Value(2), "true"));
    driver->settle();
    const test::CommentBarParts parts(*driver, *page, /*goneEverywhere=*/true);
    // The same resting state is checked before typing and again after closing, which shows that 收起
    // restores the bar fully.
    const auto atRest = [&] { parts.expect("at rest", {"分享"}, {"收起", "发送"}); };
    atRest();
    parts.startTyping();
    // A fatal assertion inside a helper ends only the helper, so the test has to stop itself here
    // if typing never began.
    if (HasFatalFailure()) return;
    parts.expect("typing", {"收起", "发送"}, {"分享"});
    test::layoutNote("activities_calendar_comment_typing", "立即申请", test::kBarOverRowsWhileTyping);
    shot("calendar_comment_typing");
    // Leaves real text in the field, so that the count of zero posts at the end shows an unsent
    // comment was not sent by closing.
    ASSERT_TRUE(driving::typeText("几点集合？").ok());
    ASSERT_TRUE(driver->tap("收起").ok());
    driver->settle();
    EXPECT_FALSE(page->messageTextView()->isFirstResponder());
    atRest();
    EXPECT_EQ(requests(ApiType::PostComment), 0u) << "closing sends nothing";
}

// The bar's 收起 ends the typing; the bar's 分享, which lay under the keys,
// acts on the member's next tap, 0.4 s later.
TEST_F(CalendarDetail, TheBarsCloseEndsTypingAndItsShareTakesTheNextTap) {
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    // Declared outside the row because the opening step fills it and the later step reads the
    // field from it. Both capture it by reference, so the opening step has to run first.
    std::shared_ptr<CalendarDetailViewController> page;
    test::layoutNote("activities-calendar-bar-close-typing", "立即申请", test::kBarOverRowsWhileTyping);
    // The values are given by position, so their order matters: the step that opens the page, the
    // field typed into, the text, then 收起 as the control that ends typing and 分享 as the one that
    // takes the next tap.
    const test::TypingEndRow row{
        "activities-calendar-bar-close",
        [&](Driver&) {
            page = open(detail(Value(2), "true"));
            driver->settle();
        },
        [&](Driver&) -> std::shared_ptr<View> { return page->messageTextView()->internalTextView(); },
        "hao",
        test::TypingEndWay::Titled,
        Point{},
        {},
        "收起",
        [&](Driver& d) { return d.findByText("分享"); },
        {},
        // The unsent comment goes with the keys.
        false};
    // This check and the next are EXPECTs, so a failure still reaches the last line, which removes
    // the stored key. An ASSERT would return early and leave it set.
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_EQ(requests(ApiType::PostComment), 0u) << "closing sends nothing";
    (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
}

TEST_F(CalendarDetail, TheHeaderNamesTheOrganiserAndOpensTheirPage) {
    Value res = detail(Value(2), "true");
    // The base result has no true_name, so the name found in the header below can only come from
    // this answer.
    res.set("true_name", "春苗助学会");
    res.set("usr_img", server->baseUrl() + "pictures/channel/plate_love@2x.png");
    open(res);
    EXPECT_TRUE(driver->showsText("春苗助学会"));
    auto organiser = driver->findByAccessibilityLabel("发布者");
    ASSERT_TRUE(organiser);
    ASSERT_TRUE(driver->tap(*organiser).ok());
    // The cast gives null while any other page is on top, so this waits for the push to the
    // member's page.
    ASSERT_TRUE(until([&] { return std::dynamic_pointer_cast<OtherUsersHomeVC>(navigation->topViewController()) != nullptr; }));
    auto member = std::dynamic_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    ASSERT_TRUE(member->userModel);
    // The id is the userId of the detail answer, so the page opened is the organiser's and not the
    // signed-in member's.
    EXPECT_EQ(member->userModel->userId(), std::optional<std::string>("20001"));
}

TEST_F(CalendarDetail, TheApplyButtonByStateAndApplication) {
    struct Case {
        Value state;
        const char* applied;
        const char* title;
        bool enabled;
    };
    // The flag "true" means the member may still apply, and "false" that they have applied
    // already. It decides only in state 2: state 3 with "true" is still 活动结束 and disabled. State
    // "4" comes as a string and is read like a number, and 7 shows the title for a state the page
    // does not know.
    const Case cases[] = {
        {Value(1), "true", "草稿", false},       {Value(2), "true", "立即申请", true},
        {Value(2), "false", "已经申请", false},  {Value(3), "true", "活动结束", false},
        {Value("4"), "", "活动作废", false},     {Value(5), "", "审批不过", false},
        {Value(0), "", "审核中", false},         {Value(7), "", "未知状态", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto page = open(detail(c.state, c.applied));
        EXPECT_EQ(page->actionButton->currentTitle(), c.title);
        EXPECT_EQ(page->actionButton->isEnabled(), c.enabled);
        EXPECT_EQ(page->rightBarButton->currentTitle(), "举报");
        // A praise button that was never made, is in no window or is hidden passes alike. The null
        // test comes first, so the later ones are safe to evaluate.
        EXPECT_TRUE(!page->praiseButton || !page->praiseButton->window() || page->praiseButton->isHidden());
        // Each round goes back to the root, so the next page is pushed onto a clean stack.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// The detail is asked again each time the member comes back to it, here from
// the report form; an answer that says nothing of the member's application
// (an empty flag, or none) leaves the button as the first answer set it.
TEST_F(CalendarDetail, AReloadWithoutAnApplicationFlagLeavesTheButtonAsItWas) {
    struct Case {
        const char* first;
        // An empty string and no value are separate cases: the first sends isApplication as "",
        // the second sends no such field.
        std::optional<std::string> again;  // none: the answer has no flag at all
        const char* title;
        const char* other;
        bool enabled;
    };
    const Case cases[] = {
        {"true", std::string(), "立即申请", "已经申请", true},
        {"true", std::nullopt, "立即申请", "已经申请", true},
        {"false", std::string(), "已经申请", "立即申请", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + (c.again ? "an empty flag" : "no flag"));
        auto page = open(detail(Value(2), c.first));
        ASSERT_EQ(page->actionButton->currentTitle(), c.title);
        ASSERT_TRUE(driver->tap(*page->rightBarButton).ok());
        ASSERT_TRUE(until([&] { return top<ComplainViewController>() != nullptr; }));
        // detail() with "" omits the flag, and the next line puts an empty one in only for the
        // cases that ask for it.
        Value again = detail(Value(2), "");
        if (c.again) again.set("isApplication", *c.again);
        // Scripted before going back, because the return to the page is what sends the second
        // request.
        server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(again));
        // Counted before going back, as earlier rounds have added to the total. If it is 1 here,
        // the wait below is for 2.
        const std::size_t loads = requests(ApiType::CalendarActivityDetail);
        ASSERT_TRUE(goBack());
        ASSERT_EQ(navigation->topViewController(), page);
        ASSERT_TRUE(until([&] { return requests(ApiType::CalendarActivityDetail) == loads + 1; }));
        // The request having arrived does not mean its answer has been handled, so the answer is
        // waited for before the button is read.
        ASSERT_TRUE(answered());
        driver->settle();
        // Without this the button checks would pass even if the second answer had never been
        // applied. The model holds "" in the cases with an empty flag and nothing in the case
        // without one.
        EXPECT_EQ(page->activity()->isApplication, c.again) << "the second answer was read";
        EXPECT_TRUE(driver->showsText(c.title));
        EXPECT_FALSE(driver->showsText(c.other));
        EXPECT_EQ(page->actionButton->isEnabled(), c.enabled);
        if (c.enabled) shot("calendar_detail");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(CalendarDetail, TheCardLeadsToTheReasonAndTheReportNamesTheActivity) {
    auto page = open(detail(Value(2), "true"));
    ASSERT_TRUE(driver->tap(*page->actionButton).ok());
    // The card counts as shown once it is in a window; the view may exist before that.
    ASSERT_TRUE(until([&] { return page->confirmView()->window() != nullptr; }));
    shot("calendar_confirm");
    auto onward = driver->findByAccessibilityLabel("继续申请");
    ASSERT_TRUE(onward);
    ASSERT_TRUE(driver->tap(*onward).ok());
    std::shared_ptr<CalendarApplyReasonVC> reason;
    // The condition also stores the page it finds, so reason is set for the checks that follow.
    ASSERT_TRUE(until([&] { return (reason = top<CalendarApplyReasonVC>()) != nullptr; }));
    EXPECT_EQ(reason->activity, page->itemModel);
    // Returns to the detail without animation, since the report button tapped next belongs to that
    // page.
    navigation->popViewControllerAnimated(false);
    driver->settle();
    ASSERT_TRUE(driver->tap(*page->rightBarButton).ok());
    std::shared_ptr<ComplainViewController> form;
    ASSERT_TRUE(until([&] { return (form = top<ComplainViewController>()) != nullptr; }));
    EXPECT_EQ(form->type, "ACT_DETAIL");
    EXPECT_EQ(form->key, "301");
    EXPECT_EQ(form->buserid, "20001");
    // A report on the activity as a whole names no content id, unlike the picture report, which
    // carries 301 there.
    EXPECT_EQ(form->bconentid, "");
    EXPECT_EQ(form->index, ComplainViewController::kActivityTextIndex);
}

TEST_F(CalendarDetail, APictureIsReportedFromTheViewersMenuWhichCloses) {
    Value res = detail(Value(2), "true");
    // The two addresses differ in their last part, so the form's bcontent shows which picture was
    // picked.
    res.set("imgUrls", Value::array({"http://127.0.0.1:9/a.png", "http://127.0.0.1:9/b.png"}));
    auto page = open(res);
    // Declared before the observers, so it outlives them: locals are destroyed in reverse order
    // and the callback holds a reference to this count.
    int closed = 0;
    ObserverSet observers;
    observers.observe(kManualCloseLumenImageViewerNotification, [&](const Notification&) { ++closed; });
    // "取消" reports nothing and leaves the viewer open.
    page->titleView->menuButtonDidTappedAtIndex(1, page->view().get());
    driver->settle();
    ASSERT_TRUE(driving::topSheet());
    EXPECT_EQ(driving::topSheet()->title(), "您正在举报当前图片");
    ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
    driver->settle();
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(top<ComplainViewController>());

    // Index 1 counts from zero, so the form must carry the second picture, b.png.
    page->titleView->menuButtonDidTappedAtIndex(1, page->view().get());
    driver->settle();
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    std::shared_ptr<ComplainViewController> form;
    ASSERT_TRUE(until([&] { return (form = top<ComplainViewController>()) != nullptr; }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(form->type, "DONATION");
    EXPECT_EQ(form->key, "301");
    EXPECT_EQ(form->bconentid, "301");
    EXPECT_EQ(form->buserid, "20001");
    // This answer gives no true_name for the organiser, and the form then carries 发布员.
    EXPECT_EQ(form->bturename, "发布员");
    EXPECT_EQ(form->turename, "");
    EXPECT_EQ(form->bcontent, "http://127.0.0.1:9/b.png");
    EXPECT_EQ(form->index, ComplainViewController::kPictureIndex);
}

TEST_F(CalendarDetail, AFailedLoadSaysWhyAndCloses) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // The failure is scripted for one request only, so each round sets its own.
        server->answerOnce(ApiType::CalendarActivityDetail, failure.answer);
        auto page = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId("301"));
        // Pushed directly and not through open(), which would script a good answer and wait for a
        // count that never appears here.
        push(page);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->title(), "服务器异常");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        // The page leaves only after the alert is dismissed. Being back at the root is also where
        // the next round has to start.
        ASSERT_TRUE(until([&] { return navigation->topViewController() == root; }));
    }
}

}  // namespace
}  // namespace kv
