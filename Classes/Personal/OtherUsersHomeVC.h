// Another member's home page, as far as the photo viewer needs it: the screen
// is the viewer's data source for one picture, the member's avatar, and the
// viewer shows no page dots for it.
#pragma once

#include <memory>
#include <string>

#include "Foundation/LumenImageViewer.h"
#include "Shell/BasicUserModel.h"
#include "ui/ViewController.h"

namespace kv {

class OtherUsersHomeVC : public ViewController, public LumenImageViewerDatasource {
  public:
    // As member links open it: the member's id and, as far as the opener has
    // them, names, avatar and signature. Titled "主页"; until the personal
    // pages build the page it shows the name and signature, and the friend
    // pages reload when it goes away.
    static std::shared_ptr<OtherUsersHomeVC> initWithUserModel(std::shared_ptr<BasicUserModel> user);
    std::shared_ptr<BasicUserModel> userModel;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The address of the shown member's avatar.
    std::string avatarURL;

    long numberImagesForImageViewer(LumenImageViewer&) override { return 1; }
    std::string imageURLAtIndex(long, LumenImageViewer&) override { return avatarURL; }
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override;
};

}  // namespace kv
