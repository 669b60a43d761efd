// The second tap of a double tap, aimed where the first went, is dropped when
// the first changed what lies under the finger; every other tap acts on its
// first touch: a member's next tap 0.4 s after the last, a tap beyond the
// double tap's time or distance, a key typed twice, a neighbouring row of a
// list reloaded in place. A screen moving in takes no touch until it stands
// and none is held after. A touch on a pop-up's own card closes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/KeyboardView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextField.h"
#include "ui/ControllerTransition.h"
#include "ui/ViewController.h"
#include "foundation/TapRequests.h"

#include <cmath>

namespace kv {
namespace {

const Rect kUnderFinger{100, 278, 120, 44};

// The key cap titled `title` on the keyboard that is up.
std::shared_ptr<Button> drawnKey(std::string_view title) {
    auto* keys = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    if (!keys) return nullptr;
    for (const auto& key : keys->keys())
        if (key->currentTitle() == title) return key;
    return nullptr;
}

class DoubleTap : public testing::WindowTest {
  public:
    // The cases' builders reach the window and make buttons.
    using WindowTest::window;

    void TearDown() override {
        PopupContainer::shared()->hide(false);
        if (auto alert = driving::topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        if (Keyboard::shared()->isVisible()) window->endEditing(true);
        WindowTest::TearDown();
    }
    // A button at `frame` that counts its taps under `name` and then runs `then`.
    std::shared_ptr<Button> button(const std::string& name, std::function<void()> then = {},
                                   Rect frame = kUnderFinger) {
        auto made = std::make_shared<Button>(frame, ButtonType::Custom);
        made->setTitle(name);
        made->setBackgroundColor(Color::white());
        made->addTarget(
            [this, name, then](Control&) {
                ++taps[name];
                if (then) then();
            },
            ControlEvents::TouchUpInside);
        return made;
    }
    // A new screen, a while after the last case's taps.
    void fresh() {
        taps.clear();
        advance(1);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }

    std::map<std::string, int> taps;
    // Counts the alert's button as "first".
    class AlertTaps : public AlertViewDelegate {
      public:
        explicit AlertTaps(DoubleTap& test) : test_(test) {}
        void alertViewClickedButtonAtIndex(AlertView&, long) override { ++test_.taps["first"]; }

      private:
        DoubleTap& test_;
    };
    std::shared_ptr<AlertTaps> alertTaps = std::make_shared<AlertTaps>(*this);
};

// A screen whose control "first" makes a change that leaves what counts as
// "then" under the finger.
struct Change {
    const char* name;
    std::function<void(DoubleTap&)> build;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"another view comes",
         [](DoubleTap& t) {
             std::weak_ptr<Window> window = t.window;
             t.window->addSubview(t.button("first", [&t, window] {
                 if (auto w = window.lock()) w->addSubview(t.button("then"));
             }));
         }},
        {"rows swap",
         [](DoubleTap& t) {
             auto other = t.button("then", {}, kUnderFinger.offsetBy(0, 60));
             std::weak_ptr<Button> weakOther = other;
             auto row = std::make_shared<std::weak_ptr<Button>>();
             auto first = t.button("first", [row, weakOther] {
                 auto a = row->lock();
                 auto b = weakOther.lock();
                 if (!a || !b) return;
                 const Rect was = a->frame();
                 a->setFrame(b->frame());
                 b->setFrame(was);
             });
             *row = first;
             t.window->addSubview(first);
             t.window->addSubview(other);
         }},
        {"a pop-up comes",
         [](DoubleTap& t) {
             t.window->addSubview(t.button("first", [&t] {
                 auto card = std::make_shared<View>(Rect(0, 0, 260, 200));
                 card->setBackgroundColor(Color::white());
                 PopupContainer::shared()->setShowCloseButton(false);
                 PopupContainer::shared()->showWithContentView(card, false);
                 auto then = t.button("then");
                 then->setFrame(card->convertRectFrom(kUnderFinger, nullptr));
                 card->addSubview(then);
             }));
         }},
        {"a pop-up closes",
         [](DoubleTap& t) {
             t.window->addSubview(t.button("then"));
             auto card = std::make_shared<View>(Rect(0, 0, 260, 200));
             card->setBackgroundColor(Color::white());
             PopupContainer::shared()->setShowCloseButton(false);
             PopupContainer::shared()->showWithContentView(card, false);
             // The card's button sits where the control under the card is.
             auto close = t.button("first", [] { PopupContainer::shared()->hide(true); });
             close->setFrame(card->convertRectFrom(kUnderFinger, nullptr));
             card->addSubview(close);
         }},
        {"an alert's button closes it",
         [](DoubleTap& t) {
             auto alert = std::make_shared<AlertView>("提示", "", t.alertTaps, "first");
             alert->show();
             Driver(t.window).settle();
             auto first = alert->buttonAtIndex(0);
             // What the alert covered lies under its button.
             t.window->addSubview(t.button("then", {}, first->convertRectTo(first->bounds(), nullptr)));
         }},
        {"the bar leaves with the keyboard",
         [](DoubleTap& t) {
             // The bar stands on the keyboard.
             const double top = 568 - Keyboard::kHeight - 44;
             t.window->addSubview(t.button("then", {}, Rect(250, top, 70, 44)));
             auto bar = std::make_shared<View>(Rect(0, top, 320, 44));
             bar->setBackgroundColor(Color::white());
             auto field = std::make_shared<TextField>(Rect(8, 6, 230, 32));
             bar->addSubview(field);
             std::weak_ptr<View> weakBar = bar;
             bar->addSubview(t.button(
                 "first",
                 [weakBar] {
                     if (auto b = weakBar.lock()) {
                         b->endEditing(true);
                         b->removeFromSuperview();
                     }
                 },
                 Rect(250, 0, 70, 44)));
             t.window->addSubview(bar);
             field->becomeFirstResponder();
         }},
        {"another screen comes on top",
         [](DoubleTap& t) {
             auto root = std::make_shared<ViewController>();
             auto next = std::make_shared<ViewController>();
             next->view()->addSubview(t.button("then"));
             std::weak_ptr<ViewController> weakRoot = root;
             root->view()->addSubview(t.button("first", [weakRoot, next] {
                 if (auto r = weakRoot.lock()) r->presentViewController(next, false, {});
             }));
             t.window->setRootViewController(root);
         }},
        {"a screen is pushed",
         [](DoubleTap& t) {
             auto navigation = std::make_shared<NavigationController>();
             auto first = std::make_shared<ViewController>();
             auto next = std::make_shared<ViewController>();
             next->view()->addSubview(t.button("then"));
             std::weak_ptr<NavigationController> weak = navigation;
             first->view()->addSubview(t.button("first", [weak, next] {
                 if (auto nav = weak.lock()) nav->pushViewController(next, true);
             }));
             navigation->setViewControllers({first});
             t.window->setRootViewController(navigation);
         }},
    };
    return all;
}

// Each change leaves another control under the finger: the second tap, 0.15 s
// after the first, must not reach it; the member's next tap, 0.4 s after the
// first, does, at once.
TEST_F(DoubleTap, TheSecondTapMeetsNothingTheFirstChanged) {
    for (const Change& c : changes()) {
        for (const bool oneTurn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oneTurn ? ", two taps in one turn" : ", two taps 0.15 s apart"));
            fresh();
            c.build(*this);
            Driver driver(window);
            driver.settle();
            auto first = driver.findByText("first");
            ASSERT_TRUE(first);
            const Result<Point> finger = driver.touchPoint(*first);
            ASSERT_TRUE(finger.ok());
            if (oneTurn) {
                ASSERT_TRUE(driving::tapTwiceInOneTurn(driver, *first).ok());
            } else {
                ASSERT_TRUE(driver.tap(*first).ok());
                driver.waitSinceLastTap(Driver::kDoubleTapPace);
                ASSERT_TRUE(driver.tapAt(*finger).ok());
            }
            driver.runUntilIdle();
            EXPECT_EQ(taps["first"], 1);
            EXPECT_EQ(taps["then"], 0) << "the second tap reached what the first brought there";

            // Once the screen stands (a screen moving in is waited for), the
            // member's next tap acts on its first touch.
            auto then = driver.waitForTouchable("then");
            ASSERT_TRUE(then);
            ASSERT_EQ(*driver.touchPoint(*then), *finger) << "the change left it under the finger";
            const double start = currentClock().now();
            ASSERT_TRUE(driver.tap(*then).ok());
            EXPECT_EQ(taps["then"], 1);
            EXPECT_LE(currentClock().now() - start, Driver::kMemberPace + Driver::kTapHold + 1e-3)
                << "the tap waited for more than the member's pace";
            PopupContainer::shared()->hide(false);
        }
    }
}

