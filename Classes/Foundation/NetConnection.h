// The operation of one API request: it carries the API type and the caller's
// parameters, reads the JSON envelope off the main thread, turns a "flg" other
// than 1 into an error of "KovantoErrorDomain", maps the payload as the request
// table says, and reports success or failure on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "net/HttpOperation.h"

namespace kv {

inline constexpr const char* kKovantoErrorDomain = "KovantoErrorDomain";
// The client's own codes; any other code is the server's "flg".
inline constexpr long kKovantoErrorUnreadableAnswer = 1000;
inline constexpr long kKovantoErrorTransport = 1001;
// A request the client could not build (no table entry, a missing path
// parameter, an address that does not parse): not a network failure.
inline constexpr long kKovantoErrorUnbuildableRequest = 1002;
inline constexpr long kKovantoErrorTicketExpired = 2;
inline constexpr long kKovantoErrorGeneric = 3;
// The service refuses a publish with 1000 in its envelope, the number the
// client also gives an answer it cannot read. Every error of the domain says
// under this user-info key where it came from: "service" (the envelope's
// "flg") or "client".
inline constexpr const char* kKovantoErrorOriginKey = "origin";

// True only for a 1000 that the service sent in its envelope: the one error
// for which a screen opens the appeal form.
bool opensAppealForm(const Error& error);
bool opensAppealForm(const std::optional<Error>& error);

class NetConnection : public HttpOperation {
  public:
    using Success = std::function<void(const std::shared_ptr<NetConnection>&, const MappedValue&)>;
    using Failure = std::function<void(const std::shared_ptr<NetConnection>&, const std::optional<Error>&)>;

    explicit NetConnection(HttpRequest request);

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // The parameters exactly as the caller passed them (path parameters and
    // the caller's own "ticket" still in them); used to send again.
    const Value& requestParamenter() const { return requestParamenter_; }
    void setRequestParamenter(Value parameters) { requestParamenter_ = std::move(parameters); }

    // The business error when the answer was unreadable or reported one; else
    // the HTTP layer's error, a transport failure becoming code 1001.
    std::optional<Error> error() const;

    // Success gets the mapped result; failure gets the business error, or no
    // error object after a transport failure. Both run on the main queue.
    void setCompletionBlockWithSuccess(Success success, Failure failure);

    // The steps of reading an answer, usable on their own.
    // Parses the text, then turns every null member value into "" at any
    // depth; texts are never changed. Nothing when the text is not JSON.
    static std::optional<Value> parseAnswer(std::string_view text);
    static void replaceNullMembers(Value& value);
    // The result of a parsed answer as the table entry of this type says.
    MappedValue processResponseData(const Value& parsed) const;
    // Maps a value by a mapping node; `parent` receives nested "@key" records.
    static MappedValue mappingData(const Value& value, const Value& node, Record* parent);

  protected:
    void processResponse() override;

  private:
    std::optional<Error> businessError_;
    MappedValue result_;
    int type_ = -1;
    Value requestParamenter_;
};

}  // namespace kv
