// The share record: an item a member gives away. It adds the application
// limit and counters, the share kind, auction data, channel and city, the
// request it is tied to and the applicants last loaded; maps the two detail
// answers (API types 8 and 148); routes the publish forms by how the share
// came to be; and fills the detail, comment, praise and follow hooks.
#pragma once

#include <memory>
#include <vector>

#include "Items/ItemModel.h"

namespace kv {

class RequestModel;

class DonationModel : public ItemModel {
  public:
    using ItemModel::ItemModel;
    static std::shared_ptr<DonationModel> init() { return std::make_shared<DonationModel>(); }

    // The member's own share list entry (flat); always a share record.
    static std::shared_ptr<DonationModel> allocWithMyDonationsDict(const Value& entry);

    bool isDonationsItem() const override { return true; }
    std::string stateText() const override;
    std::shared_ptr<ItemModel> belongTo() const override;
    // The local id of belongToRequest; a value set on the base field is not used.
    Text requestId() const override;

    // The two detail answers, each the whole answer dictionary.
    void setValuesForKeysWithDonationItemDetailDict(const Value& answer);
    // The pictures of the 148 answer are sized by the image store: `done`
    // runs once every size query answered, on the main queue, with the
    // pictures in path order. A failed query gives 544 x 400 and drops the
    // share's detail-cache entry.
    void setValuesForKeysWithNewDonationDetailItemDetailDict(const Value& answer,
                                                            std::function<void()> done = {});

    // The cached home list: non-draft shares in state "1", newest update first.
    template <class T = DonationModel>
    static std::vector<std::shared_ptr<T>> getAllNetDonationItemModelsFromDatabaseCache(
        const std::string& table = "Item") {
        std::vector<std::shared_ptr<T>> shares;
        for (const Value& row : cachedShareRows(table)) shares.push_back(ItemModel::allocWithDBDict<T>(row));
        return shares;
    }
    static bool deleteAllNetDonationItemModels(const std::string& table = "Item");

