// Alerts and action sheets: button indexes for every way they are built (a
// table), the delegate's calls in order for taps and for dismissal by code,
// button-less alerts, the text-input style with its enable hook, stacked
// alerts, room for a sheet's own views, and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

// Puts alerts and action sheets on a test window, works their buttons or dismisses them by code,
// and compares what the delegate heard with the expected sequence. One recorder serves as delegate
// for both kinds and turns a callback into a line of text, so order, index and title are checked
// in a single vector comparison. The fixture makes a fresh recorder per test and keeps it alive
// while tests hand it to the constructors. Fades and slides move on through advance, so the log
// can be read part way through a dismissal. The tables build a new alert or sheet per button,
// since a press closes it.
class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
  public:
    // The title is looked up by the reported index, so a line such as "clicked 1 删除" proves that
    // the index and the button agree.
    void alertViewClickedButtonAtIndex(AlertView& a, long i) override {
        add("clicked", a.buttonTitleAtIndex(i), i);
    }
    // Dismissal lines carry no title, just the index: "willDismiss 0".
    void alertViewWillDismissWithButtonIndex(AlertView&, long i) override { add("willDismiss", "", i); }
    void alertViewDidDismissWithButtonIndex(AlertView&, long i) override { add("didDismiss", "", i); }
    // The null check comes first so that an alert without a text field answers true and its first
    // other button stays usable. With a field, the answer follows whether the text is empty.
    bool alertViewShouldEnableFirstOtherButton(AlertView& a) override {
        auto field = a.textFieldAtIndex(0);
        return !field || !field->text().empty();
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& s, long i) override {
        add("clicked", s.buttonTitleAtIndex(i), i);
    }
    void actionSheetWillDismissWithButtonIndex(ActionSheet&, long i) override { add("willDismiss", "", i); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long i) override { add("didDismiss", "", i); }

    std::vector<std::string> log;

  private:
    // The separating space is added together with the title, so a line without a title has no
    // trailing space that would break the exact comparisons.
    void add(const std::string& what, const std::string& title, long i) {
        log.push_back(what + " " + std::to_string(i) + (title.empty() ? "" : " " + title));
    }
};

class AlertTest : public testing::WindowTest {
  protected:
    // The base class goes first because it sets up what the tests build on; the recorder depends
    // on nothing there.
    void SetUp() override {
        WindowTest::SetUp();
        recorder = std::make_shared<Recorder>();
    }
    // The owning reference. The table's makers receive a weak_ptr, so this member must last as
    // long as the alerts that report to it.
    std::shared_ptr<Recorder> recorder;
};

// One row shape for both tables: a way of building the thing, then the titles and cancel index it
// must end up with.
struct IndexCase {
    const char* name;
    // Returns the common base so that alerts and sheets fit the same field. The loops cast back
    // with static_pointer_cast, which checks nothing, so a table must hold a single kind.
    std::function<std::shared_ptr<View>(std::weak_ptr<Recorder>)> make;
    std::vector<std::string> titles;  // by index
    // -1 stands for no cancel button.
    long cancelIndex;
};

