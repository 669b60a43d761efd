/*
 * Shows the comments of one entry in a table and lets the user write, answer or report them.
 * requestPage appends a page to commArray, while commentTotal replaces the array after a post;
 * both then reload the table and build a new footer, whose pull leads back to requestPage through
 * loadMoreWishList. Writing takes two steps: opening the bar sets the mode in comment, with
 * selectNum already set for a reply, and sendMessageBtnDidTapped later reads both.
 */
#include "Comments/DiscoveryCommViewController.h"

#include "Comments/CommentPosting.h"
#include "Comments/InfoCommentBar.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Home/DiscoveryDetailModel.h"
#include "ui/ActionSheet.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

// The table and the footer hold this object as a delegate and are shared pointers, so either can
// outlive the screen; clearing the links keeps them from calling into a destroyed object.
DiscoveryCommViewController::~DiscoveryCommViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (footView) footView->setDelegate(nullptr);
}

void DiscoveryCommViewController::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    setTitle("评论");
    page = 1;
    comment = None;
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    commArray = Value::array();
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
    // No table exists yet: the first answer builds it, and until then tableView and footView are
    // null, which is why the other methods test them.
    requestPage(1);
}

std::shared_ptr<BarButtonItem> DiscoveryCommViewController::rightBarButtonItem() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    return infocomment::commentBarItem(*this, "评论", [weak] {
        if (auto self = std::dynamic_pointer_cast<DiscoveryCommViewController>(weak.lock())) self->commBtnBarAction();
    });
}

void DiscoveryCommViewController::drawMainView() {
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setBackgroundColor(Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->insertSubview(tableView, 0);
}

// --- Pages ---------------------------------------------------------------------------------------

void DiscoveryCommViewController::requestPage(long number) {
    // One page request at a time: a second pull during a running one could otherwise append the
    // same page twice.
    if (loading_) return;
    loading_ = true;
    std::weak_ptr<ViewController> weak = shared_from_this();
    DiscoveryDetailModel::requestCommList(entryId(), "INFO", number, [weak, number](const Value& comments, bool ok) {
        auto self = std::dynamic_pointer_cast<DiscoveryCommViewController>(weak.lock());
        if (!self) return;
        self->loading_ = false;
        // Even a failed first page gives a table, so that a pull can try again.
        const bool fresh = !self->tableView;
        if (fresh) self->drawMainView();
        // On failure page and commArray stay as they were, so the next pull asks for the same page
        // again. A table made just now also needs its footer, or there would be nothing to pull.
        if (!ok) {
            if (fresh) self->setHeaderViewLoading();
            self->doneLoadingTableViewData();
            // Said in words: an empty or unchanged list alone reads as "no comments".
            Tool::showTipsOnViewWithText(kGeneralErrorText);
            return;
        }
        for (const Value& entry : comments.asArray()) self->commArray.append(entry);
        // The counter moves only with a page that arrived.
        self->page = number;
        self->firstPageLoaded_ = true;
        self->tableView->reloadData();
        // Comes after the reload, because the footer is placed by the table's content height.
        self->setHeaderViewLoading();
    });
}

void DiscoveryCommViewController::loadMoreWishList() {
    if (!firstPageLoaded_) {
        requestPage(1);
        return;
    }
    // A full last page is taken to mean that more may follow: 40 rows from two pages ask for page
    // 3, while 47 rows just end the footer's loading state. With exactly 40 comments the extra
    // request brings an empty page and the rows stay as they are.
    const auto count = static_cast<long>(commArray.size());
    // A short last page: there is nothing more.
    if (count == 0 || count % kPageSize != 0) {
        doneLoadingTableViewData();
        return;
    }
    requestPage(page + 1);
}

void DiscoveryCommViewController::commentTotal() {
    std::weak_ptr<ViewController> weak = shared_from_this();
    // The answer replaces the list instead of being appended; a failed one leaves the shown list
    // as it is and gives no message.
    DiscoveryDetailModel::requestCommList(entryId(), "INFO", 0, [weak](const Value& comments, bool ok) {
        auto self = std::dynamic_pointer_cast<DiscoveryCommViewController>(weak.lock());
        if (!self || !ok) return;
        self->commArray = comments;
        if (!self->tableView) self->drawMainView();
        self->tableView->reloadData();
        self->setHeaderViewLoading();
    });
}

void DiscoveryCommViewController::setHeaderViewLoading() {
    if (!tableView) return;
    // The old footer gives back the room it held open below the rows.
    doneLoadingTableViewData();
    if (footView) {
        footView->setDelegate(nullptr);
        footView->removeFromSuperview();
    }
    const double height = tableView->frame().size.height;
    // The footer starts below the last row, or below the visible area if the rows do not fill it:
    // with a table 500 high, 300 of content gives y = 500 and 1200 gives y = 1200.
    const double y = std::max(tableView->contentSize().height, height);
    footView = CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, height});
    footView->setDelegate(this);
    tableView->addSubview(footView);
}

void DiscoveryCommViewController::doneLoadingTableViewData() {
    if (!footView || !tableView) return;
    footView->quvoRefreshScrollViewDataSourceDidFinishedLoading(*tableView);
}

void DiscoveryCommViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (footView) footView->quvoRefreshScrollViewDidScroll(scrollView);
}

void DiscoveryCommViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    const auto count = static_cast<long>(commArray.size());
    const bool morePossible = count > 0 && count % kPageSize == 0;
    // The footer hears of a release only when a load makes sense: 47 rows after a loaded first
    // page are not passed on, while a missing first page is, to allow the retry.
    if (footView && (morePossible || !firstPageLoaded_)) footView->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void DiscoveryCommViewController::loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) {
    loadMoreWishList();
}

// --- Rows ------------------------------------------------------------------------------------------