// Only a tap within 0.3 s of the last one's lift and within 30 points of it
// is a double tap's second; any other acts on what is there.
TEST_F(DoubleTap, TheDoubleTapsTimeAndDistanceBound) {
    struct Case {
        double after;   // seconds after the first tap lifted
        double aside;   // points from where it landed
        bool dropped;
    };
    const Case cases[] = {
        {0.29, 0, true}, {0.31, 0, false}, {0.15, 29, true}, {0.15, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.after << " s after, " << c.aside << " points aside");
        fresh();
        changes().front().build(*this);
        Driver driver(window);
        ASSERT_TRUE(driver.tap("first").ok());
        const Point finger = kUnderFinger.center();
        driver.waitSinceLastTap(c.after);
        ASSERT_TRUE(driver.tapAt({finger.x + c.aside, finger.y}).ok());
        EXPECT_EQ(taps["then"], c.dropped ? 0 : 1);
    }
}

// Nothing changed under the finger: both taps act, on a control and on a key.
TEST_F(DoubleTap, TwoTapsOnAnUnchangedScreenBothAct) {
    window->addSubview(button("count"));
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 40));
    window->addSubview(field);
    Driver driver(window);
    ASSERT_TRUE(driver.tap("count").ok());
    ASSERT_TRUE(driver.tapAfter(Driver::kDoubleTapPace, "count").ok());
    EXPECT_EQ(taps["count"], 2);

    ASSERT_TRUE(driver.tap(*field).ok());
    driver.settle();
    for (char c : std::string("hello")) {
        auto key = drawnKey(std::string(1, c));
        ASSERT_TRUE(key) << c;
        ASSERT_TRUE(driver.tapAfter(0.12, *key).ok()) << c;
    }
    EXPECT_EQ(field->text(), "hello") << "a key typed twice types twice";
}

