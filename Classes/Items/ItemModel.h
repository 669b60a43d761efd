// The item records the lists show: the base record of every published item,
// the share (DonationModel) and the request (RequestModel), with the fields
// the list cells and the response mapping use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel;
class UserModel;

class ItemModel : public Record {
  public:
    // An empty record with a new item local id and an empty owner and address.
    ItemModel();
    static std::shared_ptr<ItemModel> init() { return std::make_shared<ItemModel>(); }

    std::string itemLocalID;
    std::string title;
    std::string story;
    std::string firstImageUrl;
    // The item's pictures: ImageModel or SizeImageModel records.
    std::vector<std::shared_ptr<Record>> itemImagesModelArray;
    std::string createTime;  // server time of publication
    std::shared_ptr<UserModel> itemOwner;
    std::string usr_img;       // avatar of the chosen receiver; empty while nobody was chosen
    std::string isAvoidAudit;  // "true" when exempt from review
    std::string repution;      // the owner's credit value; empty when unknown
    std::string req_counts;
    long commentNum = 0;
    long praiseNum = 0;
    std::string state;  // the state code as text
    std::shared_ptr<ItemAddressModel> addressModel;

    // The display text of the state (the integer value of its leading digits).
    virtual std::string stateText() const;
    virtual bool isDonationsItem() const { return false; }
};

// A share.
class DonationModel : public ItemModel {
  public:
    // One entry of the member's own share list (API type 2): id, title,
    // owner, first picture, applicants, state, story, creation time
    // ("createTm", by which the list is ordered) and the applicant limit.
    static std::shared_ptr<DonationModel> allocWithMyDonationsDict(const Value& entry);

    std::string maxAppCount;
    std::string donationType;   // "2" marks an activity share
    std::string donationCount;  // pieces; "1" for a single piece
    Value isFaceToFaceShareInHelpList;

    bool isDonationsItem() const override { return true; }
};

// A request (asking for help).
class RequestModel : public ItemModel {
  public:
    Value applyUserLevelDetail;
};

}  // namespace kv
