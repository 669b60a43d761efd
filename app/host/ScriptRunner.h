// Driver steps read from a script, one a line, run against the app's windows
// on the run loop's manual clock:
//
//   tap TEXT              touch the visible text (a label, a button title) once
//                         it shows and can take a finger (nothing over it, enabled)
//   type TEXT             type into the input that has the keyboard
//   wait SECONDS          let the clock run (answers from the network arrive meanwhile)
//   wait-for TEXT         let the clock run until the text shows, or a tip showed it
//                         since the step began (at most 20 seconds)
//   screenshot NAME       write NAME.png into the screenshots folder
//   swipe left|right|up|down   a quick stroke across the middle of the screen
//   drag X,Y DX,DY        a finger from window point X,Y moved by DX,DY
//   push FILE             deliver the push payload of a JSON file (relative to
//                         the script's folder when not found as given)
//   open CLASS [KEY=VALUE ...]   build a registered screen (see ScreenRegistry)
//                         and push or present it as its openers do; a value
//                         with spaces goes in double quotes: title="a b"
//   back                  pop the top screen, or dismiss a presented one
//   tap-at X,Y            touch the window point X,Y
//   long-press TEXT       hold a finger on the visible text for a second
//   shake                 shake the phone
//   pick-photo NAME       answer the open photo picker with that picture of
//                         the photo folder (--photos), named with or without
//                         its extension
//   locate LAT,LON        allow the location and put the phone there
//   location denied|off   the member refused the location, or switched it off
//   scan CODE             hold a QR code with that text before the open scanner
//   keyboard zh-Hans|en-US   the drawn keyboard's input language: the pinyin
//                         plane with its candidate bar, or the English one
//
// "#" starts a comment; blank lines are skipped.
//
// With the layout check on, every screenshot is also checked for texts cut,
// past an edge or drawn under a text or a picture (ui/DrawnLayout.h); each
// finding fails the run unless a comment names its shot and text and says
// why it is right:
//
//   # layout: SHOT "TEXT" why the text is right as drawn
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Error.h"
#include "ui/Geometry.h"
#include "ui/SwipeGestureRecognizer.h"

namespace kv::app {

inline constexpr const char kScriptErrorDomain[] = "KVAppScriptErrorDomain";

struct ScriptStep {
    enum class Kind {
        Tap, Type, Wait, WaitFor, Screenshot, Swipe, Drag, Push,
        Open, Back, TapAt, LongPress, Shake, PickPhoto, Location, Scan, Keyboard,
    };
    Kind kind = Kind::Wait;
    int line = 0;      // 1-based, for messages
    // tap, type, wait-for, push, long-press, pick-photo, scan; the class of
    // open; the file name (with ".png") of screenshot; the location setting
    // ("LAT,LON", "denied", "off") of locate and location; the input language of keyboard
    std::string text;
    std::vector<std::pair<std::string, std::string>> pairs;  // open's KEY=VALUE pairs, in order
    double seconds = 0;
    SwipeDirection direction = SwipeDirection::Left;
    Point from;  // drag, tap-at
    Point by;
};

// The steps of a script; `name` (the file) goes into messages, which name the
// line. An open of a class or key the screen registry does not know is refused
// here, before anything runs.
Result<std::vector<ScriptStep>> parseScript(std::string_view source, const std::string& name);

// A script's word that the layout findings of one text on one shot are right.
struct LayoutNote {
    std::string shot;  // with ".png"
    std::string text;
    int line = 0;
};

// The layout notes of a script; a note that is not SHOT "TEXT" REASON, or
// names a shot no step of `steps` takes, is refused naming its line.
Result<std::vector<LayoutNote>> parseLayoutNotes(std::string_view source, const std::string& name,
                                                 const std::vector<ScriptStep>& steps);

// Reads a push payload (a JSON object) from the file and hands it to the
// application as the push service would; an error naming the file otherwise.
Status deliverPushFile(const std::string& path);

// Moves the manual clock on by `seconds` in frame-sized steps; after each,
// the run loop takes in work that arrives within `realSlice` seconds of real
// time (answers from the network, which come from other threads), and waits
// for requests already sent to land (up to a bound of real time per call).
void runClock(double seconds, double realSlice);

class ScriptRunner {
  public:
    struct Config {
        std::string name;                             // the script's file, for messages
        std::string screenshotsDir;                   // must exist
        std::function<void(const std::string&)> log;  // one line per step; may be empty
        double realSlice = 0.01;
        // Check the drawn layout at every screenshot; what the notes accept passes.
        bool checkLayout = false;
        std::vector<LayoutNote> layoutNotes;
    };

    explicit ScriptRunner(Config config);

    // Runs the steps in order and stops at the first that fails; the error
    // names the script and the line. Layout findings no note accepts fail the
    // run once its steps are done (or with the step that failed), all named.
    Status run(const std::vector<ScriptStep>& steps);

    // Paths of the screenshots written so far.
    const std::vector<std::string>& screenshots() const { return screenshots_; }

  private:
    Status runStep(const ScriptStep& step);
    void checkLayout(const ScriptStep& shot);

    Config config_;
    std::vector<std::string> screenshots_;
    std::vector<std::string> layoutFaults_;
};

}  // namespace kv::app
