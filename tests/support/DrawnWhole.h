// Whether a text a member reads is drawn whole: the ink of a label (or of a
// button's title) as it lays its text out, in window points, lies inside what
// its clipping ancestors and the window leave of it, and clear of the views
// named as lying over it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace kv::test {

// Where the view's text is inked, in window points; the whole view for texts
// that are not labels.
inline Rect inkOnScreen(const View& view) {
    const Label* label = dynamic_cast<const Label*>(&view);
    if (auto* button = dynamic_cast<const Button*>(&view)) label = button->titleLabel().get();
    if (!label) return view.convertRectTo(view.bounds(), nullptr);
    const Rect bounds = label->bounds();
    const Rect text = label->textRectForBounds(bounds, label->numberOfLines());
    const double w = std::min(text.width(), bounds.width()), h = std::min(text.height(), bounds.height());
    double x = 0;
    if (label->textAlignment() == TextAlignment::Center) x = (bounds.width() - w) / 2;
    if (label->textAlignment() == TextAlignment::Right) x = bounds.width() - w;
    return label->convertRectTo(Rect{x, (bounds.height() - h) / 2, w, h}, nullptr);
}

// The text is on screen and its ink is neither cut by an edge it lies in nor
// under any of `over` (window rectangles that are drawn above it).
inline ::testing::AssertionResult drawnWhole(const Driver& driver, std::string_view text,
                                             const std::vector<Rect>& over = {}) {
    for (const ScreenText& shown : driver.visibleTexts()) {
        if (shown.text != text) continue;
        const Rect ink = inkOnScreen(*shown.view);
        const Rect seen = shown.frame;
        if (ink.minX() < seen.minX() - 0.5 || ink.maxX() > seen.maxX() + 0.5 ||
            ink.minY() < seen.minY() - 0.5 || ink.maxY() > seen.maxY() + 0.5)
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" is cut: inked over x " << ink.minX() << "-" << ink.maxX() << ", y "
                   << ink.minY() << "-" << ink.maxY() << ", seen x " << seen.minX() << "-" << seen.maxX()
                   << ", y " << seen.minY() << "-" << seen.maxY();
        for (const Rect& r : over) {
            const Rect common = r.intersection(ink);
            if (!common.isNull() && common.width() > 0.5 && common.height() > 0.5)
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" lies under a view at x " << r.minX() << "-" << r.maxX()
                       << ", y " << r.minY() << "-" << r.maxY();
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" is not on screen";
}

}  // namespace kv::test
