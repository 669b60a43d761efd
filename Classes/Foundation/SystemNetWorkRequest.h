// Asks the image store for the pixel size of an uploaded picture
// ("<address>?imageInfo"). The fetch runs off the main thread with a
// 5-second limit; the answer comes back on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/SizeImageModel.h"
#include "foundation/Error.h"

namespace kv {

class SystemNetWorkRequest {
  public:
    // The one failure: KovantoErrorDomain, 1001, "图片下载有问题".
    static constexpr long kImageInfoErrorCode = 1001;
    static constexpr const char* kImageInfoErrorText = "图片下载有问题";
    static constexpr double kImageInfoTimeout = 5;

    // finish(no error, the size) or finish(the error, nullptr), exactly once,
    // on the main queue and never before this returns. A picture stored
    // turned ("orientation" "Right-top") gets its width and height swapped.
    using Finish =
        std::function<void(const std::optional<Error>& error, std::shared_ptr<SizeImageModel> size)>;
    static void requestImageUrl(const std::string& imageUrl, Finish finish);

    // The size record of an "?imageInfo" answer body; nothing when it is not
    // a JSON object, or holds "error".
    static std::shared_ptr<SizeImageModel> sizeFromImageInfo(const std::string& body);
};

}  // namespace kv
