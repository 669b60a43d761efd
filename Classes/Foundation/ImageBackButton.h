// The icon-and-count button of praise, support and comment counters on the
// detail screens, in its four looks.
#pragma once

#include <memory>
#include <string>

#include "ui/Button.h"

namespace kv {

class ImageBackButton : public Button {
  public:
    ImageBackButton() = default;

    // Grey counter on the stretchable "DonationExtraMessageBV" with an icon; not tappable.
    static std::shared_ptr<ImageBackButton> initWithImageName(const std::string& imageName,
                                                              const Rect& frame);
    // Grey counter on a stretchable background of its own; no icon; not tappable.
    static std::shared_ptr<ImageBackButton> initwithBackImage(const std::string& backImageName,
                                                              const Rect& frame);
    // White title on "shareDonationPariseBV" with an icon; tappable.
    static std::shared_ptr<ImageBackButton> initwithImageName(const std::string& imageName,
                                                              const std::string& titleName,
                                                              const Rect& frame);
    // Grey title beside an icon, no background; tappable.
    static std::shared_ptr<ImageBackButton> initwithImage(const std::string& imageName,
                                                          const std::string& titleName, const Rect& frame);

    // Sets the title and fits the width to it (+30 with an icon, +20 without).
    void setTitle(const std::string& title, bool containImage);
    using Button::setTitle;

    const std::string& extraTitle() const { return extraTitle_; }
    void setExtraTitle(const std::string& text);
    const std::string& CommentTitle() const { return commentTitle_; }
    void setCommentTitle(const std::string& text);
    bool isParise() const { return isParise_; }
    void setIsParise(bool on) { isParise_ = on; }

  private:
    void fitWidthToTitle(const std::string& title, double extra);

    std::string extraTitle_;
    std::string commentTitle_;
    bool isParise_ = false;
};

}  // namespace kv
