// The item of a home template whose target is an information entry: its
// detail, comment pages, comments, praise and donations, all of the type
// "INFO". It is the campaign record's counterpart and shares its detail and
// donation requests; a donation first needs a complete address. Nothing
// creates it yet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Items/HomePageTemplateModel.h"

namespace kv {

class InformationHomePageTemplateModel : public HomePageTemplateModel {
  public:
    static constexpr const char* kIncompleteAddress = "地址填写不完整";

    static std::shared_ptr<InformationHomePageTemplateModel> init() {
        return std::make_shared<InformationHomePageTemplateModel>();
    }

    // 10 a page.
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    using ItemModel::queryCommentsAtPage;
    // No member or an empty text fails at once, sending nothing; texts over
    // 500 characters are cut on a whole character, then "...".
    void postComment(const std::string& text, ResultErrorBlock finish) override;
    using ItemModel::postComment;
    // Praise (36) when not praised, else take it back (37), never below none.
    void praiseAction(FlagErrorBlock finish) override;
    using ItemModel::praiseAction;
    // An address without city name, city id, province id or province name
    // shows "地址填写不完整", sends nothing and reports it.
    void submitRequestDonation(const Value& gift, std::vector<std::shared_ptr<Record>> photos,
                               std::function<void(const std::optional<Error>& error, const Value& answer)> finish);
};

}  // namespace kv