Value DiscoveryCommViewController::commentAt(long row) const {
    // Handlers keep row numbers while the list may be replaced, so a row can be stale; it then
    // gives an empty dictionary instead of an out-of-range access.
    if (row < 0 || static_cast<std::size_t>(row) >= commArray.size()) return Value::dictionary();
    return commArray[static_cast<std::size_t>(row)];
}

long DiscoveryCommViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(commArray.size());
}

double DiscoveryCommViewController::heightForRow(TableView&, const IndexPath& path) {
    // A cell is loaded just to measure, so the height comes from the same kind of cell that
    // cellForRow fills.
    return ItemDetailCommentCell::fromNib()->cellHeightForComment(commentField(commentAt(path.row), "content"));
}

std::string DiscoveryCommViewController::itemForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<long>(commArray.size())) return {};
    return "comment:" + commentField(commentAt(path.row), "id");
}

std::shared_ptr<TableViewCell> DiscoveryCommViewController::cellForRow(TableView&, const IndexPath& path) {
    // A new cell for each row, not a reused one, so the tap recognizer and button targets added
    // below cannot pile up on a cell.
    auto cell = ItemDetailCommentCell::fromNib();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    const Value entry = commentAt(path.row);
    const long row = path.row;
    cell->row = row;
    cell->setCommentText(commentField(entry, "content"));
    setImageWithURL(cell->avatarView, commentField(entry, "usr_img"), Image::named("default_avatar"));
    cell->avatarView->setUserInteractionEnabled(true);
    std::weak_ptr<ViewController> weak = shared_from_this();
    cell->avatarView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, entry](GestureRecognizer&) {
        if (auto self = weak.lock()) openCommenterHome(*self, entry, "nickName");
    }));
    cell->nickNameLabel->setText(commentField(entry, "true_name"));
    cell->postTimeLabel->setText(ShareDate::getSmartDateFormatterTextByTimeString(entry["createTm"]).value_or(""));
    // Reply passes on the row, which commentAction stores for the send; the avatar and the report
    // button keep a copy of the entry instead.
    cell->replyCommentButton->addTarget(
        [weak, row](Control&) {
            if (auto self = std::dynamic_pointer_cast<DiscoveryCommViewController>(weak.lock())) self->commentAction(row);
        },
        ControlEvents::TouchUpInside);
    cell->complaintButton->addTarget(
        [weak, entry](Control&) {
            if (auto self = weak.lock()) openCommentReport(*self, entry, "");
        },
        ControlEvents::TouchUpInside);
    return cell;
}

void DiscoveryCommViewController::didSelectRow(TableView&, const IndexPath& path) {
    showCommentMenu(path.row);
}

void DiscoveryCommViewController::showCommentMenu(long row) {
    const Value entry = commentAt(row);
    // The handler below tests positions in this list: 0 reports, 1 replies, and any other choice
    // just deselects the row.
    const std::vector<std::string> titles = {"举报", "回复" + commentField(entry, "true_name"), "取消"};
    std::weak_ptr<ViewController> weak = shared_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, titles,
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, row, entry](long index, const std::string&) {
            auto self = std::dynamic_pointer_cast<DiscoveryCommViewController>(weak.lock());
            if (!self) return;
            if (self->tableView) self->tableView->deselectRow(IndexPath{0, row}, true);
            if (index == 1) {
                self->commentAction(row);
            } else if (index == 0) {
                openCommentReport(*self, entry, "");
            }
        },
        0, 2);
}

// --- Writing -------------------------------------------------------------------------------------------

void DiscoveryCommViewController::commentAction(long row) {
    // Set before the bar opens, because the name of the person answered is looked up from this row
    // when the reply is sent.
    selectNum = row;
    replyCommentByCommentWithCell();
}

void DiscoveryCommViewController::commentByCommentWithCell() {
    comment = NewComment;
    if (tableView) view()->sendSubviewToBack(tableView.get());
    infocomment::openBar(*this, "请输入评论内容", !keepTyped_);
    // The flag counts for one opening; another failed post sets it again.
    keepTyped_ = false;
}

void DiscoveryCommViewController::replyCommentByCommentWithCell() {
    comment = Reply;
    if (tableView) view()->sendSubviewToBack(tableView.get());
    infocomment::openBar(*this, "请输入回复内容", !keepTyped_);
    keepTyped_ = false;
}

void DiscoveryCommViewController::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void DiscoveryCommViewController::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
}

bool DiscoveryCommViewController::sendMessageBtnDidTapped() {
    // The ticket is asked for before anything else, so a tap that gets none leaves the text, the
    // keyboard and the base class alone.
    auto ticket = postGuard_.begin();
    if (!ticket) return false;
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    view()->endEditing(true);
    const std::string typed = messageTextView()->text();
    // Any mode but NewComment goes out as a reply, its text built from the name at selectNum and
    // the typed words.
    const bool isReply = comment != NewComment;
    const std::string content = isReply ? replyContent(commentField(commentAt(selectNum), "true_name"), typed) : typed;
    // Both callbacks carry a copy of the ticket and report the outcome to it. Success also fetches
    // the list again so that the new comment can show, while failure sets keepTyped_ for the next
    // opening of the bar.
    infocomment::postComment(
        *this, entryId(), content, isReply, 0.3,
        [ticket = *ticket](SendMessageBaseViewController& screen) {
            ticket.succeeded();
            auto& page = static_cast<DiscoveryCommViewController&>(screen);
            // The bar was emptied: the next comment can go.
            page.postGuard_.rearm();
            page.commentTotal();
        },
        [ticket = *ticket](SendMessageBaseViewController& screen) {
            ticket.failed();
            static_cast<DiscoveryCommViewController&>(screen).keepTyped_ = true;
        });
    return true;
}

}  // namespace kv
