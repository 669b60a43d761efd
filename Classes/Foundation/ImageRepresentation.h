// Photos waiting for upload: a copy of the compressed photo and a 90 x 90
// thumbnail in Documents/ItemImages, named by MD5; made, loaded and deleted here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "ui/Image.h"

namespace kv {

class ImageRepresentation {
  public:
    // Texts of a failed save ("errorMessage").
    static constexpr const char* kNameTakenMessage = "图片文件超过限制大小，请裁剪图片后上传";
    static constexpr const char* kThumbnailFailedMessage = "压缩小图出错";
    static constexpr double kThumbnailSide = 90;

    // Copies the photo file into the store under a new item name and writes
    // its thumbnail. A dictionary with "successFlag" YES, "imagePath",
    // "thumbnailPath" and "fileName"; or "successFlag" NO with "errorMessage";
    // nil when the file cannot be copied (missing source, full disk).
    static Value saveForItemWithImagePath(const std::string& path);
    // The same under an upload-style name ("QN" + 32 hex digits + ".png").
    static Value saveNewForItemWithImagePath(const std::string& path);

    // New names: MD5 of the time and a random number 0-999, ".png" whatever
    // the content; the upload-style one takes the date only and "QN" before.
    static std::string getFileName();
    static std::string getQNFileName();
    // The store directory, made when missing.
    static std::string getFilePath();
    // "<photo path>_thumbnail.png".
    static std::string thumbnailPathForImagePath(std::string_view path);

    // The photo decoded from the file; nullptr when missing or undecodable.
    static ImagePtr imageWithPath(const std::string& path);
    // 32 lower-case hex digits of the UTF-8 bytes; nothing for empty text.
    static std::optional<std::string> md5(std::string_view text);
    // Removes the photo and its thumbnail; YES only when both were there and went.
    static bool deleteImageWithPath(const std::string& path);

  private:
    static Value save(const std::string& path, bool uploadStyleName);
};

}  // namespace kv
