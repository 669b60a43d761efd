// What a run of taps on a screen leaves, read the same way after every run:
// what went out to the service (each request's path, fields and files, in
// order) and what the member sees once it has settled (the screens standing,
// from the window's root to the top, the drawn texts, the pictures' pixels
// and the marks: a control chosen or turned off, a switch on, a row chosen
// or ticked, a segment chosen). The every-screen walks compare such outcomes
// of a fast finger with those of a calm one; they never ask the window what
// it made of a touch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/TabBarController.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

namespace kv::test {

// One thing of an outcome: `exact` says it with where it stands; `loose`
// without, for telling what a tap added wherever the rows stand.
struct OutcomeThing {
    std::string exact;
    std::string loose;
    bool operator<(const OutcomeThing& o) const { return exact < o.exact; }
    bool operator==(const OutcomeThing&) const = default;
};

struct Outcome {
    std::size_t since = 0, until = 0;   // the server's records of the run
    std::vector<std::string> requests;  // each "path field=value ... [file ...]", in order
    std::string screens;                // the controllers standing, root to top
    std::vector<OutcomeThing> drawn;    // texts, pictures and marks, sorted
    // Differences between two readings that two fresh openings give anyway
    // (a time, a generated id): what a comparison leaves out.
    struct Noise {
        std::set<std::string> fields;  // "path field"
        std::set<std::string> drawn;   // exact things
    };
};

namespace outcomes_detail {

inline std::string at(const Rect& r) {
    std::ostringstream out;
    out << " @" << std::lround(r.minX()) << "," << std::lround(r.minY()) << " " << std::lround(r.size.width)
        << "x" << std::lround(r.size.height);
    return out.str();
}

// The words drawn in the row (or control) a mark belongs to: what tells a
// member which row is ticked.
inline std::string wordsOf(const View& view, const std::vector<ScreenText>& texts) {
    const View* row = &view;
    for (const View* v = &view; v && !v->isWindow(); v = v->superview())
        if (dynamic_cast<const TableViewCell*>(v) || dynamic_cast<const CollectionViewCell*>(v)) {
            row = v;
            break;
        }
    std::string words;
    for (const ScreenText& t : texts)
        if (t.view && (t.view.get() == row || t.view->isDescendantOf(row))) words += t.text + "|";
    return words;
}

inline void screensFrom(const std::shared_ptr<ViewController>& controller, std::string& out) {
    if (!controller) return;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) {
        out += "tabs[" + std::to_string(tabs->selectedIndex()) + "] ";
        screensFrom(tabs->selectedViewController(), out);
    } else if (auto stack = std::dynamic_pointer_cast<NavigationController>(controller)) {
        for (const auto& c : stack->viewControllers()) out += c->className() + " ";
    } else {
        out += controller->className() + " ";
    }
    if (const auto& presented = controller->presentedViewController()) {
        out += "/ ";
        screensFrom(presented, out);
    }
}

}  // namespace outcomes_detail

// The row of a list (a table's or a grid's cell) the view lies in, or null.
inline View* rowOf(View& view) {
    for (View* v = &view; v && !v->isWindow(); v = v->superview())
        if (dynamic_cast<TableViewCell*>(v) || dynamic_cast<CollectionViewCell*>(v)) return v;
    return nullptr;
}

// Whether the view, or a shown view inside it, shows a picture.
inline bool showsAPicture(const View& view) {
    if (const auto* picture = dynamic_cast<const ImageView*>(&view);
        picture && picture->image() && !view.isHidden())
        return true;
    if (const auto* button = dynamic_cast<const Button*>(&view); button && button->currentBackgroundImage())
        return true;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden() && showsAPicture(*sub)) return true;
    return false;
}

// The strips that are no lists among the things a finger taps: each holder
// of two or more of them, outside every row, that show pictures.
template <typename Tappables>
std::map<View*, Tappables> stripsAmong(const Tappables& found) {
    std::map<View*, Tappables> holders;
    for (const auto& t : found)
        if (!rowOf(*t.view) && t.view->superview() && showsAPicture(*t.view))
            holders[t.view->superview()].push_back(t);
    std::erase_if(holders, [](const auto& held) { return held.second.size() < 2; });
    return holders;
}

