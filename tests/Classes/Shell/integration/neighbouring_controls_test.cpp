// Neighbouring controls of one screen, laid less than 30 points apart (star
// rows, a form's limit buttons, a report's reasons, an evaluation's
// complaints, a segmented control, tab strips, the tab bar, a leader board's
// periods, the courier form's carriers and payers, the rows of a list that
// reloads on a choice), each screen reached by the member's road inside the
// tab bar: the member taps one, then changes his mind and taps its neighbour
// 0.2 s later, the finger off centre so the two touches land 20 points apart
// (or as close as the gap lets). The
// second tap acts: what the screen then sends carries what he chose last, or
// the screen shows it. Each row's two controls are a pair the walk of the
// shown screen (ControlNeighbours.h) finds; every row prints the walk's whole
// list of neighbours for its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "../../../support/TypingEnds.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/RecentAddresses.h"
#include "Comments/WaitforCommentDetailViewController.h"
#include "Comments/WaitforCommentTableViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/ScreenRegistry.h"
#include "Foundation/StarsView.h"
#include "Support/ComplainViewController.h"
#include "media/Bitmap.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

inline constexpr double kApart = 0.2;  // seconds between the two touches

// One control of a group: a view, or one segment of a segmented control.
struct Pick {
    std::shared_ptr<View> view;
    int segment = -1;
};

