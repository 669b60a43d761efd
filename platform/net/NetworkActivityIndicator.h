// The status bar's network-activity spinner: shown while the HTTP client has
// requests in flight, once the app switched the automatic indicator on.
#pragma once

#include <memory>

namespace kv {

class NetworkActivityIndicator {
  public:
    static std::shared_ptr<NetworkActivityIndicator> shared();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Whether the spinner shows now.
    bool isVisible() const { return enabled_ && active_ > 0; }

    // A request starts; false (and nothing counted) while switched off.
    bool begin();
    // A request that begin() counted has ended.
    void end();

  private:
    bool enabled_ = false;
    int active_ = 0;
};

}  // namespace kv
