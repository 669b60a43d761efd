// A comment or bask photo with its pixel size: either on the server (its
// displayed and full-size addresses) or a local photo not yet uploaded.
#pragma once

#include <string>

#include "Foundation/Record.h"
#include "ui/Image.h"

namespace kv {

class SizeImageModel : public Record {
  public:
    std::string imageHeight;
    std::string imageWidth;
    std::string imageUrl;        // the displayed image
    std::string OriginImageUrl;  // the full-size image
    ImagePtr localImage;         // a photo not yet uploaded
    bool isFromNet = false;      // whether the photo is on the server
};

}  // namespace kv
