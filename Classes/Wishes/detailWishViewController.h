// The wish detail screen, as far as the hand-over screens reach it: they pop
// back to it after a wish help, and it shows the beans the help froze.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

// Posted after the first successful help; the user info's "wishBeanStr" is
// the number of beans frozen (absent when the answer gave none).
inline constexpr const char* kWishShowAddBeanNotification = "XSXABOUTWishShowAddBean";

class detailWishViewController : public TitledViewController {
  public:
    static std::shared_ptr<detailWishViewController> init();
    detailWishViewController();
    ~detailWishViewController() override;

    // "10" once a help was announced.
    std::string wishState;
};

}  // namespace kv
