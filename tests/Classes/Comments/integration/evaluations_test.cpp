// Evaluations against the loopback service: the deals waiting in cards, the
// form for low ratings, the member's evaluations, what each request sends,
// and pages that count only when they arrived.
#include <gtest/gtest.h>

#include "loopback_support.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/TypingEnds.h"
#include "Comments/EvaluateViewController.h"
#include "Comments/SharingCommunityViewController.h"
#include "Comments/WaitforCommentDetailViewController.h"
#include "Comments/WaitforCommentTableViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/StarsView.h"
#include "Shell/UserModel.h"
#include "foundation/Singleton.h"
#include "net/UploadClient.h"
#include "ui/Button.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TextDriving.h"
#include "ui/TipLog.h"
#include "ui/Toast.h"
#include "ui/ListDriving.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/Waiting.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/NavigationController.h"
#include <algorithm>

namespace kv {
namespace {

using test::ScriptedAnswer;

Value deal(const std::string& id, const std::string& type, const std::string& title = "九成新儿童自行车") {
    return Value::dictionary({{"userInfo", Value::dictionary({{"img", ""}, {"userId", "10002"}, {"nickName", "阿梅"}})},
                              {"title", title},
                              {"doneTm", "20241203100000000"},
                              {"_type", type},
                              {"donationId", id},
                              {"applyId", "a" + id}});
}

class EvaluationsTest : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::AwaitingEvaluation,
                   ScriptedAnswer::envelope(Value::dictionary({{"scoreStars", Value::array({deal("1", "SHA"), deal("2", "APP")})}})));
        api.answer(ApiType::EvaluationFacts,
                   ScriptedAnswer::envelope(Value::dictionary({{"_type", "APP"}, {"title", "童车"}})));
        api.answer(ApiType::SubmitEvaluation, ScriptedAnswer::envelope());
    }
    std::shared_ptr<WaitforCommentTableViewController> openList() {
        auto list = WaitforCommentTableViewController::initWithStyle(TableViewStyle::Plain);
        push(list);
        EXPECT_TRUE(until([&] { return list->dataArr().size() == 2; }));
        return list;
    }
    std::shared_ptr<WaitforCommentTableViewCell> card(const std::shared_ptr<WaitforCommentTableViewController>& list,
                                                      long row) {
        return std::dynamic_pointer_cast<WaitforCommentTableViewCell>(list->tableView()->cellForRow({0, row}));
    }
    // A finger on the card where no control is (right of the stars).
    Status tapOnCard(WaitforCommentTableViewCell& c) {
        Status done = driver->tapAt(c.backView->convertPointTo({280, 108}, nullptr));
        driver->settle();
        return done;
    }
    // A drawn star (tags 100..104), then `then` seconds on the clock.
    Status tapStarIn(View& stars, long tag, double then = 0) {
        auto star = stars.viewWithTag(tag);
        if (!star) return Error{"test", 1, "no star"};
        Status done = driver->tap(*star);
        if (then > 0) driver->advance(then);
        driver->settle();
        return done;
    }
    Status tapStar(WaitforCommentTableViewCell& c, long tag) { return tapStarIn(*c.startView, tag); }
    // Three stars or less on a card open the form; it learns its type.
    std::shared_ptr<WaitforCommentDetailViewController> openForm(WaitforCommentTableViewCell& c, long tag) {
        EXPECT_TRUE(tapStar(c, tag).ok());
        if (!until([&] { return navigation->topViewController()->className() == "WaitforCommentDetailViewController"; }))
            return nullptr;
        auto form = std::static_pointer_cast<WaitforCommentDetailViewController>(navigation->topViewController());
        EXPECT_TRUE(until([&] { return !form->isTypeRequestPending(); }));
        return form;
    }
    // The member's own evaluations, as they open them: the community page's
    // avatar ("我的评价").
    std::shared_ptr<EvaluateViewController> openMyEvaluations() {
        api.answer(ApiType::CommunityPosts,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"snapshots", Value::array({Value::dictionary(
                                          {{"user", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})},
                                           {"snapshotInfo", Value::dictionary({{"id", "1"}, {"_type", "SAI"}, {"content", "好东西"}})}})})},
                        {"userInfo", Value::dictionary({{"userId", "10001"}, {"nickName", "小林"}, {"stars", "4.5"}})}})));
        push(SharingCommunityViewController::init());
        if (!until([&] { return driver->findByAccessibilityLabel("我的评价") != nullptr; })) return nullptr;
        EXPECT_TRUE(driver->tap(*driver->findByAccessibilityLabel("我的评价")).ok());
        if (!until([&] { return navigation->topViewController()->className() == "EvaluateViewController"; }))
            return nullptr;
        return std::static_pointer_cast<EvaluateViewController>(navigation->topViewController());
    }
    // A finger on the form's first free photo slot, "相册", the album's picture at `picture`.
    bool pickPhoto(WaitforCommentDetailViewController& form, std::size_t picture = 0) {
        preparePhotos();
        std::shared_ptr<Button> add;
        for (const auto& b : form.photoSlots.addButtons)
            if (!b->isHidden()) {
                add = b;
                break;
            }
        if (!add || !driver->tap(*add).ok()) return false;
        driver->settle();
        if (!driver->tap("相册").ok()) return false;
        driver->settle();
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(form.presentedViewController());
        if (!picker) picker = std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
        if (!picker) return false;
        const std::size_t before = form.model->imageArr.size();
        if (!picker->pickImageAtIndex(picture)) return false;
        const bool picked = waitFor([&] { return form.model->imageArr.size() == before + 1; });
        driver->settle();
        return picked;
    }
    // The form's photos a finger can reach: their deletes.
    std::size_t photoDeletesShown(WaitforCommentDetailViewController& form) const {
        return static_cast<std::size_t>(
            std::count_if(form.photoSlots.deleteButtons.begin(), form.photoSlots.deleteButtons.end(),
                          [&](const auto& remove) { return driver->canTakeFinger(*remove).ok(); }));
    }
    // A drawn star of the form; the panel's animation ends before the next finger.
    Status tapFormStar(WaitforCommentDetailViewController& form, long tag) {
        return tapStarIn(*form.starView, tag, WaitforCommentDetailViewController::kPanelAnimation + 0.1);
    }
    // "提交评价", scrolled into reach when the panel pushed it down.
    Status tapSubmit(WaitforCommentDetailViewController& form) {
        auto& scroll = *form.fullScrollView;
        if (!driver->canTakeFinger(*form.submitButton).ok()) {
            (void)driver->drag(scroll, {0, -300}, 300);
            settleScrolling(scroll);
            driver->settle();
        }
        Status done = driver->tap(*form.submitButton);
        driver->settle();
        return done;
    }
};

