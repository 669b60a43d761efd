/*
 * Turns image bytes into pictures and keeps them in two stores that work apart from each other: a
 * memory list with a cost limit, and files in one directory. The memory methods share entries_,
 * index_ and cost_ under mutex_, and these must change together: an entry in the list has one
 * iterator in index_ and its cost counted once in cost_. The disk methods use just the constant
 * directory_, so they take no lock.
 */
#include "net/ImageCache.h"

#include "foundation/Crypto.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "media/ImageError.h"

namespace kv {

std::shared_ptr<const LoadedImage> makeDecodedLoadedImage(DecodedImage picture) {
    return std::make_shared<const DecodedLoadedImage>(std::move(picture));
}

Result<std::shared_ptr<const LoadedImage>> decodeLoadedImage(std::span<const std::uint8_t> data,
                                                             const ImageMaker& maker) {
    if (data.empty()) return imageError(ImageErrorCode::CorruptData, "no image data");
    Result<DecodedImage> decoded = decodeImage(data);
    if (!decoded) return decoded.error();
    std::shared_ptr<const LoadedImage> image =
        maker ? maker(std::move(*decoded)) : makeDecodedLoadedImage(std::move(*decoded));
    // A maker may give back null; making that an error means a successful result always holds a
    // picture.
    if (!image) return imageError(ImageErrorCode::CorruptData, "the picture could not be made");
    return image;
}

ImageCache::ImageCache(std::string directory, std::size_t memoryLimit)
    : directory_(std::move(directory)), memoryLimit_(memoryLimit) {}

std::string ImageCache::defaultDirectory() {
    return AppHome::caches() + "/ImageCache";
}

std::shared_ptr<const LoadedImage> ImageCache::memoryImage(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end()) return nullptr;
    // splice relinks the node without copying it, so the iterator in index_ stays valid while the
    // entry moves to the front.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->image;
}

void ImageCache::storeInMemory(const std::string& url, std::shared_ptr<const LoadedImage> image) {
    if (!image) return;
    const std::size_t cost = image->cost();
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(url); it != index_.end()) {
        cost_ -= it->second->cost;
        entries_.erase(it->second);
        index_.erase(it);
    }
    // A picture beyond the whole limit is handed out but not kept.
    if (cost > memoryLimit_) return;
    entries_.push_front(Entry{url, std::move(image), cost});
    index_[url] = entries_.begin();
    cost_ += cost;
    // With a limit of 100, an old entry of 60 and a new one of 50 make 110, so the old one goes
    // and 50 remain. The new entry sits at the front and fits by itself, so it is not evicted
    // here.
    evictLocked();
}

// The caller holds mutex_, which is not recursive, so this must not lock it again.
void ImageCache::evictLocked() {
    while (cost_ > memoryLimit_ && !entries_.empty()) {
        cost_ -= entries_.back().cost;
        // The index goes first because its key is read from the list node that pop_back destroys.
        index_.erase(entries_.back().url);
        entries_.pop_back();
    }
}

void ImageCache::removeFromMemory(const std::string& url) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end()) return;
    cost_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
}

void ImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    cost_ = 0;
}

std::size_t ImageCache::memoryCost() const {
    std::lock_guard lock(mutex_);
    return cost_;
}

std::size_t ImageCache::memoryCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::string ImageCache::diskPath(const std::string& url) const {
    return directory_ + "/" + md5Hex(url);
}

bool ImageCache::isOnDisk(const std::string& url) const {
    return FileManager::exists(diskPath(url));
}

Result<Bytes> ImageCache::diskData(const std::string& url) const {
    return FileManager::readBytes(diskPath(url));
}

Status ImageCache::storeOnDisk(const std::string& url, std::span<const std::uint8_t> data) const {
    // clearDisk removes the directory itself, so the check is made again at each write.
    if (!FileManager::isDirectory(directory_)) {
        if (Status made = FileManager::createDirectory(directory_, true); !made) return made;
    }
    return FileManager::writeAtomically(diskPath(url), Bytes(data.begin(), data.end()));
}

void ImageCache::removeFromDisk(const std::string& url) const {
    if (isOnDisk(url)) FileManager::removeItem(diskPath(url));
}

void ImageCache::clearDisk() const {
    if (FileManager::exists(directory_)) FileManager::removeItem(directory_);
}

}  // namespace kv
