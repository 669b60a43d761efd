/*
 * Reads a driver script and plays it against the running app on the manual clock. parseScript
 * turns the source into steps and refuses a bad line before any step runs; parseLayoutNotes then
 * reads the same source again for its "# layout:" comments and needs those steps to check the shot
 * names. ScriptRunner::run plays the steps in order, stops at the first that fails, and adds the
 * layout faults gathered from the screenshots to its error. Waiting goes through runClock, which
 * moves script time in small steps and gives real time to requests still in flight.
 */
#include "host/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cmath>
#include <utility>

#include "Foundation/ScreenRegistry.h"
#include "device/Location.h"
#include "foundation/FileManager.h"
#include "host/ScreenSteps.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "net/HttpOperation.h"
#include "ui/Application.h"
#include "ui/DrawnLayout.h"
#include "ui/Driver.h"
#include "ui/Keyboard.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace kv::app {

namespace {

// The clock moves at most this far at once, and waitForText looks for its text again after each
// such step.
constexpr double kStepSeconds = 0.05;
// The message for a bad `wait` in parseScript names this limit as 600, so the two change together.
constexpr double kLongestWait = 600;
// Seconds of script time, not real time. The wait-for error in runStep spells out "20 seconds" and
// has to follow this value.
constexpr double kWaitForLimit = 20;
// Real seconds one clock run may spend letting requests already sent land.
constexpr double kLandingLimit = 15;

// Builds "NAME:LINE: message", for example "start.txt:12: wait-for needs a text". Lines count from
// 1, with blank and comment lines included.
Error lineError(const std::string& name, int line, const std::string& message) {
    return Error(kScriptErrorDomain, 1, name + ":" + std::to_string(line) + ": " + message);
}

// The carriage return counts as blank, so a script with CRLF line ends reads the same as one with
// LF. The result is a view into the caller's text and lives only as long as that text.
std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be the number: "1.5" passes, while "1.5s" fails because `ptr` stops before
// the end. from_chars ignores the locale, takes no leading "+", and can read "inf", which isfinite
// then refuses. `out` may already be changed when the result is false.
bool parseNumber(std::string_view text, double* out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

// "X,Y" as a point.
bool parsePoint(std::string_view text, Point* out) {
    // Splits at the first comma and trims both halves, so "10, 20" is good when passed whole. A
    // second comma ends up in the second half and fails there as a number.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return parseNumber(trim(text.substr(0, comma)), &out->x) &&
           parseNumber(trim(text.substr(comma + 1)), &out->y);
}

// KEY=VALUE pairs separated by blanks; a value may be in double quotes to
// hold blanks. The error says what is wrong.
Result<std::vector<std::pair<std::string, std::string>>> parsePairs(std::string_view text) {
    // For `id=7 title="Two words"` the result is (id, 7) and (title, Two words), in the order
    // written. Repeated keys are all kept, and text with nothing but blanks gives an empty list.
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size()) break;
        const std::size_t start = at;
        while (at < text.size() && !blank(text[at]) && text[at] != '=') ++at;
        // Covers a word without "=" and one that begins with it, such as "=5". The inner loop runs
        // on to the next blank only so that the message can quote the whole word.
        if (at >= text.size() || text[at] != '=' || at == start) {
            while (at < text.size() && !blank(text[at])) ++at;
            return Error(kScriptErrorDomain, 1,
                         "'" + std::string(text.substr(start, at - start)) + "' is not KEY=VALUE");
        }
        std::string key(text.substr(start, at - start));
        ++at;
        std::string value;
        if (at < text.size() && text[at] == '"') {
            // The value ends at the very next double quote. There is no escape, so a quoted value
            // can't contain one.
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos)
                return Error(kScriptErrorDomain, 1, "the value of " + key + " has no closing '\"'");
            value = text.substr(at + 1, close - at - 1);
            at = close + 1;
            // Without this, `a="x"b=2` would be read as two pairs although nothing separates them.
            if (at < text.size() && !blank(text[at]))
                return Error(kScriptErrorDomain, 1, "a blank must follow the quoted value of " + key);
        } else {
            // An unquoted value runs to the next blank and may be empty or hold more "=" signs:
            // "key=" gives an empty value and "q=a=b" gives "a=b".
            const std::size_t start = at;
            while (at < text.size() && !blank(text[at])) ++at;
            value = text.substr(start, at - start);
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

// Keeps the name to a single path component, so a screenshot lands directly in its folder. Bytes
// from 0x80 up pass, thanks to the unsigned cast, which lets UTF-8 names through.
bool validFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

// One pass over the source, one step for each line that is neither blank nor a comment. The first
// bad line ends it with an error that names the line, so a caller gets the complete script or none
// of it.
Result<std::vector<ScriptStep>> parseScript(std::string_view source, const std::string& name) {
    std::vector<ScriptStep> steps;
    int lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        // For a last line without a newline `end` is npos: substr then takes all that is left and
        // `source` becomes empty, which ends the loop.
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);

        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        // The first blank ends the verb and everything after it is the argument, inner blanks
        // included: "tap Log in" looks for the text "Log in".
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view verb = line.substr(0, space);
        const std::string_view argument = space == std::string_view::npos ? "" : trim(line.substr(space));

        ScriptStep step;
        step.line = lineNumber;
        const auto fail = [&](const std::string& message) { return lineError(name, lineNumber, message); };
        if (verb == "tap" || verb == "type" || verb == "wait-for") {
            step.kind = verb == "tap"    ? ScriptStep::Kind::Tap
                        : verb == "type" ? ScriptStep::Kind::Type
                                         : ScriptStep::Kind::WaitFor;
            if (argument.empty()) return fail(std::string(verb) + " needs a text");
            step.text = argument;
        } else if (verb == "wait") {
            step.kind = ScriptStep::Kind::Wait;
            if (!parseNumber(argument, &step.seconds) || step.seconds < 0 || step.seconds > kLongestWait)
                return fail("wait needs seconds, a number from 0 to 600");
        } else if (verb == "screenshot") {
            step.kind = ScriptStep::Kind::Screenshot;
            if (!validFileName(argument)) return fail("screenshot needs a file name without '/'");
            step.text = argument;
            // From here on a screenshot's text always ends in ".png": "home" becomes "home.png"
            // and "home.png" stays. checkLayout relies on that when it cuts off four characters.
            if (step.text.size() < 4 || step.text.substr(step.text.size() - 4) != ".png") step.text += ".png";
        } else if (verb == "swipe") {
            step.kind = ScriptStep::Kind::Swipe;
            if (argument == "left")
                step.direction = SwipeDirection::Left;
            else if (argument == "right")
                step.direction = SwipeDirection::Right;
            else if (argument == "up")
                step.direction = SwipeDirection::Up;
            else if (argument == "down")
                step.direction = SwipeDirection::Down;
            else
                return fail("swipe needs left, right, up or down");
        } else if (verb == "push") {
            step.kind = ScriptStep::Kind::Push;
            if (argument.empty()) return fail("push needs a JSON file");
            step.text = argument;
        } else if (verb == "drag") {
            step.kind = ScriptStep::Kind::Drag;
            // The first blank separates the two points, so the first must be written without one
            // inside: "10,20 0,-50" is good, "10, 20 0,-50" is not.
            const std::size_t gap = argument.find_first_of(" \t");
            if (gap == std::string_view::npos || !parsePoint(argument.substr(0, gap), &step.from) ||
                !parsePoint(trim(argument.substr(gap)), &step.by))
                return fail("drag needs X,Y DX,DY");
        } else if (verb == "open") {
            step.kind = ScriptStep::Kind::Open;
            const std::size_t gap = argument.find_first_of(" \t");
            step.text = argument.substr(0, gap);
            if (step.text.empty()) return fail("open needs a screen class");
            auto pairs = parsePairs(gap == std::string_view::npos ? "" : argument.substr(gap));
            if (!pairs) return fail("open " + step.text + ": " + pairs.error().localizedDescription);
            step.pairs = std::move(*pairs);
            // The class and its keys are checked while parsing, so a misspelt one is told before
            // any step runs. The screens must therefore be registered before parseScript is
            // called.
            const ScreenRegistry& registry = ScreenRegistry::shared();
            if (!registry.contains(step.text))
                return fail("open: no screen class '" + step.text + "' is registered");
            const std::vector<std::string> keys = registry.keysOf(step.text);
            for (const auto& [key, value] : step.pairs)
                if (std::find(keys.begin(), keys.end(), key) == keys.end())
                    return fail("open " + step.text + ": unknown key '" + key + "'");
        } else if (verb == "back" || verb == "shake") {
            step.kind = verb == "back" ? ScriptStep::Kind::Back : ScriptStep::Kind::Shake;
            if (!argument.empty()) return fail(std::string(verb) + " takes nothing after it");
        } else if (verb == "tap-at") {
            step.kind = ScriptStep::Kind::TapAt;
            if (!parsePoint(argument, &step.from)) return fail("tap-at needs X,Y");
        } else if (verb == "long-press") {
            step.kind = ScriptStep::Kind::LongPress;
            if (argument.empty()) return fail("long-press needs a text");
            step.text = argument;
        } else if (verb == "pick-photo") {
            step.kind = ScriptStep::Kind::PickPhoto;
            if (!validFileName(argument)) return fail("pick-photo needs a picture's name without '/'");
            step.text = argument;
        } else if (verb == "locate") {
            step.kind = ScriptStep::Kind::Location;
            // `locate` and `location` share one kind of step and one parser, and differ only in
            // which settings they accept: this one a position, the other anything but a position.
            // The text is stored and parsed again by applySetting when the step runs.
            Result<LocationServices::Setting> setting = LocationServices::parseSetting(argument);
            if (!setting || setting->kind != LocationServices::Setting::Kind::At)
                return fail("locate needs LAT,LON (latitude -90 to 90, longitude -180 to 180)");
            step.text = argument;
        } else if (verb == "location") {
            step.kind = ScriptStep::Kind::Location;
            Result<LocationServices::Setting> setting = LocationServices::parseSetting(argument);
            if (!setting || setting->kind == LocationServices::Setting::Kind::At)
                return fail("location needs denied, restricted, undetermined, off or fail");
            step.text = argument;
        } else if (verb == "keyboard") {
            step.kind = ScriptStep::Kind::Keyboard;
            if (argument != "zh-Hans" && argument != "en-US") return fail("keyboard needs zh-Hans or en-US");
            step.text = argument;
        } else if (verb == "scan") {
            step.kind = ScriptStep::Kind::Scan;
            if (argument.empty()) return fail("scan needs a code");
            step.text = argument;
        } else {
            return fail("unknown step '" + std::string(verb) + "'");
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Reads lines such as `# layout: home "Hello" cut on purpose`, which parseScript skips as
// comments. The reason must be there but is not stored; only the shot, the text and the line are.
Result<std::vector<LayoutNote>> parseLayoutNotes(std::string_view source, const std::string& name,
                                                 const std::vector<ScriptStep>& steps) {
    constexpr std::string_view kMark = "# layout:";
    std::vector<LayoutNote> notes;
    int lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        const std::size_t end = source.find('\n');
        const std::string_view line = trim(source.substr(0, end));
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        if (line.substr(0, kMark.size()) != kMark) continue;
        const auto fail = [&](const std::string& message) { return lineError(name, lineNumber, message); };
        std::string_view rest = trim(line.substr(kMark.size()));
        const std::size_t gap = rest.find_first_of(" \t");
        LayoutNote note;
        note.line = lineNumber;
        note.shot = rest.substr(0, gap);
        // Brings the name to the form parseScript gives a screenshot step, so that `# layout:
        // home` and `screenshot home` compare equal.
        if (note.shot.size() < 4 || note.shot.substr(note.shot.size() - 4) != ".png") note.shot += ".png";
        rest = gap == std::string_view::npos ? std::string_view() : trim(rest.substr(gap));
        // `rest` must open with a quote, and the search for the closing one begins behind it. A
        // `close` of 1 means the quotes hold nothing, which is refused like a missing quote.
        const std::size_t close = rest.empty() || rest.front() != '"' ? std::string_view::npos : rest.find('"', 1);
        if (close == std::string_view::npos || close == 1)
            return fail("a layout note needs SHOT \"TEXT\" and why the text is right");
        note.text = rest.substr(1, close - 1);
        if (trim(rest.substr(close + 1)).empty()) return fail("a layout note must say why the text is right");
        // A note for a shot that no step takes would never be used, so a renamed or removed
        // screenshot shows up here as an error. The note may stand before or after its step, since
        // all steps are known by now.
        const bool taken = std::any_of(steps.begin(), steps.end(), [&](const ScriptStep& step) {
            return step.kind == ScriptStep::Kind::Screenshot && step.text == note.shot;
        });
        if (!taken) return fail("the layout note names " + note.shot + ", which no screenshot step takes");
        notes.push_back(std::move(note));
    }
    return notes;
}

// Reads the file, requires a JSON object at the top level and hands it to the application as a
// remote notification. An unreadable file and an unsuitable payload both give code 7, told apart
// by the message.
Status deliverPushFile(const std::string& path) {
    Result<std::string> text = FileManager::readText(path);
    if (!text)
        return Error(kScriptErrorDomain, 7,
                     "cannot read the push file " + path + ": " + text.error().localizedDescription);
    Result<Value> payload = parseJSON(*text);
    if (!payload || !payload->isDictionary())
        return Error(kScriptErrorDomain, 7, "the push file " + path + " holds no JSON object");
    Application::shared()->receiveRemoteNotification(*payload);
    return {};
}

// Moves script time by `seconds` in steps of at most 0.05: 0.12 runs as 0.05, 0.05 and 0.02. After
// each step the loop also runs for `realSlice` of real time. The body runs once even for 0
// seconds, so "wait 0" still lets the loop work, and the small tolerance at the end keeps a
// rounding remainder from costing another round.
void runClock(double seconds, double realSlice) {
    RunLoop& loop = RunLoop::main();
    const auto landed = [] { return HttpOperation::inFlightCount() == 0; };
    // One budget for the whole call, not for each step. Once it is used up, the remaining steps go
    // on without waiting for requests.
    double landing = kLandingLimit;
    double left = seconds;
    do {
        const double step = left < kStepSeconds ? left : kStepSeconds;
        loop.advance(step);
        left -= step;
        // The condition is never true, so this call ends by its time limit and not by something
        // that happened.
        loop.runUntil([] { return false; }, realSlice);
        // The service answers in real time while this clock is manual: on a
        // busy machine an answer would otherwise land seconds of script time
        // late. A request that never answers holds the run only so long.
        if (landing > 0 && !landed()) {
            // The time really spent is measured and taken off the budget: if answers land after 2
            // seconds, 13 of the 15 are left for later steps.
            const auto start = std::chrono::steady_clock::now();
            loop.runUntil(landed, landing);
            landing -= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    } while (left > 1e-9);
}

// Runs the clock until the text shows, as a member waits for a screen; a tip
// that showed it since the driver was made counts though it went again, and
// one still coming in once it is drawn, so that the next step sees it.
bool waitForText(Driver& driver, const std::string& text, double realSlice) {
    // The text is looked for before any time passes, so one already showing costs no script time.
    // Otherwise the clock moves 0.05 at a time, about 400 rounds up to the limit. Real time spent
    // waiting for requests inside runClock does not count as waited.
    for (double waited = 0; !driver.seenText(text, true); waited += kStepSeconds) {
        if (waited >= kWaitForLimit) return false;
        runClock(kStepSeconds, realSlice);
    }
    return true;
}

ScriptRunner::ScriptRunner(Config config) : config_(std::move(config)) {}

// A failing step ends the script, as later steps build on the screen it should have reached.
// Layout faults don't stop it; they are collected and told together at the end.
Status ScriptRunner::run(const std::vector<ScriptStep>& steps) {
    std::string failure;
    for (const ScriptStep& step : steps) {
        if (Status status = runStep(step); !status) {
            // The step's own message gets the script name and line in front, then is kept as plain
            // text so that layout faults can be joined to it.
            failure = lineError(config_.name, step.line, status.error().localizedDescription).localizedDescription;
            break;
        }
        // Work the step left ready on the loop is done before the next step starts.
        RunLoop::main().runUntilIdle();
    }
    // Faults found before a failing step are still reported, one on each line under the failure.
    // With no failure they alone make the run an error.
    for (const std::string& fault : layoutFaults_) failure += (failure.empty() ? "" : "\n") + fault;
    // Emptied so that a second run on the same runner does not report them again.
    layoutFaults_.clear();
    if (failure.empty()) return {};
    return Error(kScriptErrorDomain, 1, failure);
}

// Checks every window the driver lists, not just the front one, and records each finding that no
// note accepts.
void ScriptRunner::checkLayout(const ScriptStep& shot) {
    for (const std::shared_ptr<Window>& window : Driver().windows()) {
        for (const DrawnLayoutFinding& finding : checkDrawnLayout(*window)) {
            const bool accepted =
                std::any_of(config_.layoutNotes.begin(), config_.layoutNotes.end(), [&](const LayoutNote& note) {
                    // Shot and text must both match exactly, so a note made for one screenshot
                    // does not excuse the same text in another.
                    return note.shot == shot.text && note.text == finding.text;
                });
            if (accepted) continue;
            // Drops the ".png" so that the suggested comment is in the short form a script writes;
            // parseLayoutNotes puts it back.
            const std::string shotName = shot.text.substr(0, shot.text.size() - 4);
            layoutFaults_.push_back(lineError(config_.name, shot.line,
                                              "layout: " + shot.text + ": " + finding.describe() +
                                                  " (if it is right, say why: # layout: " + shotName + " \"" +
                                                  finding.text + "\" ...)")
                                        .localizedDescription);
        }
    }
}

// The driver is made anew for each step, so a tip that came and went during an earlier step does
// not satisfy the waiting in this one.
Status ScriptRunner::runStep(const ScriptStep& step) {
    Driver driver;
    const auto log = [&](const std::string& line) {
        // The log callback is optional; an empty one is skipped.
        if (config_.log) config_.log(line);
    };
    switch (step.kind) {
        case ScriptStep::Kind::Tap:
            log("tap " + step.text);
            if (!waitForText(driver, step.text, config_.realSlice))
                return Error(kScriptErrorDomain, 2, "no visible text '" + step.text + "'");
            // The driver's tap waits until the text's view can take the finger.
            return driver.tap(step.text);
        case ScriptStep::Kind::Type:
            log("type " + step.text);
            return driving::typeText(step.text);
        case ScriptStep::Kind::Wait:
            // Waits script time, so how long it really takes depends on `realSlice` and on the
            // requests in flight.
            runClock(step.seconds, config_.realSlice);
            return {};
        case ScriptStep::Kind::WaitFor: {
            log("wait for " + step.text);
            if (!waitForText(driver, step.text, config_.realSlice))
                return Error(kScriptErrorDomain, 3, "'" + step.text + "' did not show within 20 seconds");
            return {};
        }
        case ScriptStep::Kind::Screenshot: {
            const std::string path = config_.screenshotsDir + "/" + step.text;
            log("screenshot " + path);
            // A shot that could not be written returns here, so `screenshots_` lists only files
            // that were written, and the layout check does not run for it.
            if (Status status = driver.screenshot(path); !status) return status;
            screenshots_.push_back(path);
            if (config_.checkLayout) checkLayout(step);
            return {};
        }
        case ScriptStep::Kind::Swipe: {
            // The stroke the driver's swipe makes, across the middle of the
            // screen whatever view is there.
            std::vector<std::shared_ptr<Window>> windows = driver.windows();
            if (windows.empty()) return Error(kScriptErrorDomain, 4, "no window is shown");
            const Rect bounds = windows.front()->bounds();
            Point by;
            // parseScript sets exactly one direction, so one of these four lines applies.
            if (step.direction & SwipeDirection::Right) by = {120, 0};
            if (step.direction & SwipeDirection::Left) by = {-120, 0};
            if (step.direction & SwipeDirection::Down) by = {0, 120};
            if (step.direction & SwipeDirection::Up) by = {0, -120};
            // Starting half a stroke before the centre puts the middle of the stroke on the
            // centre: on a 320 by 480 window a right swipe runs from (100, 240) to (220, 240).
            const Point from{bounds.size.width / 2 - by.x / 2, bounds.size.height / 2 - by.y / 2};
            return driver.drag(from, by, 1200);
        }
        case ScriptStep::Kind::Drag:
            return driver.drag(step.from, step.by, 600);
        case ScriptStep::Kind::Open:
            log("open " + step.text);
            return openScreen(step.text, ScreenArguments(step.pairs));
        case ScriptStep::Kind::Back:
            log("back");
            return goBack();
        case ScriptStep::Kind::TapAt:
            return driver.tapAt(step.from);
        case ScriptStep::Kind::LongPress: {
            log("long-press " + step.text);
            // The view is looked up only after the text has shown, and can still be null, for
            // instance when a tip that counted as seen has gone again. Both cases give the same
            // error.
            auto view = waitForText(driver, step.text, config_.realSlice) ? driver.findByText(step.text) : nullptr;
            if (!view) return Error(kScriptErrorDomain, 2, "no visible text '" + step.text + "'");
            return driver.longPress(*view);
        }
        case ScriptStep::Kind::Shake:
            log("shake");
            return driver.shake();
        case ScriptStep::Kind::PickPhoto:
            log("pick-photo " + step.text);
            return pickPhoto(step.text);
        case ScriptStep::Kind::Location:
            log("location " + step.text);
            return LocationServices::shared()->applySetting(step.text);
        case ScriptStep::Kind::Scan:
            log("scan " + step.text);
            return scanCode(step.text);
        case ScriptStep::Kind::Keyboard:
            log("keyboard " + step.text);
            Keyboard::shared()->setInputLanguage(step.text);
            return {};
        case ScriptStep::Kind::Push: {
            std::string path = step.text;
            // A relative path is tried from the working folder first and then beside the script:
            // with the script "tests/a.txt", a missing "note.json" becomes "tests/note.json". An
            // absolute path is left alone. front() needs a non-empty path, which parseScript makes
            // sure of.
            const std::size_t slash = config_.name.rfind('/');
            if (path.front() != '/' && !FileManager::exists(path) && slash != std::string::npos)
                path = config_.name.substr(0, slash + 1) + path;
            log("push " + path);
            return deliverPushFile(path);
        }
    }
    return {};
}

}  // namespace kv::app
