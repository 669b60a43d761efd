// The member operations of UserModel: profile changes, letters, friendship
// and the member's counters, shares and reports on the API.
#include <algorithm>
#include <utility>

#include "Foundation/ImageModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// Presence alone isn't enough here: nullopt and an empty string both give false, so a caller can
// leave out a field in either case.
bool hasText(const BasicUserModel::Text& text) {
    return text && !text->empty();
}

// The current member's id and ticket, as every request carries them.
std::string currentUserId() {
    // A member without an id gives an empty string rather than a failed access, and the letter
    // methods test for exactly that with empty() before they send anything.
    return UserModel::sharedUser()->userId().value_or("");
}
std::string currentTicket() {
    return UserModel::sharedUser()->ticket().value_or("");
}

std::optional<Error> failure(const std::shared_ptr<NetConnection>& operation) {
    return operation->error();
}

}  // namespace

// --- Profile -------------------------------------------------------------------------

void UserModel::takeProfileAnswer(const Value& res, bool withPhone) {
    // Reads the "res" part of the answer to request 26 into this member. The server's values
    // replace the local ones, so what is shown afterwards is what the server answered, not what
    // the form sent.
    userImage = textField(res["usr_img"]);
    nickName = textField(res["true_name"]);
    // One answer field feeds nickName, true_name and userName_, which keeps the three equal after
    // each save.
    true_name = nickName;
    userName_ = nickName;
    // The two kinds of save refresh different fields: with the phone, signature keeps its old
    // value; without it, phone keeps its old value.
    if (withPhone) {
        phone = textField(res["phone"]);
    } else {
        signature = textField(res["declaration"]);
    }
    // Stays last, so the stored record is written after the new fields are in place.
    insertIntoDatabase();
}

// Saves in two steps: the picture is uploaded first, then request 26 posts the fields together
// with the URL the upload gave. Without a picture the same path runs with an empty image list.
// Each way through calls finish once, if there is one.
void UserModel::postProfile(ImagePtr avatar, Value parameters, bool withPhone, ErrorBlock finish) {
    // The callbacks hold the member weakly, so a request still under way doesn't keep it alive.
    std::weak_ptr<UserModel> weak = weak_from_this();
    std::vector<UploadItem> images;
    // Must be noted before the next line moves the pointer away, since the upload callback needs
    // to know whether there was a picture.
    const bool hadAvatar = avatar != nullptr;
    if (avatar) images.emplace_back(std::move(avatar));
    auto uploader = std::make_shared<ImageModel>();
    uploader->uploadQNImages(
        std::move(images), "PORTRAIT",
        [weak, hadAvatar, parameters = std::move(parameters), withPhone,
         finish = std::move(finish)](const Value& result) mutable {
            // A nil result counts as a failed upload just when a picture was given. With no
            // picture, nil is no error and the fields are still posted.
            if (hadAvatar && result.isNil()) {
                if (finish) finish(Error(kKovantoErrorDomain, 0, "图片上传失败"));
                return;
            }
            parameters.set("userId", currentUserId());
            const Value& urls = result["imageURLs"];
            // The last URL is taken as the portrait. The empty check has to come before back(),
            // which needs at least one element; with no URL the key "portraitImg" is simply not
            // sent.
            if (urls.isArray() && !urls.empty()) parameters.set("portraitImg", urls.asArray().back());
            NetController::sharedNetController()->postType(
                26, parameters,
                [weak, withPhone, finish](const std::shared_ptr<NetConnection>& operation,
                                          const MappedValue& answer) {
                    auto self = weak.lock();
                    // A connection error is passed on as it is. An answer that is no dictionary,
                    // or a member released meanwhile, is reported as an error with code 0 and an
                    // empty text.
                    if (auto error = failure(operation); error || !answer.value().isDictionary() || !self) {
                        if (finish)
                            finish(error ? error : std::optional<Error>(Error(kKovantoErrorDomain, 0, "")));
                        return;
                    }
                    // Runs before finish, so the callback already sees the new values in the
                    // member.
                    self->takeProfileAnswer(answer.value()["res"], withPhone);
                    if (finish) finish(std::nullopt);
                });
        });
}

