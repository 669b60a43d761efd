// Another member's home page, as far as the photo viewer needs it: the screen
// is the viewer's data source for one picture, the member's avatar, and the
// viewer shows no page dots for it.
#pragma once

#include <string>

#include "Foundation/LumenImageViewer.h"
#include "ui/ViewController.h"

namespace kv {

class OtherUsersHomeVC : public ViewController, public LumenImageViewerDatasource {
  public:
    // The address of the shown member's avatar.
    std::string avatarURL;

    long numberImagesForImageViewer(LumenImageViewer&) override { return 1; }
    std::string imageURLAtIndex(long, LumenImageViewer&) override { return avatarURL; }
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override;
};

}  // namespace kv
