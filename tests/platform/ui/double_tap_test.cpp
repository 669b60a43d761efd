// The second tap of a double tap, within its time and distance, is dropped
// when the thing under its point is not the one that stood there as the first
// came down (another item slid in, something came over it or went from over
// it, it moved, another screen), or when it is the very thing the first hit:
// a double tap acts once. A thing is its item, its control and its place,
// never what it draws. Every other tap acts: a member's next tap 0.4 s after
// the last, a neighbouring row whose mark moved, a row's next control after
// the first redrew the row, the keys and a stepper on every tap. A screen
// moving in takes no touch until it stands and none is held after. A touch
// on a pop-up's own card closes nothing.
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
#include "ui/ControllerTransition.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/KeyboardView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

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
            SCOPED_TRACE(std::string(c.name) +
                         (oneTurn ? ", two taps in one turn" : ", two taps 0.15 s apart"));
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
        double after;  // seconds after the first tap lifted
        double aside;  // points from where it landed
        bool dropped;
    };
    const Case cases[] = {
        {0.29, 0, true},
        {0.31, 0, false},
        {0.15, 29, true},
        {0.15, 31, false},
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

// A double tap at one point acts once on a control, a field or a view with a
// tap; on the keys, a stepper's control and a view whose gesture asks for two
// taps it acts twice. The member's next tap at his pace acts again.
TEST_F(DoubleTap, ADoubleTapActsOnceButWhereEveryTapCounts) {
    auto once = button("once", {}, Rect(20, 40, 120, 44));
    window->addSubview(once);
    auto stepper = button("plus", {}, Rect(180, 40, 44, 44));
    stepper->setEveryTapCounts(true);
    window->addSubview(stepper);
    auto zoom = std::make_shared<View>(Rect(20, 400, 280, 120));
    int zooms = 0;
    auto twoTaps = std::make_shared<TapGestureRecognizer>([&zooms](GestureRecognizer&) { ++zooms; });
    twoTaps->setNumberOfTapsRequired(2);
    zoom->addGestureRecognizer(twoTaps);
    window->addSubview(zoom);
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 40));
    window->addSubview(field);
    Driver driver(window);
    driver.settle();

    ASSERT_TRUE(driver.tap("once").ok());
    EXPECT_FALSE(driver.tapAfter(Driver::kDoubleTapPace, "once").ok());
    EXPECT_EQ(taps["once"], 1) << "a double tap acted twice";
    ASSERT_TRUE(driver.tapAfter(Driver::kMemberPace, "once").ok());
    EXPECT_EQ(taps["once"], 2) << "the member's next tap";

    ASSERT_TRUE(driver.tap("plus").ok());
    ASSERT_TRUE(driver.tapAfter(Driver::kDoubleTapPace, "plus").ok());
    EXPECT_EQ(taps["plus"], 2) << "a stepper counts every tap";

    ASSERT_TRUE(driver.tapAt({160, 460}).ok());
    ASSERT_TRUE(driver.tapAt({164, 462}).ok());
    driver.settle();
    EXPECT_EQ(zooms, 1) << "the view asking for two taps got them";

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
// (within the double tap's distance), or the first again 18 points beside
// its first point: the second is dropped when the thing under its point is
// not what stood there as the first came down, or is the very control the
// first hit; whatever became of the first, and whatever either shows now.
TEST_F(DoubleTap, TheSecondTapActsWhereWhatStoodUnderItStillStands) {
    const Rect left{100, 278, 40, 44}, right{143, 278, 40, 44};
    const Point firstAt{130, 300};
    struct Case {
        const char* name;
        // What the first control does when tapped.
        std::function<void(DoubleTap&, Button& first, Button& next)> then;
        bool sameControl;  // the second lands on the first control, else on its neighbour
        bool dropped;
    };
    const auto cover = [](const Rect& over) {
        return [over](DoubleTap& t, Button&, Button&) {
            auto view = std::make_shared<View>(over);
            view->setBackgroundColor(Color::white());
            t.window->addSubview(view);
        };
    };
    const Case cases[] = {
        {"nothing changes, the neighbour", {}, false, false},
        {"nothing changes, the same control", {}, true, true},
        {"a view comes over the first point", cover(Rect(90, 270, 45, 60)), false, false},
        {"the first control moves",
         [](DoubleTap&, Button& first, Button&) { first.setFrame(first.frame().offsetBy(0, 60)); }, false,
         false},
        {"the first control goes", [](DoubleTap&, Button& first, Button&) { first.removeFromSuperview(); },
         false, false},
        {"the first control's title changes, the same control",
         [](DoubleTap&, Button& first, Button&) { first.setTitle("已选"); }, true, true},
        {"a control comes over the neighbour, where the second lands",
         [](DoubleTap& t, Button&, Button&) {
             t.window->addSubview(t.button("beside", {}, Rect(143, 278, 40, 44)));
         },
         false, true},
        {"a view comes over the second point", cover(Rect(140, 270, 60, 60)), false, true},
        {"the small control over the second point goes (a field's clear button)",
         [](DoubleTap& t, Button&, Button&) {
             for (const auto& v : std::vector<std::shared_ptr<View>>(t.window->subviews()))
                 if (auto* small = dynamic_cast<Button*>(v.get()); small && small->currentTitle() == "small")
                     small->removeFromSuperview();
         },
         false, true},
        {"the neighbour moves, still under the second point",
         [](DoubleTap&, Button&, Button& next) { next.setFrame(next.frame().offsetBy(4, 0)); }, false, true},
        {"the neighbour built anew where it stood",
         [](DoubleTap& t, Button&, Button& next) {
             next.removeFromSuperview();
             auto again = t.button("next", {}, Rect(143, 278, 40, 44));
             again->setItem("photo 7");
             t.window->addSubview(again);
         },
         false, false},
        {"the neighbour's title set to the value chosen",
         [](DoubleTap&, Button&, Button& next) { next.setTitle("浙江杭州西湖区"); }, false, false},
        {"the neighbour lit (its state changed)",
         [](DoubleTap&, Button&, Button& next) { next.setSelected(true); }, false, false},
        {"the neighbour built anew where it stood for another item",
         [](DoubleTap& t, Button&, Button& next) {
             next.removeFromSuperview();
             auto other = t.button("next", {}, Rect(143, 278, 40, 44));
             other->setItem("photo 8");
             t.window->addSubview(other);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::weak_ptr<Button> weakFirst, weakNext;
        auto first = button(
            "first",
            [this, &c, &weakFirst, &weakNext] {
                auto f = weakFirst.lock();
                auto n = weakNext.lock();
                if (f && n && c.then) c.then(*this, *f, *n);
            },
            left);
        weakFirst = first;
        window->addSubview(first);
        auto next = button("next", {}, right);
        next->setItem("photo 7");
        weakNext = next;
        window->addSubview(next);
        // A small control lying over the neighbour where the second lands.
        if (std::string_view(c.name).find("small control") != std::string_view::npos)
            window->addSubview(button("small", {}, Rect(146, 290, 16, 16)));
        Driver driver(window);
        driver.settle();
        ASSERT_TRUE(driver.tapAt(firstAt).ok());
        ASSERT_EQ(taps["first"], 1);
        driver.waitSinceLastTap(Driver::kDoubleTapPace);
        const Point secondAt = c.sameControl ? Point{112, 300} : Point{150, 300};
        ASSERT_LT(std::hypot(secondAt.x - firstAt.x, secondAt.y - firstAt.y), Window::kDoubleTapDistance);
        const auto dropped = window->droppedTouchCount();
        (void)driver.tapAt(secondAt);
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
// the choice changes what the list holds as each case says. Each row names
// its item; the rows read as words, as pictures alone (a photo strip), or all
// with the same words and a picture each, or all alike. The member chooses a
// row, then the row below 0.2 s later, the two touches 20 points apart
// across the rows' shared edge; or the same row again 0.15 s later at the
// same point, off centre. The neighbour takes its tap while it holds its
// item, whatever it shows now (its mark gone to the row chosen); another
// item come under the second touch drops it; the same row again is a double
// tap, which acts once.
enum class RowLook { Words, Pictures, SameWords, Alike };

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
                                             "杭州",       "宁波",          "温州",        "绍兴"};
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        const int item = rows[static_cast<std::size_t>(ip.row)];
        if (look_ == RowLook::Words) cell->textLabel()->setText(kWords[item % 8]);
        if (look_ == RowLook::SameWords || look_ == RowLook::Alike) cell->textLabel()->setText("删除");
        if (look_ == RowLook::Pictures || look_ == RowLook::SameWords)
            cell->imageView()->setImage(
                Image::withColor(Color::rgb(40 * item % 256, 255 - 30 * item % 256, 90), {40, 40}));
        cell->setAccessoryType(marked == ip.row ? TableViewCellAccessoryType::Checkmark
                                                : TableViewCellAccessoryType::None);
        return cell;
    }
    std::string itemForRow(TableView&, const IndexPath& ip) override {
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
        std::optional<long> markedBefore;
        std::function<void(ReloadingList&, long)> onChoice;
        bool neighbourDropped;
    };
    const Choice choices[] = {
        {"the choice reloads the list as it was", {}, [](ReloadingList&, long) {}, false},
        {"the choice marks its row", {}, [](ReloadingList& list, long row) { list.marked = row; }, false},
        // The neighbour loses its mark to the row chosen: still its item.
        {"the choice takes the mark from the neighbour", 1,
         [](ReloadingList& list, long row) { list.marked = row; }, false},
        {"the choice removes its row",
         {},
         [](ReloadingList& list, long row) { list.rows.erase(list.rows.begin() + row); },
         true},
        {"the choice shows other rows",
         {},
         [](ReloadingList& list, long) {
             list.rows = {4, 5, 6, 7};
         },
         true},
    };
    const std::pair<const char*, RowLook> looks[] = {{"rows of words", RowLook::Words},
                                                     {"rows of pictures alone", RowLook::Pictures},
                                                     {"rows of the same words", RowLook::SameWords},
                                                     {"rows alike", RowLook::Alike}};
    for (const auto& [lookName, look] : looks) {
        for (const Choice& c : choices) {
            for (const bool sameRow : {false, true}) {
                SCOPED_TRACE(std::string(lookName) + ", " + c.name +
                             (sameRow ? ", the same row again" : ", the next row"));
                fresh();
                ReloadingList source(look);
                source.onChoice = c.onChoice;
                source.marked = c.markedBefore;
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
                const bool wantDropped = sameRow || c.neighbourDropped;
                EXPECT_EQ(window->droppedTouchCount() != dropped, wantDropped);
                EXPECT_EQ(source.chosen, wantDropped ? std::vector<long>{0} : (std::vector<long>{0, 1}));
                table->setDataSource(nullptr);
                table->setDelegate(nullptr);
            }
        }
    }
}

// A post's row with 赞 and 评论, as the feeds draw them: 赞 redraws the row
// with the count risen and the member's face added, the row built anew. 评论
// 0.2 s after 赞, 20 points beside it, opens the comment; the row itself
// tapped 0.2 s after 赞 opens the post; 赞 twice 0.15 s apart praises once.
class PostRows : public TableViewDataSource, public TableViewDelegate {
  public:
    int praises = 0;
    std::vector<std::string> log;
    long numberOfRows(TableView&, long) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "post");
        cell->textLabel()->setText("宝宝绘本二十本");
        if (ip.row == 0 && praises > 0) {
            auto face = std::make_shared<ImageView>(Rect(10, 70, 24, 24));
            face->setImage(Image::withColor(Color::rgb(200, 120, 60), {24, 24}));
            cell->contentView()->addSubview(face);
        }
        TableView* list = &table;
        const auto add = [&](const std::string& title, Rect frame, std::function<void()> act) {
            auto b = std::make_shared<Button>(frame, ButtonType::Custom);
            b->setTitle(title);
            b->addTarget([act](Control&) { act(); }, ControlEvents::TouchUpInside);
            cell->contentView()->addSubview(b);
        };
        const long row = ip.row;
        add("赞 " + std::to_string(row == 0 ? praises : 0), Rect(200, 30, 40, 30), [this, list, row] {
            log.push_back("praise " + std::to_string(row));
            if (row == 0) ++praises;
            list->reloadData();
        });
        add("评论", Rect(250, 30, 50, 30), [this, row] { log.push_back("comment " + std::to_string(row)); });
        return cell;
    }
    std::string itemForRow(TableView&, const IndexPath& ip) override {
        return "post " + std::to_string(5100 + ip.row);
    }
    double heightForRow(TableView&, const IndexPath& ip) override {
        return ip.row == 0 && praises > 0 ? 100 : 80;
    }
    void didSelectRow(TableView&, const IndexPath& ip) override {
        log.push_back("open " + std::to_string(ip.row));
    }
};

