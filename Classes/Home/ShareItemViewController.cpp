/*
 * Lets the member choose and order the home columns, shown as two grids of tiles three to a row,
 * with the chosen ones above a hint label and the others below. addItems builds the tiles from
 * upArray and downArray; from then on upButtons and downButtons hold the order, and a tile's
 * location says which grid it belongs to, 0 for upper and 1 for lower. A tap moves a tile to the
 * other grid, and a tile held over another in its own grid trades places with it. The lower grid
 * hangs from lineY, which must be worked out again whenever the upper count changes. The back
 * button saves both lists and reports them to the delegate.
 */
#include "Home/ShareItemViewController.h"

#include <algorithm>
#include <cmath>

#include "Home/HomeColumns.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kv {
namespace {

using Tiles = std::vector<std::shared_ptr<CUIDragButton>>;

// Compares addresses, not titles, so two tiles with the same title stay distinct. Returns end()
// when the tile is not in the list.
Tiles::iterator find(Tiles& tiles, const CUIDragButton& tile) {
    return std::find_if(tiles.begin(), tiles.end(), [&tile](const auto& t) { return t.get() == &tile; });
}

// Half of the 72 by 40 tile size used by upperPlace and lowerPlace; change them together.
Point centreOf(const Rect& place) { return Point{place.origin.x + 36, place.origin.y + 20}; }

}  // namespace

// One to three tiles give 162, and each further row adds 41: four tiles make two rows and 203. The
// division is done in floating point because whole-number division would drop a part-filled row.
double ShareItemViewController::downLineY(std::size_t upperCount) {
    const double rows = std::ceil(static_cast<double>(upperCount) / 3);
    return 162 + 41 * (rows - 1);
}

// Steps of 73 and 41 leave one point between tiles. Index 4 is column 1, row 1, so its tile starts
// at x 95.5, y 82.
Rect ShareItemViewController::upperPlace(std::size_t index) {
    return Rect{73.0 * static_cast<double>(index % 3) + 22.5, 41.0 * static_cast<double>(index / 3) + 41, 72, 40};
}

// The upper grid's pattern moved down by the line: with line at 162 the first lower row starts at
// y 203.
Rect ShareItemViewController::lowerPlace(std::size_t index, double line) {
    return Rect{73.0 * static_cast<double>(index % 3) + 22.5, line + 41.0 * static_cast<double>(index / 3) + 41, 72, 40};
}

void ShareItemViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const Rect bounds = view()->bounds();
    auto title = std::make_shared<Label>(Rect{0, 0, bounds.size.width, 44});
    title->setText("更换栏目");
    title->setFont(Font::system(15));
    title->setTextAlignment(TextAlignment::Center);
    view()->addSubview(title);
    view()->setBackgroundColor(Color::white());
    auto back = std::make_shared<Button>(Rect{280, bounds.size.height - 35, 40, 35});
    back->setBackgroundImage(Image::named("img_order_back.png"));
    back->setImage(Image::named("img_order_back_select.png"), ControlState::Highlighted);
    back->setAccessibilityLabel("返回");
    // Its own action below the categories: never taken for one of them.
    back->setItem("action:back");
    // Keeps the button at the bottom edge when the view's height changes.
    back->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    std::weak_ptr<ViewController> weak = shared_from_this();
    back->addTarget([weak](auto&&...) {
        if (auto editor = std::dynamic_pointer_cast<ShareItemViewController>(weak.lock())) editor->cancelButtonPress();
    }, ControlEvents::TouchUpInside);
    view()->addSubview(back);
}

void ShareItemViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Built once; a second appearance keeps the member's edits on screen.
    if (upButtons.empty() && downButtons.empty()) addItems();
}

std::shared_ptr<CUIDragButton> ShareItemViewController::makeTile(const Value& entry, const Rect& frame, bool fixed) {
    auto tile = CUIDragButton::initWithFrame(frame, Image::named("img_order_background.png"), view().get(),
                                             entry["tagName"].stringValue(), entry["flag"].stringValue());
    tile->setTitle(entry["tagName"].stringValue());
    tile->setTitleColor(fixed ? Color::red() : Color::black());
    tile->setAccessibilityLabel(entry["tagName"].stringValue());
    tile->setItem("category:" + entry["tagName"].stringValue());
    // A fixed tile is red and disabled, so it does not react to taps.
    if (fixed) tile->setEnabled(false);
    std::weak_ptr<ViewController> weak = shared_from_this();
    // The handler is stored in the tile itself; a strong pointer to the tile here would keep it
    // alive forever.
    std::weak_ptr<CUIDragButton> weakTile = tile;
    tile->addTarget([weak, weakTile](auto&&...) {
        auto editor = std::dynamic_pointer_cast<ShareItemViewController>(weak.lock());
        auto tapped = weakTile.lock();
        if (editor && tapped) editor->checkButtonPress(*tapped);
    }, ControlEvents::TouchUpInside);
    tile->delegate = this;
    return tile;
}

