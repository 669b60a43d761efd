// The one client of the service's API: a request goes out by integer API
// type through the request table, with the standing headers and the current
// login ticket, as a multipart/form-data POST; its finish runs exactly once on
// the main queue. An expired ticket leads through the login gate and the
// request is sent again for the same member.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NetConnection.h"
#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "net/Reachability.h"

namespace kv {

class NetController : public std::enable_shared_from_this<NetController> {
  public:
    // The operation (test its error() first) and the result: the mapped
    // record or list when the table maps the type, else the parsed envelope.
    using Finish =
        std::function<void(const std::shared_ptr<NetConnection>& operation, const MappedValue& result)>;

    // A parameter naming a whole address (http or https) to which this one
    // request goes instead of its table path; it is not sent as a field. It
    // stays in the operation's requestParamenter, so a resend after a
    // re-login goes to the same address, and it touches no other request.
    static constexpr const char* kRequestAddressParameter = "@address";

    // The sandbox on this machine, when nothing else is configured.
    static constexpr const char* kDefaultApiBaseAddress = "http://127.0.0.1:8631/";
    // Real answers are a few kilobytes; a longer one is refused as it arrives.
    static constexpr std::size_t kMaxAnswerLength = 4 * 1024 * 1024;

    static std::shared_ptr<NetController> sharedNetController();

    // Where the service is: the address set here (the program's --api),
    // else $KOVANTO_API, else kDefaultApiBaseAddress. Setting it also moves
    // a client that exists already.
    static void setApiBaseAddress(std::string address);
    static std::string apiBaseAddress();

    // The shared way of showing an API error: on the main queue, an alert with
    // no title, the error's description and the one button "确定".
    static void showAlertForError(const Error& error);
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
    };
    // The UI installs the presenter; until then alerts are only recorded.
    static void setAlertPresenter(std::function<void(const Alert&)> presenter);
    // The launch's presenter: each alert as an alert view over the key window.
    static void presentAlertsOnScreen();
    // Every alert shown since the process (or the test) started.
    static std::vector<Alert> shownAlerts();

    NetController();

    HttpClient& client() { return *client_; }
    // Made and started on first use; it watches the API's host.
    std::shared_ptr<Reachability> kovantoServerReachability();

    // The path of a type; takes the path parameters (or the request address)
    // out of `parameters`. Nothing for a type without an entry, a missing path
    // parameter or a request address that is no http or https address.
    std::optional<std::string> URLForType(int type, Value& parameters) const;
    static bool isTicketExpiredError(const std::optional<Error>& error, const NetConnection& operation);
    void ticketExpired(const std::shared_ptr<NetConnection>& operation, Finish finish);
    // Puts the cookies the store holds for the address onto this request.
    void addCookieForRequest(HttpRequest& request, const std::string& cookieUrl) const;
    std::shared_ptr<NetConnection> connectionForRequest(HttpRequest request, Finish finish);

    // The one send path. Returns nothing when no request could be built; the
    // finish then still runs once, with an operation whose error says so.
    // Any thread may send: off the main thread the request is built and sent
    // on the main queue (the operation then comes only through finish, and
    // nothing is returned); finish always runs once, on the main queue.
    std::shared_ptr<NetConnection> sendRequestForMethod(std::string_view method, int type,
                                                        const Value& parameters, const std::string& cookieUrl,
                                                        Finish finish);
    std::shared_ptr<NetConnection> getType(int type, const Value& parameters, Finish finish);
    std::shared_ptr<NetConnection> postType(int type, const Value& parameters, Finish finish);
    std::shared_ptr<NetConnection> postType(int type, const Value& parameters,
                                            const std::string& uploadCookieForUrl, Finish finish);

  private:
    std::vector<FormPart> formParts(const Value& parameters) const;

    std::unique_ptr<HttpClient> client_;
    std::shared_ptr<Reachability> reachability_;
};

}  // namespace kv
