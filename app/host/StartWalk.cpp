#include "host/StartWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Shell/AppDelegate.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::app {

namespace {

// Rounds of looking at the screen; each lets the clock run a second or more.
constexpr int kMaxRounds = 40;
// Seconds the launch image may stay before the walk photographs it and stops.
constexpr int kMaxWaitForRoot = 30;
// Guide pages the walk swipes through before it gives up on "开始体验".
constexpr int kMaxGuidePages = 8;

constexpr const char kStartButton[] = "开始体验";
constexpr const char kFirstTab[] = "首页";
// The channel chooser that covers the tabs on a first start, and its confirm button.
constexpr const char kChooserHeading[] = "进入你感兴趣的分类吧";
constexpr const char kChooserConfirm[] = "确定";

class Walk {
  public:
    explicit Walk(ScriptRunner& runner) : runner_(runner) {}

    Status run() {
        if (Status s = shot("launch"); !s) return s;
        int waitedForRoot = 0;
        int guidePage = 0;
        for (int round = 0; round < kMaxRounds; ++round) {
            step(wait(1));
            if (auto alert = driving::topAlert()) {
                if (Status s = shot("alert"); !s) return s;
                if (!dismiss(*alert)) return stopHere("an alert without a button to tap");
                continue;
            }
            auto root = rootController();
            if (!root) {
                if (++waitedForRoot >= kMaxWaitForRoot) return stopHere("the launch image stays");
                continue;
            }
            const std::shared_ptr<ViewController>& shown = root->presentedViewController();
            if (!shown) break;
            const std::string& kind = shown->className();
            if (kind == "WelComeViewController") {
                if (++guidePage > kMaxGuidePages) return stopHere("the guide has no way on");
                if (Status s = shot("guide-page-" + std::to_string(guidePage)); !s) return s;
                // The last page offers the start; the others are swiped on.
                if (!Driver().findByText(kStartButton) || !step(tap(kStartButton))) step(swipeLeft());
                continue;
            }
            if (kind == "ExpandSplashViewController") {
                if (Status s = shot("splash"); !s) return s;
                step(wait(4));  // it closes itself after three seconds
                continue;
            }
            // Anything else over the tabs (an upgrade page, a login screen):
            // what shows is the end of the walk.
            return stopHere("a " + kind + " screen");
        }
        if (!rootController()) return stopHere("the launch image stays");
        // A first start offers the channels: the walk takes the one offered first.
        if (Driver().findByText(kChooserHeading)) {
            if (Status s = shot("channel-chooser"); !s) return s;
            step(tap(kChooserConfirm));
            step(wait(1));
        }
        step(waitFor(kFirstTab));
        if (Status s = shot("tabs"); !s) return s;
        // The side menu, pulled out from the left edge of the channel page.
        step(drag({10, 300}, {200, 0}));
        step(wait(1));
        return shot("side-menu");
    }

  private:
    static std::shared_ptr<ViewController> rootController() {
        auto app = AppDelegate::shared();
        return app->window ? app->window->rootViewController() : nullptr;
    }

    // The button a member takes to put an alert away: its cancel button, else
    // its first one. False for an alert without buttons.
    static bool dismiss(const AlertView& alert) {
        const long index = alert.cancelButtonIndex() >= 0 ? alert.cancelButtonIndex() : 0;
        auto button = alert.buttonAtIndex(index);
        if (!button) return false;
        std::printf("kovanto: tap %s\n", alert.buttonTitleAtIndex(index).c_str());
        std::fflush(stdout);
        return Driver().tap(*button).ok();
    }

    Status shot(const std::string& what) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++shots_);
        ScriptStep s;
        s.kind = ScriptStep::Kind::Screenshot;
        s.text = number + what + ".png";
        return runner_.run({s});
    }

    // The walk goes on whether a step worked or not; it says what failed.
    bool step(const ScriptStep& s) {
        const Status status = runner_.run({s});
        if (!status) {
            std::printf("kovanto: %s\n", status.error().localizedDescription.c_str());
            std::fflush(stdout);
        }
        return status.ok();
    }

    Status stopHere(const std::string& why) {
        std::printf("kovanto: the walk ends at %s\n", why.c_str());
        std::fflush(stdout);
        return shot("end");
    }

    static ScriptStep wait(double seconds) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Wait;
        s.seconds = seconds;
        return s;
    }
    static ScriptStep waitFor(const char* text) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::WaitFor;
        s.text = text;
        return s;
    }
    static ScriptStep tap(const char* text) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Tap;
        s.text = text;
        return s;
    }
    static ScriptStep swipeLeft() {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Swipe;
        s.direction = SwipeDirection::Left;
        return s;
    }
    static ScriptStep drag(Point from, Point by) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::Drag;
        s.from = from;
        s.by = by;
        return s;
    }

    ScriptRunner& runner_;
    int shots_ = 0;
};

}  // namespace

Status walkTheStart(ScriptRunner& runner) {
    return Walk(runner).run();
}

}  // namespace kv::app
