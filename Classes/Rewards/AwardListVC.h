// The modal award lists, chosen by the title: "全球小红花榜" shows the
// member's own flowers and place, then the members ranked by the flowers
// they received, ten a page, with places that equal counts share; any other
// title shows the points view, the member's own place and points alone. A
// member row opens that member's home page; the last row loads the next page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "Rewards/FlowersModel.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;

// The outlets of a flower or points row.
struct AwardRowOutlets {
    std::shared_ptr<Label> sortNumLbl;
    std::shared_ptr<ImageView> userImgView;
    std::shared_ptr<Label> userNameLbl;
    std::shared_ptr<Label> sendNumLbl;
    std::shared_ptr<ImageView> flowerImgView;
    std::shared_ptr<ImageView> cellBgImgView;
    std::shared_ptr<Button> loadMoreButton;
};

// The list's row in three designs: a listed member, the member's own row,
// and the load-more row (hidden, it is also an empty list's placeholder).
class AwardListCell : public TableViewCell, public AwardRowOutlets {
  public:
    enum class Design { Member = 0, Own = 1, LoadMore = 2 };
    static constexpr const char* kReuseIdentifier = "AwardListCell";

    AwardListCell(TableViewCellStyle style, std::string reuseIdentifier);
    void lay(Design design);
    Design design() const { return design_; }
    static double rowHeight(Design design);

  private:
    Design design_ = Design::Member;
};

// A prize row: two pictures and a name. No list shows it yet.
class AwardListShowCell : public TableViewCell {
  public:
    AwardListShowCell(TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<ImageView> awardImgViewOne;
    std::shared_ptr<ImageView> awardImgViewTwo;
    std::shared_ptr<Label> awardNameLbl;
};

class AwardListVC : public ViewController,
                    public TableViewDataSource,
                    public TableViewDelegate,
                    public PullingDelegateProtocol {
  public:
    static constexpr const char* kFlowerListTitle = "全球小红花榜";
    static std::shared_ptr<AwardListVC> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<AwardListVC>();
    }
    ~AwardListVC() override;
    // The list in a navigation stack of its own, as openers present it, so a
    // member row can push that member's home page.
    std::shared_ptr<ViewController> wrappedForPresenting();

    void viewDidLoad() override;
    bool isFlowerList() const { return navTitle == kFlowerListTitle; }
    // The member's own summary; its success asks for the first page.
    void getMyselfDataSource();
    // The next page of the flower list (nothing in the points view).
    void getDataFromServer();
    bool reloadWithPullingType(int type) override;
    void refreshData();
    void loadMoreData();
    void reloadData();
    void clickOnCancelButton();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    bool pagePending() const { return pagePending_; }

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataOwnerArray.size()) + 1; }
    // The member's own row and each listed member by id (the member may be
    // listed too: the two rows differ); the last row loads more.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    std::string navTitle;
    std::shared_ptr<TableView> redListTableView;
    std::shared_ptr<Button> dissmisButton;
    int currentPullingDelegateDirection = 0;
    // Entry 0 the member's own record, then the listed members as received.
    FlowersModel::List dataOwnerArray;
    // The places, entry for entry with `dataOwnerArray`.
    std::vector<int> sortNumArray;
    int sPage = 1;

  private:
    void fillOwnRow(AwardListCell& cell, const FlowersModel& record);
    void fillMemberRow(AwardListCell& cell, const FlowersModel& record, long row);
    void ShowCell(AwardListCell& cell, const FlowersModel& record);
    void openMember(long row);

    std::shared_ptr<PullingDelegate> pullingDelegate_;
    bool pagePending_ = false;
    bool summaryPending_ = false;
};

}  // namespace kv
