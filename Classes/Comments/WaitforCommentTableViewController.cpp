/*
 * Shows a paged list of cards, each editing one evaluation record that is sent from the card or
 * passed to a separate form. cellForRow gives a card its record, and edits go into that same
 * shared object; the card calls its delegate, the list screen, for work that needs navigation,
 * photos or the network. Loading runs through requestedPage_ and dataPage_, which differ only
 * while a page is being asked for. A successful submission asks for page 1 again, and
 * evaluatedAwaitingReload_ blocks a repeat until that answers. Network callbacks hold the screen
 * weakly and stop when it has gone.
 */
#include "Comments/WaitforCommentTableViewController.h"

#include "Comments/WaitforCommentDetailViewController.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/StarsView.h"
#include "Foundation/Tool.h"
#include "Foundation/WebSiteAddress.h"
#include "device/Analytics.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv {

namespace {
// The begin and end calls of the page log both use this name, so they pair up.
constexpr const char* kPageName = "WaitforCommentTableViewController";
// Serves both as the placeholder of the text box and as the tip when a submission has no text.
constexpr const char* kEnterText = "请输入评论内容";

// A missing value reads as an empty string, so a reused card has its old label text wiped instead
// of kept.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}
}  // namespace

// --- The card ---------------------------------------------------------------------------------------

WaitforCommentTableViewCell::WaitforCommentTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    awakeFromNib();
}