TEST_F(EvaluationsTest, GoodRatingSubmitsFromTheCard) {
    auto list = openList();
    const auto first = api.requestsOfType(ApiType::AwaitingEvaluation)[0];
    EXPECT_EQ(first.field("pageSize"), "10");
    EXPECT_EQ(first.field("sPage"), "1");
    screenshot("evaluations-waiting");
    ASSERT_TRUE(card(list, 0));
    // The checks first: no text, then no rating.
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    driver->advance(1.5);  // the tip goes
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "很好").ok());
    driver->settle();
    // A tap on the card beside its controls puts the keyboard away; the text stays with the deal.
    ASSERT_TRUE(tapOnCard(*card(list, 0)).ok());
    EXPECT_FALSE(card(list, 0)->commentTextView->isFirstResponder());
    EXPECT_EQ(list->dataArr()[0]->commentContent, "很好");
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    driver->advance(1.5);
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty());
    ASSERT_TRUE(tapStar(*card(list, 0), 104).ok());  // five stars
    // A double tap sends one evaluation.
    (void)driver->doubleTap(*card(list, 0)->submitBtn);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
    const auto sent = api.requestsOfType(ApiType::SubmitEvaluation)[0];
    EXPECT_EQ(sent.field("star"), "5");
    EXPECT_EQ(sent.field("content"), "很好");
    EXPECT_EQ(sent.field("type"), "SHA");
    EXPECT_EQ(sent.field("key"), "1");
    EXPECT_EQ(sent.field("applyId"), "a1");
    EXPECT_FALSE(sent.field("reason"));
    EXPECT_FALSE(sent.field("imgUrl"));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }));
    driver->advance(1);
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation).size(), 1u);
}

// "提交评价" is black on a card whose deal holds a text and grey on the others,
// whichever card the table reuses for a row after a reload.
// The evaluated card stays guarded until the list's reload answered: a
// failed reload leaves the card with its text and stars, and its "提交评价"
// must not send the same evaluation again. A reload that answers frees the
// next card.
TEST_F(EvaluationsTest, TheEvaluatedCardStaysGuardedUntilTheReloadAnswers) {
    auto list = openList();
    api.answerOnce(ApiType::AwaitingEvaluation, ScriptedAnswer::drop());
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "很好").ok());
    ASSERT_TRUE(tapOnCard(*card(list, 0)).ok());
    ASSERT_TRUE(tapStar(*card(list, 0), 104).ok());
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }));
    // The reload's failure lays the list out again: the next finger comes after it.
    ASSERT_TRUE(test::waitForAnswers());
    driver->settle();
    EXPECT_TRUE(driver->showsText("亲，网络不给力哦~"));
    driver->advance(1);
    ASSERT_EQ(list->dataArr().size(), 2u) << "the failed reload keeps the cards";
    screenshot("evaluations-reload-failed");
    const Status again = driver->tap(*card(list, 0)->submitBtn);
    ASSERT_TRUE(again.ok()) << again.error().localizedDescription;
    EXPECT_TRUE(test::waitForAnswers());
    driver->advance(1);
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation).size(), 1u) << "the evaluated card sends once";

    // A pull-down that answers without the evaluated card: the next card sends.
    api.answer(ApiType::AwaitingEvaluation,
               ScriptedAnswer::envelope(Value::dictionary({{"scoreStars", Value::array({deal("2", "APP")})}})));
    ASSERT_TRUE(test::pullList(*driver, *list->tableView(), false));
    ASSERT_TRUE(until([&] { return list->dataArr().size() == 1; }));
    driver->advance(1);
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "不错").ok());
    ASSERT_TRUE(tapOnCard(*card(list, 0)).ok());
    ASSERT_TRUE(tapStar(*card(list, 0), 104).ok());
    const std::size_t before = api.requestsOfType(ApiType::SubmitEvaluation).size();
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == before + 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation).back().field("key"), "2");
}

