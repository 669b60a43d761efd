// One deal as the deal detail shows it (API type 180): the share, its sharer,
// the chosen applicants, the logistics and whether the applicant already
// reminded the sharer today; and the reminder to ship (API type 181) and the
// letters the detail sends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class ItemModel;

class MyDealDetailsModle {
  public:
    using Records = std::vector<std::shared_ptr<MyDealDetailsModle>>;
    using ListBlock = std::function<void(const Records& records, bool success)>;
    using FlagBlock = std::function<void(bool success)>;

    static std::shared_ptr<MyDealDetailsModle> init() { return std::make_shared<MyDealDetailsModle>(); }
    // The record of an answer's "res" (all fields empty without one).
    static std::shared_ptr<MyDealDetailsModle> allocWithNetDict(const Value& res);

    // Posts API type 180 with the caller's parameters; the block gets (one
    // record, YES) or (none, NO). Without a logged-in member nothing is sent
    // and the block gets NO at once.
    static void requestMyDealDetailsListData(ListBlock finish, const Value& parameters);
    void sendMyDetailMessage(const std::string& text, const std::string& title, const std::string& userId,
                             FlagBlock finish);
    // An empty title becomes "[item title]" with an item, else "(无标题)"; an
    // item adds "key" and "type".
    void sendMessage(const std::string& text, const std::string& title, const std::string& userId,
                     const std::shared_ptr<ItemModel>& item, FlagBlock finish);
    // API type 181 for the share.
    void RemindDeliverGoods(const std::string& shareId, FlagBlock finish);

    Value convertToDictionary() const;
    std::string description() const;

    // The member is the sharer of this deal.
    bool isSharer() const;
    bool isAuction() const { return shareInfoDonationType == "9"; }
    bool isStory() const { return shareInfoShareType == "STORY"; }
    // The applicants as the sharer writes to them.
    const Array& applicants() const { return applysArray.asArray(); }

    std::string shareInfoFirstImg;
    std::string shareInfoSectionName;
    std::string shareInfoId;
    std::string shareInfoUpdateTm;
    std::string shareInfoCreateTm;
    std::string shareInfoShareType;
    std::string shareInfoDonationType;
    std::string shareInfoTitle;
    std::string sharerImg;
    std::string sharerNickName;
    std::string sharerStars;
    std::string sharerUserId;
    std::string sharerUserType;
    Value applysArray = Value::array();
    std::string applyNum;
    std::string commentNum;
    std::string shareState;
    std::string auctionEndTime;
    std::string waybills;
    std::string flag;
    std::string applyState;
    std::string isOrder;
    std::string hasReminded;
};

}  // namespace kv
