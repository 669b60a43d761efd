// One row of the member's hand-over lists (an item to ship or to receive) or
// one notice about the member, and the four requests behind them: a page of a
// hand-over list (API 158), confirming a shipment or receipt (159), clearing
// the notices (160) and a page of notices (162).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Items/ItemModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

// The hand-over types: the list's "queryType" and the confirmation's "type".
inline constexpr const char kSendToApplicant[] = "SENDTOAPP";
inline constexpr const char kSendToWish[] = "SENDTOWISH";
inline constexpr const char kApplicationReceive[] = "APPRECEIVE";
inline constexpr const char kWishReceive[] = "WISHRECEIVE";

class relativeMineModel : public ItemModel {
  public:
    using Records = std::vector<std::shared_ptr<relativeMineModel>>;
    using NoticeBlock = std::function<void(const Records& list, const std::optional<Error>& error,
                                           const Value& atMeNum, const Value& relatedNum)>;
    using ListBlock = std::function<void(const Records& list, const std::optional<Error>& error)>;
    using FlagBlock = std::function<void(bool success, const std::optional<Error>& error)>;

    // A page of notices: replies and mentions, or (relative) the related ones.
    static void requestRelativeMineDataWithDictionay(const Value& paging, bool relative, NoticeBlock finish);
    // A page of a hand-over list of a type; page "1" when none is given.
    static void requestWaitForDonationDataWithType(const std::string& queryType, const std::string& sPage,
                                                   ListBlock finish);
    // Confirms a shipment or receipt. The waybill goes along only when it is
    // 12 digits. Without a type or an id nothing is sent and the refusal is reported.
    static void requestConfirmForDonationDataWithType(const std::string& type, const std::string& cheakId,
                                                      const std::string& wayBill, FlagBlock finish);
    // Clears the member's notices.
    static void removeNotificationAllDataFromViewWith(bool relative, FlagBlock finish);

    static std::shared_ptr<relativeMineModel> allocWithNoticeDict(const Value& entry);
    static std::shared_ptr<relativeMineModel> allocWithHandOverDict(const Value& entry);

    // A notice.
    std::string content;
    std::string replyType;
    std::string keyWord;
    std::string shareInfo_ID;
    std::string shareInfo_title;
    std::string shareInfo_story;
    std::string shareInfo_firstImg;
    Value shareInfo_imgs;
    std::string shareInfo_shareType;
    std::string shareInfo_createTm;
    std::string shareInfo_updateTm;
    bool isRead = false;
    // A hand-over row.
    std::string sendModelId;
    std::string wayBill;
    std::string donationType;
    std::string sendTitle;
    std::string firstImg;
    std::string detailInfo_Id;
    std::string detailInfo_realName;
    std::string detailInfo_phone;
    std::string supplyName;
    std::string detailInfo_flag;
};

}  // namespace kv