// Builds the views once; setModel later only refills them. It runs inside the constructor, where
// shared_from_this cannot be used yet, so the handlers capture a plain pointer and must not
// outlive the card. Views added later lie above earlier ones, so the order of the addSubview calls
// decides which control gets a tap.
void WaitforCommentTableViewCell::awakeFromNib() {
    auto& content = *contentView();
    content.setBackgroundColor(Color::rgb(245, 240, 235));
    // The margins add up to the card: 8 + 343 + 8 is kHeight, 359, and 8 + 304 + 8 is the width of
    // 320. Change the height here and kHeight has to follow.
    backView = std::make_shared<View>(Rect{8, 8, 304, 343});
    backView->setBackgroundColor(Color::white());
    backView->layer()->setBorderWidth(1);
    backView->layer()->setBorderColor(Color::rgb(222, 222, 222));
    content.addSubview(backView);
    WaitforCommentTableViewCell* self = this;
    // Beneath every control of the card: a tap beside them puts the keyboard away.
    auto full = std::make_shared<Button>(Rect{0, 0, 320, kHeight});
    full->setAccessibilityLabel("fullButton");
    full->addTarget([self](Control&) { self->fullButtonClick(); }, ControlEvents::TouchUpInside);
    backView->addSubview(full);
    // This replaces the frame given at construction, so the button fills the 304 by 343 panel and
    // not the whole card.
    full->setFrame(backView->bounds());
    userImageView = std::make_shared<ImageView>(Rect{12, 12, 70, 70});
    // Half of the 70-point side makes the clipped picture a circle.
    userImageView->layer()->setCornerRadius(35);
    userImageView->setClipsToBounds(true);
    backView->addSubview(userImageView);
    useNameLaber = std::make_shared<Label>(Rect{94, 16, 150, 20});
    useNameLaber->setFont(Font::system(15));
    backView->addSubview(useNameLaber);
    commentTypeLaber = std::make_shared<Label>(Rect{250, 16, 40, 18});
    commentTypeLaber->setFont(Font::system(12));
    commentTypeLaber->setTextAlignment(TextAlignment::Center);
    commentTypeLaber->layer()->setBorderWidth(1);
    backView->addSubview(commentTypeLaber);
    shareTitleLaber = std::make_shared<Label>(Rect{94, 42, 196, 36});
    shareTitleLaber->setFont(Font::system(13));
    shareTitleLaber->setTextColor(Color::gray());
    shareTitleLaber->setNumberOfLines(2);
    backView->addSubview(shareTitleLaber);
    startView = std::make_shared<Btn_StarView>(Rect{12, 96, 200, 25});
    backView->addSubview(startView);
    commentTextView = PlaceHolderTextView::initWithFrame({12, 132, 280, 80});
    commentTextView->layer()->setBorderWidth(0.5);
    commentTextView->layer()->setBorderColor(Color::rgb(86, 86, 86));
    commentTextView->setPlaceholder(kEnterText);
    commentTextView->setPlaceholderColor(Color::rgb(136, 136, 136));
    commentTextView->setText("");
    // Done reaches the card as a typed newline, which textViewShouldChangeTextInRange turns into a
    // submission.
    commentTextView->setReturnKeyType(ReturnKeyType::Done);
    commentTextView->setDelegate(this);
    backView->addSubview(commentTextView);
    for (int i = 0; i < 3; ++i) {
        // Slots start 62 points apart, at x 12, 74 and 136, which leaves 12 points between the
        // 50-point pictures.
        auto slot = std::make_shared<ImageView>(Rect{12.0 + 62 * i, 224, 50, 50});
        slot->setUserInteractionEnabled(true);
        backView->addSubview(slot);
        auto add = std::make_shared<Button>(slot->frame());
        add->setAccessibilityLabel("添加图片");
        add->addTarget(
            [self](Control&) {
                // Both are tested at the tap, because cellForRow sets them only after the card is
                // built.
                if (self->cellDelegate && self->model) self->cellDelegate->pickImageArr(self->model, *self);
            },
            ControlEvents::TouchDown);
        backView->addSubview(add);
        // Sits over the top right corner of its slot: for the first one x runs from 50 to 70 while
        // the slot ends at 62. It is added after the add button so that it wins the tap where they
        // overlap.
        auto remove = std::make_shared<Button>(Rect{12.0 + 62 * i + 38, 216, 20, 20});
        remove->setImage(Image::named("img_appraise_delete"));
        // Tags 200 to 202 stand for slots 0 to 2; DeleteImage takes the 200 off again.
        remove->setTag(200 + i);
        remove->setAccessibilityLabel("删除图片");
        remove->addTarget([self, i](Control&) { self->DeleteImage(200 + i); }, ControlEvents::TouchUpInside);
        backView->addSubview(remove);
        photoSlots.slots.push_back(slot);
        photoSlots.addButtons.push_back(add);
        photoSlots.deleteButtons.push_back(remove);
    }
    needHelpBtn = std::make_shared<Button>(Rect{12, 296, 120, 30});
    needHelpBtn->setTitle("评价帮助");
    needHelpBtn->setTitleColor(Color::rgb(74, 144, 226));
    needHelpBtn->titleLabel()->setFont(Font::system(13));
    needHelpBtn->addTarget(
        [self](Control&) {
            if (self->cellDelegate) self->cellDelegate->cheakWaitCommentNeedHelp();
        },
        ControlEvents::TouchUpInside);
    backView->addSubview(needHelpBtn);
    submitBtn = std::make_shared<Button>(Rect{192, 292, 100, 36});
    submitBtn->setTitle("提交评价");
    // Grey is only a cue. The button stays enabled, and submitButtonClick does the checking.
    submitBtn->setTitleColor(Color::gray());
    submitBtn->layer()->setBorderWidth(1);
    submitBtn->layer()->setBorderColor(Color::rgb(222, 222, 222));
    submitBtn->addTarget([self](Control&) { self->submitButtonClick(); }, ControlEvents::TouchUpInside);
    backView->addSubview(submitBtn);
    // Gives the slots their look without photos until a record arrives.
    photoSlots.refresh({}, {});
}

// Binds the card to a record and redraws it from there. The record is shared with the list, so
// later edits on the card show up in dataArr_ without being copied back. A null record leaves the
// views as they were, and the other handlers then do nothing with the record.
void WaitforCommentTableViewCell::setModel(std::shared_ptr<WaitforCommentModel> record) {
    model = std::move(record);
    if (!model) return;
    WaitforCommentTableViewCell* self = this;
    startView->layoutSubviewWith(5, [self](Control& star) { self->touchStar(star.tag()); });
    const long rank = Value(text(model->starRank)).integerValue();
    // Only ranks that can be submitted from the card are drawn; a lower one shows cleared stars.
    // Adding 99 reverses the subtraction in touchStar, so rank 4 lights up to tag 103.
    if (rank < 4)
        startView->clearStarView();
    else
        startView->refreshView(rank + 99);
    setImageWithURL(userImageView, text(model->img), Image::named("img_master_small"));
    useNameLaber->setText(text(model->nickName));
    shareTitleLaber->setText(text(model->modelTitle));
    if (model->model_type == std::optional<std::string>("APP")) {
        commentTypeLaber->setText("申请");
        commentTypeLaber->setTextColor(Color::rgb(65, 117, 5));
        commentTypeLaber->layer()->setBorderColor(Color::rgb(65, 117, 5));
    } else if (model->model_type == std::optional<std::string>("SHA")) {
        commentTypeLaber->setText("分享");
        commentTypeLaber->setTextColor(Color::rgb(208, 2, 27));
        commentTypeLaber->layer()->setBorderColor(Color::rgb(208, 2, 27));
    }
    commentTextView->setText(text(model->commentContent));
    // A reused card takes the ready cue from its own deal, not from the card it was.
    submitBtn->setTitleColor(text(model->commentContent).empty() ? Color::gray() : Color::black());
    refreshImageView();
}

