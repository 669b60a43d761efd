// The request record: a member asks for an item; with the same class, an
// application for another member's share (belongToDonation names the
// share). It adds its state texts, the Item-row, detail and approved-
// application readings, the cached request list, publishing, confirming a
// giver, applying and bidding, the shares offered and the comment pages.
#pragma once

#include <memory>
#include <vector>

#include "Items/ItemModel.h"

namespace kv {

class DonationModel;

class RequestModel : public ItemModel {
  public:
    using ItemModel::ItemModel;
    static std::shared_ptr<RequestModel> init() { return std::make_shared<RequestModel>(); }
    // The tip of an application whose receiver address is missing or incomplete.
    static constexpr const char* kApplyAddressTip = "您填写的地址不完整请重新填写后再试！";

    bool isDonationsItem() const override { return false; }
    std::string stateText() const override;
    std::shared_ptr<ItemModel> belongTo() const override;

    void setValuesForKeysWithSuccessfulApplyDictionary(const Value& dictionary);
    // The whole answer of API type 27.
    void setValuesForKeysWithApplyingItemDetailDict(const Value& answer);

    // Cached requests: neither drafts nor shares, newest first.
    static std::vector<std::shared_ptr<RequestModel>> getAllNetApplyingItemModelsFromDatabaseCache();
    static bool deleteAllNetRequestItemModels();
    // API type 3 by time window: the list, or nothing on failure.
    using RequestsBlock =
        std::function<void(const std::optional<std::vector<std::shared_ptr<RequestModel>>>& list)>;
    static void getAllApplyingFromNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                               RequestsBlock finish);

    void publishFinish(Block finish, ErrorBlock fail) override;

    // Accepting a share offered to this request (API type 32): (yes, the
    // record, nothing) or (no, nothing, the error).
    using ConfirmBlock = std::function<void(bool success, const std::shared_ptr<RequestModel>& record,
                                            const std::optional<Error>& error)>;
    void confirmDonation(const Text& donationId, ConfirmBlock finish);
    void confirmDonation(ConfirmBlock finish);

    // Applying (API type 21) and bidding (172): (nil, the answer) or (the error, nil).
    using ApplyBlock = std::function<void(const std::optional<Error>& error, const Value& answer)>;
    void requestDonationItemWithStoreDict(const Value& store, ApplyBlock finish);
    void requestDonationItemSubmit(const Value& receiver, ApplyBlock finish);
    void requestAuctionDonationItemWithDict(const Value& receiver, ApplyBlock finish);
    void requestAuctionDonationItemWithStoreDict(const Value& store, ApplyBlock finish);
    static std::string isNullUSDefault(const Value& text);

    // The shares offered to this request (API type 18), newest first.
    void getUsersForCurrentApplyingItemWithFinishBlock(FlagBlock finish);

    void getItemDetailFromNetFinish(DetailBlock finish) override;
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    using ItemModel::queryCommentsAtPage;
    // A comment on the request (API type 41, "REQ").
    void postComment(const std::string& text, ResultErrorBlock finish) override;
    using ItemModel::postComment;

    std::weak_ptr<DonationModel> belongToDonation;
    std::vector<std::shared_ptr<DonationModel>> donations;
    Text auctionBean;
    Text recommendValue;
    Value applyUserLevelDetail;

  protected:
    void readNetDict(const Value& dictionary) override;

  private:
    void applyWithStore(const Value& store, int apiType, const Text& auctionBean, ApplyBlock finish);
    void applyWithStoredAddress(const Value& receiver, int apiType, const Text& auctionBean, ApplyBlock finish);
};

}  // namespace kv
