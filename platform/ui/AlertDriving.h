// Alerts and sheets for the headless driver: what a person reads on the alert
// or action sheet on top, and pressing one of its buttons through the window's
// hit-testing, as a finger would.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"

namespace kv {
class ActionSheet;
class AlertController;
class AlertView;
class Driver;
}  // namespace kv

namespace kv::driving {

// The alert / sheet on top, null when none shows.
std::shared_ptr<AlertView> topAlert();
std::shared_ptr<ActionSheet> topSheet();
// Button titles by index.
std::vector<std::string> alertButtonTitles(const AlertView& alert);
std::vector<std::string> sheetButtonTitles(const ActionSheet& sheet);
// Taps the button of the alert (sheet) on top with that title or index;
// an error when none shows or it has no such button.
Status pressAlertButton(Driver& driver, std::string_view title);
Status pressAlertButtonAtIndex(Driver& driver, long index);
Status pressSheetButton(Driver& driver, std::string_view title);
Status pressSheetButtonAtIndex(Driver& driver, long index);

// The alert controller on top, its action titles in the order added, and a
// tap on the action with that title.
std::shared_ptr<AlertController> topAlertController();
std::vector<std::string> alertActionTitles(const AlertController& controller);
Status pressAlertAction(Driver& driver, std::string_view title);

}  // namespace kv::driving
