// The classic item-detail screens' base: the item header (owner's avatar,
// name and level, post date, title, story, place, praise and follow, the
// comment count) over the item's comments with their composer (200
// characters, replies, the civility notice), the item loaded again on every
// appearance, praise and follow once at a time, and the owner's home page.
// Subclasses fill the main action button, the users below and their layout.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Comments/CommentBaseVC.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class Label;
class MarkupLabel;
class UserLevelGradeView;

class ItemDetailViewController : public CommentBaseVC {
  public:
    static constexpr std::size_t kCommentLimit = 200;

    ItemDetailViewController();

    void viewDidLoad() override;
    // Reloads the item: its data, then its comments, then its users.
    void refreshData() override;
    void refreshView();

    // Hooks of the subclasses.
    virtual void updateActivityButtonStatus() {}
    virtual void reloadData();
    virtual void layoutView();

    void praiseButtonDidPressed();
    void focuseButtonDidPressed();
    void gotoPersonalCenterButtonAction();
    // The place line: "来自 " + the position's city, else the city, else "地址保密".
    static std::string placeText(const ItemModel& item);

    std::string repution;
    std::shared_ptr<View> headerView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<UserLevelGradeView> donatorUserLevelGradeView;
    std::shared_ptr<Label> postDateLabel;
    std::shared_ptr<MarkupLabel> storyLabel;
    std::shared_ptr<Label> locationLabel;
    std::shared_ptr<Button> praiseButton;
    std::shared_ptr<Label> praiseCountLabel;
    std::shared_ptr<Button> payFocuseButton;
    std::shared_ptr<Label> commentCountLabel;
    std::shared_ptr<Button> actionButton;

  protected:
    virtual void refreshItemInfo();
    void refreshComments() override;
    virtual void refreshUsers() {}
    // Whether the item can be commented on, praised and followed here.
    virtual bool offersItemActions() const { return true; }
    // Whether the level badge shows beside the owner's name.
    virtual bool showsOwnerLevel() const { return false; }

  private:
    void buildHeader();
};

class ItemModel;

// The detail of a share of several pieces; `isDIY` shows it in its DIY form.
class MoreDonationDetailViewController : public ItemDetailViewController {
  public:
    static std::shared_ptr<MoreDonationDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> item) {
        auto screen = std::make_shared<MoreDonationDetailViewController>();
        screen->itemModel = std::move(item);
        return screen;
    }
    void setIsDIY(bool diy) { isDIY = diy; }

    bool isDIY = false;

  protected:
    bool showsOwnerLevel() const override { return true; }
};

}  // namespace kv
