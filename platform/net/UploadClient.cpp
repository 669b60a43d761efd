/*
 * Sends one form POST per upload and turns the outcome into a call of the completion. The address
 * is looked up at the time of the upload, so a client without its own address follows later
 * changes of the shared setting. Missing arguments and a bad address end before anything is sent;
 * otherwise the operation is checked for an error first and its text is then parsed as JSON.
 */
#include "net/UploadClient.h"

#include <cstdlib>
#include <mutex>

#include "foundation/Dispatch.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

struct AddressSlot {
    std::mutex mutex;
    std::string address;
};

AddressSlot& addressSlot() {
    static AddressSlot slot;
    return slot;
}

Error uploadError(UploadErrorCode code, std::string message) {
    return Error(kUploadErrorDomain, static_cast<long>(code), std::move(message));
}

}  // namespace

void UploadClient::setUploadAddress(std::string address) {
    std::lock_guard lock(addressSlot().mutex);
    addressSlot().address = std::move(address);
}

std::string UploadClient::uploadAddress() {
    {
        std::lock_guard lock(addressSlot().mutex);
        // An empty stored address counts as unset, so setting an empty string brings back the
        // environment variable or the default.
        if (!addressSlot().address.empty()) return addressSlot().address;
    }
    const char* env = std::getenv("KOVANTO_UPLOAD");
    // A variable that is set but empty is treated like a missing one.
    return env && *env ? env : kDefaultUploadAddress;
}

std::shared_ptr<UploadClient> UploadClient::shared() {
    return SharedInstance<UploadClient>::get(
        [] { return std::shared_ptr<UploadClient>(new UploadClient()); });
}

UploadClient::UploadClient(std::string address) : address_(std::move(address)) {}

void UploadClient::putData(Bytes data, const std::string& key, const std::string& token,
                           Completion completion) {
    auto finish = [completion = std::move(completion)](const Value& response,
                                                       const std::optional<Error>& error) {
        // An empty completion is allowed; the upload still runs.
        if (completion) completion(response, error);
    };
    if (data.empty() || key.empty() || token.empty()) {
        // Early failures are handed to the main queue instead of being called straight from here,
        // so they arrive where the header promises.
        dispatch::main([finish] {
            finish(Value(), uploadError(UploadErrorCode::NothingToUpload, "nothing to upload"));
        });
        return;
    }
    std::vector<FormPart> parts = {FormPart::textPart("token", token), FormPart::textPart("key", key),
                                   FormPart::dataPart("file", std::move(data))};
    const std::string address = this->address();
    std::optional<HttpRequest> request =
        client_.multipartFormRequestWithMethod("POST", address, std::move(parts));
    if (!request) {
        dispatch::main([finish, address] {
            finish(Value(), Error(kURLErrorDomain, kURLErrorBadURL, "bad upload address: " + address));
        });
        return;
    }
    request->shouldHandleCookies = false;
    client_.send(std::move(*request), [finish](HttpOperation& operation) {
        if (operation.httpError()) {
            finish(Value(), operation.httpError());
            return;
        }
        Result<Value> answer = parseJSON(operation.responseString());
        // Both unparsable text and valid JSON of another kind, such as [1], end as BadAnswer.
        if (!answer || !answer->isDictionary()) {
            finish(Value(),
                   uploadError(UploadErrorCode::BadAnswer, "the store's answer is not a JSON object"));
            return;
        }
        finish(*answer, std::nullopt);
    });
}

}  // namespace kv
