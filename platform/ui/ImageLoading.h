// Pictures by address for image views and buttons, through the image loader:
// the placeholder at once (or the picture, when memory has it), then the
// loaded picture, unless the view was given another address meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "net/ImageLoader.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace kv {

// image is nullptr on failure; finished is false only for the cached picture
// a refresh shows first. Runs on the main queue, exactly once with finished.
using ImageLoadCompletion = std::function<void(ImagePtr image, const std::optional<Error>& error,
                                               ImageCacheType cacheType, bool finished)>;

// The loader whose caches keep images of this layer (shared by the process;
// its disk cache is the one under Library/Caches).
std::shared_ptr<ImageLoader> sharedImageViewLoader();
// The image a load handed out.
ImagePtr imageFromLoaded(const std::shared_ptr<const LoadedImage>& loaded);

// Image views. An empty address shows the placeholder and fails the load.
void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                     ImagePtr placeholder = nullptr, ImageLoadOptions options = ImageLoadOptions::None,
                     ImageLoader::Progress progress = {}, ImageLoadCompletion completion = {});

// Button images and background images, per state.
void setImageWithURL(const std::shared_ptr<Button>& button, const std::string& url, ControlState state,
                     ImagePtr placeholder = nullptr, ImageLoadOptions options = ImageLoadOptions::None,
                     ImageLoadCompletion completion = {});
void setBackgroundImageWithURL(const std::shared_ptr<Button>& button, const std::string& url,
                               ControlState state, ImagePtr placeholder = nullptr,
                               ImageLoadOptions options = ImageLoadOptions::None,
                               ImageLoadCompletion completion = {});

// Stops what a view waits for (its completion gets the cancel error).
void cancelCurrentImageLoad(const View& view);
// The address a view was last given (image views), nothing when none.
std::optional<std::string> currentImageURL(const View& view);

// A picture by address, through the same caches, without a view.
std::shared_ptr<ImageLoad> downloadImageWithURL(const std::string& url, ImageLoadOptions options,
                                                ImageLoader::Progress progress,
                                                ImageLoadCompletion completion);

}  // namespace kv
