// The skeleton of an activity page with a list under a header: the list,
// the header's title, organiser avatar and name, introduction, action
// button, count line with its spinner, and the report button of the bar.
// The hooks do nothing here; the page built on it fills them.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class ActivityIndicatorView;
class Button;
class DonationModel;
class ImageView;
class Label;

class UserDIYActivityBaseVC : public ViewController {
  public:
    ~UserDIYActivityBaseVC() override;

    // The shares listed, in list order; setting none empties the list.
    const std::vector<std::shared_ptr<DonationModel>>& dataSource() const { return dataSource_; }
    void setDataSource(std::vector<std::shared_ptr<DonationModel>> shares) { dataSource_ = std::move(shares); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Hooks.
    virtual void layoutView() {}
    virtual void updateActivityButtonStatus() {}
    virtual void refreshData() {}
    virtual void reloadData() {}
    virtual void refreshView() {}
    virtual void refreshUsers() {}
    virtual void refreshItemInfo() {}
    virtual void refreshActivitysData() {}
    virtual void praiseButtonDidPressed() {}
    virtual void focuseButtonDidPressed() {}
    virtual void gotoPersonalCenterButtonAction() {}
    virtual void loadMorereActivitysData() {}

    // A member named by "userid" and "true_name": his home page after the
    // login gate; nothing for the current member himself.
    void gotoCommentPersonalCenter(const Value& userInfo);

    // The page's layout.
    std::shared_ptr<TableView> activityTableView;
    std::shared_ptr<View> headerView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Button> actionButton;
    std::shared_ptr<Label> commentCountLabel;
    std::shared_ptr<ActivityIndicatorView> commentLoadingView;
    std::shared_ptr<Button> rightBarButton;

  protected:
    // Where the header's own top part ends (a banner above the title).
    virtual double headerTop() const { return 0; }

  private:
    // The page's layout resource, built in code.
    void UserDIYActivityBaseVCNib();
    std::vector<std::shared_ptr<DonationModel>> dataSource_;
};

}  // namespace kv
