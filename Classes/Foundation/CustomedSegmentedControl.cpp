#include "Foundation/CustomedSegmentedControl.h"

namespace kv {

std::shared_ptr<CustomedSegmentedControl> CustomedSegmentedControl::initWithItems(std::vector<Item> items) {
    return std::make_shared<CustomedSegmentedControl>(std::move(items));
}

}  // namespace kv