class NeighbouringControls : public SandboxAppTest {
  public:
    using SandboxAppTest::finger;
    using SandboxAppTest::server;
    using SandboxAppTest::top;
    using SandboxAppTest::waitForTop;
    using SandboxAppTest::openByName;
    // `first`, then `second` kApart later, at points kFingerGap apart inside
    // them (or as close as their gap lets), once the walk of the shown screen
    // has found the two as neighbours.
    ::testing::AssertionResult tapThenItsNeighbour(const Pick& first, const Pick& second) {
        Driver& driver = finger();
        for (const Pick* control : {&first, &second})
            if (Status why = driver.canTakeFinger(*control->view); !why)
                return ::testing::AssertionFailure() << "no finger reaches a control: " << why.error().localizedDescription;
        const auto walked = neighbouringTappables(driver);
        const auto pair = neighbourPairOf(walked, *first.view, first.segment, *second.view, second.segment);
        if (!pair) {
            auto failure = ::testing::AssertionFailure() << "the walk finds the two no neighbours; it finds:";
            for (const auto& p : walked) failure << "\n  " << p;
            return failure;
        }
        const bool inOrder = pair->first.view == first.view && pair->first.segment == first.segment;
        const Rect& firstFrame = inOrder ? pair->first.frame : pair->second.frame;
        const Rect& secondFrame = inOrder ? pair->second.frame : pair->first.frame;
        const auto [at1, at2] = pointsAcrossTheGap(firstFrame, secondFrame);
        if (std::hypot(at2.x - at1.x, at2.y - at1.y) >= kNeighbourReach)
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
    // Until the screen on top has no overlay left: its first answers are in.
    void waitForItsAnswers() {
        auto stack = std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
        ASSERT_TRUE(stack && stack->topViewController());
        auto shown = stack->topViewController();
        ASSERT_TRUE(finger().waitUntil([&] { return ProgressOverlay::allOverlaysFor(*shown->view()).empty(); }));
        // And its pictures: a face landing between the two taps is a row
        // drawn otherwise, whose second tap the window rightly drops.
        ASSERT_TRUE(finger().waitUntil([] { return sharedImageViewLoader()->downloadCount() == 0; }));
        finger().settle();
    }
};

// What shows the member's last choice: a request of `apiType` that `send`
// makes the screen send, carrying `field` = `value`; or, where nothing goes
// out yet, what the screen shows.
struct LastChoice {
    int apiType = 0;
    std::function<void(NeighbouringControls&)> send;
    std::string field;
    std::string value;
    std::function<::testing::AssertionResult(NeighbouringControls&)> shown;
};
LastChoice sends(int apiType, std::function<void(NeighbouringControls&)> send, std::string field, std::string value) {
    return {apiType, std::move(send), std::move(field), std::move(value), {}};
}
LastChoice shows(std::function<::testing::AssertionResult(NeighbouringControls&)> shown) {
    return {0, {}, "", "", std::move(shown)};
}

using Picker = std::function<Pick(NeighbouringControls&)>;

// One group: the road to its screen, the control the member taps first and
// its neighbour, and what shows his last choice.
struct NeighbourRow {
    const char* name;
    std::function<void(NeighbouringControls&)> reach;
    Picker first;
    Picker second;
    LastChoice outcome;
};

std::ostream& operator<<(std::ostream& out, const NeighbourRow& row) {
    return out << row.name;
}

// The control showing `title` (the topmost), as a member finds it: the
// button of a title, the tab of a tab's label.
Picker titled(std::string title) {
    return [title](NeighbouringControls& t) -> Pick {
        auto shown = t.finger().findByText(title);
        for (View* v = shown.get(); v; v = v->superview())
            if (dynamic_cast<Control*>(v)) return {std::static_pointer_cast<View>(v->shared_from_this())};
        return {shown};
    };
}
// The segment of the shown segmented control titled `title`.
Picker segmentTitled(std::string title) {
    return [title](NeighbouringControls& t) -> Pick {
        for (const auto& view : t.finger().findAllByClass("SegmentedControl")) {
            const auto& segments = static_cast<const SegmentedControl&>(*view);
            for (int i = 0; i < segments.numberOfSegments(); ++i)
                if (segments.titleForSegment(i) == title) return {view, i};
        }
        return {};
    };
}

// Whether the screen shows `shown` and not `gone`.
std::function<::testing::AssertionResult(NeighbouringControls&)> showsText(std::string shown, std::string gone) {
    return [shown, gone](NeighbouringControls& t) -> ::testing::AssertionResult {
        if (!t.finger().waitForText(shown)) return ::testing::AssertionFailure() << "the screen does not show " << shown;
        if (t.finger().showsText(gone)) return ::testing::AssertionFailure() << "the screen still shows " << gone;
        return ::testing::AssertionSuccess();
    };
}
// Of a group of buttons showing `titles`, `chosen` alone is drawn chosen:
// its fill (beside its title, inside its left edge) differs from the
// others', which all look alike.
std::function<::testing::AssertionResult(NeighbouringControls&)> drawnChosen(std::vector<std::string> titles,
                                                                             std::string chosen) {
    return [titles, chosen](NeighbouringControls& t) -> ::testing::AssertionResult {
        const auto shot = t.finger().snapshot();
        if (!shot) return ::testing::AssertionFailure() << "nothing drawn";
        const Bitmap& drawn = shot->uprightBitmap();
        const double scale = shot->scale();
        auto fill = [&](const std::string& title) -> std::optional<Rgba8> {
            auto button = t.finger().findByText(title);
            if (!button) return std::nullopt;
            const Rect r = button->convertRectTo(button->bounds(), nullptr);
            return drawn.colorAt(static_cast<int>((r.minX() + 3) * scale), static_cast<int>(r.midY() * scale));
        };
        auto same = [](Rgba8 a, Rgba8 b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        const auto chosenFill = fill(chosen);
        if (!chosenFill) return ::testing::AssertionFailure() << "no button shows " << chosen;
        std::optional<Rgba8> others;
        for (const auto& title : titles) {
            if (title == chosen) continue;
            const auto other = fill(title);
            if (!other) return ::testing::AssertionFailure() << "no button shows " << title;
            if (same(*other, *chosenFill)) return ::testing::AssertionFailure() << title << " is drawn as chosen as " << chosen;
            if (others && !same(*others, *other))
                return ::testing::AssertionFailure() << title << " is drawn unlike the other unchosen buttons";
            others = other;
        }
        return ::testing::AssertionSuccess();
    };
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
Picker complaint(std::string title) {
    return [title](NeighbouringControls& t) -> Pick {
        auto form = evaluationForm(t);
        if (!form) return {};
        for (const auto& button : form->categoryButtons)
            if (button->currentTitle() == title) return {button};
        return {};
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
    ASSERT_TRUE(other.view);
    ASSERT_TRUE(t.finger().tap(*other.view).ok());
    writeAndSubmitEvaluation(t);
}
Picker star(int n) {
    return [n](NeighbouringControls& t) -> Pick { return {formStar(t, n)}; };
}

// The list of deals waiting for an evaluation, a card each, as the "WR"
// push's 去看看 opens it.
void toTheCards(NeighbouringControls& t) {
    t.openByName("WaitforCommentTableViewController", {});
    if (::testing::Test::HasFatalFailure()) return;
    t.waitForItsAnswers();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForTouchable("提交评价"));
}
std::shared_ptr<WaitforCommentTableViewCell> firstCard(NeighbouringControls& t) {
    auto list = t.top<WaitforCommentTableViewController>();
    if (!list) return nullptr;
    return std::dynamic_pointer_cast<WaitforCommentTableViewCell>(list->tableView()->cellForRow(IndexPath{0, 0}));
}
// The star of the first card's row, counted from one.
Picker cardStar(int n) {
    return [n](NeighbouringControls& t) -> Pick {
        auto card = firstCard(t);
        if (!card) return {};
        for (const auto& star : card->startView->subviews())
            if (star->tag() == Btn_StarView::kFirstTag + n - 1) return {star};
        return {};
    };
}
// Words typed into the first card, then its 提交评价.
void writeAndSubmitTheCard(NeighbouringControls& t) {
    auto card = firstCard(t);
    ASSERT_TRUE(card);
    Driver& driver = t.finger();
    ASSERT_TRUE(driver.tap(static_cast<const View&>(*card->commentTextView)).ok());
    ASSERT_TRUE(tapKeys(driver, "hao"));
    for (const auto& window : driver.windows()) window->endEditing(true);
    driver.settle();
    card = firstCard(t);
    ASSERT_TRUE(card);
    ASSERT_TRUE(driver.tap(*card->submitBtn).ok());
}

// The member's shares, a tab strip over one list each: 个人中心, 我的分享.
void toMyShares(NeighbouringControls& t) {
    ASSERT_TRUE(t.finger().tap("个人中心").ok());
    ASSERT_TRUE(t.finger().tap("我的分享").ok());
    ASSERT_TRUE(t.finger().waitForTouchable("待评价"));
    t.waitForItsAnswers();
}
// The tab bar as the app starts.
void atTheTabBar(NeighbouringControls& t) {
    t.finger().settle();
}

// The limit buttons of a share form stand at its foot: the member scrolls
// the form up until they take a finger.
void limitButtonsInReach(NeighbouringControls& t) {
    Driver& driver = t.finger();
    // As a member, first until no spinner stands over the form (the form's
    // categories and its photos load under one).
    ASSERT_TRUE(driver.waitUntil([&] { return driver.findAllByClass("ProgressOverlay").empty(); }));
    driver.settle();
    for (int i = 0; i < 4; ++i) {
        auto button = driver.findByText("20人");
        if (button && driver.canTakeFinger(*button)) return;
        ASSERT_TRUE(driver.drag(Point{160, 400}, Point{0, -160}, 300).ok());
        driver.settle();
    }
    auto button = driver.findByText("20人");
    ASSERT_TRUE(button) << "no limit buttons";
    const Status reach = driver.canTakeFinger(*button);
    ASSERT_TRUE(reach.ok()) << "the limit buttons stay out of reach: " << reach.error().localizedDescription;
}
// The share form of the points pages' 我要分享.
void toTheShareForm(NeighbouringControls& t) {
    t.openByName("CreateShareOrRequestViewController", {{"typeCtr", "0"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForText("你希望最多有多少人来申请你的分享"));
    limitButtonsInReach(t);
}
// The re-release of an ended share, its limit of 10 chosen.
void toTheReRelease(NeighbouringControls& t) {
    t.openByName("ReReleaseShareVC", {{"limit", "10"}});
    if (::testing::Test::HasFatalFailure()) return;
    t.waitForItsAnswers();
    if (::testing::Test::HasFatalFailure()) return;
    limitButtonsInReach(t);
}
// The release of a share inside a DIY activity: the activity's 我要发布.
void toTheActivityRelease(NeighbouringControls& t) {
    t.openByName("UserDIYActivityDetailVC", {{"id", "7001"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().tap("我要发布").ok());
    ASSERT_TRUE(t.finger().waitForText("你希望最多有多少人来申请你的分享"));
    t.waitForItsAnswers();
    if (::testing::Test::HasFatalFailure()) return;
    limitButtonsInReach(t);
}
const std::vector<std::string> kLimits = {"5人", "10人", "20人", "30人"};

// The report form of a DIY activity: the activity's 举报, its reasons in.
void toTheReportForm(NeighbouringControls& t) {
    t.openByName("UserDIYActivityDetailVC", {{"id", "7001"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().tap("举报").ok());
    ASSERT_TRUE(t.finger().waitForTouchable("广告骚扰"));
    t.waitForItsAnswers();
}
void submitTheReport(NeighbouringControls& t) {
    ASSERT_TRUE(t.finger().tap("提交").ok());
}

// Sharing to a member's request: 选择历史 or 新建分享 in the bar.
void toTheShareTo(NeighbouringControls& t) {
    t.openByName("ShareToViewController", {{"id", "3001"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForText("小电饭煲"));
}

// The row of a list showing `text`, as a member finds it.
Picker rowShowing(std::string text) {
    return [text](NeighbouringControls& t) -> Pick {
        for (auto shown = t.finger().findByText(text); shown;
             shown = shown->superview() ? shown->superview()->shared_from_this() : nullptr)
            if (dynamic_cast<TableViewCell*>(shown.get())) return {shown};
        return {};
    };
}

// The receiver form's recent addresses, reached from a reason screen: the
// reason typed on the keys, 下一步, the receiver's name and phone typed on the
// form, then 填写收件地址.
void toTheRecentAddressesFrom(NeighbouringControls& t, const std::string& reasonScreen,
                              std::vector<std::pair<std::string, std::string>> arguments) {
    t.openByName(reasonScreen, std::move(arguments));
    if (::testing::Test::HasFatalFailure()) return;
    Driver& driver = t.finger();
    auto reason = driver.findByClass("PlaceHolderTextView");
    ASSERT_TRUE(reason);
    ASSERT_TRUE(writeInto(driver, *reason, "bike"));
    ASSERT_TRUE(driver.tap("下一步").ok());
    ASSERT_TRUE(driver.waitForTouchable("填写收件地址"));
    driver.settle();
    for (const auto& [field, typed] : {std::pair{"请填写收件人姓名", "Lin"}, std::pair{"请填写收件人手机号", "13800000000"}}) {
        auto input = driver.findByText(field);
        ASSERT_TRUE(input) << field;
        ASSERT_TRUE(writeInto(driver, *input, typed));
    }
    ASSERT_TRUE(driver.tap("填写收件地址").ok());
    ASSERT_TRUE(driver.waitForTouchable("解放北路988号越秀公园东门"));
    driver.settle();
}
void toTheApplyFormsRecentAddresses(NeighbouringControls& t) {
    toTheRecentAddressesFrom(t, "ApplyReasonViewController", {{"id", "2001"}});
}
// The template screen lists the addresses the member confirmed on earlier
// visits: 杭州's, then 广州's.
void toTheTemplateSharesRecentAddresses(NeighbouringControls& t) {
    auto region = [](const char* province, const char* provinceId, const char* city, const char* cityId) {
        ItemAddressModel address;
        address.provinceName = province;
        address.provinceId = provinceId;
        address.cityName = city;
        address.cityId = cityId;
        return address;
    };
    ASSERT_TRUE(RecentAddresses::saveEntriesOfCurrentMember(
        {RecentAddresses::entryFor(region("浙江", "33", "杭州", "3301"), " 浙江省杭州市", "文三路90号东部软件园1号楼302室"),
         RecentAddresses::entryFor(region("广东", "44", "广州", "4401"), " 广东省广州市", "解放北路988号越秀公园东门")}));
    toTheRecentAddressesFrom(t, "ActivitysReleaseApplyReasonVC", {{"id", "2003"}});
}
// ✓ on the recent addresses, then ✓ on the form: the application goes.
void confirmTheAddressAndApply(NeighbouringControls& t) {
    Driver& driver = t.finger();
    auto stack = std::dynamic_pointer_cast<NavigationController>(AppDelegate::shared()->tab()->selectedViewController());
    ASSERT_TRUE(stack && stack->topViewController());
    const auto addresses = stack->topViewController();
    ASSERT_TRUE(driver.tap(*driving::rightBarControl(*addresses->navigationItem())).ok());
    ASSERT_TRUE(driver.waitUntil([&] { return stack->topViewController() != addresses; }));
    driver.settle();
    ASSERT_TRUE(driver.tap(*driving::rightBarControl(*stack->topViewController()->navigationItem())).ok());
}

// The courier form of a share with its chosen applicant, as the applicant
// list's 叫快递快件 opens it.
void toTheCourierForm(NeighbouringControls& t) {
    t.openByName("ExpressInfoViewController", {{"row", "1"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForTouchable("下单收件"));
    t.finger().settle();
}
// 下单收件: the receiver's page the courier is booked from reads who pays
// as `payer`, and not the other.
std::function<::testing::AssertionResult(NeighbouringControls&)> orderedWithPayer(std::string payer) {
    return [payer](NeighbouringControls& t) -> ::testing::AssertionResult {
        Driver& driver = t.finger();
        if (Status s = driver.tap("下单收件"); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
        if (!driver.waitForTouchable("确认发货")) return ::testing::AssertionFailure() << "no receiver's page";
        driver.settle();
        return showsText(payer, payer == "寄付" ? "到付" : "寄付")(t);
    };
}

// The points leader board, its day page in.
void toTheLeaderBoard(NeighbouringControls& t) {
    t.openByName("RankListVC", {});
    if (::testing::Test::HasFatalFailure()) return;
    t.waitForItsAnswers();
}
// The wish wall, its first tab's wishes in.
void toTheWishWall(NeighbouringControls& t) {
    t.openByName("WishTableListViewController", {{"title", "心愿墙"}});
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(t.finger().waitForTouchable("去帮助他"));
    t.waitForItsAnswers();
}
// What the tap itself sent is what is checked.
void nothingMore(NeighbouringControls&) {}
// The wish wall after the member's last tab: that tab's wishes asked (both
// taps ask, in whichever order they reach the service) and its page is the
// one in sight.
std::function<::testing::AssertionResult(NeighbouringControls&)> wallShowsTab(long page, std::string state) {
    return [page, state](NeighbouringControls& t) -> ::testing::AssertionResult {
        Driver& driver = t.finger();
        if (!driver.waitUntil([&] { return !t.server->requestsWhere(ApiType::WishList, {{"state", state}}).empty(); }))
            return ::testing::AssertionFailure() << "no wishes of state " << state << " asked";
        driver.settle();
        for (const auto& view : driver.findAllByClass("ScrollView")) {
            const auto& pages = static_cast<const ScrollView&>(*view);
            if (!pages.isPagingEnabled()) continue;
            const long shown = std::lround(pages.contentOffset().x / pages.bounds().size.width);
            if (shown != page) return ::testing::AssertionFailure() << "the wall shows page " << shown;
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no pages on the wall";
    };
}

const std::vector<NeighbourRow>& rows() {
    static const std::vector<NeighbourRow> all = {
        // The evaluation form's stars and complaints.
        {"the evaluation form's stars, four then five", toTheEvaluationForm, star(4), star(5),
         sends(ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "5")},
        {"the evaluation form's stars, five then four", toTheEvaluationForm, star(5), star(4),
         sends(ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "4")},
        {"the evaluation form's stars, three then four", toTheEvaluationForm, star(3), star(4),
         sends(ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "star", "4")},
        {"the evaluation form's stars, two then one", toTheComplaints, star(2), star(1),
         sends(ApiType::SubmitEvaluation, complainAndSubmit, "star", "1")},
        {"the complaints side by side, 回应速度 then 诚信度", toTheComplaints, complaint("回应速度"), complaint("诚信度"),
         sends(ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "reason", "诚信度")},
        {"the complaints one over the other, 其他 then 诚信度", toTheComplaints, complaint("其他"), complaint("诚信度"),
         sends(ApiType::SubmitEvaluation, writeAndSubmitEvaluation, "reason", "诚信度")},
        // The waiting deal's card.
        {"the card's stars, four then five", toTheCards, cardStar(4), cardStar(5),
         sends(ApiType::SubmitEvaluation, writeAndSubmitTheCard, "star", "5")},
        {"the card's stars, five then four", toTheCards, cardStar(5), cardStar(4),
         sends(ApiType::SubmitEvaluation, writeAndSubmitTheCard, "star", "4")},
        // The limit buttons of the three share forms that have them.
        {"the share form's limits, 10人 then 20人", toTheShareForm, titled("10人"), titled("20人"),
         shows(drawnChosen(kLimits, "20人"))},
        {"the re-release's limits, 10人 then 20人", toTheReRelease, titled("10人"), titled("20人"),
         shows(drawnChosen(kLimits, "20人"))},
        {"the re-release's limits, 20人 then 30人", toTheReRelease, titled("20人"), titled("30人"),
         shows(drawnChosen(kLimits, "30人"))},
        {"the activity release's limits, 10人 then 20人", toTheActivityRelease, titled("10人"), titled("20人"),
         shows(drawnChosen(kLimits, "20人"))},
        {"the activity release's limits, 20人 then 10人", toTheActivityRelease, titled("20人"), titled("10人"),
         shows(drawnChosen(kLimits, "10人"))},
        // The report's reasons: side by side, one over the other, corner to corner.
        {"the report's reasons side by side, 广告骚扰 then 虚假信息", toTheReportForm, titled("广告骚扰"),
         titled("虚假信息"), sends(ApiType::ReportUpload, submitTheReport, "informType", "虚假信息")},
        {"the report's reasons one over the other, 广告骚扰 then 违规售卖", toTheReportForm, titled("广告骚扰"),
         titled("违规售卖"), sends(ApiType::ReportUpload, submitTheReport, "informType", "违规售卖")},
        {"the report's reasons corner to corner, 虚假信息 then 违规售卖", toTheReportForm, titled("虚假信息"),
         titled("违规售卖"), sends(ApiType::ReportUpload, submitTheReport, "informType", "违规售卖")},
        // A segmented control, a tab strip and the tab bar.
        {"the share-to bar's segments, 新建分享 then 选择历史", toTheShareTo, segmentTitled("新建分享"),
         segmentTitled("选择历史"), shows(showsText("小电饭煲", "分享题目"))},
        {"the share-to bar's segments, 选择历史 then 新建分享", toTheShareTo, segmentTitled("选择历史"),
         segmentTitled("新建分享"), shows(showsText("分享题目", "小电饭煲"))},
        {"my shares' tabs, 待发货 then 待评价", toMyShares, titled("待发货"), titled("待评价"),
         shows(showsText("我要评价", "我要发货"))},
        {"my shares' tabs, 待评价 then 待发货", toMyShares, titled("待评价"), titled("待发货"),
         shows(showsText("我要发货", "我要评价"))},
        {"the tab bar, 消息 then 个人中心", atTheTabBar, titled("消息"), titled("个人中心"),
         shows(showsText("我的分享", "站内信"))},
        {"the wish wall's tabs, 等待中 then 已实现", toTheWishWall, titled("等待中"), titled("已实现"),
         shows(wallShowsTab(2, "2"))},
        {"the wish wall's tabs, 已实现 then 等待中", toTheWishWall, titled("已实现"), titled("等待中"),
         shows(wallShowsTab(1, "10"))},
        {"the leader board's periods, 日榜 then 周榜", toTheLeaderBoard, titled("日榜"), titled("周榜"),
         sends(ApiType::PointsBoard, nothingMore, "type", "WEEK")},
        // The courier form's carriers and payers.
        {"the courier form's payers side by side, 到付 then 寄付", toTheCourierForm, titled("到付"), titled("寄付"),
         shows(orderedWithPayer("寄付"))},
        {"the courier form's payers side by side, 寄付 then 到付", toTheCourierForm, titled("寄付"), titled("到付"),
         shows(orderedWithPayer("到付"))},
        {"the courier form corner to corner, 快递上门 then 寄付", toTheCourierForm, titled("快递上门"), titled("寄付"),
         shows(orderedWithPayer("寄付"))},
        {"the courier form's carriers, 快递上门 then 当面送出", toTheCourierForm, titled("快递上门"), titled("当面送出"),
         shows(showsText("物品当面交给收件人后，点击右上角确认送出", "下单收件"))},
        // Recent addresses: a choice reloads the list in place.
        {"the apply form's recent addresses, 文三路 then 解放北路", toTheApplyFormsRecentAddresses,
         rowShowing("文三路90号东部软件园1号楼302室"), rowShowing("解放北路988号越秀公园东门"),
         sends(ApiType::ApplyForShare, confirmTheAddressAndApply, "address", "解放北路988号越秀公园东门")},
        {"the template share's recent addresses, 文三路 then 解放北路", toTheTemplateSharesRecentAddresses,
         rowShowing("文三路90号东部软件园1号楼302室"), rowShowing("解放北路988号越秀公园东门"),
         sends(ApiType::ApplyForShare, confirmTheAddressAndApply, "address", "解放北路988号越秀公园东门")},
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
    // The walk's list for this screen, for whoever reads the log.
    std::cout << "walk of the screen of \"" << row.name << "\":\n";
    for (const auto& pair : neighbouringTappables(finger())) std::cout << "  " << pair << "\n";
    const Pick first = row.first(*this);
    const Pick second = row.second(*this);
    ASSERT_TRUE(first.view && second.view) << "the two controls are not on the screen";
    const LastChoice& last = row.outcome;
    const std::size_t before = last.apiType ? server->requestsOfType(last.apiType).size() : 0;
    ASSERT_TRUE(tapThenItsNeighbour(first, second));
    if (!last.apiType) {
        EXPECT_TRUE(last.shown(*this));
        return;
    }
    last.send(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lastSent(last.apiType, before).field(last.field).value_or("(nothing sent)"), last.value);
}

INSTANTIATE_TEST_SUITE_P(Groups, NeighbourRows, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<NeighbourRow>& info) { return "row" + std::to_string(info.index); });

}  // namespace
}  // namespace kv::test