    // Pages of shares: the list, or nothing on failure.
    using SharesBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<DonationModel>>>& list)>;
    static void getAllDonationsFromNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                SharesBlock finish);
    static void getAllDonationsFromCityNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                    const Text& lastTm, const Text& cityId, SharesBlock finish);
    // The list, or the error that kept it (a refusal carries the service's reason).
    using SharesErrorBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<DonationModel>>>& list,
                                                const std::optional<Error>& error)>;
    // A template's shares, 10 a page.
    static void getDIYActivitysWithID(const Text& templateId, long page, SharesErrorBlock finish);
    // Kind "SHA" (one of my shares) or "APP" (one of my applications).
    static void deleteMyShareWithType(const std::string& type, const Text& shareId,
                                      std::function<void(const std::optional<Error>& error, const Value& answer)> finish);
    // A member's own shares (API type 80); the cached form also keeps the
    // entries as share_table_person rows with the tag "0".
    static void getMyDonationsFromNetForUserID(const Text& userId, long page, long pageSize, long state,
                                               RecordsBlock finish);
    static void getAllDonationsFromNetForUserID(const Text& userId, long page, long pageSize, SharesBlock finish);

    // Publishing routes.
    void publishDonationFinish(Block finish, ErrorBlock fail);
    void publishDonationForRequestFinish(Block finish, ErrorBlock fail);
    void publishDonationAndStoryFinish(Block finish, ErrorBlock fail);
    void publishFinish(Block finish, ErrorBlock fail) override;
    void publishDonation_Finish(Block finish, ErrorBlock fail) override;
    void shareDIYFinish(ResultBlock finish, Block fail) override;
    void reReleaseMyshareFinish(ResultBlock finish, ErrorBlock fail) override;

    // Detail (API types 8 and 148), comments (164 pages, 41 posts), praise, follow.
    void getItemDetailFromNetFinish(DetailBlock finish) override;
    void getShareItemDetailFromNetFinish(DetailBlock finish);
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    void queryCommentsAtPage(long page, const std::string& useCache, CommentsBlock finish) override;
    // The comment records of a comment answer's "res"; `done` runs once all
    // picture sizes were asked, on the main queue, with them in order.
    void convertCommentRespontToModel(const Value& res, std::function<void(CommentList)> done);
    void postComment(const std::string& text, ResultErrorBlock finish) override;
    void postComment(const std::string& text, const Text& imageUrls, const Value& reply,
                     ResultErrorBlock finish) override;
    void praiseAction(FlagErrorBlock finish) override;
    void focuseAction(FlagErrorBlock finish) override;
    using ItemModel::focuseAction;
    using ItemModel::praiseAction;

    // The applicant page (API type 143): `requests` becomes exactly that
    // page's applications, each tied to this share; a failure keeps it.
    void getUsersForCurrentDonationItemWithPageSize(long pageSize, const Value& page, FlagBlock finish);
    void getUsersForCurrentDonationItemWithFinishBlock(FlagBlock finish);
    // The shares given to a request (API type 89), 10 a page.
    using GivenSharesBlock = std::function<void(const std::optional<Error>& error,
                                                const std::optional<std::vector<std::shared_ptr<DonationModel>>>& shares)>;
    static void fetchGetUsersByRequest(const Text& requestId, GivenSharesBlock finish);
    static void fetchMoreGetUsersByRequest(const Text& requestId, const Text& minTm, GivenSharesBlock finish);

    // The owner's hand-over (API types 33, 23, 137). Booking keys: "isBooking"
    // and, with a date, "reserveTime" in the device's time zone. A refusal
    // (not the owner, no chosen application, incomplete courier address)
    // sends nothing and completes with failure.
    using HandOverBlock = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;
    void confirmApplyingAtBookTime(const std::optional<Date>& bookTime, HandOverBlock finish);
    void confirmApplying(HandOverBlock finish);
    void approveRequest(const std::shared_ptr<RequestModel>& request, const std::optional<Date>& bookTime,
                        HandOverBlock finish);
    // `extra` keys go along (an organisation's id on a gift to it).
    void approveShareRequest(const Text& requestId, const std::optional<Date>& bookTime, HandOverBlock finish,
                             const Value& extra = Value());
    void submitRequestOrganizationDonation(const Value& parameters, const std::optional<Date>& bookTime,
                                           HandOverBlock finish);
    void approveHelpOtherWish(const Text& wishId, const std::optional<Date>& bookTime, HandOverBlock finish);
    // The booking keys of a courier order.
    static void addBookingKeys(Value& parameters, const std::optional<Date>& bookTime);

    // The large picture beside a small one: "w_" before the file name;
    // absent for a path without "/".
    static Text largePicturePath(const std::string& path);

    Text maxAppCount;
    Text cityName;
    Text cityId;
    Text donationId;
    Text focusType;
    Text focuseCreateTm;
    Text channelName;
    Text sectionShareName;
    Text auctionDays;
    Text auctionPrice;
    Text auctionEndTime;
    std::shared_ptr<RequestModel> belongToRequest;
    Text donationType;
    std::vector<std::shared_ptr<RequestModel>> requests;
    Value isFaceToFaceShareInHelpList;  // a truth value, or nil
    Text donationCount;
    Text userAppCountOneDay;
    Text appSuccessNum;
    Text applyNum;
    Text shareReason;
    Text participateNum;
    Text rejectShipmentsCount;
    bool isRequestPraised = false;

  protected:
    void readNetDict(const Value& dictionary) override { setValuesWithDonationDictionary(dictionary); }
    void readShareFields(const Value& dictionary, bool search) override;
    void readShareColumns(const Value& row) override;
    void addShareColumns(Value& row) const override;
    void addSharePublishParameters(Value& parameters, bool withAppSuccessNum, bool withAuction) const override;

  private:
    static Array cachedShareRows(const std::string& table);
};

}  // namespace kv
