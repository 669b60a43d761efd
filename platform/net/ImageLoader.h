// Asynchronous loading of pictures by address: memory cache, then disk cache,
// then one download per address however many ask for it. Decoding and disk
// work run off the main thread; callbacks run on the main queue. A download
// that fails or does not decode leaves nothing in either cache.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "foundation/Error.h"
#include "net/HttpClient.h"
#include "net/ImageCache.h"

namespace kv {

// Errors of the loader itself; decoding errors keep the media layer's domain,
// transport errors kURLErrorDomain (a cancelled load gets kURLErrorCancelled).
inline constexpr const char* kImageLoaderErrorDomain = "KVImageLoaderErrorDomain";
enum class ImageLoaderErrorCode : long {
    BadAddress = 1,    // not an absolute http(s) or file address
    FailedBefore = 2,  // the address failed before and RetryFailed was not given
};

enum class ImageLoadOptions : unsigned {
    None = 0,
    // Try an address again even though it failed before (by default a failed
    // address is not asked for again in this process).
    RetryFailed = 1u << 0,
    // Download even when cached: the cached picture comes first (not finished),
    // then the downloaded one.
    RefreshCached = 1u << 1,
};
inline ImageLoadOptions operator|(ImageLoadOptions a, ImageLoadOptions b) {
    return static_cast<ImageLoadOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool hasOption(ImageLoadOptions set, ImageLoadOptions o) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(o)) != 0;
}

enum class ImageCacheType { None, Disk, Memory };

class ImageLoader;

// One request for a picture; cancel it when its view shows another address.
class ImageLoad : public std::enable_shared_from_this<ImageLoad> {
  public:
    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // The completion still runs once, with the cancel error. Main thread.
    void cancel();

  private:
    friend class ImageLoader;
    struct Callbacks;
    ImageLoad(std::string url, ImageLoadOptions options);

    std::string url_;
    ImageLoadOptions options_;
    bool done_ = false;
    std::shared_ptr<Callbacks> callbacks_;
    std::weak_ptr<ImageLoader> loader_;
};

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
  public:
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // `finished` is false only for the cached picture a refresh shows first;
    // the final call (finished true) comes exactly once per load.
    using Completion =
        std::function<void(std::shared_ptr<const LoadedImage> image, const std::optional<Error>& error,
                           ImageCacheType cacheType, bool finished)>;

    struct Configuration {
        std::string cacheDirectory;  // empty: ImageCache::defaultDirectory()
        std::size_t memoryLimit = ImageCache::kDefaultMemoryLimit;
        ImageMaker maker;  // empty: the plain decoded picture
        double timeoutInterval = 15;
    };

    static std::shared_ptr<ImageLoader> create(Configuration configuration);
    // The process's loader of plain decoded pictures.
    static std::shared_ptr<ImageLoader> shared();
    ~ImageLoader();

    // Loads the picture at an address. Main thread; the completion never runs
    // before this returns. `progress` may be empty.
    std::shared_ptr<ImageLoad> loadImage(const std::string& url, ImageLoadOptions options, Progress progress,
                                         Completion completion);

    ImageCache& cache() { return *cache_; }
    // The picture in memory for an address, without any loading (for a view
    // that should show it at once).
    std::shared_ptr<const LoadedImage> cachedImage(const std::string& url) {
        return cache_->memoryImage(url);
    }
    bool hasFailed(const std::string& url) const { return failed_.count(url) != 0; }
    std::size_t downloadCount() const { return downloads_.size(); }
    // Loads that wait for the address's download (none while they still look on disk).
    std::size_t waiterCount(const std::string& url) const;

  private:
    friend class ImageLoad;
    struct Download;
    class DownloadOperation;
    explicit ImageLoader(Configuration configuration);

    void lookOnDisk(const std::shared_ptr<ImageLoad>& load);
    void download(const std::shared_ptr<ImageLoad>& load);
    void downloadEnded(const std::shared_ptr<Download>& download);
    void cancel(const std::shared_ptr<ImageLoad>& load);
    static void finish(const std::shared_ptr<ImageLoad>& load, std::shared_ptr<const LoadedImage> image,
                       std::optional<Error> error, ImageCacheType type);
    // Shows the cached picture of a refresh before the download ends.
    static void deliverCached(const std::shared_ptr<ImageLoad>& load,
                              std::shared_ptr<const LoadedImage> image, ImageCacheType type);

    Configuration configuration_;
    std::shared_ptr<ImageCache> cache_;  // shared with downloads that outlive a reset
    HttpClient client_;
    std::map<std::string, std::shared_ptr<Download>> downloads_;
    std::set<std::string> failed_;
};

}  // namespace kv