// After a success whose reload was refused, only the evaluated card waits:
// the member reads the refusal, the evaluated card's 提交评价 (tapped 0.15 s
// after the first, its answer between, and again later) sends nothing more,
// and another card's evaluation goes out.
TEST_F(EvaluationsTest, AfterARefusedReloadOnlyTheEvaluatedCardWaits) {
    auto list = openList();
    for (long row : {0L, 1L}) {
        if (row == 1) {
            // The second card is below the first: the member drags the list up.
            ASSERT_TRUE(driver->drag(*list->tableView(), {0, -200}, 200).ok());
            settleScrolling(*list->tableView());
            driver->advance(1);
        }
        ASSERT_TRUE(driving::typeInto(*driver, *card(list, row)->commentTextView, row ? "不错" : "很好").ok());
        ASSERT_TRUE(tapOnCard(*card(list, row)).ok());
        ASSERT_TRUE(tapStar(*card(list, row), 104).ok());
    }
    api.answerOnce(ApiType::AwaitingEvaluation, ScriptedAnswer::envelope(Value::dictionary(), 0, "服务繁忙"));
    driver->markTips();
    const auto& submit = *card(list, 0)->submitBtn;
    const Point finger = submit.convertPointTo(submit.bounds().center(), nullptr);
    ASSERT_TRUE(driver->tapAt(finger).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }));
    ASSERT_TRUE(test::waitForAnswers());
    driver->advance(0.15);
    ASSERT_TRUE(driver->tapAt(finger).ok());
    EXPECT_TRUE(driver->sawTip("服务繁忙")) << "the refused reload says so";
    driver->advance(1);
    ASSERT_EQ(list->dataArr().size(), 2u) << "the refused reload keeps the cards";
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    EXPECT_TRUE(test::waitForAnswers());
    driver->advance(1);
    ASSERT_EQ(api.requestsOfType(ApiType::SubmitEvaluation).size(), 1u) << "the evaluated card sends once";

    ASSERT_TRUE(driver->tap(*card(list, 1)->submitBtn).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 2; }))
        << "another card sends";
    const auto sent = api.requestsOfType(ApiType::SubmitEvaluation).back();
    EXPECT_EQ(sent.field("key"), "2");
    EXPECT_EQ(sent.field("content"), "不错");
}

TEST_F(EvaluationsTest, TheSubmitTitleIsBlackOnlyOnCardsHoldingText) {
    auto list = openList();
    const auto titleColours = [&] {
        return std::vector<Color>{card(list, 0)->submitBtn->currentTitleColor(),
                                  card(list, 1)->submitBtn->currentTitleColor()};
    };
    ASSERT_TRUE(card(list, 1)) << "both cards on the screen";
    EXPECT_EQ(titleColours(), (std::vector<Color>{Color::gray(), Color::gray()}));
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "很好").ok());
    driver->settle();
    // A tap beside the controls ends the typing; the list reloads with the text kept.
    ASSERT_TRUE(tapOnCard(*card(list, 0)).ok());
    ASSERT_EQ(list->dataArr()[0]->commentContent, "很好");
    EXPECT_EQ(titleColours(), (std::vector<Color>{Color::black(), Color::gray()})) << "after the reload";
    screenshot("evaluations-card-ready");
    // Submitted: the list comes again from the service, both cards empty.
    ASSERT_TRUE(tapStar(*card(list, 0), 104).ok());
    ASSERT_TRUE(driver->tap(*card(list, 0)->submitBtn).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }));
    ASSERT_TRUE(until([&] { return list->dataArr().size() == 2 && !list->dataArr()[0]->commentContent; }));
    driver->advance(1);
    EXPECT_EQ(titleColours(), (std::vector<Color>{Color::gray(), Color::gray()})) << "after the submit";
}

// Typing in a card on the 568-point screen: the keyboard's "Done" key puts it
// away without starting a line, the text is kept on the deal and shown
// again by the card, and "提交评价" can be touched.
TEST_F(EvaluationsTest, DoneLetsTheKeyboardGoAndTheCardKeepsItsText) {
    auto list = openList();
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "包装很用心").ok());
    driver->settle();
    screenshot("evaluations-card-typing");
    // The keyboard's own "Done" key, under a finger.
    const auto done = driver->tap("Done");
    ASSERT_TRUE(done.ok()) << done.error().localizedDescription;
    driver->settle();
    EXPECT_FALSE(card(list, 0)->commentTextView->isFirstResponder());
    EXPECT_EQ(list->dataArr()[0]->commentContent, "包装很用心");
    EXPECT_EQ(card(list, 0)->commentTextView->text(), "包装很用心") << "Done starts no line";
    // No rating yet: Done submitted nothing and said why.
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty());
    driver->advance(1.5);
    ASSERT_TRUE(tapStar(*card(list, 0), 103).ok());  // four stars
    const auto tapped = driver->tap(*card(list, 0)->submitBtn);
    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation)[0].field("content"), "包装很用心");
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation)[0].field("star"), "4");
}

