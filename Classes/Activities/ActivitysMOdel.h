// A calendar activity, and also one theme of the theme list: the record the
// activity detail drives like any item record, and the gateway of its
// requests (the detail, the comment pages, posting a comment).
//
// Its requests are keyed by the first element of activityArray; openers that
// know only an activity id put it there. activityId is what the detail answer
// says and is never sent.
#pragma once

#include <memory>
#include <string>

#include "Items/ItemModel.h"

namespace kv {

class ActivitysMOdel : public ItemModel {
  public:
    static std::shared_ptr<ActivitysMOdel> init() { return std::make_shared<ActivitysMOdel>(); }
    // The receiver of the row constructors; it carries no data.
    static std::shared_ptr<ActivitysMOdel> shareInstance();

    // A new record from a theme row (nil for a row that is no dictionary);
    // keys missing from the row stay unset. The receiver is not changed.
    static std::shared_ptr<ActivitysMOdel> initWithDic(const Value& row);
    static std::shared_ptr<ActivitysMOdel> creatWithDic(const Value& row) { return initWithDic(row); }
    // An opener's record: the one activity id it knows.
    static std::shared_ptr<ActivitysMOdel> withActivityId(const std::string& id);

    void setActivityArray(Value ids) { activityArray = std::move(ids); }
    void setActivityId(std::string id) { activityId = std::move(id); }

    // The text of the first id of activityArray; empty when there is none.
    std::string firstActivityId() const;
    // The "activityId" of the detail request: the first id, else the theme
    // id, else nothing (the key is left out).
    Value detailKey() const;
    Text actionKey() const override;

    // API type 58; completes once: the record, or the error (a refusal when
    // nobody is logged in, nothing sent).
    void getItemDetailFromNetFinish(DetailBlock finish) override;
    void setValuesForKeysWithDonationItemDetailDict(const Value& answer);
    // API type 40, five a page; every page sets commentCounts.
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    using ItemModel::queryCommentsAtPage;
    // API type 41; a text over 500 characters goes as its first 500 (whole
    // characters) and "...". Refused (nothing sent) without a member or text.
    void postComment(const std::string& text, ResultErrorBlock finish) override;
    using ItemModel::postComment;

    Value activityArray;  // ids as sent (texts or numbers); null when none
    std::string activityId;
    Text themeId;
    Text introduction;
    Value imgurelArr;  // the theme row's picture addresses
    Text icon;
    Text count;
    Text appCount;
    Text sumApp;
    Value remainCount;  // as sent
    Text shareReason;
    Text beginTm;
    Text endTm;
    Text createAt;
    Text update_at;
    float hasMoreCategory = 0;
    Text userId;
    Text commentCount;

    // The first picture of a theme row; empty when it has none.
    std::string firstPicture() const;
};

}  // namespace kv
