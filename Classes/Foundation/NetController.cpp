/*
 * Turns an integer API type and a parameter dictionary into one HTTP operation and routes its
 * outcome back to the caller's finish. sendRequestForMethod is the centre: URLForType finds the
 * path and strips the parameters it used up, formParts encodes the rest, and connectionForRequest
 * wires the finish before the client gets the operation. A failure with the expired-ticket error
 * goes to ticketExpired, which re-enters sendRequestForMethod with the parameters stored on the
 * operation. The base address and the alert log live outside the controller, behind their own
 * mutexes, so the static methods work without an instance.
 */
#include "Foundation/NetController.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Community/XMPPDelegate.h"
#include "Foundation/ErrorText.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NullHandle.h"
#include "Foundation/URLConfig.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "net/CookieStore.h"
#include "ui/AlertView.h"

namespace kv {

namespace {

// The configured text is empty until setApiBaseAddress runs, and empty means "not configured" to
// apiBaseAddress. Both reads and writes hold the mutex.
struct BaseAddress {
    std::mutex mutex;
    std::string configured;
};

BaseAddress& baseAddress() {
    // The object is not deleted, so code that still runs during static destruction can lock the
    // mutex.
    static BaseAddress* address = new BaseAddress;
    return *address;
}

// The presenter and the history share one mutex: showAlertForError takes both under a single lock,
// so an alert is recorded together with the presenter that was in force at that moment.
struct AlertLog {
    std::mutex mutex;
    std::function<void(const NetController::Alert&)> presenter;
    std::vector<NetController::Alert> shown;
};

std::shared_ptr<AlertLog> alertLog() {
    return SharedInstance<AlertLog>::get();
}

// A local file that may go out as a file part: a regular file inside the
// app's own Documents, Library/Caches or tmp. Anything else is sent as text,
// so a text that happens to name a file of the system never uploads it.
std::optional<std::string> attachableFile(const std::string& path) {
    namespace fs = std::filesystem;
    // A relative name is refused here, because canonical would otherwise resolve it against the
    // current working directory.
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::error_code ec;
    // Resolving symbolic links and ".." first means that the real target is judged: a link in
    // Documents that points outside it fails the folder test below. A path that does not exist
    // sets ec and is refused.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    for (const std::string& folder : {AppHome::documents(), AppHome::caches(), AppHome::tmp()}) {
        // The root is resolved too, since a folder reached through a link would otherwise not
        // share a prefix with the resolved file. A folder that cannot be resolved is passed over
        // and the next one is tried.
        const fs::path root = fs::canonical(folder, ec);
        if (ec) continue;
        const fs::path relative = real.lexically_relative(root);
        // For the root /a/Documents, /a/Documents/x/p.png gives x/p.png and is accepted, while
        // /a/Documents2/p.png gives ../Documents2/p.png and is refused. Comparing whole path
        // elements avoids the false match that a plain string prefix would give there.
        if (!relative.empty() && *relative.begin() != ".." && relative != ".") return real.string();
    }
    return std::nullopt;
}

// The failure of a request that could not be built (no table entry, a missing
// path parameter, an address that does not parse).
Error unbuildableRequestError(int type) {
    return Error(
        kKovantoErrorDomain, kKovantoErrorUnbuildableRequest, "请求无法发出，请稍后再试",
        Value::dictionary({{"apiType", Value(type)}, {"detail", Value("no request could be built")}}));
}

}  // namespace

std::shared_ptr<NetController> NetController::sharedNetController() {
    return SharedInstance<NetController>::get();
}

// The inner block releases the lock before apiBaseAddress is called, because that takes the same
// non-recursive mutex and would deadlock. An empty address goes back to the environment or the
// default. If the resulting text does not parse, an existing client keeps its current base.
void NetController::setApiBaseAddress(std::string address) {
    {
        std::lock_guard lock(baseAddress().mutex);
        baseAddress().configured = address;
    }
    // Asking exists() first keeps this call from creating the controller; one made later reads the
    // address in its constructor.
    if (SharedInstance<NetController>::exists()) {
        if (auto url = Url::parse(apiBaseAddress())) sharedNetController()->client().setBaseURL(*url);
    }
}

std::string NetController::apiBaseAddress() {
    {
        std::lock_guard lock(baseAddress().mutex);
        if (!baseAddress().configured.empty()) return baseAddress().configured;
    }
    const char* env = std::getenv("KOVANTO_API");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : kDefaultApiBaseAddress;
}