// Three stars or less on a card open the form; its panel asks for the
// category. "提交评价" without one says so and sends nothing; with one, the
// evaluation goes, the form closes and the list asks for its deals again.
TEST_F(EvaluationsTest, LowRatingOpensTheFormWhichAsksForItsCategory) {
    auto list = openList();
    // The second card is below the first: the member drags the list up.
    ASSERT_TRUE(driver->drag(*list->tableView(), {0, -200}, 200).ok());
    driver->advance(1);
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 1)->commentTextView, "一般").ok());
    auto form = openForm(*card(list, 1), 101);  // two stars
    ASSERT_TRUE(form);
    const auto facts = api.requestsOfType(ApiType::EvaluationFacts)[0];
    EXPECT_EQ(facts.field("id"), "2");
    EXPECT_EQ(facts.field("applyId"), "a2");
    EXPECT_EQ(form->textView->text(), "一般");
    EXPECT_FALSE(driver->showsText("发货速度")) << "the form starts with no star and no panel";
    ASSERT_TRUE(tapFormStar(*form, 101).ok());
    ASSERT_TRUE(tapFormStar(*form, 102).ok());  // opens once, stays open
    EXPECT_TRUE(driver->showsText("你对本次交易的哪方面感觉不满意?"));
    EXPECT_DOUBLE_EQ(form->lowStarView->frame().size.height, WaitforCommentDetailViewController::kPanelOpenHeight);
    screenshot("evaluation-form-low");
    driver->markTips();
    ASSERT_TRUE(tapSubmit(*form).ok());
    EXPECT_TRUE(driver->sawTip("请选择评价分类")) << "the member reads what is missing";
    EXPECT_TRUE(test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty()) << "no category yet";
    driver->advance(1.5);  // the tip goes
    ASSERT_TRUE(driver->tap("发货速度").ok());
    driver->settle();
    ASSERT_TRUE(tapSubmit(*form).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
    const auto sent = api.requestsOfType(ApiType::SubmitEvaluation)[0];
    EXPECT_EQ(sent.field("reason"), "发货速度");
    EXPECT_EQ(sent.field("star"), "3");
    EXPECT_EQ(sent.field("type"), "APP");
    EXPECT_EQ(sent.field("content"), "一般");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }))
        << "the list asks for its deals again";
    driver->advance(1);  // the success tip shows a while
    ASSERT_TRUE(until([&] { return navigation->topViewController() == list; })) << "the form closes";
}

// Five stars after a low rating close the panel and forget the category:
// the evaluation goes without a reason.
TEST_F(EvaluationsTest, FiveStarsCloseThePanelAndClearTheCategory) {
    auto list = openList();
    ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "还行").ok());
    auto form = openForm(*card(list, 0), 100);  // one star
    ASSERT_TRUE(form);
    ASSERT_TRUE(tapFormStar(*form, 100).ok());
    ASSERT_TRUE(driver->tap("回应速度").ok());
    driver->settle();
    ASSERT_TRUE(tapFormStar(*form, 104).ok());
    driver->settle();
    EXPECT_FALSE(driver->showsText("回应速度")) << "the panel is closed";
    EXPECT_DOUBLE_EQ(form->lowStarView->frame().size.height, 0);
    screenshot("evaluation-form-five");
    ASSERT_TRUE(tapSubmit(*form).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
    const auto sent = api.requestsOfType(ApiType::SubmitEvaluation)[0];
    EXPECT_EQ(sent.field("star"), "5");
    EXPECT_EQ(sent.field("reason").value_or(""), "") << "the category went with the panel";
}

// With a low rating the panel pushes the photo slots and 提交评价 under the
// keyboard: a touch in the panel beside its controls puts the keyboard away
// without submitting, and what lay under it takes a finger.
TEST_F(EvaluationsTest, ATouchInTheEvaluationPanelEndsTheTyping) {
    std::shared_ptr<WaitforCommentDetailViewController> form;
    auto reach = [&](Driver&) {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        auto list = openList();
        form = openForm(*card(list, 0), 101);
        ASSERT_TRUE(form);
        ASSERT_TRUE(tapFormStar(*form, 101).ok());  // two stars: the panel opens
    };
    auto text = [&](Driver&) -> std::shared_ptr<View> { return form->textView; };
    auto at = [&](std::function<std::shared_ptr<View>()> area, Point p) {
        return [area, p](Driver&) { return area()->convertPointTo(p, nullptr); };
    };
    // What lay under the keys, once the typing's end submitted nothing.
    auto under = [&](std::function<std::shared_ptr<View>()> control) {
        return [this, &form, control](Driver&) -> std::shared_ptr<View> {
            EXPECT_FALSE(driver->sawTip("请选择评价分类")) << "the typing's end submitted";
            EXPECT_EQ(navigation->topViewController(), form);
            return control();
        };
    };
    const test::TypingEndRow rows[] = {
        // Between two categories, under the ones above: the photo slot then
        // offers the photo sources.
        {"evaluation_form_touch_in_categories", reach, text, "good", test::TypingEndWay::TouchAt, {},
         at([&] { return form->lowStarView; }, {160, 90}), "",
         under([&]() -> std::shared_ptr<View> { return form->photoSlots.addButtons[0]; }),
         test::acts::shows("相册")},
        // Between the text and the photo slots: 提交评价 then asks for the
        // category before anything goes.
        {"evaluation_form_touch_below_text", reach, text, "fine", test::TypingEndWay::TouchAt, {},
         at([&] { return form->containView; }, {150, 82}), "",
         under([&]() -> std::shared_ptr<View> { return form->submitButton; }),
         test::acts::shows("请选择评价分类")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        driver->markTips();
        ASSERT_TRUE(test::endsTyping(*driver, row));
        EXPECT_EQ(navigation->topViewController(), form);
        // The photo sources close by their cancel.
        if (auto sheet = driving::topSheet()) {
            ASSERT_TRUE(driving::pressSheetButtonAtIndex(*driver, sheet->cancelButtonIndex()).ok());
            driver->settle();
        }
    }
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty());
}

