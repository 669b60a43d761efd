// The four publish forms of an item record: plain, story and channel,
// template (DIY) and re-release. Each removes the add-photo placeholder,
// checks the hand-over address, uploads the photos first and then sends one
// request; each ends by calling exactly one of its blocks once.
#include <mutex>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/Algorithm.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// Matched as a substring of a photo's thumb path, so the add-photo tile is recognised whatever
// folder or extension surrounds the name.
constexpr const char* kPlaceholderPhoto = "add_photo_bk";
constexpr const char* kIncompleteAddressTip = "地址填写不完整";
constexpr const char* kNoChannelTip = "没有选择频道";
constexpr const char* kUploadFailedTip = "图片上传失败,请重新发布";
constexpr const char* kSubmitFailedTitle = "提交失败";
// Writing the defaults is tried again this often before giving up.
constexpr int kDefaultsWriteAttempts = 3;

// A function-local static is built on first call, and that construction is thread-safe, so the
// lock is ready even for a caller that runs during static initialisation.
std::mutex& webBaseMutex() {
    static std::mutex mutex;
    return mutex;
}
// Touch the returned reference only while webBaseMutex() is held; the getter and the setter below
// are the two places that do.
std::string& webBaseStorage() {
    static std::string address = "http://www.kovanto.com/";
    return address;
}

items::Text currentUserId() { return ItemModel::currentMemberId(); }

// Keeps the order of the list: ["a.png", "b.png"] becomes "a.png,b.png".
std::string joined(const Value& list) {
    std::vector<std::string> parts;
    for (const Value& element : list.asArray()) parts.push_back(element.stringValue());
    return join(parts, ",");
}

void showSubmitFailure(const Error& error) {
    Tool::alertWithTitle(kSubmitFailedTitle, error.localizedDescription, "好", std::nullopt);
}

// Stores the value and persists the defaults, a bounded number of times.
void storeDefault(const Value& value, const std::string& key) {
    auto defaults = UserDefaults::standard();
    // An attempt counts only when both the set and the synchronize succeed. After the third failed
    // one the function returns quietly, so a publish that went through is still reported as
    // finished.
    for (int attempt = 0; attempt < kDefaultsWriteAttempts; ++attempt) {
        if (defaults->setObject(value, key).ok() && defaults->synchronize()) return;
    }
}

void storeFirstImageDefault(const Value& upload) {
    // The spelling "fisrtImgUrl" is also the key tested in the upload answers and sent in the
    // requests below. Changing it here alone would look up a key the answer does not have.
    storeDefault(Algorithm::getTrueString(upload["fisrtImgUrl"]), "shareFisrtImgUrl");
}

// Sends and hands the answer to finish; an error is shown, then fail.
// A caller that tells the failure itself passes `tell` false.
void postTelling(int apiType, const Value& parameters, const ItemModel::ResultBlock& finish,
                 const ItemModel::ErrorBlock& fail, bool tell = true) {
    // Exactly one of the two blocks runs for an answer, and either may be empty. They are captured
    // by copy because the answer can come after the caller's own copies are gone. The alert is put
    // up before fail runs.
    NetController::sharedNetController()->postType(
        apiType, parameters,
        [finish, fail, tell](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (tell) showSubmitFailure(*error);
                if (fail) fail(error);
                return;
            }
            if (finish) finish(result.value());
        });
}

// Keeps the order of the list, which later decides the order of the uploads. Null entries and
// records of another type fail the cast and are dropped.
template <class Photo>
std::vector<std::shared_ptr<Photo>> photosOf(const std::vector<std::shared_ptr<Record>>& list) {
    std::vector<std::shared_ptr<Photo>> photos;
    for (const auto& element : list) {
        if (auto photo = std::dynamic_pointer_cast<Photo>(element)) photos.push_back(std::move(photo));
    }
    return photos;
}

}  // namespace

std::string ItemModel::webBaseAddress() {
    // The text is copied out under the lock, so the caller works on its own string while another
    // thread may set a new address.
    std::lock_guard lock(webBaseMutex());
    return webBaseStorage();
}

void ItemModel::setWebBaseAddress(std::string address) {
    std::lock_guard lock(webBaseMutex());
    webBaseStorage() = std::move(address);
}

