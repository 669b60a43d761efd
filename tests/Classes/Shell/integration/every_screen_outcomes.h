// What a run of taps on a screen leaves, read the same way after every run:
// what went out to the service (each request's path, fields and files;
// sorted, since two sent in one turn reach the server in either order) and what the member sees once it has
// settled (the screens standing, from the window's root to the top, the drawn texts, the pictures' pixels and
// the marks: a control chosen or turned off, a switch on, a row chosen or ticked, a segment chosen). The
// every-screen walks compare such outcomes of a fast finger with those of a calm one; they never ask the
// window what it made of a touch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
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
    std::vector<RecordedRequest> sent;  // what the service received in the run (its own requests)
    std::vector<std::string> requests;  // each "path field=value ... [file ...]", sorted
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

// Whether the view, or a shown view inside it, shows a picture at least
// `side` points wide and high (a photo, where the side is large).
inline bool showsAPicture(const View& view, double side = 0) {
    const bool large = view.bounds().size.width >= side && view.bounds().size.height >= side;
    if (const auto* picture = dynamic_cast<const ImageView*>(&view);
        picture && picture->image() && !view.isHidden())
        return large;
    if (const auto* button = dynamic_cast<const Button*>(&view); button && button->currentBackgroundImage())
        return large;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden() && showsAPicture(*sub, side)) return true;
    return false;
}

// The side from which a picture is a photo rather than an icon (a star, a
// badge, a bar's button).
inline constexpr double kPhotoSide = 40;

// The strips that are no lists: each holder, outside every row and every
// bar, of two or more things a finger taps that show photos, with every
// thing a finger taps in it (a photo's delete badge among them).
template <typename Tappables>
std::map<View*, Tappables> stripsAmong(const Tappables& found) {
    const auto inABar = [](const View& v) {
        for (const View* at = &v; at; at = at->superview())
            if (at->className() == "NavigationBar" || at->className() == "TabBar" ||
                at->className() == "Toolbar")
                return true;
        return false;
    };
    std::map<View*, std::size_t> photos;
    for (const auto& t : found)
        if (!rowOf(*t.view) && t.view->superview() && !inABar(*t.view) && showsAPicture(*t.view, kPhotoSide))
            ++photos[t.view->superview()];
    std::map<View*, Tappables> strips;
    for (const auto& t : found)
        if (auto* holder = t.view->superview(); holder && photos[holder] >= 2) strips[holder].push_back(t);
    return strips;
}

// The requests to the service a server received from the `since`th on
// (pictures and other paths outside the request table left out: they come
// from caches that earlier runs filled).
inline std::vector<RecordedRequest> sentSince(const ApiServer& server, std::size_t since) {
    auto all = server.requests();
    std::vector<RecordedRequest> found;
    for (std::size_t i = since; i < all.size(); ++i)
        if (all[i].apiType >= 0) found.push_back(std::move(all[i]));
    return found;
}

// Whether a field's value is a stamp of a clock (the app's or the
// service's): it tells when a request went, not what it asked for.
inline bool isStamp(const std::string& value) {
    static const std::regex stamp(R"(20\d{12}(\d{3})?|\d{4}-\d\d-\d\d \d\d:\d\d(:\d\d)?)");
    return std::regex_match(value, stamp);
}

// Each request as a line: path, fields (a clock's stamps and the fields two
// runs vary in anyway shown as "…"), files. Sorted: two requests sent in one
// turn reach the server in either order.
inline std::vector<std::string> requestLines(const std::vector<RecordedRequest>& sent,
                                             const std::set<std::string>& noisyFields = {}) {
    std::vector<std::string> found;
    for (const RecordedRequest& r : sent) {
        std::string line = r.path;
        for (const auto& [name, value] : r.fields)
            line += noisyFields.count(r.path + " " + name) || isStamp(value) ? " " + name + "=…"
                                                                             : " " + name + "=" + value;
        for (const RecordedFile& f : r.files)
            line += " [" + f.name + " " + std::to_string(f.content.size()) + " bytes #" +
                    std::to_string(std::hash<std::string>{}(f.content)) + "]";
        found.push_back(std::move(line));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The fields of two runs' requests that differ, request by request of one path.
inline std::set<std::string> fieldsThatDiffer(const Outcome& one, const Outcome& other) {
    std::set<std::string> noisy;
    std::map<std::string, std::vector<const RecordedRequest*>> a, b;
    for (const auto& r : one.sent) a[r.path].push_back(&r);
    for (const auto& r : other.sent) b[r.path].push_back(&r);
    for (const auto& [path, those] : a) {
        const auto& these = b[path];
        for (std::size_t i = 0; i < std::min(those.size(), these.size()); ++i)
            for (const auto& [name, value] : those[i]->fields)
                if (these[i]->field(name) != value) noisy.insert(path + " " + name);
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

// The things of `after` not in `before` (as many times as they are more in
// `after`). A thing standing where it stood, as it stood, was there before,
// though the words around it changed (a row still chosen whose words a
// pop-up now covers); the rest are matched wherever they stand.
inline std::vector<std::string> looseAdded(const std::vector<OutcomeThing>& before,
                                           const std::vector<OutcomeThing>& after) {
    std::multiset<std::string> stood;
    for (const auto& t : before) stood.insert(t.exact);
    std::multiset<std::string> left;
    std::vector<const OutcomeThing*> moved;
    for (const auto& t : after) {
        if (auto it = stood.find(t.exact); it != stood.end()) {
            stood.erase(it);
        } else {
            moved.push_back(&t);
        }
    }
    for (const auto& t : before)
        if (auto it = stood.find(t.exact); it != stood.end()) {
            stood.erase(it);
            left.insert(t.loose);
        }
    std::vector<std::string> added;
    for (const OutcomeThing* t : moved) {
        if (auto it = left.find(t->loose); it != left.end()) {
            left.erase(it);
        } else {
            added.push_back(t->loose);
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

// Whether the two taps did one thing: the same requests, the same screens brought up, and what each drew anew
// drawn after the other too (a mark moved to the row from another row, the keys for the field coming over
// other keys).
inline bool sameAct(const Effect& one, const Outcome& oneAfter, const Effect& other,
                    const Outcome& otherAfter) {
    if (one.requests != other.requests || one.screens != other.screens) return false;
    const auto drawnIn = [](const std::vector<std::string>& added, const Outcome& after) {
        std::multiset<std::string> there;
        for (const auto& t : after.drawn) there.insert(t.loose);
        for (const auto& a : added) {
            auto it = there.find(a);
            if (it == there.end()) return false;
            there.erase(it);
        }
        return true;
    };
    return drawnIn(one.added, otherAfter) && drawnIn(other.added, oneAfter);
}

// The outcome without what two fresh openings vary in anyway.
inline Outcome withoutNoise(Outcome o, const Outcome::Noise& noise) {
    o.requests = requestLines(o.sent, noise.fields);
    std::erase_if(o.drawn, [&](const OutcomeThing& t) { return noise.drawn.count(t.exact) > 0; });
    return o;
}

// What two readings of the same run on fresh openings differ in.
inline Outcome::Noise noiseBetween(const Outcome& a, const Outcome& b) {
    Outcome::Noise noise;
    noise.fields = fieldsThatDiffer(a, b);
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
