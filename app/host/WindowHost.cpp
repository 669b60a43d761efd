/*
 * Shows the application's windows in one SDL window and feeds mouse and keyboard input back into
 * them. The open function resolves SDL at run time, then builds a window, renderer, texture and
 * cairo canvas of one pixel size; run then loops on one thread over input, run-loop work and
 * drawing. Input passes through handle to touch or to the text driving calls, and a frame goes
 * from view tree to canvas to texture to screen. Touch state lives between events in the host, so
 * a press, its moves and its release form one finger.
 */
#include "host/WindowHost.h"

#include <SDL.h>
#include <cairo.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/Screen.h"
#include "ui/TextDriving.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::app {

namespace {

// Longest wait for input in one turn of the loop, so run-loop work gets its turn about 60 times a
// second even when nobody touches anything.
constexpr int kFrameMilliseconds = 16;
constexpr int kDown = 0;
constexpr int kMove = 1;
constexpr int kUp = 2;

// The SDL functions the window uses. The library (and the display, sound and
// input libraries it brings) is loaded only when a window opens, so a
// headless run never maps it.
#define KV_SDL_FUNCTIONS(X)                                                                                 \
    X(Init) X(Quit) X(GetError) X(GetDisplayUsableBounds) X(CreateWindow) X(DestroyWindow) X(CreateRenderer) \
    X(DestroyRenderer) X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(RenderClear) X(RenderCopy)     \
    X(RenderPresent) X(StartTextInput) X(WaitEventTimeout) X(PollEvent)

// Each pointer takes its type from SDL's own declaration through decltype, which needs no linking.
// A function added to the list above is both declared here and resolved at load.
struct SdlLibrary {
#define KV_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    KV_SDL_FUNCTIONS(KV_SDL_POINTER)
#undef KV_SDL_POINTER
    std::string error;
};

// Loaded once for the process; `error` says why when it could not be.
const SdlLibrary& sdlLibrary() {
    // The handle is not closed, so the resolved pointers stay valid until the process ends.
    static const SdlLibrary library = [] {
        SdlLibrary loaded;
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            loaded.error = why ? why : "libSDL2-2.0.so.0 cannot be loaded";
            return loaded;
        }
// Only the first missing function is reported; later misses leave the message as it is.
#define KV_SDL_RESOLVE(name)                                                                       \
    loaded.name = reinterpret_cast<decltype(&SDL_##name)>(dlsym(handle, "SDL_" #name));          \
    if (!loaded.name && loaded.error.empty()) loaded.error = "libSDL2 has no SDL_" #name;
        KV_SDL_FUNCTIONS(KV_SDL_RESOLVE)
#undef KV_SDL_RESOLVE
        return loaded;
    }();
    return library;
}

}  // namespace

// What SDL and cairo hold for one window. Members may still be null when opening stops halfway, so
// the destructor checks each, releases texture, renderer and window in that order, and quits SDL
// last.
struct WindowHost::Sdl {
    const SdlLibrary& api = sdlLibrary();
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    cairo_surface_t* canvas = nullptr;
    int width = 0;
    int height = 0;

    ~Sdl() {
        if (canvas) cairo_surface_destroy(canvas);
        if (texture) api.DestroyTexture(texture);
        if (renderer) api.DestroyRenderer(renderer);
        if (window) api.DestroyWindow(window);
        api.Quit();
    }
};

WindowHost::WindowHost(Config config) : config_(config) {}

// Defined here because destroying the unique_ptr needs the complete Sdl type, which the header
// only declares.
WindowHost::~WindowHost() = default;

Result<std::unique_ptr<WindowHost>> WindowHost::open(Config config) {
    const SdlLibrary& api = sdlLibrary();
    if (!api.error.empty())
        return Error("KVAppWindowErrorDomain", 1, "kovanto: no window library: " + api.error);
    // SDL's error text is read while the Error is built, before an early return destroys the host
    // and with it shuts SDL down.
    const auto sdlError = [&api](const std::string& what) {
        return Error("KVAppWindowErrorDomain", 1, "kovanto: " + what + ": " + api.GetError());
    };
    if (api.Init(SDL_INIT_VIDEO) != 0) return sdlError("no display to open a window on");
    std::unique_ptr<WindowHost> host(new WindowHost(config));
    // Made only after Init succeeded, since its destructor calls Quit; from here on an early
    // return cleans up by itself.
    host->sdl_ = std::make_unique<Sdl>();
    Sdl& sdl = *host->sdl_;

    const Size points = Screen::size();
    // Scale 2 when the phone fits on the display at 2 pixels per point, else 1.
    SDL_Rect usable{0, 0, 0, 0};
    // A screen 800 points high needs 1600 pixels at scale 2, so a usable height of 1040 gives
    // scale 1. When the display cannot be measured, scale 2 stays.
    if (api.GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < points.height * 2)
        host->scale_ = 1;
    sdl.width = static_cast<int>(std::lround(points.width * host->scale_));
    sdl.height = static_cast<int>(std::lround(points.height * host->scale_));

    sdl.window = api.CreateWindow("Kovanto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sdl.width,
                                  sdl.height, SDL_WINDOW_SHOWN);
    if (!sdl.window) return sdlError("cannot open a window");
    sdl.renderer = api.CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) return sdlError("cannot draw into the window");
    // cairo's ARGB32 words are SDL's ARGB8888 in native byte order.
    sdl.texture = api.CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    sdl.width, sdl.height);
    if (!sdl.texture) return sdlError("cannot draw into the window");
    sdl.canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sdl.width, sdl.height);
    // Makes SDL deliver typed characters as SDL_TEXTINPUT events, which handle relies on.
    api.StartTextInput();
    return host;
}

