// The input being typed in a list or a scrolling page stands above the keys:
// a lower row of a list shorter than the screen, a field low on a page, a text
// view the keys cover whole, and a row the return key moves the typing to. The
// room goes when the keys go, and a screen that lifts its own input on hearing
// of the keys is left where it put it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardView.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/TypingEnd.h"

namespace kv {
namespace {

constexpr long kRows = 6;
constexpr double kRowHeight = 60;

// A list of waybill rows, each with its field; shorter than the screen.
class FieldRows : public TableViewDataSource {
  public:
    long numberOfRows(TableView&, long) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCell("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
            auto field = std::make_shared<TextField>(Rect(20, 10, 280, 40));
            field->setKeyboardType(KeyboardType::NumberPad);
            cell->contentView()->addSubview(field);
        }
        fields[path.row] = std::dynamic_pointer_cast<TextField>(cell->contentView()->subviews().front());
        return cell;
    }
    std::shared_ptr<TextField> fields[kRows];
};

Rect inWindow(const View& view) {
    return view.convertRectTo(view.bounds(), nullptr);
}

double keysTop() {
    return Keyboard::shared()->frame().minY();
}

// The line being typed whole above the keys and below `top` (the list's or
// page's top edge), where the finger can see it.
::testing::AssertionResult standsInSight(const View& input, double top) {
    if (!Keyboard::shared()->isVisible()) return ::testing::AssertionFailure() << "no keys up";
    Rect line = inWindow(input);
    if (const auto* text = dynamic_cast<const TextView*>(&input))
        line = text->convertRectTo(text->caretRect(), nullptr);
    if (line.maxY() > keysTop() + 0.5 || line.minY() < top - 0.5)
        return ::testing::AssertionFailure() << "the line being typed at y " << line.minY() << "-" << line.maxY()
                                             << ", the keys from " << keysTop() << ", the top at " << top;
    return ::testing::AssertionSuccess();
}

class InputInSightTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        done = std::make_shared<Button>(Rect(220, 20, 80, 40));
        done->setTitle("完成", ControlState::Normal);
        done->addTarget([this](Control&) { endTyping(*done); }, ControlEvents::TouchUpInside);
        window->addSubview(done);
        driver = std::make_unique<Driver>(window);
    }
    void TearDown() override {
        driver.reset();
        WindowTest::TearDown();
    }
    void typeKeys(const std::string& keys) {
        for (char c : keys) {
            auto* pad = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
            ASSERT_NE(pad, nullptr);
            std::shared_ptr<View> key;
            for (const auto& k : pad->keys())
                if (k->currentTitle() == std::string(1, c) || (c == '\n' && k->currentTitle() == "return"))
                    key = k;
            ASSERT_TRUE(key) << "no key " << c;
            ASSERT_TRUE(driver->tap(*key).ok());
        }
        driver->settle();
    }
    std::shared_ptr<TableView> makeList(FieldRows& rows) {
        auto table = std::make_shared<TableView>(Rect(0, 64, 320, 504), TableViewStyle::Plain);
        table->setRowHeight(kRowHeight);
        table->setDataSource(&rows);
        window->addSubview(table);
        window->layoutIfNeeded();
        table->layoutIfNeeded();
        return table;
    }

    std::shared_ptr<Button> done;
    std::unique_ptr<Driver> driver;
};