void ShareItemViewController::addItems() {
    // Counted from upArray because upButtons is still empty, and the lower frames need the line.
    // addMidLabel later gets the same value from the finished list.
    lineY = downLineY(upArray.size());
    for (std::size_t i = 0; i < upArray.size(); ++i) {
        auto tile = makeTile(upArray[i], upperPlace(i), i == 0);
        tile->location = 0;
        tile->setTag(static_cast<long>(i));
        upButtons.push_back(tile);
        view()->addSubview(tile);
    }
    // The frames are already right from makeTile; this pass fills in lastCenter for the tiles
    // after the first.
    setUpButtonsFrameWithAnimate(false, nullptr);
    for (std::size_t i = 0; i < downArray.size(); ++i) {
        auto tile = makeTile(downArray[i], lowerPlace(i, lineY), false);
        tile->location = 1;
        tile->setTag(static_cast<long>(i));
        downButtons.push_back(tile);
        view()->addSubview(tile);
    }
    addMidLabel();
    if (!downButtons.empty()) setDownButtonsFrame(false, nullptr);
}

void ShareItemViewController::addMidLabel() {
    // Call this after upButtons changes and before the lower grid is laid out, since that grid is
    // placed from lineY.
    lineY = downLineY(upButtons.size());
    // Created once and only moved afterwards, because this runs again after each tap.
    if (!midLabel) {
        midLabel = std::make_shared<Label>();
        midLabel->setText("点击增删 拖拽排序");
        midLabel->setTextColor(Color::black());
        midLabel->setTextAlignment(TextAlignment::Center);
        midLabel->setFont(Font::system(15));
        view()->addSubview(midLabel);
    }
    // The label's 30 points end at the line, and the lower tiles start 41 below it.
    midLabel->setFrame(Rect{0, lineY - 30, 320, 30});
    // Tiles in both grids get the new line. It is 162 plus or minus whole steps of 41, so the cast
    // to long loses nothing.
    for (const auto& tile : upButtons) tile->downLineY = static_cast<long>(lineY);
    for (const auto& tile : downButtons) tile->downLineY = static_cast<long>(lineY);
}

void ShareItemViewController::layOut(Tiles& tiles, bool upper, double line, bool animate, CUIDragButton* shaking) {
    // Captures the arguments by reference, so it has to run before layOut returns.
    auto place = [&] {
        for (std::size_t j = 0; j < tiles.size(); ++j) {
            // The fixed first column keeps its place.
            if (upper && j == 0) continue;
            const Rect frame = upper ? upperPlace(j) : lowerPlace(j, line);
            tiles[j]->lastCenter = centreOf(frame);
            // The held tile gets its new lastCenter above but keeps its frame, so it is not pulled
            // away while being moved. With a null shaking pointer, all tiles handled here are
            // moved.
            if (tiles[j].get() != shaking) tiles[j]->setFrame(frame);
        }
    };
    if (animate) {
        View::animate(0.4, place);
    } else {
        place();
    }
}

void ShareItemViewController::setUpButtonsFrameWithAnimate(bool animate, CUIDragButton* withoutShakingButton) {
    layOut(upButtons, true, lineY, animate, withoutShakingButton);
}

void ShareItemViewController::setDownButtonsFrame(bool animate, CUIDragButton* withoutShakingButton) {
    layOut(downButtons, false, lineY, animate, withoutShakingButton);
}

void ShareItemViewController::setDownButtonsFrameWithAnimate(bool animate, CUIDragButton& withoutShakingButton) {
    setDownButtonsFrame(animate, &withoutShakingButton);
}

void ShareItemViewController::checkLocationOfOthersWithButton(CUIDragButton& button) {
    if (button.location != 0 && button.location != 1) return;
    const bool upper = button.location == 0;
    Tiles& grid = upper ? upButtons : downButtons;
    auto self = find(grid, button);
    if (self == grid.end()) return;
    const std::size_t k = static_cast<std::size_t>(self - grid.begin());
    // Nothing trades places with the fixed first column.
    if (upper && k == 0) return;
    // Starting at 1 in the upper grid keeps the fixed column out of the search.
    for (std::size_t i = upper ? 1 : 0; i < grid.size(); ++i) {
        if (i == k || !grid[i]->frame().intersects(button.frame())) continue;
        // Swaps list positions, then layOut moves the other tile into the freed place. Holding the
        // tile at index 2 over the one at index 4 turns a b c d e into a b e d c. Returning at
        // once limits a call to one trade.
        std::swap(grid[i], grid[k]);
        layOut(grid, upper, lineY, true, &button);
        return;
    }
}

