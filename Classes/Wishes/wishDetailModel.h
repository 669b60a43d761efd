// The action gateway of the wish detail screen: praising a wish, taking the
// praise back and posting a comment or a reply. It carries no wish data; the
// screen shows the wish record (WishTableListModel.h).
//
// Each operation completes exactly once on the main queue; without a logged-in
// member (or, for a comment, with an empty text) it sends nothing and fails.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Items/ItemModel.h"

namespace kv {

class wishDetailModel : public ItemModel {
  public:
    // The whole answer on success (its "res.actionProps" are the rewards).
    using AnswerBlock = std::function<void(const Value& answer, const std::optional<Error>& error)>;

    static std::shared_ptr<wishDetailModel> init() { return std::make_shared<wishDetailModel>(); }

    // API 36.
    void postGoodComment(const std::string& key, const std::string& type, AnswerBlock finish);
    // API 37.
    void postUnparise(const std::string& key, const std::string& type, FlagErrorBlock finish);
    // API 41; the text goes as given.
    void postBaskComment(const std::string& content, const std::string& key, const std::string& type,
                         AnswerBlock finish);

    // Declared by the record; nothing fills or reads them.
    std::string user_img, ture_name, address, declare, time, bean, requeseID;
    Value wishImageUrlArr, snapshotInfo, relateToSnapshotInfo, extDonatorInfo;
};

}  // namespace kv
