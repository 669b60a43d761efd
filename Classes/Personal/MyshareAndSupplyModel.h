// One row of the member's own shares (API type 183) or of the shares the
// member applied for (API type 179), and the three requests those lists
// send. Records are made only from these answers and never stored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class MyshareAndSupplyModel {
  public:
    using Records = std::vector<std::shared_ptr<MyshareAndSupplyModel>>;
    // (the page's records, none) or (nothing, the error); once, on the main queue.
    using ListBlock = std::function<void(const Records& records, const std::optional<Error>& error)>;
    // (none, the whole envelope) or (the error, nothing); once.
    using DeleteBlock = std::function<void(const std::optional<Error>& error, const Value& answer)>;

    static std::shared_ptr<MyshareAndSupplyModel> init() { return std::make_shared<MyshareAndSupplyModel>(); }

    // One page of my shares: list type "0" all, "1" choose an applicant, "2"
    // ship, "3" evaluate; the page as decimal text from "1".
    static void requestMyShareListDataType(const std::string& type, const std::string& sPage, ListBlock finish);
    // One page of my applications.
    static void requestMySupplyListDataTypeSPage(const std::string& sPage, ListBlock finish);
    // Deletes one of my shares; "type" always goes out as "SHA".
    static void deleteShareWithType(const std::string& type, const std::string& shareId, DeleteBlock finish);

    // The records of one answer's "res"; nullopt when "res" is no object.
    static std::optional<Records> recordsOfMyShares(const Value& res);
    static std::optional<Records> recordsOfMyApplications(const Value& res);

    // The shown fields by name; empty fields left out.
    Value convertToDictionary() const;
    std::string description() const;

    std::string shareID;
    std::string shareTitle;
    std::string firstImg;
    std::string createTm;
    std::string sectionName;
    std::string donationType;  // "1" idle item, "8" trial, "9" auction
    std::string shareType;     // "GOODS" or "STORY"
    std::string approvaReason;
    std::string nickName;  // the other party: first applicant, or the sharer
    std::string userId;
    bool moreThanOne = false;
    std::string auctionEndTime;
    std::string state;
    std::string extraState;        // "flag": the pending deal step
    std::string auctionFailState;  // "failFlag"
    std::string applyId;
    // Screen state: the review reason is unfolded on the row.
    bool openRejectView = false;
};

}  // namespace kv
