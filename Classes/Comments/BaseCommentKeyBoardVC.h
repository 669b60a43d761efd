// The base screen of every page with the bottom comment or chat input bar:
// it owns the bar, the emoticon panel, the photo panel and a transparent
// full-screen button that puts input away; moves bar and panels between the
// system keyboard, the emoticon panel, the photo panel and rest (the set of
// bits `bottomShowComponent`: 2 keyboard, 4 emoticon panel, 8 photo panel);
// keeps the bar's text across a photo pick; and checks the text on send. It
// never talks to the service: a subclass overrides `sendMessageBtnDidTapped`,
// calls it first (false: blank text, stop), sends, and ends with
// `sendTextEnd` or `sendTextFail`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Comments/AnsweredSend.h"
#include "Comments/ChatUtilityViewController.h"
#include "Comments/EmotionsViewController.h"
#include "Comments/QSMessageInputView.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace kv {

inline constexpr const char kTalkingNotification[] = "TalkingNotification";
inline constexpr const char kCommentKeyBoardHaveBackBottomNotification[] = "CommentKeyBoardHaveBackBottom";
inline constexpr const char kDiyKeyboardWillHideKeyNotification[] = "DiyKeyboardWillHideKey";

class BaseCommentKeyBoardVC : public ViewController,
                              protected QSMessageInputViewDelegate,
                              protected DDEmotionsViewControllerDelegate,
                              protected ChatUtilityViewControllerDelegate {
  public:
    enum Component : unsigned { kKeyboard = 2, kEmotionPanel = 4, kPhotoPanel = 8 };
    static constexpr double kPanelHeight = 216;
    static constexpr double kBarHeight = 44;
    static constexpr double kAnimation = 0.25;

    BaseCommentKeyBoardVC();
    ~BaseCommentKeyBoardVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Puts all input away.
    void p_hideBottomComponent();
    void showEmotions();
    void showUtilitys();
    void fullScreenBtnDidTapped();
    void setHiddenSendMessageView(bool hidden);

    // The send contract. An answer's end takes only what it answered: the
    // text that went (sendTextEnd) and, unless the member opened the bar
    // again since, the bar and its keys.
    virtual bool sendMessageBtnDidTapped();
    void sendTextFail();
    void sendTextEnd();
    bool barOpenedSinceSend() const;
    // Hooks.
    virtual void textViewDidBeginEditing() {}
    // Whether a touch at this point of the view, while the cover is up, goes
    // to what lies below it rather than only ending the typing.
    virtual bool touchPassesCover(Point) const { return false; }
    // The bar's top edge (in the view) is now `top`: over the keys, the
    // candidates, a panel or at rest. Called inside the bar's animation.
    virtual void barMovedTo(double /*top*/) {}
    void emotionViewClickSendButton() override {}

    // Emoticon panel delegate.
    void insertEmojiFace(const std::string& token) override;
    void deleteEmojiFace() override;
    // Photo panel delegate.
    void showPhotoViewWithArr(const PhotoList& photos) override;
    void emotionBtnClick() override { showEmotions(); }
    // Bar delegate.
    void viewheightChanged(double height) override;
    void textViewEnterSend() override {}

    unsigned bottomShowComponent() const { return bottomShowComponent_; }
    double inputViewY() const { return inputViewY_; }
    const std::string& tempstr() const { return tempstr_; }
    double hotStatusHeight() const { return hotStatusHeight_; }
    double chatViewOffectYHeight() const { return chatViewOffectYHeight_; }
    // The bar's resting top edge, and the panels' places (in the view).
    double barRestY() const;
    double barAbovePanelY() const;
    double emotionRestY() const;
    double emotionShownY() const;
    double photoRestY() const;
    double photoShownY() const;

    std::optional<std::string> detailItem;
    std::shared_ptr<QSMessageInputView> chatInputView;
    std::shared_ptr<ChatUtilityViewController> ddUtility;
    std::shared_ptr<EmotionsViewController> emotions;
    std::shared_ptr<Button> fullScreenBtn;
    PhotoList imageArr = std::make_shared<std::vector<ImagePtr>>();
    bool ddUtilityClick = false;
    bool emotionViewHaveDisplay = false;
    bool isDisPlayEmotionOnly = false;
    bool isDisPlayBottomView = false;
    bool isNotDisplayToolBar = false;
    long keyBoardShowCount = 0;
    bool isHotStatus = false;

  protected:
    void notificationCenter();
    void initialInput();
    void handleWillShowKeyboard(const Notification& notification);
    void handleWillHideKeyboard(const Notification& notification);
    bool isCompact() const { return isDisPlayEmotionOnly && isNotDisplayToolBar; }
    void moveBar(double y);
    void setPanelY(View* panel, double y);
    void makeEmotions();
    void makeUtility();

    unsigned bottomShowComponent_ = 0;
    double hotStatusHeight_ = 0;
    double chatViewOffectYHeight_ = 0;
    std::string tempstr_;
    // Left with the photo panel up: the bar keeps its text on the return.
    bool keepsTextOnReturn_ = false;
    double inputViewY_ = 0;
    AnsweredSend answered_;
    ObserverSet observers_;
};

}  // namespace kv
