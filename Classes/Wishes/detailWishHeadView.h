// The table header of the wish detail: the wisher (avatar, name, credit
// badge, city, time), the wish text, up to three pictures that open the
// full-screen viewer over all of them, and a strip with the reward, the help
// state and the helping member's avatar. Over the strip lies the cover
// through which the wisher hands the reward out. The header measures itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/LumenImageViewer.h"
#include "ui/View.h"

namespace kv {

class Button;
class ImageView;
class Label;
class ViewController;
class WishTableListModel;

class detailWishHeadViewDelegate {
  public:
    virtual ~detailWishHeadViewDelegate() = default;
    virtual void pushUserDetailView() {}
    virtual void pushHelpViewControll() {}
    virtual void pushAboutCreditViewControll() {}
    virtual void pushInformViewControll(const std::shared_ptr<ViewController>& /*screen*/) {}
};

class detailWishHeadView : public View, public LumenImageViewerDatasource {
  public:
    static constexpr double kWidth = 320;
    static constexpr double kPictureSide = 90;
    static constexpr double kStripHeight = 40;

    static std::shared_ptr<detailWishHeadView> initWithFrame(const Rect& frame);
    explicit detailWishHeadView(const Rect& frame);

    // Fills the header from the record and lays it out.
    void setReceiveModel(const std::shared_ptr<WishTableListModel>& record);
    void layoutSubviewsFrame();

    // The viewer's pictures: all of the record's, not only the three shown.
    long numberImagesForImageViewer(LumenImageViewer& viewer) override;
    std::string imageURLAtIndex(long index, LumenImageViewer& viewer) override;
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer& viewer) override;
    void menuButtonDidTappedAtIndex(long index, View* currentShowView) override;

    std::shared_ptr<WishTableListModel> receiveModel;
    detailWishHeadViewDelegate* wishDetailDdelegate = nullptr;
    std::function<void()> comfirmSendBean;
    std::function<void()> cheakOtherUserHome;
    std::function<void()> reputionBtnClick;
    Size headViewSize{kWidth, 240};

    std::shared_ptr<ImageView> headimage;
    std::shared_ptr<Label> trueNameLaber;
    std::shared_ptr<Button> reputationBtn;
    std::shared_ptr<Label> addressLaber;
    std::shared_ptr<Label> wishTimeLaber;
    std::shared_ptr<Label> declareLaber;
    std::shared_ptr<ImageView> wishImageView1, wishImageView2, wishImageView3;
    std::shared_ptr<View> contantView;
    std::shared_ptr<Label> wishBeanLaber;
    std::shared_ptr<Label> helpState;
    std::shared_ptr<ImageView> helpPersonHeadImage;
    std::shared_ptr<ImageView> helpDetailCover;
    // Whether the helping member's avatar answers taps now.
    bool helperAvatarAnswersTaps() const { return helperTappable_; }

  private:
    void openViewer(long index);
    bool helperTappable_ = false;
};

}  // namespace kv