// The cancel button takes index 0 and the others follow in order; without one, the others start at
// 0. A press is tried for each title of each row.
TEST_F(AlertTest, AlertButtonsTakeThePlatformsIndexes) {
    const std::vector<IndexCase> cases = {
        {"cancel and one other",
         [](auto d) {
             return std::make_shared<AlertView>("提示", "删除吗？", d, "取消",
                                                std::vector<std::string>{"确定"});
         },
         {"取消", "确定"},
         0},
        {"only another button",
         [](auto d) {
             // With nullopt for the cancel title, 确认 moves up to index 0, yet the cancel index
             // must stay -1 and not point at it.
             return std::make_shared<AlertView>("", "申请成功", d, std::nullopt,
                                                std::vector<std::string>{"确认"});
         },
         {"确认"},
         -1},
        {"only the cancel button",
         [](auto d) { return std::make_shared<AlertView>("温馨提示", "", d, "确定"); },
         {"确定"},
         0},
        {"three buttons",
         [](auto d) {
             return std::make_shared<AlertView>("新版本", "", d, "取消",
                                                std::vector<std::string>{"去更新", "不再提醒"});
         },
         {"取消", "去更新", "不再提醒"},
         0},
        {"buttons added after making it",
         [](auto d) {
             // Buttons added later are numbered in the order of the calls. Neither becomes the
             // cancel button, even though 忽略 sits at index 0.
             auto a = std::make_shared<AlertView>("新消息", "", d);
             a->addButtonWithTitle("忽略");
             a->addButtonWithTitle("去看看");
             return a;
         },
         {"忽略", "去看看"},
         -1},
    };
    Driver driver(window);
    for (const IndexCase& c : cases) {
        for (long pressed = 0; pressed < static_cast<long>(c.titles.size()); ++pressed) {
            SCOPED_TRACE(std::string(c.name) + ", pressing " + c.titles[static_cast<std::size_t>(pressed)]);
            // A new alert for each press, because the previous one has been dismissed and removed
            // from its superview.
            auto alert = std::static_pointer_cast<AlertView>(c.make(recorder));
            EXPECT_EQ(driving::alertButtonTitles(*alert), c.titles);
            EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
            alert->show();
            ASSERT_EQ(driving::topAlert(), alert);
            advance(AlertView::kFadeDuration);  // touches wait for the fade-in, as on the phone
            // Cleared right before the press, so the comparison below covers what the press itself
            // causes.
            recorder->log.clear();
            // The button is picked by title, so titles within a row must differ or the index check
            // would mean nothing.
            ASSERT_TRUE(driving::pressAlertButton(driver, c.titles[static_cast<std::size_t>(pressed)]));
            const std::string i = std::to_string(pressed);
            // Both calls arrive before the clock moves. Pressing 去更新 in the three-button row gives
            // "clicked 1 去更新" and then "willDismiss 1".
            EXPECT_EQ(recorder->log, (std::vector<std::string>{
                                         "clicked " + i + " " + c.titles[static_cast<std::size_t>(pressed)],
                                         "willDismiss " + i}));
            EXPECT_TRUE(alert->isVisible());  // still fading out
            advance(AlertView::kFadeDuration);
            // back() on an empty vector is undefined, so an empty log has to stop the test here.
            ASSERT_FALSE(recorder->log.empty());
            EXPECT_EQ(recorder->log.back(), "didDismiss " + i);
            EXPECT_FALSE(alert->isVisible());
            EXPECT_EQ(alert->superview(), nullptr);
        }
    }
}

// Sheets order their buttons differently from alerts: destructive first, then the others, and the
// cancel button last. For 关注, 举报, 取消 the cancel index is therefore 2, not 0.
TEST_F(AlertTest, SheetButtonsTakeThePlatformsIndexes) {
    const std::vector<IndexCase> cases = {
        {"report sheet: destructive and cancel",
         [](auto d) { return std::make_shared<ActionSheet>("", d, "取消", "举报"); },
         {"举报", "取消"},
         1},
        {"made with destructive and cancel, the others added after",
         [](auto d) {
             // The constructor's cancel title 回复小明 lands at index 1 after the destructive 举报. 取消
             // is then added at index 2, and setting the cancel index moves that role from 1 to 2
             // without reordering the buttons.
             auto s = std::make_shared<ActionSheet>("", d, "回复小明", "举报");
             s->addButtonWithTitle("取消");
             s->setCancelButtonIndex(2);
             return s;
         },
         {"举报", "回复小明", "取消"},
         2},
        {"made with all three kinds: the cancel button last",
         [](auto d) {
             // 取消 is passed first but comes out last, behind the destructive 关注 and the other
             // button 举报.
             return std::make_shared<ActionSheet>("", d, "取消", "关注", std::vector<std::string>{"举报"});
         },
         {"关注", "举报", "取消"},
         2},
        {"from an array with the cancel index set",
         [](auto d) {
             auto s = std::make_shared<ActionSheet>("", d);
             for (const char* t : {"拍照", "从相册选择", "取消"}) s->addButtonWithTitle(t);
             // -1 states that no button is destructive, the same convention as for the cancel
             // index.
             s->setDestructiveButtonIndex(-1);
             s->setCancelButtonIndex(2);
             return s;
         },
         {"拍照", "从相册选择", "取消"},
         2},
    };
    Driver driver(window);
    for (const IndexCase& c : cases) {
        for (long pressed = 0; pressed < static_cast<long>(c.titles.size()); ++pressed) {
            const std::string& title = c.titles[static_cast<std::size_t>(pressed)];
            SCOPED_TRACE(std::string(c.name) + ", pressing " + title);
            auto sheet = std::static_pointer_cast<ActionSheet>(c.make(recorder));
            EXPECT_EQ(driving::sheetButtonTitles(*sheet), c.titles);
            EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
            sheet->showInView(*window);
            advance(ActionSheet::kSlideDuration);
            recorder->log.clear();
            ASSERT_TRUE(driving::pressSheetButton(driver, title));
            const std::string i = std::to_string(pressed);
            // The clock passes the whole slide before the log is read, so the three calls are
            // compared at once; the alert test above looks between them instead.
            advance(ActionSheet::kSlideDuration);
            EXPECT_EQ(recorder->log, (std::vector<std::string>{"clicked " + i + " " + title,
                                                               "willDismiss " + i, "didDismiss " + i}));
            // No sheet may be left over, or the next round would start with two.
            EXPECT_EQ(driving::topSheet(), nullptr);
        }
    }
}

