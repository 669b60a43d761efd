// The receiver form of a share released in a template (DIY) activity: the
// receiver form without its name and phone checks, with the template's
// receiver-address screen, refusing a store that lacks its region ids, and
// continuing to the template's web page when the service answers state 4.
#pragma once

#include <memory>
#include <string>

#include "Addresses/ReceiverInfoViewController.h"

namespace kv {

class DIYShareReceiverInfoVC : public ReceiverInfoViewController {
  public:
    static constexpr long kStoreDetailTag = 322222;

    // The layout "DIYShareReceiverInfoVC" with the application record.
    static std::shared_ptr<DIYShareReceiverInfoVC> initWithNibName(std::shared_ptr<RequestModel> model);

    void viewDidLoad() override;

    // The template's web page without query, the template, the share, and
    // the template's redirect setting (kept for the opener, not read here).
    std::string reqPutUrl;
    std::string templateId;
    std::string shareId;
    std::string reqRedirectStatus;

    void storeDidPicked(const Value& store) override;
    void receiveAddressBtClicked() override;

    // The web page a state-4 answer opens: the address with the share,
    // template, member and ticket, each value percent-encoded.
    std::string templatePageAddress() const;

  protected:
    bool receiverAccepted() override { return true; }
    bool opensWithCachedAddress() const override { return false; }
    bool continuedElsewhere(const Value& answer) override;
};

}  // namespace kv
