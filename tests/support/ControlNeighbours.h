// The walk of a shown screen that finds the controls a finger may tap one
// after the other close together: every enabled control a finger reaches now
// (a button, a field, a switch, each segment of a segmented control, each tab
// of the tab bar, a view a tap recognizer watches, a row of a list that takes
// a choice), where it stands in the
// window, and every pair of them whose frames lie less than 30 points apart.
// A control inside another, or lying over it (a card's clear button beneath
// its stars), makes no pair: a finger reaches only the one on top there.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/Driver.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/View.h"

namespace kv::test {

// Less than this many points between two controls' frames makes them neighbours.
inline constexpr double kNeighbourReach = 30;
// Points between a finger's two touches on neighbours, each landing off
// centre toward the other.
inline constexpr double kFingerGap = 20;

// One place a finger can tap.
struct Tappable {
    std::shared_ptr<View> view;
    int segment = -1;  // a segment of a segmented control, or -1
    Rect frame;        // in window points, cut to the screen
    std::string name;  // what a member reads on it, or its kind
};

struct NeighbourPair {
    Tappable first;
    Tappable second;
    double apart = 0;  // points between the two frames (0: they touch)
};

// Points between two rectangles: along the shortest line from one's edge to the other's.
inline double pointsBetween(const Rect& a, const Rect& b) {
    const double dx = std::max({0.0, a.minX() - b.maxX(), b.minX() - a.maxX()});
    const double dy = std::max({0.0, a.minY() - b.maxY(), b.minY() - a.maxY()});
    return std::hypot(dx, dy);
}

namespace neighbours_detail {

inline bool watchedByATap(const View& view) {
    for (const auto& gesture : view.gestureRecognizers())
        if (gesture->isEnabled() && dynamic_cast<const TapGestureRecognizer*>(gesture.get())) return true;
    return false;
}

// A row of a list that lets a finger choose its rows now.
inline bool aChoosableRow(const View& view) {
    const auto* cell = dynamic_cast<const TableViewCell*>(&view);
    TableView* list = cell ? cell->tableView() : nullptr;
    return list && list->indexPathForCell(*cell) &&
           (list->isEditing() ? list->allowsSelectionDuringEditing() : list->allowsSelection());
}

// A finger's touch reaches the view only where it and every view above it take touches.
inline bool takesTouches(const View& view) {
    for (const View* v = &view; v; v = v->superview())
        if (!v->isUserInteractionEnabled()) return false;
    return true;
}

inline std::string nameOf(const View& view) {
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        if (std::string title = button->currentTitle(); !title.empty()) return title;
    }
    if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        if (!field->text().empty()) return field->text();
        if (!field->placeholder().empty()) return field->placeholder();
    }
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        if (!label->text().empty()) return label->text();
    }
    if (!view.accessibilityLabel().empty()) return view.accessibilityLabel();
    // A row reads as its first words.
    if (dynamic_cast<const TableViewCell*>(&view)) {
        std::string words;
        const std::function<void(const View&)> read = [&](const View& v) {
            if (!words.empty() || v.isHidden()) return;
            if (const auto* label = dynamic_cast<const Label*>(&v)) words = label->text();
            for (const auto& sub : v.subviews()) read(*sub);
        };
        read(view);
        if (!words.empty()) return words;
    }
    // A view with one label inside it reads as that label.
    for (const auto& sub : view.subviews())
        if (const auto* label = dynamic_cast<const Label*>(sub.get()); label && !label->text().empty())
            return label->text();
    return view.className();
}

// The part of the view a finger reaches: a touch outside a view's bounds
// never reaches what lies inside it, drawn there or not.
inline Rect reachablePart(const View& view) {
    Rect part = view.convertRectTo(view.bounds(), nullptr);
    for (const View* outer = view.superview(); outer && !part.isNull(); outer = outer->superview())
        part = part.intersection(outer->convertRectTo(outer->bounds(), nullptr));
    return part;
}

inline bool contains(const View& outer, const View& inner) {
    for (const View* v = inner.superview(); v; v = v->superview())
        if (v == &outer) return true;
    return false;
}

}  // namespace neighbours_detail

