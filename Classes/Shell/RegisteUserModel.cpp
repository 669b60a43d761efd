/*
 * Sends the account requests of registration, password recovery and appeal through the shared
 * NetController. The requests go through replyTo(), which turns the connection's outcome into one
 * (reply, error) call for the screen. Both SMS code requests go through requestCode(), which
 * stores the token from the reply; the registration and the password change read it back through
 * encrypt(). The code request and the request that uses the code therefore have to be made on the
 * same record.
 */
#include "Shell/RegisteUserModel.h"

#include <memory>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "foundation/Dispatch.h"

namespace kv {

namespace {

// The finish of one account request: the envelope or the error.
NetController::Finish replyTo(RegisteUserModel::ReplyBlock finish) {
    // The finish is called once, with one of three results: the connection's own error, an
    // "unreadable" error when the answer is not a dictionary, or the envelope. A caller can
    // therefore read key paths from a reply that came without an error. A null finish is allowed
    // and drops the answer.
    return [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                        const MappedValue& answer) {
        if (!finish) return;
        if (auto error = operation->error()) {
            finish(Value(), error);
            return;
        }
        if (!answer.value().isDictionary()) {
            finish(Value(), Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, "服务器返回数据有误"));
            return;
        }
        finish(answer.value(), std::nullopt);
    };
}

}  // namespace

// The placeholder is stored, not just returned, so after this call isSuccessGetPhoneCode() answers
// true even if no code was ever requested. Ask that question first. A token that is not a string
// is sent in its string form.
std::string RegisteUserModel::encrypt() {
    if (encrypt_.isNilOrNull()) encrypt_ = Value(kEncryptPlaceholder);
    return encrypt_.isString() ? encrypt_.asString() : encrypt_.stringValue();
}

bool RegisteUserModel::isSuccessGetPhoneCode() const {
    return !encrypt_.isNilOrNull();
}

void RegisteUserModel::requestCode(int type, const std::string& phone, ReplyBlock finish) {
    std::weak_ptr<UserModel> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        type, Value::dictionary({{"mobile", phone}}),
        replyTo([weak, finish = std::move(finish)](const Value& reply, const std::optional<Error>& error) {
            // The token is stored before the finish runs, so the screen can submit from inside its
            // callback. An error leaves an earlier token in place. If the record is gone the token
            // is dropped, but the finish is still called.
            if (auto self = std::static_pointer_cast<RegisteUserModel>(weak.lock()); self && !error)
                self->setEncrypt(reply.valueForKeyPath("res.encrypt"));
            if (finish) finish(reply, error);
        }));
}

void RegisteUserModel::getPhoneIdentifyingCodeForRegisteWithPhoneNumber(const std::string& phone,
                                                                        ReplyBlock finish) {
    requestCode(ApiType::RegisterCode, phone, std::move(finish));
}

void RegisteUserModel::getPhoneIdentifyingCodeForChangePwdWithPhoneNumber(const std::string& phone,
                                                                          ReplyBlock finish) {
    requestCode(ApiType::PasswordCode, phone, std::move(finish));
}

void RegisteUserModel::registeWithName(const std::string& name, const std::string& password,
                                       const std::string& phoneCode, const std::string& pictureVerifyCode,
                                       const std::string& uploadCookieForUrl, ReplyBlock finish) {
    Value parameters = Value::dictionary({{"username", name},
                                          {"password", password},
                                          {"repassword", password},
                                          {"captcha", phoneCode},
                                          {"encrypt", encrypt()}});
    // The key is left out altogether when no picture code was typed, which is how the short
    // overload below registers.
    if (!pictureVerifyCode.empty()) parameters.set("imgCaptcha", pictureVerifyCode);
    NetController::sharedNetController()->postType(ApiType::Register, parameters, uploadCookieForUrl,
                                                   replyTo(std::move(finish)));
}

void RegisteUserModel::registeWithName(const std::string& name, const std::string& password,
                                       const std::string& phoneCode, ReplyBlock finish) {
    registeWithName(name, password, phoneCode, "", "", std::move(finish));
}

void RegisteUserModel::sendRequestForChangPasswordWithPhoneNum(const std::string& phone,
                                                               const std::string& phoneCode,
                                                               const std::string& newPassword,
                                                               ReplyBlock finish) {
    NetController::sharedNetController()->postType(
        ApiType::ChangePassword,
        Value::dictionary(
            {{"mobile", phone}, {"captcha", phoneCode}, {"password", newPassword}, {"encrypt", encrypt()}}),
        replyTo(std::move(finish)));
}

void RegisteUserModel::appealWithReason(const std::string& reason, const std::string& contact,
                                        ReplyBlock finish) {
    // The identity comes from the shared current user, not from this record. A missing id or
    // ticket is treated like an empty one.
    auto current = UserModel::sharedUser();
    const std::string userId = current->userId().value_or("");
    const std::string ticket = current->ticket().value_or("");
    if (userId.empty() || ticket.empty()) {
        // Refused before sending: the caller still hears once, so its overlay goes.
        dispatch::main([finish = std::move(finish)] {
            if (finish) finish(Value(), Error(kKovantoErrorDomain, kKovantoErrorGeneric, "请先登录"));
        });
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::Appeal,
        Value::dictionary(
            {{"userId", userId}, {"ticket", ticket}, {"context", reason}, {"contact", contact}}),
        replyTo(std::move(finish)));
}

}  // namespace kv
