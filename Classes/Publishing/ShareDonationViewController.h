// The page shown after a share has gone to its receiver, as far as the
// hand-over screens push it: its title, the bean information of the answer
// and the share. The publishing issue builds its content.
#pragma once

#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"
#include "foundation/Value.h"

namespace kv {

class DonationModel;

class ShareDonationViewController : public TitledViewController {
  public:
    static std::shared_ptr<ShareDonationViewController> init() {
        return std::make_shared<ShareDonationViewController>();
    }
    ShareDonationViewController() : TitledViewController("分享成功") {}

    void setTitleStr(std::string title) {
        titleStr = title;
        setTitle(std::move(title));
    }
    // Given only when it has entries.
    void setShowInfoMessage(Value info) { showInfoMessage = std::move(info); }
    void setDonationModel(std::shared_ptr<DonationModel> model) { donationModel = std::move(model); }

    std::string titleStr;
    Value showInfoMessage;
    std::shared_ptr<DonationModel> donationModel;
};

}  // namespace kv
