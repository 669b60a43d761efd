// The channel story form: photos, a title and a story of up to 2048
// characters on one page, published into the current channel and ending on
// the success page in its story variant.
#pragma once

#include <memory>
#include <string>

#include "Publishing/publishShareModle.h"

namespace kv {

class publishHistoryView : public publishShareModle {
  public:
    static constexpr std::size_t kStoryMinLength = 10;
    static constexpr std::size_t kStoryMaxLength = 2048;

    static std::shared_ptr<publishHistoryView> init() { return std::make_shared<publishHistoryView>(); }

    void viewDidLoad() override;

    std::string stringSharedType;
    std::string setionCodePublish;
    std::string channelIdPublish;
    std::string channelName;
    std::shared_ptr<Button> submitBtn;

    void bottomButtonItemAction();
    bool fillModelWithTips(bool showTips);
    void submitShare(InFlightGuard::Ticket ticket) { shareDontionToOtherPerson(std::move(ticket)); }
    void shareDontionToOtherPerson(InFlightGuard::Ticket ticket);

  protected:
    std::string storyPlaceholderText() const override { return "描述:写下你的" + channelName + "吧"; }
    void layoutPages(Size size) override;
};

}  // namespace kv