// The last card of the list, where the keys come: its text stands above them
// while typed; Done puts them away (no rating yet: nothing goes, the member
// is told), and five stars on that card take the next tap.
TEST_F(EvaluationsTest, TheLastCardsTextStandsAboveTheKeysAndItsStarsTakeTheNextTap) {
    std::shared_ptr<WaitforCommentTableViewController> list;
    const long last = 1;
    const test::TypingEndRow row{
        "evaluation_last_card_done",
        [&](Driver&) {
            list = openList();
            ASSERT_EQ(list->dataArr().size(), std::size_t(last + 1));
            // The member drags the list up to the last card.
            ASSERT_TRUE(driver->drag(*list->tableView(), {0, -200}, 200).ok());
            driver->advance(1);
            driver->settle();
            driver->markTips();
        },
        [&](Driver&) -> std::shared_ptr<View> { return card(list, last)->commentTextView; },
        "good",
        test::TypingEndWay::Return,
        {},
        {},
        "",
        [&](Driver&) -> std::shared_ptr<View> {
            EXPECT_TRUE(driver->sawTip("请选择对此分享星级评价"));
            return card(list, last)->startView->viewWithTag(104);
        },
        test::acts::until("five stars on the last card", [&] { return list->dataArr()[last]->starRank == "5"; })};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_EQ(list->dataArr()[last]->commentContent, "good");
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty());
}

TEST_F(EvaluationsTest, UnknownTypeIsAskedForAgainAtSubmit) {
    api.answerOnce(ApiType::EvaluationFacts, ScriptedAnswer::drop());
    auto list = openList();
    // Two stars on the first card open the form, whose type request fails.
    ASSERT_TRUE(tapStar(*card(list, 0), 101).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "WaitforCommentDetailViewController"; }));
    auto form = std::static_pointer_cast<WaitforCommentDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::EvaluationFacts).size() == 1; }));
    EXPECT_TRUE(test::waitForAnswers());
    ASSERT_TRUE(tapFormStar(*form, 104).ok());
    ASSERT_TRUE(driving::typeInto(*driver, *form->textView, "好").ok());
    driver->settle();
    driver->markTips();
    ASSERT_TRUE(driver->tap(*form->submitButton).ok());
    driver->settle();
    EXPECT_TRUE(driver->sawTip("类型未确定，请稍后再试"));
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty()) << "no type, nothing sent";
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::EvaluationFacts).size() == 2; }))
        << "the submit asked for the type again";
    EXPECT_TRUE(test::waitForAnswers());
    ASSERT_TRUE(driver->tap(*form->submitButton).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
    const auto sent = api.requestsOfType(ApiType::SubmitEvaluation)[0];
    EXPECT_EQ(sent.field("star"), "5");
    EXPECT_EQ(sent.field("content"), "好");
    EXPECT_EQ(sent.field("key"), "1");
}

// A photo the store refused stops the evaluation: the member reads why and
// nothing is sent.
TEST_F(EvaluationsTest, PhotoThatWasNotStoredStopsTheSubmit) {
    api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(), 0, "不行"));
    auto list = openList();
    auto form = openForm(*card(list, 0), 101);
    ASSERT_TRUE(form);
    ASSERT_TRUE(tapFormStar(*form, 104).ok());
    ASSERT_TRUE(pickPhoto(*form));
    ASSERT_TRUE(driving::typeInto(*driver, *form->textView, "好").ok());
    driver->markTips();
    ASSERT_TRUE(driving::pressReturn().ok());  // Return submits
    EXPECT_TRUE(test::waitForAnswers());
    EXPECT_TRUE(driver->waitForText(kEvaluationPhotoFailed)) << "the member reads why";
    EXPECT_TRUE(api.requestsOfType(ApiType::SubmitEvaluation).empty()) << "nothing sent";
    driver->advance(2);
    EXPECT_TRUE(navigation->topViewController() == form) << "the form stays for another try";
}

// Return in the text submits (once the text came into sight above the
// keyboard); "提交评价" tapped while that evaluation is out sends nothing more.
TEST_F(EvaluationsTest, ReturnInTheTextSubmitsOnceAfterScrollingItIntoSight) {
    auto list = openList();
    auto form = openForm(*card(list, 0), 101);
    ASSERT_TRUE(form);
    ASSERT_TRUE(tapFormStar(*form, 104).ok());
    ASSERT_TRUE(driving::typeInto(*driver, *form->textView, "东西很好，谢谢").ok());
    // The text comes up into sight above the keyboard.
    EXPECT_DOUBLE_EQ(form->fullScrollView->contentOffset().y, 815 - Screen::size().height);
    EXPECT_DOUBLE_EQ(form->fullScrollView->contentInset().top, -15);
    screenshot("evaluation-form-writing");
    auto gate = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::SubmitEvaluation, ScriptedAnswer::envelope().heldBy(gate));
    ASSERT_TRUE(driving::pressReturn().ok());
    EXPECT_EQ(form->textView->text(), "东西很好，谢谢") << "Return starts no line";
    EXPECT_FALSE(form->textView->isFirstResponder());
    ASSERT_TRUE(test::waitForRequests(api, ApiType::SubmitEvaluation, 1));
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    // A finger on the button while the evaluation is out sends nothing more.
    const auto& button = *form->submitButton;
    ASSERT_TRUE(driver->tapAt(button.convertPointTo(button.bounds().center(), nullptr)).ok());
    driver->settle();
    screenshot("evaluation-form-sending");
    EXPECT_TRUE(test::waitForAnswers(api));
    gate->open();
    EXPECT_TRUE(test::waitForAnswers());
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation).size(), 1u) << "one evaluation";
    EXPECT_EQ(api.requestsOfType(ApiType::SubmitEvaluation)[0].field("content"), "东西很好，谢谢");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 2; }))
        << "the list asks for its deals again";
    driver->advance(1);  // the success tip shows a while
    EXPECT_TRUE(until([&] { return navigation->topViewController() == list; })) << "the form closes";
}

