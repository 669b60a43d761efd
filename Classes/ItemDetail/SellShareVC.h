// The sale-share detail, as far as the channel lists open it: a titled
// screen in sale mode keeping the share as its comment model.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"


namespace kv {

class ItemModel;

class SellShareVC : public TitledViewController {
  public:
    static std::shared_ptr<SellShareVC> initWithItemModel(std::shared_ptr<ItemModel> itemModel) {
        auto screen = std::make_shared<SellShareVC>();
        screen->commentModel = std::move(itemModel);
        return screen;
    }
    SellShareVC() : TitledViewController("详情") {}

    std::shared_ptr<ItemModel> commentModel;
    bool isMessageInputBarHidden() const { return true; }
};

}  // namespace kv
