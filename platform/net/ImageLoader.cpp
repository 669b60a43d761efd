/*
 * Loads pictures by address, trying the memory cache, then the disk on a background queue, then a
 * download shared by the loads that wait for the same address. A load ends through finish, which
 * reports at most once; a refresh may first hand out the cached picture through deliverCached. The
 * done_ flags, downloads_ and failed_ are used without a lock, so the disk lookup returns to the
 * main queue before it touches them. Downloaded pictures enter the memory cache in downloadEnded,
 * while their bytes are written to disk earlier, by the operation itself.
 */
#include "net/ImageLoader.h"

#include <vector>

#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Singleton.h"
#include "net/HttpOperation.h"

namespace kv {

struct ImageLoad::Callbacks {
    ImageLoader::Progress progress;
    ImageLoader::Completion completion;
    // A refresh keeps what the cache had, for the case that the download fails.
    std::shared_ptr<const LoadedImage> cached;
    ImageCacheType cachedType = ImageCacheType::None;
};

ImageLoad::ImageLoad(std::string url, ImageLoadOptions options) : url_(std::move(url)), options_(options) {}

void ImageLoad::cancel() {
    if (done_) return;
    // The load holds its loader weakly. With the loader gone there is no shared download to look
    // after, so finish alone is enough and the completion still hears of the cancel.
    if (auto loader = loader_.lock()) {
        loader->cancel(shared_from_this());
    } else {
        ImageLoader::finish(shared_from_this(), nullptr,
                            Error(kURLErrorDomain, kURLErrorCancelled, "cancelled"), ImageCacheType::None);
    }
}

// One transfer for an address, shared by every load waiting for it.
struct ImageLoader::Download {
    std::string url;
    std::shared_ptr<DownloadOperation> operation;
    // A cancelled load stays in this list while others keep the download going, so done_ tells
    // which waiters still want the picture.
    std::vector<std::shared_ptr<ImageLoad>> waiters;
};

// Decodes the answer off the main thread and writes it to the disk cache only
// when it is a whole picture, so a truncated or hostile file is never kept.
class ImageLoader::DownloadOperation final : public HttpOperation {
  public:
    DownloadOperation(HttpRequest request, ImageMaker maker, std::shared_ptr<ImageCache> cache,
                      std::string url)
        : HttpOperation(std::move(request)),
          maker_(std::move(maker)),
          cache_(std::move(cache)),
          url_(std::move(url)) {}

    const std::shared_ptr<const LoadedImage>& image() const { return image_; }
    const std::optional<Error>& error() const { return error_; }

  protected:
    // Leaves either image_ or error_ set, never both; downloadEnded picks its path by whether
    // image_ is there.
    void processResponse() override {
        if (httpError()) {
            error_ = httpError();
            return;
        }
        const std::string& body = responseString();
        // A view of the body, not a copy: decoding and the disk write both read the string's own
        // bytes, so what lands on disk is the file as received, not the decoded picture.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()),
                                                  body.size());
        Result<std::shared_ptr<const LoadedImage>> decoded = decodeLoadedImage(bytes, maker_);
        if (!decoded) {
            error_ = decoded.error();
            return;
        }
        image_ = std::move(*decoded);
        cache_->storeOnDisk(url_, bytes);  // a failed write only costs a later download
    }

  private:
    ImageMaker maker_;
    std::shared_ptr<ImageCache> cache_;
    std::string url_;
    std::shared_ptr<const LoadedImage> image_;
    std::optional<Error> error_;
};