// Two photos on the evaluation form, the first one's delete tapped twice at
// one point: a double tap (0.15 s apart) deletes that photo alone and the
// evaluation goes with the other; the member's next tap (0.4 s) meets the
// next photo's delete and deletes it too. The same picture picked twice is
// two photos all the same.
TEST_F(EvaluationsTest, ADoubleTapOnAFormPhotosDeleteDeletesThatPhotoAlone) {
    api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-1"},
                                                                                 {"imgserver", "imgserver"},
                                                                                 {"dir", "2026/12"},
                                                                                 {"fileName", "e.jpg"}})));
    for (const auto& c : comments_test::kPhotoDeleteTaps) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        auto list = openList();
        api.clearRecords();
        const std::size_t storedBefore = store.storedObjects().size();
        ASSERT_TRUE(driving::typeInto(*driver, *card(list, 0)->commentTextView, "还行").ok());
        auto form = openForm(*card(list, 0), 100);  // one star
        ASSERT_TRUE(form);
        ASSERT_TRUE(tapFormStar(*form, 104).ok());
        ASSERT_TRUE(pickPhoto(*form, c.pictures[0]));
        ASSERT_TRUE(pickPhoto(*form, c.pictures[1]));
        ASSERT_EQ(photoDeletesShown(*form), 2u);
        // The photo that stands second: its large picture, which goes to the store.
        const Size second = form->model->imageArr[1]->size();
        const Point finger = comments_test::onDelete(*form->photoSlots.deleteButtons[0]);
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tapAt(finger).ok());
        ASSERT_EQ(photoDeletesShown(*form), 1u) << "the first tap deletes the first photo";
        driver->waitSinceLastTap(c.apart);
        (void)driver->tapAt(finger);
        driver->settle();
        EXPECT_EQ(photoDeletesShown(*form), c.left) << "photos left on the form";
        ASSERT_TRUE(tapSubmit(*form).ok());
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::SubmitEvaluation).size() == 1; }));
        const auto sent = api.requestsOfType(ApiType::SubmitEvaluation)[0];
        EXPECT_EQ(sent.field("content"), "还行");
        EXPECT_EQ(sent.field("star"), "5");
        EXPECT_EQ(comments_test::urlCount(sent.field("imgUrl")), c.left) << "the evaluation's photos";
        const auto stored = comments_test::storedPictureSizes(store, storedBefore);
        EXPECT_EQ(stored, c.left ? std::vector<Size>{second} : std::vector<Size>{})
            << "the photo stored is the one that stood second";
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::AwaitingEvaluation).size() == 1; }))
            << "the list asks for its deals again";
        driver->advance(1);  // the success tip shows a while
        ASSERT_TRUE(until([&] { return navigation->topViewController() == list; })) << "the form closes";
    }
}

TEST_F(EvaluationsTest, APhotoInASlotOpensTheViewerOnEveryPhoto) {
    auto list = openList();
    auto form = openForm(*card(list, 0), 101);
    ASSERT_TRUE(form);
    ASSERT_TRUE(tapFormStar(*form, 104).ok());
    ASSERT_TRUE(pickPhoto(*form));
    ASSERT_TRUE(pickPhoto(*form));
    EXPECT_TRUE(form->photoSlots.addButtons[0]->isHidden()) << "a filled slot takes the tap itself";
    screenshot("evaluation-form-photos");
    ASSERT_TRUE(driver->tap(*form->photoSlots.slots[1]).ok());
    driver->runUntilIdle();
    driver->settle();
    ASSERT_TRUE(driver->findByClass("LumenImageViewerCell")) << "the viewer opened";
    screenshot("evaluation-form-photo-viewer");
}

// Pulled up past its last card, the list asks for the next page. A page
// that fails says why, keeps the cards and lets the footer spring back; the
// next pull asks for that same page again. A page that comes empty is no
// error: no tip, the cards stay, and a later page still adds its cards.
TEST_F(EvaluationsTest, FailedPageIsAskedAgainAndEmptyAnswerIsNoError) {
    api.answer(ApiType::AwaitingEvaluation,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"scoreStars", Value::array({deal("1", "SHA"), deal("2", "APP", "儿童绘本一套")})}})));
    auto list = openList();
    auto& table = *list->tableView();
    const auto asked = [&] { return api.requestsOfType(ApiType::AwaitingEvaluation); };
    const auto footerLoading = [&] { return driver->showsText("加载中..."); };
    api.answerWhere(ApiType::AwaitingEvaluation, {{"sPage", "2"}},
                    ScriptedAnswer::envelope(Value::dictionary(), 0, "服务繁忙"));
    driver->markTips();
    ASSERT_TRUE(test::pullList(*driver, table, true));
    ASSERT_TRUE(until([&] { return asked().size() == 2; }));
    EXPECT_TRUE(test::waitForAnswers());
    driver->settle();
    EXPECT_EQ(asked()[1].field("sPage"), "2");
    EXPECT_TRUE(driver->sawTip("服务繁忙")) << "the member reads why";
    EXPECT_TRUE(driver->showsText("儿童绘本一套")) << "the cards stay";
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_FALSE(footerLoading()) << "the footer springs back";
    screenshot("evaluations-page-failed");
    driver->advance(1);  // the tip goes

    // The same page again, now empty: no tip, nothing lost.
    api.answerWhere(ApiType::AwaitingEvaluation, {{"sPage", "2"}},
                    ScriptedAnswer::envelope(Value::dictionary({{"scoreStars", Value::array()}})));
    settleScrolling(table);
    const auto tips = tip_log::mark();
    ASSERT_TRUE(test::pullList(*driver, table, true));
    ASSERT_TRUE(until([&] { return asked().size() == 3; }));
    EXPECT_TRUE(test::waitForAnswers());
    driver->settle();
    EXPECT_EQ(asked()[2].field("sPage"), "2") << "the failed page is asked again";
    for (const auto& tip : tip_log::shownSince(tips)) ADD_FAILURE() << "a tip for an empty page: " << tip.text;
    EXPECT_TRUE(driver->showsText("儿童绘本一套")) << "the cards stay";
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_FALSE(footerLoading()) << "the footer springs back";

    // A later pull that brings a deal adds its card below the others.
    api.answer(ApiType::AwaitingEvaluation,
               ScriptedAnswer::envelope(Value::dictionary({{"scoreStars", Value::array({deal("3", "SHA", "木质积木")})}})));
    settleScrolling(table);
    ASSERT_TRUE(test::pullList(*driver, table, true));
    ASSERT_TRUE(until([&] { return table.numberOfRows(0) == 3; }));
    EXPECT_NE(asked().back().field("sPage"), "1") << "a next page, not the first again";
    settleScrolling(table);
    ASSERT_TRUE(driver->drag(table, {0, -400}, 400).ok());
    settleScrolling(table);
    driver->settle();
    EXPECT_TRUE(driver->showsText("木质积木"));
    screenshot("evaluations-page-added");
}

