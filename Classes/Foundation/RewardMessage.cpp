#include "Foundation/RewardMessage.h"

#include "Foundation/ActionPropModel.h"
#include "Foundation/Tool.h"

namespace kv {

std::string rewardMessage(const std::string& line, const Value& answer) {
    std::string message = line;
    const Value& entries = answer.valueForKeyPath("res.actionProps");
    if (!entries.isArray()) return message;
    for (const Value& entry : entries.asArray()) message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
    return message;
}

}  // namespace kv
