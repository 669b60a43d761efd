/*
 * Looks up the sizes of several pictures at once and hands them back as one list in the order
 * asked. The queries share one join record that holds the result slots, the count of open answers
 * and the final block. The answer that brings the count to zero delivers the list.
 */
#include "Items/PictureSizes.h"

#include "Foundation/SystemNetWorkRequest.h"

namespace kv::items {

std::shared_ptr<SizeImageModel> fixedSizePicture(const std::string& imageUrl, const std::string& originUrl) {
    auto picture = std::make_shared<SizeImageModel>();
    picture->isFromNet = true;
    picture->imageUrl = imageUrl;
    picture->OriginImageUrl = originUrl;
    picture->imageWidth = kDefaultPictureWidth;
    picture->imageHeight = kDefaultPictureHeight;
    return picture;
}

void sizePictures(std::vector<std::string> addresses, std::function<void(SizedPictures)> done) {
    if (addresses.empty()) {
        if (done) done({});
        return;
    }
    struct Join {
        SizedPictures result;
        std::size_t remaining = 0;
        std::function<void(SizedPictures)> done;
    };
    auto join = std::make_shared<Join>();
    join->result.pictures.resize(addresses.size());
    // Slots and count are complete before the first query goes out, so an early answer cannot
    // finish the join too soon. The plain counter relies on all answers arriving on one queue.
    join->remaining = addresses.size();
    join->done = std::move(done);
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string address = addresses[i];
        // Answers arrive on the main queue in any order; each lands in its slot.
        SystemNetWorkRequest::requestImageUrl(
            address, [join, i, address](const std::optional<Error>& error, std::shared_ptr<SizeImageModel> size) {
                auto picture = fixedSizePicture(address, address);
                if (!error && size) {
                    picture->imageWidth = size->imageWidth;
                    picture->imageHeight = size->imageHeight;
                } else {
                    join->result.anyFailed = true;
                }
                join->result.pictures[i] = std::move(picture);
                if (--join->remaining == 0 && join->done) {
                    // Moved out first, so the join no longer holds the block while it runs.
                    auto finish = std::move(join->done);
                    finish(std::move(join->result));
                }
            });
    }
}

}  // namespace kv::items
