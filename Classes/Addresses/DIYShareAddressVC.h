// The receiver-address screen of the template receiver form: the receiver
// form's address screen with the recent addresses of "history.plist", handing
// back only the short address line and the detail, and marking the row picked
// last in a list of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Addresses/ReceiverAddressViewController.h"

namespace kv {

class DIYShareAddressVC : public ReceiverAddressViewController {
  public:
    static constexpr const char* kPickedRowList = "template";

    // The layout "ReceiverAddressViewController".
    static std::shared_ptr<DIYShareAddressVC> initWithNibName();
    DIYShareAddressVC() { pickedRowList = kPickedRowList; }

    // (short address line, detail address)
    void setAddressBlock(std::function<void(const std::string& shortLine, const std::string& detail)> block);

  protected:
    // The file's own entries, without asking the address book.
    void loadRecentAddresses() override { showRecentAddresses(); }
    bool rowsNameTheReceiver() const override { return false; }
};

}  // namespace kv
