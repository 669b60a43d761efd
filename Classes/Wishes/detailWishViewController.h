// The wish detail screen, as far as the hand-over screens reach it (they pop
// back to it after a wish help, and it shows the beans the help froze) and
// the community feed opens it with a wish record holding the wish's id.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

// Posted after the first successful help; the user info's "wishBeanStr" is
// the number of beans frozen (absent when the answer gave none).
inline constexpr const char* kWishShowAddBeanNotification = "XSXABOUTWishShowAddBean";

class WishTableListModel {
  public:
    std::optional<std::string> requestId;
};

class detailWishViewController : public TitledViewController {
  public:
    static std::shared_ptr<detailWishViewController> init();
    static std::shared_ptr<detailWishViewController> initWithItemModel(std::shared_ptr<WishTableListModel> wish) {
        auto screen = init();
        screen->itemModel = std::move(wish);
        return screen;
    }
    detailWishViewController();
    ~detailWishViewController() override;

    // "10" once a help was announced.
    std::string wishState;
    std::shared_ptr<WishTableListModel> itemModel;
};

}  // namespace kv
