/*
 * Hands out the single instance of this type that SharedInstance keeps for the whole process.
 */
#include "Home/SystemSectionCodeModel.h"

#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<SystemSectionCodeModel> SystemSectionCodeModel::shareSystemSectionCodeModel() {
    return SharedInstance<SystemSectionCodeModel>::get();
}

}  // namespace kv
