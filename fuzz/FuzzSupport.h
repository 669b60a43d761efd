// What every fuzz target shares: a private app home, the manual clock, a
// quiet log, and the reset between inputs that the tests use too, so that no
// input leaves state behind for the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::fuzz {

// Once per process: a fresh app home under /tmp (removed at exit), the manual
// clock, only errors logged.
void setUpProcess();

// Runs queued work and due timers on the manual clock, then drops every
// shared instance, queued call and timer.
void settleAndReset();

// Feeds the target every seed of its corpus once (fuzz/corpus/<name>), so
// that what its code fills once (fonts, the app's screens, type tables) is
// there before the first input is counted: an input that leaves more
// allocated than it found makes libFuzzer stop for a leak check.
void warmUp(std::string_view name, int (*one)(const std::uint8_t*, std::size_t));

// Feeds the target texts that reach what a text's layout loads once: the
// fallback fonts of every script (a sample of the code points of each block)
// and the face pictures "[face000]" to "[face999]". Without it each input
// with a script or a face not seen before leaves the loaded font or picture
// behind, and libFuzzer stops for a leak check.
void warmUpTexts(int (*one)(const std::uint8_t*, std::size_t));

// The app home's files as they are now: restoreHome() then puts them back
// after each input (a file changed is written back, a file made is removed),
// so that what the code stores (plists it appends to, databases) does not
// grow from input to input and each input meets the same home. Before
// keepHome() restoreHome() does nothing.
void keepHome();
void restoreHome();

// A database the code keeps open from input to input (a target that puts its
// store back after the reset instead of opening it again for every input):
// keepHome() also takes its rows as they are, and restoreHome() copies them
// back into the open file when an input changed them. Its files are not
// among those restoreHome() writes back, which an open database would not
// see. Called before keepHome().
void keepDatabase(const std::string& path);

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kv::fuzz