// Redraws from the record the card holds now, so it may be called after the card was given another
// deal.
void WaitforCommentTableViewCell::refreshImageView() {
    if (model)
        photoSlots.refresh(model->displayThumImage, model->imageArr, model->photoIds);
    else
        photoSlots.refresh({}, {});
}

// Turns the tag of the touched star into a rating: tag 100 is 1 and tag 104 is 5. Four or five is
// only stored and waits for the submit button; three or less goes straight on to the form.
void WaitforCommentTableViewCell::touchStar(long tag) {
    if (!model) return;
    startView->setUserInteractionEnabled(false);
    startView->refreshView(tag);
    const long rating = tag - 99;
    model->starRank = std::to_string(rating);
    if (rating <= 3) {
        const std::string typed = commentTextView->text();
        // The text is saved before the delegate is called, because the form is opened with this
        // same record. An empty box does not overwrite a text saved earlier.
        if (!typed.empty()) model->commentContent = typed;
        if (cellDelegate) cellDelegate->pickStarLessThanFour(model);
    }
    startView->setUserInteractionEnabled(true);
}

// Checks the text first, then the stars, and shows a tip for the first check that fails. The
// record's text is written only when both pass.
void WaitforCommentTableViewCell::submitButtonClick() {
    if (!model) return;
    const std::string typed = commentTextView->text();
    // Spaces are removed for this test only: a text of three spaces is refused, while "a b" is
    // stored with its space.
    if (replaceAll(typed, " ", "").empty()) {
        Tool::showTipsOnViewWithText(kEnterText);
        return;
    }
    // Lower ratings go through the form that touchStar opens, so here they are turned away like a
    // missing one.
    if (Value(text(model->starRank)).integerValue() <= 3) {
        Tool::showTipsOnViewWithText("请选择对此分享星级评价");
        return;
    }
    model->commentContent = typed;
    if (cellDelegate) cellDelegate->submitComment(model);
}

// Expects a tag from 200 up, as set in awakeFromNib: 201 removes the photo at index 1. The slots
// are redrawn afterwards from the changed record.
void WaitforCommentTableViewCell::DeleteImage(long tag) {
    if (!model) return;
    model->removePhoto(tag - 200);
    refreshImageView();
}

void WaitforCommentTableViewCell::fullButtonClick() { contentView()->endEditing(true); }

// Submitting reads the text box directly, so it need not wait for editing to end. The keyboard
// goes even when a check refused the submission.
bool WaitforCommentTableViewCell::textFieldShouldReturn() {
    submitButtonClick();
    contentView()->endEditing(true);
    return true;
}

// Returning false for the newline keeps it out of the text; other input passes unchanged.
bool WaitforCommentTableViewCell::textViewShouldChangeTextInRange(TextView&, Range, const std::string& typed) {
    if (typed != "\n") return true;
    textFieldShouldReturn();
    return false;
}

// Hands the text to the list by row, so cellPath must match the record's place in dataArr_. With
// an empty box, neither the record nor the button colour changes.
void WaitforCommentTableViewCell::textViewDidEndEditing() {
    const std::string typed = commentTextView->text();
    if (typed.empty()) return;
    submitBtn->setTitleColor(Color::black());
    if (cellDelegate) cellDelegate->changeModelTextView(typed, cellPath);
}

// --- The list ---------------------------------------------------------------------------------------------

WaitforCommentTableViewController::WaitforCommentTableViewController(TableViewStyle style) : TableViewController(style) {
    setTitle("待评价");
}

