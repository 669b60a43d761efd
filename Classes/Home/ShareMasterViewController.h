// The "分享达人" screen of a channel: its share masters in the server's
// order as a wall of tiles (a large one for the first, small ones for the
// rest, with avatar, name, rank and share count); a tile opens that member's
// share circle. ShareMasterModel is one master with the masters request.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace kv {

class PlateChannelModel;

class ShareMasterModel {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<ShareMasterModel>>& list,
                                      const std::optional<Error>& error)>;
    // API type 154 with "userId", the ticket and "channelId"; `finish` runs
    // once: the masters in order, or nothing and the failure.
    static void requestShareMasterInfo(const std::string& userId, const std::string& channelId, Finish finish);
    static std::shared_ptr<ShareMasterModel> allocWithNetDict(const Value& element);
    Value convertToDictionary() const;
    std::string description() const;

    std::optional<std::string> fromCity, isFriend, level, nickName, rank, userId, usr_img, userCount;
};

class ShareMasterViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    static std::shared_ptr<ShareMasterViewController> init() { return std::make_shared<ShareMasterViewController>(); }
    ShareMasterViewController() { setTitle("分享达人"); }
    ~ShareMasterViewController() override;

    std::shared_ptr<PlateChannelModel> plateModel;
    void setPlateModel(std::shared_ptr<PlateChannelModel> model) { plateModel = std::move(model); }

    // The tile of a master by index, in the cell's points.
    static Rect tileFrame(long index);
    // The one row holds every tile: 500 points, more when the tiles reach further.
    static double rowHeight(long masters);

    void viewDidLoad() override;
    long numberOfRows(TableView&, long) override { return 1; }
    // The one row holding every master's tile; each tile names its master.
    std::string itemForRow(TableView&, const IndexPath&) override { return "masters"; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return rowHeight(static_cast<long>(masters.size())); }
    void pushInfoAction(long tag);

    std::shared_ptr<TableView> tableView;
    std::vector<std::shared_ptr<ShareMasterModel>> masters;
};

}  // namespace kv