std::string ItemModel::stringPostion(const std::string& text) {
    // The service names its pictures relative to "<site>/imgserver/", the way
    // an upload answers ("2024/11/a.png"). Cut only what really is that
    // prefix; anything else is no server photo and stays as it is.
    std::string prefix = webBaseAddress();
    // The base may be set with or without its final slash; both give the same prefix. Base +
    // "imgserver/2024/11/a.png" is cut to "2024/11/a.png". A text that is the prefix and nothing
    // more is returned whole, because the size test is strict and an empty picture name would be
    // useless.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    prefix += "imgserver/";
    if (text.size() > prefix.size() && hasPrefix(text, prefix)) return text.substr(prefix.size());
    return text;
}

// Kind 1 publishes a request and kind 2 a share that answers one; 0 and every other number fall to
// the plain share.
int ItemModel::publishApiType(int kind) {
    switch (kind) {
        case 1:
            return ApiType::PublishRequest;
        case 2:
            return ApiType::PublishShareForRequest;
        default:
            return ApiType::PublishShare;
    }
}

// Differs from publishApiType only for kind 0. Kinds 1 and 2 keep their ordinary type, so a story
// of kind 2 still has to pass the courier address check in publishParameters.
int ItemModel::storyPublishApiType(int kind) {
    return kind == 0 ? ApiType::PublishShareWithStory : publishApiType(kind);
}

// Changes the record's own list, and the tile stays removed even if the publish fails later. At
// most one tile is taken out: erase invalidates the iterator, so the loop must end right there.
void ItemModel::removePlaceholderPhoto() {
    for (auto it = itemImagesModelArray.begin(); it != itemImagesModelArray.end(); ++it) {
        auto photo = std::dynamic_pointer_cast<ImageModel>(*it);
        if (photo && contains(photo->imageThumbPath, kPlaceholderPhoto)) {
            itemImagesModelArray.erase(it);
            return;
        }
    }
}

// Builds the request body from the record, or returns nothing after putting the reason on screen,
// so callers only have to run their fail block. The order of the writes matters: a later set of
// the same key replaces the earlier value.
std::optional<Value> ItemModel::publishParameters(int kind, bool storyForm, bool templateForm) {
    using items::orEmpty;
    Value p = Value::dictionary();
    p.set("userId", items::textValue(currentUserId()));
    p.set("title", title);
    p.set("label", orEmpty(itemLabelText));
    p.set("whoPay", orEmpty(whoPays));
    p.set("story", orEmpty(story));
    if (storyForm) {
        // Tested before the address. The story form relies on that order when it works out which
        // of the two refusals it got.
        if (!items::hasText(channelId)) {
            Tool::showTipsOnViewWithText(kNoChannelTip);
            return std::nullopt;
        }
        p.set("channelId", *channelId);
        p.set("shareType", orEmpty(shareType));
        p.set("degree", orEmpty(degree));
        p.set("sectionCode", orEmpty(sectionCode));
    }
    // Held in a local because the entries are walked twice, here and again for kind 2 at the end.
    const Value addressEntries = address()->convertToPublishDictionary();
    for (const auto& [key, value] : addressEntries.asDictionary()) p.set(key, value);
    addSharePublishParameters(p, !templateForm, storyForm);
    p.set("tel", orEmpty(contactPhone));
    if (itemCreateType == 9) {
        // The key is left out when the record has no request id, unlike the fields above that fall
        // back to the empty text.
        if (const Text request = requestId()) p.set("requestId", *request);
        p.set("newCreatedSpecified", "0");
    }
    // Worked out by the same functions the publish forms use, so the address rule below is chosen
    // for the very type the request is sent under.
    const int apiType = storyForm ? storyPublishApiType(kind) : publishApiType(kind);
    // The first matching case wins. A face-to-face share needs no courier, so it skips the address
    // check, and the contact phone written above is blanked again. With kind 0 the plain form
    // reaches the address check while the story form does not; kind 1 passes without it in both
    // forms.
    if (isFaceToFaceShare) {
        p.set("tel", "");
        p.set("order", "1");
    } else if (storyForm && apiType == ApiType::PublishShareWithStory) {
        p.set("order", "0");
    } else if (apiType != ApiType::PublishRequest && !addressModel->isCompleteForCourier()) {
        // A request is sent from nowhere: only a share's courier needs the address.
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        return std::nullopt;
    } else {
        p.set("order", "0");
    }
    // Written a second time so that, where keys coincide, the address entries win over what the
    // share parameters and the phone have set since. A face-to-face share is left out, which keeps
    // its blanked phone.
    if (kind == 2 && !isFaceToFaceShare) {
        for (const auto& [key, value] : addressEntries.asDictionary()) p.set(key, value);
    }
    return p;
}