void UserModel::updateUserAvatar(ImagePtr avatar, Text nickName, Text inviteCode, Text telephoneNum,
                                 Text declaration, ErrorBlock finish) {
    // With neither picture nor nickname no request is sent and finish reports success, even if
    // other fields were given. The test is for presence: an empty but present nickname gets past
    // it and is then left out of the parameters.
    if (!avatar && !nickName) {
        if (finish) finish(std::nullopt);
        return;
    }
    // An empty phone or invitation code is left out, so a form left blank never
    // blanks the member's phone; an emptied declaration is the member's wish.
    Value parameters = Value::dictionary();
    if (hasText(nickName)) parameters.set("nickname", *nickName);
    if (declaration) parameters.set("declaration", *declaration);
    if (hasText(telephoneNum)) parameters.set("tel", *telephoneNum);
    if (hasText(inviteCode)) parameters.set("inviteCode", *inviteCode);
    postProfile(std::move(avatar), std::move(parameters), false, std::move(finish));
}

void UserModel::updateUserAvatarNickNameDeclaration(ImagePtr avatar, Text nickName, Text declaration,
                                                    ErrorBlock finish) {
    // Same rule as in updateUserAvatar: a declaration on its own doesn't start a request.
    if (!avatar && !nickName) {
        if (finish) finish(std::nullopt);
        return;
    }
    Value parameters = Value::dictionary();
    if (hasText(nickName)) parameters.set("nickname", *nickName);
    if (declaration) parameters.set("declaration", *declaration);
    postProfile(std::move(avatar), std::move(parameters), false, std::move(finish));
}

void UserModel::updateUserAvatarNickNameTelephoneNum(ImagePtr avatar, Text nickName, Text telephoneNum,
                                                     ErrorBlock finish) {
    // There is no early return here, so a request goes out even when no field is given. The true
    // passed below makes the answer refresh phone and leave signature as it was.
    Value parameters = Value::dictionary();
    if (hasText(nickName)) parameters.set("nickname", *nickName);
    if (hasText(telephoneNum)) parameters.set("tel", *telephoneNum);
    postProfile(std::move(avatar), std::move(parameters), true, std::move(finish));
}

// --- Letters ------------------------------------------------------------------------------

namespace {

// Both ways of sending a letter end here. The body of the answer is ignored: a connection without
// an error counts as sent.
void postLetter(Value parameters, UserModel::FlagBlock finish) {
    NetController::sharedNetController()->postType(
        22, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (finish) finish(!operation->error());
        });
}

}  // namespace

void UserModel::sendMessage(const std::string& text, const std::string& title,
                            const std::shared_ptr<ItemModel>& item, FlagBlock finish) {
    // A letter needs its text, its receiver and a logged-in sender.
    if (text.empty() || !userId_ || currentUserId().empty() || currentTicket().empty()) {
        if (finish) finish(false);
        return;
    }
    std::string shownTitle = title;
    // The given title wins, then the item's title in brackets, then a fixed text for "no title".
    // An item titled "Lamp" with no title given is sent as "[Lamp]".
    if (shownTitle.empty()) shownTitle = item && !item->title.empty() ? "[" + item->title + "]" : "(无标题)";
    Value parameters = Value::dictionary({{"userId", currentUserId()},
                                          {"title", shownTitle},
                                          {"content", text},
                                          {"toUser", *userId_},
                                          {"ticket", currentTicket()}});
    // Key and type go out just with an item. An item without a local id still sends "key", as an
    // empty string.
    if (item) {
        parameters.set("key", item->itemLocalID.value_or(""));
        parameters.set("type", item->isDonationsItem() ? "SHA" : "REQ");
    }
    postLetter(std::move(parameters), std::move(finish));
}

void UserModel::sendMessage(const std::string& text, const std::string& title, FlagBlock finish) {
    // With no item to name the letter, an empty title becomes the fixed "no title" text.
    sendMessage(text, title, nullptr, std::move(finish));
}

void UserModel::sendMessage(const std::string& text, const std::string& toUser, const std::string& title,
                            const Text& kind, const Text& id, FlagBlock finish) {
    // Here the receiver comes as an argument, so this object's own id plays no part. Unlike the
    // overload with an item, the title is sent as given, even when empty.
    if (text.empty() || toUser.empty() || currentUserId().empty() || currentTicket().empty()) {
        if (finish) finish(false);
        return;
    }
    Value parameters = Value::dictionary({{"userId", currentUserId()},
                                          {"title", title},
                                          {"content", text},
                                          {"toUser", toUser},
                                          {"ticket", currentTicket()}});
    if (id) parameters.set("key", *id);
    if (kind) parameters.set("type", *kind);
    postLetter(std::move(parameters), std::move(finish));
}

// --- Other requests ----------------------------------------------------------------------------

