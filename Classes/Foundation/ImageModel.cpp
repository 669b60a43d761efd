/*
 * Uploads lists of pictures by two roads. The cloud road (uploadQNImages) shares one CloudUpload
 * and takes one element at a time: uploadNext encodes off the main thread, storeData asks for an
 * upload token and sends the bytes, then calls uploadNext again; a failed element is left out. The
 * other road (uploadImages) writes images and data to temporary files and sends one request, and
 * one element that cannot be prepared fails it all. Both report through finish, with an empty
 * Value when there is no result.
 */
#include "Foundation/ImageModel.h"

#include <malloc.h>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/RecordRegistry.h"
#include "Shell/UserModel.h"
#include "foundation/Crypto.h"
#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"
#include "foundation/Text.h"
#include "media/BitmapTransform.h"
#include "media/ImageCodec.h"
#include "net/UploadClient.h"

namespace kv {

namespace {

const RecordRegistration<ImageModel> kImageModelRecord(
    "ImageModel", "", [](RecordClassBuilder<ImageModel>& c) {
        c.text("imageOrignalPath", &ImageModel::imageOrignalPath);
        c.text("imageThumbPath", &ImageModel::imageThumbPath);
    });

constexpr std::size_t kMiB = 1'048'576;
constexpr double kLegacyQuality = 0.8;

}  // namespace

// Encoded once at full quality to measure it, then at the quality that size
// calls for. A turned photo is turned once and the original pixels let go
// before encoding.
std::optional<Bytes> ImageModel::uploadData(const UploadItem& item) {
    // A path, raw data or a maker that yields no image ends in nullopt, which storeData takes as
    // nothing to store.
    ImagePtr image = item.image();
    if (!image) return std::nullopt;
    Bitmap upright;
    const Bitmap* pixels = &image->bitmap();
    if (image->orientation() != ImageOrientation::Up) {
        upright = oriented(image->bitmap(), image->orientation());
        pixels = &upright;
        // Released only here, where pixels already points at the turned copy; in the upright case
        // pixels points into the image, which must live until the end.
        image.reset();
    }
    std::size_t fullLength = 0;
    {
        // The inner block frees the full-quality bytes before the second encoding, since only
        // their length is needed.
        Result<Bytes> full = encodeJPEG(*pixels, 1.0);
        if (!full) return std::nullopt;
        fullLength = full->size();
    }
    Result<Bytes> stored = encodeJPEG(*pixels, uploadQualityForLength(fullLength));
    if (!stored) return std::nullopt;
    return std::move(*stored);
}

namespace {

// The bytes the legacy road writes for an element: JPEG at 0.8 (PNG when that
// fails) for an image, the data itself for data; nothing for a path.
std::optional<Bytes> legacyData(const UploadItem& item) {
    if (const Bytes* bytes = item.bytes()) return *bytes;
    ImagePtr image = item.image();
    if (!image) return std::nullopt;
    Result<Bytes> data = image->orientation() == ImageOrientation::Up
                             ? encodeJPEG(image->bitmap(), kLegacyQuality)
                             : encodeJPEG(oriented(image->bitmap(), image->orientation()), kLegacyQuality);
    if (!data) data = encodePNG(image->uprightBitmap());
    if (!data) return std::nullopt;
    return std::move(*data);
}

void removeFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) FileManager::removeItem(path);
}

// The state of one cloud upload, from the call to finish.
struct CloudUpload {
    // Keeps the model alive while callbacks that share this state are still to come.
    std::shared_ptr<ImageModel> model;
    std::vector<UploadItem> items;
    std::size_t next = 0;
    std::string fileType;
    // Stored paths in list order; a failed element leaves no gap, so there can be fewer paths than
    // items.
    Array paths;
    ImageModel::Finish finish;
};

void uploadNext(const std::shared_ptr<CloudUpload>& upload);

// Each way through the callbacks ends in one call to uploadNext; a branch without it would leave
// the upload hanging and finish uncalled.
void storeData(const std::shared_ptr<CloudUpload>& upload, std::optional<Bytes> data) {
    Value parameters = Value::dictionary();
    if (data) {
        auto user = UserModel::sharedUser();
        parameters.set("dataLength", kv::format("%lu", static_cast<unsigned long>(data->size())));
        parameters.set("userId", user->userId().value_or(""));
        parameters.set("ticket", user->ticket().value_or(""));
        parameters.set("postfix", "jpg");
    }
    upload->model->getQNimageWithPara(
        parameters,
        [upload, data = std::move(data)](const std::optional<Error>& error, const Value& answer) mutable {
            if (error) {
                NetController::showAlertForError(*error);
                uploadNext(upload);
                return;
            }
            const Value& res = answer["res"];
            if (!data) {  // nothing to store for an element that is no image
                uploadNext(upload);
                return;
            }
            UploadClient::shared()->putData(
                std::move(*data), ImageModel::storageKey(res), res["uploadToken"].stringValue(),
                [upload](const Value& response, const std::optional<Error>&) {
                    // The element counts as stored only with a non-empty key in the answer;
                    // otherwise it adds no path and the next one follows.
                    const std::string key = response["key"].stringValue();
                    if (response.isDictionary() && !key.empty()) {
                        upload->paths.emplace_back(ImageModel::storedPathForKey(key));
                    }
                    uploadNext(upload);
                });
        });
}

