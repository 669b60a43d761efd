// The evaluation form of one finished deal ("我要评价"): one to five stars, a
// dissatisfaction category for three stars or less, a text, up to three
// photos. It learns the deal's evaluation type from the service first, under
// an overlay over the form (and asks again at submit while it is still
// unknown); a successful submit tells
// the opener through `refreshData` and closes the form. Return in the text
// submits; a touch in the evaluation panel beside its controls only ends the
// typing; a photo in a slot opens the full-screen viewer.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Comments/EvaluationPhotos.h"
#include "Comments/WaitforCommentModel.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Btn_StarView;
class Button;
class PlaceHolderTextView;
class ScrollView;

class WaitforCommentDetailViewController : public ViewController, protected TextViewDelegate {
  public:
    static constexpr double kPanelOpenHeight = 156;
    static constexpr double kPanelAnimation = 0.8;

    static std::shared_ptr<WaitforCommentDetailViewController> initWithModel(std::shared_ptr<WaitforCommentModel> model);
    ~WaitforCommentDetailViewController() override;

    void viewDidLoad() override;
    void uploadData(std::function<void()> then = {});
    void selectStar(long tag);
    void selectBtnTitel(long tag);
    bool isCompleteModel();
    void submitCommentDetail(const std::shared_ptr<Button>& sender);
    void refreshImageView();
    void deleteImage(long tag);
    void pickImageBtnClick();

    std::function<void()> refreshData;
    void setRefreshData(std::function<void()> block) { refreshData = std::move(block); }
    std::shared_ptr<WaitforCommentModel> model;
    bool isShareComment = false;
    bool isRequestTypeOver = false;
    std::shared_ptr<Btn_StarView> starView;
    std::shared_ptr<View> lowStarView;
    std::shared_ptr<View> containView;
    std::shared_ptr<View> commentView;
    std::shared_ptr<ScrollView> fullScrollView;
    std::shared_ptr<PlaceHolderTextView> textView;
    std::vector<std::shared_ptr<Button>> categoryButtons;
    std::shared_ptr<Button> submitButton;
    EvaluationSlots photoSlots;
    bool isTypeRequestPending() const { return typeRequestPending_; }

  protected:
    // The text scrolls into sight above the keyboard and back; Return submits.
    bool textViewShouldBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;
    bool textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) override;

  private:
    void creatView();
    void tip(const std::string& text, double seconds);
    bool typeRequestPending_ = false;
    // One evaluation on its way at a time (Return and the button are two ways in).
    InFlightGuard submitGuard_;
    EvaluationPhotoPicker photoPicker_;
};

}  // namespace kv