// Two controls side by side, tapped 0.15 s apart at points 20 points apart
// (within the double tap's distance): the second is dropped only when what
// lay under either tap's point changed (another view come over it or gone
// from over it, the view there moved), or when it lands on the very control
// the first tap hit after an answer to what that tap sent. A control built
// anew where it stood is that control. Every other second tap acts where it
// lands.
TEST_F(DoubleTap, OnlyAChangeUnderEitherPointOrAnAnswerToTheSameControlDropsTheSecond) {
    const Rect left{100, 278, 40, 44}, right{143, 278, 40, 44};
    const Point firstAt{130, 300};
    struct Case {
        const char* name;
        // What the first control does when tapped.
        std::function<void(DoubleTap&, Button& first, Button& next)> then;
        bool answered;       // the first tap's request is answered before the second
        bool sameControl;    // the second lands on the first control, else on its neighbour
        bool dropped;
    };
    const Case cases[] = {
        {"nothing changes, the neighbour", {}, false, false, false},
        {"nothing changes, the same control", {}, false, true, false},
        {"a view comes over the first point",
         [](DoubleTap& t, Button&, Button&) {
             auto cover = std::make_shared<View>(Rect(90, 270, 45, 60));
             cover->setBackgroundColor(Color::white());
             t.window->addSubview(cover);
         },
         false, false, true},
        {"the first control moves",
         [](DoubleTap&, Button& first, Button&) { first.setFrame(first.frame().offsetBy(0, 60)); }, false, false, true},
        {"the first control goes", [](DoubleTap&, Button& first, Button&) { first.removeFromSuperview(); }, false, false,
         true},
        {"a view comes beside, where the second lands",
         [](DoubleTap& t, Button&, Button&) { t.window->addSubview(t.button("beside", {}, Rect(143, 278, 40, 44))); },
         false, false, false},
        {"answered, the same control", {}, true, true, true},
        {"answered, the neighbour", {}, true, false, false},
        {"a view comes over the second point",
         [](DoubleTap& t, Button&, Button&) {
             auto cover = std::make_shared<View>(Rect(140, 270, 60, 60));
             cover->setBackgroundColor(Color::white());
             t.window->addSubview(cover);
         },
         false, false, true},
        {"the small control over the second point goes (a field's clear button)",
         [](DoubleTap& t, Button&, Button&) {
             for (const auto& v : std::vector<std::shared_ptr<View>>(t.window->subviews()))
                 if (auto* small = dynamic_cast<Button*>(v.get()); small && small->currentTitle() == "small")
                     small->removeFromSuperview();
         },
         false, false, true},
        {"the neighbour moves, still under the second point",
         [](DoubleTap&, Button&, Button& next) { next.setFrame(next.frame().offsetBy(4, 0)); }, false, false, true},
        {"the neighbour built anew where it stood",
         [](DoubleTap& t, Button&, Button& next) {
             next.removeFromSuperview();
             t.window->addSubview(t.button("next", {}, Rect(143, 278, 40, 44)));
         },
         false, false, false},
        {"the neighbour's title set to the value chosen",
         [](DoubleTap&, Button&, Button& next) { next.setTitle("浙江杭州西湖区"); }, false, false, false},
        {"answered, the neighbour's the first point's cover",
         [](DoubleTap& t, Button&, Button&) {
             auto cover = std::make_shared<View>(Rect(90, 270, 45, 60));
             cover->setBackgroundColor(Color::white());
             t.window->addSubview(cover);
         },
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        tap_requests::TapId sentBy = 0;
        std::weak_ptr<Button> weakFirst, weakNext;
        auto first = button(
            "first",
            [this, &c, &sentBy, &weakFirst, &weakNext] {
                sentBy = tap_requests::current();
                auto f = weakFirst.lock();
                auto n = weakNext.lock();
                if (f && n && c.then) c.then(*this, *f, *n);
            },
            left);
        weakFirst = first;
        window->addSubview(first);
        auto next = button("next", {}, right);
        weakNext = next;
        window->addSubview(next);
        // A small control lying over the neighbour where the second lands.
        if (std::string_view(c.name).find("small control") != std::string_view::npos)
            window->addSubview(button("small", {}, Rect(146, 290, 16, 16)));
        Driver driver(window);
        driver.settle();
        ASSERT_TRUE(driver.tapAt(firstAt).ok());
        ASSERT_EQ(taps["first"], 1);
        if (c.answered) tap_requests::answered(sentBy);
        driver.waitSinceLastTap(Driver::kDoubleTapPace);
        const Point secondAt = c.sameControl ? Point{112, 300} : Point{150, 300};
        ASSERT_LT(std::hypot(secondAt.x - firstAt.x, secondAt.y - firstAt.y), Window::kDoubleTapDistance);
        const auto dropped = window->droppedTouchCount();
        ASSERT_TRUE(driver.tapAt(secondAt).ok());
        EXPECT_EQ(window->droppedTouchCount() != dropped, c.dropped);
        if (!c.dropped) {
            const int acted = taps["first"] - 1 + taps["next"] + taps["beside"];
            EXPECT_EQ(acted, 1) << "the second tap acted nowhere";
        }
    }
}

// The driver's tap fails when the window drops it, so no test reads a
// dropped tap as a tap that did nothing.
TEST_F(DoubleTap, TheDriverSaysWhenItsTapWasDropped) {
    changes().front().build(*this);
    Driver driver(window);
    ASSERT_TRUE(driver.tap("first").ok());
    const Status second = driver.tapAfter(Driver::kDoubleTapPace, "then");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, kDriverDropped);
    EXPECT_EQ(taps["then"], 0);
}

