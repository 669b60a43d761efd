// A public-welfare organisation, as far as the organisation courier form
// needs it: who pays the carriage of what is given to it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kv {

class OrganizeModel {
  public:
    static std::shared_ptr<OrganizeModel> init() { return std::make_shared<OrganizeModel>(); }

    // A payer code of the share record: "2" the giver pays, anything else the receiver.
    std::optional<std::string> whoPays;
};

}  // namespace kv
