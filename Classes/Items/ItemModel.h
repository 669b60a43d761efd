// The base record of every published thing (shares, requests, and the
// records other subsystems derive from it): its fields, states and payer
// texts, the constructors from each answer shape and from an Item row, the
// row it writes into the local cache, and the item operations on the API
// (publishing, praise, follow, cancel, comments). The share record
// (DonationModel.h) and the request record (RequestModel.h) fill its hooks.
//
// Every operation with a completion calls it exactly once on the main queue,
// also when it refuses to send (no member, incomplete address, ...): then
// with a failure. A hook the base leaves empty fails at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "Items/ItemReadings.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel;
class ItemImageModel;
class NetConnection;
class UserModel;

// Posted with the item record as object whenever an Item row was written
// new with its photos or deleted.
inline constexpr const char* kDarftCountChangedNotification = "kDarftCountChangedNotification";
// Posted when the story form's photo upload stored nothing.
inline constexpr const char* kPublicShareImageFailNotification = "publicShareImageFail";

// The error a refused operation completes with: nothing was sent.
inline constexpr long kItemRequestRefused = -1;
Error itemRefusal(std::string reason);

class ItemModel : public Record, public std::enable_shared_from_this<ItemModel> {
  public:
    using Text = items::Text;
    // The comment records loaded so far: records of the subclass's kind, or
    // the plain dictionaries of a raw page.
    using CommentList = std::vector<MappedValue>;

    // Plain and story publish: finish, or fail with the error (absent when
    // nobody is logged in).
    using Block = std::function<void()>;
    using ErrorBlock = std::function<void(const std::optional<Error>& error)>;
    // Template publish and re-release: finish with the API result, or fail.
    using ResultBlock = std::function<void(const Value& result)>;
    using FlagErrorBlock = std::function<void(bool success, const std::optional<Error>& error)>;
    using FlagBlock = std::function<void(bool success)>;
    using ResultErrorBlock = std::function<void(const Value& result, const std::optional<Error>& error)>;
    using CommentsBlock =
        std::function<void(const std::optional<CommentList>& comments, const std::optional<Error>& error)>;
    // The record itself on success, the error on failure.
    using DetailBlock =
        std::function<void(const std::shared_ptr<ItemModel>& record, const std::optional<Error>& error)>;

    // A new record with a fresh item local id, courier hand-over, no photos
    // and whoPays "1".
    ItemModel();
    // A record about to be filled from an Item row: the row brings its id
    // and address, so none is made up first (a page read back makes hundreds).
    struct FromRow {};
    explicit ItemModel(FromRow);
    ~ItemModel() override = default;
    static std::shared_ptr<ItemModel> init() { return std::make_shared<ItemModel>(); }

    // An item local id never handed out before in this process: the seconds
    // since 2013-08-15 local time, moved on past the last one given.
    static std::string newItemLocalID();
    // The logged-in member's id; absent (also when empty) while nobody is.
    static Text currentMemberId();

    // --- Constructors: a record of the class T (ItemModel or derived) ------
    // The flat request entry for a request record, the share answer for a
    // share record; any other class reads nothing.
    template <class T = ItemModel>
    static std::shared_ptr<T> allocWithNetDict(const Value& dictionary) {
        auto record = std::make_shared<T>();
        static_cast<ItemModel&>(*record).readNetDict(dictionary);
        return record;
    }
    template <class T = ItemModel>
    static std::shared_ptr<T> allocWithSearchNetDict(const Value& dictionary) {
        auto record = std::make_shared<T>();
        record->setValuesDonationForDictionary(dictionary);
        return record;
    }
    template <class T = ItemModel>
    static std::shared_ptr<T> allocWithModelDict(const Value& dictionary) {
        auto record = std::make_shared<T>();
        record->setValuesWithMyDonationDictionary(dictionary);
        return record;
    }
    template <class T = ItemModel>
    static std::shared_ptr<T> allocWithDBDict(const Value& row) {
        auto record = std::make_shared<T>(FromRow{});
        record->setValuesWithDBDict(row);
        return record;
    }

    // The four shapes, filled into this record in place.
    void setValuesWithRequestDictionary(const Value& dictionary);
    void setValuesDonationForDictionary(const Value& dictionary);
    void setValuesWithDonationDictionary(const Value& dictionary);
    void setValuesWithMyDonationDictionary(const Value& dictionary);
    void setValuesWithDBDict(const Value& row);

    // The Item row of the record.
    Value convertToDictionay() const;
    std::string description() const;