// The plain form. Photos go up first because the request carries their stored names; the request
// itself is sent by sendPublish, either directly or from the upload's answer.
void ItemModel::publishWithType(int kind, Block finish, ErrorBlock fail) {
    const int apiType = publishApiType(kind);
    if (!currentUserId()) {
        // No error object means there is no message to show: nothing has been put on screen at
        // this point, and the record is still unchanged.
        if (fail) fail(std::nullopt);
        return;
    }
    removePlaceholderPhoto();
    std::optional<Value> parameters = publishParameters(kind, false, false);
    if (!parameters) {
        // Without the story form the address is the one thing publishParameters refuses, so this
        // text fits every refusal that reaches this line.
        if (fail) fail(itemRefusal(kIncompleteAddressTip));
        return;
    }
    // Collected after the tile was removed; otherwise the tile's picture would be uploaded as a
    // photo of the item.
    auto photos = photosOf<ImageModel>(itemImagesModelArray);
    if (photos.empty()) {
        sendPublish(apiType, std::move(*parameters), false, false, std::move(finish), std::move(fail));
        return;
    }
    // The photos are files of the app; each is read when its turn comes.
    std::vector<UploadItem> uploads;
    for (const auto& photo : photos) uploads.push_back(UploadItem::imageFile(photo->imageOrignalPath));
    // Keeps the record alive until the upload and the request after it have answered. The record
    // must already be owned by a shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    // The lambda is mutable because it completes the parameters and then moves them and both
    // blocks onward. It is therefore good for one call only.
    ImageModel::uploadQNImages(std::move(uploads), [self, apiType, parameters = std::move(*parameters), finish,
                                                    fail](const Value& upload) mutable {
        if (!upload.contains("imageURLs")) {
            // Nothing was stored: sending the item without its photos would lose them.
            Tool::showTipsOnViewWithText(kUploadFailedTip);
            if (fail) fail(itemRefusal(kUploadFailedTip));
            return;
        }
        parameters.set("fileNames", joined(upload["imageURLs"]));
        // Sent only when the upload names a first picture; otherwise the key stays out of the
        // request.
        if (upload.contains("fisrtImgUrl")) parameters.set("fisrtImgUrl", upload["fisrtImgUrl"]);
        storeFirstImageDefault(upload);
        self->sendPublish(apiType, std::move(parameters), true, false, std::move(finish), std::move(fail));
    });
}

// The story form follows the same path as publishWithType, but it needs a channel, prefers
// pictures held in memory and announces a failed upload by a notification as well.
void ItemModel::publishWithType_donationAndStory(int kind, Block finish, ErrorBlock fail) {
    const int apiType = storyPublishApiType(kind);
    if (!currentUserId()) {
        if (fail) fail(std::nullopt);
        return;
    }
    removePlaceholderPhoto();
    // publishParameters returns nothing for either refusal. It tests the channel first, so a
    // refusal with a channel present can only be about the address.
    const bool hadChannel = items::hasText(channelId);
    std::optional<Value> parameters = publishParameters(kind, true, false);
    if (!parameters) {
        if (fail) fail(itemRefusal(hadChannel ? kIncompleteAddressTip : kNoChannelTip));
        return;
    }
    auto photos = photosOf<ImageModel>(itemImagesModelArray);
    if (photos.empty()) {
        sendPublish(apiType, std::move(*parameters), false, true, std::move(finish), std::move(fail));
        return;
    }
    std::vector<UploadItem> uploads;
    for (const auto& photo : photos) {
        // A picture already in memory is sent as it is; the file is named only when there is none.
        // Both kinds go into one list, so the photo order holds.
        if (photo->orignalImage) {
            uploads.emplace_back(photo->orignalImage);
        } else {
            uploads.push_back(UploadItem::imageFile(photo->imageOrignalPath));
        }
    }
    auto self = shared_from_this();
    ImageModel::uploadQNImages(std::move(uploads), [self, apiType, parameters = std::move(*parameters), finish,
                                                    fail](const Value& upload) mutable {
        if (!upload.contains("imageURLs")) {
            Tool::showTipsOnViewWithText(kUploadFailedTip);
            // Of the four forms only this one posts the notification, so observers hear of the
            // failure as well as the caller. It goes out before fail runs.
            NotificationCenter::defaultCenter().post(kPublicShareImageFailNotification);
            if (fail) fail(itemRefusal(kUploadFailedTip));
            return;
        }
        parameters.set("fileNames", joined(upload["imageURLs"]));
        // Here the first picture is taken from the list of stored names, under the key
        // "firstImgUrl". An empty list has no element 0, hence the test.
        if (!upload["imageURLs"].empty()) parameters.set("firstImgUrl", upload["imageURLs"][0]);
        storeFirstImageDefault(upload);
        self->sendPublish(apiType, std::move(parameters), true, true, std::move(finish), std::move(fail));
    });
}

