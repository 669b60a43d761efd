// The app in a desktop window (SDL2): draws the application's windows with the
// view renderer when something changed, turns the mouse into one finger and
// the keyboard into typing, and runs the main run loop on the real clock.
// Closing the window terminates the application.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Error.h"
#include "ui/Geometry.h"

namespace kv {
class ViewController;
class Window;
}  // namespace kv

namespace kv::app {

class WindowHost {
  public:
    struct Config {
        // Log the window's opening and every finished touch (with the view it
        // began on) on standard output.
        bool trace = false;
    };

    // Opens the window: 2 pixels per point, or 1 when the display is too
    // small for that. An error when there is no display to open it on.
    static Result<std::unique_ptr<WindowHost>> open(Config config);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    double scale() const { return scale_; }

    // Runs until the window is closed or the application terminates; the exit code.
    int run();

  private:
    struct Sdl;
    explicit WindowHost(Config config);
    bool handle(const void* event);  // an SDL_Event; false when the window closes
    void touch(Point pixel, int phase);
    void draw();

    Config config_;
    std::unique_ptr<Sdl> sdl_;
    double scale_ = 2;
    bool fingerDown_ = false;
    std::uint64_t finger_ = 0;
    Point last_;
    std::weak_ptr<Window> touchWindow_;
    std::string touchedClass_;
    bool shownOnce_ = false;
    // Compared only, never followed.
    const ViewController* drawnRoot_ = nullptr;
};

}  // namespace kv::app
