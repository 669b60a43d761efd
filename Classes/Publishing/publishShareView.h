// The stand-alone share form: a share that belongs to no channel, on two
// pages (photos, title and story; count, deliver place and condition),
// published with the done button and ending on the success page.
#pragma once

#include <memory>
#include <string>

#include "Publishing/publishShareModle.h"

namespace kv {

class UIViewShareCategory;

class publishShareView : public publishShareModle {
  public:
    static constexpr std::size_t kStoryMinLength = 10;
    static constexpr std::size_t kStoryMaxLength = 500;

    static std::shared_ptr<publishShareView> init() { return std::make_shared<publishShareView>(false); }
    static std::shared_ptr<publishShareView> initForCreateSpecialDonationItem() {
        return std::make_shared<publishShareView>(true);
    }
    explicit publishShareView(bool forSpecial);
    ~publishShareView() override;

    void viewDidLoad() override;

    // The category sheet with the service's categories; the share request
    // has no field for its choice.
    std::shared_ptr<UIViewShareCategory> tableViewForCategory;

    void rightBarButtonItemAction();
    bool fillModelWithTips(bool showTips);
    void submitShare(InFlightGuard::Ticket ticket) { shareDontionToOtherPerson(std::move(ticket)); }
    void shareDontionToOtherPerson(InFlightGuard::Ticket ticket);
    // The first failing test before the title and story, or nothing.
    std::optional<std::string> firstFailedFormTest() const;

    void setFullScreenButtonShowUp() override;
    void setFullScreenButtonHidden() override;
    void textFieldDidBeginEditing(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;
    bool textViewShouldBeginEditing(TextView& textView) override;

  protected:
    std::string storyPlaceholderText() const override { return "输入物品描述,限300字"; }
    PhotoAreaLook photoAreaLook() const override { return PhotoAreaLook::standalone(); }
    void layoutPages(Size size) override;

  private:
    void buildSecondPage();
    void fullScreenButtonActionNext();
    std::shared_ptr<Label> fillInTip_, kindHeader_;
    std::shared_ptr<View> kindLines_[2];
};

}  // namespace kv
