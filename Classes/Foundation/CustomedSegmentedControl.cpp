/*
 * Copies the registered look into a segmented control while it is being constructed. Both
 * constructors end in takeAppearance, which asks for each setting by property and qualifier and
 * applies those it finds. Nothing is read again later, so a change to the registered look reaches
 * only controls made afterwards.
 */
#include "Foundation/CustomedSegmentedControl.h"

#include <tuple>
#include <utility>

#include "ui/Appearance.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

constexpr const char kClass[] = "CustomedSegmentedControl";

// An empty result means that nothing is registered under that name, and the caller then leaves the
// control's own default in place.
template <class T>
std::optional<T> look(std::string_view property, std::string_view qualifier) {
    return Appearance::get<T>({kClass}, Appearance::qualified(property, qualifier));
}

}  // namespace

CustomedSegmentedControl::CustomedSegmentedControl() {
    takeAppearance();
}

CustomedSegmentedControl::CustomedSegmentedControl(std::vector<Item> items) : SegmentedControl(std::move(items)) {
    takeAppearance();
}

std::shared_ptr<CustomedSegmentedControl> CustomedSegmentedControl::initWithItems(std::vector<Item> items) {
    return std::make_shared<CustomedSegmentedControl>(std::move(items));
}

void CustomedSegmentedControl::takeAppearance() {
    const std::pair<const char*, ControlState> states[] = {{"Normal", ControlState::Normal},
                                                           {"Selected", ControlState::Selected}};
    for (const auto& [name, state] : states) {
        // Tests whether a setting exists, not whether its image pointer is null; a registered null
        // image would be passed on.
        if (auto image = look<ImagePtr>("backgroundImage", name)) setBackgroundImage(*image, state);
        if (auto attributes = look<TextAttributes>("titleTextAttributes", name))
            setTitleTextAttributes(*attributes, state);
    }
    // The names read left segment, then right segment. With the middle of three segments selected,
    // the divider before it uses "Normal|Selected" and the one after it "Selected|Normal".
    const std::tuple<const char*, ControlState, ControlState> pairs[] = {
        {"Selected|Normal", ControlState::Selected, ControlState::Normal},
        {"Normal|Normal", ControlState::Normal, ControlState::Normal},
        {"Normal|Selected", ControlState::Normal, ControlState::Selected}};
    for (const auto& [name, left, right] : pairs)
        if (auto image = look<ImagePtr>("dividerImage", name)) setDividerImage(*image, left, right);
    // "Any" is applied first, so that a shift registered for a particular position is set after
    // the general one.
    const std::pair<const char*, SegmentType> kinds[] = {{"Any", SegmentType::Any},
                                                          {"Left", SegmentType::Left},
                                                          {"Center", SegmentType::Center},
                                                          {"Right", SegmentType::Right},
                                                          {"Alone", SegmentType::Alone}};
    for (const auto& [name, type] : kinds)
        if (auto shift = look<Size>("contentPositionAdjustment", name)) setContentPositionAdjustment(*shift, type);
}

}  // namespace kv
