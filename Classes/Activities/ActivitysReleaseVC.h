// Publishing a share inside a DIY activity: the share form (photos, title,
// story, tags, count, applicant limit, region) sending the share with the
// activity's template, no draft kept. A share whose details are still to be
// completed opens the activity's web page; any other goes back to the
// activity page, which reloads.
#pragma once

#include <memory>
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
    void submitShare() override;
    // The activity's web page for the published share; every value percent-encoded.
    std::string webPageAddress(const std::string& shareId) const;

    std::string templateId, shaPutUrl, reqPutUrl, shaRedirectStatus, reqRedirectStatus;
    std::weak_ptr<ViewController> superVC;

  protected:
    bool maySaveDraft() const override { return false; }

  private:
    bool sending_ = false;
};

}  // namespace kv
