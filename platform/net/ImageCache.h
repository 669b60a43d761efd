// The image loader's caches: decoded pictures in memory, dropped least
// recently used first beyond a byte limit, and the downloaded bytes on disk
// (one file per address, named by its MD5) under Library/Caches.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "media/ImageCodec.h"

namespace kv {

// A picture as the loader keeps and hands it out. The plain form holds the
// decoded bitmap; the layer above may keep its own form (the UI's image) by
// giving the loader an ImageMaker.
class LoadedImage {
  public:
    virtual ~LoadedImage() = default;
    // Bytes of memory held, for the memory cache's limit.
    virtual std::size_t cost() const = 0;
};

class DecodedLoadedImage final : public LoadedImage {
  public:
    explicit DecodedLoadedImage(DecodedImage picture) : picture_(std::move(picture)) {}
    const DecodedImage& picture() const { return picture_; }
    std::size_t cost() const override {
        return static_cast<std::size_t>(picture_.bitmap.stride()) * picture_.bitmap.height();
    }

  private:
    DecodedImage picture_;
};

// Turns a decoded picture into the loader's product. Runs off the main thread.
using ImageMaker = std::function<std::shared_ptr<const LoadedImage>(DecodedImage picture)>;
std::shared_ptr<const LoadedImage> makeDecodedLoadedImage(DecodedImage picture);

// Decodes image bytes with the maker; an error for anything but a whole JPEG or PNG.
Result<std::shared_ptr<const LoadedImage>> decodeLoadedImage(std::span<const std::uint8_t> data,
                                                             const ImageMaker& maker);

class ImageCache {
  public:
    static constexpr std::size_t kDefaultMemoryLimit = 64u << 20;

    // `directory` is made when first written to.
    explicit ImageCache(std::string directory, std::size_t memoryLimit = kDefaultMemoryLimit);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The default folder: Library/Caches/ImageCache of the app home in force.
    static std::string defaultDirectory();
    const std::string& directory() const { return directory_; }

    // Memory. Any thread.
    std::shared_ptr<const LoadedImage> memoryImage(const std::string& url);
    void storeInMemory(const std::string& url, std::shared_ptr<const LoadedImage> image);
    void removeFromMemory(const std::string& url);
    void clearMemory();
    std::size_t memoryCost() const;
    std::size_t memoryCount() const;

    // Disk. Any thread; writes are atomic, so a reader never sees half a file.
    std::string diskPath(const std::string& url) const;
    bool isOnDisk(const std::string& url) const;
    Result<Bytes> diskData(const std::string& url) const;
    Status storeOnDisk(const std::string& url, std::span<const std::uint8_t> data) const;
    void removeFromDisk(const std::string& url) const;
    void clearDisk() const;

  private:
    struct Entry {
        std::string url;
        std::shared_ptr<const LoadedImage> image;
        std::size_t cost = 0;
    };
    void evictLocked();

    const std::string directory_;
    const std::size_t memoryLimit_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t cost_ = 0;
};

}  // namespace kv
