// The least of the current user, until the session is built: the member id
// and login ticket that requests carry, the ticket reset, and the login gate,
// whose login screen is a stand-in that a test (or, later, the real screen)
// drives: it reports results and closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class UserModel : public std::enable_shared_from_this<UserModel> {
  public:
    using AuthorizeBlock = std::function<void(bool)>;
    class LoginScreen;

    static std::shared_ptr<UserModel> sharedUser();

    // Absent when nobody is logged in.
    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> userId) { userId_ = std::move(userId); }
    const std::optional<std::string>& ticket() const { return ticket_; }
    void setTicket(std::optional<std::string> ticket) { ticket_ = std::move(ticket); }
    bool isCurrentAuthorized() const { return ticket_.has_value(); }

    // The local end of the session: no ticket, chat disconnected, the cached
    // position forgotten. The member id stays until the next login.
    void resetUserTicket();

    // With a ticket the completion runs with YES before this returns. Without
    // one the login screen is presented on a later pass of the main queue; it
    // reports to the completion, possibly several times (NO after a failed
    // attempt, YES after a success). `loginScreenClosed` runs once when that
    // screen goes away, whatever the reason, after any result it reported.
    void operationAuthorizeWithFinishBlock(AuthorizeBlock completion,
                                           std::function<void()> loginScreenClosed = {});
    void presentModalLoginViewControllerWithFinishedBlock(AuthorizeBlock completion,
                                                          std::function<void()> loginScreenClosed = {});

    // The login screen now shown; nullptr when none is. A gate call while
    // one is shown is served by that same screen.
    std::shared_ptr<LoginScreen> presentedLoginScreen() const;

    // What a member record shows of any member (an item's owner, too): the
    // plain fields the item lists read. userLevel holds an integer.
    std::string userName;
    std::string userImage;
    std::string true_name;
    std::string userLevel;
    std::string phone;

  private:
    std::optional<std::string> userId_;
    std::optional<std::string> ticket_;
    std::shared_ptr<LoginScreen> presented_;
};

// Stand-in for the login screen, driven by whoever plays the member.
class UserModel::LoginScreen {
  public:
    // One more gate call waiting for this screen.
    void addCaller(AuthorizeBlock result, std::function<void()> closed);

    // What the screen reports to the gate after a login attempt. Ignored once closed.
    void reportResult(bool success);
    // The screen goes away (after a login, or a WeChat login that reports nothing).
    void close();
    // The close button: reports NO, then goes away.
    void cancel();
    bool isOpen() const { return open_; }

  private:
    struct Caller {
        AuthorizeBlock result;
        std::function<void()> closed;
    };
    std::vector<Caller> callers_;
    bool open_ = true;
};

}  // namespace kv
