// A public-welfare organisation as the organisation list (API type 109)
// gives it, and the request for that list.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel;

class OrganizeModel {
  public:
    using Text = std::optional<std::string>;
    using Organisations = std::optional<std::vector<std::shared_ptr<OrganizeModel>>>;
    using Finish = std::function<void(const Organisations& list, const std::optional<Error>& error)>;

    static std::shared_ptr<OrganizeModel> init() { return std::make_shared<OrganizeModel>(); }
    // One entry of "res.ngoUsers"; values as sent.
    static std::shared_ptr<OrganizeModel> initWithDic(const Value& entry);
    // API type 109 with the given parameters; once, with the list or the error.
    static void fetchOrganizeWithDict(const Value& parameters, Finish finish);

    // The city line of the list row and the organisation page.
    std::string cityLine() const;
    bool alreadyShared() const { return hasShared == std::optional<std::string>("true"); }

    Text userId, userName, true_name, usr_img, declaration;
    // Who pays the carriage of a gift: "1" the organisation on delivery ("到付"), else the giver ("寄付").
    Text whoPays;
    Text phone, email, rank, reputation, hasShared, userType, count;
    std::shared_ptr<ItemAddressModel> addressModel;
};

}  // namespace kv
