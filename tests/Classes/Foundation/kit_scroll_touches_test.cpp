// Scroll views pass their touches to the screen behind them before handling
// them, table views included: a tap beside a list's rows closes the keyboard
// of the screen's field, and a tap on a row still selects it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "foundation/RunLoop.h"
#include "ui/CollectionView.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv {
namespace {

// A screen with a field on top and a three-row list (or a three-tile grid)
// under it that, like the app's forms, ends editing when a touch reaches it.
class FormWithList : public ViewController,
                     public TableViewDataSource,
                     public TableViewDelegate,
                     public CollectionViewDataSource,
                     public CollectionViewDelegate {
  public:
    // The flag settles which scroll view viewDidLoad builds, so one of table and grid stays null
    // for the life of the object.
    explicit FormWithList(bool asGrid = false) : asGrid_(asGrid) {}
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        // The field spans y 80 to 110 and the list starts at 120, so a tap on one never lands on
        // the other.
        field = std::make_shared<TextField>(Rect{10, 80, 300, 30});
        view()->addSubview(field);
        if (asGrid_) {
            CollectionViewFlowLayout layout;
            layout.itemSize = Size{100, 44};
            grid = std::make_shared<CollectionView>(Rect{0, 120, 320, 400}, layout);
            // The label is added once, when a cell is made, and carries tag 1 so that cellForItem
            // can find it again on a reused cell instead of stacking a new label on the old one.
            grid->registerCell("Tile", [](const std::string& id) {
                auto cell = std::make_shared<CollectionViewCell>(id);
                auto label = std::make_shared<Label>(Rect{0, 0, 100, 44});
                label->setTag(1);
                cell->contentView()->addSubview(label);
                return cell;
            });
            grid->setDataSource(this);
            grid->setDelegate(this);
            view()->addSubview(grid);
            return;
        }
        table = std::make_shared<TableView>(Rect{0, 120, 320, 400}, TableViewStyle::Plain);
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }
    // The grid was handed this object as its data source and delegate. The view tree may hold the
    // grid too, so both are cleared here, before the object they point to is gone.
    ~FormWithList() override {
        if (!grid) return;
        grid->setDataSource(nullptr);
        grid->setDelegate(nullptr);
    }
    long numberOfItems(CollectionView&, long) override { return 3; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
        auto cell = view.dequeueReusableCell("Tile", ip);
        if (auto label = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(1)))
            label->setText("格 " + std::to_string(ip.row));
        return cell;
    }
    void didSelectItem(CollectionView&, const IndexPath& ip) override { selected.push_back(ip.row); }
    // Reached only when the scroll view passes its touch on. The count proves the arrival, and
    // endEditing on the whole view makes the field give up first responder.
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override {
        ++touchesSeen;
        view()->endEditing(true);
        ViewController::touchesEnded(touches, event);
    }
    long numberOfRows(TableView&, long) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("行 " + std::to_string(ip.row));
        return cell;
    }
    void didSelectRow(TableView&, const IndexPath& ip) override { selected.push_back(ip.row); }

    std::shared_ptr<TextField> field;
    std::shared_ptr<TableView> table;
    std::shared_ptr<CollectionView> grid;
    int touchesSeen = 0;
    // Row numbers in the order they were selected, filled by both the table and the grid callback
    // so that the tests need not know which one is shown.
    std::vector<long> selected;

  private:
    bool asGrid_;
};

class ScrollTouches : public ::testing::TestWithParam<bool> {
  protected:
    // The manual clock is set before the window and screen exist. The field is null until
    // viewDidLoad has run, so the tests may use it only after this.
    void SetUp() override {
        RunLoop::main().useManualClock();
        window = std::make_shared<Window>(Screen::bounds());
        screen = std::make_shared<FormWithList>(GetParam());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void TearDown() override {
        driver.reset();
        window->setRootViewController(nullptr);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<FormWithList> screen;
    std::unique_ptr<Driver> driver;
};

// The tap lands at y 120 + 132 + 40 = 292, inside the list's 120 to 520. Three 44-point rows would
// end at 252, and the grid's tiles, several to a line, end higher still.
TEST_P(ScrollTouches, ATapBesideTheRowsOfAListEndsTheScreensEditing) {
    ASSERT_TRUE(driver->tap(*screen->field).ok());
    ASSERT_TRUE(screen->field->isFirstResponder());
    // Below the three rows, inside the list, above the keyboard.
    ASSERT_TRUE(driver->tapAt({160, 120 + 3 * 44 + 40}).ok());
    driver->settle();
    // At least one touch is asked for, not an exact count; the tap on the field may have added its
    // own.
    EXPECT_GE(screen->touchesSeen, 1);
    EXPECT_FALSE(screen->field->isFirstResponder()) << "the keyboard stays up over a list";
    EXPECT_TRUE(screen->selected.empty());
}

// Rows count from zero, so the tap goes to the middle one. Comparing the whole vector also fails
// if the row is selected twice.
TEST_P(ScrollTouches, ATapOnARowIsSeenBehindAndStillSelectsTheRow) {
    ASSERT_TRUE(driver->tap(GetParam() ? "格 1" : "行 1").ok());
    driver->settle();
    EXPECT_GE(screen->touchesSeen, 1);
    EXPECT_EQ(screen->selected, std::vector<long>{1});
}

// Bool() runs each test with false, named List, and with true, named Grid.
INSTANTIATE_TEST_SUITE_P(ListAndGrid, ScrollTouches, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grid" : "List"; });

}  // namespace
}  // namespace kv
