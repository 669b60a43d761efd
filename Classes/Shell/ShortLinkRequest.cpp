#include "Shell/ShortLinkRequest.h"

#include <memory>
#include <utility>

#include "Shell/invitationFriendsVC.h"
#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"
#include "foundation/Value.h"
#include "net/HttpClient.h"
#include "net/HttpOperation.h"
#include "net/Url.h"

namespace kv {

namespace {

constexpr const char kShortLinkPath[] = "short_url/shorten.json";

// The service is outside the API: a client of its own, without the API's
// standing header fields or cookies.
struct ShortLinkClient {
    HttpClient client{*Url::parse("http://127.0.0.1/")};
};

// Reads the answer on the client's worker, so the main thread only takes the result.
class ShortLinkOperation : public HttpOperation {
  public:
    ShortLinkOperation(HttpRequest request, std::string longLink)
        : HttpOperation(std::move(request)), longLink_(std::move(longLink)) {}
    const std::string& link() const { return link_; }

  protected:
    void processResponse() override {
        link_ =
            httpError() ? longLink_ : invitationFriendsVC::shortUrlFromAnswer(responseString(), longLink_);
    }

  private:
    std::string longLink_;
    std::string link_;
};

}  // namespace

void requestShortLink(const std::string& link, std::function<void(std::string link)> finish) {
    // Each value is encoded, so the long link's own query stays inside url_long.
    const std::string query =
        queryString(Value::dictionary({{"source", invitationFriendsVC::kShortLinkSourceKey}})) + "&" +
        queryString(Value::dictionary({{"url_long", link}})) + "&" +
        queryString(Value::dictionary({{"callback", invitationFriendsVC::kShortLinkCallback}}));
    const std::string address = invitationFriendsVC::shortLinkServiceAddress() + kShortLinkPath + "?" + query;
    auto done = [finish = std::move(finish)](std::string result) {
        dispatch::main([finish, result = std::move(result)] {
            if (finish) finish(result);
        });
    };
    dispatch::global([address, link, done] {
        HttpClient& client = SharedInstance<ShortLinkClient>::get()->client;
        std::optional<HttpRequest> request = client.requestWithMethod("GET", address, Value());
        if (!request) {
            done(link);
            return;
        }
        request->timeoutInterval = invitationFriendsVC::kShortLinkTimeout;
        request->shouldHandleCookies = false;
        auto operation = std::make_shared<ShortLinkOperation>(std::move(*request), link);
        std::weak_ptr<ShortLinkOperation> weakOperation = operation;
        operation->setCompletionBlock([weakOperation, done, link] {
            auto ended = weakOperation.lock();
            done(ended ? ended->link() : link);
        });
        client.enqueue(operation);
    });
}

}  // namespace kv
