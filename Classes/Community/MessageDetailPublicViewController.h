// The official team's conversation, as far as the friend pages open it: the
// title and the team account's member id are set before it is pushed; it
// tells the friend pages to reload when it goes away. The chat subsystem
// builds its content.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class MessageDetailPublicViewController : public TitledViewController {
  public:
    static std::shared_ptr<MessageDetailPublicViewController> init() {
        return std::make_shared<MessageDetailPublicViewController>();
    }
    MessageDetailPublicViewController() : TitledViewController("Kovanto团队") {}

    void setMessagePublicVCTitle(std::string text) {
        messagePublicVCTitle = text;
        setTitle(std::move(text));
    }
    void setMessagePublicID(std::string id) { messagePublicID = std::move(id); }
    std::string messagePublicVCTitle;
    std::string messagePublicID;

    void viewWillDisappear(bool animated) override {
        TitledViewController::viewWillDisappear(animated);
        NotificationCenter::defaultCenter().post("refreshCathDataNotification", this);
    }
};

}  // namespace kv
