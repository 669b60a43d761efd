// A share panel that slides down from the top of a host view and back up:
// the bar of ShareView on a dark background, with a transparent strip over
// the top of the host whose tap puts the panel away.
#pragma once

#include <memory>
#include <string>

#include "ui/Image.h"

namespace kv {

class Control;
class ShareView;
class View;

class SharePackage {
  public:
    static constexpr double kSlideSeconds = 0.3;

    SharePackage(std::string title, std::string content, ImagePtr image, std::string url);
    static std::shared_ptr<SharePackage> initWithTitle(std::string title, std::string content, ImagePtr image,
                                                       std::string url);
    ~SharePackage();

    // Shows the panel in the host, or puts it away when it is shown.
    void shareInfoForView(View& host);
    // Slides the panel out and drops the strip.
    void disappear();

    // The panel as the layout makes it: a ShareView with its background image
    // and the captions it colours.
    static std::shared_ptr<ShareView> ShareViewNib();

    std::string shareTitle;
    std::string shareContent;
    ImagePtr shareImg;
    std::string shareUrl;
    bool isShowView = false;

    std::shared_ptr<ShareView> shareView;
    std::shared_ptr<Control> control;
};

}  // namespace kv
