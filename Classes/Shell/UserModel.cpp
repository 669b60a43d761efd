#include "Shell/UserModel.h"

#include "Community/XMPPDelegate.h"
#include "Foundation/GlobalDataManager.h"
#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace kv {

std::shared_ptr<UserModel> UserModel::sharedUser() {
    return SharedInstance<UserModel>::get();
}

void UserModel::resetUserTicket() {
    ticket_.reset();
    XMPPDelegate::shared()->disconnect();
    auto defaults = UserDefaults::standard();
    defaults->removeObjectForKey(kCachedUserLocationCoordinateKey);
    defaults->synchronize();
}

void UserModel::operationAuthorizeWithFinishBlock(AuthorizeBlock completion,
                                                  std::function<void()> loginScreenClosed) {
    if (!ticket_) {
        presentModalLoginViewControllerWithFinishedBlock(std::move(completion), std::move(loginScreenClosed));
        return;
    }
    if (completion) completion(true);
}

void UserModel::presentModalLoginViewControllerWithFinishedBlock(AuthorizeBlock completion,
                                                                 std::function<void()> loginScreenClosed) {
    std::weak_ptr<UserModel> weak = weak_from_this();
    dispatch::main(
        [weak, completion = std::move(completion), closed = std::move(loginScreenClosed)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            if (!self->presented_ || !self->presented_->isOpen())
                self->presented_ = std::make_shared<LoginScreen>();
            self->presented_->addCaller(std::move(completion), std::move(closed));
        });
}

std::shared_ptr<UserModel::LoginScreen> UserModel::presentedLoginScreen() const {
    return presented_ && presented_->isOpen() ? presented_ : nullptr;
}

void UserModel::LoginScreen::addCaller(AuthorizeBlock result, std::function<void()> closed) {
    callers_.push_back({std::move(result), std::move(closed)});
}

void UserModel::LoginScreen::reportResult(bool success) {
    if (!open_) return;
    // A result may start another gate call; that one joins this screen and hears later results.
    const std::size_t count = callers_.size();
    for (std::size_t i = 0; i < count && open_; ++i) {
        AuthorizeBlock result = callers_[i].result;
        if (result) result(success);
    }
}

void UserModel::LoginScreen::close() {
    if (!open_) return;
    open_ = false;
    std::vector<Caller> callers = std::move(callers_);
    callers_.clear();
    for (Caller& caller : callers) {
        if (caller.closed) caller.closed();
    }
}

void UserModel::LoginScreen::cancel() {
    reportResult(false);
    close();
}

}  // namespace kv
