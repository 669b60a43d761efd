/*
 * Copies three keys of an entry as they come, without checking or converting their types.
 */
#include "Foundation/ActionPropModel.h"

namespace kv {

ActionPropModel ActionPropModel::fromEntry(const Value& entry) {
    ActionPropModel model;
    model.code = entry["code"];
    model.num = entry["num"];
    model.prop = entry["prop"];
    return model;
}

}  // namespace kv