// The first alert has no buttons at all, so index 0 names nothing and is simply reported back to
// the delegate.
TEST_F(AlertTest, DismissalByCodeTellsOnlyTheDismissalAndButtonlessAlertsWaitForIt) {
    auto alert = std::make_shared<AlertView>("修改完成", "您的个人资料已经成功更新", recorder);
    alert->show();
    EXPECT_EQ(alert->numberOfButtons(), 0);
    advance(5);
    EXPECT_TRUE(alert->isVisible());  // nothing can close it but code
    // With false for animation, both dismissal calls come before this returns, so no advance is
    // needed ahead of the checks.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
    EXPECT_FALSE(alert->isVisible());

    // A sheet dismissed by code: no click either, and its views go at once.
    recorder->log.clear();
    auto sheet =
        std::make_shared<ActionSheet>("", recorder, "取消", std::nullopt, std::vector<std::string>{"分享"});
    sheet->showInView(*window);
    // 分享 takes index 0 and 取消 follows at 1, hence the 1 in the log. The clock has not moved since
    // the sheet was shown, so this also covers closing it before it has slid in.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"willDismiss 1", "didDismiss 1"}));
    EXPECT_EQ(sheet->superview(), nullptr);
}

// The second press goes straight to the button's actions, past hit testing, so the alert itself
// has to ignore it once a dismissal has begun.
TEST_F(AlertTest, ASecondTapOnTheSameAlertReportsNothing) {
    auto alert =
        std::make_shared<AlertView>("", "确定删除？", recorder, "取消", std::vector<std::string>{"删除"});
    alert->show();
    advance(1);
    // Held here so that the button can still be used after the first tap has started closing the
    // alert.
    auto button = alert->buttonAtIndex(1);
    Driver driver(window);
    ASSERT_TRUE(driver.tap(*button));
    button->sendActionsForControlEvents(ControlEvents::TouchUpInside);  // a late second tap while it fades
    advance(1);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"clicked 1 删除", "willDismiss 1", "didDismiss 1"}));
}

// Both alerts have a button titled 好, so the press also shows that the topmost alert is the one
// that answers. Closing it must bring the first back without another show().
TEST_F(AlertTest, TheNewestAlertShowsAndTheOneBelowComesBack) {
    Driver driver(window);
    auto first = std::make_shared<AlertView>("第一个", "", recorder, "好");
    auto second = std::make_shared<AlertView>("第二个", "", recorder, "好");
    first->show();
    second->show();
    advance(1);
    EXPECT_EQ(driving::topAlert(), second);
    EXPECT_TRUE(driver.showsText("第二个"));
    EXPECT_FALSE(driver.showsText("第一个"));
    ASSERT_TRUE(driving::pressAlertButton(driver, "好"));
    advance(1);
    EXPECT_EQ(driving::topAlert(), first);
    EXPECT_TRUE(driver.showsText("第一个"));
}

