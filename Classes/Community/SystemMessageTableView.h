// "系统消息": the notices of a system letter thread (about the member's
// shares, auctions, shipments, applications, reports, appeals and
// feedback), ten a page from the service (API 13), oldest at the top; a
// pull-down loads the page before the top card, and a card opens the screen
// its kind is about. A failed page adds nothing to a list already shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Community/MessageListItemModel.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewController.h"

namespace kv {

class ImageView;
class Label;

class SystemMessageTableViewCell : public TableViewCell {
  public:
    SystemMessageTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setMessageModel(const std::shared_ptr<MessageHistoryModel>& message);

    std::shared_ptr<MessageHistoryModel> messageModel;
    std::shared_ptr<Label> timeLaber;
    std::shared_ptr<Label> titleLaber;
    std::shared_ptr<Label> contentLaber;
    std::shared_ptr<ImageView> contentImageView;
    std::shared_ptr<View> contentBackView;
};

class SystemMessageTableView : public TableViewController, public PullingDelegateProtocol {
  public:
    static constexpr long kPageSize = 10;
    static constexpr double kRowHeight = 196;

    static std::shared_ptr<SystemMessageTableView> initWithStyle();
    SystemMessageTableView();
    ~SystemMessageTableView() override;

    void setMessageID(std::string id) { messageID = std::move(id); }
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void viewDidLoad() override;
    void getNewMessageIsRefresh(bool refresh);
    void loadMoreData() { getNewMessageIsRefresh(false); }
    void refreshData() { getNewMessageIsRefresh(true); }
    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataArr.size()); }
    double heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A letter by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    // The screen a card of this kind opens; none for an unknown kind.
    static std::shared_ptr<ViewController> targetFor(const MessageHistoryModel& message);

    std::string messageID;
    std::vector<std::shared_ptr<MessageHistoryModel>> dataArr;
    int pagesAnswered = 0;

  private:
    std::shared_ptr<PullingDelegate> pulling_;
};

}  // namespace kv
