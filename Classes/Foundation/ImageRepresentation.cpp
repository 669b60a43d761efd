#include "Foundation/ImageRepresentation.h"

#include <cstdint>

#include "Foundation/ImageTransforms.h"
#include "foundation/Clock.h"
#include "foundation/Crypto.h"
#include "foundation/DateFormatter.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"
#include "media/ImageCodec.h"

namespace kv {

namespace {

constexpr const char* kStoreDirectory = "ItemImages";
constexpr double kThumbnailQuality = 0.5;
// Names drawn from 1000 random numbers per moment (per day for the upload
// style) can be taken already; a taken one is drawn again, from a wider range
// after a few tries so that a day with many photos still finds a free name.
constexpr int kNameDraws = 64;
constexpr int kNarrowDraws = 8;

std::string nameFor(bool uploadStyle, std::uint32_t random) {
    const std::string moment =
        DateFormatter(uploadStyle ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss.SSS").string(now());
    const std::string digest = md5Hex(moment + kv::format("%u", random));
    return kv::format(uploadStyle ? "QN%@.png" : "%@.png", digest);
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

Value failure(const char* message) {
    return Value::dictionary({{"successFlag", false}, {"errorMessage", message}});
}

// The 90 x 90 thumbnail of a photo file as JPEG. The JPEG decoder is asked for
// no more than the thumbnail needs, so a big photo decodes at 1/8 size.
Result<Bytes> thumbnailData(const std::string& photoPath) {
    Result<Bytes> bytes = FileManager::readBytes(photoPath);
    if (!bytes) return bytes.error();
    const int side = static_cast<int>(ImageRepresentation::kThumbnailSide);
    Result<DecodedImage> decoded = decodeImage(*bytes, DecodeOptions{side, side});
    if (!decoded) return decoded.error();
    const ImagePtr photo = Image::fromBitmap(std::move(decoded->bitmap), 1, decoded->orientation);
    const ImagePtr thumbnail =
        scaleToSize(photo, {ImageRepresentation::kThumbnailSide, ImageRepresentation::kThumbnailSide});
    if (!thumbnail) return Error(kFoundationErrorDomain, 0, "cannot scale the photo");
    return uprightJPEGData(*thumbnail, kThumbnailQuality);
}

}  // namespace

Value ImageRepresentation::saveForItemWithImagePath(const std::string& path) {
    return save(path, false);
}

Value ImageRepresentation::saveNewForItemWithImagePath(const std::string& path) {
    return save(path, true);
}

Value ImageRepresentation::save(const std::string& path, bool uploadStyleName) {
    const std::string directory = getFilePath();
    std::string name = uploadStyleName ? getQNFileName() : getFileName();
    for (int draw = 1; FileManager::exists(joined(directory, name)) && draw < kNameDraws; ++draw) {
        name = nameFor(uploadStyleName, draw < kNarrowDraws ? randomUniform(1000) : randomUInt32());
    }
    const std::string target = joined(directory, name);
    if (FileManager::exists(target)) return failure(kNameTakenMessage);
    if (!FileManager::copyItem(path, target)) return Value();

    const std::string thumbnailPath = thumbnailPathForImagePath(target);
    Result<Bytes> thumbnail = thumbnailData(target);
    bool written = thumbnail && (FileManager::writeAtomically(thumbnailPath, *thumbnail).ok() ||
                                 FileManager::writeAtomically(thumbnailPath, *thumbnail).ok());
    if (!written) {
        // A photo without its thumbnail is of no use to the caller; do not leave it behind.
        FileManager::removeItem(target);
        return failure(kThumbnailFailedMessage);
    }
    return Value::dictionary(
        {{"successFlag", true}, {"imagePath", target}, {"thumbnailPath", thumbnailPath}, {"fileName", name}});
}

std::string ImageRepresentation::getFileName() {
    return nameFor(false, randomUniform(1000));
}

std::string ImageRepresentation::getQNFileName() {
    return nameFor(true, randomUniform(1000));
}

std::string ImageRepresentation::getFilePath() {
    const std::string directory = joined(AppHome::documents(), kStoreDirectory);
    if (!FileManager::isDirectory(directory)) FileManager::createDirectory(directory, true);
    return directory;
}

std::string ImageRepresentation::thumbnailPathForImagePath(std::string_view path) {
    return kv::format("%@_thumbnail.png", path);
}

ImagePtr ImageRepresentation::imageWithPath(const std::string& path) {
    Result<Bytes> bytes = FileManager::readBytes(path);
    if (!bytes) return nullptr;
    return Image::fromData(*bytes);
}

std::optional<std::string> ImageRepresentation::md5(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return md5Hex(text);
}

bool ImageRepresentation::deleteImageWithPath(const std::string& path) {
    const bool photoRemoved = FileManager::exists(path) && FileManager::removeItem(path).ok();
    const std::string thumbnail = thumbnailPathForImagePath(path);
    if (!FileManager::exists(thumbnail)) return false;
    return FileManager::removeItem(thumbnail).ok() && photoRemoved;
}

}  // namespace kv
