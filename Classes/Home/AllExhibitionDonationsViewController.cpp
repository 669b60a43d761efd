/*
 * Shows posts with their pictures and comments in a paged table and lets the member comment, reply
 * or report a picture. Pages come in through `request`, which replaces or extends the array of
 * posts and reloads the table; a row's height and its views are worked out separately from the
 * same measurements and must be changed together. A tap on comment or reply stores the row and
 * name that the later send reads. Sent comments wait in a list of their own, merged into the rows
 * until a refresh succeeds. A picture tap carries its row through the viewer to the report form.
 */
#include "Home/AllExhibitionDonationsViewController.h"

#include <cmath>

#include "Comments/InfoCommentBar.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Friends/AllBaskExhibitionCell.h"
#include "Items/BaskModels.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"

namespace kv {
namespace {

// The views a fill adds to a row sit in one container, so a reused row drops them first.
constexpr long kExtrasTag = 9090;
const char kCommentButtonTitle[] = "     评论";

// The fallback heights of 30 and 25 passed for the two bars equal those in `fill`, so a missing
// picture gives the same height in measuring and in drawing.
double imageHeight(const char* name, double fallback) {
    auto image = Image::named(name);
    return image ? image->size().height : fallback;
}

std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

std::shared_ptr<AllExhibitionDonationsViewController> AllExhibitionDonationsViewController::self() {
    return std::static_pointer_cast<AllExhibitionDonationsViewController>(shared_from_this());
}

// The table and the pulling helper were given a plain pointer to this screen and may outlive it,
// so both are detached here. The fields are used rather than the accessors, which would create
// what is missing.
AllExhibitionDonationsViewController::~AllExhibitionDonationsViewController() {
    if (baskDisplayTableView_) {
        baskDisplayTableView_->setDataSource(nullptr);
        baskDisplayTableView_->setDelegate(nullptr);
    }
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

// A single picture is a third of the width less 4, and 150 high; several stand side by side as
// 75-point squares, 80 apart. At index 2 with a text height of 40 the frame starts at 57.5 + 160 =
// 217.5 across and 93 down.
Rect AllExhibitionDonationsViewController::pictureFrame(std::size_t index, std::size_t count, double textHeight,
                                                       double applicationWidth) {
    if (count == 1) return Rect{57.5, textHeight + 53, applicationWidth / 3 - 4, 150};
    return Rect{57.5 + 80 * static_cast<double>(index), textHeight + 53, 75, 75};
}

// Name and text are escaped before they go into the markup, so that a typed angle bracket is shown
// rather than read as a tag; only the font tag written here takes effect.
std::string AllExhibitionDonationsViewController::replyContent(const std::string& name, const std::string& text) {
    return format("回复:<font size=12 color='#86a829'>%@:</font>%@", MarkupLabel::escape(name), MarkupLabel::escape(text));
}

// Puts "w_" before the last path part: "pic/a.jpg" has its last slash at index 3 and becomes
// "pic/w_a.jpg". Text without a slash comes back unchanged.
std::string AllExhibitionDonationsViewController::viewerAddress(const std::string& address) {
    const std::size_t slash = address.rfind('/');
    if (slash == std::string::npos) return address;
    return address.substr(0, slash + 1) + "w_" + address.substr(slash + 1);
}

const std::shared_ptr<TableView>& AllExhibitionDonationsViewController::baskDisplayTableView() {
    if (!baskDisplayTableView_) {
        baskDisplayTableView_ =
            std::make_shared<TableView>(Rect{0, 0, 320, Screen::size().height - 108}, TableViewStyle::Plain);
        baskDisplayTableView_->setBackgroundColor(Color::clear());
        baskDisplayTableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
        baskDisplayTableView_->setDataSource(this);
        baskDisplayTableView_->setDelegate(this);
    }
    return baskDisplayTableView_;
}

const std::shared_ptr<PullingDelegate>& AllExhibitionDonationsViewController::pullingDelegate() {
    if (!pullingDelegate_) {
        pullingDelegate_ = PullingDelegate::initWithTableView(baskDisplayTableView(), 0);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void AllExhibitionDonationsViewController::viewDidLoad() {
    allExhibitionDonationsPageNum = 1;
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // The list runs to the foot of the page it is shown on, whatever height
    // the page is given.
    baskDisplayTableView()->setFrame(Rect{0, 0, 320, view()->bounds().height()});
    baskDisplayTableView()->setAutoresizingMask(Autoresizing::FlexibleHeight);
    // The table is added before the base class sets itself up, so views the base adds lie above
    // the list. The message bar is touched only after that call.
    view()->addSubview(baskDisplayTableView());
    SendMessageBaseViewController::viewDidLoad();
    pullingDelegate();
    std::weak_ptr<AllExhibitionDonationsViewController> weak = self();
    observers_.observe("keyboardHide", [weak](const Notification& note) {
        if (auto screen = weak.lock()) screen->keyboardWillHide(note);
    });
    observers_.observe("allExhibitionDonationsListLoadata", [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->loadMoreData();
    });
    replyNameStr.clear();
    setHiddenSendMessageView(true);
    if (currentUserId().empty()) return;
    setHiddenSendMessageView(false);
    if (auto key = emotionBtn()) key->setHidden(true);
    Rect field = messageTextView()->frame();
    messageTextView()->setFrame(Rect{15, 5, 245, field.size.height});
    Rect bar = sendMessageView()->frame();
    // Puts the bar 28 points below the lower edge of the screen, at 596 for a height of 568, so it
    // is unhidden but out of sight until a comment opens it.
    bar.origin.y = Screen::size().height + 28;
    sendMessageView()->setFrame(bar);
}

// Each appearance asks for the first page again, so a list grown to several pages shrinks back to
// one when the answer succeeds, also on return from the report form.
void AllExhibitionDonationsViewController::viewWillAppear(bool animated) {
    SendMessageBaseViewController::viewWillAppear(animated);
    refreshData();
}

// --- Pages ----------------------------------------------------------------------------------------

void AllExhibitionDonationsViewController::refreshData() { request(false); }
void AllExhibitionDonationsViewController::loadMoreData() { request(true); }

// One page is fetched at a time. A call while signed out or while a page is under way sends
// nothing, but still reloads so that the pulling helper is told the load has ended. This also
// keeps two quick calls for more from asking for the same page twice.
void AllExhibitionDonationsViewController::request(bool next) {
    auto user = UserModel::sharedUser();
    if (currentUserId().empty() || loadingPage) {
        reloadData();
        return;
    }
    loadingPage = true;
    // The number is raised only locally here; the field follows once the page has come. With the
    // field at 2, loading more asks for page 3 and a refresh for page 1.
    const long page = next ? allExhibitionDonationsPageNum + 1 : 1;
    const Value parameters = Value::dictionary(
        {{"userId", currentUserId()}, {"pageSize", 9}, {"sPage", page}, {"ticket", user->ticket().value_or("")}});
    std::weak_ptr<AllExhibitionDonationsViewController> weak = self();
    AllBaskExhibitionModel::requestExhibitionAllBaskShareData(
        [weak, next, page](const auto& posts, bool ok) {
            auto screen = weak.lock();
            if (!screen) return;
            // Cleared for success and failure alike; left set, it would block each later request.
            screen->loadingPage = false;
            // A failed page keeps the posts and the page number, so it is asked for
            // again, and the member hears of it.
            if (!ok) Tool::showTipsOnViewWithText("请求数据失败");
            if (ok) {
                // A refresh empties the list only now, with the new posts in hand, so the old rows
                // stay visible meanwhile. The pending comments go too, since they would appear
                // twice beside the same comments from the service; a further page keeps them
                // because the earlier posts stay.
                if (!next) {
                    screen->allBaskExhibitionDArr.clear();
                    screen->pendingComments.clear();
                }
                screen->allBaskExhibitionDArr.insert(screen->allBaskExhibitionDArr.end(), posts.begin(), posts.end());
                screen->allExhibitionDonationsPageNum = page;
            }
            screen->reloadData();
        },
        parameters);
}

void AllExhibitionDonationsViewController::reloadData() {
    baskDisplayTableView()->reloadData();
    pullingDelegate()->dataSourceDidFinishedLoading();
}

// Type 0 refreshes and 1 loads more; other values do nothing. The result is true even if `request`
// sends nothing because a page is under way.
bool AllExhibitionDonationsViewController::reloadWithPullingType(int type) {
    if (type == 0) refreshData();
    if (type == 1) loadMoreData();
    return true;
}

// The screen is the table's delegate, so the pulling helper learns of scrolling through this call
// and the one below.
void AllExhibitionDonationsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void AllExhibitionDonationsViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- Rows -----------------------------------------------------------------------------------------

long AllExhibitionDonationsViewController::numberOfRows(TableView& table, long) {
    if (&table != baskDisplayTableView_.get()) return 0;
    return static_cast<long>(allBaskExhibitionDArr.size());
}

// `row` must be in range. With `newestFirst` the service's comments are taken from back to front,
// three of them as 2, 1, 0; the pending ones follow in the order they were sent in either case.
// Both orders hold the same comments, so measuring and filling a row work on the same set.
Value AllExhibitionDonationsViewController::commentDictionary(long row, bool newestFirst) const {
    Value records = Value::array();
    const auto& post = *allBaskExhibitionDArr[static_cast<std::size_t>(row)];
    const Value& comments = post.comments["comments"];
    if (comments.isArray()) {
        const Array& list = comments.asArray();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value& comment = list[newestFirst ? list.size() - 1 - i : i];
            records.append(Value::dictionary({{"userid", comment["userid"]},
                                              {"true_name", comment["true_name"]},
                                              {"content", comment["content"]}}));
        }
    }
    const std::string key = post.displayShaInfo["disShareId"].stringValue();
    // Matched by the post's id and not by row, so a pending comment stays with its post wherever
    // that stands in the list.
    for (const PendingComment& pending : pendingComments) {
        if (pending.postKey != key) continue;
        records.append(Value::dictionary(
            {{"userid", currentUserId()}, {"true_name", pending.trueName}, {"content", pending.content}}));
    }
    return Value::dictionary({{"row", format("%ld", row)}, {"commentMutabArr", records}});
}

// Measures with the origin, width, font and escaping that `fill` gives the visible label, so the
// height fits the text drawn. The fraction is dropped: 39.6 becomes 39.
double AllExhibitionDonationsViewController::textHeight(const AllBaskExhibitionModel& post) const {
    MarkupLabel measure(Rect{BaskCommentCell::kCommentX, BaskCommentCell::kTextTop, 250, 20});
    measure.setFont(Font::system(16));
    measure.setText(MarkupLabel::escape(post.displayShaInfo["content"].stringValue()));
    return std::floor(measure.optimumSize().height);
}

// Has to agree with the places `fill` uses: 67 is the same sum of gaps, and the two bars are the
// same pictures, adding 55 when both fall back. A row with comments gets 82 instead of 67, which
// is 15 points more for the comment block.
double AllExhibitionDonationsViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) >= allBaskExhibitionDArr.size()) return 0;
    const auto& post = *allBaskExhibitionDArr[static_cast<std::size_t>(indexPath.row)];
    const std::size_t pictures = post.displayShaInfo["fileNames"].size();
    const double bars = imageHeight("baskUser_bg", 30) + imageHeight("baskAply_Butbg", 25);
    const Value comments = commentDictionary(indexPath.row, false);
    const double extra = comments["commentMutabArr"].empty() ? 67 : 77 + 5;
    return textHeight(post) + pictureBlockHeight(pictures) + extra + bars +
           BaskCommentCell::cellBaskHeightForComment(comments);
}

// Names a row by its post's id and not its place, so the name stays with the post when others come
// before it.
std::string AllExhibitionDonationsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    if (&table != baskDisplayTableView_.get()) return {};
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= allBaskExhibitionDArr.size())
        return {};
    return "post:" + allBaskExhibitionDArr[static_cast<std::size_t>(indexPath.row)]
                         ->displayShaInfo["disShareId"]
                         .stringValue();
}