// The text is worked out on the calling thread, and the recording and presenting follow on the
// main queue, so shownAlerts may not contain the alert yet when this returns.
void NetController::showAlertForError(const Error& error) {
    Alert alert{"", errorText(error), "确定"};
    dispatch::main([alert = std::move(alert)] {
        auto log = alertLog();
        std::function<void(const Alert&)> presenter;
        {
            std::lock_guard lock(log->mutex);
            log->shown.push_back(alert);
            // The presenter is copied under the lock and called after it is released, so it may
            // itself call shownAlerts or setAlertPresenter without deadlocking.
            presenter = log->presenter;
        }
        if (presenter) presenter(alert);
    });
}

void NetController::setAlertPresenter(std::function<void(const Alert&)> presenter) {
    auto log = alertLog();
    std::lock_guard lock(log->mutex);
    log->presenter = std::move(presenter);
}

void NetController::presentAlertsOnScreen() {
    setAlertPresenter([](const Alert& alert) {
        std::make_shared<AlertView>(alert.title, alert.message, std::weak_ptr<AlertViewDelegate>(), alert.button)
            ->show();
    });
}

std::vector<NetController::Alert> NetController::shownAlerts() {
    auto log = alertLog();
    std::lock_guard lock(log->mutex);
    return log->shown;
}

// An unparseable address is logged and replaced by the default, so the client has a base to
// resolve paths against. The headers set here stand for the client's requests;
// sendRequestForMethod renews "token" and adds "userId" for each send, because those can change
// while the controller lives.
NetController::NetController() {
    auto base = Url::parse(apiBaseAddress());
    if (!base) {
        logError("the API base address \"" + apiBaseAddress() + "\" is not a URL; using the sandbox's");
        base = Url::parse(kDefaultApiBaseAddress);
    }
    client_ = std::make_unique<HttpClient>(*base);
    auto facts = GlobalDataManager::shared();
    client_->setDefaultHeader("imei", facts->imei());
    client_->setDefaultHeader("token", facts->token());
    client_->setDefaultHeader("platform", facts->platform());
    client_->setDefaultHeader("model", facts->model());
    client_->setDefaultHeader("appVer", facts->client_ver());
    client_->setDefaultHeader("phoneSys", facts->systemName());
    client_->setDefaultHeader("phoneSysVer", facts->systemVersion());
    client_->setDefaultHeader("phone", facts->model());
}

std::shared_ptr<Reachability> NetController::kovantoServerReachability() {
    // The host is read when the monitor is made; later calls return that same monitor.
    if (!reachability_) {
        reachability_ = Reachability::reachabilityWithHostName(client_->baseURL().host());
        // The monitor only has to run; its callbacks hop to the main queue and do nothing more.
        reachability_->reachableBlock = [](Reachability&) {};
        reachability_->unreachableBlock = [](Reachability&) {};
        reachability_->startNotifier();
    }
    return reachability_;
}

// Tries three sources in order: the request's own address, the override for types 103 to 105, then
// the table. With the table url "user/info" and the path parameter userId = 42 the result is
// "user/info/42", and userId is gone from parameters, so it is not sent again as a field.
std::optional<std::string> NetController::URLForType(int type, Value& parameters) const {
    if (parameters.contains(kRequestAddressParameter)) {
        const std::string address = parameters[kRequestAddressParameter].stringValue();
        // Removed before the address is checked, so the key does not remain as a form field
        // whichever way the check ends.
        parameters.remove(kRequestAddressParameter);
        const auto url = Url::parse(address);
        if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
            return std::nullopt;
        return address;
    }
    const auto& override = GlobalDataManager::shared()->urlAppendString();
    // The override is returned as it stands: no path parameters are appended, and none are taken
    // out of parameters.
    if (override && (type == 103 || type == 104 || type == 105)) return *override;

    const Value& entry = URLConfig::shared()->entry(type);
    if (!entry["url"].isString() || entry["url"].asString().empty()) return std::nullopt;
    std::string path = entry["url"].asString();
    const Value& names = entry["restfulParmenters"];
    for (const Value& name : names.asArray()) {
        const Value& value = parameters[name.asString()];
        // A missing value or a container has no text that could stand as one path segment, so the
        // request counts as unbuildable instead of going to a shortened path.
        if (value.isNilOrNull() || value.isDictionary() || value.isArray()) return std::nullopt;
        // The slash is added if the path does not end in one, so "user" and "user/" both lead to
        // "user/42".
        if (path.empty() || path.back() != '/') path += '/';
        path += percentEncodePathComponent(value.stringValue());
    }
    // Removal waits until the whole path is built, so a return from the loop above leaves the path
    // parameters in place, and a name listed twice can still be read the second time.
    for (const Value& name : names.asArray()) parameters.remove(name.asString());
    return path;
}

bool NetController::isTicketExpiredError(const std::optional<Error>& error, const NetConnection&) {
    // Domain and code are tested together, since an error code has meaning only within its domain.
    return error && error->domain == kKovantoErrorDomain && error->code == kKovantoErrorTicketExpired;
}

