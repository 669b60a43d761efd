// The account requests of registration and password recovery: the SMS codes
// for a new account and for a password change, the registration itself, the
// password change and the account appeal. Each screen makes its own record;
// it never becomes the shared current user.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Shell/UserModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class RegisteUserModel : public UserModel {
  public:
    // The token sent when no code request has answered with one.
    static constexpr const char* kEncryptPlaceholder = "qvzm";

    // (reply envelope, none) on success, (nil, the error) on failure; exactly
    // once, on the main queue.
    using ReplyBlock = std::function<void(const Value& reply, const std::optional<Error>& error)>;

    // An SMS code the member typed; not sent by any request.
    Text phoneIdentifyingCode;

    // The token of the last SMS code ("res.encrypt"). Reading it when none is
    // stored stores the placeholder first, so a request always carries one.
    std::string encrypt();
    void setEncrypt(Value encrypt) { encrypt_ = std::move(encrypt); }
    // A token is stored and is not a JSON null.
    bool isSuccessGetPhoneCode() const;

    // API type 20 ("mobile"); a success stores the reply's token first.
    void getPhoneIdentifyingCodeForRegisteWithPhoneNumber(const std::string& phone, ReplyBlock finish);
    // API type 29 ("mobile"); as above.
    void getPhoneIdentifyingCodeForChangePwdWithPhoneNumber(const std::string& phone, ReplyBlock finish);
    // API type 1: "username", "password", "repassword", "captcha", "encrypt",
    // and "imgCaptcha" when a picture code is given. With a cookie address the
    // cookies the store holds for it go along.
    void registeWithName(const std::string& name, const std::string& password, const std::string& phoneCode,
                         const std::string& pictureVerifyCode, const std::string& uploadCookieForUrl,
                         ReplyBlock finish);
    void registeWithName(const std::string& name, const std::string& password, const std::string& phoneCode,
                         ReplyBlock finish);
    // API type 30: "mobile", "captcha", "password", "encrypt".
    void sendRequestForChangPasswordWithPhoneNum(const std::string& phone, const std::string& phoneCode,
                                                 const std::string& newPassword, ReplyBlock finish);
    // API type 107 for the current user: "context", "contact". Without a
    // logged-in member nothing is sent and the finish hears an error.
    void appealWithReason(const std::string& reason, const std::string& contact, ReplyBlock finish);

  protected:
    bool isKindOfMyClass(const BasicUserModel& other) const override {
        return sameKind<RegisteUserModel>(other);
    }

  private:
    void requestCode(int type, const std::string& phone, ReplyBlock finish);

    Value encrypt_;
};

}  // namespace kv