// Last step of the plain and the story form. The answer is written to the record and the defaults
// before finish runs, so finish can already read the new state.
void ItemModel::sendPublish(int apiType, Value parameters, bool afterUpload, bool storyForm, Block finish,
                            ErrorBlock fail) {
    (void)storyForm;
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        apiType, parameters,
        [self, afterUpload, finish, fail](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                // The alert appears only for a publish without photos whose form does not tell
                // failures itself. In the other cases the error reaches the caller through fail
                // alone.
                if (!afterUpload && !self->publishFailureToldByForm) showSubmitFailure(*error);
                if (fail) fail(error);
                return;
            }
            const Value& answer = result.value();
            // A missing "res.state" leaves the state absent, while a null one makes it the empty
            // text.
            self->state = items::readText(answer.valueForKeyPath("res.state"));
            // The new item's id is stored only when photos were uploaded; the forward info below
            // is stored for both paths.
            if (afterUpload) storeDefault(answer.valueForKeyPath("res.id"), "setBeansTypeId");
            storeDefault(answer.valueForKeyPath("res.forwardInfo"), "forwardInfo");
            if (finish) finish();
        });
}

// The template form. Its fail block carries no reason, so whatever the member should know is shown
// on screen before fail runs, except when nobody is logged in.
void ItemModel::DIYShareWithType(int kind, ResultBlock finish, Block fail) {
    const int apiType = publishApiType(kind);
    if (!currentUserId()) {
        if (fail) fail();
        return;
    }
    removePlaceholderPhoto();
    std::optional<Value> parameters = publishParameters(kind, false, true);
    if (!parameters) {
        if (fail) fail();
        return;
    }
    // A reference into the optional, moved into the upload callback further down. Nothing may read
    // p after that move.
    Value& p = *parameters;
    p.set("donationType", "3");
    // Both flags are sent as the words "true" and "false". "1" or "2" gives "true"; "0", an absent
    // field or a text without leading digits reads as 0 and gives "false".
    p.set("reqRedirectStatus", items::readInteger(Value(items::orEmpty(reqRedirectStatus))) != 0 ? "true" : "false");
    p.set("shaRedirectStatus", items::readInteger(Value(items::orEmpty(shaRedirectStatus))) != 0 ? "true" : "false");
    // These three are left out when absent, but a present empty text is sent.
    if (shaPutUrl) p.set("shaPutUrl", *shaPutUrl);
    if (reqPutUrl) p.set("reqPutUrl", *reqPutUrl);
    if (templateId) p.set("templateId", *templateId);

    // Captures no record, since nothing is written back to it. The error is dropped because
    // postTelling has already shown it and fail takes no argument.
    auto send = [apiType, finish, fail](const Value& parameters) {
        postTelling(apiType, parameters, finish, [fail](const std::optional<Error>&) {
            if (fail) fail();
        });
    };
    auto photos = photosOf<ImageModel>(itemImagesModelArray);
    if (photos.empty()) {
        send(p);
        return;
    }
    std::vector<UploadItem> uploads;
    for (const auto& photo : photos) uploads.push_back(UploadItem::path(photo->imageOrignalPath));
    // The request can only be completed here, as the stored names exist only once the upload has
    // answered. The captured parameters are this callback's own copy, so adding to them touches
    // nothing else.
    ImageModel::uploadImages(std::move(uploads), [send, fail, parameters = std::move(p)](const Value& upload) mutable {
        if (!upload.contains("imageURLs")) {
            // Stop rather than publish the share without its photos.
            Tool::showTipsOnViewWithText(kUploadFailedTip);
            if (fail) fail();
            return;
        }
        parameters.set("fileNames", joined(upload["imageURLs"]));
        if (upload.contains("fisrtImgUrl")) parameters.set("fisrtImgUrl", upload["fisrtImgUrl"]);
        send(parameters);
    });
}

