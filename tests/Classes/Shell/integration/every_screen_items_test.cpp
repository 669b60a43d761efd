// Every screen the app registers, opened by class name with the sample world
// as the every-screen walks open it, names the item each of its things
// stands for: the record, photo or choice its data holds, which is what a
// finger's second tap is told by.
//  - every list (a table, a grid, a quilt) names an item for each row it
//    shows, through its data source; two rows never name one item; a row
//    laid out again in place (the list reloaded) names the same item;
//  - every control of a strip that is no list (two or more things a finger
//    taps, side by side in one holder, showing pictures: the photos of a
//    comment panel or an evaluation form, a picture strip) names its item,
//    on itself or on a view holding it below the screen.
// The screens reached by a member's road are walked as well.
// Each screen prints what it found ("[ every screen items ]").
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "Foundation/ScreenRegistry.h"
#include "every_screen_outcomes.h"
#include "every_screen_support.h"
#include "every_screen_walk.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

// The item of each row a list shows, by index path, as its data source names it.
std::map<IndexPath, std::string> itemsShown(View& list) {
    std::map<IndexPath, std::string> items;
    if (auto* table = dynamic_cast<TableView*>(&list)) {
        for (const auto& cell : table->visibleCells())
            if (const auto at = table->indexPathForCell(*cell))
                items[*at] =
                    table->dataSource() ? table->dataSource()->itemForRow(*table, *at) : std::string();
    } else if (auto* grid = dynamic_cast<CollectionView*>(&list)) {
        for (const auto& cell : grid->visibleCells())
            if (const auto at = grid->indexPathForCell(*cell))
                items[*at] = grid->dataSource() ? grid->dataSource()->itemForItem(*grid, *at) : std::string();
    }
    return items;
}

std::string describe(const IndexPath& at) {
    return std::to_string(at.section) + "." + std::to_string(at.row);
}

class EveryScreenItems : public WalkedScreen, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryScreenItems, EveryListRowAndStripControlNamesItsItem) {
    const std::string& name = GetParam();
    showApp();
    noteTheAppsOwnViews();
    ASSERT_TRUE(isRoad(name) ? openByRoad(name) : openAfresh(name));
    Driver& driver = finger();
    std::size_t lists = 0, rows = 0, strips = 0, stripControls = 0;
    for (const auto& list : driver.findAll([](const View& v) {
             return dynamic_cast<const TableView*>(&v) || dynamic_cast<const CollectionView*>(&v);
         })) {
        const auto items = itemsShown(*list);
        if (items.empty()) continue;
        ++lists;
        rows += items.size();
        const Rect where = list->convertRectTo(list->bounds(), nullptr);
        const std::string what = name + "'s " + list->className() + " at " +
                                 std::to_string(int(where.minX())) + "," + std::to_string(int(where.minY()));
        std::vector<std::string> unnamed;
        std::map<std::string, std::vector<std::string>> byItem;
        for (const auto& [at, item] : items) {
            if (item.empty()) {
                unnamed.push_back(describe(at));
            } else {
                byItem[item].push_back(describe(at));
            }
        }
        if (!unnamed.empty()) {
            std::string all;
            for (const auto& r : unnamed) all += " " + r;
            ADD_FAILURE() << what << " names no item for " << unnamed.size() << " of " << items.size()
                          << " rows shown:" << all;
        }
        for (const auto& [item, at] : byItem)
            if (at.size() > 1) {
                std::string all;
                for (const auto& r : at) all += " " + r;
                ADD_FAILURE() << what << " names one item \"" << item << "\" for the rows" << all;
            }
        // Laid out again in place: each row the same item.
        if (auto* table = dynamic_cast<TableView*>(list.get())) {
            table->reloadData();
        } else if (auto* grid = dynamic_cast<CollectionView*>(list.get())) {
            grid->reloadData();
        }
        list->layoutIfNeeded();
        const auto again = itemsShown(*list);
        for (const auto& [at, item] : items)
            if (const auto it = again.find(at); it != again.end() && it->second != item)
                ADD_FAILURE() << what << " row " << describe(at) << " names \"" << item << "\", then \""
                              << it->second << "\" once the list is reloaded in place";
    }
    // Strips that are no lists: the holders of two or more tappable things
    // showing pictures, outside every row; as the screen opens, and with
    // photos put in where a tap leads to the picker.
    const auto checkStrips = [&](const std::string& how) {
        View* screenView = screen_ ? screen_->view().get() : nullptr;
        // The finger of the world now standing: the photo road opens a fresh one.
        for (const auto& [holder, controls] : stripsAmong(tappables(finger()))) {
            ++strips;
            stripControls += controls.size();
            for (const Tappable& t : controls) {
                bool named = false;
                for (const View* v = t.view.get(); v && v != screenView && !v->isWindow(); v = v->superview())
                    if (!v->item().empty()) named = true;
                EXPECT_TRUE(named) << name << " " << how << ": a strip in " << holder->className() << ": "
                                   << ::testing::PrintToString(t) << " names no item";
            }
        }
    };
    checkStrips("as opened");
    std::string road = "none";
    if (isRoad(name)) {
        road = "none (reached by its road)";
    } else if (const auto aim = photoRoad(name)) {
        road = aim->name;
        if (openWithPhotos(name, *aim)) {
            checkStrips("with photos put in through " + aim->name);
        } else {
            road += " (the photos could not be put in)";
        }
    }
    std::cout << "[ every screen items ] " << name << ": " << lists << " lists, " << rows << " rows, "
              << strips << " strips (" << stripControls << " controls), photo road: " << road << "\n";
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryScreenItems, ::testing::ValuesIn(everyScreen()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kv::test
