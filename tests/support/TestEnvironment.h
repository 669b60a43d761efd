// Every test starts from a clean platform: a fresh app home in a temporary
// folder, the manual clock, no timers, no queued work, no singletons.
#pragma once

#include <string>

namespace kv::test {

// The temporary app home of the running test.
const std::string& testHome();

// Where tests write files a person may want to look at (screenshots).
// KV_TEST_OUTPUT when set, else test-output/ in the working folder.
std::string outputDirectory();

}  // namespace kv::test
