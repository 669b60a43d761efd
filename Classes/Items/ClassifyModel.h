// A category of shares as the server defines it per channel, and (through
// the shared instance) the category list fetched last.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class View;

class ClassifyModel : public std::enable_shared_from_this<ClassifyModel> {
  public:
    using Text = std::optional<std::string>;
    using ResultBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
                                           const std::optional<Error>& error)>;

    // The one holder of the process; made once, also when first asked from two threads.
    static std::shared_ptr<ClassifyModel> shared();
    static std::shared_ptr<ClassifyModel> allocWithNetDict(const Value& dictionary);

    // API type 150 for the channel, under an overlay over the view (hidden
    // again on every answer). On success the list replaces resultModels.
    // Without a channel id no channel is sent and the service answers with
    // the categories of all channels.
    void fetchCategoryTypesWithCurrentView(const std::shared_ptr<View>& view, const Text& channelId,
                                           ResultBlock resultBlock);
    void getCategoriesFetchTypesWithCurrentView(const std::shared_ptr<View>& view, const Text& channelId,
                                                ResultBlock resultBlock);

    Text stuffName;
    Text code;
    Text parentCode;
    Text level;
    Text type;
    Text url;
    std::vector<std::shared_ptr<ClassifyModel>> resultModels;
};

}  // namespace kv
