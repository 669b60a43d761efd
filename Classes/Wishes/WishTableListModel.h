// A wish as the favourites list fills it and the wish list's row, as far as
// the personal pages use them: a record and a row the wishes subsystem
// completes. The detail screen is in detailWishViewController.h.
#pragma once

#include <memory>
#include <string>

#include "Foundation/Record.h"
#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class Label;

class WishTableListModel : public Record {
  public:
    static std::shared_ptr<WishTableListModel> init() { return std::make_shared<WishTableListModel>(); }
    void setRequestId(std::string id) { requestId = std::move(id); }

    std::string fromCity, isAvoidAudit, points, reputation, declaration, flowers, userType, userLevel;
    Value userLevelDetail;
    std::string commentNum, newrequestNum, praiseNum;
    std::string true_name, userid, username, usr_img, help_img;
    std::string icon, requestId, state, rewardBean, story, title, updateTm, focuseCreateTm;
    Value imgs;
};

class WishTableListTableViewCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 110;
    WishTableListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void setItem(const std::shared_ptr<WishTableListModel>& wish);

    std::shared_ptr<WishTableListModel> item;
    std::shared_ptr<ImageView> avatarView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Label> rewardLabel;
};

}  // namespace kv