// The pulling helper was given this screen as its delegate, so the link is cut in case the helper
// is still held elsewhere.
WaitforCommentTableViewController::~WaitforCommentTableViewController() {
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

void WaitforCommentTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    setTitle("待评价");
    auto& table = *tableView();
    table.setSeparatorStyle(TableViewSeparatorStyle::None);
    table.setAutoresizingMask(Autoresizing::FlexibleHeight);
    table.setBackgroundColor(Color::rgb(245, 240, 235));
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    dataPage_ = 1;
    pullingDelegate_ = PullingDelegate::initWithTableView(tableView(), 0);
    pullingDelegate_->setDelegate(this);
    // The observers live in a member of this screen; a strong pointer in their handlers would make
    // the screen keep itself alive.
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto scroll = [weak](bool shown) {
        return [weak, shown](const Notification&) {
            if (auto self = std::dynamic_pointer_cast<WaitforCommentTableViewController>(weak.lock()))
                self->enableTableScroll(shown);
        };
    };
    observers_.observe(kKeyboardDidShowNotification, scroll(true));
    observers_.observe(kKeyboardWillHideNotification, scroll(false));
    // requestedPage_ starts at 1, so this loads the first page.
    uploadData();
}

void WaitforCommentTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
}

void WaitforCommentTableViewController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

// Locks scrolling while the keyboard is up. On screens under 500 points high the table also moves
// by 100, relative to where it is: y 0 becomes -100 on show and 0 again on hide, so shows and
// hides have to come in pairs.
void WaitforCommentTableViewController::enableTableScroll(bool keyboardShown) {
    tableView()->setScrollEnabled(!keyboardShown);
    if (Screen::size().height < 500) {
        Rect f = tableView()->frame();
        f.origin.y += keyboardShown ? -100 : 100;
        tableView()->setFrame(f);
    }
}

void WaitforCommentTableViewController::uploadData() {
    ProgressOverlay::showAddedTo(*view(), true);
    // The callback keeps the number it asked for, as requestedPage_ may have changed by the time
    // the answer comes.
    const long page = requestedPage_;
    std::weak_ptr<ViewController> weak = shared_from_this();
    WaitforCommentModel::requestWaitforCommentListDataPage(
        page, [weak, page](const WaitforCommentModel::Records& records, const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<WaitforCommentTableViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (records) {
                // Page 1 replaces the list; later pages are added at its end.
                if (page == 1) self->dataArr_.clear();
                self->dataArr_.insert(self->dataArr_.end(), records->begin(), records->end());
                // The page counts only once it arrived: a failed one is asked again.
                self->dataPage_ = page;
            } else if (error) {
                Toast::show(*self->view(), error->localizedDescription, 0.5, ToastPosition::Center);
            } else {
                // Neither records nor an error counts as an empty page: page 1 empties the list, a
                // later page leaves it alone, and the page number still advances.
                if (page == 1) self->dataArr_.clear();
                self->dataPage_ = page;
            }
            // Drops a request that failed. With pages 1 and 2 loaded, a failed page 3 sets this
            // back to 2, and loadMoreComment asks for 3 again.
            self->requestedPage_ = self->dataPage_;
            // The evaluated card left with this list.
            if (page == 1 && (records || !error)) self->evaluatedAwaitingReload_.reset();
            // Runs after failures too, so that the pulling state ends either way. The screen is
            // looked up again because it may go before the posted work runs.
            RunLoop::main().post([weak] {
                auto screen = std::dynamic_pointer_cast<WaitforCommentTableViewController>(weak.lock());
                if (!screen) return;
                if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
                screen->tableView()->reloadData();
            });
        });
}

void WaitforCommentTableViewController::refreshData() {
    requestedPage_ = 1;
    uploadData();
}

// Counts from the last page that arrived, not from the last one asked for.
void WaitforCommentTableViewController::loadMoreComment() {
    requestedPage_ = dataPage_ + 1;
    uploadData();
}

// Type 0 reloads from page 1 and type 1 fetches the next page; other values load nothing.
bool WaitforCommentTableViewController::reloadWithPullingType(int type) {
    if (type == 0) refreshData();
    if (type == 1) loadMoreComment();
    return true;
}

void WaitforCommentTableViewController::scrollViewDidScroll(ScrollView& scroll) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scroll);
}

void WaitforCommentTableViewController::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scroll, willDecelerate);
}

long WaitforCommentTableViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(dataArr_.size());
}

std::shared_ptr<TableViewCell> WaitforCommentTableViewController::cellForRow(TableView& table, const IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<WaitforCommentTableViewCell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = std::make_shared<WaitforCommentTableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // Set on every use, since a reused card still carries the row of its former deal.
    cell->cellPath = path.row;
    cell->cellDelegate = this;
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size())
        cell->setModel(dataArr_[static_cast<std::size_t>(path.row)]);
    return cell;
}

