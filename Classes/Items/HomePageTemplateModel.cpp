/*
 * Loads a campaign's detail into the model and sends a member's reactions to it: comments, praise
 * and gifts. The detail, a new comment and a gift all name the campaign by redirect_param, so it
 * must be set before any of them. Loading the detail also fills the praise flag, which later
 * decides whether praiseAction gives or withdraws praise. A gift with photos takes two steps: the
 * photos are uploaded first, and the gift itself follows once their names are known.
 */
#include "Items/HomePageTemplateModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Items/PlainComment.h"
#include "Foundation/StringValue.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"

namespace kv {

using items::readText;

namespace {
constexpr std::size_t kCommentLengthLimit = 500;
constexpr const char* kUploadFailedTip = "图片上传失败,请重新提交";
}  // namespace

// Refuses without a login. The captured self keeps the model alive until the answer, and finish
// receives this same object, updated in place, not a new one. The model must therefore be owned by
// a shared_ptr.
void HomePageTemplateModel::getItemDetailFromNetFinish(DetailBlock finish) {
    const auto userId = currentMemberId();
    if (!userId) {
        if (finish) finish(nullptr, itemRefusal("没有登录"));
        return;
    }
    auto self = std::static_pointer_cast<HomePageTemplateModel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::CampaignDetail, Value::dictionary({{"userId", *userId}, {"requestId", items::textValue(redirect_param)}}),
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(nullptr, error);
                return;
            }
            // The model is filled even when finish is empty, so a caller may load without a block.
            self->setValuesForKeysWithDonationItemDetailDict(result.value());
            if (finish) finish(self, std::nullopt);
        });
}

// Copies the detail answer into the model and its owner. The campaign's id goes to templateId;
// itemLocalID is not changed here, though the images below are created with it.
void HomePageTemplateModel::setValuesForKeysWithDonationItemDetailDict(const Value& a) {
    auto text = [&a](const char* path) { return readText(stringValueForKeyPath(a, path)); };
    templateId = text("res.requestInfo.id");
    title = items::readTextOrEmpty(stringValueForKeyPath(a, "res.requestInfo.title"));
    state = text("res.requestInfo.state");
    story = text("res.requestInfo.story");
    createTime = text("res.requestInfo.createTm");
    // Cleared first, because the model can be loaded again and the images would otherwise be
    // listed twice.
    itemImagesModelArray.clear();
    for (const Value& path : a.valueForKeyPath("res.requestInfo.imgs").asArray()) {
        // Entries that are not strings are skipped, so there may be fewer images than entries. The
        // path is passed for both image arguments.
        if (path.isString())
            itemImagesModelArray.push_back(ItemImageModel::allocWithNetItemId(itemLocalID, path.asString(), path.asString()));
    }
    auto person = owner();
    person->setUserName(text("res.userInfo.username"));
    person->setUserId(text("res.userInfo.userid"));
    person->userImage = text("res.userInfo.usr_img");
    person->true_name = text("res.userInfo.true_name");
    person->email = text("res.userInfo.email");
    person->phone = text("res.userInfo.phone");
    person->rank = text("res.userInfo.rank");
    praise = items::readTruth(a.valueForKeyPath("res.reqAction.isPraise"));
    praiseNum = items::readInteger(a.valueForKeyPath("res.reqAction.praiseNum"));
    commentCounts = items::readInteger(a.valueForKeyPath("res.reqAction.commentNum"));
    donation_num = items::readInteger(a.valueForKeyPath("res.reqAction.donation_num"));
}

void HomePageTemplateModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    queryRawCommentPage(ApiType::CommentList, page, "COLL", std::move(finish), 10);
}

void HomePageTemplateModel::postComment(const std::string& text, ResultErrorBlock finish) {
    items::postPlainComment("COLL", redirect_param, text, kCommentLengthLimit, std::move(finish));
}

// Chooses the call from the praise flag as last loaded: true withdraws, false praises. The flag is
// only read here, so load the detail before relying on it.
void HomePageTemplateModel::praiseAction(FlagErrorBlock finish) {
    praiseAction(praise ? ApiType::WithdrawPraise : ApiType::Praise, "COLL", std::move(finish));
}

void HomePageTemplateModel::submitRequestDonation(
    const Value& gift, std::vector<std::shared_ptr<Record>> photos,
    std::function<void(const std::optional<Error>& error, const Value& answer)> finish) {
    // The gift's own entries are the base, and the keys set below replace equal ones, so a caller
    // cannot supply its own userId or order.
    Value p = gift.isDictionary() ? gift : Value::dictionary();
    const ItemAddressModel& where = *address();
    p.set("ticket", UserModel::sharedUser()->ticket().value_or(""));
    p.set("userId", items::textValue(currentMemberId()));
    addRegionKeys(p, where);
    p.set("order", "0");
    p.set("requestId", items::textValue(redirect_param));
    p.set("shareReason", "");
    p.set("name", "");
    // Removes the picker's "add photo" tile, recognised by its thumbnail path, so it is not
    // uploaded as a picture. photos is a copy, which leaves the caller's list unchanged. The loop
    // must stop after erase, since that invalidates the iterator; only the first such tile is
    // removed.
    for (auto it = photos.begin(); it != photos.end(); ++it) {
        auto photo = std::dynamic_pointer_cast<ImageModel>(*it);
        if (photo && contains(photo->imageThumbPath, "add_photo_bk")) {
            photos.erase(it);
            break;
        }
    }
    // Used directly for a gift without photos and from the upload's callback otherwise. It holds
    // its own copy of finish, so it can still run after this method has returned.
    auto send = [finish](const Value& parameters) {
        NetController::sharedNetController()->postType(
            ApiType::DonateToCampaign, parameters,
            [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
                if (!finish) return;
                if (auto error = operation->error()) {
                    finish(error, Value());
                } else {
                    finish(std::nullopt, result.value());
                }
            });
    };
    std::vector<UploadItem> uploads;
    for (const auto& element : photos) {
        // Uploads the original picture, not the thumbnail, and drops records that are not an
        // ImageModel.
        if (auto photo = std::dynamic_pointer_cast<ImageModel>(element)) uploads.push_back(UploadItem::path(photo->imageOrignalPath));
    }
    // With nothing to upload the gift goes out at once, without the fileNames key.
    if (uploads.empty()) {
        send(p);
        return;
    }
    // The lambda is mutable because it adds the file names to its own copy of the parameters,
    // which p was moved into.
    ImageModel::uploadImages(std::move(uploads), [send, finish, parameters = std::move(p)](const Value& upload) mutable {
        if (!upload.contains("imageURLs")) {
            // A gift without its photos would reach the campaign incomplete.
            Tool::showTipsOnViewWithText(kUploadFailedTip);
            if (finish) finish(itemRefusal(kUploadFailedTip), Value());
            return;
        }
        std::vector<std::string> names;
        for (const Value& url : upload["imageURLs"].asArray()) names.push_back(url.stringValue());
        // The names travel as one text: "a.jpg" and "b.jpg" become "a.jpg,b.jpg".
        parameters.set("fileNames", join(names, ","));
        // The key is spelled the same in the upload's answer and in the request, so the spelling
        // must stay as it is on both sides.
        if (upload.contains("fisrtImgUrl")) parameters.set("fisrtImgUrl", upload["fisrtImgUrl"]);
        send(parameters);
    });
}

}  // namespace kv
