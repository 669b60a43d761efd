// The friends' news feed: what the member's friends recently shared or asked
// for, newest first. The cached copy shows at once and is brought up to
// date from the service (API 43); a row opens the share or request it is
// about; a share's praise button praises it or takes the praise back (the
// count moves with it). Pull down fetches newer entries, pull up older ones;
// every fetch shows the whole cached feed again.
#pragma once

#include <memory>

#include "Foundation/InFlightGuard.h"
#include "Foundation/ItemTableViewController.h"
#include "Friends/FriendNewsFeedModel.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;
class FriendNewsFeedViewController;

class FriendNewsFeedCell : public TableViewCell {
  public:
    FriendNewsFeedCell(TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<FriendNewsFeedModel>& newsFeedModel() const { return newsFeedModel_; }
    void setNewsFeedModel(std::shared_ptr<FriendNewsFeedModel> entry);
    std::weak_ptr<FriendNewsFeedViewController> parentViewController;

    std::shared_ptr<Label> trueNameLabel;
    std::shared_ptr<ImageView> friendAvatarView;
    std::shared_ptr<Label> createTmLabel;
    std::shared_ptr<Button> praiseButton;
    std::shared_ptr<Label> praiseCountLabel;
    std::shared_ptr<Label> feedTitleLabel;

    // Praises a share or takes the praise back; other kinds change nothing.
    void praiseButtonAction();

  private:
    std::shared_ptr<FriendNewsFeedModel> newsFeedModel_;
    InFlightGuard praiseGuard_;
};

class FriendNewsFeedViewController : public ItemTableViewController {
  public:
    static std::shared_ptr<FriendNewsFeedViewController> init() { return std::make_shared<FriendNewsFeedViewController>(); }
    FriendNewsFeedViewController() : ItemTableViewController(0) {}

    FriendNewsFeedModel::List feedNews;
    const std::shared_ptr<FriendNewsFeedModel>& feedNewsController();
    // Fetches answered so far (for tests).
    int fetchAnswers = 0;

    void viewDidLoad() override;
    void reloadDataWhenViewAppears();
    void refreshData() override;
    void loadMoreData() override;
    void reloadDataFromDatabase();

    long numberOfRows(TableView&, long section) override;
    double heightForRow(TableView&, const IndexPath&) override { return 90; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A news item by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

  private:
    void fetch(bool refresh);
    std::shared_ptr<FriendNewsFeedModel> loader_;
};

}  // namespace kv
