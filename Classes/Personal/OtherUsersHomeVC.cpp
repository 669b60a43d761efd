#include "Personal/OtherUsersHomeVC.h"

namespace kv {

ImagePtr OtherUsersHomeVC::imageDefaultAtIndex(long, LumenImageViewer&) {
    return Image::named("img_master_big");
}

}  // namespace kv
