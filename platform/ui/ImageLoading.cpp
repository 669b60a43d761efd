#include "ui/ImageLoading.h"

#include <map>
#include <utility>

#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

// The loader's product here: the image itself, so that every view showing a
// picture shares one bitmap.
class LoadedViewImage final : public LoadedImage {
  public:
    explicit LoadedViewImage(ImagePtr image) : image_(std::move(image)) {}
    const ImagePtr& image() const { return image_; }
    std::size_t cost() const override {
        return image_ ? static_cast<std::size_t>(image_->bitmap().stride()) * image_->bitmap().height() : 0;
    }

  private:
    ImagePtr image_;
};

// Which slot of which view a load is for: an image view's image, or a
// button's image or background image in one state.
enum class Slot : unsigned { ViewImage = 0, ButtonImage = 1u << 8, ButtonBackground = 2u << 8 };
using SlotKey = std::pair<const View*, unsigned>;

struct Pending {
    std::weak_ptr<View> view;
    std::string url;
    std::shared_ptr<ImageLoad> load;
};

// The shared loader and what each view waits for; reset with the other
// shared instances.
struct ViewLoading {
    std::shared_ptr<ImageLoader> loader;
    std::map<SlotKey, Pending> pending;
    std::map<const View*, std::pair<std::weak_ptr<View>, std::string>> urls;
};

std::shared_ptr<ViewLoading> viewLoading() {
    return SharedInstance<ViewLoading>::get([] {
        auto state = std::make_shared<ViewLoading>();
        ImageLoader::Configuration configuration;
        configuration.maker = [](DecodedImage picture) -> std::shared_ptr<const LoadedImage> {
            ImagePtr image = Image::fromBitmap(std::move(picture.bitmap), 1, picture.orientation);
            if (!image) return nullptr;
            return std::make_shared<const LoadedViewImage>(std::move(image));
        };
        // Pictures on screen stay alive through their views; the memory
        // cache only spares a disk read for the ones shown again soon, so a
        // few screens' worth is enough. Left at the loader's 64 MiB it kept
        // every photo of a long visit decoded (17 MB at the top of the share
        // screens), the largest part of the app's peak memory.
        configuration.memoryLimit = 8u << 20;
        state->loader = ImageLoader::create(std::move(configuration));
        return state;
    });
}

using Apply = std::function<void(View&, const ImagePtr&)>;

void load(const std::shared_ptr<View>& view, unsigned slot, const std::string& url, ImagePtr placeholder,
          ImageLoadOptions options, ImageLoader::Progress progress, ImageLoadCompletion completion,
          Apply apply) {
    const auto state = viewLoading();
    const SlotKey key{view.get(), slot};
    if (auto it = state->pending.find(key); it != state->pending.end()) {
        const std::shared_ptr<ImageLoad> previous = std::move(it->second.load);
        state->pending.erase(it);
        if (previous) previous->cancel();
    }
    // Shown at once: the picture when memory has it (no flash of the
    // placeholder in a reused cell), else the placeholder.
    const ImagePtr cached = url.empty() ? nullptr : imageFromLoaded(state->loader->cachedImage(url));
    apply(*view, cached ? cached : placeholder);

    auto done = [weakState = std::weak_ptr<ViewLoading>(state), key, completion = std::move(completion),
                 apply](const std::shared_ptr<ImageLoad>& load,
                        const std::shared_ptr<const LoadedImage>& loaded, const std::optional<Error>& error,
                        ImageCacheType type, bool finished) {
        const ImagePtr image = imageFromLoaded(loaded);
        if (auto state = weakState.lock()) {
            auto it = state->pending.find(key);
            // Only the view's current load may set its picture: a late answer
            // for an address the view no longer shows is dropped here.
            if (it != state->pending.end() && it->second.load == load) {
                auto view = it->second.view.lock();
                if (view && image) apply(*view, image);
                if (finished) state->pending.erase(it);
            }
        }
        if (completion) completion(image, error, type, finished);
    };
    // The handle is known only after loadImage returns; the loader never
    // calls back before that.
    auto handle = std::make_shared<std::weak_ptr<ImageLoad>>();
    std::shared_ptr<ImageLoad> current = state->loader->loadImage(
        url, options, std::move(progress),
        [handle, done](std::shared_ptr<const LoadedImage> loaded, const std::optional<Error>& error,
                       ImageCacheType type,
                       bool finished) { done(handle->lock(), loaded, error, type, finished); });
    *handle = current;
    state->pending[key] = Pending{view, url, current};
}

