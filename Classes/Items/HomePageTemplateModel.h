// A giving campaign opened by a "COLL" template: a request on behalf of a
// charity to which members give items. Every request names the campaign by
// redirect_param: its detail (API type 88), comments (40, 41), praise and
// gifts (90).
#pragma once

#include <memory>
#include <vector>

#include "Items/ItemModel.h"

namespace kv {

class HomePageTemplateModel : public ItemModel {
  public:
    static std::shared_ptr<HomePageTemplateModel> init() { return std::make_shared<HomePageTemplateModel>(); }

    Text actionKey() const override { return redirect_param; }
    void getItemDetailFromNetFinish(DetailBlock finish) override;
    void setValuesForKeysWithDonationItemDetailDict(const Value& answer);
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    using ItemModel::queryCommentsAtPage;
    // Texts over 500 characters are cut on a whole character, then "...".
    void postComment(const std::string& text, ResultErrorBlock finish) override;
    using ItemModel::postComment;
    void praiseAction(FlagErrorBlock finish) override;
    using ItemModel::praiseAction;
    // A gift with its photos; a failed photo upload stops the gift (nothing
    // is sent) and tells the member.
    void submitRequestDonation(const Value& gift, std::vector<std::shared_ptr<Record>> photos,
                               std::function<void(const std::optional<Error>& error, const Value& answer)> finish);

    long donation_num = 0;
};

}  // namespace kv
