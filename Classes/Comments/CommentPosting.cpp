#include "Comments/CommentPosting.h"

#include "Foundation/ActionPropModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"

namespace kv {

std::string rewardMessage(const std::string& title, const Value& answer, bool* rewarded) {
    std::string lines;
    bool any = false;
    const Value props = answer.valueForKeyPath("res.actionProps");
    if (props.isArray()) {
        for (const Value& entry : props.asArray()) {
            if (!entry.isDictionary()) continue;
            any = true;
            lines += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
        }
    }
    if (rewarded) *rewarded = any;
    return any ? title + "\n" + lines : title;
}

std::string replyPlaceholder(const std::string& name) {
    return "回复" + name + "：";
}

std::optional<std::string> answerText(const Value& value, const std::string& path) {
    const Value found = value.valueForKeyPath(path);
    if (found.isNilOrNull() || found.isArray() || found.isDictionary()) return std::nullopt;
    return getRealString(found).asString();
}

std::string replyContent(const std::string& name, const std::string& text) {
    return "回复" + name + ":" + text;
}

}  // namespace kv
