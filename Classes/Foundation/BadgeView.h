// The red counter badge of the profile screens: a stretchable "message_bg"
// behind a white number. Kept in kv::app so it stays apart from the
// platform's own kv::BadgeView, which is a different component.
#pragma once

#include <memory>

#include "ui/View.h"

namespace kv::app {

class BadgeView : public View {
  public:
    static constexpr long kNumberTag = 110;

    BadgeView() = default;
    ~BadgeView() override;

    static std::shared_ptr<BadgeView> initWithFrame(const Rect& frame);

    // Shows the number as "%d".
    void setBadge(int badge);
};

}  // namespace kv::app
