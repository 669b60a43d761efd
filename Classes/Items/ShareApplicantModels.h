// The applicants of a share of several pieces: one applicant row
// (MoreDonationUserListModle) with the owner's letter and approval, one
// successful application as the share detail lists it (MoreShareModel), and
// the confirmation of a picked applicant (succeedForShareModel).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class DonationModel;
class ItemAddressModel;
class ItemModel;

class MoreDonationUserListModle : public Record {
  public:
    using Text = std::optional<std::string>;
    using RowsBlock = std::function<void(const std::vector<std::shared_ptr<MoreDonationUserListModle>>& rows, bool success)>;
    using FlagBlock = std::function<void(bool success)>;
    // (yes, the answer) or (no, the error as its description in "msg").
    using ApproveBlock = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;

    // One row of "res.requestList".
    static std::shared_ptr<MoreDonationUserListModle> allocWithRow(const Value& row);

    // API type 143: the page is sent as given; no rows on failure.
    static void getUsersForCurrentDonationItemWithPageSize(long pageSize, const Text& shareId, const Value& page,
                                                           RowsBlock finish);
    // API type 22: a letter to the member, about the item when one is given.
    static void sendMessage(const std::string& content, const std::string& title, const Text& userId,
                            const std::shared_ptr<ItemModel>& item, FlagBlock finish);
    // API type 23: approves `row` for the share. With a booking time,
    // "isBooking" true and "reserveTime" in the device's time zone.
    static void approveShareRequest(const Text& shareId, const std::shared_ptr<MoreDonationUserListModle>& row,
                                    const std::shared_ptr<DonationModel>& share, const std::optional<Date>& bookTime,
                                    ApproveBlock finish);

    std::string description() const;

    Text applyUserNickName;
    Text applyUserName;
    Text applyUserID;
    Text applyUserImg;
    Text applyName;
    Text applyStory;
    Text applyFromCity;
    Text applyFromCreateTm;
    Text applyTel;
    Text applyShaReason;
    Text applyState;
    Text applyWhoPays;
    Text applyRecommendValue;
    Text applyStars;
    bool isFaceToFaceShare = false;
    Text applyLocalID;
    std::shared_ptr<ItemAddressModel> addressModel;
};

class MoreShareModel : public Record {
  public:
    using Text = std::optional<std::string>;
    using ListBlock = std::function<void(const std::vector<std::shared_ptr<MoreShareModel>>& list, bool success)>;

    // The successful applications of a share detail ("res.applicationInfos"),
    // with the mirror fields filled from their four dictionaries; no request.
    static void requestMoreShareDataSource(ListBlock finish, const Value& applications);
    static std::shared_ptr<MoreShareModel> allocWithElement(const Value& element);

    Text createTm;
    Text name;
    Text reason;
    Text shaReason;
    Text tel;
    Text isOrder;
    Text whoPays;
    Value applicationUserInfo;
    Value detailAddress;
    Value displayShaInfo;
    Value extAppUserInfo;
    // The applicant.
    Text declaration, email, phone, rank, true_name, userid, username, usr_img;
    // The receiver address.
    Text address, cityId, cityName, districtId, districtName, positionCityCode, positionCityName, provinceId,
        provinceName;
    // The bask post about the received item.
    Text shaInfo_type, shaInfoContent, shaInfoCreateTm, shaInfoDisShareId, shaInfoFileNames, firstImgUrl, shaInfoKey,
        shaInfoTitle, updateTmTitle;
    // The applicant's level.
    Text userInfoDeclaration, userInfoFlowers, userInfoPoints, userInfoUserLevelDetail, userInfoIntervalBeg,
        userInfoIntervalEnd, userInfoLevel, userInfoLevelName, userInfoLevelState;
};

class succeedForShareModel {
  public:
    // API type 185 with the caller's parameters; (nil, yes) on success, (nil,
    // no) otherwise, also when nobody is logged in (then nothing is sent).
    static void requestSucceedForShareData(std::function<void(const Value& none, bool success)> finish,
                                           const Value& parameters);
};

}  // namespace kv