namespace {

Error loaderError(ImageLoaderErrorCode code, std::string message) {
    return Error(kImageLoaderErrorDomain, static_cast<long>(code), std::move(message));
}

// Failures that say nothing about the address itself are tried again next time.
bool isPassingFailure(const Error& error) {
    // Errors of another domain count as lasting: downloadEnded puts the address in failed_, and
    // later loads without RetryFailed are turned away.
    if (error.domain != kURLErrorDomain) return false;
    switch (error.code) {
        case kURLErrorCancelled:
        case kURLErrorTimedOut:
        case kURLErrorCannotFindHost:
        case kURLErrorCannotConnectToHost:
        case kURLErrorNetworkConnectionLost:
        case kURLErrorUnknown:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The loader must be owned by a shared_ptr, because loadImage, lookOnDisk and download rely on
// weak_from_this().
std::shared_ptr<ImageLoader> ImageLoader::create(Configuration configuration) {
    return std::shared_ptr<ImageLoader>(new ImageLoader(std::move(configuration)));
}

std::shared_ptr<ImageLoader> ImageLoader::shared() {
    return SharedInstance<ImageLoader>::get([] { return create({}); });
}

// cache_ is built from configuration_, not from the moved-from parameter, so configuration_ has to
// be declared before it in the class.
ImageLoader::ImageLoader(Configuration configuration)
    : configuration_(std::move(configuration)),
      cache_(std::make_shared<ImageCache>(configuration_.cacheDirectory.empty()
                                              ? ImageCache::defaultDirectory()
                                              : configuration_.cacheDirectory,
                                          configuration_.memoryLimit)),
      client_(*Url::parse("http://127.0.0.1/")) {
    client_.setTimeoutInterval(configuration_.timeoutInterval);
}

ImageLoader::~ImageLoader() = default;

std::shared_ptr<ImageLoad> ImageLoader::loadImage(const std::string& url, ImageLoadOptions options,
                                                  Progress progress, Completion completion) {
    std::shared_ptr<ImageLoad> load(new ImageLoad(url, options));
    load->callbacks_ = std::make_shared<ImageLoad::Callbacks>();
    load->callbacks_->progress = std::move(progress);
    load->callbacks_->completion = std::move(completion);
    load->loader_ = weak_from_this();

    // Only web addresses: an address from the service must not reach local files.
    const std::optional<Url> parsed = Url::parse(url);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https") || parsed->host().empty()) {
        finish(load, nullptr, loaderError(ImageLoaderErrorCode::BadAddress, "not a picture address: " + url),
               ImageCacheType::None);
        return load;
    }
    // This comes before either cache is asked. A later download that succeeds, for instance one
    // started with RetryFailed, takes the address out of failed_ again.
    if (!hasOption(options, ImageLoadOptions::RetryFailed) && hasFailed(url)) {
        finish(load, nullptr,
               loaderError(ImageLoaderErrorCode::FailedBefore, "the picture failed to load before"),
               ImageCacheType::None);
        return load;
    }
    if (auto image = cache_->memoryImage(url)) {
        if (!hasOption(options, ImageLoadOptions::RefreshCached)) {
            finish(load, std::move(image), std::nullopt, ImageCacheType::Memory);
            return load;
        }
        // A refresh hands out the cached picture as a first, unfinished answer and goes to the
        // network all the same; the load stays open until the download ends.
        deliverCached(load, image, ImageCacheType::Memory);
        download(load);
        return load;
    }
    lookOnDisk(load);
    return load;
}

void ImageLoader::lookOnDisk(const std::shared_ptr<ImageLoad>& load) {
    const std::string path = cache_->diskPath(load->url_);
    // The path and the maker are copied into the block so that the background work needs nothing
    // from the loader, which may go away meanwhile.
    dispatch::global([weak = weak_from_this(), load, path, maker = configuration_.maker] {
        std::shared_ptr<const LoadedImage> image;
        // A file that is missing or can't be read leaves image null, which leads to a download
        // just as a damaged one does.
        if (Result<Bytes> bytes = FileManager::readBytes(path)) {
            Result<std::shared_ptr<const LoadedImage>> decoded = decodeLoadedImage(*bytes, maker);
            if (decoded) {
                image = std::move(*decoded);
            } else {
                FileManager::removeItem(path);  // damaged on disk: fetch it anew
            }
        }
        dispatch::main([weak, load, image = std::move(image)] {
            auto self = weak.lock();
            // The load may have been cancelled during the disk read, so done_ is checked again
            // before a download is started for it.
            if (!self || load->done_) return;
            if (!image) {
                self->download(load);
                return;
            }
            self->cache_->storeInMemory(load->url_, image);
            if (!hasOption(load->options_, ImageLoadOptions::RefreshCached)) {
                finish(load, image, std::nullopt, ImageCacheType::Disk);
                return;
            }
            deliverCached(load, image, ImageCacheType::Disk);
            self->download(load);
        });
    });
}

void ImageLoader::download(const std::shared_ptr<ImageLoad>& load) {
    // operator[] makes an empty slot for a new address. If two loads ask for the same address, the
    // first fills the slot and starts the transfer, and the second just joins its waiters.
    std::shared_ptr<Download>& slot = downloads_[load->url_];
    if (slot) {
        slot->waiters.push_back(load);
        return;
    }
    auto entry = std::make_shared<Download>();
    entry->url = load->url_;
    entry->waiters.push_back(load);
    HttpRequest request;
    request.method = "GET";
    // Parsed without a check because loadImage has already turned away addresses that don't parse.
    request.url = *Url::parse(load->url_);
    request.timeoutInterval = configuration_.timeoutInterval;
    request.setHeader("Accept", "image/*;q=0.8");
    entry->operation =
        std::make_shared<DownloadOperation>(std::move(request), configuration_.maker, cache_, load->url_);
    // Weak both ways: the download owns its operation, and a cancelled
    // download that was dropped must not be kept alive by its operation.
    entry->operation->setCompletionBlock(
        [weak = weak_from_this(), weakEntry = std::weak_ptr<Download>(entry)] {
            auto self = weak.lock();
            auto download = weakEntry.lock();
            if (self && download) self->downloadEnded(download);
        });
    // The map holds the lasting reference to the download, since the completion block has only a
    // weak one. It is filled before enqueue so that the download can be found when the operation
    // ends.
    slot = entry;
    client_.enqueue(entry->operation);
}

std::size_t ImageLoader::waiterCount(const std::string& url) const {
    const auto it = downloads_.find(url);
    return it == downloads_.end() ? 0 : it->second->waiters.size();
}

void ImageLoader::downloadEnded(const std::shared_ptr<Download>& download) {
    // After a cancel, a newer download may hold the slot for this address, hence the comparison.
    // The slot is emptied before any callback runs, so a refresh started from a progress callback
    // gets its own download and does not grow the waiters list being walked below.
    if (auto it = downloads_.find(download->url); it != downloads_.end() && it->second == download) {
        downloads_.erase(it);
    }
    const DownloadOperation& operation = *download->operation;
    if (const auto& image = operation.image()) {
        cache_->storeInMemory(download->url, image);
        failed_.erase(download->url);
        const auto size = static_cast<std::int64_t>(operation.responseString().size());
        for (const auto& waiter : download->waiters) {
            // finish checks done_ itself, but the progress call before it needs the check too.
            // Progress is reported here once, with the full size on both sides: 40960 bytes give
            // progress(40960, 40960).
            if (waiter->done_) continue;
            if (waiter->callbacks_->progress) waiter->callbacks_->progress(size, size);
            finish(waiter, image, std::nullopt, ImageCacheType::None);
        }
        return;
    }
    // With neither a picture nor an error the failure counts as unknown, which isPassingFailure
    // lets pass, so the address is not marked as failed.
    const Error error = operation.error().value_or(Error(kURLErrorDomain, kURLErrorUnknown, "no picture"));
    if (!isPassingFailure(error)) failed_.insert(download->url);
    // Loads without a cached picture get null and ImageCacheType::None here. Waiters already done
    // are ignored by finish.
    for (const auto& waiter : download->waiters) {
        // A refresh that fails keeps showing what the cache had.
        finish(waiter, waiter->callbacks_->cached, error, waiter->callbacks_->cachedType);
    }
}

void ImageLoader::cancel(const std::shared_ptr<ImageLoad>& load) {
    if (load->done_) return;
    // The load is finished first so that the loop below counts it as done. With two waiters, the
    // first cancel leaves the transfer running for the other, and the second cancel stops it.
    finish(load, nullptr, Error(kURLErrorDomain, kURLErrorCancelled, "cancelled"), ImageCacheType::None);
    auto it = downloads_.find(load->url_);
    // No download may exist yet if the load is still in its disk lookup; done_ then stops it when
    // the lookup returns.
    if (it == downloads_.end()) return;
    // This copy keeps the download alive after the map entry is erased, as its operation is still
    // needed for the cancel.
    const std::shared_ptr<Download> entry = it->second;
    for (const auto& waiter : entry->waiters) {
        if (!waiter->done_) return;  // someone still wants the picture
    }
    // Erased before the operation is cancelled, so a new load of the address starts afresh instead
    // of joining a transfer that is ending.
    downloads_.erase(it);
    entry->operation->cancel();
}

void ImageLoader::finish(const std::shared_ptr<ImageLoad>& load, std::shared_ptr<const LoadedImage> image,
                         std::optional<Error> error, ImageCacheType type) {
    if (load->done_) return;
    // Set at once, not in the posted block, so a second finish or a cached delivery still in the
    // queue does nothing.
    load->done_ = true;
    std::shared_ptr<ImageLoad::Callbacks> callbacks = std::move(load->callbacks_);
    // The move leaves callbacks_ null, and downloadEnded reads it even for waiters that are done,
    // so an empty set takes its place. The load also lets go of whatever the callbacks captured.
    load->callbacks_ = std::make_shared<ImageLoad::Callbacks>();
    dispatch::main([callbacks, image = std::move(image), error = std::move(error), type] {
        if (callbacks->completion) callbacks->completion(image, error, type, true);
    });
}

void ImageLoader::deliverCached(const std::shared_ptr<ImageLoad>& load,
                                std::shared_ptr<const LoadedImage> image, ImageCacheType type) {
    // Kept for downloadEnded, which gives this picture back along with the error if the refresh
    // fails.
    load->callbacks_->cached = image;
    load->callbacks_->cachedType = type;
    dispatch::main([load, image = std::move(image), type] {
        // The load can end between posting and running; the cached picture is then dropped, so it
        // can't arrive after the final answer. The false passed below marks the answer as not
        // final, where finish passes true.
        if (load->done_ || !load->callbacks_->completion) return;
        load->callbacks_->completion(image, std::nullopt, type, false);
    });
}

}  // namespace kv
