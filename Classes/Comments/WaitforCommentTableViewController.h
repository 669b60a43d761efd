// The deals waiting for the member's evaluation ("待评价"), one card each: the
// counterpart, the item, five stars, a text and up to three photos, submitted
// in the card for four or five stars; three stars or less open the
// evaluation form. Pages of 10, pull down to refresh, pull up for more.
#pragma once

#include <memory>
#include <vector>

#include "Comments/EvaluationPhotos.h"
#include "Comments/WaitforCommentModel.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewController.h"
#include "ui/TextView.h"

namespace kv {

class Btn_StarView;
class Button;
class ImageView;
class Label;
class PlaceHolderTextView;
class WaitforCommentTableViewCell;

class WaitforCommentTableViewCellDelegate {
  public:
    virtual ~WaitforCommentTableViewCellDelegate() = default;
    virtual void submitComment(const std::shared_ptr<WaitforCommentModel>&) {}
    virtual void pickImageArr(const std::shared_ptr<WaitforCommentModel>&, WaitforCommentTableViewCell&) {}
    virtual void changeModelTextView(const std::string&, long /*row*/) {}
    virtual void cheakWaitCommentNeedHelp() {}
    virtual void pickStarLessThanFour(const std::shared_ptr<WaitforCommentModel>&) {}
};

class WaitforCommentTableViewCell : public TableViewCell, private TextViewDelegate {
  public:
    static constexpr double kHeight = 359;
    explicit WaitforCommentTableViewCell(std::string reuseIdentifier = "cell");

    void setModel(std::shared_ptr<WaitforCommentModel> model);
    void submitButtonClick();
    void touchStar(long tag);
    void refreshImageView();
    void DeleteImage(long tag);
    // The text ended: a typed text goes to the record through the list.
    void textViewDidEndEditing();
    // A tap on the card beside its controls ends its editing (the keyboard goes).
    void fullButtonClick();
    // Done on the keyboard: the card submits, with its checks, and the keyboard goes.
    bool textFieldShouldReturn();

    std::shared_ptr<WaitforCommentModel> model;
    WaitforCommentTableViewCellDelegate* cellDelegate = nullptr;  // not owned
    long cellPath = 0;
    std::shared_ptr<ImageView> userImageView;
    std::shared_ptr<Label> useNameLaber;
    std::shared_ptr<Label> commentTypeLaber;
    std::shared_ptr<Label> shareTitleLaber;
    std::shared_ptr<Btn_StarView> startView;
    std::shared_ptr<PlaceHolderTextView> commentTextView;
    std::shared_ptr<Button> needHelpBtn;
    std::shared_ptr<Button> submitBtn;
    std::shared_ptr<View> backView;
    EvaluationSlots photoSlots;

  private:
    void awakeFromNib();
    void textViewDidEndEditing(TextView&) override { textViewDidEndEditing(); }
    bool textViewShouldChangeTextInRange(TextView&, Range, const std::string& text) override;
};

class WaitforCommentTableViewController : public TableViewController,
                                          protected WaitforCommentTableViewCellDelegate,
                                          protected PullingDelegateProtocol {
  public:
    static std::shared_ptr<WaitforCommentTableViewController> initWithStyle(TableViewStyle style) {
        return std::make_shared<WaitforCommentTableViewController>(style);
    }
    explicit WaitforCommentTableViewController(TableViewStyle style);
    ~WaitforCommentTableViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void uploadData();
    void refreshData();
    void loadMoreComment();

    void submitComment(const std::shared_ptr<WaitforCommentModel>& record) override;
    void pickImageArr(const std::shared_ptr<WaitforCommentModel>& record, WaitforCommentTableViewCell& cell) override;
    void changeModelTextView(const std::string& text, long row) override;
    void cheakWaitCommentNeedHelp() override;
    void pickStarLessThanFour(const std::shared_ptr<WaitforCommentModel>& record) override;

    const std::vector<std::shared_ptr<WaitforCommentModel>>& dataArr() const { return dataArr_; }
    long dataPage() const { return dataPage_; }

  protected:
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return WaitforCommentTableViewCell::kHeight; }
    // A deal waiting for its evaluation by its application.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    void enableTableScroll(bool keyboardShown);

    std::vector<std::shared_ptr<WaitforCommentModel>> dataArr_;
    long dataPage_ = 1;
    long requestedPage_ = 1;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    EvaluationPhotoPicker photoPicker_;
    // One evaluation on its way at a time.
    InFlightGuard submitGuard_;
    // The deal evaluated last, still shown until a reload answers without it:
    // its card must not send it again; the other cards send.
    std::shared_ptr<WaitforCommentModel> evaluatedAwaitingReload_;
    ObserverSet observers_;
};

}  // namespace kv