// A screen moving in takes no new touch, not even far from the last tap, and
// the first tap as the screen stands acts: no hold follows.
TEST_F(DoubleTap, AScreenMovingInTakesNoTouchAndNoHoldFollows) {
    auto navigation = std::make_shared<NavigationController>();
    auto first = std::make_shared<ViewController>();
    auto next = std::make_shared<ViewController>();
    next->view()->addSubview(button("then", {}, Rect(20, 400, 120, 44)));
    std::weak_ptr<NavigationController> weak = navigation;
    first->view()->addSubview(button("row", [weak, next] {
        if (auto nav = weak.lock()) nav->pushViewController(next, true);
    }));
    navigation->setViewControllers({first});
    window->setRootViewController(navigation);
    Driver driver(window);
    driver.settle();
    ASSERT_TRUE(driver.tap("row").ok());
    ASSERT_EQ(taps["row"], 1);

    auto then = driver.findByText("then");
    ASSERT_TRUE(then);
    advance(0.5 * ControllerTransition::timeUntilIdle());
    ASSERT_GT(ControllerTransition::timeUntilIdle(), 0);
    const Result<Point> at = driver.touchPoint(*then);
    ASSERT_TRUE(at.ok());
    ASSERT_TRUE(driver.tapAt(*at).ok());
    EXPECT_EQ(taps["then"], 0) << "a touch while the screen moved in";

    advance(ControllerTransition::timeUntilIdle());
    ASSERT_EQ(ControllerTransition::timeUntilIdle(), 0);
    ASSERT_TRUE(driver.canTakeFinger(*then).ok());
    ASSERT_TRUE(driver.tapNow(*then).ok());
    EXPECT_EQ(taps["then"], 1) << "the first tap once the screen stood";
}

