// A plain 100 x 20 title label for a navigation bar.
#pragma once

#include <memory>
#include <string>

#include "ui/View.h"

namespace kv {

class navigationTitleView : public View {
  public:
    static constexpr long kLabelTag = 120;

    static std::shared_ptr<navigationTitleView> initWithViewTitle(const std::string& title);
};

}  // namespace kv
