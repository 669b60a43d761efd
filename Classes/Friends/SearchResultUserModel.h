// One member found by a keyword search, and the search itself (API 34), page
// by page; the row that shows such a member (avatar, name, signature); and
// the row of the friend requests: a friend-list row with "忽略" and
// "验证通过" and a tappable avatar, reporting each to its screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Community/FriendListTableCell.h"
#include "Shell/BasicUserModel.h"
#include "foundation/Error.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;

class SearchResultUserModel : public BasicUserModel {
  public:
    using List = std::vector<std::shared_ptr<SearchResultUserModel>>;
    // The error of the request, or the members of the page.
    using Result = std::variant<Error, List>;

    static std::shared_ptr<SearchResultUserModel> allocWithNetDict(const Value& entry);
    // One record per element of "res"; empty without one.
    List fetchModelArrayWithNetData(const Value& answer) const;
    // API 34. Logged out (no id or an empty ticket) nothing is sent and the
    // block gets a not-logged-in error at once.
    void searchUsersWithKeyWord(const std::string& keyword, int pageSize, int pageCount,
                                std::function<void(const Result&)> block);

  protected:
    bool isKindOfMyClass(const BasicUserModel& other) const override {
        return sameKind<SearchResultUserModel>(other);
    }
};

class FriendSearchResultCell : public TableViewCell {
  public:
    FriendSearchResultCell(TableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<SearchResultUserModel>& userModel() const { return userModel_; }
    void setUserModel(std::shared_ptr<SearchResultUserModel> record);
    void layoutSubviews() override;

    const std::shared_ptr<ImageView>& buddyAvatar();
    const std::shared_ptr<Label>& buddyName();
    const std::shared_ptr<Label>& buddySignature();

  private:
    std::shared_ptr<SearchResultUserModel> userModel_;
    std::shared_ptr<ImageView> avatar_;
    std::shared_ptr<Label> name_;
    std::shared_ptr<Label> signature_;
};

class VerifyFriendRequestsCell;

// What a friend-request row reports; every method is optional.
class VerifyFriendRequestsHandler {
  public:
    virtual ~VerifyFriendRequestsHandler() = default;
    virtual void gotoUserCenterWithCell(VerifyFriendRequestsCell&) {}
    virtual void verificationPassedWithCell(VerifyFriendRequestsCell&) {}
    virtual void verificationRejectWithCell(VerifyFriendRequestsCell&) {}
};

class VerifyFriendRequestsCell : public FriendListTableCell {
  public:
    VerifyFriendRequestsCell(TableViewCellStyle style, std::string reuseIdentifier);

    // Held weakly: the screen owns its rows.
    std::weak_ptr<VerifyFriendRequestsHandler> parentViewController;

    const std::shared_ptr<Button>& verifyButton();
    const std::shared_ptr<Button>& recjButton();
    void layoutSubviews() override;

  private:
    std::shared_ptr<Button> verify_;
    std::shared_ptr<Button> reject_;
};

}  // namespace kv