std::shared_ptr<TableViewCell> AllExhibitionDonationsViewController::cellForRow(TableView& table,
                                                                               const IndexPath& indexPath) {
    if (&table != baskDisplayTableView_.get()) return nullptr;
    auto cell = std::dynamic_pointer_cast<AllBaskExhibitionCell>(table.dequeueReusableCell("allBaskCell"));
    if (!cell) cell = AllBaskExhibitionCell::fromNib();
    cell->delegate = std::dynamic_pointer_cast<CommandMasterDelegate>(shared_from_this());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (static_cast<std::size_t>(indexPath.row) < allBaskExhibitionDArr.size()) fill(*cell, indexPath.row);
    return cell;
}

// Lays the row out from top to bottom: text, pictures, share line, comment button, comments. Each
// place adds up the heights above it, so the order of the steps matters. `row` must be in range;
// the copied pointer holds the post while the views are filled.
void AllExhibitionDonationsViewController::fill(AllBaskExhibitionCell& cell, long row) {
    const auto post = allBaskExhibitionDArr[static_cast<std::size_t>(row)];
    if (auto old = cell.contentView()->viewWithTag(kExtrasTag)) old->removeFromSuperview();
    auto extras = std::make_shared<View>(cell.contentView()->bounds());
    extras->setTag(kExtrasTag);
    extras->setAutoresizingMask(Autoresizing::FlexibleSize);
    cell.contentView()->addSubview(extras);

    cell._baskAuthorLabel->setText(post->displayShaUser["true_name"].stringValue());
    cell._baskAuthorLabel->setTextColor(Color::rgb(137, 169, 53));
    setImageWithURL(cell._baskAuthorView, post->displayShaUser["usr_img"].stringValue(), Image::named("default_avatar"));
    cell._baskAuthorView->layer()->setCornerRadius(cell._baskAuthorView->frame().size.height / 2);
    cell._baskAuthorView->setClipsToBounds(true);
    cell._baskDateLabel->setText(
        ShareDate::messageListFormattedFromTimeString(post->displayShaInfo["createTm"]).value_or(""));
    cell._baskDateLabel->setTextAlignment(TextAlignment::Right);
    const double text = textHeight(*post);
    cell._baskCommentLabel->setFont(Font::system(16));
    cell._baskCommentLabel->setText(MarkupLabel::escape(post->displayShaInfo["content"].stringValue()));
    cell._baskCommentLabel->setFrame(Rect{BaskCommentCell::kCommentX, BaskCommentCell::kTextTop, 250, text});

    const Value& files = post->displayShaInfo["fileNames"];
    const std::size_t count = files.isArray() ? files.size() : 0;
    // The pictures of one row share a height, so the last one stands for them all: 150 for a
    // single picture, 75 for several, 0 for none.
    double lastPicture = 0;
    std::weak_ptr<AllExhibitionDonationsViewController> weak = self();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string address = files[i].stringValue();
        auto picture = std::make_shared<ImageView>(pictureFrame(i, count, text, Screen::size().width));
        picture->setContentMode(ContentMode::ScaleToFill);
        picture->setClipsToBounds(true);
        picture->setTag(static_cast<long>(i));
        picture->setUserInteractionEnabled(true);
        picture->setAccessibilityLabel("晒单图片");
        setImageWithURL(picture, address, Image::named("home_cell_image_default"));
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& recognizer) {
            auto screen = weak.lock();
            auto* tapped = dynamic_cast<TapGestureRecognizer*>(&recognizer);
            if (screen && tapped) screen->showBigImage(*tapped);
        });
        // These values travel with the tap: showBigImage reads the address, and the report reads
        // the row from the copy the viewer keeps.
        tap->attachedValues() = Value::dictionary({{"imageURL", address}, {"row", row}});
        picture->addGestureRecognizer(tap);
        extras->addSubview(picture);
        lastPicture = picture->frame().size.height;
    }
    auto shareLineImage = Image::named("baskUser_bg");
    const Size lineSize = shareLineImage ? shareLineImage->size() : Size{250, 30};
    // The pictures start at text + 53, so 60 leaves 7 points below them. With a text height of 40
    // and one picture, that picture spans 93 to 243 and the line starts at 250.
    auto shareLine = std::make_shared<ImageView>(Rect{57.5, lastPicture + text + 60, lineSize.width, lineSize.height});
    shareLine->setImage(shareLineImage);
    auto shareText = std::make_shared<MarkupLabel>(Rect{0, 5, lineSize.width, lineSize.height - 5});
    shareText->setText(format("<font size=16 color='#86a829'> %@:</font>%@",
                              MarkupLabel::escape(post->donatorInfo["true_name"].stringValue()),
                              MarkupLabel::escape(post->displayShaInfo["title"].stringValue())));
    shareLine->addSubview(shareText);
    extras->addSubview(shareLine);

    auto buttonImage = Image::named("baskAply_Butbg");
    const Size buttonSize = buttonImage ? buttonImage->size() : Size{60, 25};
    // Continues the sum: with the fallback line height of 30 the button starts at 150 + 40 + 67 +
    // 30 = 287, 7 points below the line, and with its own 25 it ends at 312, the collapse height
    // set below.
    auto comment =
        std::make_shared<Button>(Rect{57.5, lastPicture + text + 67 + lineSize.height, buttonSize.width, buttonSize.height});
    comment->setBackgroundImage(buttonImage);
    comment->setTitle(kCommentButtonTitle);
    comment->setTitleColor(Color::black());
    comment->titleLabel()->setFont(Font::system(12));
    comment->setTag(row);
    comment->setAccessibilityLabel("评论");
    comment->addTarget([weak, row](auto&&...) { if (auto screen = weak.lock()) screen->commentButtonSelectedDonation(row); },
                       ControlEvents::TouchUpInside);
    extras->addSubview(comment);

    cell.cellCollapseHeight = lastPicture + text + 67 + lineSize.height + buttonSize.height;
    cell.allCommentDict = commentDictionary(row, true);
    cell.layoutComments();
}

