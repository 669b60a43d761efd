/*
 * Exercises a table controller through a three-row subclass, then two hooks on plain views. The
 * subclass is the table's data source, so layout and row counts go through its overrides. One test
 * selects a row and runs an appearance transition; another lets the controller die while its table
 * lives on. Each test builds its own objects, with no shared fixture.
 */
#include <gtest/gtest.h>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Label.h"
#include "ui/TableViewController.h"

namespace kv {
namespace {

class Rows final : public TableViewController {
  public:
    long numberOfRows(TableView&, long) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override {
        // The identifier must match the one given to new cells below, or none would be found for
        // reuse. The text is set on both paths because a reused cell may still show another row.
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("row " + std::to_string(path.row));
        return cell;
    }
};

TEST(TableViewController, FeedsItsTableAndClearsTheSelectionWhenItAppearsAgain) {
    auto screen = std::make_shared<Rows>();
    auto table = screen->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->dataSource(), screen.get());
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRows(0), 3);
    table->selectRow(IndexPath::forRow(1, 0), false, TableViewScrollPosition::None);
    ASSERT_TRUE(table->indexPathForSelectedRow().has_value());
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

TEST(TableViewController, ATableThatOutlivesItsControllerStopsAskingIt) {
    std::shared_ptr<TableView> table;
    {
        // The block drops the test's only reference to the controller, while the outer pointer
        // keeps the table alive.
        auto screen = std::make_shared<Rows>();
        table = screen->tableView();
    }
    EXPECT_EQ(table->dataSource(), nullptr);
    EXPECT_EQ(table->delegate(), nullptr);
    table->reloadData();  // must not reach the dead controller
}

TEST(ViewHooks, CentreObserverHearsSetCenterAndSetFrame) {
    auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
    std::vector<Point> olds;
    view->onCenterChanged = [&](View&, Point old) { olds.push_back(old); };
    view->setCenter(Point{60, 25});
    // The centre is now 20 + 100 / 2 = 70, so the observer gets the old 60.
    view->setFrame(Rect(20, 0, 100, 50));
    view->setCenter(Point{70, 25});  // unchanged: no call
    ASSERT_EQ(olds.size(), 2u);
    EXPECT_EQ(olds[0], (Point{50, 25}));
    EXPECT_EQ(olds[1], (Point{60, 25}));
}

TEST(ViewHooks, ControlsCarryAttachedValues) {
    auto control = std::make_shared<Control>();
    control->attachedValues().set("row", 7);
    EXPECT_EQ(control->attachedValues()["row"].intValue(), 7);
}

}  // namespace
}  // namespace kv
