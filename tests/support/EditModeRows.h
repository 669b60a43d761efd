// Whether a row with its "删除" out is drawn as the member must see it: the
// button whole, every pixel of it its red or its white title (nothing of
// the row drawn over it), each part of the row's content inside the screen
// and clear of the button, and no text of the row found wanting by the
// drawn-layout check.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/DrawnLayout.h"
#include "ui/Label.h"
#include "ui/TextPlacement.h"
#include "ui/Renderer.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

namespace kv::test {

// The shown views of the row's content with nothing shown inside them: what paints.
inline void forEachShownLeaf(View& view, const std::function<void(View&)>& visit) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    bool inner = false;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden() && sub->alpha() > 0.01) inner = true;
    if (!inner) {
        if (!view.bounds().isEmpty()) visit(view);
        return;
    }
    for (const auto& sub : view.subviews()) forEachShownLeaf(*sub, visit);
}

inline ::testing::AssertionResult rowStandsClearOfDelete(Window& window, TableViewCell& cell) {
    if (!cell.showingDeleteConfirmation() || !cell.deleteConfirmationButton())
        return ::testing::AssertionFailure() << "the row's 删除 is not out";
    Button& button = *cell.deleteConfirmationButton();
    const Rect deleteRect = button.convertRectTo(button.bounds(), nullptr);
    const Rect screen = window.bounds();
    if (deleteRect.minX() < screen.minX() - 0.5 || deleteRect.maxX() > screen.maxX() + 0.5)
        return ::testing::AssertionFailure() << "删除 runs past the screen's edge";
    std::string wrong;
    forEachShownLeaf(*cell.contentView(), [&](View& part) {
        // A text by its glyphs, the rest by its frame.
        Rect r = part.convertRectTo(part.bounds(), nullptr);
        if (auto* label = dynamic_cast<Label*>(&part)) {
            const DrawnTextPlacement placed =
                placeDrawnText(label->attributedText(), label->effectiveStyle(label->bounds().width()),
                               label->bounds(), TextVerticalAlignment::Center);
            if (placed.ink.isEmpty()) return;
            r = label->convertRectTo(placed.ink, nullptr);
        }
        if (r.minX() < screen.minX() - 0.5 || r.maxX() > screen.maxX() + 0.5)
            wrong += " " + part.className() + " runs past the screen's edge;";
        const Rect both = r.intersection(deleteRect);
        if (!both.isNull() && both.width() > 0.5 && both.height() > 0.5)
            wrong += " " + part.className() + " lies over 删除;";
    });
    if (!wrong.empty()) return ::testing::AssertionFailure() << "the row's content:" << wrong;
    // Every pixel of the button is its red, its white title or a blend of the two.
    const Bitmap drawn = renderViewArea(window, deleteRect.insetBy(1, 1));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const Rgba8 c = drawn.colorAt(x, y);
            if (c.r < 235 || std::abs(int(c.g) - int(c.b)) > 24)
                return ::testing::AssertionFailure()
                       << "删除 shows something else at (" << x << ", " << y << "): rgb(" << int(c.r) << ", "
                       << int(c.g) << ", " << int(c.b) << ")";
        }
    const Rect row = cell.convertRectTo(cell.bounds(), nullptr);
    for (const DrawnLayoutFinding& f : checkDrawnLayout(window)) {
        const Rect both = f.ink.intersection(row);
        if (!both.isNull() && both.width() > 0.5 && both.height() > 0.5)
            return ::testing::AssertionFailure() << "in the row: " << f.describe();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test