TEST_F(InputInSightTest, TheInputTypedInAListOrAPageStandsAboveTheKeysAndTheRoomGoesWithThem) {
    struct Case {
        const char* name;
        // Builds the scroll view on the window; the input the finger taps.
        std::function<std::shared_ptr<View>(std::shared_ptr<ScrollView>&)> build;
        std::string keys;
    };
    FieldRows rows;
    const std::vector<Case> cases{
        {"the last row of a short list",
         [&](std::shared_ptr<ScrollView>& scroller) -> std::shared_ptr<View> {
             auto table = makeList(rows);
             scroller = table;
             return rows.fields[kRows - 1];
         },
         "368512794023"},
        {"a field low on a page that fills the screen",
         [&](std::shared_ptr<ScrollView>& scroller) -> std::shared_ptr<View> {
             scroller = std::make_shared<ScrollView>(Rect(0, 64, 320, 504));
             scroller->setContentSize({320, 504});
             auto field = std::make_shared<TextField>(Rect(20, 440, 280, 40));
             scroller->addSubview(field);
             window->addSubview(scroller);
             return field;
         },
         "hao"},
        {"a text view the keys cover whole, typed over several lines",
         [&](std::shared_ptr<ScrollView>& scroller) -> std::shared_ptr<View> {
             scroller = std::make_shared<ScrollView>(Rect(0, 64, 320, 504));
             scroller->setContentSize({320, 504});
             auto text = std::make_shared<TextView>(Rect(20, 380, 280, 110));
             scroller->addSubview(text);
             window->addSubview(scroller);
             return text;
         },
         "ni\nhao\nma\nhao\nde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<ScrollView> scroller;
        auto input = c.build(scroller);
        driver->settle();
        const Rect atRest = inWindow(*input);
        const EdgeInsets inset = scroller->contentInset();
        const Point offset = scroller->contentOffset();
        ASSERT_GT(atRest.maxY(), 568 - Keyboard::kHeight) << "the input lies where the keys come";

        ASSERT_TRUE(driver->tap(*input).ok());
        driver->settle();
        EXPECT_TRUE(standsInSight(*input, 64)) << "once the keys are up";
        typeKeys(c.keys);
        EXPECT_TRUE(standsInSight(*input, 64)) << "once typed";
        EXPECT_EQ(dynamic_cast<TextInput*>(input.get())->text(), c.keys);

        ASSERT_TRUE(driver->tap(*done).ok());
        driver->settle();
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        EXPECT_EQ(scroller->contentInset(), inset) << "the room went with the keys";
        EXPECT_EQ(scroller->contentOffset(), offset);
        EXPECT_EQ(inWindow(*input).minY(), atRest.minY());
        // The input takes the finger again where it rests.
        ASSERT_TRUE(driver->tap(*input).ok());
        EXPECT_TRUE(input->isFirstResponder());
        ASSERT_TRUE(driver->tap(*done).ok());
        driver->settle();
        scroller->removeFromSuperview();
    }
}

// The return key moves the typing from the first row to the last: the list
// brings the last row up; the first row's typing moved nothing.
TEST_F(InputInSightTest, TheRowTheTypingMovesToComesUpAboveTheKeys) {
    FieldRows rows;
    auto table = makeList(rows);
    driver->settle();
    auto first = rows.fields[0];
    auto last = rows.fields[kRows - 1];
    first->setKeyboardType(KeyboardType::Default);
    first->setReturnKeyType(ReturnKeyType::Next);
    returnMovesTo(*first, last);
    ASSERT_TRUE(driver->tap(*first).ok());
    driver->settle();
    EXPECT_EQ(table->contentOffset().y, 0) << "the first row stood above the keys";
    EXPECT_EQ(table->contentInset().bottom, 0);
    auto* pad = dynamic_cast<SystemKeyboardView*>(Keyboard::shared()->view().get());
    ASSERT_NE(pad, nullptr);
    std::shared_ptr<View> next;
    for (const auto& k : pad->keys())
        if (k->currentTitle() == "Next") next = k;
    ASSERT_TRUE(next);
    ASSERT_TRUE(driver->tap(*next).ok());
    driver->settle();
    ASSERT_TRUE(last->isFirstResponder());
    EXPECT_TRUE(standsInSight(*last, 64));
    typeKeys("12");
    EXPECT_EQ(last->text(), "12");
    EXPECT_TRUE(standsInSight(*last, 64));
}

// A screen that lifts its list itself as the keys come leaves nothing to do.
TEST_F(InputInSightTest, AListItsScreenLiftsOnHearingOfTheKeysIsLeftWhereItWasPut) {
    FieldRows rows;
    auto table = makeList(rows);
    driver->settle();
    ObserverSet screen;
    screen.observe(kKeyboardWillShowNotification, [&](const Notification&) {
        table->setFrame(Rect(0, 64 - 150, 320, 504));
    });
    screen.observe(kKeyboardWillHideNotification,
                   [&](const Notification&) { table->setFrame(Rect(0, 64, 320, 504)); });
    auto last = rows.fields[kRows - 1];
    ASSERT_TRUE(driver->tap(*last).ok());
    driver->settle();
    EXPECT_TRUE(standsInSight(*last, 0));
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(inWindow(*last).minY(), 64 - 150 + 5 * kRowHeight + 10);
}

}  // namespace
}  // namespace kv
