// One-call alerts and action sheets: the caller gives the texts and one
// completion; the wrapper builds the platform's box in the platform's button
// order (alert: cancel 0, the others from 1; sheet: destructive 0, cancel
// next, the others after), is the delegate of every box it makes, and reports
// the tapped button's index (and a sheet's title) at most once, at the tap.
// A box dismissed by code reports nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"

namespace kv {

using AlertResultBlock = std::function<void(long buttonIndex)>;
using ActionSheetResultBlock = std::function<void(long buttonIndex, const std::string& buttonTitle)>;

// An alert that carries its own completion; the wrapper detaches it at the first report.
class ExtraVariableAlertView : public AlertView {
  public:
    using AlertView::AlertView;
    AlertResultBlock resultBlock;
};

// An action sheet that carries its own completion, as above.
class ExtraVariableActionSheet : public ActionSheet {
  public:
    using ActionSheet::ActionSheet;
    ActionSheetResultBlock resultBlock;
};

// The further button titles of a builder: the texts up to the first nil
// value; values that are not texts are left out.
std::vector<std::string> gatherButtonTitles(const std::vector<Value>& otherButtonTitles);

class SimplifyAlertView : public AlertViewDelegate {
  public:
    static std::shared_ptr<SimplifyAlertView> shared();

    // Shows the alert at once. Titles after the cancel title: see gatherButtonTitles.
    static void alertWithTitle(const std::optional<std::string>& title,
                               const std::optional<std::string>& message, AlertResultBlock operationResult,
                               const std::optional<std::string>& cancelButtonTitle,
                               const std::vector<Value>& otherButtonTitles = {});

    void alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(AlertView& alertView, long buttonIndex) override;
};

class SimplifyActionSheet : public ActionSheetDelegate {
  public:
    // Receives the built sheet and shows it (and may still change it).
    using ShowingStyle = std::function<void(const std::shared_ptr<ActionSheet>& sheet)>;

    static std::shared_ptr<SimplifyActionSheet> shared();

    static void actionSheetWithTitle(const std::optional<std::string>& title,
                                     const std::optional<std::string>& cancelButtonTitle,
                                     const ShowingStyle& showingStyle, ActionSheetResultBlock operationResult,
                                     const std::optional<std::string>& destructiveButtonTitle,
                                     const std::vector<Value>& otherButtonTitles = {});
    // Every title in order (indexes 0 to count-1); -1 for no destructive or cancel button.
    static void actionSheetWithTitle(const std::optional<std::string>& title,
                                     const std::vector<std::string>& buttonTitles,
                                     const ShowingStyle& showingStyle, ActionSheetResultBlock operationResult,
                                     long destructiveButtonIndex, long cancelButtonIndex);

    void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) override;
};

}  // namespace kv
