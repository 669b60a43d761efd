/*
 * Builds the evaluation form, gathers stars, category, text and photos into the shared model, and
 * hands that model over for submission. viewDidLoad creates the views first, because the type
 * request and the star and photo refreshes all work on them. Taps and the Done key lead into the
 * select, pick, delete and submit methods, which write to the model and then redraw.
 * submitCommentDetail goes through isCompleteModel and then submitGuard_ before anything is sent.
 * Answers arrive later, so their callbacks hold the screen weakly and give up when it is gone.
 */
#include "Comments/WaitforCommentDetailViewController.h"

#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/StarsView.h"
#include "Foundation/Tool.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char* kFont = "FZLTXHJW--GB1-0";
// The position matters: a button's tag is its index here plus one, and the chosen string itself is
// stored as the model's reason.
const char* const kCategories[] = {"回应速度", "发货速度", "诚信度", "其他"};

// Absent and empty read the same here, so the checks on starRank and reason need only one test.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

std::shared_ptr<View> line(const Rect& frame) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(Color::rgb(235, 230, 230));
    return view;
}

}  // namespace

// The model is shared with the caller, not copied, so stars, text and photos entered in the form
// show up in the caller's record too. It must not be null: viewDidLoad writes to it straight away.
std::shared_ptr<WaitforCommentDetailViewController> WaitforCommentDetailViewController::initWithModel(
    std::shared_ptr<WaitforCommentModel> model) {
    auto screen = std::make_shared<WaitforCommentDetailViewController>();
    screen->model = std::move(model);
    return screen;
}

WaitforCommentDetailViewController::~WaitforCommentDetailViewController() {
    // The delayed closing of the form is scheduled under this object's address, so it is cancelled
    // under the same address before that address becomes invalid.
    RunLoop::main().cancelPerforms(this);
    // The delegate was set as a plain pointer to this screen. Someone else may still hold the text
    // view, so the pointer is cleared before the screen goes.
    if (textView) textView->setDelegate(nullptr);
}

bool WaitforCommentDetailViewController::textViewShouldBeginEditing(TextView&) {
    // The offsets follow from the form's fixed layout, not from the keyboard's measured height. A
    // 480-point screen with the category panel hidden scrolls to 815 - 480 - 80 = 255; a 568-point
    // screen scrolls to 815 - 568 = 247.
    const double screenHeight = Screen::size().height;
    if (screenHeight < 500 && lowStarView->isHidden()) {
        fullScrollView->setContentOffset({0, 815 - screenHeight - 80}, false);
    } else {
        fullScrollView->setContentInset({-15, 0, 0, 0});
        fullScrollView->setContentOffset({0, 815 - screenHeight}, false);
    }
    return true;
}

void WaitforCommentDetailViewController::textViewDidEndEditing(TextView&) {
    // Takes back the -15 top inset that the start of editing may have set; after the short-screen
    // branch the inset is already zero.
    fullScrollView->setContentInset({0, 0, 0, 0});
}

bool WaitforCommentDetailViewController::textViewShouldChangeTextInRange(TextView& field, Range, const std::string& text) {
    // Only a change that consists of a single newline counts as the Done key. Longer text with a
    // newline inside it, such as a paste, is let through.
    if (text != "\n") return true;
    // Done submits, with the same checks, instead of starting a line.
    field.resignFirstResponder();
    // There is no button to disable on this path, so submitGuard_ alone keeps a second submission
    // out.
    submitCommentDetail(nullptr);
    return false;
}

void WaitforCommentDetailViewController::tip(const std::string& message, double seconds) {
    Toast::show(*view(), message, seconds, ToastPosition::Center);
}

void WaitforCommentDetailViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // Rank 0 means that no star is chosen yet, which isCompleteModel refuses. A rating left in the
    // model is dropped here, while its text and photos are kept and shown again.
    model->starRank = "0";
    // The form first, then the question for the deal's kind: its overlay
    // stands over the form, so the member waits for the answer instead of
    // filling in a form that refuses to go until it comes.
    creatView();
    uploadData();
    setTitle("我要评价");
    // Star tags are the rating plus 99, so 99 stands for zero stars.
    starView->refreshView(99);
    refreshImageView();
}

