/*
 * Turns each analytics call into one line of text, the call's name followed by its argument, and
 * passes it to the inherited record(); the app key and the crash reporting switch are also kept as
 * values for the getters.
 */
#include "device/Analytics.h"

#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<Analytics> Analytics::shared() {
    return SharedInstance<Analytics>::get();
}

void Analytics::startWithAppkey(const std::string& appKey) {
    record("startWithAppkey " + appKey);
    appKey_ = appKey;
}

void Analytics::setCrashReportEnabled(bool enabled) {
    record(enabled ? "setCrashReportEnabled YES" : "setCrashReportEnabled NO");
    crashReportEnabled_ = enabled;
}

void Analytics::beginEvent(const std::string& name) {
    record("beginEvent " + name);
}

void Analytics::endEvent(const std::string& name) {
    record("endEvent " + name);
}

void Analytics::beginLogPageView(const std::string& pageName) {
    record("beginLogPageView " + pageName);
}

void Analytics::endLogPageView(const std::string& pageName) {
    record("endLogPageView " + pageName);
}

}  // namespace kv
