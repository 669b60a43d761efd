// Time zones: a fixed offset from UTC, or the system's local zone (with its
// daylight-saving rules). The device zone that date texts use is the system
// zone unless a test or the command line sets another.
#pragma once

#include <string>

#include "foundation/Value.h"

namespace kv {

class TimeZone {
  public:
    static TimeZone fixed(int secondsFromGMT);
    static TimeZone utc() { return fixed(0); }
    static TimeZone system();

    // The zone of the device; every formatter and calendar made without an
    // explicit zone takes it when it is made.
    static TimeZone device();
    static void setDevice(TimeZone zone);
    static void resetDevice();  // back to the system zone; resetAllSingletons does it too

    bool isSystem() const { return system_; }
    // The offset in force at a moment.
    int secondsFromGMT(Date at) const;
    // The offset in force at a local wall-clock time, given as seconds since
    // 1970-01-01 00:00:00 in local terms. A local time skipped by a
    // daylight-saving change takes the offset from before the change.
    int secondsFromGMTForLocal(long long localSeconds) const;
    // "GMT+0800" for a fixed zone, "Local" for the system zone.
    std::string name() const;

    bool operator==(const TimeZone&) const = default;

  private:
    TimeZone(bool system, int offset) : system_(system), offset_(offset) {}

    bool system_ = false;
    int offset_ = 0;
};

}  // namespace kv
