// The channel page, root of the first tab: the member's current channel (the
// one "choosePlateInfo" holds) as a table whose header holds the banner strip
// and the header panel (picture, name, counters, daily sign-in, moderator and
// type buttons), a fold-out row of type tabs, and the channel's share list
// with pull-down refresh and pull-up paging. The bar carries the drawer
// button, search and publish. On the first start it shows the channel chooser.
//
// Every request's answer is checked against what the page shows when it
// arrives: an answer for a channel or type tab no longer shown is dropped,
// and every failure ends the overlay and the pull views. A switch to another
// channel drops the old channel's header, banners and rows at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Home/HomePlateModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/ActionSheet.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ChannelPlateListModel;
class HomePlateModel;
class ImageView;
class Label;
class PlateChannelModel;
class ScrollView;
class TemplateModel;
class Window;

// YES while the channel page is on screen.
inline constexpr const char kHaveEnterSharePlateViewControllerKey[] = "HaveEnterSharePlateViewControllerKey";

class SharePlateViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public QuvoRefreshTableHeaderDelegate,
                                 public LoadMoreTableFooterDelegate,
                                 public ActionSheetDelegate {
  public:
    // The drawer's bar button as the member finds it: its icon, "频道" to the finger.
    static std::shared_ptr<Button> drawerButton(const Rect& frame);
    // Who started a channel load; it decides appending and the pull views.
    enum class LoadStart { SetUp, ChooserConfirm, DrawerPick, PullDown };

    static std::shared_ptr<SharePlateViewController> init();
    SharePlateViewController();
    ~SharePlateViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override {}
    // A page opened on a given channel (the grid home's tiles) shows that one and
    // leaves the member's stored choice, the drawer and the chooser to tab 0's page.
    void setHomePlateModel(std::shared_ptr<HomePlateModel> plate) { homePlateModel = std::move(plate); }
    std::shared_ptr<HomePlateModel> homePlateModel;
    // The channel this page shows: the one it was given, else the member's choice.
    std::optional<ChannelChoice> channel() const;

    // --- Navigation bar and drawer ----------------------------------------------------------
    void openLeftSideViewController();
    void hideDrawViewandRefrash();
    void showLoveViewController();
    void showAboutViewController();
    void searchBarAction();
    void publishActionSheet();

    // --- Loading ------------------------------------------------------------------------------
    void loadChannel(const std::string& code, const std::string& channelId, LoadStart start);
    void refrashWishList();
    void loadMoreWishList();
    void typBtnAction();
    void chooseTypeAction(long tag);
    void setHeaderViewLoading();
    void setFooterViewLoading();
    void setFooterViewLoadingMore();
    void doneLoadingTableViewData();

    // --- Header (banners, panel, sign-in) -----------------------------------------------------
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(
        const std::vector<std::shared_ptr<TemplateModel>>& templates, TableView& table);
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);
    // A top button of the header (tag 1000 + the index of the header's
    // "simpleTemplates" entry) routes that template; the page draws none today.
    void topBtnAction(long tag);
    std::shared_ptr<View> plateInfoView(bool underBanners);
    void signInPressed();
    void plateIntroduceAction();
    void masterBtnPressed();
    void masterBtnAction();

    // --- Chooser --------------------------------------------------------------------------------
    void showChooseView();
    void choosePlateAction(long tag);
    void sureBtnAction();
    static double getHeightWithString(const std::string& text, double width, const std::string& fontName,
                                      double size);

    // --- Table ------------------------------------------------------------------------------------
    long numberOfSections(TableView& table) override;
    long numberOfRows(TableView& table, long section) override;
    // The chooser and the type bar by name, a share by its id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForHeader(TableView&, long) override { return 0; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController& header) override;
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController& footer) override;
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, long buttonIndex) override;

    // --- State, for the page's own parts and for tests ----------------------------------------
    std::shared_ptr<PlateChannelModel> header() const;
    std::vector<std::shared_ptr<PlateChannelModel>> _plateArray;
    std::vector<std::shared_ptr<ChannelPlateListModel>> _shareListArray;
    std::vector<std::shared_ptr<TemplateModel>> _bannerArray;
    std::vector<std::shared_ptr<HomePlateModel>> _dataArray;
    std::vector<std::string> _imageArray;
    long _selectNum = 0;
    Value _tempDic = Value::dictionary();
    std::shared_ptr<TableView> _tableView;
    std::shared_ptr<CPullHeaderViewController> _headerView;
    std::shared_ptr<CPullFooterViewController> _footView;
    std::shared_ptr<Button> _signBtn;
    std::shared_ptr<Label> _signInLabel;
    std::shared_ptr<ImageView> _smileView;
    std::shared_ptr<ScrollView> bannerPanelView;
    std::shared_ptr<ActionSheet> publishSheet;
    Value _publishActionSheetDic = Value::array();
    std::string _sharedType, _setionCode, _sharedName;
    // The chooser.
    std::shared_ptr<Window> _window;
    std::shared_ptr<TableView> _plateTable;
    std::shared_ptr<Label> _chooseTitle;
    std::shared_ptr<Label> _introduceLabel;
    long _chooseNum = 0;
    long _choosePage = 0;
    bool _isSelected = false;
    // The channel list never came (refused or lost): the chooser says so.
    bool _channelsFailed = false;
    // The id of the channel the page shows (the last one it started to load).
    std::string loadedChannelId;
    bool signingIn() const { return signInGuard_.pending(); }
    bool isLoadingList() const { return loadingList_; }

  private:
    std::shared_ptr<SharePlateViewController> self();
    void lightBadges(const HomePlateModel& plate);
    void endLoading();
    // The member is told once per load that a part of it failed.
    void tellFailure(unsigned load);
    // The table header again: the banners held and the panel of the header held.
    void rebuildTableHeader();
    std::string selectedSectionCode() const;
    std::shared_ptr<TableViewCell> typeRow(TableView& table);
    std::shared_ptr<TableViewCell> chooserRow(TableView& table);
    void drawMainView();
    // The channel list answered: a chooser already up is drawn again with it.
    void chooserAnswered();
    void stopSmile();

    ObserverSet observers_;
    // Answers of an older load than these are dropped.
    unsigned headerGeneration_ = 0;
    unsigned listGeneration_ = 0;
    unsigned bannersGeneration_ = 0;  // the last load whose banners answered (or failed)
    unsigned headerAnswered_ = 0;     // the last load whose header answered
    unsigned failureTold_ = 0;        // the last load whose failure the member was told
    bool loadingList_ = false;
    InFlightGuard signInGuard_;
};

}  // namespace kv
