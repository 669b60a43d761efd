// The analytics client as a recorder: the start with the app key, crash
// reporting, timed events and page views, kept in the order the app asked.
#pragma once

#include <memory>
#include <string>

#include "device/Recorder.h"

namespace kv {

class Analytics : public Recorder {
  public:
    static std::shared_ptr<Analytics> shared();

    void startWithAppkey(const std::string& appKey);
    void setCrashReportEnabled(bool enabled);
    void beginEvent(const std::string& name);
    void endEvent(const std::string& name);
    void beginLogPageView(const std::string& pageName);
    void endLogPageView(const std::string& pageName);

    const std::string& appKey() const { return appKey_; }
    bool isCrashReportEnabled() const { return crashReportEnabled_; }

  private:
    std::string appKey_;
    bool crashReportEnabled_ = false;
};

}  // namespace kv