// Drops the dead ticket and the chat connection, opens the login gate, then resends for the same
// member. The resend goes through sendRequestForMethod, which reads the new ticket from UserModel;
// the stored parameters do not contain the old one.
void NetController::ticketExpired(const std::shared_ptr<NetConnection>& operation, Finish finish) {
    auto user = UserModel::sharedUser();
    user->resetUserTicket();
    XMPPDelegate::shared()->disconnect();

    // The login screen may report NO, then YES, and then close; the first
    // decisive event settles the request, and only once.
    auto settled = std::make_shared<bool>(false);
    // A weak reference, so that callbacks held by the login gate do not keep the controller alive.
    std::weak_ptr<NetController> weak = weak_from_this();
    auto loggedIn = [weak, operation, finish] {
        auto self = weak.lock();
        if (!self) return;
        const auto& userId = UserModel::sharedUser()->userId();
        // Whose request it was: the member it names, or for a request that
        // names nobody (a channel's list) the member it was sent for.
        const Value& requestUserId = operation->requestParamenter()["userId"];
        // getRealString makes a numeric id comparable: a userId parameter holding the number 7
        // becomes "7" and matches the member id "7". Without a userId parameter, the header put on
        // at sending time names the member.
        const std::optional<std::string> requester = !requestUserId.isNilOrNull()
                                                         ? std::optional(getRealString(requestUserId).stringValue())
                                                         : operation->request().header("userId");
        if (userId && requester && *requester == *userId) {
            self->sendRequestForMethod(operation->request().method, operation->type(),
                                       operation->requestParamenter(), "", finish);
        } else {
            // Another member: the request is not theirs; the visible tab starts over.
            AppDelegate::shared()->returnVisibleTabToRoot();
        }
    };
    user->operationAuthorizeWithFinishBlock(
        [settled, loggedIn](bool success) {
            // A failed attempt leaves settled false, so a later success or the closing of the
            // screen can still decide.
            if (!success || *settled) return;
            *settled = true;
            loggedIn();
        },
        [settled, loggedIn, operation, finish] {
            if (*settled) return;
            *settled = true;
            // On closing, a ticket tells a completed login from an abandoned one, because
            // resetUserTicket was called before the gate opened.
            if (UserModel::sharedUser()->ticket()) {
                // Logged in without a report to the gate (a WeChat login).
                loggedIn();
            } else if (finish) {
                // Abandoned: the caller learns that its request failed with the expired ticket.
                finish(operation, MappedValue());
            }
        });
}

void NetController::addCookieForRequest(HttpRequest& request, const std::string& cookieUrl) const {
    // A relative cookieUrl is resolved against the API base. An address that does not resolve, or
    // one with no stored cookies, leaves the request unchanged.
    auto url = Url::resolve(cookieUrl, client_->baseURL());
    if (!url) return;
    const HeaderFields fields =
        CookieStore::requestHeaderFieldsWithCookies(CookieStore::shared()->cookiesForURL(*url));
    const auto cookie = headerValue(fields, "Cookie");
    if (!cookie || cookie->empty()) return;
    // The standard field, and the one the service has always read for this cookie.
    request.setHeader("Cookie", *cookie);
    request.setHeader("Set-Cookie", *cookie);
}

// Both outcomes reach one finish: success passes the result on, failure passes an empty
// MappedValue, and the caller tells them apart by the operation's error. An expired ticket is held
// back from finish and goes to ticketExpired while the controller is alive; once it is gone, the
// error is delivered like any other failure.
std::shared_ptr<NetConnection> NetController::connectionForRequest(HttpRequest request, Finish finish) {
    auto operation = std::make_shared<NetConnection>(std::move(request));
    std::weak_ptr<NetController> weak = weak_from_this();
    operation->setCompletionBlockWithSuccess(
        [finish](const std::shared_ptr<NetConnection>& op, const MappedValue& result) {
            if (finish) finish(op, result);
        },
        [weak, finish](const std::shared_ptr<NetConnection>& op, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (self && isTicketExpiredError(error, *op)) {
                self->ticketExpired(op, finish);
            } else if (finish) {
                finish(op, MappedValue());
            }
        });
    return operation;
}