// The recorder's enable hook decides the state of button 1: disabled while the field is empty,
// enabled after "123", disabled again once cleared. Nothing in the test asks for a refresh, so
// editing the text must trigger the question.
TEST_F(AlertTest, TheTextInputStyleAsksWhetherTheFirstOtherButtonMayBePressed) {
    auto alert =
        std::make_shared<AlertView>("填写运单号", "", recorder, "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->show();
    advance(1);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    // The field has focus as soon as the alert is up, which is why typing below needs no tap
    // first.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(alert->buttonAtIndex(1)->isEnabled());
    ASSERT_TRUE(driving::typeText("123"));
    EXPECT_TRUE(alert->buttonAtIndex(1)->isEnabled());
    // y grows downwards, so the alert's bottom edge must not lie below the keyboard's top edge.
    EXPECT_LE(alert->frame().maxY(), Keyboard::shared()->frame().minY());  // above the keyboard
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("alert_text_input.png")));
    ASSERT_TRUE(driving::clearText());
    EXPECT_FALSE(alert->buttonAtIndex(1)->isEnabled());
    // Closing the alert must also take the keyboard away, with no time passing in between.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
}

TEST_F(AlertTest, NothingBehindAnAlertCanBeTouched) {
    int taps = 0;
    // Covers the full 320 by 568 area, so a touch that slipped past the alert would land on it and
    // raise the count.
    auto behind = std::make_shared<Button>(Rect(0, 0, 320, 568));
    behind->addTarget([&](Control&) { ++taps; }, ControlEvents::TouchUpInside);
    window->addSubview(behind);
    auto alert = std::make_shared<AlertView>("", "等待", recorder);
    alert->show();
    advance(1);
    Driver driver(window);
    // A direct tap on the covered button is refused, and the raw tap near the corner, outside the
    // middle of the screen, does not reach it either.
    EXPECT_FALSE(driver.tapNow(*behind));
    ASSERT_TRUE(driver.tapAt(Point{20, 20}));
    EXPECT_EQ(taps, 0);
}

// The pictures are for looking at; the test checks that they get written, and for the sheet also
// that the layout leaves room.
TEST_F(AlertTest, PicturesOfAnAlertAndASheetWithItsOwnViews) {
    window->setBackgroundColor(Color::rgb(239, 239, 239));
    auto alert = std::make_shared<AlertView>("温馨提示", "您未安装QQ,请安装QQ或通过其他方式登录", recorder,
                                             "取消", std::vector<std::string>{"确定"});
    alert->show();
    advance(1);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("alert_two_buttons.png")));
    // Closed without animation, so the next picture does not show this alert still fading.
    alert->dismissWithClickedButtonIndex(0, false);

    auto three = std::make_shared<AlertView>("发现新版本", "1. 修复了一些问题\n2. 提升了速度", recorder,
                                             "取消", std::vector<std::string>{"去更新", "不再提醒"});
    three->show();
    advance(1);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("alert_three_buttons.png")));
    three->dismissWithClickedButtonIndex(0, false);

    // A title of line breaks makes room for the caller's own strip of icons.
    auto sheet = std::make_shared<ActionSheet>("\n\n\n\n\n\n", recorder, "取消", std::nullopt,
                                               std::vector<std::string>{"举报"});
    // The strip ends at y 5 + 100 = 105, so the six line breaks in the title must push the first
    // button to 105 or lower.
    auto strip = std::make_shared<View>(Rect(0, 5, 320, 100));
    for (int i = 0; i < 3; ++i) {
        // Icons at x 40, 140 and 240, each 40 wide, stay within the strip's 320.
        auto icon = std::make_shared<View>(Rect(40 + 100.0 * i, 30, 40, 40));
        icon->setBackgroundColor(Color::rgb(134, 168, 41));
        icon->layer()->setCornerRadius(8);
        strip->addSubview(icon);
    }
    sheet->addSubview(strip);
    sheet->showInView(*window);
    advance(1);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("sheet_with_room.png")));
    // The strip lies within the room above the first button.
    auto report = sheet->buttonAtIndex(0);
    // 举报 is index 0 because there is no destructive button and 取消 goes last, so this is the
    // topmost button.
    EXPECT_LE(strip->frame().maxY(), report->frame().minY());
    // Showing the sheet must leave the caller's view as its direct child.
    EXPECT_EQ(strip->superview(), sheet.get());
}

}  // namespace
}  // namespace kv
