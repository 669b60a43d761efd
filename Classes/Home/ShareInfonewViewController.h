// The information article page "资讯详情": headline, source and time, the
// body around the first picture (which opens the picture pager), the comment
// count in the navigation bar (which opens the article's comments), and a
// bottom bar to share the article out ("转发", only with a share app
// installed) or to write a comment ("评论") in the input bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/SendMessageBaseViewController.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/InFlightGuard.h"
#include "Home/DiscoveryDetailModel.h"
#include "Home/DiscoveryModel.h"
#include "ui/Font.h"

namespace kv {

class BarButtonItem;
class ImageView;
class ScrollView;

class ShareInfonewViewController : public SendMessageBaseViewController {
  public:
    static std::shared_ptr<ShareInfonewViewController> init() { return std::make_shared<ShareInfonewViewController>(); }
    ShareInfonewViewController() { isNeedHideEmotion = true; }

    void setDiscoveryModel(std::shared_ptr<DiscoveryModel> entry) { discoveryModel = std::move(entry); }
    void viewDidLoad() override;

    // Built once the article arrived.
    void drawMainView();
    void drawTapBtn();
    // The comment-count button: as loaded, and after each posted comment.
    std::shared_ptr<BarButtonItem> rightBarButtonItem();
    std::shared_ptr<BarButtonItem> newrightBarButtonItem();
    void commBtnBarAction();
    void pushBigImage();
    void shareInfoAction();
    // Shares the article to the installed app at that position of the sheet.
    void DidTapOnItemAtIndex(long index);
    void replyCommentByCommentWithCell();
    bool sendMessageBtnDidTapped() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;

    // The height a text needs wrapped by words within `width` in `font`.
    static double getHeightWithString(const std::string& text, double width, const Font& font);
    // The count the comment button shows: the article's plus those posted here.
    std::string commentCountText() const;

    std::shared_ptr<DiscoveryModel> discoveryModel;
    std::shared_ptr<DiscoveryDetailModel> detailModel;
    std::vector<ShareTarget> APPArr;
    long commNum = 0;
    // The article's request is out.
    bool loadingArticle = false;
    std::shared_ptr<View> shareV;
    std::shared_ptr<ScrollView> mainScrollView;
    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<Button> moreImagesButton;
    std::shared_ptr<Button> shareButton;
    std::shared_ptr<Button> commentButton;
    std::shared_ptr<ShareOutSheet> shareSheet;

  private:
    std::string articleId() const { return discoveryModel ? discoveryModel->activityId : std::string(); }
    std::shared_ptr<BarButtonItem> countItem(const std::string& count);

    // A comment that failed stays in the bar for the next try.
    bool keepTyped_ = false;
    InFlightGuard postGuard_;
};

}  // namespace kv
