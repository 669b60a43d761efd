#include "Foundation/NetConnection.h"

#include <vector>

#include "Foundation/ErrorText.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/URLConfig.h"
#include "foundation/Format.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr const char* kUnreadableText = "网络不给力哦，亲~";
constexpr const char* kTransportText = "亲，网络不给力哦~";
constexpr const char* kGenericText = kGeneralErrorText;

Error unreadableAnswerError(const std::string& responseString) {
    return Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, kUnreadableText,
                 Value::dictionary({{"responseString", Value(responseString)},
                                    {kKovantoErrorOriginKey, Value("client")}}));
}

Error businessError(long code, const Value& envelope, const std::string& responseString) {
    Value info = Value::dictionary();
    std::string description;
    if (code != kKovantoErrorGeneric && envelope.contains("msg")) {
        const Value& msg = envelope["msg"];
        // Shown in an alert or a toast: a text of any length would stall the layout.
        if (!msg.isNull()) description = cutForDisplay(msg.isString() ? msg.asString() : msg.description());
    }
    // A refusal that says nothing still tells the member something went wrong:
    // an alert or a tip is never left empty.
    if (description.empty()) description = kGenericText;
    info.set("NSLocalizedDescription", description);
    info.set("responseString", responseString);
    info.set(kKovantoErrorOriginKey, "service");
    return Error(kKovantoErrorDomain, code, std::move(description), std::move(info));
}

}  // namespace

bool opensAppealForm(const Error& error) {
    return error.domain == kKovantoErrorDomain && error.code == kKovantoErrorUnreadableAnswer &&
           error.userInfo[kKovantoErrorOriginKey].asString() == "service";
}

bool opensAppealForm(const std::optional<Error>& error) {
    return error && opensAppealForm(*error);
}

NetConnection::NetConnection(HttpRequest request) : HttpOperation(std::move(request)) {}

std::optional<Error> NetConnection::error() const {
    if (businessError_) return businessError_;
    const auto& httpError = HttpOperation::httpError();
    if (!httpError) return std::nullopt;
    if (httpError->domain == kURLErrorDomain) {
        Value info =
            Value::dictionary({{"NSUnderlyingErrorCode", Value(httpError->code)},
                               {"NSUnderlyingErrorDescription", Value(httpError->localizedDescription)}});
        return Error(kKovantoErrorDomain, kKovantoErrorTransport, kTransportText, std::move(info));
    }
    if (httpError->domain != kHTTPErrorDomain) return httpError;
    // The HTTP layer's own text ("Expected status code ...") is English and
    // meant for the log: the member reads the general text, while the domain,
    // the code and the user information stay for whoever decides on them.
    Error shown = *httpError;
    if (!shown.userInfo.isDictionary()) shown.userInfo = Value::dictionary();
    shown.userInfo.set("NSUnderlyingErrorDescription", Value(httpError->localizedDescription));
    shown.localizedDescription = kGenericText;
    return shown;
}

void NetConnection::setCompletionBlockWithSuccess(Success success, Failure failure) {
    // The block is cleared after it ran, so capturing the operation itself is safe.
    std::weak_ptr<NetConnection> weak = std::static_pointer_cast<NetConnection>(shared_from_this());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto self = weak.lock();
        if (!self) return;
        if (self->httpError()) {
            if (failure) failure(self, std::nullopt);
        } else if (self->businessError_) {
            if (failure) failure(self, self->businessError_);
        } else if (success) {
            success(self, self->result_);
        }
    });
}

std::optional<Value> NetConnection::parseAnswer(std::string_view text) {
    auto parsed = parseJSON(text);
    if (!parsed) return std::nullopt;
    replaceNullMembers(*parsed);
    return std::move(*parsed);
}

void NetConnection::replaceNullMembers(Value& value) {
    // A work list instead of recursion: the depth of an answer is the server's choice.
    std::vector<Value*> pending{&value};
    while (!pending.empty()) {
        Value* current = pending.back();
        pending.pop_back();
        if (current->isDictionary()) {
            for (auto& [key, member] : current->mutableDictionary()) {
                if (member.isNull()) {
                    member = Value(std::string());
                } else if (member.isDictionary() || member.isArray()) {
                    pending.push_back(&member);
                }
            }
        } else if (current->isArray()) {
            for (Value& element : current->mutableArray()) {
                if (element.isDictionary() || element.isArray()) pending.push_back(&element);
            }
        }
    }
}

