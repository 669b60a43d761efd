#include "Rewards/FlowersModel.h"

#include "Foundation/RecordRegistry.h"

namespace kv {

namespace {
const RecordRegistration<FlowersModel> kFlowersRecord("FlowersModel", "",
                                                      [](RecordClassBuilder<FlowersModel>& c) {
                                                          c.text("flowers", &FlowersModel::flowers);
                                                          c.text("point", &FlowersModel::point);
                                                      });
}  // namespace

}  // namespace kv
