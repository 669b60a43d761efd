// The "站内信" page of the message centre: two entry rows ("即时消息" with the
// unread chat count, "Kovanto团队" with the team's pending notifications)
// over the member's letter threads, twenty a page from the service (API
// 140). A thread opens its dialogue (or the system message list); a long
// press offers to delete the whole thread, and a delete the service refuses
// puts the thread back and says why.
#pragma once

#include <memory>
#include <vector>

#include "Community/MessageListItemModel.h"
#include "Foundation/ItemTableViewController.h"
#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class Label;
class MarkupLabel;
class View;

class UserMessageTableViewCell : public TableViewCell {
  public:
    enum class Layout { Thread, Entry };
    UserMessageTableViewCell(Layout layout, std::string reuseIdentifier);

    Layout layout() const { return layout_; }
    // Fills a thread row.
    void setMessageModel(MessageListItemModel::Ptr model);
    const MessageListItemModel::Ptr& messageModel() const { return messageModel_; }

    std::shared_ptr<View> backView;
    std::shared_ptr<ImageView> messageUserimage;
    std::shared_ptr<Label> messageBadgeLaber;
    std::shared_ptr<Label> systemTitle;
    std::shared_ptr<ImageView> systemImageView;
    std::shared_ptr<ImageView> goOtherIcon;
    std::shared_ptr<Label> teamBadgeLaber;
    std::shared_ptr<Label> rightNowMessageLaber;
    std::shared_ptr<Label> userNameLabel;
    std::shared_ptr<MarkupLabel> messageLabel;
    std::shared_ptr<Label> dateLabel;

  private:
    Layout layout_;
    MessageListItemModel::Ptr messageModel_;
};

class UserMessageViewController : public ItemTableViewController {
  public:
    static constexpr long kPageSize = 20;
    static constexpr double kRowHeight = 65;
    static constexpr const char* kTeamTitle = "Kovanto团队";

    static std::shared_ptr<UserMessageViewController> init();
    UserMessageViewController() : ItemTableViewController(0) {}
    ~UserMessageViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void selectAllNewMassageCount();
    void systemNewMassageCount();
    static std::string newCounts(long count);

    void refreshData() override;
    void loadMoreData() override;
    void loadMessageWithPageCount(long pageCount, long pageSize);

    // The long press on a thread row: asks before deleting that thread.
    void removeThesmassage(const MessageListItemModel::Ptr& thread);
    // Deletes on the service; a refusal puts the thread back and shows why.
    void deleteMessageItemModel(const MessageListItemModel::Ptr& thread, std::size_t index);

    long numberOfRows(TableView&, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The two entries by name, then a thread by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    std::vector<MessageListItemModel::Ptr> messageList;
    long long pageCount = 1;
    bool isFinishedLoadNetData = false;
    int friendNewMessageCount = 0;
    long long systemNewMessageCount = 0;
    // Pages answered so far (for the screens and tests that wait on them).
    int pagesAnswered = 0;
};

}  // namespace kv