// --- Commenting -----------------------------------------------------------------------------------

void AllExhibitionDonationsViewController::commentButtonSelectedDonation(long row) {
    cellTag = row;
    replyNameStr.clear();
    replyCommentByCommentWithCell();
}

// `index` is used as the row of the post; the name turns the next send into a reply, where
// commentButtonSelectedDonation clears it.
void AllExhibitionDonationsViewController::didSelectMenuListItemAtIndex(const std::string& name, long index) {
    cellTag = index;
    replyNameStr = name;
    replyCommentByCommentWithCell();
}

void AllExhibitionDonationsViewController::replyCommentByCommentWithCell() {
    reloadData();
    // The reply hint appears only when a name is set. The bar is opened before the text view takes
    // the focus, which brings up the keyboard and with it keyboardWillShow.
    infocomment::openBar(*this, replyNameStr.empty() ? std::string() : std::string("回复"), false);
    messageTextView()->becomeFirstResponder();
}

void AllExhibitionDonationsViewController::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void AllExhibitionDonationsViewController::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
}

bool AllExhibitionDonationsViewController::sendMessageBtnDidTapped() {
    if (sendGuard_.held()) return false;
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    if (cellTag < 0 || static_cast<std::size_t>(cellTag) >= allBaskExhibitionDArr.size()) return false;
    // Taken only after the checks above have passed: a send refused by them must not leave the
    // guard held, which would stop the next one.
    auto ticket = sendGuard_.begin();
    if (!ticket) return false;
    view()->endEditing(true);
    const std::string typed = messageTextView()->text();
    const auto post = allBaskExhibitionDArr[static_cast<std::size_t>(cellTag)];
    const std::string name = replyNameStr;
    const std::string content = name.empty() ? typed : replyContent(name, typed);
    auto user = UserModel::sharedUser();
    const std::string trueName = user->true_name.value_or(user->userName().value_or(""));
    // Until the refresh it looks as the service will give it back.
    PendingComment pending{post->displayShaInfo["disShareId"].stringValue(), trueName, content};
    ProgressOverlay::showAddedTo(*view(), true);
    // `pending` is captured by value with the post's id, so a refresh during the send does not
    // change which post the comment belongs to.
    std::weak_ptr<AllExhibitionDonationsViewController> weak = self();
    AllBaskExhibitionModel::postBaskComment(
        content, post->displayShaInfo["disShareId"].stringValue(),
        [weak, pending, ticket = *ticket](const Value& answer, const std::optional<Error>& error) {
            ticket.finish(!error);
            auto screen = weak.lock();
            if (!screen) return;
            ProgressOverlay::hideAllFor(*screen->view(), true);
            if (error) {
                screen->sendTextFail();
                Toast::show(*screen->view(), error->localizedDescription, 1.5, ToastPosition::Center);
                return;
            }
            // Shown under its post until the next refresh brings it from the service.
            screen->pendingComments.push_back(pending);
            screen->replyNameStr.clear();
            screen->messageTextView()->setPlaceholder("");
            screen->sendTextEnd();
            // The bar is empty again: the next comment can go.
            screen->sendGuard_.rearm();
            infocomment::parkBar(*screen);
            std::string message = "评论成功";
            for (const Value& entry : answer.valueForKeyPath("res.actionProps").asArray()) {
                message += "\n" + Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
            }
            Toast::show(*screen->view(), message, 1.5, ToastPosition::Center);
            screen->reloadData();
        });
    // True means the comment was handed to the request, not that it was accepted; the outcome
    // arrives in the callback.
    return true;
}