void NetConnection::processResponse() {
    // A failed transfer leaves the answer unread.
    if (httpError()) return;
    const std::string& text = responseString();
    auto parsed = parseAnswer(text);
    // A bare list carries no envelope to judge: it goes to the table entry's
    // mapping as it stands. Anything else that is no envelope (a bare number
    // or text, text nested past the limit) is unreadable, never a success.
    if (parsed && parsed->isArray()) {
        result_ = processResponseData(*parsed);
        return;
    }
    if (!parsed || !parsed->isDictionary()) {
        businessError_ = unreadableAnswerError(text);
        return;
    }
    // A text "flg" is read as its number; a missing one reads 0. A flag that
    // is no whole number (1.5, 1e999) says nothing, so it is unreadable too.
    const Value& flag = (*parsed)["flg"];
    const long flg = flag.integerValue();
    if (flag.doubleValue() != static_cast<double>(flg)) {
        businessError_ = unreadableAnswerError(text);
        return;
    }
    if (flg != 1) {
        businessError_ = businessError(flg, *parsed, text);
        return;
    }
    result_ = processResponseData(*parsed);
}

MappedValue NetConnection::processResponseData(const Value& parsed) const {
    const Value& response = URLConfig::shared()->entry(type_)["response"];
    if (!response.isDictionary()) return MappedValue(parsed);
    Value value = parsed;
    if (response.contains("rootPath")) value = parsed.valueForKeyPath(response["rootPath"].asString());
    if (response.contains("mapping")) return mappingData(value, response["mapping"], nullptr);
    return MappedValue(std::move(value));
}

MappedValue NetConnection::mappingData(const Value& value, const Value& node, Record* parent) {
    const RecordRegistry& registry = RecordRegistry::shared();
    if (value.isArray()) {
        std::vector<MappedValue> elements;
        elements.reserve(value.size());
        for (const Value& element : value.asArray()) {
            MappedValue mapped = mappingData(element, node, nullptr);
            if (!mapped.isNil()) elements.push_back(std::move(mapped));
        }
        return MappedValue::list(std::move(elements));
    }
    if (!value.isDictionary()) return MappedValue(value);

    std::shared_ptr<Record> target;
    if (parent && node.contains("@key"))
        target = registry.valueForKeyPath(*parent, node["@key"].asString()).record();
    if (!target) {
        const std::string& className = node["@modelClassName"].asString();
        target = registry.make(className);
        if (!target) {
            logWarn("response mapping: no record class named \"" + className + "\"");
            return {};
        }
    }
    const bool isDonation = registry.isKindOf(*target, "DonationModel");
    const bool isRequest = registry.isKindOf(*target, "RequestModel");

    for (const auto& [key, member] : value.asDictionary()) {
        MappedValue mapped(member);
        std::string property = key;
        const Value& entry = node[key];
        if (entry.isDictionary()) {
            mapped = mappingData(member, entry, target.get());
            if (entry.contains("@key")) property = entry["@key"].asString();
        } else if (entry.isString()) {
            property = entry.asString();
        }
        if (isDonation && property == "isOrder") {
            registry.setValueForKey(*target, "isFaceToFaceShareInHelpList", Value(member.boolValue()));
        } else if (isRequest && property == "extAppUserInfo") {
            registry.setValueForKey(*target, "applyUserLevelDetail", mapped);
        }
        // Keys the record lacks are skipped; a value it cannot take is tried as its truth value.
        if (registry.setValueForKeyPath(*target, property, mapped) ==
                RecordRegistry::SetResult::NotAcceptable &&
            (member.isNumber() || member.isString())) {
            registry.setValueForKeyPath(*target, property, Value(member.boolValue()));
        }
    }
    return MappedValue(std::move(target));
}

}  // namespace kv
