// A discovery entry (an activity or an article), its list row and the
// activity and article screens, as far as the personal pages use them:
// records and screens the home subsystem completes.
#pragma once

#include <memory>
#include <string>

#include "Foundation/Record.h"
#include "Foundation/TitledViewController.h"
#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class Label;

class DiscoveryModel : public Record {
  public:
    std::string type, content, createTm, activityHost, activityLocation, activityTime, activityType;
    std::string payFocuseUserId, focuseCreateTm, Celltype, isRedirect, redirectUrl, source, state, title;
    std::string relationNum, commentNum, activityId;
    Value imgs;
};

class DiscoveryTableViewCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 110;
    DiscoveryTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setItem(const std::shared_ptr<DiscoveryModel>& entry);

    std::shared_ptr<DiscoveryModel> item;
    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> contentLabel;
    std::shared_ptr<Label> countLabel;
};

class ActivityDetailViewController : public TitledViewController {
  public:
    ActivityDetailViewController() : TitledViewController("活动详情") {}
    void setDiscoveryModel(std::shared_ptr<DiscoveryModel> entry) { discoveryModel = std::move(entry); }
    std::shared_ptr<DiscoveryModel> discoveryModel;
};

}  // namespace kv
