// Publishing a share inside a DIY activity: the share form's fields (photos,
// title, story, tags, count, applicant limit, region) with checks of its own
// (photo, title, tag, count, region, limit, then the base's), sending the
// share with the activity's template, no draft kept. A share whose details
// are still to be completed opens the activity's web page; any other goes
// back to the activity page, which reloads.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Publishing/CreateShareViewController.h"

namespace kv {

// A DIY activity's web page for one share: the page's address, "?", then
// shareId, templateId, the member's id and ticket, every value percent-encoded.
std::string activityWebPageAddress(const std::string& pageAddress, const std::string& shareId,
                                   const std::string& templateId);

class ActivitysReleaseVC : public CreateShareViewController {
  public:
    static std::shared_ptr<ActivitysReleaseVC> init();
    void viewDidLoad() override;
    // Done: the release's own checks in their order, then the publish.
    void rightBarButtonItemAction() override;
    // The first failing check of the release's own, or nothing.
    std::optional<std::string> firstFailedReleaseCheck();
    void submitShare(InFlightGuard::Ticket ticket) override;
    // The activity's web page for the published share; every value percent-encoded.
    std::string webPageAddress(const std::string& shareId) const;

    std::string templateId, shaPutUrl, reqPutUrl, shaRedirectStatus, reqRedirectStatus;
    std::weak_ptr<ViewController> superVC;

  protected:
    bool maySaveDraft() const override { return false; }
    PhotoAreaLook photoAreaLook() const override { return PhotoAreaLook::activityForms(); }
    std::string storyPlaceholder() const override { return "写下你的分享故事吧"; }
    PhotoCellOwner photoCellOwner() const override { return PhotoCellOwner::ActivityRelease; }

  private:
    void setDoneEnabled(bool enabled);
};

}  // namespace kv
