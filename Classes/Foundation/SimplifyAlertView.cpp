/*
 * Builds alerts and action sheets that carry their own completion, and routes the platform's
 * callbacks back to it. A builder collects the titles, creates the box with the shared wrapper as
 * delegate, stores the completion on the box and then shows it or hands it to the caller's showing
 * function. A click takes the completion off the box and runs it; a dismissal clears whatever is
 * still there. The wrappers hold no state per box, so one instance of each can serve several boxes
 * at once.
 */
#include "Foundation/SimplifyAlertView.h"

#include <mutex>

#include "Foundation/ErrorText.h"

namespace kv {

namespace {

// Takes the completion off the box before calling it, so it can never run twice.
void reportAlert(AlertView& alertView, long buttonIndex) {
    // The delegate callback hands over the base type; a box of another class has no completion and
    // is ignored.
    auto* alert = dynamic_cast<ExtraVariableAlertView*>(&alertView);
    if (!alert || !alert->resultBlock) return;
    // The completion runs from a local, and the box is not touched afterwards, so the block may
    // release the box or put up another one. The explicit nullptr is needed because a moved-from
    // std::function is left in an unspecified state.
    AlertResultBlock block = std::move(alert->resultBlock);
    alert->resultBlock = nullptr;
    block(buttonIndex);
}

void reportSheet(ActionSheet& actionSheet, long buttonIndex) {
    auto* sheet = dynamic_cast<ExtraVariableActionSheet*>(&actionSheet);
    if (!sheet || !sheet->resultBlock) return;
    ActionSheetResultBlock block = std::move(sheet->resultBlock);
    sheet->resultBlock = nullptr;
    // The title is looked up before the block is entered, while the sheet is still in its state at
    // the tap.
    block(buttonIndex, sheet->buttonTitleAtIndex(buttonIndex));
}

}  // namespace

std::vector<std::string> gatherButtonTitles(const std::vector<Value>& otherButtonTitles) {
    std::vector<std::string> titles;
    for (const Value& value : otherButtonTitles) {
        // Nil ends the list, while Null and other non-texts are just skipped. Skipping closes the
        // gap: "A", 5, "B" gives two titles, so B takes the index right after A, and callers must
        // count indexes over the texts alone.
        if (value.type() == Value::Type::Nil) break;
        if (value.isString()) titles.push_back(value.stringValue());
    }
    return titles;
}

std::shared_ptr<SimplifyAlertView> SimplifyAlertView::shared() {
    // The static pointer keeps the delegate alive for the whole run, whichever boxes come and go.
    static std::once_flag once;
    static std::shared_ptr<SimplifyAlertView> instance;
    std::call_once(once, [] { instance = std::make_shared<SimplifyAlertView>(); });
    return instance;
}

void SimplifyAlertView::alertWithTitle(const std::optional<std::string>& title,
                                       const std::optional<std::string>& message,
                                       AlertResultBlock operationResult,
                                       const std::optional<std::string>& cancelButtonTitle,
                                       const std::vector<Value>& otherButtonTitles) {
    const std::vector<std::string> titles = gatherButtonTitles(otherButtonTitles);
    auto alert = std::make_shared<ExtraVariableAlertView>(
        title.value_or(""), alertMessage(title.value_or(""), message.value_or("")), shared(),
        cancelButtonTitle);
    for (const std::string& t : titles) alert->addButtonWithTitle(t);
    // Must be stored before show(), so that the first possible tap already finds it.
    alert->resultBlock = std::move(operationResult);
    alert->show();  // the window keeps it while it is shown
}

void SimplifyAlertView::alertViewClickedButtonAtIndex(AlertView& alertView, long buttonIndex) {
    reportAlert(alertView, buttonIndex);
}

void SimplifyAlertView::alertViewDidDismissWithButtonIndex(AlertView& alertView, long) {
    // Dismissed by code, not by a finger: nobody chose a button, so nothing
    // is reported; the completion goes with the box.
    if (auto* alert = dynamic_cast<ExtraVariableAlertView*>(&alertView)) alert->resultBlock = nullptr;
}

std::shared_ptr<SimplifyActionSheet> SimplifyActionSheet::shared() {
    static std::once_flag once;
    static std::shared_ptr<SimplifyActionSheet> instance;
    std::call_once(once, [] { instance = std::make_shared<SimplifyActionSheet>(); });
    return instance;
}

void SimplifyActionSheet::actionSheetWithTitle(const std::optional<std::string>& title,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const ShowingStyle& showingStyle,
                                               ActionSheetResultBlock operationResult,
                                               const std::optional<std::string>& destructiveButtonTitle,
                                               const std::vector<Value>& otherButtonTitles) {
    const std::vector<std::string> titles = gatherButtonTitles(otherButtonTitles);
    auto sheet = std::make_shared<ExtraVariableActionSheet>(title.value_or(""), shared(), cancelButtonTitle,
                                                            destructiveButtonTitle);
    for (const std::string& t : titles) sheet->addButtonWithTitle(t);
    sheet->resultBlock = std::move(operationResult);
    // The sheet is held here by a local pointer, so the showing function has to show it or keep
    // it. With an empty function nothing is shown and the completion goes unreported.
    if (showingStyle) showingStyle(sheet);
}

void SimplifyActionSheet::actionSheetWithTitle(const std::optional<std::string>& title,
                                               const std::vector<std::string>& buttonTitles,
                                               const ShowingStyle& showingStyle,
                                               ActionSheetResultBlock operationResult,
                                               long destructiveButtonIndex, long cancelButtonIndex) {
    auto sheet = std::make_shared<ExtraVariableActionSheet>(title.value_or(""), shared());
    for (const std::string& t : buttonTitles) sheet->addButtonWithTitle(t);
    // Both indexes count positions in buttonTitles and are passed on unchecked. For the titles
    // "A", "B", "Cancel" a cancel button at the end is index 2.
    sheet->setDestructiveButtonIndex(destructiveButtonIndex);
    sheet->setCancelButtonIndex(cancelButtonIndex);
    sheet->resultBlock = std::move(operationResult);
    if (showingStyle) showingStyle(sheet);
}

void SimplifyActionSheet::actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {
    reportSheet(actionSheet, buttonIndex);
}

void SimplifyActionSheet::actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, long) {
    // As for alerts: a sheet dismissed by code chose nothing (index 0 of a
    // report sheet would read as "举报").
    if (auto* sheet = dynamic_cast<ExtraVariableActionSheet*>(&actionSheet)) sheet->resultBlock = nullptr;
}

}  // namespace kv
