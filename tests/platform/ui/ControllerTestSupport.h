// Shared bits of the controller tests: controllers that write their life
// cycle into a log ("A.viewWillAppear"), delegates that do the same, and a
// fixture with a visible window, the manual clock and finger taps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Appearance.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::testing {

using Log = std::vector<std::string>;

inline std::string nameOf(const ViewController* c);

// A screen that logs its life cycle under its name.
class Probe : public ViewController {
  public:
    Probe(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
    const std::string& name() const { return name_; }

    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool animated) override {
        add(animated ? "viewWillAppear(animated)" : "viewWillAppear");
    }
    void viewDidAppear(bool) override { add("viewDidAppear"); }
    void viewWillDisappear(bool animated) override {
        add(animated ? "viewWillDisappear(animated)" : "viewWillDisappear");
    }
    void viewDidDisappear(bool) override { add("viewDidDisappear"); }
    void viewDidUnload() override { add("viewDidUnload"); }
    void willMoveToParentViewController(ViewController* parent) override {
        if (logContainment) add("willMoveTo(" + nameOf(parent) + ")");
    }
    void didMoveToParentViewController(ViewController* parent) override {
        if (logContainment) add("didMoveTo(" + nameOf(parent) + ")");
    }

    bool logContainment = false;

  private:
    void add(const std::string& what) {
        if (log_) log_->push_back(name_ + "." + what);
    }
    std::string name_;
    Log* log_;
};

// A navigation controller whose own life cycle is logged too (under "nav").
class LoggedNavigation : public NavigationController {
  public:
    explicit LoggedNavigation(Log* log) : log_(log) {}
    void viewWillAppear(bool) override { log_->push_back("nav.viewWillAppear"); }
    void viewDidAppear(bool) override { log_->push_back("nav.viewDidAppear"); }
    void viewWillDisappear(bool) override { log_->push_back("nav.viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back("nav.viewDidDisappear"); }

  private:
    Log* log_;
};

inline std::string nameOf(const ViewController* c) {
    if (!c) return "nil";
    if (auto* p = dynamic_cast<const Probe*>(c)) return p->name();
    return c->className();
}

class NavigationLogger : public NavigationControllerDelegate {
  public:
    explicit NavigationLogger(Log* log) : log_(log) {}
    void willShowViewController(NavigationController&, ViewController& c, bool) override {
        log_->push_back("delegate.willShow(" + nameOf(&c) + ")");
    }
    void didShowViewController(NavigationController&, ViewController& c, bool) override {
        log_->push_back("delegate.didShow(" + nameOf(&c) + ")");
    }

  private:
    Log* log_;
};

class ControllerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Appearance::reset();
        window = std::make_shared<Window>();
    }
    void TearDown() override {
        window.reset();
        Appearance::reset();
        UiTest::TearDown();
    }

    std::shared_ptr<Probe> probe(const std::string& name) { return std::make_shared<Probe>(name, &log); }

    // Makes `root` the window's root and shows the window.
    void show(const std::shared_ptr<ViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // Returns the log so far and starts a new one.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    static void advance(double seconds) { RunLoop::main().advance(seconds); }
    // How long after his last tap a member taps again.
    static constexpr double kMemberPace = 0.4;

    // A finger down and up at a window point, through hit-testing, at a
    // member's pace: a tap that would follow the last within a double tap's
    // time waits till the member's next tap would come.
    void tap(Point p) {
        if (const auto last = Window::lastTapLiftedAt()) {
            const double since = currentClock().now() - *last;
            if (since >= 0 && since <= Window::kDoubleTapTime) advance(kMemberPace - since);
        }
        Touch t;
        t.id = 1;
        t.phase = TouchPhase::Began;
        t.locationInWindow = p;
        t.timestamp = currentClock().now();
        window->sendEvent({t});
        t.phase = TouchPhase::Ended;
        window->sendEvent({t});
        runTurn();
    }
    // Taps the middle of a view, once the screen is laid out (a finger comes
    // after the screen is drawn).
    void tap(const View& view) {
        runTurn();
        tap(view.convertPointTo(view.bounds().center(), nullptr));
    }

    std::shared_ptr<Window> window;
    Log log;
};

}  // namespace kv::testing
