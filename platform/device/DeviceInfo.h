// The facts of the phone the app believes it runs on: system name and
// version, hardware machine code and model. Screens branch on the system
// version (below 7, 7.x, below 8, from 8 on), so it is a setting, not the
// host's kernel release. KOVANTO_SYSTEM_VERSION overrides the default.
#pragma once

#include <string>

namespace kv {

class DeviceInfo {
public:
    static DeviceInfo& current();
    // Back to the defaults (tests reset it through the singleton registry).
    static void reset();

    std::string systemName = "iPhone OS";
    std::string systemVersion = "7.1.2";
    // The hardware code the system's identification record gives ("iPhone6,2").
    std::string machine = "iPhone6,2";
    std::string model = "iPhone";

    // The version read as a number, as the screens compare it ("7.1.2" -> 7.1).
    double systemVersionNumber() const;
};

}  // namespace kv
