/*
 * Keeps one pasteboard for the process, where each setter clears the other kind and counts as a
 * write, even for null.
 */
#include "ui/Pasteboard.h"

#include "foundation/Singleton.h"

namespace kv {

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    return SharedInstance<Pasteboard>::get();
}

void Pasteboard::setString(std::string text) {
    string_ = std::move(text);
    image_.reset();
    ++changeCount_;
}

void Pasteboard::setImage(ImagePtr image) {
    image_ = std::move(image);
    string_.reset();
    ++changeCount_;
}

}  // namespace kv