    // --- Derived answers ------------------------------------------------------
    virtual std::string stateText() const;
    std::string whoPaysText() const;
    virtual bool isDonationsItem() const { return isDonationsItem_; }
    void setIsDonationsItem(bool flag) { isDonationsItem_ = flag; }
    // The record as a list names its row: its kind and the service's id
    // ("share:2001", "request:3001"), the same however it is drawn.
    std::string listItem() const {
        return std::string(isDonationsItem() ? "share:" : "request:") +
               (itemLocalID ? *itemLocalID : std::string());
    }
    // The item this one belongs to; the base holds none.
    virtual std::shared_ptr<ItemModel> belongTo() const { return nullptr; }
    virtual Text requestId() const { return requestId_; }
    void setRequestId(Text requestId) { requestId_ = std::move(requestId); }
    virtual void setWhoPays(const Value& code);
    bool isBelongsToCurrentUser() const;
    // The owner and the address value; both are made empty when none is held.
    const std::shared_ptr<UserModel>& owner();
    const std::shared_ptr<ItemAddressModel>& address();
    // The state read as a whole number (its leading digits; 0 otherwise).
    long stateCode() const { return items::readInteger(Value(items::orEmpty(state))); }

    // --- Local cache (table Item, photos in ItemImages) -------------------
    static const char* tableName() { return "Item"; }
    // "where local_id = ... and is_donation_item = ... and is_draft_item = ...".
    std::string keyCondition() const;
    bool insertIntoDatabase();
    bool insertIntoDatabase(const std::string& table);
    bool updateInDatabase();
    bool cacheIntoDatabase();
    bool deleteInDatabase();
    // The record's photos from ItemImages; absent when it has none.
    std::optional<std::vector<std::shared_ptr<ItemImageModel>>> getItemImageModels() const;
    // The newest (or oldest) time among the cached shares (updateTime) or
    // requests (createTm); absent with none cached.
    static Text queryInProgressItemForMaxUpdateTime(bool newest, bool isDonationItemType);
    // Delete the oldest cached requests or shares; drafts always stay.
    static bool deleteTheOldestNetApplyingItemModelsWithCount(long count);
    static bool deleteTheOldestNetDonationItemModelsWithCount(long count);
    static long getNetApplyingItemCount();
    static long getNetDonationItemCount();

    // --- Publishing ----------------------------------------------------------
    // Kind 0 share, 1 request, 2 a share answering a request.
    static int publishApiType(int kind);
    static int storyPublishApiType(int kind);
    void publishWithType(int kind, Block finish, ErrorBlock fail);
    void publishWithType_donationAndStory(int kind, Block finish, ErrorBlock fail);
    void DIYShareWithType(int kind, ResultBlock finish, Block fail);
    void reReleaseShareWithType(int kind, ResultBlock finish, ErrorBlock fail);
    // A server photo address relative to the image server: the text after
    // the web base address and "/imgserver", when it starts with them.
    static std::string stringPostion(const std::string& text);
    // The service's web site address, ending in a slash.
    static std::string webBaseAddress();
    static void setWebBaseAddress(std::string address);

    // Hooks of the subclasses; the base fails at once.
    virtual void publishFinish(Block finish, ErrorBlock fail);
    virtual void publishDonation_Finish(Block finish, ErrorBlock fail);
    virtual void shareDIYFinish(ResultBlock finish, Block fail);
    virtual void reReleaseMyshareFinish(ResultBlock finish, ErrorBlock fail);

    // --- Actions ---------------------------------------------------------------
    void praiseAction(int apiType, const std::string& type, FlagErrorBlock finish);
    void focuseAction(int apiType, const std::string& type, FlagErrorBlock finish);
    void shareMyDonationWithId(const Text& donationId, const Text& requestId, ResultErrorBlock finish);
    void cancelMySharesWithFinishBlock(FlagBlock finish);
    void cancelMyApplyingWithFinishBlock(FlagBlock finish);
    static void sortshareData(const Text& key, ResultErrorBlock finish);

    virtual void getItemDetailFromNetFinish(DetailBlock finish);
    virtual void praiseAction(FlagErrorBlock finish);
    virtual void focuseAction(FlagErrorBlock finish);

    // The id the praise and follow requests name the item by.
    virtual Text actionKey() const { return itemLocalID; }

    // --- Comments ----------------------------------------------------------
    virtual void queryCommentsAtPage(long page, CommentsBlock finish);
    virtual void queryCommentsAtPage(long page, const std::string& useCache, CommentsBlock finish);
    virtual void queryImageCommentsAtPage(long page, CommentsBlock finish);
    virtual void postComment(const std::string& text, ResultErrorBlock finish);
    virtual void postComment(const std::string& text, const Text& imageUrls, const Value& reply,
                             ResultErrorBlock finish);
    virtual void DIYTemplateMoreAtPage(long page, CommentsBlock finish);

    void refreshComments(CommentsBlock finish);
    void refreshComments(const std::string& useCache, CommentsBlock finish);
    void queryMoreComments(CommentsBlock finish);
    void queryShareDetailMoreComments(CommentsBlock finish);
    void DIYTemplateRequestData(CommentsBlock finish);
    void DIYTemplateMoreRequestData(CommentsBlock finish);
    void deleteComment(const Text& commentId, FlagErrorBlock finish);
    long currentCommentPage() const { return currentCommentPage_; }