// Asks for the deal's type. A call made while a request is pending returns at once and its `then`
// is dropped; otherwise `then` runs only if a record arrives.
void WaitforCommentDetailViewController::uploadData(std::function<void()> then) {
    if (typeRequestPending_) return;
    typeRequestPending_ = true;
    // Stays false until a record arrives, so a failed repeat also blocks submission.
    isRequestTypeOver = false;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    WaitforCommentModel::requestWaitforCommentDetailData(
        model->commmentType, model->donationId, model->applyId,
        [weak, then](const WaitforCommentModel::Records& records, const std::optional<Error>&) {
            auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock());
            if (!self) return;
            // Cleared before the result is looked at, so a failed or empty answer still allows
            // another attempt, as does a call made from `then`.
            self->typeRequestPending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // On failure isRequestTypeOver stays false. isCompleteModel then refuses the form and
            // submitCommentDetail starts the request again.
            if (!records || records->empty()) return;
            self->isRequestTypeOver = true;
            // This is the value that goes out as the evaluation's type; it replaces whatever the
            // model held before.
            self->model->model_type = records->front()->model_type;
            if (then) then();
        });
}

// Builds the whole view tree with fixed frames. The autoresizing masks of lowStarView and
// containView carry the later opening of the category panel, so their frames and the height of
// commentView have to be changed together.
void WaitforCommentDetailViewController::creatView() {
    const double width = view()->bounds().size.width;
    fullScrollView = std::make_shared<ScrollView>(view()->bounds());
    // The height leaves room for the open category panel: commentView then ends at 164 + 355 + 156
    // = 675.
    fullScrollView->setContentSize({width, 800});
    view()->addSubview(fullScrollView);
    auto band = std::make_shared<View>(Rect{0, 0, width, 80});
    band->setBackgroundColor(Color::rgb(250, 247, 245));
    auto picture = std::make_shared<ImageView>(Rect{15, 15, 50, 50});
    setImageWithURL(picture, text(model->img), Image::named("LoadImageView_Small"));
    band->addSubview(picture);
    auto title = std::make_shared<Label>(Rect{75, 15, width - 90, 50});
    title->setText(text(model->modelTitle));
    title->setNumberOfLines(2);
    band->addSubview(title);
    fullScrollView->addSubview(band);
    fullScrollView->addSubview(line({0, 80, width, 1}));
    auto greeting = std::make_shared<Label>(Rect{23, 81, width - 46, 83});
    greeting->setNumberOfLines(0);
    greeting->setFont(Font::named(kFont, 12));
    greeting->setTextColor(Color::rgb(173, 173, 173));
    greeting->setText(model->isShareComment
                          ? "哈喽~本次分享已经完成,对申请者的印象又如何呢?在下方、说说你的想法吧!"
                          : "哈喽~本次分享已经完成,对收到的宝贝还满意吗?对分享者的印象又如何呢?在下方、说说你的想法吧!");
    fullScrollView->addSubview(greeting);

    commentView = std::make_shared<View>(Rect{0, 164, width, 355});
    commentView->setBackgroundColor(Color::rgb(250, 247, 245));
    commentView->addSubview(line({0, 0, width, 1}));
    auto rating = std::make_shared<Label>(Rect{38, 30, 100, 20});
    rating->setText("给本次分享评分");
    rating->setFont(Font::named(kFont, 14));
    rating->setTextColor(Color::rgb(153, 153, 153));
    commentView->addSubview(rating);
    starView = std::make_shared<Btn_StarView>(Rect{148, 27.5, 161, 25});
    // The handlers below are stored in controls that this screen owns. A strong reference in them
    // would form a cycle and the screen would never be destroyed.
    std::weak_ptr<ViewController> weak = shared_from_this();
    starView->layoutSubviewWith(5, [weak](Control& star) {
        if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock()))
            self->selectStar(star.tag());
    });
    commentView->addSubview(starView);
    commentView->addSubview(line({15, 73, 290, 1}));

    // Starts with no height and clips, so its prompt and buttons are uncovered gradually as
    // selectStar lets it grow to 156. The lower button row ends at 97 + 40 = 137, inside that
    // height.
    lowStarView = std::make_shared<View>(Rect{0, 98, width, 0});
    lowStarView->setHidden(true);
    lowStarView->setClipsToBounds(true);
    // Keeps the top edge at 98 while commentView grows; only the space below changes.
    lowStarView->setAutoresizingMask(Autoresizing::FlexibleBottomMargin);
    auto prompt = std::make_shared<Label>(Rect{(width - 280) / 2, 0, 280, 20});
    prompt->setText("你对本次交易的哪方面感觉不满意?");
    prompt->setFont(Font::named(kFont, 14));
    prompt->setTextColor(Color::rgb(153, 153, 153));
    prompt->setTextAlignment(TextAlignment::Center);
    lowStarView->addSubview(prompt);
    const double columns[] = {18, 169, 18, 169};
    const double rows[] = {42, 42, 97, 97};
    // Buttons are created row by row, so the tags come out as 1, 3, 2, 4: "诚信度" (index 2) gets tag
    // 3 and stands at the right of the first row.
    const int order[] = {0, 2, 1, 3};  // column one: response, shipping; column two: honesty, other
    for (int i = 0; i < 4; ++i) {
        const int k = order[i];
        auto button = std::make_shared<Button>(Rect{columns[i], rows[i], 134, 40});
        button->setTitle(std::string(kCategories[k]));
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(Font::named(kFont, 14));
        button->setBackgroundColor(Color::rgb(201, 191, 185));
        // Tags begin at 1, which leaves 0 free to mean no category in selectBtnTitel.
        button->setTag(k + 1);
        const long tag = k + 1;
        button->addTarget(
            [weak, tag](Control&) {
                if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock()))
                    self->selectBtnTitel(tag);
            },
            ControlEvents::TouchDown);
        lowStarView->addSubview(button);
        categoryButtons.push_back(button);
    }
    // Puts the buttons into tag order, because selectBtnTitel finds one at index tag - 1 and the
    // loop above appended them in screen order.
    std::sort(categoryButtons.begin(), categoryButtons.end(),
              [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
    commentView->addSubview(lowStarView);

    containView = std::make_shared<View>(Rect{18, 98, width, 240});
    containView->setBackgroundColor(Color::rgb(250, 247, 245));
    // The distance to the bottom of commentView stays fixed, so the text, photos and submit button
    // slide down as it grows: from 98 to 98 + 156 = 254, exactly below the open category panel.
    containView->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    textView = PlaceHolderTextView::initWithFrame({0, 0, 290, 71});
    textView->setTag(88);
    textView->setBackgroundColor(Color::clear());
    textView->layer()->setBorderWidth(1);
    textView->layer()->setBorderColor(Color::rgb(235, 230, 230));
    textView->setPlaceholder("你对本次分享有什么想法呢?来说两句吧!");
    textView->setReturnKeyType(ReturnKeyType::Done);
    textView->setDelegate(this);
    // Text already stored in the model is put back into the field.
    textView->setText(text(model->commentContent));
    containView->addSubview(textView);
    for (int i = 0; i < 3; ++i) {
        auto slot = std::make_shared<ImageView>(Rect{69.0 * i, 93, 49, 49});
        containView->addSubview(slot);
        // Lies exactly over the picture slot, so a touch on the slot reaches this button. Its
        // handler does not pass on which slot was touched, since a new photo is always appended.
        auto add = std::make_shared<Button>(slot->frame());
        add->setAccessibilityLabel("添加图片");
        add->addTarget(
            [weak](Control&) {
                if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock()))
                    self->pickImageBtnClick();
            },
            ControlEvents::TouchUpInside);
        containView->addSubview(add);
        // Covers the slot's upper right corner and is added after the add button, so it lies on
        // top and takes the touch there.
        auto remove = std::make_shared<Button>(Rect{35 + 69.0 * i, 83, 25, 25});
        remove->setImage(Image::named("img_appraise_delete"));
        // Tags 50 to 52 stand for photo indexes 0 to 2; deleteImage subtracts the 50 again.
        remove->setTag(50 + i);
        remove->setAccessibilityLabel("删除图片");
        remove->addTarget(
            [weak, i](Control&) {
                if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock()))
                    self->deleteImage(50 + i);
            },
            ControlEvents::TouchUpInside);
        containView->addSubview(remove);
        photoSlots.slots.push_back(slot);
        photoSlots.addButtons.push_back(add);
        photoSlots.deleteButtons.push_back(remove);
    }
    containView->addSubview(line({-15, 164, width, 1}));
    submitButton = std::make_shared<Button>(Rect{width - 26 - 100, 196, 100, 44});
    submitButton->setTitle("提交评价");
    // Its own action beside the photos: never taken for one of them.
    submitButton->setItem("action:submit");
    submitButton->setTitleColor(Color::white());
    submitButton->setBackgroundColor(Color::rgb(232, 58, 22));
    submitButton->layer()->setCornerRadius(4.4);
    submitButton->setClipsToBounds(true);
    // The handler is stored in the button itself, so it refers to the button weakly; a strong
    // pointer would make the button keep itself alive.
    std::weak_ptr<Button> weakSubmit = submitButton;
    submitButton->addTarget(
        [weak, weakSubmit](Control&) {
            if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock()))
                self->submitCommentDetail(weakSubmit.lock());
        },
        ControlEvents::TouchUpInside);
    containView->addSubview(submitButton);
    commentView->addSubview(containView);
    fullScrollView->addSubview(commentView);
    // A touch in the panel beside its controls puts the keyboard away, so the
    // photo slots and 提交评价 come out from under it without submitting.
    endTypingOnTouch(*commentView);
}