// The card of a pop-up keeps its touches: its title and blank band close
// nothing; a touch beside the card does.
TEST_F(DoubleTap, ATouchOnAPopupsCardClosesNothingAndOneBesideItCloses) {
    auto container = PopupContainer::shared();
    container->setShowCloseButton(false);
    container->setTapOutsideToDismiss(true);
    auto card = std::make_shared<View>(Rect(0, 0, 260, 200));
    card->setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>(Rect(12, 10, 180, 26));
    title->setText("分享理由");
    card->addSubview(title);
    container->showWithContentView(card, true);
    Driver driver(window);
    driver.settle();
    ASSERT_TRUE(driver.tap("分享理由").ok());
    const Rect band = card->convertRectTo(card->bounds(), nullptr);
    ASSERT_TRUE(driver.tapAt({band.midX(), band.maxY() - 10}).ok());
    driver.settle();
    EXPECT_TRUE(container->isShowing()) << "a touch on the card closed the pop-up";
    ASSERT_TRUE(driver.tapAt({10, 10}).ok());
    driver.settle();
    EXPECT_FALSE(container->isShowing());
}


// A list whose choice reloads it: its rows are built anew (no cell kept), and
// the choice changes what the list holds as each case says. Its rows read
// as words, as pictures alone (a photo strip), or all with the same words
// and a picture each, or all alike but named by the data source. The member
// chooses a row, then the row below 0.2 s later, the two touches 20 points
// apart across the rows' shared edge; or the same row again 0.15 s later at
// the same point, off centre. A row showing the item it showed takes the
// second tap; another item come under the second touch drops it.
enum class RowLook { Words, Pictures, SameWords, SameLookNamed };

class ReloadingList : public TableViewDataSource, public TableViewDelegate {
  public:
    explicit ReloadingList(RowLook look) : look_(look) {}
    // Each row's item, the colour of its picture from it.
    std::vector<int> rows{0, 1, 2, 3};
    std::optional<long> marked;
    std::vector<long> chosen;
    std::function<void(ReloadingList&, long)> onChoice;

