// The personal centre, root of the fourth tab: the member's header (avatar,
// name, stars, register time, participations), the rows "我的分享" and "我的申请"
// with their red counters, and below them the "PERSON" banner carousel or the
// bean-store picture, each with the share-bean bar. Each appearance asks for
// the member's page and then the templates. Also the member's own home page,
// which back actions look for in a navigation stack.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Home/TemplateRouter.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class Button;
class CycleScrollView;
class ScrollView;
class TemplateModel;
class UserModel;
class View;

class NewHomeViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // The centre of the member; titled "个人中心".
    static std::shared_ptr<NewHomeViewController> initWithUserModel(std::shared_ptr<UserModel> user);
    // The untitled centre the home page's settings button opens.
    static std::shared_ptr<NewHomeViewController> init() { return std::make_shared<NewHomeViewController>(); }
    NewHomeViewController() = default;
    ~NewHomeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::shared_ptr<BarButtonItem>& shareRightBarButtonItem();
    void personCenterSettingButtonClicked();
    std::shared_ptr<View> beanInfoView();
    void pushBtnAction();
    std::shared_ptr<View> tableViewFootView();
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(
        const std::vector<std::shared_ptr<TemplateModel>>& templates, TableView& table);
    // Through the template router with this page's profile; "SHOP" opens the bean shop.
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);
    static TemplateCallerProfile templateProfile();
    void headPushAction();
    void commentPushAction();

    // The tab dots of "我的分享" (true hides a dot), from the counters.
    Value redTapDic() const;
    // The red counter of the rows: the sum of the three share counters; the applications'.
    long shareCounter() const;
    long applyCounter() const;
    // The banner address of a template: by its state "ON" / "OFF", else none.
    static std::string bannerAddressOfTemplate(const TemplateModel& templateModel);

    // Table callbacks.
    long numberOfRows(TableView&, long section) override;
    // The member's card and the two entries by their names.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::shared_ptr<UserModel> userModel;
    std::string beanNum;
    std::string participateNum;
    std::string registerTm;
    std::string img;
    std::string nickName;
    std::string stars;
    std::string userType;
    std::string waitStarNum;
    std::string waitToSendNum;
    std::string waitShareNum;
    std::string applyStarNum;
    std::string inviteCode;
    // The banner block (or the bean-store footer), installed as the table's footer.
    std::shared_ptr<View> tableViewHeaderView;
    std::shared_ptr<ScrollView> bannerPanelView;
    std::shared_ptr<CycleScrollView> bannerView;
    std::shared_ptr<TableView> homeViewTable;
    // The clear button over the avatar: opens the account settings.
    std::shared_ptr<Button> headButton;
    // The templates the banner shows, in the service's order.
    std::vector<std::shared_ptr<TemplateModel>> templates;

  private:
    void requestMemberPage();
    void takeMemberPage(const Value& answer);
    void requestTemplates();
    void buildHeaderRow(View& content);
    void buildEntryRow(View& content, bool shares);
    std::shared_ptr<BarButtonItem> shareRightBarButtonItem_;
    // Whether a member's page ever came: its date and count are drawn only then.
    bool memberPageCame_ = false;
};

// What both home pages do: the account settings screen for the member, with
// the login kind and the height of the member's declaration, pushed animated
// onto the page's stack. Nothing without a stack or a member.
void pushUserSettings(ViewController& page, const std::shared_ptr<UserModel>& user,
                      const std::string& loginType);

}  // namespace kv
