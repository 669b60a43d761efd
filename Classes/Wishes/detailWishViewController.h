// The wish detail, as far as the community feed opens it: a titled screen
// keeping the wish record (its id in requestId).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class WishTableListModel {
  public:
    std::optional<std::string> requestId;
};

class detailWishViewController : public TitledViewController {
  public:
    static std::shared_ptr<detailWishViewController> initWithItemModel(std::shared_ptr<WishTableListModel> wish) {
        auto screen = std::make_shared<detailWishViewController>();
        screen->itemModel = std::move(wish);
        return screen;
    }
    detailWishViewController() : TitledViewController("心愿详情") {}
    std::shared_ptr<WishTableListModel> itemModel;
};

}  // namespace kv