// Clears every button first, so at most one stays marked. A tag outside 1 to 4 only clears the
// marks and leaves model->reason as it is, which is why selectStar empties the reason itself.
void WaitforCommentDetailViewController::selectBtnTitel(long tag) {
    for (auto& button : categoryButtons) {
        button->setSelected(false);
        button->setBackgroundColor(Color::rgb(201, 191, 185));
    }
    if (tag < 1 || tag > 4) return;
    auto& chosen = categoryButtons[static_cast<std::size_t>(tag - 1)];
    chosen->setSelected(true);
    chosen->setBackgroundColor(Color::rgb(232, 58, 22));
    model->reason = kCategories[tag - 1];
}

// Turns a star's tag into a rating (tag 102 gives 3) and opens or closes the category panel only
// when the rating crosses the line between 3 and 4. Going from 2 to 3 leaves the height alone;
// growing again there would add another 156.
void WaitforCommentDetailViewController::selectStar(long tag) {
    // The previous rating has to be read before the last line overwrites it, because it tells
    // whether the panel is already open.
    const long old = Value(text(model->starRank)).integerValue();
    const long rating = tag - 99;
    const bool wasOpen = old >= 1 && old <= 3;
    // The stars keep taking the finger while the panel moves: a member who
    // corrects his choice at once gets the star he tapped last.
    starView->refreshView(tag);
    std::weak_ptr<ViewController> weak = shared_from_this();
    // Both views change by the same amount: opening takes lowStarView from 0 to 156 and
    // commentView from 355 to 511. With unequal amounts the panel would overlap containView or
    // leave a gap above it.
    auto grow = [this](double by) {
        Rect low = lowStarView->frame();
        low.size.height += by;
        lowStarView->setFrame(low);
        Rect panel = commentView->frame();
        panel.size.height += by;
        commentView->setFrame(panel);
    };
    const AnimationOptions whileMoving = AnimationOptions::AllowUserInteraction | AnimationOptions::BeginFromCurrentState;
    // Once a move ends, the panel shows as the star chosen by then asks.
    auto settled = [weak](bool) {
        if (auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock())) {
            // Reads the model's current rating, not the one that started the move. If 2 is tapped
            // and then 5 while the panel still opens, the end of either move finds 5 and hides it.
            const long now = Value(text(self->model->starRank)).integerValue();
            self->lowStarView->setHidden(!(now >= 1 && now <= 3));
        }
    };
    if (rating <= 3) {
        // Shown before the move starts, otherwise the panel would grow unseen. When closing,
        // hiding waits for the end of the move instead.
        lowStarView->setHidden(false);
        if (!wasOpen) View::animate(kPanelAnimation, 0, whileMoving, [grow] { grow(kPanelOpenHeight); }, settled);
    } else {
        if (wasOpen)
            View::animate(kPanelAnimation, 0, whileMoving, [grow] { grow(-kPanelOpenHeight); }, settled);
        else
            lowStarView->setHidden(true);
        // Four or five stars need no category. Mark and reason are both cleared, so a choice made
        // under a lower rating is not sent along.
        selectBtnTitel(0);
        model->reason = "";
    }
    model->starRank = std::to_string(rating);
}

