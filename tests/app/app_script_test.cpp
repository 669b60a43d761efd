// Driver steps from a script file: how lines are read, and that running them
// touches, types, waits on the clock and writes screenshots, stopping at the
// first step that fails with the line named.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/ShotLayout.h"
#include "../support/TestEnvironment.h"
#include "foundation/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "host/ScriptRunner.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace kv::app {
namespace {

using Kind = ScriptStep::Kind;

// Feeds one script holding nearly every kind of step to parseScript and checks the result field by
// field. The expected steps are indexed in source order, so inserting a line in the middle of the
// script shifts both the indices and the line numbers checked below.
TEST(AppScript, ReadsOneStepALineSkippingCommentsAndBlanks) {
    // The odd spacing is deliberate: blanks around the type step, a carriage return after the
    // first wait and a blank after the comma in locate each have a matching check further down.
    const std::string source =
        "# the first launch\n"
        "\n"
        "tap 开始体验\n"
        "  type 小林 你好  \n"
        "wait 1.5\r\n"
        "wait-for 首页\n"
        "screenshot 05-tabs\n"
        "screenshot menu.png\n"
        "swipe left\n"
        "swipe down\n"
        "drag 10,300 200,-4.5\n"
        "wait 0\n"
        "open ComonWebViewController title=\"帮助 说明\" url=http://127.0.0.1/a?b=c\n"
        "open AppUpgradeViewController\n"
        "back\n"
        "tap-at 12.5,40\n"
        "long-press 小林 的分享\n"
        "shake\n"
        "pick-photo mug.jpg\n"
        "locate 31.2304, 121.4737\n"
        "location denied\n"
        "location off\n"
        "scan SF1234567890\n";
    Result<std::vector<ScriptStep>> steps = parseScript(source, "s.script");
    ASSERT_TRUE(steps.ok()) << steps.error().localizedDescription;
    // The source has 23 lines; the comment and the blank one give no step, which leaves 21. The
    // list is read by index from here on, so a wrong count has to end the test first.
    ASSERT_EQ(steps->size(), 21u);
    const std::vector<ScriptStep>& s = *steps;
    EXPECT_EQ(s[0].kind, Kind::Tap);
    EXPECT_EQ(s[0].text, "开始体验");
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].kind, Kind::Type);
    // Blanks around the argument are dropped, while the one between its words is kept.
    EXPECT_EQ(s[1].text, "小林 你好");
    EXPECT_EQ(s[2].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(s[2].seconds, 1.5);
    EXPECT_EQ(s[3].kind, Kind::WaitFor);
    EXPECT_EQ(s[3].text, "首页");
    // A shot name without an ending gains .png, and one that already has it stays as written, so
    // "menu.png" does not become "menu.png.png".
    EXPECT_EQ(s[4].text, "05-tabs.png");
    EXPECT_EQ(s[5].text, "menu.png");
    EXPECT_EQ(s[6].direction, SwipeDirection::Left);
    EXPECT_EQ(s[7].direction, SwipeDirection::Down);
    EXPECT_EQ(s[8].kind, Kind::Drag);
    // The first pair is the starting point and the second the distance moved, which may be
    // negative or fractional. tap-at keeps its single point in the same from field.
    EXPECT_EQ(s[8].from, (Point{10, 300}));
    EXPECT_EQ(s[8].by, (Point{200, -4.5}));
    EXPECT_EQ(s[9].line, 12);
    EXPECT_EQ(s[10].kind, Kind::Open);
    EXPECT_EQ(s[10].text, "ComonWebViewController");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Quotes let a value hold a blank and are not part of it. Only the first = splits key from
    // value, so the one in "?b=c" stays inside the URL. Pairs keep the order they were written in.
    EXPECT_EQ(s[10].pairs, (Pairs{{"title", "帮助 说明"}, {"url", "http://127.0.0.1/a?b=c"}}));
    EXPECT_EQ(s[11].text, "AppUpgradeViewController");
    EXPECT_TRUE(s[11].pairs.empty());
    EXPECT_EQ(s[12].kind, Kind::Back);
    EXPECT_EQ(s[13].kind, Kind::TapAt);
    EXPECT_EQ(s[13].from, (Point{12.5, 40}));
    EXPECT_EQ(s[14].kind, Kind::LongPress);
    EXPECT_EQ(s[14].text, "小林 的分享");
    EXPECT_EQ(s[15].kind, Kind::Shake);
    EXPECT_EQ(s[16].kind, Kind::PickPhoto);
    EXPECT_EQ(s[16].text, "mug.jpg");
    EXPECT_EQ(s[16].line, 19);
    EXPECT_EQ(s[17].kind, Kind::Location);
    // locate and location both give Kind::Location, so only the text tells them apart: coordinates
    // for one, a word such as "denied" for the other. The coordinates stay as typed, blank
    // included.
    EXPECT_EQ(s[17].text, "31.2304, 121.4737");
    EXPECT_EQ(s[18].kind, Kind::Location);
    EXPECT_EQ(s[18].text, "denied");
    EXPECT_EQ(s[19].text, "off");
    EXPECT_EQ(s[20].kind, Kind::Scan);
    EXPECT_EQ(s[20].text, "SF1234567890");
    EXPECT_EQ(s[20].line, 23);
}

