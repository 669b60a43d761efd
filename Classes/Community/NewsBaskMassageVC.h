// "消息": the praise and comment notices on the member's bask posts. It first
// fetches exactly the notices of the pending push payloads it was handed (by
// id), then older ones, fifteen a request, by pull-up or the load-more row
// (API 130). The paging marks are kept per member. Rows open nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PullingDelegate.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MarkupLabel;

class NewsBaskMassageModel {
  public:
    using Ptr = std::shared_ptr<NewsBaskMassageModel>;
    using ListBlock = std::function<void(const std::optional<std::vector<Ptr>>& notices, bool success)>;

    std::string newsBaskUsr_imgUrl;
    std::string newsBaskNickName;
    std::string newsBaskContent;
    std::string newsBaskCreateTm;
    std::string newsBask_type;
    std::string newsBaskSnapshotId;
    std::string newsBaskSs_img;
    std::string pMinTm;
    std::string cMinTm;

    // The member's paging marks' user-defaults keys.
    static std::string praiseMarkKey();
    static std::string commentMarkKey();
    // API 130; each answer moves the marks of the kinds it holds.
    static void requestDynamicInSnapshot(const Value& parameters, ListBlock finished);
    // The notice's comment as markup (the text escaped).
    static std::string commentMarkup(const std::string& content);
};

class NewsBaskMassageCell : public TableViewCell {
  public:
    NewsBaskMassageCell(TableViewCellStyle style, std::string reuseIdentifier, bool loadMoreRow);
    void setNotice(const NewsBaskMassageModel& notice);

    std::shared_ptr<Label> NewsBaskTimeLbl;
    std::shared_ptr<Label> NewsBaskUserNameLbl;
    std::shared_ptr<ImageView> NewsBaskUserImgView;
    std::shared_ptr<MarkupLabel> NewsBaskMassageLbl;
    std::shared_ptr<ImageView> NewsBaskDonationImgView;
    std::shared_ptr<ImageView> NewsBaskCellBgImgView;
    std::shared_ptr<Button> loadMoreDataButton;
    std::shared_ptr<ImageView> praiseImgV;
};

class NewsBaskMassageVC : public ViewController,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public PullingDelegateProtocol {
  public:
    static constexpr double kLoadMoreRowHeight = 44;

    static std::shared_ptr<NewsBaskMassageVC> init() { return std::make_shared<NewsBaskMassageVC>(); }
    ~NewsBaskMassageVC() override;

    void setNewsArr(const Value& payloads) { newsArr = payloads; }
    const std::shared_ptr<TableView>& newsBaskListTableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void viewDidLoad() override;
    void getReportList();
    void getMyselfDataSource();
    void loadMoreData();
    void refreshData() { reloadData(); }
    void reloadData();
    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataOwnerArray.size()) + 1; }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A notice by its post, kind and time; the last row loads more.
    std::string itemForRow(TableView&, const IndexPath&) override;

    std::vector<NewsBaskMassageModel::Ptr> dataOwnerArray;
    Value newsArr = Value::array();
    std::string sspraiseStr;
    std::string sscommentStr;
    int currentPullingDelegateDirection = 0;
    int requestsAnswered = 0;

  private:
    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    std::shared_ptr<MarkupLabel> measure_;
};

}  // namespace kv
