// A discovery entry (an information article or an activity) with the
// discovery list request, and its list row in two layouts (activity,
// article). Other screens key the detail screens by an entry of their own
// (the favourites, the related items), reading `activityId`.
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class ActivityIndicatorView;
class ImageView;
class Label;

class DiscoveryModel : public Record {
  public:
    using Finish = std::function<void(const std::vector<std::shared_ptr<DiscoveryModel>>& list,
                                      const std::optional<Error>& error)>;

    // One page of 20 (API type 133, "pageSize" "20" and "minTm": empty for
    // the first page, else the last row's `createTm`). `finish` runs once:
    // the entries, or nothing and the failure.
    static void requestDiscoveryList(const std::string& minTm, Finish finish);
    // An entry from one element of "res"."infos".
    static std::shared_ptr<DiscoveryModel> allocWithNetDict(const Value& element);

    Value convertToDictionary() const;
    std::string description() const;

    std::string type, content, createTm, activityHost, activityLocation, activityTime, activityType;
    std::string payFocuseUserId, focuseCreateTm, Celltype, isRedirect, redirectUrl, source, state, title;
    std::string relationNum, commentNum, activityId;
    Value imgs;
};

// A discovery row: the activity layout (picture, time, place, kind, state,
// collections and comments) or, for an article (type "1"), the article
// layout (picture, title, text, comment count).
class DiscoveryTableViewCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 110;         // the article layout
    static constexpr double kActivityCellHeight = 126;  // the activity layout
    static double heightForType(const std::string& type) {
        return type == "1" ? kCellHeight : kActivityCellHeight;
    }
    // The "收藏" label and its followers sit after the number's width, at most the label's.
    static double counterNameX(double numberX, double numberLabelWidth, double textWidth);

    DiscoveryTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setItem(const std::shared_ptr<DiscoveryModel>& entry);

    std::shared_ptr<DiscoveryModel> item;
    // The activity layout.
    std::shared_ptr<ImageView> activityImage;
    std::shared_ptr<Label> activitytitleLabel, activityTimeLabel, activityLocationLabel, activityTypeLabel;
    std::shared_ptr<Label> statesLabel, relateNumLabel, relateNameLabel, lineLabel, commentLabel;
    // The article layout.
    std::shared_ptr<ImageView> infoImage;
    std::shared_ptr<Label> infotitleLabel, infoContentLabel, sourceLabel, commentNunLabel;

  private:
    void showLayout(bool article);
};

// The flatter record of a discovery entry, read from "res"."detailInfo" of
// the same list request; nothing shows it.
class DiscoverModel {
  public:
    using Block = std::function<void(const std::vector<std::shared_ptr<DiscoverModel>>& list, bool ok)>;
    // API type 133 with the caller's parameters; `block` runs once: the
    // entries and yes, or nothing and no on any failure.
    static void requestDiscover(const Value& parameters, Block block);
    static std::shared_ptr<DiscoverModel> allocWithNetDict(const Value& element);

    std::string discoverActivityType, discoverActivityTime, discoverActivityLocation, discoverActivityHost;
    std::string discoverType, discoverContent, discoverCreateAt, discoverId, discoverIsRedirect;
    std::string discoverRedirectUrl, discoverSource, discoverTitle, discoverState, discoverRelateToInfo, discoverTm;
    Value discoverExtraInfoInACT, discoverImgUrl;
};

}  // namespace kv

// The activity screen keys on an entry; its opener includes this header.
#include "Home/ActivityDetailViewController.h"