// Each source has one bad line, and parsing must fail with a message that opens with file and
// line. Nothing is run here, so unknown screen classes and unknown keys have to be caught while
// reading.
TEST(AppScript, RefusesABadLineNamingFileAndLine) {
    struct Case {
        std::string source;
        std::string message;
    };
    // Several cases probe one rule from different sides. For wait, a missing number, a word, -1,
    // 601, trailing letters as in "1s" and nan are all refused alike, though wait 0 is accepted in
    // the test above. For locate, 91 is too large a latitude and 181 too large a longitude.
    const std::vector<Case> cases = {
        {"tap 首页\nclick 首页\n", "s.script:2: unknown step 'click'"},
        {"\n\n\ntap\n", "s.script:4: tap needs a text"},
        {"type   \n", "s.script:1: type needs a text"},
        {"wait-for\n", "s.script:1: wait-for needs a text"},
        {"wait\n", "s.script:1: wait needs seconds"},
        {"wait soon\n", "s.script:1: wait needs seconds"},
        {"wait -1\n", "s.script:1: wait needs seconds"},
        {"wait 601\n", "s.script:1: wait needs seconds"},
        {"wait 1s\n", "s.script:1: wait needs seconds"},
        {"wait nan\n", "s.script:1: wait needs seconds"},
        {"screenshot\n", "s.script:1: screenshot needs a file name"},
        {"screenshot ../escape\n", "s.script:1: screenshot needs a file name"},
        {"screenshot ..\n", "s.script:1: screenshot needs a file name"},
        {"swipe sideways\n", "s.script:1: swipe needs left, right, up or down"},
        {"drag 10,300\n", "s.script:1: drag needs X,Y DX,DY"},
        {"drag 10 300 200 0\n", "s.script:1: drag needs X,Y DX,DY"},
        {"drag a,b 1,2\n", "s.script:1: drag needs X,Y DX,DY"},
        {"wait 1\nopen\n", "s.script:2: open needs a screen class"},
        {"open NoSuchScreen\n", "s.script:1: open: no screen class 'NoSuchScreen' is registered"},
        {"\nopen ComonWebViewController colour=red\n",
         "s.script:2: open ComonWebViewController: unknown key 'colour'"},
        {"open ComonWebViewController title\n", "s.script:1: open ComonWebViewController: 'title' is not KEY=VALUE"},
        {"open ComonWebViewController =x\n", "s.script:1: open ComonWebViewController: '=x' is not KEY=VALUE"},
        {"open ComonWebViewController title=\"open\n", "s.script:1: open ComonWebViewController: the value of title has no closing"},
        {"open ComonWebViewController title=\"a\"b\n", "s.script:1: open ComonWebViewController: a blank must follow"},
        {"back now\n", "s.script:1: back takes nothing after it"},
        {"shake 3\n", "s.script:1: shake takes nothing after it"},
        {"tap-at\n", "s.script:1: tap-at needs X,Y"},
        {"tap-at 10\n", "s.script:1: tap-at needs X,Y"},
        {"tap-at 10,y\n", "s.script:1: tap-at needs X,Y"},
        {"long-press\n", "s.script:1: long-press needs a text"},
        {"pick-photo\n", "s.script:1: pick-photo needs a picture's name"},
        {"pick-photo ../mug.jpg\n", "s.script:1: pick-photo needs a picture's name"},
        {"locate\n", "s.script:1: locate needs LAT,LON"},
        {"locate 31.2\n", "s.script:1: locate needs LAT,LON"},
        {"locate 91,121\n", "s.script:1: locate needs LAT,LON"},
        {"locate 31,181\n", "s.script:1: locate needs LAT,LON"},
        {"locate north,east\n", "s.script:1: locate needs LAT,LON"},
        {"locate denied\n", "s.script:1: locate needs LAT,LON"},
        {"location\n", "s.script:1: location needs denied, restricted, undetermined, off or fail"},
        {"location 31.2,121.4\n", "s.script:1: location needs denied, restricted, undetermined, off or fail"},
        {"location on\n", "s.script:1: location needs denied, restricted, undetermined, off or fail"},
        {"\nscan\n", "s.script:2: scan needs a code"},
        {"keyboard\n", "s.script:1: keyboard needs zh-Hans or en-US"},
        {"keyboard fr-FR\n", "s.script:1: keyboard needs zh-Hans or en-US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Result<std::vector<ScriptStep>> steps = parseScript(c.source, "s.script");
        ASSERT_FALSE(steps.ok());
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // real message may go on after the expected part, but nothing may come before it.
        EXPECT_EQ(steps.error().localizedDescription.rfind(c.message, 0), 0u)
            << steps.error().localizedDescription;
    }
}

// A window with a button that counts its taps, a text field and a label.
class AppScriptRun : public ::testing::Test {
  protected:
    // Builds the screen that the steps act on. run() hands the runner no window, so this one must
    // be on show before a step looks for a text. googletest makes a fresh fixture for each test,
    // so each starts with zero taps.
    void SetUp() override {
        window_ = std::make_shared<Window>();
        window_->setBackgroundColor(Color::white());
        auto button = std::make_shared<Button>(Rect{{20, 100}, {120, 44}});
        button->setTitle("分享");
        button->setTitleColor(Color::black());
        // The handler holds a bare pointer to the fixture, so the button must not fire once the
        // fixture is gone.
        button->addTarget([this](Control&) { ++taps_; }, ControlEvents::TouchUpInside);
        window_->addSubview(button);
        field_ = std::make_shared<TextField>(Rect{{20, 200}, {200, 30}});
        field_->setPlaceholder("昵称");
        window_->addSubview(field_);
        window_->makeKeyAndVisible();
        folder_ = kv::test::testHome() + "/shots";
        ASSERT_TRUE(FileManager::createDirectory(folder_, true));
    }

    // Reads the steps, then the layout notes, then runs. The notes are read from the same source
    // because they sit in comment lines that parseScript skips, and they need the steps to check
    // that the shot they name exists. An error from any of the three stages comes back as the one
    // Status.
    Status run(const std::string& source, bool checkLayout = false) {
        Result<std::vector<ScriptStep>> steps = parseScript(source, "t.script");
        if (!steps) return steps.error();
        Result<std::vector<LayoutNote>> notes = parseLayoutNotes(source, "t.script", *steps);
        if (!notes) return notes.error();
        ScriptRunner runner({"t.script", folder_, {}, 0.0, checkLayout, *notes});
        Status status = runner.run(*steps);
        // Copied whether or not the run succeeded, so a test can count the shots of a failed run.
        // When reading the script fails, this line is not reached and the list keeps its earlier
        // content.
        screenshots_ = runner.screenshots();
        return status;
    }

    std::shared_ptr<Window> window_;
    std::shared_ptr<TextField> field_;
    std::string folder_;
    std::vector<std::string> screenshots_;
    // Touches that reached the 分享 button. Tests that run several scripts on one fixture set it
    // back to zero before each.
    int taps_ = 0;
};

TEST_F(AppScriptRun, TapsTypesWaitsAndWritesScreenshots) {
    const double start = currentClock().now();
    // The second tap finds the field by its placeholder and starts editing; without it the type
    // step would have no keyboard and would fail.
    Status status = run("tap 分享\ntap 昵称\ntype 小林\nwait 2\nscreenshot form\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_EQ(taps_, 1);
    EXPECT_EQ(field_->text(), "小林");
    // Two seconds of waiting, plus the fingers' rest in the taps.
    EXPECT_GE(currentClock().now() - start, 2.0);
    EXPECT_LT(currentClock().now() - start, 2.5);
    ASSERT_EQ(screenshots_.size(), 1u);
    EXPECT_EQ(screenshots_[0], folder_ + "/form.png");
    ImagePtr shot = Image::fromFile(screenshots_[0]);
    ASSERT_TRUE(shot);
    // The window is 320 by 568 points, drawn at two pixels a point.
    EXPECT_EQ(shot->bitmap().width(), 640);
    EXPECT_EQ(shot->bitmap().height(), 1136);
}

// The pinyin plane chosen by a step: the drawn letters compose, the tapped
// candidate goes into the field; back on the English plane a letter is a letter.
TEST_F(AppScriptRun, TheKeyboardStepChoosesThePinyinPlaneAndBack) {
    // The letters h, a and o are tapped as keys, not sent with a type step, so they go through
    // pinyin composition and offer 好 as a candidate. The last tap on a comes after the switch to
    // English and goes straight into the field.
    Status status = run(
        "keyboard zh-Hans\ntap 昵称\ntap h\ntap a\ntap o\nscreenshot pinyin\ntap 好\n"
        "keyboard en-US\ntap a\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    // The candidate replaces the composed letters: had "hao" been left behind, it would show here
    // before the final a.
    EXPECT_EQ(field_->text(), "好a");
    EXPECT_EQ(Keyboard::shared()->inputLanguage(), "en-US");
}

TEST_F(AppScriptRun, WaitForLetsTheClockRunUntilTheTextShows) {
    auto late = std::make_shared<Label>();
    late->setText("加载完成");
    late->setFrame({{20, 300}, {200, 30}});
    const double start = currentClock().now();
    // The label joins the window only when this timer fires, so the wait-for step has to keep the
    // run loop turning while it waits. The start time is taken before the timer is set, which
    // makes 1.5 seconds a true lower bound.
    RunLoop::main().performAfter(1.5, [this, late] { window_->addSubview(late); });
    Status status = run("wait-for 加载完成\ntap 分享\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_GE(currentClock().now() - start, 1.5);
    EXPECT_LT(currentClock().now() - start, 1.5 + 0.2);
    EXPECT_EQ(taps_, 1);
}

// A tip that answers a tap fades in over the wait it replaces: the step after
// its wait-for sees it drawn, not the clear box it starts as. A tip that came
// and went before the wait looked still counts.
TEST_F(AppScriptRun, WaitForATipEndsOnceTheTipIsDrawn) {
    std::shared_ptr<ProgressOverlay> tip;
    auto login = std::make_shared<Button>(Rect{{20, 400}, {120, 44}});
    login->setTitle("登录");
    login->setTitleColor(Color::black());
    login->addTarget(
        [&](Control&) {
            // The refusal comes a moment later, as an answer does.
            RunLoop::main().performAfter(0.2, [&] {
                // Stored in the test's own variable so that the tip can be examined after the run.
                // The handlers capture by reference, so they must have fired before the test
                // returns.
                tip = ProgressOverlay::make(*window_);
                tip->setMode(ProgressOverlayMode::Text);
                tip->setLabelText("用户名或密码错误");
                tip->setRemoveFromSuperViewOnHide(true);
                window_->addSubview(tip);
                tip->show(true);
                // Hiding is set for 1.5 seconds later, so the wait has to end and the screenshot
                // be taken within that time.
                tip->hide(true, 1.5);
            });
        },
        ControlEvents::TouchUpInside);
    window_->addSubview(login);
    Status status = run("tap 登录\nwait-for 用户名或密码错误\nscreenshot refused\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    ASSERT_TRUE(tip);
    // During a fade the view's alpha may already hold the final value, so the opacity on show is
    // preferred and alpha serves only when the layer gives none.
    const auto drawn = Layer::presentationOf(*tip->layer());
    EXPECT_GE(drawn && drawn->opacity ? *drawn->opacity : tip->alpha(), 0.99)
        << "the step after the wait sees the tip still fading in";
    ASSERT_EQ(screenshots_.size(), 1u);
    ImagePtr shot = Image::fromFile(screenshots_[0]);
    ASSERT_TRUE(shot);
    // Inside the tip's dark box, beside its text: dark in the picture, not the white window.
    const Rect label = tip->subviews().empty() ? Rect() : [&] {
        for (const auto& sub : tip->subviews())
            if (auto text = std::dynamic_pointer_cast<Label>(sub); text && text->text() == "用户名或密码错误")
                return text->convertRectTo(text->bounds(), nullptr);
        // An empty rectangle stands for a label that was not found; the check after it stops the
        // test before a meaningless pixel is read.
        return Rect();
    }();
    ASSERT_FALSE(label.isEmpty());
    // Four points left of the text at half its height, doubled into pixels: a label starting at x
    // 100 is sampled at pixel 192.
    const Rgba8 beside = shot->bitmap().colorAt(static_cast<int>((label.minX() - 4) * 2), static_cast<int>(label.midY() * 2));
    EXPECT_LT(beside.r, 120) << "the picture shows no tip";

    // Gone before the wait looked: the log stands for it, no twenty seconds wait.
    RunLoop::main().advance(3);
    auto flash = std::make_shared<Button>(Rect{{160, 400}, {120, 44}});
    flash->setTitle("闪过");
    flash->setTitleColor(Color::black());
    flash->addTarget(
        [&](Control&) {
            RunLoop::main().performAfter(0.2, [&] {
                auto quick = ProgressOverlay::make(*window_);
                quick->setMode(ProgressOverlayMode::Text);
                quick->setLabelText("一闪而过");
                quick->setRemoveFromSuperViewOnHide(true);
                window_->addSubview(quick);
                // Shown and hidden within one callback and without animation, so the tip is never
                // on screen between two turns of the run loop.
                quick->show(false);
                quick->hide(false);
            });
        },
        ControlEvents::TouchUpInside);
    window_->addSubview(flash);
    const double start = currentClock().now();
    status = run("tap 闪过\nwait-for 一闪而过\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_LT(currentClock().now() - start, 1.0);
}

TEST_F(AppScriptRun, StopsAtTheFirstFailingStepNamingItsLine) {
    struct Case {
        std::string source;
        std::string message;
        // Shows where the run stopped: 1 means that the tap before the failing step went through
        // and the one after it did not.
        int tapsAfter;
    };
    const std::vector<Case> cases = {
        {"tap 分享\n# nothing called so\ntap 不存在\ntap 分享\n", "t.script:3: no visible text '不存在'", 1},
        {"wait-for 永远不来\ntap 分享\n", "t.script:1: '永远不来' did not show within 20 seconds", 0},
        // Nothing is being edited, so there is no keyboard to type with.
        {"type 你好\ntap 分享\n", "t.script:1:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        taps_ = 0;
        Status status = run(c.source);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().localizedDescription.rfind(c.message, 0), 0u)
            << status.error().localizedDescription;
        EXPECT_EQ(taps_, c.tapsAfter);
    }
}

TEST(AppScript, RefusesALayoutNoteThatNamesNoShotTextOrReason) {
    struct Case {
        std::string source;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"screenshot a\n# layout: a\n", "s.script:2: a layout note needs SHOT"},
        {"screenshot a\n# layout: a 分享 cut on purpose\n", "s.script:2: a layout note needs SHOT"},
        {"screenshot a\n# layout: a \"\" cut on purpose\n", "s.script:2: a layout note needs SHOT"},
        {"screenshot a\n\n# layout: a \"分享\"\n", "s.script:3: a layout note must say why"},
        {"# layout: b \"分享\" cut on purpose\nscreenshot a\n", "s.script:1: the layout note names b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Result<std::vector<ScriptStep>> steps = parseScript(c.source, "s.script");
        // A malformed note is still an ordinary comment to parseScript, so reading the steps
        // succeeds and only parseLayoutNotes refuses it.
        ASSERT_TRUE(steps.ok());
        Result<std::vector<LayoutNote>> notes = parseLayoutNotes(c.source, "s.script", *steps);
        ASSERT_FALSE(notes.ok());
        EXPECT_EQ(notes.error().localizedDescription.rfind(c.message, 0), 0u) << notes.error().localizedDescription;
    }
}

// A text running past the screen's right edge is found at every shot; the
// run goes on to its end and then fails naming each shot no note accepts.
TEST_F(AppScriptRun, AShotsLayoutFindingFailsTheRunUnlessANoteSaysWhy) {
    // The run's own check is what is tested here; the test's check of its shots is told so.
    for (const char* shot : {"first", "second"})
        test::layoutNote(shot, "越过屏幕右边的文字",
                         "the text runs past the edge on purpose, for the run's check to find");
    // Its frame ends at x 410, 90 points beyond the 320-point window.
    auto past = std::make_shared<Label>(Rect{{250, 400}, {160, 20}});
    past->setText("越过屏幕右边的文字");
    window_->addSubview(past);
    const std::string steps = "screenshot first\ntap 分享\nscreenshot second.png\n";
    struct Case {
        std::string notes;
        std::vector<std::string> failing;  // shots named in the error, in order
    };
    const std::vector<Case> cases = {
        {"", {"t.script:1: layout: first.png: \"越过屏幕右边的文字\"", "t.script:3: layout: second.png:"}},
        {"# layout: first \"越过屏幕右边的文字\" the marquee runs on\n", {"t.script:3: layout: second.png:"}},
        {"# layout: first \"越过屏幕右边的文字\" the marquee runs on\n"
         "# layout: second.png \"越过屏幕右边的文字\" the marquee runs on\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        taps_ = 0;
        const Status status = run(steps + c.notes, true);
        // The tap lies between the two shots, so one tap and two shots prove that a finding at the
        // first did not stop the run.
        EXPECT_EQ(taps_, 1);
        EXPECT_EQ(screenshots_.size(), 2u);
        if (c.failing.empty()) {
            EXPECT_TRUE(status.ok()) << status.error().localizedDescription;
            continue;
        }
        ASSERT_FALSE(status.ok());
        const std::string message = status.error().localizedDescription;
        std::size_t at = 0;
        for (const std::string& shot : c.failing) {
            // Each search begins where the last match was found, so the shots must appear in the
            // listed order.
            at = message.find(shot, at);
            ASSERT_NE(at, std::string::npos) << message;
        }
        EXPECT_NE(message.find("runs past the window"), std::string::npos) << message;
        if (c.failing.size() == 1) {
            EXPECT_EQ(message.find("first.png"), std::string::npos) << message;
        }
    }
    // Without the check the same run passes.
    EXPECT_TRUE(run(steps, false).ok());
}

}  // namespace
}  // namespace kv::app
