#include "foundation/TimeZone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>

#include "foundation/Singleton.h"

namespace kv {

namespace {

std::mutex& deviceMutex() {
    static std::mutex m;
    return m;
}

std::optional<TimeZone>& deviceOverride() {
    static std::optional<TimeZone> zone;
    return zone;
}

// The system zone's offset at a moment, from the C library's zone rules.
int systemOffset(long long seconds) {
    constexpr long long kLimit = 1LL << 40;  // far beyond any date the app meets
    auto t = static_cast<std::time_t>(std::clamp(seconds, -kLimit, kLimit));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

long long wholeSeconds(double t) {
    if (std::isnan(t)) return 0;
    return static_cast<long long>(std::floor(std::clamp(t, -1e15, 1e15)));
}

}  // namespace

TimeZone TimeZone::fixed(int secondsFromGMT) {
    // Real zones lie within a day of UTC; anything else is a caller's mistake.
    return TimeZone(false, std::clamp(secondsFromGMT, -86399, 86399));
}

TimeZone TimeZone::system() {
    return TimeZone(true, 0);
}

TimeZone TimeZone::device() {
    std::lock_guard lock(deviceMutex());
    return deviceOverride().value_or(system());
}

void TimeZone::setDevice(TimeZone zone) {
    {
        std::lock_guard lock(deviceMutex());
        deviceOverride() = zone;
    }
    // A test fixture's resetAllSingletons puts the system zone back.
    detail::registerSingletonReset(&TimeZone::resetDevice);
}

void TimeZone::resetDevice() {
    std::lock_guard lock(deviceMutex());
    deviceOverride().reset();
}

int TimeZone::secondsFromGMT(Date at) const {
    return system_ ? systemOffset(wholeSeconds(at.timeIntervalSince1970)) : offset_;
}

int TimeZone::secondsFromGMTForLocal(long long localSeconds) const {
    if (!system_) return offset_;
    // The moment whose local time is localSeconds satisfies t + offset(t) = local.
    int first = systemOffset(localSeconds);
    int second = systemOffset(localSeconds - first);
    if (second == first) return first;
    int third = systemOffset(localSeconds - second);
    if (third == second) return second;
    return std::min(first, second);  // a skipped local time
}

std::string TimeZone::name() const {
    if (system_) return "Local";
    int off = offset_;
    char sign = off < 0 ? '-' : '+';
    off = off < 0 ? -off : off;
    char buf[16];
    std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", sign, off / 3600, (off % 3600) / 60);
    return buf;
}

}  // namespace kv