// Every place a finger can tap on the shown screens now, topmost first.
inline std::vector<Tappable> tappables(const Driver& driver) {
    using namespace neighbours_detail;
    const Rect screen = Screen::bounds();
    std::vector<Tappable> found;
    for (const auto& view : driver.findAll([](const View& v) {
             const auto* control = dynamic_cast<const Control*>(&v);
             return control ? control->isEnabled() : watchedByATap(v) || aChoosableRow(v);
         })) {
        if (!takesTouches(*view) || !driver.canTakeFinger(*view)) continue;
        const Rect frame = reachablePart(*view).intersection(screen);
        if (frame.isNull() || frame.isEmpty()) continue;
        if (const auto* segments = dynamic_cast<const SegmentedControl*>(view.get())) {
            for (int i = 0; i < segments->numberOfSegments(); ++i) {
                if (!segments->isEnabled(i)) continue;
                const Rect part = view->convertRectTo(segments->segmentRect(i), nullptr).intersection(screen);
                if (!part.isNull() && !part.isEmpty())
                    found.push_back({view, i, part, segments->titleForSegment(i)});
            }
            continue;
        }
        found.push_back({view, -1, frame, nameOf(*view)});
    }
    return found;
}

// Every pair of them less than `reach` points apart, the closest first.
inline std::vector<NeighbourPair> neighbouringTappables(const Driver& driver,
                                                        double reach = kNeighbourReach) {
    using neighbours_detail::contains;
    const auto all = tappables(driver);
    std::vector<NeighbourPair> pairs;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Tappable& a = all[i];
            const Tappable& b = all[j];
            if (a.view == b.view && (a.segment < 0 || b.segment < 0)) continue;
            if (a.view != b.view && (contains(*a.view, *b.view) || contains(*b.view, *a.view))) continue;
            // One over the other: the finger reaches the upper one alone where they meet.
            const Rect overlap = a.frame.intersection(b.frame);
            if (!overlap.isNull() && overlap.size.width > 0.5 && overlap.size.height > 0.5) continue;
            const double apart = pointsBetween(a.frame, b.frame);
            if (apart < reach) pairs.push_back({a, b, apart});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const NeighbourPair& x, const NeighbourPair& y) { return x.apart < y.apart; });
    return pairs;
}

inline std::ostream& operator<<(std::ostream& out, const Tappable& t) {
    char where[96];
    std::snprintf(where, sizeof where, " (%s at %.1f,%.1f %.1fx%.1f)", t.view->className().c_str(),
                  t.frame.minX(), t.frame.minY(), t.frame.size.width, t.frame.size.height);
    return out << t.name << where;
}

inline std::ostream& operator<<(std::ostream& out, const NeighbourPair& p) {
    char apart[32];
    std::snprintf(apart, sizeof apart, "%.1f pt: ", p.apart);
    return out << apart << p.first << " | " << p.second;
}

// The two points, one inside each control, `gap` points apart across the gap
// between them (side by side, one over the other, or corner to corner): each
// finger lands off centre, toward the other.
inline std::pair<Point, Point> pointsAcrossTheGap(const Rect& a, const Rect& b, double gap = kFingerGap) {
    // Along one axis: the two coordinates `in` inside the facing edges, or the
    // middle of the overlap where the two ranges overlap.
    const auto along = [](double aMin, double aMax, double bMin, double bMax, double in) {
        if (aMax <= bMin)
            return std::pair{aMax - std::min(in, (aMax - aMin) / 2), bMin + std::min(in, (bMax - bMin) / 2)};
        if (bMax <= aMin)
            return std::pair{aMin + std::min(in, (aMax - aMin) / 2), bMax - std::min(in, (bMax - bMin) / 2)};
        const double middle = (std::max(aMin, bMin) + std::min(aMax, bMax)) / 2;
        return std::pair{middle, middle};
    };
    std::pair<Point, Point> at;
    for (double in = 0.5; in < 40; in += 0.5) {
        const auto [ax, bx] = along(a.minX(), a.maxX(), b.minX(), b.maxX(), in);
        const auto [ay, by] = along(a.minY(), a.maxY(), b.minY(), b.maxY(), in);
        if (in > 0.5 && std::hypot(bx - ax, by - ay) > gap) break;
        at = {{ax, ay}, {bx, by}};
    }
    return at;
}

// Whether the walk found the two views (or segments of one) as neighbours.
inline std::optional<NeighbourPair> neighbourPairOf(const std::vector<NeighbourPair>& pairs, const View& a,
                                                    int aSegment, const View& b, int bSegment) {
    for (const auto& p : pairs) {
        const bool forward = p.first.view.get() == &a && p.first.segment == aSegment &&
                             p.second.view.get() == &b && p.second.segment == bSegment;
        const bool backward = p.first.view.get() == &b && p.first.segment == bSegment &&
                              p.second.view.get() == &a && p.second.segment == aSegment;
        if (forward || backward) return p;
    }
    return std::nullopt;
}

}  // namespace kv::test
