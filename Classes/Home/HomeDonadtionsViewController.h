// The shares page "分享" of the tag home family: a bar of the member's
// columns (tags), one swipeable page per tag on three recycled tables, on
// each a banner carousel and the tag's shares with pull-down refresh (with
// the new-shares bar) and pull-up paging, and the column editor that slides
// down over the screen. Every tag's first page is cached in a folder of its
// own under an encoded name; an answer for a tag no longer shown is dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"
#include "Foundation/CUIDragButton.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ImageView;
class Label;
class ScrollView;
class TemplateModel;

class HomeDonadtionsViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public QuvoRefreshTableHeaderDelegate,
                                     public LoadMoreTableFooterDelegate,
                                     public UIDragButtonDelegate {
  public:
    static constexpr double kTagWidth = 80;
    static constexpr double kPageWidth = 320;

    static std::shared_ptr<HomeDonadtionsViewController> init();
    HomeDonadtionsViewController();
    ~HomeDonadtionsViewController() override;

    void viewDidLoad() override;

    // The cache file of a tag's first page: its own folder, the name encoded.
    static std::string tagCacheName(const std::string& tagName);
    static Value cachedPage(const std::string& tagName);
    static std::string getRequestTime();
    static std::vector<std::shared_ptr<DonationModel>> getDonModel(const Value& shares);

    // Tag bar and pages.
    void settingView(const Value& tags);
    void buttonSettingPress(long index);
    void settingScrollViewInfo(const Value& tags);
    void tableViewFrameSetting(long page);
    void newsListAllrequest(long index);
    void chooseAction(const std::string& tagName, bool alwaysFetch = false);
    void refrashList(long page);
    void loadMoreList(long page);
    void selectDataReturn(const std::vector<std::shared_ptr<DonationModel>>& records);
    void doneLoadingTableViewData();
    void displayImage(const std::string& count);
    void searchBarAction();
    void shareBarAction();

    // Banners.
    void loadTemplateDataFromNet(TableView& table, long index);
    void handelTemplateTapActionWithTamplateModel(const std::shared_ptr<TemplateModel>& templateModel);

    // Column editor.
    void addButtonPress();
    void cancelButton();
    void checkButtonPress(CUIDragButton& tile);
    void arrangeUpButtonsWithButton(CUIDragButton& button, bool add) override;
    void arrangeDownButtonsWithButton(CUIDragButton& button, bool add) override;
    void setDownButtonsFrameWithAnimate(bool animate, CUIDragButton& withoutShakingButton) override;
    void checkLocationOfOthersWithButton(CUIDragButton& button) override;
    void removeShakingButton(CUIDragButton& button, bool fromUpButtons) override;
    static double lineY(std::size_t shownCount);

    // Table, scrolling, pull views.
    long numberOfRows(TableView& table, long section) override;
    // The share by its id (ItemModel::listItem).
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    // The tag bar follows a swipe: indicator, green title, the column kept in view.
    void setButtonSettingWhenScroll(double position);
    void topViewScrollSetting();
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController& header) override;
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController& footer) override;

    std::string currentTag() const;
    long currentSlot() const { return static_cast<long>(conFrame) % 3; }

    Value itemArray = Value::array();
    Value upArray = Value::array();
    Value downArray = Value::array();
    std::vector<std::shared_ptr<DonationModel>> pageArrays[3];
    std::vector<std::shared_ptr<DonationModel>> listArray;
    std::vector<std::shared_ptr<TemplateModel>> bannerArray;
    std::shared_ptr<ScrollView> topView;
    std::vector<std::shared_ptr<Button>> bArray;
    std::shared_ptr<View> redImage;
    std::shared_ptr<ScrollView> scroll;
    std::vector<std::shared_ptr<TableView>> tableViewArray;
    std::shared_ptr<CPullHeaderViewController> refreshViews[3];
    std::shared_ptr<CPullFooterViewController> loadViews[3];
    std::shared_ptr<ImageView> barView;
    std::shared_ptr<View> itemView;
    std::vector<std::shared_ptr<CUIDragButton>> upButtons;
    std::vector<std::shared_ptr<CUIDragButton>> downButtons;
    double conFrame = 0;
    // While the pager moves: the position it last reported (pages, fractional)
    // and the column the tag bar was last scrolled for.
    double currentPage = 0;
    long setFrame = 0;
    long scrollPage = 0;
    long point = 0;
    bool reloading = false;
    bool loadSign = false;
    bool chooseBtn = false;
    bool didLoadedBannerTemplateData = false;

  private:
    // How many times the new-shares bar was shown: the latest showing's timer sends it away.
    unsigned long bannerShowings_ = 0;
    std::shared_ptr<HomeDonadtionsViewController> self();
    void drawMainView();
    void drawItemView();
    void addMidLabel();
    void setUpButtonsFrameWithAnimate(bool animate, CUIDragButton* without);
    void layoutDownButtons(bool animate, CUIDragButton* without);
    void setButtonColor(long index);
    // Whether this screen (or the container holding it) is the root of its tab.
    bool isTabRoot();
    // The parameters of a tag's first page, as the first load and the pull-down send them.
    Value firstPageParameters(const std::string& tagName);
    void setHeaderViewLoading(TableView& table, long slot);
    void setFooterViewLoading(TableView& table, long slot);
    void showList(const std::string& tagName, const std::vector<std::shared_ptr<DonationModel>>& records);
    std::shared_ptr<View> tableViewHeaderViewWithTemplateArray(const std::vector<std::shared_ptr<TemplateModel>>& templates,
                                                               TableView& table, long slot);

    std::shared_ptr<Label> midLabel_;
    std::shared_ptr<View> leftLine_, rightLine_;
    std::shared_ptr<View> tableHeaders_[3];
};

}  // namespace kv
