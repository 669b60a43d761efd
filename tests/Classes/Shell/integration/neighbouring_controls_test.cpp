// Neighbouring controls of one screen, laid less than 30 points apart (a star
// row, a form's limit buttons, a report's reasons, an evaluation's
// complaints), each screen reached by taps inside the tab bar: the member taps
// one, then changes his mind and taps its neighbour 0.2 s later, the finger
// off centre so the two touches land 20 points apart. The second tap acts,
// and what the screen then sends carries what he chose last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Comments/WaitforCommentDetailViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/StarsView.h"
#include "Support/ComplainViewController.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"
#include "Foundation/PlaceHolderTextView.h"
#include "ui/TextView.h"

namespace kv::test {
namespace {

inline constexpr double kApart = 0.2;     // seconds between the two touches
inline constexpr double kFingerGap = 20;  // points between them

// The two points, one inside each control, kFingerGap apart across the gap
// between them (side by side, one over the other, or corner to corner): each
// finger lands off centre, toward the other.
std::pair<Point, Point> pointsAcrossTheGap(const Rect& a, const Rect& b) {
    // Along one axis: the two coordinates `in` inside the facing edges, or the
    // middle of the overlap where the two ranges overlap.
    const auto along = [](double aMin, double aMax, double bMin, double bMax, double in) {
        if (aMax <= bMin) return std::pair{aMax - std::min(in, (aMax - aMin) / 2), bMin + std::min(in, (bMax - bMin) / 2)};
        if (bMax <= aMin) return std::pair{aMin + std::min(in, (aMax - aMin) / 2), bMax - std::min(in, (bMax - bMin) / 2)};
        const double middle = (std::max(aMin, bMin) + std::min(aMax, bMax)) / 2;
        return std::pair{middle, middle};
    };
    std::pair<Point, Point> at;
    for (double in = 0.5; in < 40; in += 0.5) {
        const auto [ax, bx] = along(a.minX(), a.maxX(), b.minX(), b.maxX(), in);
        const auto [ay, by] = along(a.minY(), a.maxY(), b.minY(), b.maxY(), in);
        if (in > 0.5 && std::hypot(bx - ax, by - ay) > kFingerGap) break;
        at = {{ax, ay}, {bx, by}};
    }
    return at;
}

class NeighbouringControls : public SandboxAppTest {
  public:
    using SandboxAppTest::finger;
    using SandboxAppTest::server;
    using SandboxAppTest::top;
    using SandboxAppTest::waitForTop;
    // `first`, then `second` kApart later, at points kFingerGap apart inside them.
    ::testing::AssertionResult tapThenItsNeighbour(const View& first, const View& second) {
        Driver& driver = finger();
        for (const View* control : {&first, &second})
            if (Status why = driver.canTakeFinger(*control); !why)
                return ::testing::AssertionFailure() << "no finger reaches a control: " << why.error().localizedDescription;
        const auto [at1, at2] = pointsAcrossTheGap(inWindow(first), inWindow(second));
        if (std::hypot(at2.x - at1.x, at2.y - at1.y) >= 30)
            return ::testing::AssertionFailure() << "the two controls lie 30 points apart or more";
        driver.waitSinceLastTap(Driver::kMemberPace);
        const std::uint64_t dropped = app->window->droppedTouchCount();
        if (Status s = driver.tapAt(at1); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        driver.advance(kApart - Driver::kTapHold);
        if (Status s = driver.tapAt(at2); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        if (app->window->droppedTouchCount() != dropped)
            return ::testing::AssertionFailure() << "the window dropped the tap on the neighbour";
        driver.settle();
        return ::testing::AssertionSuccess();
    }
    // The last request of `type` the screen sent, once it went.
    RecordedRequest lastSent(int type, std::size_t before) {
        finger().waitUntil([&] { return server->requestsOfType(type).size() > before; });
        const auto sent = server->requestsOfType(type);
        return sent.size() > before ? sent.back() : RecordedRequest{};
    }
};

// One group: the road to its screen, the control the member taps first and its
// neighbour, the way the screen sends, and the field that carries his choice.
struct NeighbourRow {
    const char* name;
    std::function<void(NeighbouringControls&)> reach;
    std::function<std::shared_ptr<View>(NeighbouringControls&)> first;
    std::function<std::shared_ptr<View>(NeighbouringControls&)> second;
    int apiType;
    std::function<void(NeighbouringControls&)> send;
    const char* field;
    const char* chosenLast;
};

std::ostream& operator<<(std::ostream& out, const NeighbourRow& row) {
    return out << row.name;
}

// The evaluation form of the member's share waiting for one: 个人中心, 我的分享, 待评价, 我要评价.
void openTheEvaluationForm(NeighbouringControls& t) {
    Driver& driver = t.finger();
    ASSERT_TRUE(driver.tap("个人中心").ok());
    ASSERT_TRUE(driver.tap("我的分享").ok());
    ASSERT_TRUE(driver.tap("待评价").ok());
    ASSERT_TRUE(driver.tap("我要评价").ok());
    ASSERT_TRUE(t.waitForTop<WaitforCommentDetailViewController>());
}
// The same, the member then waiting until he can submit (the deal's kind has come).
void toTheEvaluationForm(NeighbouringControls& t) {
    openTheEvaluationForm(t);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForTouchable("提交评价"));
}
std::shared_ptr<WaitforCommentDetailViewController> evaluationForm(NeighbouringControls& t) {
    return t.top<WaitforCommentDetailViewController>();
}
// The star of the form's row, counted from one.
std::shared_ptr<View> formStar(NeighbouringControls& t, int n) {
    auto form = evaluationForm(t);
    if (!form) return nullptr;
    for (const auto& star : form->starView->subviews())
        if (star->tag() == Btn_StarView::kFirstTag + n - 1) return star;
    return nullptr;
}
// Words typed into the form, then 提交评价.
void writeAndSubmitEvaluation(NeighbouringControls& t) {
    auto form = evaluationForm(t);
    ASSERT_TRUE(form);
    Driver& driver = t.finger();
    ASSERT_TRUE(driver.tap(static_cast<const View&>(*form->textView)).ok());
    ASSERT_TRUE(tapKeys(driver, "hao"));
    EXPECT_EQ(form->textView->text(), "hao") << "the words went elsewhere";
    for (const auto& window : driver.windows()) window->endEditing(true);
    driver.settle();
    ASSERT_TRUE(driver.tap("提交评价").ok());
}

// A complaint of the form's low-star panel, as it reads.
std::function<std::shared_ptr<View>(NeighbouringControls&)> complaint(std::string title) {
    return [title](NeighbouringControls& t) -> std::shared_ptr<View> {
        auto form = evaluationForm(t);
        if (!form) return nullptr;
        for (const auto& button : form->categoryButtons)
            if (button->currentTitle() == title) return button;
        return nullptr;
    };
}
// The form with two stars chosen: the panel of complaints open.
void toTheComplaints(NeighbouringControls& t) {
    toTheEvaluationForm(t);
    auto two = formStar(t, 2);
    ASSERT_TRUE(two);
    ASSERT_TRUE(t.finger().tap(*two).ok());
    // The member waits for the panel to stand before he picks in it.
    t.finger().advance(WaitforCommentDetailViewController::kPanelAnimation);
    ASSERT_TRUE(t.finger().waitForTouchable("回应速度"));
}
// 其他 chosen, words typed, 提交评价: what a low rating needs to go.
void complainAndSubmit(NeighbouringControls& t) {
    auto other = complaint("其他")(t);
    ASSERT_TRUE(other);
    ASSERT_TRUE(t.finger().tap(*other).ok());
    writeAndSubmitEvaluation(t);
}
std::function<std::shared_ptr<View>(NeighbouringControls&)> star(int n) {
    return [n](NeighbouringControls& t) { return formStar(t, n); };
}

const std::vector<NeighbourRow>& rows() {
    static const std::vector<NeighbourRow> all = {
        {"the evaluation form's stars, four then five", toTheEvaluationForm, star(4), star(5),
         ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "5"},
        {"the evaluation form's stars, five then four", toTheEvaluationForm, star(5), star(4),
         ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "4"},
        {"the evaluation form's stars, three then four", toTheEvaluationForm, star(3), star(4),
         ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "4"},
        {"the evaluation form's stars, two then one", toTheComplaints, star(2), star(1),
         ApiType::SubmitEvaluation, complainAndSubmit, "star", "1"},
        {"the complaints side by side, 回应速度 then 诚信度", toTheComplaints, complaint("回应速度"), complaint("诚信度"),
         ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "reason", "诚信度"},
        {"the complaints one over the other, 其他 then 诚信度", toTheComplaints, complaint("其他"), complaint("诚信度"),
         ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "reason", "诚信度"},
    };
    return all;
}

// Three stars open the panel of complaints, which takes 0.8 s to stand; the
// member corrects to five at once, tapping the fifth star's centre 0.2 s later:
// the stars take the finger while the panel moves and five stars go out.
TEST_F(NeighbouringControls, TheStarsTakeACorrectionWhileThePanelMoves) {
    showApp();
    toTheEvaluationForm(*this);
    if (HasFatalFailure()) return;
    auto three = formStar(*this, 3);
    auto five = formStar(*this, 5);
    ASSERT_TRUE(three && five);
    const std::size_t before = server->requestsOfType(ApiType::SubmitEvaluation).size();
    ASSERT_TRUE(finger().tap(*three).ok());
    ASSERT_TRUE(finger().tapAfter(kApart, *five).ok());
    writeAndSubmitEvaluation(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lastSent(ApiType::SubmitEvaluation, before).field("star").value_or("(nothing sent)"), "5");
    EXPECT_TRUE(evaluationForm(*this)->lowStarView->isHidden()) << "the panel of complaints stayed for five stars";
}

// The form asks the service for the deal's kind as it opens, and an
// evaluation cannot go without it. While the answer is on its way the
// overlay stands over the form, so the member's finger meets the overlay, not
// the stars nor 提交评价; once it comes, what he fills in goes out with the
// deal's kind, never refused with "类型未确定，请稍后再试".
TEST_F(NeighbouringControls, TheEvaluationFormWaitsForTheDealsKindUnderItsOverlay) {
    showApp();
    auto kindOut = std::make_shared<AnswerGate>();
    server->answer(ApiType::EvaluationFacts,
                   ScriptedAnswer::json(R"({"flg":1,"msg":"","userInfo":{"userId":"10002","nickName":"阿梅"},)"
                                        R"("res":{"title":"旧书一箱","_type":"SHA","donationId":"2310","applyId":"a2005"}})")
                       .heldBy(kindOut));
    openTheEvaluationForm(*this);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(finger().waitUntil([&] { return kindOut->held() == 1; }));
    finger().settle();
    auto form = evaluationForm(*this);
    ASSERT_TRUE(form);
    auto five = formStar(*this, 5);
    ASSERT_TRUE(five);
    for (const View* control : {static_cast<const View*>(five.get()), static_cast<const View*>(form->submitButton.get())}) {
        const Status reach = finger().canTakeFinger(*control);
        EXPECT_FALSE(reach.ok()) << "a finger reaches the form while the deal's kind is unknown";
        if (!reach.ok()) {
            EXPECT_EQ(reach.error().code, kDriverCovered) << reach.error().localizedDescription;
        }
    }
    auto overlay = ProgressOverlay::overlayFor(*form->view());
    ASSERT_TRUE(overlay) << "no overlay tells the member to wait";
    const Point middle = form->view()->convertPointTo(form->view()->bounds().center(), nullptr);
    auto atMiddle = app->window->hitTest(app->window->convertPointFrom(middle, nullptr), nullptr);
    EXPECT_TRUE(atMiddle && (atMiddle == overlay || atMiddle->isDescendantOf(overlay.get())))
        << "the overlay lies under the form";

    kindOut->open();
    ASSERT_TRUE(finger().waitForTouchable("提交评价"));
    const std::size_t before = server->requestsOfType(ApiType::SubmitEvaluation).size();
    finger().markTips();
    ASSERT_TRUE(finger().tap(*five).ok());
    writeAndSubmitEvaluation(*this);
    if (HasFatalFailure()) return;
    const RecordedRequest sent = lastSent(ApiType::SubmitEvaluation, before);
    EXPECT_EQ(sent.field("star").value_or("(nothing sent)"), "5");
    EXPECT_EQ(sent.field("type").value_or("(nothing sent)"), "SHA");
    EXPECT_FALSE(finger().sawTip("类型未确定，请稍后再试"));
}

class NeighbourRows : public NeighbouringControls, public ::testing::WithParamInterface<NeighbourRow> {};

TEST_P(NeighbourRows, TheSecondTapActsAndWhatGoesOutIsTheLastChoice) {
    const NeighbourRow& row = GetParam();
    showApp();
    row.reach(*this);
    if (HasFatalFailure()) return;
    auto first = row.first(*this);
    auto second = row.second(*this);
    ASSERT_TRUE(first && second) << "the two controls are not on the screen";
    const std::size_t before = server->requestsOfType(row.apiType).size();
    ASSERT_TRUE(tapThenItsNeighbour(*first, *second));
    row.send(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lastSent(row.apiType, before).field(row.field).value_or("(nothing sent)"), std::string(row.chosenLast));
}

INSTANTIATE_TEST_SUITE_P(Groups, NeighbourRows, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<NeighbourRow>& info) { return "row" + std::to_string(info.index); });

}  // namespace
}  // namespace kv::test
