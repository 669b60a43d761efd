// The re-release form: one of the member's ended shares, prefilled with its
// title, story, tag, photos, count, limit and city, published again after
// the share form's checks. It never saves a draft.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Publishing/CreateShareViewController.h"

namespace kv {

class ItemImageModel;

// A list that reloads from its first page once a share was published again.
class ReleasedSharesList {
  public:
    virtual ~ReleasedSharesList() = default;
    virtual void updateDate() = 0;
};

class ReReleaseShareVC : public CreateShareViewController {
  public:
    static std::shared_ptr<ReReleaseShareVC> init() { return std::make_shared<ReReleaseShareVC>(); }
    static std::shared_ptr<ReReleaseShareVC> initForCreateSpecialDonationItem() {
        auto form = std::make_shared<ReReleaseShareVC>();
        form->isCreateForSpecial = true;
        return form;
    }

    void viewDidLoad() override;

    std::string tagLabel;
    std::string stroy;
    std::string cityName;
    std::string cityId;
    std::string maxAppCount;
    std::string donationCount;
    std::string donationId;
    std::string donationtitle;
    std::vector<std::shared_ptr<ItemImageModel>> releaseImageArray;
    std::string firstImgUrl;
    std::shared_ptr<ViewController> superVC;

    void oldParamtersToNewParamters();
    void rightBarButtonItemAction() override;
    // The first failing check in the form's order, or nothing.
    std::optional<std::string> firstFailedCheck() const;
    void submitShare(InFlightGuard::Ticket ticket) override;
    void backBarButtonAction();

  protected:
    PhotoAreaLook photoAreaLook() const override { return PhotoAreaLook::activityForms(); }
    PhotoCellOwner photoCellOwner() const override { return PhotoCellOwner::ReRelease; }
    std::string storyPlaceholder() const override { return stroy.empty() ? "写下你的分享故事吧" : ""; }
    bool maySaveDraft() const override { return false; }

  private:
    // The limit button selected, or nothing.
    std::optional<std::string> chosenLimit() const;
};

}  // namespace kv
