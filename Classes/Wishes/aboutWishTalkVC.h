// "先聊聊": the wisher of an open wish as another member meets them before
// helping (avatar, name, credit badge, level, city), with an in-site letter
// about this wish, the wisher's credit report and home page.
#pragma once

#include <memory>
#include <string>

#include "ui/AlertView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class UserLevelGradeView;
class WishTableListModel;

class aboutWishTalkVC : public ViewController, public AlertViewDelegate {
  public:
    // The talk button's tag; a prompt of this tag may send an empty letter.
    static constexpr long kTalkButtonTag = 1;

    // The page as its layout file "aboutWishTalkVC" lays it out.
    static std::shared_ptr<aboutWishTalkVC> initWithNibName();

    void setReceiveModel(std::shared_ptr<WishTableListModel> record) { receiveModel = std::move(record); }
    void viewDidLoad() override;

    // Writes a letter to the wisher (the prompt takes the sender's tag).
    void clickSendMessageButton(long senderTag);
    void cheakWishPersonHome();
    void aboutCreditReport();

    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override;
    void alertViewClickedButtonAtIndex(AlertView& alert, long buttonIndex) override;

    std::shared_ptr<WishTableListModel> receiveModel;
    std::shared_ptr<Button> nowTalkWithHerBtn;
    std::shared_ptr<Button> homeBtn;
    std::shared_ptr<ImageView> userHeadImage;
    std::shared_ptr<Label> userNameLaber;
    std::shared_ptr<Label> addressLaber;
    std::shared_ptr<Label> fixedTopLaber;
    std::shared_ptr<Label> fixedDownLaber;
    std::shared_ptr<Button> creditBtn;
    std::shared_ptr<UserLevelGradeView> userLeverView;
    // The prompt now open, if any.
    std::shared_ptr<AlertView> letterPrompt;

  private:
    void aboutWishTalkVCNib();
};

}  // namespace kv