// The requests to the service among the server's records [since, until)
// (pictures and other paths outside the request table left out: they come
// from caches that earlier runs filled).
inline std::vector<std::string> requestsBetween(const ApiServer& server, std::size_t since, std::size_t until,
                                                const std::set<std::string>& noisyFields = {}) {
    std::vector<std::string> found;
    const auto all = server.requests();
    for (std::size_t i = since; i < until && i < all.size(); ++i) {
        const RecordedRequest& r = all[i];
        if (r.apiType < 0) continue;
        std::string line = r.path;
        for (const auto& [name, value] : r.fields)
            line += noisyFields.count(r.path + " " + name) ? " " + name + "=…" : " " + name + "=" + value;
        for (const RecordedFile& f : r.files)
            line += " [" + f.name + " " + std::to_string(f.content.size()) + " bytes #" +
                    std::to_string(std::hash<std::string>{}(f.content)) + "]";
        found.push_back(std::move(line));
    }
    return found;
}

// The fields of two readings of the same requests that differ.
inline std::set<std::string> fieldsThatDiffer(const ApiServer& server, const Outcome& one,
                                              const Outcome& other) {
    const std::size_t since1 = one.since, until1 = one.until, since2 = other.since, until2 = other.until;
    std::set<std::string> noisy;
    const auto all = server.requests();
    std::vector<const RecordedRequest*> a, b;
    for (std::size_t i = since1; i < until1 && i < all.size(); ++i)
        if (all[i].apiType >= 0) a.push_back(&all[i]);
    for (std::size_t i = since2; i < until2 && i < all.size(); ++i)
        if (all[i].apiType >= 0) b.push_back(&all[i]);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i]->path != b[i]->path) continue;
        for (const auto& [name, value] : a[i]->fields)
            if (b[i]->field(name) != value) noisy.insert(a[i]->path + " " + name);
    }
    return noisy;
}

// What the member sees now, in every shown window.
inline void readScreen(const Driver& driver, Outcome& outcome) {
    using namespace outcomes_detail;
    outcome.screens.clear();
    for (const auto& window : driver.windows()) {
        outcome.screens += "window ";
        screensFrom(window->rootViewController(), outcome.screens);
    }
    outcome.screens += std::to_string(AlertView::visibleAlerts().size()) + " alerts";
    const std::vector<ScreenText> texts = driver.visibleTexts();
    std::vector<OutcomeThing> drawn;
    for (const ScreenText& t : texts)
        drawn.push_back({"text \"" + t.text + "\"" + at(t.frame), "text \"" + t.text + "\""});
    for (const auto& view : driver.findAll([](const View& v) {
             return dynamic_cast<const ImageView*>(&v) || dynamic_cast<const Button*>(&v) ||
                    dynamic_cast<const Control*>(&v) || dynamic_cast<const TableViewCell*>(&v) ||
                    dynamic_cast<const CollectionViewCell*>(&v);
         })) {
        const Rect frame = view->convertRectTo(view->bounds(), nullptr);
        const std::string kind = view->className();
        if (const auto* picture = dynamic_cast<const ImageView*>(view.get())) {
            if (picture->image()) {
                const std::string pixels = "picture #" + std::to_string(picture->image()->pixelDigest());
                drawn.push_back({pixels + at(frame), pixels});
            }
            continue;
        }
        std::string marks;
        if (const auto* button = dynamic_cast<const Button*>(view.get())) {
            if (const auto& back = button->currentBackgroundImage()) {
                const std::string pixels = "picture #" + std::to_string(back->pixelDigest());
                drawn.push_back({pixels + at(frame), pixels});
            }
        }
        if (const auto* control = dynamic_cast<const Control*>(view.get())) {
            if (control->isSelected()) marks += " chosen";
            if (!control->isEnabled()) marks += " off";
        }
        if (const auto* toggle = dynamic_cast<const Switch*>(view.get()); toggle && toggle->isOn())
            marks += " on";
        if (const auto* segments = dynamic_cast<const SegmentedControl*>(view.get()))
            marks += " segment " + std::to_string(segments->selectedSegmentIndex());
        if (const auto* row = dynamic_cast<const TableViewCell*>(view.get())) {
            if (row->isSelected()) marks += " chosen";
            if (row->accessoryType() == TableViewCellAccessoryType::Checkmark) marks += " ticked";
        }
        if (const auto* cell = dynamic_cast<const CollectionViewCell*>(view.get());
            cell && cell->isSelected())
            marks += " chosen";
        if (marks.empty()) continue;
        const std::string mark = "mark " + kind + marks;
        drawn.push_back({mark + at(frame), mark + " in " + wordsOf(*view, texts)});
    }
    std::sort(drawn.begin(), drawn.end());
    outcome.drawn = std::move(drawn);
}

