// The cloud object store's upload client: puts data under a key with an
// upload token (a form POST of "token", "key" and "file") and reports the
// store's answer, which names the stored "key", or the failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"

namespace kv {

inline constexpr const char* kUploadErrorDomain = "KVUploadErrorDomain";
enum class UploadErrorCode : long {
    NothingToUpload = 1,  // empty data, key or token: nothing is sent
    BadAnswer = 2,        // the store answered something other than a JSON object
};

class UploadClient {
  public:
    // The store's answer (a dictionary with "key") and no error, or nil and
    // the error. Runs exactly once, on the main queue.
    using Completion = std::function<void(const Value& response, const std::optional<Error>& error)>;

    // The upload address in force: the one set here, else $KOVANTO_UPLOAD,
    // else the sandbox's store on this machine.
    static constexpr const char* kDefaultUploadAddress = "http://127.0.0.1:8632/upload";
    static void setUploadAddress(std::string address);
    static std::string uploadAddress();

    // The process's client; it always sends to the upload address in force.
    static std::shared_ptr<UploadClient> shared();
    // A client of one fixed address.
    explicit UploadClient(std::string address);

    std::string address() const { return address_.empty() ? uploadAddress() : address_; }
    void putData(Bytes data, const std::string& key, const std::string& token, Completion completion);

  private:
    UploadClient() = default;

    std::string address_;  // empty: the address in force
    HttpClient client_{*Url::parse("http://127.0.0.1/")};
};

}  // namespace kv