// A page of evaluations by 评价人<first>, 评价人<first + 1>...
Value evaluationsPage(int entries, int first = 0) {
    Value list = Value::array();
    for (int i = 0; i < entries; ++i)
        list.append(Value::dictionary({{"content", i == 0 ? "东西很好 \n谢谢[face101]" : ""},
                                       {"imgs", i == 1 ? Value::array({Value("")}) : Value::array()},
                                       {"createTm", "20241203100000000"},
                                       {"userInfo", Value::dictionary({{"userId", "2000" + std::to_string(first + i)},
                                                                       {"nickName", "评价人" + std::to_string(first + i)},
                                                                       {"stars", 4}})}}));
    return Value::dictionary({{"myInfo", Value::dictionary({{"img", ""}, {"nickName", "小林"}, {"userId", "10001"}, {"stars", "0"}})},
                              {"participateNum", "6"},
                              {"lowStarTimes", "1"},
                              {"registerTm", "20241101100000000"},
                              {"starDetails", list}});
}

// Pages of a member's evaluations count only when they arrive: a refused
// page keeps the rows drawn and is asked again; a pull-down starts again at
// the first page, and the page after it is the second. Each page is answered
// by its "sPage"; any other page is refused.
TEST_F(EvaluationsTest, MemberEvaluationsPagesCountOnlyWhenTheyArrive) {
    api.answer(ApiType::MemberEvaluations, ScriptedAnswer::envelope(Value::dictionary(), 0, "没有这一页"));
    api.answerWhere(ApiType::MemberEvaluations, {{"sPage", "1"}}, ScriptedAnswer::envelope(evaluationsPage(3)));
    auto screen = openMyEvaluations();
    ASSERT_TRUE(screen);
    const auto asked = [&] { return api.requestsOfType(ApiType::MemberEvaluations); };
    ASSERT_TRUE(until([&] { return driver->showsText("评价人0"); }));
    const auto first = asked()[0];
    EXPECT_EQ(first.field("userId"), "10001");
    EXPECT_EQ(first.field("sPage"), "1");
    EXPECT_EQ(first.field("pageSize"), "10");
    EXPECT_FALSE(first.field("isFilter"));
    EXPECT_TRUE(driver->showsText("新手上路"));
    screenshot("evaluations-member");
    EXPECT_DOUBLE_EQ(EvaluateViewController::rowHeight(screen->rows()[2]), 91);
    EXPECT_GT(EvaluateViewController::rowHeight(screen->rows()[1]), 91);
    auto& table = *screen->evaluateTableView();
    const auto pullUp = [&](std::size_t requests) {
        settleScrolling(table);
        EXPECT_TRUE(test::pullList(*driver, table, true));
        EXPECT_TRUE(until([&] { return asked().size() == requests; }));
        EXPECT_TRUE(test::waitForAnswers());
        settleScrolling(table);
        driver->settle();
    };
    // A refusal: a dropped connection is tried again by the client and would not fail.
    api.answerWhere(ApiType::MemberEvaluations, {{"sPage", "2"}},
                    ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    pullUp(2);
    EXPECT_EQ(asked()[1].field("sPage"), "2");
    EXPECT_EQ(table.numberOfRows(0), 3) << "the refused page keeps the rows";
    EXPECT_TRUE(driver->showsText("评价人2"));
    EXPECT_FALSE(driver->showsText("加载中...")) << "the footer springs back";
    // The same page again, now answered.
    api.answerWhere(ApiType::MemberEvaluations, {{"sPage", "2"}}, ScriptedAnswer::envelope(evaluationsPage(1, 3)));
    pullUp(3);
    EXPECT_EQ(asked()[2].field("sPage"), "2") << "the refused page asked again";
    ASSERT_EQ(table.numberOfRows(0), 4);
    ASSERT_TRUE(scrollTableToRow(table, IndexPath::forRow(3, 0)));
    driver->settle();
    EXPECT_TRUE(driver->showsText("评价人3")) << "the page is drawn below the first";
    screenshot("evaluations-member-page-two");
    // Pulled down, the list starts again at the first page.
    api.answerWhere(ApiType::MemberEvaluations, {{"sPage", "1"}}, ScriptedAnswer::envelope(evaluationsPage(1, 5)));
    settleScrolling(table);
    ASSERT_TRUE(scrollTableToRow(table, IndexPath::forRow(0, 0))) << "the finger goes back to the top";
    settleScrolling(table);
    ASSERT_TRUE(test::pullList(*driver, table, false));
    ASSERT_TRUE(until([&] { return asked().size() == 4; }));
    EXPECT_TRUE(test::waitForAnswers());
    settleScrolling(table);
    driver->settle();
    EXPECT_EQ(asked()[3].field("sPage"), "1");
    EXPECT_EQ(asked()[3].field("isFilter"), "false");
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_TRUE(driver->showsText("评价人5"));
    EXPECT_FALSE(driver->showsText("评价人0")) << "the old rows went";
    // And the page after it is the second again.
    api.answerWhere(ApiType::MemberEvaluations, {{"sPage", "2"}}, ScriptedAnswer::envelope(evaluationsPage(1, 6)));
    pullUp(5);
    EXPECT_EQ(asked()[4].field("sPage"), "2");
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_TRUE(driver->showsText("评价人6"));
}

TEST_F(EvaluationsTest, FailedFirstLoadStillGivesAListToPull) {
    api.answer(ApiType::MemberEvaluations, ScriptedAnswer::envelope(Value::dictionary(), 0));
    auto screen = openMyEvaluations();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->evaluateTableView() != nullptr; }));
    EXPECT_TRUE(screen->rows().empty());
    // The message shows over the list, not under it.
    ASSERT_TRUE(toastSays(*screen->view(), "网络有问题，请稍候再试"));
    const auto& shown = screen->view()->subviews();
    const auto table = std::find(shown.begin(), shown.end(), screen->evaluateTableView());
    const auto toasts = Toast::toastsOn(*screen->view());
    ASSERT_FALSE(toasts.empty());
    const auto toast = std::find_if(shown.begin(), shown.end(),
                                    [&](const auto& v) { return v.get() == static_cast<const View*>(toasts.front().get()); });
    ASSERT_NE(toast, shown.end());
    EXPECT_GT(toast - shown.begin(), table - shown.begin());
    screenshot("evaluations-failed-first-load");
    api.answer(ApiType::MemberEvaluations, ScriptedAnswer::envelope(evaluationsPage(2)));
    driver->advance(2);
    // The member pulls the list down: the first page again.
    ASSERT_TRUE(test::pullList(*driver, *screen->evaluateTableView(), false));
    ASSERT_TRUE(until([&] { return driver->showsText("评价人1"); })) << "the first page drawn";
    EXPECT_EQ(api.requestsOfType(ApiType::MemberEvaluations).back().field("sPage"), "1");
    EXPECT_TRUE(driver->showsText("新手上路")) << "with the member's header";
}

