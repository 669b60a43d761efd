// Sizes of server pictures for the detail and comment answers: one image
// store query per picture, all asked at once, joined in path order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/SizeImageModel.h"

namespace kv::items {

// The fixed size of a picture whose size is not known.
inline constexpr const char* kDefaultPictureWidth = "544";
inline constexpr const char* kDefaultPictureHeight = "400";

struct SizedPictures {
    std::vector<std::shared_ptr<SizeImageModel>> pictures;  // in the order of the addresses
    bool anyFailed = false;
};

// Asks the size of each address; `done` runs once on the main queue after
// the last answer (at once, before this returns, for no addresses). A
// picture whose query failed gets 544 x 400. Each record is from the net
// with imageUrl and OriginImageUrl the address.
void sizePictures(std::vector<std::string> addresses, std::function<void(SizedPictures)> done);

// A record of the fixed size, no query.
std::shared_ptr<SizeImageModel> fixedSizePicture(const std::string& imageUrl, const std::string& originUrl);

}  // namespace kv::items