// A photo's pixels and encoder buffers are freed on whichever worker thread
// ran it, and the allocator keeps freed memory per thread: handed back to the
// system after each photo, nine photos never hold more than one at a time.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void uploadNext(const std::shared_ptr<CloudUpload>& upload) {
    if (upload->next == upload->items.size()) {
        Value result;
        // Without a single stored path the result stays an empty Value; a partial success lists
        // just the stored ones.
        if (!upload->paths.empty()) {
            result = Value::dictionary({{"fileType", upload->fileType}});
            result.set("imageURLs", Value(upload->paths));
            result.set("fisrtImgUrl", upload->paths.front());
        }
        auto finish = std::move(upload->finish);
        if (finish) finish(result);
        return;
    }
    // Encoding a big photo takes long; it runs off the main thread, one photo at a time.
    UploadItem item = std::move(upload->items[upload->next++]);
    // The element was moved out of the list, so the reset inside drops the upload's last hold on
    // the photo.
    dispatch::global([upload, item = std::move(item)]() mutable {
        std::optional<Bytes> data = ImageModel::uploadData(item);
        item = UploadItem(ImagePtr());  // let the photo go before the next one is made
        // Must follow the reset above: memory the photo still uses cannot be handed back.
        releaseFreedMemory();
        dispatch::main([upload, data = std::move(data)]() mutable { storeData(upload, std::move(data)); });
    });
}

}  // namespace

UploadItem UploadItem::deferredImage(std::function<ImagePtr()> make) {
    return UploadItem(
        std::variant<ImagePtr, Maker, Bytes, std::string>(std::in_place_type<Maker>, std::move(make)));
}

UploadItem UploadItem::imageFile(std::string path) {
    // The file is read only when image() is asked, so a list of many files does not load them all
    // at once; an unreadable file gives a null image.
    return deferredImage([path = std::move(path)]() -> ImagePtr {
        Result<Bytes> bytes = FileManager::readBytes(path);
        return bytes ? Image::fromData(*bytes) : nullptr;
    });
}

UploadItem UploadItem::data(Bytes bytes) {
    return UploadItem(
        std::variant<ImagePtr, Maker, Bytes, std::string>(std::in_place_type<Bytes>, std::move(bytes)));
}

UploadItem UploadItem::path(std::string path) {
    return UploadItem(
        std::variant<ImagePtr, Maker, Bytes, std::string>(std::in_place_type<std::string>, std::move(path)));
}

bool UploadItem::isImage() const {
    if (const auto* image = std::get_if<ImagePtr>(&value_)) return *image != nullptr;
    return std::holds_alternative<Maker>(value_);
}

ImagePtr UploadItem::image() const {
    if (const auto* image = std::get_if<ImagePtr>(&value_)) return *image;
    // The result is not kept: each call runs the maker again, so ask once and hold on to the
    // pointer.
    if (const auto* make = std::get_if<Maker>(&value_)) return *make ? (*make)() : nullptr;
    return nullptr;
}

double ImageModel::uploadQualityForLength(std::size_t fullQualityLength) {
    // The limits are exclusive: exactly 4 MiB (4,194,304 bytes) gets 0.7, one byte more gets 0.6,
    // and exactly 3 MiB still gets 0.75.
    if (fullQualityLength > 4 * kMiB) return 0.6;
    if (fullQualityLength > 3 * kMiB) return 0.7;
    return 0.75;
}

std::string ImageModel::storageKey(const Value& res) {
    // An imgserver "a", dir "b" and fileName "c.jpg" give "a/b/w_c.jpg"; storedPathForKey takes
    // the "w_" out again.
    return kv::format("%@/%@/w_%@", res["imgserver"].stringValue(), res["dir"].stringValue(),
                      res["fileName"].stringValue());
}