// --- Pictures and reports -------------------------------------------------------------------------

void AllExhibitionDonationsViewController::showBigImage(TapGestureRecognizer& recognizer) {
    auto viewer = LumenImageViewer::init();
    viewer->imageCallBackDelegate = std::dynamic_pointer_cast<LumenImageViewerTapCallBackDelegate>(shared_from_this());
    // The viewer keeps a recogniser carrying what the tapped one carries: the picture and its row.
    auto cause = std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) {});
    cause->attachedValues() = recognizer.attachedValues();
    viewer->causeTapGesture = cause;
    viewer->imageURL = viewerAddress(recognizer.attachedValues()["imageURL"].stringValue());
    viewer->senderView = std::dynamic_pointer_cast<ImageView>(recognizer.view() ? recognizer.view()->shared_from_this()
                                                                                : nullptr);
    viewer->presentFromRootViewController();
}

void AllExhibitionDonationsViewController::menuButtonDidTappedAtIndex(long, View* currentShowView,
                                                                      const std::string& imageURL,
                                                                      LumenImageViewer& selfView) {
    // The row comes from the recogniser showBigImage attached; without one, -1 fails the test
    // below and nothing is opened.
    const long row = selfView.causeTapGesture ? selfView.causeTapGesture->attachedValues()["row"].intValue() : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= allBaskExhibitionDArr.size()) return;
    // Held by pointer, so the form describes the post chosen even if a refresh changes the list
    // while the sheet is open.
    const auto post = allBaskExhibitionDArr[static_cast<std::size_t>(row)];
    std::weak_ptr<AllExhibitionDonationsViewController> weak = self();
    View* host = currentShowView ? currentShowView : view().get();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("您正在举报当前图片"), std::vector<std::string>{"举报", "取消"},
        [host](const std::shared_ptr<ActionSheet>& sheet) { sheet->showInView(*host); },
        [weak, post, imageURL](long choice, const std::string&) {
            auto screen = weak.lock();
            if (!screen || choice != 0) return;
            auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
            form->type = "DONATION";
            form->bconentid = post->displayShaInfo["disShareId"].stringValue();
            form->key = post->displayShaInfo["key"].stringValue();
            form->buserid = post->displayShaUser["userid"].stringValue();
            form->bturename = post->displayShaUser["username"].stringValue();
            form->turename = post->displayShaUser["true_name"].stringValue();
            form->bcontent = imageURL;
            form->index = ComplainViewController::kPictureIndex;
            if (auto* navigation = screen->navigationController()) navigation->pushViewController(form, true);
            // Posted after the push, so the form is already on the navigation stack when observers
            // hear of it.
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        0, 1);
}

}  // namespace kv
