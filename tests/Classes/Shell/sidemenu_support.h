// Shared pieces of the side-menu tests: plain screens to put in the container,
// a delegate that records what it hears, and a finger that moves at exact
// times so the pan's release velocity reads exactly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Shell/RVSideMenu.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::test {

// A screen with a coloured ground and a few labelled rows starting at `left`.
class PlainScreen : public ViewController {
  public:
    PlainScreen(Color ground, std::vector<std::string> rows, double left = 20)
        : ground_(ground), rows_(std::move(rows)), left_(left) {}
    void viewDidLoad() override {
        view()->setBackgroundColor(ground_);
        double y = 40;
        for (const std::string& text : rows_) {
            auto label = std::make_shared<Label>(Rect{left_, y, 200, 30});
            label->setText(text);
            label->setFont(Font::boldSystem(20));
            label->setTextColor(Color::white());
            view()->addSubview(label);
            y += 60;
        }
    }

  private:
    Color ground_;
    std::vector<std::string> rows_;
    double left_;
};

class RecordingSideMenuDelegate : public RVSideMenuDelegate {
  public:
    void sideMenuDidRecognizePanGesture(RVSideMenu&, PanGestureRecognizer&) override { ++pans; }
    void sideMenuWillShowLeftMenuViewController(RVSideMenu&, ViewController&) override {
        calls.push_back("willShowLeft");
    }
    void sideMenuDidShowLeftMenuViewController(RVSideMenu&, ViewController&) override {
        calls.push_back("didShowLeft");
    }
    void sideMenuWillHideLeftMenuViewController(RVSideMenu&, ViewController&) override {
        calls.push_back("willHideLeft");
    }
    void sideMenuDidHideLeftMenuViewController(RVSideMenu&, ViewController&) override {
        calls.push_back("didHideLeft");
    }

    int pans = 0;
    std::vector<std::string> calls;
};

// One finger on a window. Moves are 1/64 s apart, so times and paces stay
// exact binary fractions and the pan's velocity (read over the last tenth of
// a second, six moves) comes out exactly as asked.
class Finger {
  public:
    static constexpr double kStep = 1.0 / 64;

    explicit Finger(Window& window) : window_(window) {}

    void down(Point at) {
        at_ = at;
        send(TouchPhase::Began);
    }
    void moveTo(Point at) {
        RunLoop::main().advance(kStep);
        at_ = at;
        send(TouchPhase::Moved);
    }
    // Six moves along x at `velocity` points per second ending at `endX`,
    // after one jump to where they start.
    void glideTo(double endX, double velocity) {
        const double dx = velocity * kStep;
        moveTo({endX - 6 * dx, at_.y});
        for (int i = 5; i >= 0; --i) moveTo({endX - i * dx, at_.y});
    }
    // Lifts where it is, without a pause, so the release keeps the pace.
    void up() { send(TouchPhase::Ended); }

  private:
    void send(TouchPhase phase) {
        Touch t;
        t.id = 77;
        t.phase = phase;
        t.locationInWindow = at_;
        t.timestamp = currentClock().now();
        Event event;
        event.timestamp = t.timestamp;
        window_.sendEvent({t}, event);
    }

    Window& window_;
    Point at_;
};

}  // namespace kv::test