// Shows a tip for the first check that fails and returns false. The deal's type is checked last,
// so the member first hears about what he can fill in himself. The typed text reaches the model
// only when every check passes.
bool WaitforCommentDetailViewController::isCompleteModel() {
    const std::string typed = textView->text();
    const long rank = Value(text(model->starRank)).integerValue();
    std::string failed;
    if (typed.empty())
        failed = "请输入原因";
    else if (rank == 0)
        failed = "请选择星级";
    else if (rank <= 3 && text(model->reason).empty())
        failed = "请选择评价分类";
    else if (!isRequestTypeOver)
        failed = "类型未确定，请稍后再试";
    if (!failed.empty()) {
        tip(failed, 1.0);
        return false;
    }
    model->commentContent = typed;
    return true;
}

// Validates, takes the guard's ticket and sends the model. The sender may be null, as it is when
// the Done key submits; a given button is disabled meanwhile and enabled again after a refusal or
// an answer.
void WaitforCommentDetailViewController::submitCommentDetail(const std::shared_ptr<Button>& sender) {
    // Return and the button are two ways in: one evaluation goes out at a time.
    if (submitGuard_.held()) return;
    if (sender) sender->setEnabled(false);
    const bool typeUnknown = !isRequestTypeOver;
    if (!isCompleteModel()) {
        if (sender) sender->setEnabled(true);
        // The type is asked for again while it is still unknown.
        if (typeUnknown && !textView->text().empty()) uploadData();
        return;
    }
    auto ticket = submitGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    WaitforCommentModel::submitCommentDataWith(model, [weak, sender, ticket = *ticket](bool success,
                                                                                      const std::optional<Error>& error) {
        // Comes before the early returns below, so the submission counts as ended even when the
        // screen has gone in the meantime.
        ticket.finish(success);
        auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (sender) sender->setEnabled(true);
        if (!success) {
            self->tip(error ? error->localizedDescription : std::string("评价失败"), 1.0);
            return;
        }
        self->tip("评论成功", 0.8);
        // The form stays for as long as the success message is shown, then closes. Passing this
        // screen as the owner lets the destructor cancel the call.
        RunLoop::main().performAfter(
            0.8,
            [weak] {
                auto screen = weak.lock();
                if (!screen) return;
                if (auto navigation = screen->navigationController()) navigation->popViewControllerAnimated(true);
            },
            self.get());
        // Runs at once, while the form is still visible, so the opener can reload before it
        // reappears.
        if (self->refreshData) self->refreshData();
    });
}

