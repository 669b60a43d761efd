// The classic item-detail screens' base: the item header (owner's avatar,
// name and level, post date, title, story, place, praise and follow, the
// comment count) over the item's comments with their composer (200 typed
// characters, replies, the civility notice; a posted comment counts on the
// item's local record), the item loaded again on every
// appearance, praise and follow once at a time, and the owner's home page.
// Subclasses fill the main action button, the users below and their layout.
// Below the table the comment bar: idle it offers comment, flower and share;
// with the keyboard up it is the field with send and a key to close it.
// Sharing out goes to the installed apps of the five targets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Comments/CommentBaseVC.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/InFlightGuard.h"

namespace kv {

class ActivityIndicatorView;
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
    // The bar this base builds has no place for an emoticon key: a screen
    // with that bar has none, so nothing lies under its other controls.
    std::shared_ptr<Button> emotionBtn() override {
        return buildsCommentBar() ? nullptr : CommentBaseVC::emotionBtn();
    }
    // Reloads the item: its data, then its comments, then its users.
    void refreshData() override;
    void refreshView();

    // Hooks of the subclasses.
    virtual void updateActivityButtonStatus() {}
    virtual void reloadData();
    virtual void layoutView();

    void praiseButtonDidPressed();
    void focuseButtonDidPressed();
    virtual void gotoPersonalCenterButtonAction();
    void dismissKeyboardButtonDidPressed();
    // A new comment: the keyboard up, no reply.
    void writeComment();
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;

    // Sharing out: the targets alone, or with "关注" first (help).
    virtual void shareButtonDidBut();
    void helpButtonDidBut();
    // Records the item for the share reward, then sends it to the target at
    // `index` of the sheet's targets; other indexes do nothing.
    virtual void DidTapOnItemAtIndex(long index);
    // The sheet's targets: the installed ones of the five, in fixed order.
    std::vector<ShareTarget> shareTargets() const { return ShareOutSheet::installedDetailTargets(); }
    // The flower control of the bar; the share details fill it.
    virtual void shareSendFlowerOnClick() {}
    // The place line: "来自 " + the position's city, else the city, else "地址保密".
    static std::string placeText(const ItemModel& item);

    std::string repution;
    // Where the base's header parts start (a subclass may put photos above).
    double headerTop = 0;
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
    // Spins under the header while the first comment page loads.
    std::shared_ptr<ActivityIndicatorView> commentLoadingView;

    // The comment bar's parts.
    std::shared_ptr<View> messageBarLeftView;
    std::shared_ptr<View> messageBarEditView;
    std::shared_ptr<View> messageBarRightView;
    std::shared_ptr<ImageView> reviewImgView;
    std::shared_ptr<Label> reviewLabel;
    std::shared_ptr<Button> reviewButton;
    std::shared_ptr<Button> sendFlowersButton;
    std::shared_ptr<ImageView> sendFlowersImg;
    std::shared_ptr<Label> sendFlowersLabel;
    std::shared_ptr<ImageView> moreImgView;
    std::shared_ptr<Label> moreLabel;
    std::shared_ptr<Button> shareToButton;
    std::shared_ptr<Button> dismissKeyboardButton;
    // The hidden share bar the WeChat and Weibo targets run on, made on the first share.
    std::shared_ptr<View> shareV;
    std::shared_ptr<ShareOutSheet> shareSheet;

  protected:
    // The share-reward kind recorded before a target runs.
    virtual std::string shareBeansType() const { return "REQ"; }
    // Buttons of the sheet after the tiles; `help` puts "关注" first.
    virtual std::vector<ShareSheetAction> shareSheetActions(bool help);
    void showShareSheet(std::vector<ShareSheetAction> actions);
    // The words over the sheet's tiles.
    virtual std::string shareSheetCaption() const { return ShareOutSheet::kCaption; }
    virtual void refreshItemInfo();
    void refreshComments() override;
    // The item counts the comment and keeps the count in its local record.
    void commentDidPost() override;
    // The comments' own spinner under the header, not an overlay over the item.
    void commentsLoading(bool loading) override;
    // The typed text itself is cut at the limit; a reply's prefix goes on top.
    std::size_t lengthLimit() const override { return commentLimit; }
    void commentsDidLoad() override;
    virtual void refreshUsers() {}
    // Whether the item can be commented on, praised and followed here.
    virtual bool offersItemActions() const { return true; }
    // Whether its comments and the bar show (an item without praise or follow may still have them).
    virtual bool offersComments() const { return offersItemActions(); }
    // Whether the bar gets its idle tiles (comment, flower, share) and the
    // close key; a screen with controls of its own keeps the plain input bar.
    virtual bool buildsCommentBar() const { return false; }
    // Whether comments are written in the field itself: no comment tile, and
    // in both modes the field runs to 40 points short of the bar's end, with
    // send (typing) or share-to (at rest) right after it.
    virtual bool writesInTheField() const { return false; }
    // Whether the level badge shows beside the owner's name.
    virtual bool showsOwnerLevel() const { return false; }
    // The field's colour once the keys have gone.
    virtual Color idleFieldColor() const { return Color::clear(); }

  private:
    // One praise and one follow at a time, from the tap (or the sheet's "关注") to the answer.
    InFlightGuard praiseGuard_;
    InFlightGuard focusGuard_;
    // Whether a page of comments has answered: until one has, the page knows no count.
    bool commentsKnown_ = false;
    void buildHeader();
    void buildCommentBar();
    std::vector<std::shared_ptr<View>> idleBarParts() const;
    std::vector<std::shared_ptr<View>> flowerBarParts() const;
    void placeBarParts(bool typing);
    void moveBarParts(const Notification& notification, bool typing,
                      std::function<void(ItemDetailViewController&)> done);
};


}  // namespace kv
