// "主页": a member's home page, opened from member links all over the app. The
// member's page (API 174) gives his header (avatar, name, credit score,
// level, score, carbon saving, city, declaration), the counts that open his
// lists, his four props and his latest shares and applications. Another
// member gets a bottom bar (letter, friendship) and a report button; a
// "BUSINESS" member a shorter page with his shop. The page is also the photo
// viewer's data source for the avatar (one picture, no dots).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/LumenImageViewer.h"
#include "Shell/BasicUserModel.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class ScrollView;
class View;

class OtherUsersHomeVC : public ViewController, public LumenImageViewerDatasource {
  public:
    // The member record holds his id and, as far as the opener has them, names and avatar.
    static std::shared_ptr<OtherUsersHomeVC> initWithUserModel(std::shared_ptr<BasicUserModel> member);
    OtherUsersHomeVC();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void getPersonActivityNum();
    void takeMemberPage(const Value& answer);
    void showUserInfo();
    void reloadShareImage();
    void drawBusinessView(const Value& res);
    void rightBarButtonAction();
    void creditScoreButtonTouchUpShowUerCreditScoreInfo();
    void hisRequestButtonClick();
    void hisShareButtonClick();
    void sendMessageButtonClicked();
    void addFriendsButtonPressed();
    void deleteFriend();
    void shareBtnAction(long index);
    void urlBtnAction();
    // True when the member shown is the one logged in.
    bool isOwnPage() const;

    long numberImagesForImageViewer(LumenImageViewer&) override { return 1; }
    std::string imageURLAtIndex(long, LumenImageViewer&) override;
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override;

    std::shared_ptr<BasicUserModel> userModel;
    long donationCountm = 0;
    long applyCount = 0;
    std::string reputationCountNUm;
    std::string popularity, contribution, active, influence;
    std::vector<Value> simpleShareArr;
    std::vector<std::string> shareImageArr, supplyImageArr;
    std::string shopUrl;
    bool loaded = false;

    std::shared_ptr<ScrollView> totalScrollView;
    std::shared_ptr<View> nameNib;
    std::shared_ptr<ImageView> userHeaderImgView;
    std::shared_ptr<Label> nickNameLbl;
    std::shared_ptr<Button> creditScoreButton;
    std::shared_ptr<Label> scoreLaber;
    std::shared_ptr<Label> carbonDisplayLaber;
    std::shared_ptr<Label> fromWhereLaber;
    std::shared_ptr<Label> declarationLbl;
    std::vector<std::shared_ptr<ImageView>> shareThumbs, supplyThumbs;
    std::shared_ptr<View> buttonView;
    std::shared_ptr<View> businessView;
    std::shared_ptr<Button> rightButton;

  private:
    void buildPage(const Value& res);
    // The bottom bar's right button for the current friend state: "发送消息"
    // for a friend, "申请好友" for anyone else.
    void showFriendshipButton();
    std::shared_ptr<Button> friendshipButton_;
};

}  // namespace kv
