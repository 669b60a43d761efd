// Typing on the support forms ends the way each form says, with the drawn
// keys: on the report form a touch on the page, the prompt above the reasons
// included; on the appeal form a touch beside the fields or the contact
// field's return key; on the reason-text report and the feedback form a touch
// on the page; under a feedback post's comment bar a touch on the post; on the
// search screen the keyboard's search key or the bar's "搜索", which search
// for what was typed. After it the keyboard is down, what lay under it takes
// a finger and no field gained a letter.
#include "support_screen_support.h"

#include "../../../support/TypingEnds.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/CUserInfoDTO.h"
#include "Support/AboutUsDetailViewController.h"
#include "Support/AppealViewController.h"
#include "Support/ComplainDetailViewController.h"
#include "Support/ComplainViewController.h"
#include "Support/FeedbackViewController.h"
#include "Support/ReportContents.h"
#include "Support/SearchResultViewController.h"
#include "Support/SearchViewController.h"
#include "foundation/UserDefaults.h"
#include "foundation/RunLoop.h"
#include "net/HttpOperation.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TextField.h"

namespace kv::support_test {
namespace {

using test::TypingEndRow;
using test::TypingEndWay;

Rect onScreen(const View& view) { return view.convertRectTo(view.bounds(), nullptr); }

class SupportTypingEnds : public SupportScreenFixture {
  protected:
    template <class Screen>
    std::shared_ptr<Screen> topAs() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // A feedback post with one comment, as its detail shows it.
    void reachFeedbackPost() {
        server->answer(ApiType::FeedbackDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"id", "f1"},
                            {"title", "闪退"},
                            {"_type", "建议"},
                            {"content", "打开就闪退"},
                            {"userInfo", Value::dictionary({{"nickName", "小林"}, {"userId", kMe}})}})));
        server->answer(ApiType::CommentList,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"comments", Value::array({Value::dictionary({{"id", "c1"},
                                                                          {"userid", "20002"},
                                                                          {"true_name", "小王"},
                                                                          {"content", "同样遇到"},
                                                                          {"_type", "FB"},
                                                                          {"key", "f1"},
                                                                          {"createTm", "20240101100000000"}})})},
                            {"commentCount", 1}})));
        server->answer(ApiType::SystemCheck,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"sc", Value::dictionary({{"1", "广告"}, {"2", "色情"}, {"3", "欺诈"}, {"4", "其他"}})}})));
        auto post = std::make_shared<aboutUsModel>();
        post->itemLocalID = "f1";
        auto screen = AboutUsDetailViewController::initwithModel(post);
        push(screen);
        ASSERT_TRUE(until([&] { return !screen->isLoading(); }));
        settle();
    }
    // The report form as a member opens it: a comment of a feedback post, "举报" in its sheet.
    void reachReportForm() {
        reachFeedbackPost();
        ASSERT_TRUE(driver->tap("同样遇到").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
        ASSERT_TRUE(until([&] {
            auto form = topAs<ComplainViewController>();
            return form && form->submitButton;
        }));
        driver->settle();
    }
    // The appeal form, by "申诉" on the member's own report list.
    void reachAppealForm() {
        server->answer(ApiType::ReportList, ScriptedAnswer::envelope(Value::array()));
        push(ReportContents::init());
        settle();
        ASSERT_TRUE(driver->tap("申诉").ok());
        ASSERT_TRUE(until([&] { return topAs<AppealViewController>() != nullptr; }));
        driver->settle();
    }
    void reachReasonReport() {
        pushReasonReport("广告");
        driver->settle();
    }

    // The search screen, empty, as the channel's search entry opens it; the
    // service finds ten shares for any keyword.
    void reachSearch() {
        if (!factory) factory = CFactoryClass::init();  // the session cache that keeps the channel
        CUserInfoDTO::instance()->setSearchId(Value("c7"));
        (void)UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
        Array shares;
        for (int i = 0; i < 10; ++i)
            shares.push_back(Value::dictionary(
                {{"donatorInfo", Value::dictionary({{"nickName", "小王"}, {"userId", "20002"}})},
                 {"shareInfo", Value::dictionary({{"id", "a" + std::to_string(i)},
                                                  {"title", "物品" + std::to_string(i)},
                                                  {"donationType", "1"},
                                                  {"createTm", "20240101100000000"},
                                                  {"updateTm", "20240101100000000"}})}}));
        server->answer(ApiType::SearchChannelShares,
                       ScriptedAnswer::envelope(Value::dictionary({{"channelShares", Value(shares)}})));
        server->answer(ApiType::SearchMembers, ScriptedAnswer::envelope(Value::array()));
        push(SearchViewController::initWithNibName("SearchViewController"));
        settle();
    }
    // A result row that lay under the keys, once the answer is in: the
    // member waits for the rows, the clock standing still.
    std::shared_ptr<View> resultUnderTheKeys() {
        (void)RunLoop::main().runUntil(
            [&] {
                driver->runUntilIdle();
                return HttpOperation::inFlightCount() == 0;
            },
            20);
        driver->settle();
        auto search = topAs<SearchViewController>();
        if (!search) return nullptr;
        EXPECT_EQ(search->_searchResultViewController->keyword, "jiu");
        const double keysTop = Screen::size().height - Keyboard::kHeight;
        for (const auto& cell : search->_searchResultViewController->tableView()->visibleCells())
            if (onScreen(*cell).minY() > keysTop && onScreen(*cell).maxY() < Screen::size().height) return cell;
        return nullptr;
    }
    std::shared_ptr<CFactoryClass> factory;
    std::vector<TypingEndRow> rows() {
        auto searchField = [this](Driver&) -> std::shared_ptr<View> { return topAs<SearchViewController>()->_searchTextField; };
        auto resultRow = [this](Driver&) { return resultUnderTheKeys(); };
        auto opensShare = test::acts::until("the share's detail open", [this] {
            return navigation->topViewController()->className() == "moreShareDetailViewController";
        });
        auto report = [this] { return topAs<ComplainViewController>(); };
        auto appeal = [this] { return topAs<AppealViewController>(); };
        const Point onPrompt{160, 90};
        const Point onContactCaption{40, 224};
        return {
            {"support-report-prompt",
             [this, report, onPrompt](Driver&) {
                 reachReportForm();
                 auto form = report();
                 ASSERT_TRUE(form);
                 EXPECT_TRUE(onScreen(*form->promptLabel).contains(onPrompt)) << "the touch lands on the prompt";
                 EXPECT_TRUE(onScreen(*form->submitButton).minY() > Screen::size().height - Keyboard::kHeight)
                     << "提交 lies where the keyboard comes";
             },
             [report](Driver&) -> std::shared_ptr<View> { return report()->supplementTextView(); }, "abc",
             TypingEndWay::TouchAt, onPrompt, {}, "",
             [report](Driver&) -> std::shared_ptr<View> { return report()->submitButton; }},
            {"support-report-phone-beside",
             [this](Driver&) { reachReportForm(); },
             [report](Driver&) -> std::shared_ptr<View> { return report()->photoTextView(); }, "139",
             TypingEndWay::TouchAt, Point{300, 140}, {}, "",
             [report](Driver&) -> std::shared_ptr<View> { return report()->submitButton; }},
            {"support-appeal-caption",
             [this, appeal, onContactCaption](Driver&) {
                 reachAppealForm();
                 auto caption = driver->findByText("联系方式");
                 ASSERT_TRUE(caption);
                 EXPECT_TRUE(onScreen(*caption).contains(onContactCaption)) << "the touch lands on the caption";
             },
             [appeal](Driver&) -> std::shared_ptr<View> { return appeal()->placeHolderBrenlowTextView; }, "abc",
             TypingEndWay::TouchAt, onContactCaption, {}, "",
             [appeal](Driver&) -> std::shared_ptr<View> { return appeal()->appealSubmitBtn; }},
            {"support-appeal-contact-return",
             [this](Driver&) { reachAppealForm(); },
             [appeal](Driver&) -> std::shared_ptr<View> { return appeal()->appealBrenlowText; }, "qq123",
             TypingEndWay::Return, Point{}, {}, "",
             [appeal](Driver&) -> std::shared_ptr<View> { return appeal()->appealSubmitBtn; }},
            {"support-feedback-post-comment-beside",
             [this](Driver&) { reachFeedbackPost(); },
             [this](Driver&) -> std::shared_ptr<View> {
                 return topAs<AboutUsDetailViewController>()->chatInputView->textView->internalTextView();
             },
             "hao", TypingEndWay::TouchAt, Point{160, 80}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> {
                 return topAs<AboutUsDetailViewController>()->chatInputView->textView->internalTextView();
             }},
            {"support-feedback-beside",
             [this](Driver&) {
                 push(FeedbackViewController::init());
                 settle();
             },
             [this](Driver&) -> std::shared_ptr<View> { return topAs<FeedbackViewController>()->mainTextView; },
             "abc", TypingEndWay::TouchAt, Point{160, 335}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> { return topAs<FeedbackViewController>()->submitButton; }},
            {"support-reason-report-page",
             [this](Driver&) { reachReasonReport(); },
             [this](Driver&) -> std::shared_ptr<View> {
                 return topAs<ComplainDetailViewController>()->placeHolderTextView();
             },
             "abc", TypingEndWay::TouchAt, Point{160, 330}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> {
                 return topAs<ComplainDetailViewController>()->navigationItem()->rightBarButtonItems().front()->view();
             }},
            // The field keeps the keyword searched for.
            {"support-search-key", [this](Driver&) { reachSearch(); }, searchField, "jiu", TypingEndWay::Return,
             Point{}, {}, "", resultRow, opensShare},
            {"support-search-button", [this](Driver&) { reachSearch(); }, searchField, "jiu", TypingEndWay::Titled,
             Point{}, {}, "搜索", resultRow, opensShare},
            // With results shown, the member types into the keyword again and
            // then drags the results slowly, so that they rest as he lifts
            // his finger: the drag puts the keys away, and the row that lay
            // under them opens on the next tap.
            {"support-search-results-drag",
             [this](Driver&) {
                 reachSearch();
                 auto search = topAs<SearchViewController>();
                 ASSERT_TRUE(driver->tap(*search->_searchTextField).ok());
                 ASSERT_TRUE(test::tapKeys(*driver, "jiu"));
                 ASSERT_TRUE(driver->tap("搜索").ok());
                 ASSERT_TRUE(resultUnderTheKeys() != nullptr) << "the results are in";
             },
             searchField, "shu", TypingEndWay::Drag, Point{160, 200}, {}, "", resultRow, opensShare, true,
             Point{0, -40}, 20},
        };
    }
};