// Builds a key from both ids, for example "deal:12/34"; a missing id leaves its side empty, and a
// row outside the list gives an empty string.
std::string WaitforCommentTableViewController::itemForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataArr_.size()) return {};
    const auto& deal = *dataArr_[static_cast<std::size_t>(path.row)];
    return "deal:" + deal.applyId.value_or("") + "/" + deal.donationId.value_or("");
}

// Sends one evaluation. A record that was just accepted is refused by pointer identity, and so is
// any record while the guard gives no ticket.
void WaitforCommentTableViewController::submitComment(const std::shared_ptr<WaitforCommentModel>& record) {
    if (!record || record == evaluatedAwaitingReload_) return;
    auto ticket = submitGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    WaitforCommentModel::submitCommentDataWith(record, [weak, record, ticket = *ticket](
                                                           bool success, const std::optional<Error>& error) {
        // Comes before the screen lookup, so the ticket is settled even when the screen has gone.
        ticket.finish(success);
        auto self = std::dynamic_pointer_cast<WaitforCommentTableViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (success) {
            Toast::show(*self->view(), "评论成功", 0.8, ToastPosition::Center);
            // The evaluated card waits for a reload that answers: while it
            // still shows, its 提交评价 would send it again. The others send.
            self->evaluatedAwaitingReload_ = record;
            // The accepted record is marked before the guard opens again, which leaves no moment
            // in which its card could send twice.
            self->submitGuard_.rearm();
            self->refreshData();
        } else {
            Toast::show(*self->view(), error ? error->localizedDescription : std::string("评论失败"), 0.8,
                        ToastPosition::Center);
        }
    });
}

// Adds a photo to the record, not to the card. The callback holds the record strongly, so the
// photo reaches the right deal even if the list reloads or the card is reused while the picker is
// open.
void WaitforCommentTableViewController::pickImageArr(const std::shared_ptr<WaitforCommentModel>& record,
                                                     WaitforCommentTableViewCell& cell) {
    if (record->imageArr.size() >= WaitforCommentModel::kMaxPhotos) return;
    std::weak_ptr<TableViewCell> weakCell = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
    photoPicker_.show(*this, [record, weakCell](const ImagePtr& photo) {
        auto large = Tool::thumbnailImageMaxSize(photo, 1200);
        auto small = Tool::thumbnailImageMaxSize(photo, 100);
        if (!large || !small) return;
        const Size s = small->size();
        const double side = std::min(s.width, s.height);
        if (side <= 0) return;
        // Cuts the middle square out of the small picture: 100 by 75 gives a side of 75 starting
        // at x 12.5, y 0.
        auto square = small->cropped({(s.width - side) / 2, (s.height - side) / 2, side, side});
        if (!square) return;
        record->addPhoto(large, square);
        if (auto cell = std::dynamic_pointer_cast<WaitforCommentTableViewCell>(weakCell.lock())) cell->refreshImageView();
    });
}

// The row is checked because the list may have become shorter since the card was filled. Reloading
// then fills the cards again from their records.
void WaitforCommentTableViewController::changeModelTextView(const std::string& typed, long row) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArr_.size()) return;
    dataArr_[static_cast<std::size_t>(row)]->commentContent = typed;
    tableView()->reloadData();
}

void WaitforCommentTableViewController::cheakWaitCommentNeedHelp() {
    auto page = std::make_shared<ComonWebViewController>();
    page->webViewTitle = "帮助说明";
    page->webViewUrl = webSiteBaseAddress() + "wap/novice/11.html";
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void WaitforCommentTableViewController::pickStarLessThanFour(const std::shared_ptr<WaitforCommentModel>& record) {
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    // The push is posted so that touchStar can finish and switch its stars back on first. Ending
    // the editing above has by then passed any typed text to the record.
    RunLoop::main().post([weak, record] {
        auto self = std::dynamic_pointer_cast<WaitforCommentTableViewController>(weak.lock());
        if (!self) return;
        auto form = WaitforCommentDetailViewController::initWithModel(record);
        std::weak_ptr<ViewController> list = self;
        // The form calls this to reload the list; the weak pointer keeps the form from holding the
        // list alive.
        form->refreshData = [list] {
            if (auto screen = std::dynamic_pointer_cast<WaitforCommentTableViewController>(list.lock()))
                screen->refreshData();
        };
        if (auto navigation = self->navigationController()) navigation->pushViewController(form, true);
    });
}

}  // namespace kv