TEST_F(DoubleTap, ARowsNextControlTakesItsTapAfterTheFirstRedrewTheRow) {
    struct Case {
        const char* name;
        Point second;
        double after;
        std::vector<std::string> want;
    };
    // The row spans 100-180 in the window; 赞 at x 200-240, 评论 250-300, y 130-160.
    const Case cases[] = {
        {"评论 after 赞", {252, 146}, 0.2, {"praise 0", "comment 0"}},
        {"the row after 赞", {236, 166}, 0.2, {"praise 0", "open 0"}},
        {"赞 again", {226, 150}, 0.15, {"praise 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        PostRows source;
        auto table = std::make_shared<TableView>(Rect(0, 100, 320, 400), TableViewStyle::Plain);
        table->setDataSource(&source);
        table->setDelegate(&source);
        window->addSubview(table);
        Driver driver(window);
        driver.settle();
        const Point first{232, 144};
        ASSERT_TRUE(driver.tapAt(first).ok());
        driver.settle();
        driver.waitSinceLastTap(c.after);
        ASSERT_LT(std::hypot(c.second.x - first.x, c.second.y - first.y), Window::kDoubleTapDistance);
        (void)driver.tapAt(c.second);
        driver.settle();
        EXPECT_EQ(source.log, c.want);
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

// A strip of photos that is no list: each photo's view names the photo's own
// id, as the forms do, and its delete is that photo's. A double tap on a
// delete deletes that photo alone, whether the strip builds its views anew
// (the next photo's delete comes where the first stood) or keeps them and
// shows the next photo in them, and with the same picture twice. The
// member's next tap deletes the next.
TEST_F(DoubleTap, APhotoStripsDeleteDoubleTappedDeletesOnePhoto) {
    for (const bool keepsViews : {false, true}) {
        for (const bool samePicture : {false, true}) {
            SCOPED_TRACE(std::string(keepsViews ? "views kept" : "views built anew") +
                         (samePicture ? ", the same picture twice" : ", two pictures"));
            fresh();
            struct Photo {
                std::string id;
                int colour;
            };
            std::vector<Photo> photos{{"p1", 1}, {"p2", samePicture ? 1 : 2}, {"p3", 3}};
            auto strip = std::make_shared<View>(Rect(0, 300, 320, 80));
            window->addSubview(strip);
            std::vector<std::shared_ptr<ImageView>> cells;
            std::function<void()> build = [&] {
                if (!keepsViews) {
                    for (const auto& c : cells) c->removeFromSuperview();
                    cells.clear();
                }
                while (cells.size() > photos.size()) {
                    cells.back()->removeFromSuperview();
                    cells.pop_back();
                }
                for (std::size_t i = 0; i < photos.size(); ++i) {
                    if (i == cells.size()) {
                        auto cell =
                            std::make_shared<ImageView>(Rect(10 + 75.0 * static_cast<double>(i), 5, 70, 70));
                        cell->setUserInteractionEnabled(true);
                        auto remove = std::make_shared<Button>(Rect(46, 0, 24, 24), ButtonType::Custom);
                        remove->setTitle("×");
                        std::weak_ptr<ImageView> weak = cell;
                        remove->addTarget(
                            [&photos, &build, weak](Control&) {
                                const auto c = weak.lock();
                                if (!c) return;
                                std::erase_if(photos, [&](const Photo& p) { return p.id == c->item(); });
                                build();
                            },
                            ControlEvents::TouchUpInside);
                        cell->addSubview(remove);
                        strip->addSubview(cell);
                        cells.push_back(cell);
                    }
                    cells[i]->setItem(photos[i].id);
                    cells[i]->setImage(
                        Image::withColor(Color::rgb(60 * photos[i].colour % 256, 90, 140), {70, 70}));
                }
            };
            build();
            Driver driver(window);
            driver.settle();
            const Point remove{10 + 46 + 14, 300 + 5 + 10};
            ASSERT_TRUE(driver.tapAt(remove).ok());
            driver.waitSinceLastTap(Driver::kDoubleTapPace);
            (void)driver.tapAt(remove);
            ASSERT_EQ(photos.size(), 2u) << "a double tap deleted two photos";
            EXPECT_EQ(photos.front().id, "p2");
            driver.waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(driver.tapAt(remove).ok());
            EXPECT_EQ(photos.size(), 1u) << "the member's next tap";
            strip->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace kv
