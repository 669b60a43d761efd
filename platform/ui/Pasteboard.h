// The general pasteboard of this process: a text and/or an image, with a
// change count that goes up with every write. Main thread only; the test
// fixture resets it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/Image.h"

namespace kv {

class Pasteboard {
  public:
    static std::shared_ptr<Pasteboard> generalPasteboard();

    // Setting one kind replaces what was there (the platform's setters do).
    const std::optional<std::string>& string() const { return string_; }
    void setString(std::string text);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    long changeCount() const { return changeCount_; }

  private:
    std::optional<std::string> string_;
    ImagePtr image_;
    long changeCount_ = 0;
};

}  // namespace kv
