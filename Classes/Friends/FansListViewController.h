// The fans list (listType 0, "粉丝列表") and the follow list (1, "关注列表"):
// members page by page, each with the share circle behind its avatar, a
// letter button and a follow or unfollow button. Opening either list clears
// the community page's new-follower mark. A follow or unfollow reloads page
// 1; the page counter moves only when a page arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "Friends/FFListTypeModle.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;

class FansListTableViewCell : public TableViewCell {
  public:
    FansListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<Button> userImageBtn;
    std::shared_ptr<Label> userNameLable;
    std::shared_ptr<Label> informationLable;
    std::shared_ptr<Button> isFollowedBtn;
    std::shared_ptr<Button> messageBtn;
    void layoutSubviews() override;
    // The three buttons' actions for the row shown; earlier ones go.
    void bindActions(std::function<void()> avatar, std::function<void()> message, std::function<void()> follow);

  private:
    std::vector<std::pair<std::shared_ptr<Button>, std::uint64_t>> actions_;
};

class FansListViewController : public ViewController,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public PullingDelegateProtocol {
  public:
    static constexpr double kRowHeight = 93;
    static constexpr const char* kFollowMarkFile = "followNumber.plist";

    static std::shared_ptr<FansListViewController> init() { return std::make_shared<FansListViewController>(); }
    ~FansListViewController() override;

    long listType = 0;
    std::vector<std::shared_ptr<FFListTypeModle>> listArray;
    long page() const { return page_; }
    bool isReloading() const { return reloading_; }
    const std::shared_ptr<TableView>& fansTableView();

    void viewDidLoad() override;
    void viewDidUnload() override;

    void refreshView();
    void getNextPageView();
    void otherUserHomePage(long row);
    void sendMessageStation(long row);
    void deleteFollowedButtonDidPressed(long row);
    void addFollowedButtonPressed(long row);

    long numberOfRows(TableView&, long) override { return static_cast<long>(listArray.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A member by his id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    Value parameters(long page, bool filter) const;
    void request(const Value& parameters, FFListTypeModle::ListBlock block) const;
    void finishLoading();
    std::shared_ptr<FFListTypeModle> rowAt(long row) const;

    long page_ = 1;
    std::string fansUserId_;
    bool reloading_ = false;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    // A follow on its way: a second tap on the row's button sends nothing.
    InFlightGuard followGuard_;
    // The confirmation's delegate, held while its alert may answer.
    std::shared_ptr<AlertViewDelegate> confirm_;
};

}  // namespace kv
