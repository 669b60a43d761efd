// The member's personal home page ("个人主页"): avatar (opening the account
// settings), name, credit score, level, unread letters, share beans and the
// four reputation counters, then the hand-over shortcuts ("待发货", "待收货",
// "全部"), the bean shop and the address book. Each appearance asks for the
// member's page; a failure keeps what it showed. Back actions also look for
// it in a navigation stack.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class BadgeView;
class BarButtonItem;
class Button;
class ImageView;
class Label;
class UserLevelGradeView;
class UserModel;
class View;

class MyHomeViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<MyHomeViewController> initWithUserModel(std::shared_ptr<UserModel> user);
    MyHomeViewController();
    ~MyHomeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<BarButtonItem>& shareRightBarButtonItem();
    void creditReportTaped();
    void getPersonActivityNum();
    // True while the member's page is on its way.
    bool isLoading() const { return pending_ > 0; }
    // Takes one answer of the member's page (what the request hands over).
    void takeMemberPage(const Value& answer);
    void setViewFrame();
    void rankingWithFlowersButtonClicked();
    // The member's share-bean overview with this page's balance, name and avatar.
    void MoreButtonClicked();
    void showUserInfo();
    void personCenterSettingButtonClicked();
    // Pushes the account settings for userModel.
    void messageButtonDidPressed();
    std::shared_ptr<View> moreInformationView();
    void waitingConsignMentAtion();
    void waitingReceivingAtion();
    void shareAllAtion();

    long numberOfSections(TableView&) override { return 3; }
    long numberOfRows(TableView&, long) override { return 1; }
    // Each section's one row by its choice's name.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    double heightForHeader(TableView&, long) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::shared_ptr<UserModel> userModel;
    std::string _loginType;
    std::string _isAvoidAudit;
    std::string _popularity, _contribution, _active, _influence;
    long reputationNum = 0;
    long beans = 0;
    long unreadCount = 0;
    long level = 0;
    double declareHeight = 0;

    std::shared_ptr<ImageView> headView;
    std::shared_ptr<BadgeView> badegView;
    std::shared_ptr<Label> declarationLbl;
    std::shared_ptr<Label> nickNameLbl;
    std::shared_ptr<TableView> personCenterTableView;
    std::shared_ptr<UserLevelGradeView> gradeView;
    std::shared_ptr<Label> beansLbl;
    std::shared_ptr<Button> creditScoreButton;
    std::shared_ptr<View> totalUserView;
    std::shared_ptr<Button> RankButton;
    std::shared_ptr<Button> shareBeanButton;
    std::shared_ptr<ImageView> myHomePageNewImageView;
    // The review-exempt mark on the avatar, rebuilt on every answer.
    std::shared_ptr<ImageView> avoidAuditMark;

  private:
    int pending_ = 0;
    std::shared_ptr<View> counters_;
    std::shared_ptr<Button> levelButton_;
    std::shared_ptr<BarButtonItem> shareRightBarButtonItem_;
};

}  // namespace kv