std::string ImageModel::storedPathForKey(std::string_view key) {
    // For example "imgserver/pic/w_ab.jpg" loses the prefix, matched in any letter case, then the
    // "w_", and comes back as "pic/ab.jpg".
    std::string path(key);
    constexpr std::string_view kServerPrefix = "imgserver/";
    if (path.size() >= kServerPrefix.size() &&
        compareIgnoringCase(std::string_view(path).substr(0, kServerPrefix.size()), kServerPrefix) == 0) {
        path.erase(0, kServerPrefix.size());
    }
    // A key that is just the prefix is empty by now, and size() - 1 below would wrap round to a
    // huge number.
    if (path.empty()) return path;
    // Every "w_" goes, except one that ends at the last character.
    std::string out;
    out.reserve(path.size());
    const std::size_t limit = path.size() - 1;
    std::size_t i = 0;
    while (i < limit) {
        // The underscore must lie before the last character: "aw_" has limit 2, so at i = 1 the
        // test fails and the text stays whole.
        if (i + 1 < limit && (path[i] == 'w' || path[i] == 'W') && path[i + 1] == '_') {
            i += 2;
            continue;
        }
        out += path[i++];
    }
    out.append(path, limit, std::string::npos);
    return out;
}

void ImageModel::uploadImages(std::vector<UploadItem> images, Finish finish) {
    uploadImages(std::move(images), kDefaultFileType, std::move(finish));
}

void ImageModel::uploadQNImages(std::vector<UploadItem> images, Finish finish) {
    // The overload calls shared_from_this, which needs an object already owned by a shared_ptr;
    // the upload then holds the model.
    std::make_shared<ImageModel>()->uploadQNImages(std::move(images), kDefaultFileType, std::move(finish));
}

void ImageModel::uploadQNImages(std::vector<UploadItem> images, const std::string& imageType, Finish finish) {
    auto upload = std::make_shared<CloudUpload>();
    upload->model = shared_from_this();
    upload->items = std::move(images);
    upload->fileType = imageType;
    // Finish runs on the main queue even for an empty list, never before this returns.
    upload->finish = [finish = std::move(finish)](const Value& result) {
        if (finish) dispatch::main([finish, result] { finish(result); });
    };
    uploadNext(upload);
}

void ImageModel::getQNimageWithPara(const Value& parameters, TokenCallback callback) {
    NetController::sharedNetController()->postType(
        ApiType::UploadToken, parameters,
        [callback = std::move(callback)](const std::shared_ptr<NetConnection>& operation,
                                         const MappedValue& result) {
            if (!callback) return;
            const std::optional<Error> error = operation->error();
            // The callback gets either an error or an answer: a reply without "res" becomes an
            // error too, with a general text when the operation names none.
            if (!error && result.value().contains("res")) {
                callback(std::nullopt, result.value());
                return;
            }
            callback(error.value_or(
                         Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, "网络不给力哦，亲~")),
                     Value());
        });
}

void ImageModel::uploadImages(std::vector<UploadItem> images, const std::string& imageType, Finish finish) {
    // The files are written off the main thread; the request goes from main.
    dispatch::global([images = std::move(images), imageType, finish = std::move(finish)]() mutable {
        const std::string directory = AppHome::tmp() + "/avatarCache";
        if (!FileManager::isDirectory(directory)) FileManager::createDirectory(directory, true);
        Value parameters = Value::dictionary({{"fileType", imageType}});
        std::vector<std::string> temporary;
        bool prepared = true;
        for (std::size_t i = 0; i < images.size() && prepared; ++i) {
            UploadItem item = std::move(images[i]);
            if (const std::string* path = item.pathText()) {
                // Each parameter is keyed by its place in the list, "0", "1" and so on, whether it
                // holds a caller's path or a temporary file.
                parameters.set(kv::format("%d", i), *path);
                continue;
            }
            std::optional<Bytes> data = legacyData(item);
            item = UploadItem(ImagePtr());
            const std::string file = directory + "/" + uuidString() + ".jpg";
            // An element that cannot be written would go out as a bare text:
            // the whole upload fails instead.
            prepared = data && FileManager::writeAtomically(file, *data).ok();
            if (prepared) {
                // Lists just the files made here, so the clean-up never touches a caller's own
                // path.
                temporary.push_back(file);
                parameters.set(kv::format("%d", i), file);
            }
        }
        dispatch::main([parameters, temporary, prepared, finish = std::move(finish)] {
            // Elements written before the failing one have left files behind; they are removed
            // here and no request is sent.
            if (!prepared) {
                removeFiles(temporary);
                if (finish) finish(Value());
                return;
            }
            NetController::sharedNetController()->postType(
                ApiType::UploadImages, parameters,
                [temporary, finish](const std::shared_ptr<NetConnection>& operation,
                                    const MappedValue& result) {
                    Value out;
                    const Value& res = result.value()["res"];
                    // Only an error-free answer with an "imgs" list counts as success; otherwise
                    // finish gets an empty Value.
                    if (!operation->error() && res["imgs"].isArray()) {
                        out = Value::dictionary(
                            {{"imageURLs", res["imgs"]}, {"fisrtImgUrl", res["fisrtImgUrl"]}});
                    }
                    if (finish) finish(out);
                    // The request refers to the files by path, so they stay until the answer is
                    // in, good or bad.
                    removeFiles(temporary);
                });
        });
    });
}

}  // namespace kv