    // --- A member's requests and applications (API type 3) --------------
    using RecordsBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<ItemModel>>>& list,
                                            const std::optional<Error>& error)>;
    using Maker = std::function<std::shared_ptr<ItemModel>(const Value& entry)>;
    static void getMyApplyingsFromNetForUserID(const Text& userId, long page, long pageSize, long state,
                                               const Maker& make, RecordsBlock finish);
    static void getAllApplyingsFromNetForUserID(const Text& userId, long page, long pageSize, const Maker& make,
                                                RecordsBlock finish);

    // --- Fields ------------------------------------------------------------
    bool isFaceToFaceShare = false;
    bool viewDonator = false;
    bool isDraftItem = false;
    bool praise = false;
    bool autoSaveDarft = false;
    // The publishing form shows a refused publish itself; the record stays quiet.
    bool publishFailureToldByForm = false;
    bool isFocused = false;
    bool canSendFlower = false;
    bool alreadySendFlower = false;
    int itemCreateType = 0;
    int itemShowType = 0;
    Text itemLocalID;
    Text shareId;
    // ItemImageModel, SizeImageModel or ImageModel records, in order.
    std::vector<std::shared_ptr<Record>> itemImagesModelArray;
    Value donationTagArray;
    Text firstImageUrl;
    std::string title;  // "" when absent or null
    Text story;
    Text req_counts;
    long commentCounts = 0;
    Text channelId;
    Text displayPariseMessage;
    Text shareType;
    Text degree;
    Text sectionCode;
    Text repution;
    Text isAvoidAudit;
    Text usr_img;
    Text itemLabelText;
    std::shared_ptr<UserModel> itemOwner;
    Text state;
    Text isApplication;
    std::shared_ptr<ItemAddressModel> addressModel;
    Text whoPays;
    Text createTime;
    Text updateTime;
    Text contactPhone;
    Text receiveName;
    Value storeInfoDict;
    Text applyReason;
    Text nnewCreatedSpecified;
    long praiseNum = 0;
    std::optional<CommentList> comments;
    long commentNum = 0;
    long detailCommentNum = 0;
    Text templateId;
    Text shaRedirectStatus;
    Text reqRedirectStatus;
    Text shaPutUrl;
    Text reqPutUrl;
    Text appState;
    Text redirect_param;
    Value mArray;
    Value collectionInfos;

  protected:
    // The shape allocWithNetDict reads for this class; the base reads nothing.
    virtual void readNetDict(const Value& dictionary) { (void)dictionary; }
    // Share-only fields of the shapes; the share record takes them.
    virtual void readShareFields(const Value& dictionary, bool search) {
        (void)dictionary;
        (void)search;
    }
    // The share-only columns of a row, read and written by the share record.
    virtual void readShareColumns(const Value& row) { (void)row; }
    virtual void addShareColumns(Value& row) const { (void)row; }
    // The share-only publish parameters (maxAppCount, cityId, ...); a share
    // record adds them.
    virtual void addSharePublishParameters(Value& parameters, bool withAppSuccessNum, bool withAuction) const {
        (void)parameters;
        (void)withAppSuccessNum;
        (void)withAuction;
    }
    void readFlatEntry(const Value& dictionary, bool search);
    // The share answer and the my-share entry.
    void readShareAnswer(const Value& dictionary, bool withPhotos, bool withExtras);
    // Paging: ask the hook for `page`, then apply the result.
    void loadCommentPage(long page, bool refresh, bool clearOnError,
                         const std::function<void(long, CommentsBlock)>& hook, CommentsBlock finish);

    // A plain comment page of the service: "res.comments" as sent, and
    // commentCounts from "res.commentCount".
    void queryRawCommentPage(int apiType, long page, const char* type, CommentsBlock finish, long pageSize = 5);
    // The finish of a request answered with (answer, nothing) or (nothing, error).
    static std::function<void(const std::shared_ptr<NetConnection>&, const MappedValue&)> answerOrError(
        ResultErrorBlock finish);
    // "cityId", "cityName", "provinceId", "provinceName", "districtId" and
    // "districtName" of the address ("" where missing).
    static void addRegionKeys(Value& parameters, const ItemAddressModel& address);

    bool commentPagePending_ = false;

  private:
    // The photo list without the add-photo placeholder (the first one found).
    void removePlaceholderPhoto();
    // The parameters every publish form starts with; nil when the address
    // refuses (the tip is shown).
    std::optional<Value> publishParameters(int kind, bool storyForm, bool templateForm);
    void sendPublish(int apiType, Value parameters, bool afterUpload, bool storyForm, Block finish,
                     ErrorBlock fail);

    bool isDonationsItem_ = false;
    Text requestId_;
    long currentCommentPage_ = 0;
};

}  // namespace kv