void UserModel::queryIsFriend(const std::shared_ptr<BasicUserModel>& other, ErrorBlock finish) {
    Value parameters = Value::dictionary();
    if (other && other->userName()) parameters.set("username", *other->userName());
    // This is the object's own id, not that of the shared member which the letters use.
    if (const auto& id = userId()) parameters.set("userId", *id);
    // This member is held weakly, but other is captured as a shared pointer and so lives until the
    // answer has been written into it.
    std::weak_ptr<UserModel> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        46, parameters,
        [weak, other, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                                  const MappedValue& answer) {
            if (auto error = failure(operation)) {
                if (finish) finish(error);
                return;
            }
            const bool isFriend = answer.value().valueForKeyPath("res.isFriend").boolValue();
            // One answer sets the flag on both sides. finish follows with no error even if this
            // member has gone by then.
            if (auto self = weak.lock()) self->isFriend = isFriend;
            if (other) other->isFriend = isFriend;
            if (finish) finish(std::nullopt);
        });
}

namespace {

// Hands on either the answer or the error: on failure the value is nil and the error set, on
// success the error is nullopt. Without a callback the answer is dropped.
void postForAnswer(int type, const Value& parameters, UserModel::AnswerBlock finish) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                     const MappedValue& answer) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(Value(), error);
            } else {
                finish(answer.value(), std::nullopt);
            }
        });
}

// Folds the error into the value: after false it holds the error's text, after true the whole
// answer. Callers must look at the flag before reading the value.
void postForFlag(int type, const Value& parameters, UserModel::FlagValueBlock finish) {
    postForAnswer(type, parameters,
                  [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
                      if (!finish) return;
                      if (error) {
                          finish(false, Value(error->localizedDescription));
                      } else {
                          finish(true, answer);
                      }
                  });
}

}  // namespace

void UserModel::fetchUserReportWithId(const std::string& userId, AnswerBlock finish) {
    // The id is the argument, which hides the method of the same name; the ticket is still the
    // current member's.
    postForAnswer(108, Value::dictionary({{"userId", userId}, {"ticket", currentTicket()}}),
                  std::move(finish));
}

void UserModel::fetchAddPointBySignin(AnswerBlock finish) {
    postForAnswer(84, Value::dictionary({{"userId", currentUserId()}, {"ticket", currentTicket()}}),
                  std::move(finish));
}

void UserModel::getMyDonationsWithState(int state, int pageSize, int pageCount, DonationsBlock finish) {
    // The argument pageCount travels under the key "sPage".
    Value parameters = Value::dictionary({{"pageSize", pageSize}, {"sPage", pageCount}});
    parameters.set("userId", userId().value_or(""));
    // A state of -1 means no filter, so the key is left out; getMyDonationsWithPageSize relies on
    // this.
    if (state != -1) parameters.set("state", state);
    NetController::sharedNetController()->postType(
        2, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                     const MappedValue& answer) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(false, {}, error->localizedDescription);
                return;
            }
            std::vector<std::shared_ptr<ItemModel>> items;
            for (const Value& entry : answer.value()["res"].asArray())
                items.push_back(DonationModel::allocWithMyDonationsDict(entry));
            // Literal comparison of the server's time texts: the later first.
            std::stable_sort(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return a->createTime > b->createTime; });
            finish(true, items, "");
        });
}

void UserModel::getMyDonationsWithPageSize(int pageSize, int pageCount, DonationsBlock finish) {
    getMyDonationsWithState(-1, pageSize, pageCount, std::move(finish));
}

void UserModel::getPersonActivityNumFinishedBlock(FlagValueBlock finish) {
    // Without an id nothing is posted, and the callback gets false with a nil value instead of an
    // error text.
    if (!userId()) {
        if (finish) finish(false, Value());
        return;
    }
    postForFlag(9, Value::dictionary({{"userId", *userId()}}), std::move(finish));
}

void UserModel::getPersonActivityLastTm(const std::string& otherUserId, const std::string& pageSize,
                                        FlagValueBlock finish) {
    if (!userId()) {
        if (finish) finish(false, Value());
        return;
    }
    postForFlag(174,
                Value::dictionary({{"pageSize", pageSize},
                                   {"userId", currentUserId()},
                                   {"ticket", currentTicket()},
                                   {"otherUserId", otherUserId}}),
                std::move(finish));
}

void UserModel::getChannleIntroduceInformation(const std::string& channelId, FlagValueBlock finish) {
    // Neither member id nor ticket is sent, so no check for an id comes first.
    postForFlag(163, Value::dictionary({{"id", channelId}}), std::move(finish));
}

}  // namespace kv