// The things of `a` not in `b` (as many times as they are more in `a`).
inline std::vector<std::string> looseAdded(const std::vector<OutcomeThing>& before,
                                           const std::vector<OutcomeThing>& after) {
    std::multiset<std::string> left;
    for (const auto& t : before) left.insert(t.loose);
    std::vector<std::string> added;
    for (const auto& t : after) {
        if (auto it = left.find(t.loose); it != left.end()) {
            left.erase(it);
        } else {
            added.push_back(t.loose);
        }
    }
    std::sort(added.begin(), added.end());
    return added;
}

// The requests of `after` beyond those of `before`, in order.
inline std::vector<std::string> requestsAdded(const std::vector<std::string>& before,
                                              const std::vector<std::string>& after) {
    std::multiset<std::string> left(before.begin(), before.end());
    std::vector<std::string> added;
    for (const auto& r : after) {
        if (auto it = left.find(r); it != left.end()) {
            left.erase(it);
        } else {
            added.push_back(r);
        }
    }
    return added;
}

// What one tap changed: the requests it sent, the screens standing after it
// when they changed, and what it drew that was not drawn before.
struct Effect {
    std::vector<std::string> requests;
    std::string screens;  // empty when the same screens stand
    std::vector<std::string> added;
    bool operator==(const Effect&) const = default;
};

inline Effect effectBetween(const Outcome& before, const Outcome& after) {
    return {requestsAdded(before.requests, after.requests),
            before.screens == after.screens ? "" : after.screens, looseAdded(before.drawn, after.drawn)};
}

// The outcome without what two fresh openings vary in anyway.
inline Outcome withoutNoise(const ApiServer& server, Outcome o, const Outcome::Noise& noise) {
    o.requests = requestsBetween(server, o.since, o.until, noise.fields);
    std::erase_if(o.drawn, [&](const OutcomeThing& t) { return noise.drawn.count(t.exact) > 0; });
    return o;
}

// What two readings of the same run on fresh openings differ in.
inline Outcome::Noise noiseBetween(const ApiServer& server, const Outcome& a, const Outcome& b) {
    Outcome::Noise noise;
    noise.fields = fieldsThatDiffer(server, a, b);
    std::vector<OutcomeThing> differing;
    std::set_symmetric_difference(a.drawn.begin(), a.drawn.end(), b.drawn.begin(), b.drawn.end(),
                                  std::back_inserter(differing));
    for (const auto& t : differing) noise.drawn.insert(t.exact);
    return noise;
}

// The things in which two outcomes differ, for a message.
inline std::string differences(const Outcome& fast, const Outcome& calm) {
    std::ostringstream out;
    if (fast.requests != calm.requests) {
        out << "\n  went out fast:";
        for (const auto& r : fast.requests) out << "\n    " << r;
        if (fast.requests.empty()) out << " nothing";
        out << "\n  went out calm:";
        for (const auto& r : calm.requests) out << "\n    " << r;
        if (calm.requests.empty()) out << " nothing";
    }
    if (fast.screens != calm.screens)
        out << "\n  screens fast: " << fast.screens << "\n  screens calm: " << calm.screens;
    std::vector<OutcomeThing> onlyFast, onlyCalm;
    std::set_difference(fast.drawn.begin(), fast.drawn.end(), calm.drawn.begin(), calm.drawn.end(),
                        std::back_inserter(onlyFast));
    std::set_difference(calm.drawn.begin(), calm.drawn.end(), fast.drawn.begin(), fast.drawn.end(),
                        std::back_inserter(onlyCalm));
    std::size_t shown = 0;
    for (const auto& t : onlyFast)
        if (shown++ < 12) out << "\n  drawn only fast: " << t.exact;
    shown = 0;
    for (const auto& t : onlyCalm)
        if (shown++ < 12) out << "\n  drawn only calm: " << t.exact;
    return out.str();
}

inline bool sameOutcome(const Outcome& a, const Outcome& b) {
    return a.requests == b.requests && a.screens == b.screens && a.drawn == b.drawn;
}

}  // namespace kv::test