void ShareItemViewController::arrangeUpButtonsWithButton(CUIDragButton& button, bool add) {
    if (add) {
        if (find(upButtons, button) == upButtons.end()) {
            upButtons.push_back(std::static_pointer_cast<CUIDragButton>(button.shared_from_this()));
        }
    } else {
        // Holds the tile while it is in neither list. It is erased from both before the insert, so
        // it cannot end up listed twice.
        auto self = std::static_pointer_cast<CUIDragButton>(button.shared_from_this());
        if (auto it = find(upButtons, button); it != upButtons.end()) upButtons.erase(it);
        if (auto it = find(downButtons, button); it != downButtons.end()) downButtons.erase(it);
        // Its place below follows the x of its centre.
        const double x = button.center().x;
        // The default is the end of the list. With lower centres at 58.5, 131.5 and 204.5, a tile
        // from the middle column (x 131.5) goes in at index 1, and one from the first column at
        // index 0. Rows play no part, so the first neighbouring pair that encloses x wins.
        std::size_t at = downButtons.size();
        if (!downButtons.empty() && x <= downButtons.front()->center().x) {
            at = 0;
        } else {
            for (std::size_t b = 1; b < downButtons.size(); ++b) {
                if (downButtons[b - 1]->center().x < x && downButtons[b]->center().x >= x) {
                    at = b;
                    break;
                }
            }
        }
        downButtons.insert(downButtons.begin() + static_cast<long>(at), self);
    }
    if (!upButtons.empty()) {
        addMidLabel();
        setUpButtonsFrameWithAnimate(true, nullptr);
    }
}

void ShareItemViewController::arrangeDownButtonsWithButton(CUIDragButton& button, bool add) {
    auto self = std::static_pointer_cast<CUIDragButton>(button.shared_from_this());
    if (add) {
        // When a tap sends a tile down, arrangeUpButtonsWithButton has already inserted it by its
        // x; this check keeps that place and avoids a second entry.
        if (find(downButtons, button) == downButtons.end()) downButtons.push_back(self);
    } else {
        if (auto it = find(downButtons, button); it != downButtons.end()) downButtons.erase(it);
        // Here add as false means the tile leaves for the upper grid, where it joins at the end.
        if (find(upButtons, button) == upButtons.end()) upButtons.push_back(self);
    }
    // The upper count may have gained or lost a row, so the line is set before the lower tiles are
    // placed.
    addMidLabel();
    if (!downButtons.empty()) setDownButtonsFrame(true, nullptr);
}

void ShareItemViewController::removeShakingButton(CUIDragButton& button, bool fromUpButtons) {
    Tiles& grid = fromUpButtons ? upButtons : downButtons;
    // Takes the tile out of the list only; its view, its location and the other tiles' frames stay
    // as they are.
    if (auto it = find(grid, button); it != grid.end()) grid.erase(it);
}

void ShareItemViewController::checkButtonPress(CUIDragButton& tile) {
    // Such a tile is not moved by a tap; the first one just disables it.
    if (tile.type == "unchanged") {
        tile.setEnabled(false);
        return;
    }
    if (tile.location == 1) {
        // The location changes first, then the grid being left is updated before the grid being
        // joined. Both helpers edit both lists, and their membership checks keep the second call
        // from adding the tile again.
        tile.location = 0;
        arrangeDownButtonsWithButton(tile, false);
        arrangeUpButtonsWithButton(tile, true);
    } else if (tile.location == 0) {
        // The fixed first column stays where it is.
        if (!upButtons.empty() && upButtons.front().get() == &tile) return;
        tile.location = 1;
        arrangeUpButtonsWithButton(tile, false);
        arrangeDownButtonsWithButton(tile, true);
    }
    // Both lists are final now, so the line is measured once more and both grids slide to their
    // places against it.
    addMidLabel();
    setUpButtonsFrameWithAnimate(true, nullptr);
    setDownButtonsFrame(true, nullptr);
}

// Leaving the page keeps the edits rather than dropping them. The order of the tiles in each list
// becomes the order of the saved columns, and tiles without a title are left out.
void ShareItemViewController::cancelButtonPress() {
    Value selected = Value::array();
    Value other = Value::array();
    for (const auto& tile : upButtons) {
        if (!tile->title.empty()) selected.append(HomeColumns::entry(tile->title, tile->type));
    }
    for (const auto& tile : downButtons) {
        if (!tile->title.empty()) other.append(HomeColumns::entry(tile->title, tile->type));
    }
    // Saved before the delegate is told, so the stored columns are already written when it reacts.
    HomeColumns::save(selected, other);
    if (delegate) delegate->setSelectArray(selected, other);
    dismissViewControllerAnimated(true);
}

}  // namespace kv
