/*
 * Joins the success title with the reward texts found in an answer; anything but an array at the
 * key path yields the plain title.
 */
#include "Foundation/RewardMessage.h"

#include "Foundation/ActionPropModel.h"
#include "Foundation/Tool.h"

namespace kv {

std::string rewardMessage(const std::string& title, const Value& answer, bool* rewarded) {
    std::string lines;
    bool any = false;
    const Value props = answer.valueForKeyPath("res.actionProps");
    if (props.isArray()) {
        for (const Value& entry : props.asArray()) {
            if (!entry.isDictionary()) continue;
            // Counts the entry itself, so a record with empty text still reports a reward.
            any = true;
            lines += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
        }
    }
    if (rewarded) *rewarded = any;
    return any ? title + "\n" + lines : title;
}

}  // namespace kv
