// The member's share-bean centre ("我的分享豆"): avatar, name and balance, the
// ways to earn beans with what each way earns (API 119), and the two ways to
// spend them, the lottery and the exchange; a button opens the bean rules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;

// The balance changed; userInfo "beans" holds the new balance as a number.
inline constexpr const char kUpdateBeansNotification[] = "UPDATEBEANS";
inline constexpr const char kUpdateBeansBalanceKey[] = "beans";

// One way to earn beans, as the service lists them.
class myBeanModel {
  public:
    std::string type;   // "_type"
    std::string ways;   // "ways": APPREVIEW, FORWARD_SHA, INVITE_FRI, ...
    std::string count;  // "count": the beans the way earns

    using FinishBlock =
        std::function<void(const std::vector<std::shared_ptr<myBeanModel>>& ways, const std::optional<Error>& error)>;
    // Posts API 119 with the parameters as given; the block runs once.
    static void fetchBeanNumWithDict(const Value& parameters, FinishBlock finish);
};

class ShareBeansMainCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 60;
    ShareBeansMainCell(TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<ImageView> headImgView;
    std::shared_ptr<Label> functionLbl;
    std::shared_ptr<Label> beansGetLbl;
};

class ShareBeansMainVC : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<ShareBeansMainVC> init() { return std::make_shared<ShareBeansMainVC>(); }
    ~ShareBeansMainVC() override;

    void viewDidLoad() override;
    void requsetBeanNum();
    void updateBeans(const Notification& notification);
    void gotoShareBeansRulesButtonTap();

    long numberOfSections(TableView&) override { return 2; }
    long numberOfRows(TableView&, long section) override { return section == 0 ? 3 : 2; }
    // A way to earn or spend by its words.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    double heightForHeader(TableView&, long section) override;
    std::shared_ptr<View> viewForHeader(TableView&, long section) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::int64_t beans = 0;
    std::string name;
    std::string imgUrl;

    std::shared_ptr<View> headView;
    std::shared_ptr<View> titleView;
    std::shared_ptr<TableView> sharebeansTableView;
    std::shared_ptr<Label> nameLbl;
    std::shared_ptr<ImageView> headImgView;
    std::shared_ptr<Label> beansCountLbl;
    std::shared_ptr<Button> rulesButton;

    std::string shareBeanCount;
    std::string forwordCount;
    std::string invotionCount;

  private:
    ObserverToken beansObserver_ = 0;
};

}  // namespace kv