void WaitforCommentDetailViewController::refreshImageView() {
    // The three lists belong together by index. Call this after each change to them, or the slots
    // keep showing the old photos.
    photoSlots.refresh(model->displayThumImage, model->imageArr, model->photoIds);
}

void WaitforCommentDetailViewController::deleteImage(long tag) {
    // Tag 51 removes the photo at index 1. An index without a photo is ignored by removePhoto.
    model->removePhoto(tag - 50);
    refreshImageView();
}

void WaitforCommentDetailViewController::pickImageBtnClick() {
    // addPhoto does not check the limit itself, so it is kept here, before the picker opens.
    if (model->imageArr.size() >= WaitforCommentModel::kMaxPhotos) return;
    std::weak_ptr<ViewController> weak = shared_from_this();
    photoPicker_.show(*this, [weak](const ImagePtr& photo) {
        auto self = std::dynamic_pointer_cast<WaitforCommentDetailViewController>(weak.lock());
        if (!self) return;
        // Two sizes are made from one pick: the one limited to 1200 is uploaded, the one limited
        // to 100 is for display in the slot.
        auto large = Tool::thumbnailImageMaxSize(photo, 1200);
        auto small = Tool::thumbnailImageMaxSize(photo, 100);
        // If either size is missing nothing is added, so the photo and thumbnail lists keep the
        // same length.
        if (!large || !small) return;
        self->model->addPhoto(large, small);
        self->refreshImageView();
    });
}

}  // namespace kv
