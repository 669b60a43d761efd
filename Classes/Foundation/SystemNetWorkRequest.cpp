/*
 * Fetches a picture's size record and reports it through a single callback wrapper, so a refused
 * address, a failed request and an unusable answer all end in the same error. An empty finish is
 * accepted and simply not called.
 */
#include "Foundation/SystemNetWorkRequest.h"

#include "Foundation/NetConnection.h"
#include "foundation/Dispatch.h"
#include "foundation/Json.h"
#include "foundation/Singleton.h"
#include "net/HttpClient.h"

namespace kv {

namespace {

// The image store is outside the service's API: its own client, without the
// API's standing headers.
struct ImageInfoClient {
    HttpClient client{*Url::parse("http://127.0.0.1/")};
};

Error imageInfoError() {
    return Error(kKovantoErrorDomain, SystemNetWorkRequest::kImageInfoErrorCode,
                 SystemNetWorkRequest::kImageInfoErrorText);
}

}  // namespace

std::shared_ptr<SizeImageModel> SystemNetWorkRequest::sizeFromImageInfo(const std::string& body) {
    Result<Value> answer = parseJSON(body);
    if (!answer || !answer->isDictionary() || answer->contains("error")) return nullptr;
    auto size = std::make_shared<SizeImageModel>();
    // A turned picture answered as width 4000 and height 3000 is recorded as imageWidth 3000 and
    // imageHeight 4000.
    const bool turned = (*answer)["orientation"].stringValue() == "Right-top";
    size->imageHeight = (*answer)[turned ? "width" : "height"].stringValue();
    size->imageWidth = (*answer)[turned ? "height" : "width"].stringValue();
    return size;
}

void SystemNetWorkRequest::requestImageUrl(const std::string& imageUrl, Finish finish) {
    auto done = [finish = std::move(finish)](std::shared_ptr<SizeImageModel> size) {
        if (!finish) return;
        if (size) {
            finish(std::nullopt, std::move(size));
        } else {
            finish(imageInfoError(), nullptr);
        }
    };
    const std::optional<Url> url = Url::parse(imageUrl + "?imageInfo");
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        // Even a refused address is answered through the main queue, because calling done directly
        // would run finish before this method returns.
        dispatch::main([done] { done(nullptr); });
        return;
    }
    HttpRequest request;
    request.method = "GET";
    request.url = *url;
    request.timeoutInterval = kImageInfoTimeout;
    request.shouldHandleCookies = false;
    // The handler holds its own copy of done, and with it finish, since the answer arrives after
    // this method has returned.
    SharedInstance<ImageInfoClient>::get()->client.send(std::move(request), [done](HttpOperation& operation) {
        done(operation.httpError() ? nullptr : sizeFromImageInfo(operation.responseString()));
    });
}

}  // namespace kv