// The kind has no effect: the request goes out as ReReleaseShare whatever is passed. The photos
// are split into those already on the server, which are named again, and new ones, which are
// uploaded first.
void ItemModel::reReleaseShareWithType(int kind, ResultBlock finish, ErrorBlock fail) {
    (void)kind;
    const auto userId = currentUserId();
    if (!userId) {
        if (fail) fail(std::nullopt);
        return;
    }
    // The add-photo tile ends the photos. The list itself stays as it is
    // until the service took the share: a retry after a failure sends the
    // same photos again, the reused ones included.
    const std::string base = webBaseAddress();
    std::vector<std::string> reused;
    std::vector<std::shared_ptr<ImageModel>> fresh;
    for (const auto& photo : photosOf<ImageModel>(itemImagesModelArray)) {
        // Stops instead of skipping: a photo placed after the tile is not sent.
        if (contains(photo->imageThumbPath, kPlaceholderPhoto)) break;
        // The original path decides whether a photo is already on the server, but the name sent is
        // cut from its thumb path. The test for an empty base is needed because every path starts
        // with the empty text, which would turn new photos into reused ones.
        if (!base.empty() && hasPrefix(photo->imageOrignalPath, base)) {
            reused.push_back(stringPostion(photo->imageThumbPath));
        } else {
            fresh.push_back(photo);
        }
    }

    Value p = Value::dictionary();
    p.set("userId", *userId);
    p.set("ticket", UserModel::sharedUser()->ticket().value_or(""));
    if (shareId) p.set("donationId", *shareId);
    p.set("title", title);
    p.set("label", items::orEmpty(itemLabelText));
    p.set("story", items::orEmpty(story));
    addSharePublishParameters(p, false, false);

    // Read now, because the send block does not hold the record; a later change of the flag does
    // not affect this publish.
    const bool tell = !publishFailureToldByForm;
    auto send = [finish, fail, tell](const Value& parameters) {
        postTelling(ApiType::ReReleaseShare, parameters, finish, fail, tell);
    };
    const auto& photos = fresh;
    if (photos.empty()) {
        // Without any photo the key is left out altogether. The first picture is then the one the
        // record already has, cut to its relative name.
        if (!reused.empty()) p.set("fileNames", join(reused, ","));
        p.set("fisrtImgUrl", stringPostion(items::orEmpty(firstImageUrl)));
        send(p);
        return;
    }
    std::vector<UploadItem> uploads;
    for (const auto& photo : photos) uploads.push_back(UploadItem::path(photo->imageOrignalPath));
    ImageModel::uploadImages(std::move(uploads),
                             [send, fail, reused, parameters = std::move(p)](const Value& upload) mutable {
                                 if (!upload.contains("imageURLs")) {
                                     Tool::showTipsOnViewWithText(kUploadFailedTip);
                                     if (fail) fail(std::nullopt);
                                     return;
                                 }
                                 std::vector<std::string> names;
                                 for (const Value& url : upload["imageURLs"].asArray())
                                     names.push_back(url.stringValue());
                                 // Uploaded names come first and reused ones after them: new n1,
                                 // n2 and reused r1 give "n1,n2,r1".
                                 names.insert(names.end(), reused.begin(), reused.end());
                                 parameters.set("fileNames", join(names, ","));
                                 if (upload.contains("fisrtImgUrl"))
                                     parameters.set("fisrtImgUrl", upload["fisrtImgUrl"]);
                                 send(parameters);
                             });
}

// --- Hooks the subclasses fill ------------------------------------------------------

void ItemModel::publishFinish(Block finish, ErrorBlock fail) {
    (void)finish;
    // The base record has no publish of its own and refuses, so a caller still hears an end. An
    // override has to keep that and run one of the blocks.
    if (fail) fail(itemRefusal("该内容不能发布"));
}

void ItemModel::publishDonation_Finish(Block finish, ErrorBlock fail) {
    (void)finish;
    if (fail) fail(itemRefusal("该内容不能发布"));
}

void ItemModel::shareDIYFinish(ResultBlock finish, Block fail) {
    (void)finish;
    if (fail) fail();
}

void ItemModel::reReleaseMyshareFinish(ResultBlock finish, ErrorBlock fail) {
    (void)finish;
    // Refuses without an error object, the same signal reReleaseShareWithType gives when nobody is
    // logged in.
    if (fail) fail(std::nullopt);
}

}  // namespace kv