unsigned buttonSlot(Slot kind, ControlState state) {
    return static_cast<unsigned>(kind) | static_cast<unsigned>(state);
}

}  // namespace

std::shared_ptr<ImageLoader> sharedImageViewLoader() {
    return viewLoading()->loader;
}

ImagePtr imageFromLoaded(const std::shared_ptr<const LoadedImage>& loaded) {
    if (auto view = std::dynamic_pointer_cast<const LoadedViewImage>(loaded)) return view->image();
    if (auto decoded = std::dynamic_pointer_cast<const DecodedLoadedImage>(loaded)) {
        return Image::fromBitmap(decoded->picture().bitmap, 1, decoded->picture().orientation);
    }
    return nullptr;
}

void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url, ImagePtr placeholder,
                     ImageLoadOptions options, ImageLoader::Progress progress,
                     ImageLoadCompletion completion) {
    if (!view) return;
    auto& urls = viewLoading()->urls;
    // Views that went away leave their entry; sweep now and then.
    if (urls.size() >= 64)
        std::erase_if(urls, [](const auto& entry) { return entry.second.first.expired(); });
    urls[view.get()] = {view, url};
    load(view, static_cast<unsigned>(Slot::ViewImage), url, std::move(placeholder), options,
         std::move(progress), std::move(completion),
         [](View& v, const ImagePtr& image) { static_cast<ImageView&>(v).setImage(image); });
}

void setImageWithURL(const std::shared_ptr<Button>& button, const std::string& url, ControlState state,
                     ImagePtr placeholder, ImageLoadOptions options, ImageLoadCompletion completion) {
    if (!button) return;
    load(button, buttonSlot(Slot::ButtonImage, state), url, std::move(placeholder), options, {},
         std::move(completion),
         [state](View& v, const ImagePtr& image) { static_cast<Button&>(v).setImage(image, state); });
}

void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                               ControlState state, ImagePtr placeholder, ImageLoadOptions options,
                               ImageLoadCompletion completion) {
    if (!button) return;
    load(button, buttonSlot(Slot::ButtonBackground, state), url, std::move(placeholder), options, {},
         std::move(completion), [state](View& v, const ImagePtr& image) {
             static_cast<Button&>(v).setBackgroundImage(image, state);
         });
}

void cancelCurrentImageLoad(const View& view) {
    const auto state = viewLoading();
    std::vector<std::shared_ptr<ImageLoad>> loads;
    for (auto it = state->pending.begin(); it != state->pending.end();) {
        if (it->first.first != &view) {
            ++it;
            continue;
        }
        loads.push_back(std::move(it->second.load));
        it = state->pending.erase(it);
    }
    for (const auto& load : loads) {
        if (load) load->cancel();
    }
}

std::optional<std::string> currentImageURL(const View& view) {
    const auto state = viewLoading();
    auto it = state->urls.find(&view);
    if (it == state->urls.end() || it->second.first.expired()) return std::nullopt;
    return it->second.second;
}

std::shared_ptr<ImageLoad> downloadImageWithURL(const std::string& url, ImageLoadOptions options,
                                                ImageLoader::Progress progress,
                                                ImageLoadCompletion completion) {
    return sharedImageViewLoader()->loadImage(
        url, options, std::move(progress),
        [completion = std::move(completion)](std::shared_ptr<const LoadedImage> loaded,
                                             const std::optional<Error>& error, ImageCacheType type,
                                             bool finished) {
            if (completion) completion(imageFromLoaded(loaded), error, type, finished);
        });
}

}  // namespace kv
