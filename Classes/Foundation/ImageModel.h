// Photo upload before a post: the cloud road (an upload token per photo from
// the service, then the photo straight into the object store) and the legacy
// road (all photos in one multipart request). Also the record of an item
// photo: its full-size and thumbnail paths.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Image.h"

namespace kv {

// One element of an upload list: an image, an image made only when its turn
// comes (a photo file, so that a long list is never all decoded at once),
// data, or a path text.
class UploadItem {
  public:
    UploadItem(ImagePtr image) : value_(std::move(image)) {}  // NOLINT(google-explicit-constructor)
    static UploadItem deferredImage(std::function<ImagePtr()> make);
    // The photo in the file, decoded when it is uploaded.
    static UploadItem imageFile(std::string path);
    static UploadItem data(Bytes bytes);
    static UploadItem path(std::string path);

    // True for images, made now or later.
    bool isImage() const;
    // The image (made now for a deferred one); nullptr for data and paths, or
    // when it cannot be made.
    ImagePtr image() const;
    const Bytes* bytes() const { return std::get_if<Bytes>(&value_); }
    const std::string* pathText() const { return std::get_if<std::string>(&value_); }

  private:
    using Maker = std::function<ImagePtr()>;
    explicit UploadItem(std::variant<ImagePtr, Maker, Bytes, std::string> value) : value_(std::move(value)) {}
    std::variant<ImagePtr, Maker, Bytes, std::string> value_;
};

class ImageModel : public Record, public std::enable_shared_from_this<ImageModel> {
  public:
    // The result dictionary ("fileType" for the cloud road, "imageURLs",
    // "fisrtImgUrl"), or nil when nothing was stored.
    using Finish = std::function<void(const Value& result)>;
    // (no error, the whole answer) when it has "res"; else (the error, nil).
    using TokenCallback = std::function<void(const std::optional<Error>& error, const Value& answer)>;

    static constexpr const char* kDefaultFileType = "SHA";
    static constexpr const char* kPortraitFileType = "PORTRAIT";

    // The legacy road with the file type "SHA".
    static void uploadImages(std::vector<UploadItem> images, Finish finish);
    // The cloud road with the file type "SHA", on a working model.
    static void uploadQNImages(std::vector<UploadItem> images, Finish finish);
    // The cloud road: photos one after another, each encoded as JPEG (off the
    // main thread) at the quality its size calls for; a photo whose token is
    // refused is reported with an alert and left out, one the store refuses is
    // left out silently. Returns at once; finish runs once on the main queue.
    void uploadQNImages(std::vector<UploadItem> images, const std::string& imageType, Finish finish);
    // Asks for one upload token (API type 165) with the parameters.
    void getQNimageWithPara(const Value& parameters, TokenCallback callback);
    // The legacy road: images (and data) become JPEG files in tmp/avatarCache,
    // path texts go as they are; one API type 5 request with "fileType" and
    // the parts "0", "1", ... The temporary files are gone after finish.
    static void uploadImages(std::vector<UploadItem> images, const std::string& imageType, Finish finish);

    // The data the cloud road stores for an element: the upright photo as JPEG
    // at the quality its full-quality size calls for; nothing for data, paths
    // and photos that cannot be made or encoded. Any thread.
    static std::optional<Bytes> uploadData(const UploadItem& item);
    // The JPEG quality of a stored photo from the byte length of its
    // full-quality encoding: 0.75 up to 3 MiB, 0.7 up to 4 MiB, else 0.6.
    static double uploadQualityForLength(std::size_t fullQualityLength);
    // "%@/%@/w_%@" of the token answer's "imgserver", "dir" and "fileName".
    static std::string storageKey(const Value& res);
    // The path stored for a key the store reports: a leading "imgserver/"
    // (any case) taken off, then every "w_" (any case) before the last character.
    static std::string storedPathForKey(std::string_view key);

    std::string imageOrignalPath;  // full size: a local file path or a server path
    std::string imageThumbPath;    // thumbnail: a local file path or a server path
    ImagePtr orignalImage;
    ImagePtr downedThumbImage;
};

}  // namespace kv
