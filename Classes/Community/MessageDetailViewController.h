// The open letter thread, as far as the push dispatch looks at it: the id of
// the thread it shows.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class MessageDetailViewController : public TitledViewController {
  public:
    // The letter thread shown.
    struct MessageModel {
        std::string id;
    };

    explicit MessageDetailViewController(std::shared_ptr<MessageModel> model)
        : TitledViewController("私信"), messageModel_(std::move(model)) {}
    const std::shared_ptr<MessageModel>& messageModel() const { return messageModel_; }

  private:
    std::shared_ptr<MessageModel> messageModel_;
};

}  // namespace kv
