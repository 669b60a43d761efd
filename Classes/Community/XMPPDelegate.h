// The least of the chat session, until the chat subsystem is built: the
// shared session and its disconnect, which logout and ticket expiry call.
#pragma once

#include <memory>

namespace kv {

class XMPPDelegate {
  public:
    static std::shared_ptr<XMPPDelegate> shared();

    void disconnect() { ++disconnectCount_; }
    // How often the session was told to disconnect (for tests).
    int disconnectCount() const { return disconnectCount_; }

  private:
    int disconnectCount_ = 0;
};

}  // namespace kv