int WindowHost::run() {
    const SdlLibrary& api = sdl_->api;
    std::shared_ptr<Application> application = Application::shared();
    RunLoop& loop = RunLoop::main();
    bool open = true;
    while (open && !application->isTerminated()) {
        // The first turn draws even without input or work.
        bool changed = !shownOnce_;
        SDL_Event event;
        if (api.WaitEventTimeout(&event, kFrameMilliseconds)) {
            // Any event counts as a change, including an uncovered window; the queue is then
            // emptied so that a burst of mouse moves costs one frame.
            changed = true;
            open = handle(&event);
            while (open && api.PollEvent(&event)) open = handle(&event);
        }
        if (loop.runUntilIdle() > 0) changed = true;
        if (open && changed) draw();
    }
    application->terminate();
    // Gives work queued by the termination a chance to run before the host returns.
    loop.runUntilIdle();
    return 0;
}

bool WindowHost::handle(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            return event.window.event != SDL_WINDOWEVENT_CLOSE;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                touch({double(event.button.x), double(event.button.y)}, kDown);
            break;
        case SDL_MOUSEMOTION:
            if (fingerDown_) touch({double(event.motion.x), double(event.motion.y)}, kMove);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                touch({double(event.button.x), double(event.button.y)}, kUp);
            break;
        case SDL_TEXTINPUT:
            // Typing with no input focused goes nowhere, as on the phone.
            (void)driving::typeText(event.text.text);
            break;
        case SDL_KEYDOWN:
            // Backspace and return produce no text input event, so they are taken from the key
            // press.
            if (event.key.keysym.sym == SDLK_BACKSPACE) (void)driving::pressBackspace();
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                (void)driving::pressReturn();
            break;
        default:
            break;
    }
    return true;
}

// Turns one mouse phase into a touch. Pixels become points first: pixel 300,500 at scale 2 is
// point 150,250. Moves and the release go to the window where the press began, even when the
// pointer has left it.
void WindowHost::touch(Point pixel, int phase) {
    const Point at{pixel.x / scale_, pixel.y / scale_};
    std::shared_ptr<Window> window;
    if (phase == kDown) {
        if (fingerDown_) return;
        window = Driver().windowAt(at);
        if (!window) return;
        std::shared_ptr<View> hit = window->hitTest(window->convertPointFrom(at, nullptr), nullptr);
        // The name is kept as text because the view may be gone by the time the release is logged.
        touchedClass_ = hit ? hit->className() : "";
        touchWindow_ = window;
        fingerDown_ = true;
        // A new id for each press; its moves and release carry the same one.
        ++finger_;
        last_ = at;
    } else {
        if (!fingerDown_) return;
        window = touchWindow_.lock();
        // Cleared before the window check, so a window that vanished mid-stroke does not block the
        // next press.
        if (phase == kUp) fingerDown_ = false;
        if (!window) return;
        if (phase == kMove && at == last_) return;
    }
    Touch t;
    t.id = finger_;
    t.phase = phase == kDown ? TouchPhase::Began : phase == kMove ? TouchPhase::Moved : TouchPhase::Ended;
    t.locationInWindow = window->convertPointFrom(at, nullptr);
    t.previousLocationInWindow = window->convertPointFrom(last_, nullptr);
    last_ = at;
    window->sendEvent({t});
    if (phase == kUp && config_.trace) {
        std::printf("kovanto: touch ended at %.1f,%.1f on %s\n", at.x, at.y, touchedClass_.c_str());
        std::fflush(stdout);
    }
}

void WindowHost::draw() {
    Sdl& sdl = *sdl_;
    const SdlLibrary& api = sdl.api;
    cairo_t* cr = cairo_create(sdl.canvas);
    // The canvas is reused, so black covers the previous frame first.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale_, scale_);
    // Bottom to top, as the screen stacks them.
    for (const std::shared_ptr<Window>& window : Application::shared()->windows()) {
        if (!window->isVisible()) continue;
        window->layoutIfNeeded();
        // Save and restore keep one window's offset from adding to the next one's.
        cairo_save(cr);
        const Rect frame = window->frame();
        cairo_translate(cr, frame.origin.x, frame.origin.y);
        drawViewTree(cr, *window);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(sdl.canvas);
    api.UpdateTexture(sdl.texture, nullptr, cairo_image_surface_get_data(sdl.canvas),
                      cairo_image_surface_get_stride(sdl.canvas));
    api.RenderClear(sdl.renderer);
    api.RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    api.RenderPresent(sdl.renderer);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (config_.trace) {
            std::printf("kovanto: window shown %dx%d at scale %g\n", sdl.width, sdl.height, scale_);
            std::fflush(stdout);
        }
    }
    // The root controller the person now sees, once it has been drawn.
    auto key = Application::shared()->keyWindow();
    const ViewController* root = key ? key->rootViewController().get() : nullptr;
    // Without a key window root is null, so the same controller coming back later is logged again.
    if (root != drawnRoot_) {
        drawnRoot_ = root;
        if (config_.trace && root) {
            std::printf("kovanto: root shown %s\n", root->className().c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace kv::app