// Works on the flattened name and value pairs, so nested parameters arrive here as single fields.
// A null is sent as an empty text and the field is not dropped.
std::vector<FormPart> NetController::formParts(const Value& parameters) const {
    auto fields = flattenParameters(parameters);
    std::vector<FormPart> parts;
    parts.reserve(fields.size());
    for (auto& [name, value] : fields) {
        if (value.isData()) {
            parts.push_back(FormPart::dataPart(std::move(name), value.asData()));
        } else if (value.isNull()) {
            parts.push_back(FormPart::textPart(std::move(name), ""));
        } else if (value.isString()) {
            // A path or a file address of a file the app may send goes as that
            // file; any other text (a member's "/etc/passwd" included) as text.
            const std::string& text = value.asString();
            std::optional<std::string> file;
            // A "file:" text is parsed into a path first; if that fails, file stays empty and the
            // original text is sent.
            if (hasPrefix(text, "file:")) {
                if (auto url = Url::parse(text); url && url->isFileURL())
                    file = attachableFile(url->filePath());
            } else {
                file = attachableFile(text);
            }
            // The name is copied here and not moved, because filePart can also yield nothing and
            // the text fallback below still needs it.
            auto part = file ? FormPart::filePart(name, *file) : std::nullopt;
            parts.push_back(part ? std::move(*part) : FormPart::textPart(std::move(name), text));
        } else {
            parts.push_back(FormPart::textPart(std::move(name), value.stringValue()));
        }
    }
    return parts;
}

// Works on a copy of the parameters, called body, which loses its path parameters and gains the
// ticket, while the operation keeps the caller's original for a resend. Parameters that are not a
// dictionary are replaced by an empty one.
std::shared_ptr<NetConnection> NetController::sendRequestForMethod(std::string_view method, int type,
                                                                   const Value& parameters,
                                                                   const std::string& cookieUrl,
                                                                   Finish finish) {
    if (!RunLoop::isMainThread()) {
        // The current member and the standing headers belong to the main thread.
        std::weak_ptr<NetController> weak = weak_from_this();
        // The method is copied into a string, because a string_view may point at memory that is
        // gone when the block runs. The lambda is mutable so that finish can be moved on.
        dispatch::main([weak, method = std::string(method), type, parameters, cookieUrl,
                        finish = std::move(finish)]() mutable {
            if (auto self = weak.lock()) self->sendRequestForMethod(method, type, parameters, cookieUrl, std::move(finish));
        });
        return nullptr;
    }
    Value body = parameters.isDictionary() ? parameters : Value::dictionary();
    const std::optional<std::string> path = URLForType(type, body);

    // Read anew for each send, so a request after a login or a change of member carries the
    // current values.
    client_->setDefaultHeader("token", GlobalDataManager::shared()->token());
    auto user = UserModel::sharedUser();
    client_->setDefaultHeader("userId", user->userId());
    // Set after URLForType has taken out its path parameters, so the ticket goes as an ordinary
    // field; without a login it is empty text.
    body.set("ticket", user->ticket().value_or(""));

    std::optional<HttpRequest> request;
    const std::string upper = toUpper(method);
    if (path) {
        // GET and HEAD hand the fields to the client's plain request builder; other methods send
        // them as multipart form parts, which can carry data and files.
        request = (upper == "GET" || upper == "HEAD")
                      ? client_->requestWithMethod(upper, *path, body)
                      : client_->multipartFormRequestWithMethod(upper, *path, formParts(body));
    }
    if (request && !cookieUrl.empty()) addCookieForRequest(*request, cookieUrl);
    if (request) request->maxResponseLength = kMaxAnswerLength;

    // An operation with an empty request is still built and failed through the client, so the
    // caller's finish is reached by the same failure block as a network error.
    if (!request) {
        logWarn(kv::format("API type %d: no request could be built", type));
        HttpRequest unsent;
        unsent.method = upper;
        auto operation = connectionForRequest(std::move(unsent), std::move(finish));
        operation->setRequestParamenter(parameters);
        operation->setType(type);
        client_->fail(operation, unbuildableRequestError(type));
        return nullptr;
    }
    auto operation = connectionForRequest(std::move(*request), std::move(finish));
    // The original parameters are stored, not body: a userId used in the path or a request address
    // is missing from body, and a resend needs both. This must come before enqueue, since
    // ticketExpired reads the parameters and the type back from the operation.
    operation->setRequestParamenter(parameters);
    operation->setType(type);
    client_->enqueue(operation);
    return operation;
}

std::shared_ptr<NetConnection> NetController::getType(int type, const Value& parameters, Finish finish) {
    return sendRequestForMethod("GET", type, parameters, "", std::move(finish));
}

std::shared_ptr<NetConnection> NetController::postType(int type, const Value& parameters, Finish finish) {
    return sendRequestForMethod("POST", type, parameters, "", std::move(finish));
}

// The cookies stored for uploadCookieForUrl travel with the request; an empty address adds none.
std::shared_ptr<NetConnection> NetController::postType(int type, const Value& parameters,
                                                       const std::string& uploadCookieForUrl, Finish finish) {
    return sendRequestForMethod("POST", type, parameters, uploadCookieForUrl, std::move(finish));
}

}  // namespace kv
