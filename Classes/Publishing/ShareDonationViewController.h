// The thanks page after a share has gone to its receiver: the headline, what
// happens next, the carbon the item saves, sharing the share out to the
// installed platforms for a bean reward, and the way back to the tab's root.
// It has no back button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"
#include "foundation/Value.h"

namespace kv {

class Button;
class DonationModel;
class Label;
class ShareOutSheet;
class ShareView;

class ShareDonationViewController : public ViewController {
  public:
    static constexpr const char* kCourierNotice = "稍后将有Velkor的快递员与您联系，请您准备好你要邮寄的物品。";
    static constexpr const char* kLetterNotice = "请及时查看站内信，等待对方的回复";
    static constexpr const char* kFixedCarbonText =
        "同时感谢您为保护地球做出的贡献，您分享的***可以减少碳排放**kg！小行为大公益，赶快向小伙伴们炫耀一下吧^_^";

    static std::shared_ptr<ShareDonationViewController> init() {
        return std::make_shared<ShareDonationViewController>();
    }

    void viewDidLoad() override;

    void setTitleStr(std::string title) { titleStr = std::move(title); }
    // Given only when it has entries.
    void setShowInfoMessage(Value info) { showInfoMessage = std::move(info); }
    void setDonationModel(std::shared_ptr<DonationModel> model) { donationModel = std::move(model); }

    std::string titleStr;
    Value showInfoMessage;
    std::shared_ptr<DonationModel> donationModel;
    std::shared_ptr<ShareView> shareV;

    std::shared_ptr<Label> headlineLabel;
    std::shared_ptr<View> succussShareView;
    std::shared_ptr<Label> returnTitle;
    std::shared_ptr<Label> returnMessageLaber;
    std::shared_ptr<Label> shareThirdPartyLaber;
    std::shared_ptr<Button> returnHomeButton;
    // The open share sheet.
    std::shared_ptr<ShareOutSheet> shareSheet;

    void adjustFrame();
    void transformThirdParty();
    // The platforms of the sheet, only those whose app is installed; each
    // entry's index is the one DidTapOnItemAtIndex takes.
    struct Target {
        std::string icon;
        std::string title;
        long index;
    };
    static std::vector<Target> offeredTargets(unsigned systemVersion);
    // 0 moments, 1 Weibo, 2 WeChat chat, 3 QZone, 4 QQ friends.
    void DidTapOnItemAtIndex(long index);
    void returnMainPage();
};

}  // namespace kv