    long numberOfRows(TableView&, long) override { return static_cast<long>(rows.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
        static const char* const kWords[] = {"文三路90号", "解放北路988号", "东长安街1号", "人民南路一段86号",
                                             "杭州", "宁波", "温州", "绍兴"};
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        const int item = rows[static_cast<std::size_t>(ip.row)];
        if (look_ == RowLook::Words) cell->textLabel()->setText(kWords[item % 8]);
        if (look_ == RowLook::SameWords || look_ == RowLook::SameLookNamed) cell->textLabel()->setText("删除");
        if (look_ == RowLook::Pictures || look_ == RowLook::SameWords)
            cell->imageView()->setImage(
                Image::withColor(Color::rgb(40 * item % 256, 255 - 30 * item % 256, 90), {40, 40}));
        cell->setAccessoryType(marked == ip.row ? TableViewCellAccessoryType::Checkmark
                                                : TableViewCellAccessoryType::None);
        return cell;
    }
    std::string itemForRow(TableView&, const IndexPath& ip) override {
        if (look_ != RowLook::SameLookNamed) return {};
        return "item " + std::to_string(rows[static_cast<std::size_t>(ip.row)]);
    }
    double heightForRow(TableView&, const IndexPath&) override { return 60; }
    void didSelectRow(TableView& table, const IndexPath& ip) override {
        chosen.push_back(ip.row);
        if (onChoice) onChoice(*this, ip.row);
        table.reloadData();
    }

  private:
    RowLook look_;
};

TEST_F(DoubleTap, AListReloadedInPlaceTakesTheNextRowAndAChangedOneDropsIt) {
    struct Choice {
        const char* name;
        std::function<void(ReloadingList&, long)> onChoice;
        bool neighbourDropped;
        bool sameRowDropped;
    };
    const Choice choices[] = {
        {"the choice reloads the list as it was", [](ReloadingList&, long) {}, false, false},
        // The mark is new on the chosen row only: its neighbour shows what it showed.
        {"the choice marks its row", [](ReloadingList& list, long row) { list.marked = row; }, false, true},
        {"the choice removes its row",
         [](ReloadingList& list, long row) { list.rows.erase(list.rows.begin() + row); }, true, true},
        {"the choice shows other rows", [](ReloadingList& list, long) { list.rows = {4, 5, 6, 7}; }, true, true},
    };
    const std::pair<const char*, RowLook> looks[] = {{"rows of words", RowLook::Words},
                                                     {"rows of pictures alone", RowLook::Pictures},
                                                     {"rows of the same words", RowLook::SameWords},
                                                     {"rows alike, named by the list", RowLook::SameLookNamed}};
    for (const auto& [lookName, look] : looks) {
        for (const Choice& c : choices) {
            for (const bool sameRow : {false, true}) {
                SCOPED_TRACE(std::string(lookName) + ", " + c.name + (sameRow ? ", the same row again" : ", the next row"));
                fresh();
                ReloadingList source(look);
                source.onChoice = c.onChoice;
                auto table = std::make_shared<TableView>(Rect(0, 100, 320, 400), TableViewStyle::Plain);
                table->setDataSource(&source);
                table->setDelegate(&source);
                window->addSubview(table);
                Driver driver(window);
                driver.settle();
                // Row 0 spans 100-160 in the window, row 1 160-220.
                const Point first{160, 150};
                const Point second = sameRow ? first : Point{160, 170};
                ASSERT_TRUE(driver.tapAt(first).ok());
                ASSERT_EQ(source.chosen, std::vector<long>{0});
                driver.waitSinceLastTap(sameRow ? 0.15 : 0.2);
                const auto dropped = window->droppedTouchCount();
                (void)driver.tapAt(second);
                const bool wantDropped = sameRow ? c.sameRowDropped : c.neighbourDropped;
                EXPECT_EQ(window->droppedTouchCount() != dropped, wantDropped);
                EXPECT_EQ(source.chosen, wantDropped ? std::vector<long>{0} : (std::vector<long>{0, sameRow ? 0 : 1}));
                table->setDataSource(nullptr);
                table->setDelegate(nullptr);
            }
        }
    }
}

}  // namespace
}  // namespace kv