TEST_F(SupportTypingEnds, EachFormPutsTheKeyboardAwayItsOwnWay) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        navigation->popToRootViewControllerAnimated(false);
        settle();
    });
    (void)UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
}

// The report form's touch on the page still leaves its controls their own
// taps: a reason is chosen and "提交" sends, with the keyboard put away first.
TEST_F(SupportTypingEnds, AfterATouchOnThePromptTheReportIsSentAsTyped) {
    server->answer(ApiType::ReportUpload, ScriptedAnswer::envelope(Value::dictionary(), 1, "举报成功"));
    reachReportForm();
    auto form = topAs<ComplainViewController>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver->tap("色情").ok());
    ASSERT_TRUE(driver->tap(*form->supplementTextView()).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "spam"));
    const Rect prompt = onScreen(*form->promptLabel);
    ASSERT_TRUE(driver->tapAt({prompt.midX(), prompt.midY()}).ok());
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_TRUE(form->reasonButtons[1]->isSelected()) << "the touch on the prompt chose nothing";
    ASSERT_TRUE(driver->tap(*form->submitButton).ok());
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::ReportUpload).size() == 1; }));
    EXPECT_EQ(server->requestsOfType(ApiType::ReportUpload).front().field("informReason"), "spam");
    EXPECT_EQ(server->requestsOfType(ApiType::ReportUpload).front().field("informType"), "色情");
}

}  // namespace
}  // namespace kv::support_test