// A photo of an evaluation opens the full-screen viewer on that row's photos.
TEST_F(EvaluationsTest, AnEvaluationsPhotoOpensTheViewer) {
    api.answer(ApiType::MemberEvaluations, ScriptedAnswer::envelope(evaluationsPage(3)));
    auto screen = openMyEvaluations();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->rows().size() == 3; }));
    driver->advance(1);
    auto photo = driver->findByAccessibilityLabel("评价图片1");
    ASSERT_TRUE(photo);
    ASSERT_TRUE(driver->tap(*photo).ok());
    driver->runUntilIdle();
    driver->settle();
    ASSERT_TRUE(driver->findByClass("LumenImageViewerCell")) << "the viewer opened";
    screenshot("evaluations-photo-viewer");
}

// The two screens of the evaluation feature without content: each shows an
// empty page of its own over the last one, and the bar's back button, tapped,
// leads back (after the memory warning the system may send meanwhile).
TEST_F(EvaluationsTest, TheEmptyEvaluationScreensLoad) {
    home->setTitle("待评价");
    for (std::shared_ptr<ViewController> screen :
         {std::shared_ptr<ViewController>(std::make_shared<WaitingCommentViewController>()),
          std::shared_ptr<ViewController>(std::make_shared<AppraiseDetailViewController>())}) {
        SCOPED_TRACE(screen->className());
        push(screen);
        ASSERT_EQ(navigation->topViewController(), screen);
        EXPECT_TRUE(driver->isVisible(*screen->view()));
        EXPECT_TRUE(screen->view()->subviews().empty()) << "no content of its own";
        screen->didReceiveMemoryWarning();
        driver->settle();
        ASSERT_TRUE(driver->tap("待评价").ok()) << "the back button names the page below";
        ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
        EXPECT_FALSE(driver->isVisible(*screen->view()));
    }
}

TEST_F(EvaluationsTest, WithoutAMemberTheRequestStillAnswers) {
    UserModel::sharedUser()->setUserId(std::nullopt);
    UserModel::sharedUser()->setTicket(std::nullopt);
    UserModel::sharedUser()->setUserName(std::nullopt);
    int calls = 0;
    EvaluateListModle::requestEvaluateListData([&](const auto& pages, bool ok) {
        ++calls;
        EXPECT_FALSE(pages);
        EXPECT_FALSE(ok);
    }, Value::dictionary());
    ASSERT_TRUE(until([&] { return calls == 1; }));
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
}  // namespace kv
