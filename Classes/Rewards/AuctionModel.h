// One bid of an auctioned share as the bidders list shows it, and the list
// request (API 167, ten bids a page). The rank counts through the pages.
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

class AuctionModel {
  public:
    static constexpr long kPageSize = 10;

    std::string userImageUrl;
    std::string nickName;
    std::string detailAddress;
    std::string recommendValue;
    std::string useID;
    std::string applyInfoID;
    std::string createTm;
    std::string flag;
    std::string expectedBean;
    std::string auctionBean;
    std::string isClosest;
    std::string supplyRank;
    std::shared_ptr<ItemAddressModel> addressModel;
    std::string supplyPhone;
    std::string realName;
    std::function<void()> blcok;

    // One element of "res"."applies", ranked from its page and index.
    static std::shared_ptr<AuctionModel> fromEntry(const Value& entry, long page, long index);

    using Finish = std::function<void(const std::optional<Error>& error,
                                      const std::vector<std::shared_ptr<AuctionModel>>& bids, const Value& expected)>;
    static void requestAuctionShareSupplyListData(const std::string& shareId, const std::string& page, Finish finish);
};

}  // namespace kv
