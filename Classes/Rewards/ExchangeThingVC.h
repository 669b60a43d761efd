// The exchange shop ("兑换"): the goods members buy with share beans, 50 a
// page; an exchange passes the credit and balance gates, then a quantity
// dialog, and goes to the receiver form for goods sent by courier or is made
// at once. Every list answer announces the balance ("UPDATEBEANS").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "foundation/NotificationCenter.h"
#include "ui/IndexPath.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ExchangeModel;
class ExchangeThingVC;
class ImageView;
class Label;
class TextField;
class systemArgumentModel;

class ExchangeThingCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 90;
    ExchangeThingCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setModel(const std::shared_ptr<ExchangeModel>& goods);
    void exchangeButtonTaped();

    std::shared_ptr<ImageView> beansView;
    std::shared_ptr<Label> beansNameLbl;
    std::shared_ptr<Label> costNumLbl;
    std::shared_ptr<Label> remainingLbl;
    std::shared_ptr<Button> exchangeButton;
    std::weak_ptr<ExchangeThingVC> superVC;
};

class ExchangeThingVC : public ViewController,
                        public TableViewDataSource,
                        public TableViewDelegate,
                        public PullingDelegateProtocol {
  public:
    static constexpr int kPageSize = 50;
    static constexpr long kDimmingTag = 1000;
    static constexpr long kMinusTag = 499;
    static constexpr long kPlusTag = 500;

    static std::shared_ptr<ExchangeThingVC> init() { return std::make_shared<ExchangeThingVC>(); }
    ~ExchangeThingVC() override;

    // The member's share-bean balance.
    void setBeans(std::int64_t value) { beans_ = value; }
    std::int64_t beans() const { return beans_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void exchangeThingClicked(ExchangeThingCell& cell);
    void refreshRemainingBeans();
    void subAndAddButtonTap(const Button& sender);
    void textFiledEditChanged();
    // True when the quantity is NOT acceptable; the cost line says why.
    bool isValidDataForTextField(long quantity);
    void hideAlertAction(Button* sender);
    void hideBVView();
    void myExchangeButtonTap();
    void pushButtonAction();
    void fetchExchangeDataFromBackground();
    void refreshData();
    void loadMoreData();
    bool reloadWithPullingType(int type) override;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    long numberOfRows(TableView&, long) override { return static_cast<long>(cheapDataArray.size()); }
    // The goods by their exchange id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return ExchangeThingCell::kCellHeight; }
    std::string titleForHeader(TableView&, long section) override;
    double heightForHeader(TableView&, long) override { return 40; }
    void didSelectRow(TableView& table, const IndexPath& indexPath) override { table.deselectRow(indexPath, true); }
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    bool isDialogShown() const;
    // The rules box's place: pinned over the view, or the table's footer.
    void placeRemarkBox();

    std::vector<std::shared_ptr<ExchangeModel>> cheapDataArray;
    int sPage = 1;
    bool isRefresh = false;
    int beanCount = 0;
    std::weak_ptr<ExchangeModel> exchangeModel;
    IndexPath objectIndexPath;
    std::shared_ptr<systemArgumentModel> systemModel;
    bool isrequestFinist = false;
    std::string defaultRemark;
    int currentPullingDelegateDirection = 0;

    std::shared_ptr<TableView> exchangeTableView;
    std::shared_ptr<Button> exchangeButton;
    std::shared_ptr<Button> pushBtn;
    std::shared_ptr<View> declareTextView;
    std::shared_ptr<Label> remarkLaber;
    std::shared_ptr<View> STAlertView;
    std::shared_ptr<View> contentView;
    std::shared_ptr<Label> coatThingLbl;
    std::shared_ptr<Button> subButton;
    std::shared_ptr<Button> addButton;
    std::shared_ptr<TextField> beansTextField;
    std::shared_ptr<Button> exchgenSubmitButton;

  private:
    void buildDialog();
    void showDialog();
    void keyboardMoves(bool up, const Notification& notification);
    void exchangeAtOnce(const std::shared_ptr<ExchangeModel>& goods, long quantity);
    void passGates(long row);

    std::int64_t beans_ = 0;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    ObserverSet observers_;
    // The page request in flight, if any: pulls wait for it instead of
    // asking again, and a page-1 request outdates an older one.
    std::optional<int> loadingPage_;
    std::uint64_t pageRequest_ = 0;
    // The exchange made at once, on its way.
    InFlightGuard exchangeGuard_;
    // The exchange tapped while this appearance's system arguments were still on their way.
    std::optional<long> pendingTapRow_;
    std::uint64_t appearance_ = 0;
};


}  // namespace kv
