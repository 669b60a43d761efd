/*
 * Runs the wish detail screen: it loads the record and its comments with two separate requests,
 * shows both in one table under the header, and sends comments, replies and praise. itemModel is
 * the shared state that header, rows, action bar and requests read; answers change or replace it
 * and then reload the table. The views must exist before the requests go out, because the answers
 * write to them. Callbacks hold the screen weakly and leave it alone once it is gone. Two guards
 * keep a second comment or praise from starting while one is still out.
 */
#include "Wishes/detailWishViewController.h"

#include <algorithm>

#include "Comments/CommentPosting.h"
#include "Comments/InfoCommentBar.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "Support/AcreditReportVC.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishMoreSheet.h"
#include "Wishes/aboutWishTalkVC.h"
#include "Wishes/detailWishTableViewCell.h"
#include "Wishes/wishDetailModel.h"
#include "ui/ActionSheet.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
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

const char* const kFont = "FZLTXHJW--GB1-0";

void toast(View& view, const std::string& text, double seconds = 1.5) {
    Toast::show(view, text, seconds, ToastPosition::Center);
}

// One line per reward record of "res.actionProps".
std::string rewardLines(const Value& answer) {
    std::string lines;
    const Value& props = answer.valueForKeyPath("res.actionProps");
    if (!props.isArray()) return lines;
    for (const Value& entry : props.asArray()) {
        if (!entry.isDictionary()) continue;
        // The break goes before the second and later lines, so the text never ends in one. An
        // answer without rewards gives an empty string, which the callers test for.
        if (!lines.empty()) lines += "\n";
        lines += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
    }
    return lines;
}

std::shared_ptr<ImageView> separatorAt(View& parent, double y) {
    auto line = std::make_shared<ImageView>(Image::named("wishDetailsepLine"));
    line->setFrame(Rect{0, y, parent.bounds().size.width, 1});
    parent.addSubview(line);
    return line;
}

std::shared_ptr<Button> barButton(const std::string& title, const Rect& frame, double fontSize) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(Image::named("shareDonationPariseBV"), ControlState::Normal);
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(Color::white(), ControlState::Normal);
    // The paler title shows on a disabled button, here the one reading "已取消".
    button->setTitleColor(Color::white(0.8), ControlState::Disabled);
    button->titleLabel()->setFont(Font::named(kFont, fontSize));
    return button;
}

}  // namespace

// A null wish becomes an empty record, so the rest of the class can read itemModel without testing
// it. viewDidLoad repeats this for a screen made directly through the constructor.
std::shared_ptr<detailWishViewController> detailWishViewController::initWithItemModel(
    std::shared_ptr<WishTableListModel> wish) {
    auto screen = std::make_shared<detailWishViewController>();
    screen->itemModel = wish ? std::move(wish) : WishTableListModel::init();
    return screen;
}

detailWishViewController::detailWishViewController() {
    setTitle("心愿详情");
    isNeedHideEmotion = true;
}

// The table, the pulling helper and the header hold plain pointers to this screen and may be kept
// alive by others, so the pointers are cleared here. The tests are needed because a screen whose
// view never loaded has none of these objects.
detailWishViewController::~detailWishViewController() {
    if (detailWishTableView) {
        detailWishTableView->setDataSource(nullptr);
        detailWishTableView->setDelegate(nullptr);
    }
    if (pullingDelegate) pullingDelegate->setDelegate(nullptr);
    if (headView) headView->wishDetailDdelegate = nullptr;
}

// --- Building -------------------------------------------------------------------------------

void detailWishViewController::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    if (!itemModel) itemModel = WishTableListModel::init();
    if (auto cache = CUserInfoDTO::instance()) AppArr = cache->isInstallShareAPP();
    isFirstLoad_ = false;
    std::weak_ptr<ViewController> weak = weak_from_this();
    observers_.observe(kWishShowAddBeanNotification, [weak](const Notification& n) {
        if (auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock())) self->notifitionShowAddBean(n);
    });
    isFinishNotification_ = false;
    itemModel->falseHeadImageShow = false;
    currentPage = 1;
    isInputComment = false;
    dataModel = wishDetailModel::init();
    // Comes before both requests, since their answers use the header, the table and the pulling
    // helper.
    buildViews();
    // The two answers may come in either order. detailAnswered carries over comments that arrived
    // first, and commentsAnswered writes into whichever record is current.
    requestDetail();
    requestComments(1);
    auto field = messageTextView();
    Rect f = field->frame();
    field->setFrame(Rect{5, 5, 240, f.size.height});
    // The input bar stays parked and hidden until startComment or openReplyTo opens it.
    parkInputBar();
    setHiddenSendMessageView(true);
    setTitle("心愿详情");
}

void detailWishViewController::viewWillAppear(bool animated) {
    // Shows the overlay on the first appearance only, not on the way back from a pushed page. A
    // successful detail answer or any comments answer takes it down.
    if (!isFirstLoad_) {
        isFirstLoad_ = true;
        ProgressOverlay::showAddedTo(*view(), true);
    }
    SendMessageBaseViewController::viewWillAppear(animated);
}

void detailWishViewController::buildViews() {
    View& root = *view();
    root.setBackgroundColor(Color::rgb(245, 240, 235));
    const Rect bounds = root.bounds();
    // Leaves the height of the bottom bar free, so the last row is not covered by it.
    detailWishTableView = std::make_shared<TableView>(
        Rect{0, 0, bounds.size.width, bounds.size.height - kBottomBarHeight}, TableViewStyle::Plain);
    detailWishTableView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    detailWishTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    detailWishTableView->setBackgroundColor(Color::clear());
    detailWishTableView->setDataSource(this);
    detailWishTableView->setDelegate(this);
    // Index 0 puts the table behind whatever the base class has already added to the view.
    root.insertSubview(detailWishTableView, 0);

    headView = detailWishHeadView::initWithFrame(Rect{0, 0, 320, 240});
    headView->wishDetailDdelegate = this;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The screen owns the header and the buttons, and these own the callbacks, so a strong capture
    // would keep the screen alive for good.
    auto self = [weak] { return std::dynamic_pointer_cast<detailWishViewController>(weak.lock()); };
    headView->comfirmSendBean = [self] {
        if (auto s = self()) s->comfirmSendBean();
    };
    headView->reputionBtnClick = [self] {
        if (auto s = self()) s->aboutCreditReport();
    };
    headView->cheakOtherUserHome = [self] {
        auto s = self();
        // A wish without a helper record has nobody to open, so the tap does nothing.
        if (!s || !s->itemModel->helpInfoModel) return;
        auto owner = s->itemModel->helpInfoModel->owner();
        s->openMemberHome(items::orEmpty(owner->userId()), items::orEmpty(owner->true_name));
    };
    detailWishTableView->setTableHeaderView(headView);

    pullingDelegate = PullingDelegate::initWithTableView(detailWishTableView, 2);
    pullingDelegate->setDelegate(this);

    // The bottom bar: "添加评论" on the left, "更多" on the right.
    conmentOrShare = std::make_shared<View>(Rect{0, bounds.size.height - kBottomBarHeight, 320, kBottomBarHeight});
    conmentOrShare->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    conmentOrShare->setBackgroundColor(Color::rgb(240, 240, 240));
    ImagePtr fieldImage = Image::named("inputCommentBG");
    // The fallback sizes keep the field wide enough to tap when its picture is missing. With them
    // the icon is centred at y 8, from (32 - 16) / 2.
    const Size fieldSize = fieldImage ? fieldImage->size() : Size{240, 32};
    auto field = std::make_shared<View>(Rect{12, 4, fieldSize.width, fieldSize.height});
    field->setTag(100);
    if (fieldImage) field->setBackgroundColor(Color::pattern(fieldImage));
    field->setAccessibilityLabel("添加评论");
    auto icon = std::make_shared<ImageView>(Image::named("commenPlaceHold"));
    const Size iconSize = icon->image() ? icon->image()->size() : Size{16, 16};
    icon->setFrame(Rect{8, (fieldSize.height - iconSize.height) / 2, iconSize.width, iconSize.height});
    field->addSubview(icon);
    auto hint = std::make_shared<Label>(Rect{icon->frame().maxX() + 6, 0, 120, fieldSize.height});
    hint->setText("添加评论");
    hint->setFont(Font::named(kFont, 12));
    hint->setTextColor(Color::white(0.4));
    hint->setBackgroundColor(Color::clear());
    field->addSubview(hint);
    field->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self](GestureRecognizer&) {
        if (auto s = self()) s->startComment();
    }));
    conmentOrShare->addSubview(field);
    // "更多": the icon at half size over its word, one button over both.
    auto moreButton = std::make_shared<Button>(Rect{258, 0, 54, kBottomBarHeight});
    moreButton->setBackgroundColor(Color::clear());
    moreButton->setAccessibilityLabel("更多");
    auto moreIcon = std::make_shared<ImageView>(Image::named("more_flower"));
    const Size moreSize = moreIcon->image() ? moreIcon->image()->size() : Size{36, 36};
    moreIcon->setFrame(Rect{12, 5, moreSize.width / 2, moreSize.height / 2});
    // Icon and word give up their touches, so that a tap on either reaches the button around them.
    moreIcon->setUserInteractionEnabled(false);
    moreButton->addSubview(moreIcon);
    auto moreLabel = std::make_shared<Label>(Rect{4, moreIcon->frame().maxY(), 40, 14});
    moreLabel->setText("更多");
    moreLabel->setFont(Font::system(10));
    moreLabel->setTextColor(Color::white(0.4));
    moreLabel->setTextAlignment(TextAlignment::Center);
    moreLabel->setBackgroundColor(Color::clear());
    moreLabel->setUserInteractionEnabled(false);
    moreButton->addSubview(moreLabel);
    moreButton->addTarget([self](Control&) {
        if (auto s = self()) s->shareThirdPlatform();
    }, ControlEvents::TouchUpInside);
    conmentOrShare->addSubview(moreButton);
    root.addSubview(conmentOrShare);
}

// The action bar: by viewer and state (see actionBarTitles).
std::shared_ptr<View> detailWishViewController::makeActionBar() {
    // Built anew for each request of the section header, so a reload brings the buttons in line
    // with the record's state. The number of titles picks the layout: two buttons, one, or a bare
    // bar.
    auto bar = std::make_shared<View>(Rect{0, 0, 320, kActionBarHeight});
    bar->setBackgroundColor(Color::white());
    separatorAt(*bar, 0);
    separatorAt(*bar, kActionBarHeight - 1);
    const auto titles = actionBarTitles();
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::dynamic_pointer_cast<detailWishViewController>(weak.lock()); };
    if (titles.size() == 2) {
        ImagePtr pair = Image::named("wishDetailCanclebg");
        const Size size = pair ? pair->size() : Size{130, 35};
        // With the fallback width of 130 the first button covers 20 to 150 and the second 170 to
        // 300, which leaves equal margins on both sides.
        auto talk = barButton(titles[0], Rect{20, 9, size.width, size.height}, 16);
        talk->addTarget([self](Control&) {
            if (auto s = self()) s->openTalkPage();
        }, ControlEvents::TouchUpInside);
        auto help = barButton(titles[1], Rect{320 - 20 - size.width, 9, size.width, size.height}, 16);
        help->addTarget([self](Control&) {
            if (auto s = self()) s->clickHelpBtn();
        }, ControlEvents::TouchUpInside);
        bar->addSubview(talk);
        bar->addSubview(help);
    } else if (titles.size() == 1) {
        auto button = barButton(titles[0], Rect{110, 9, 100, 35}, 15);
        // The single title is either this one, which takes no taps, or "取消心愿", which leads to
        // clickcancelBtn. The comparison depends on the exact text that actionBarTitles returns.
        if (titles[0] == "已取消") {
            button->setEnabled(false);
        } else {
            button->addTarget([self](Control&) {
                if (auto s = self()) s->clickcancelBtn();
            }, ControlEvents::TouchUpInside);
        }
        bar->addSubview(button);
    }
    return bar;
}

// The order of the tests matters. State "3" is tested before ownership, so the wisher of a
// cancelled wish sees "已取消" and not a button to cancel it again. In state "1" the wisher gets
// "取消心愿" and others get the two buttons. Another member's wish in a state not listed here gets no
// button.
std::vector<std::string> detailWishViewController::actionBarTitles() const {
    const std::string& state = itemModel->state;
    if (state == "10" || state == "2") return {};
    if (state == "3") return {"已取消"};
    if (itemModel->isWishedByCurrentUser()) return {"取消心愿"};
    if (state == "1") return {"先聊聊", "帮助ta"};
    return {};
}

// --- Loading ----------------------------------------------------------------------------------

void detailWishViewController::requestDetail() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    WishTableListModel::requestWishDetailWishID(itemModel->requestId, [weak](const WishTableListModel::Records& r, bool ok) {
        if (auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock())) self->detailAnswered(r, ok);
    });
}

void detailWishViewController::detailAnswered(const WishTableListModel::Records& records, bool ok) {
    // A failure leaves the record the screen was opened with in place, so header and table keep
    // what they show.
    if (!ok || records.empty()) {
        // The overlay stays until the comments answer: that answer is still
        // out, and it always comes, a failure too.
        Tool::showTipsOnViewWithText("请求数据失败");
        return;
    }
    auto fresh = records.front();
    // The fresh record replaces the old one as a whole, so what the detail request does not settle
    // is copied over first. Without this, comments that answered earlier would vanish. The old
    // comment count is kept only when the new record has none.
    fresh->comments = itemModel->comments;
    if (fresh->commentNum.empty()) fresh->commentNum = itemModel->commentNum;
    fresh->isFocused = itemModel->isFocused;
    itemModel = fresh;
    refreshHeader();
    // Comments may still be out at this point; commentsKnown_ then keeps the first row from
    // announcing zero comments.
    ProgressOverlay::hideAllFor(*view(), true);
}

// The order counts: setting the record computes headViewSize, the frame takes it over, and handing
// the header to the table again makes the table use the new height. The reload then refreshes the
// action bar and rows from the same record.
void detailWishViewController::refreshHeader() {
    headView->setReceiveModel(itemModel);
    Rect f = headView->frame();
    f.size = headView->headViewSize;
    headView->setFrame(f);
    detailWishTableView->setTableHeaderView(headView);
    detailWishTableView->reloadData();
}

void detailWishViewController::requestComments(long page) {
    // Any page number but 0 means a request is out, which reloadWithPullingType checks. The
    // callback gets its own copy of the page, because this field can change before the answer
    // comes.
    loadingPage_ = page;
    std::weak_ptr<ViewController> weak = weak_from_this();
    WishTableListModel::requestWishDetailWishID(
        itemModel->requestId, "WISH", page, [weak, page](const WishTableListModel::Records& r, bool ok) {
            if (auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock()))
                self->commentsAnswered(page, r, ok);
        });
}

// The comments on show are not cleared here; they stay until the first page answers and replaces
// them.
void detailWishViewController::refreshData() {
    currentPage = 1;
    requestComments(1);
}

void detailWishViewController::commentsAnswered(long page, const WishTableListModel::Records& records, bool ok) {
    // Cleared on success and failure alike, or no later pull could ask for a page again.
    loadingPage_ = 0;
    // A first page refused is told, never shown as a wish nobody commented on.
    if (!ok && page == 1 && !commentsKnown_) toast(*view(), kGeneralErrorText);
    if (ok && !records.empty()) {
        commentsKnown_ = true;
        const Value& comments = records.front()->comments;
        const bool some = comments.isArray() && !comments.asArray().empty();
        // The first page replaces the list and later pages extend it: 10 comments and then a
        // second page of 10 make 20. An empty first page leaves the list as it was.
        if (page == 1) {
            if (some) itemModel->comments = comments;
        } else if (some) {
            if (!itemModel->comments.isArray()) itemModel->comments = Value::array();
            for (const Value& c : comments.asArray()) itemModel->comments.append(c);
        }
        // A page past the end is empty: the next pull asks for it again.
        if (some) currentPage = page;
        // The count is taken from an empty page too, because it belongs to the wish and not to the
        // page.
        itemModel->commentNum = records.front()->commentNum;
        detailWishTableView->reloadData();
    }
    // Runs after failures as well, so the pulling helper learns that loading is over and the inset
    // returns to zero.
    pullingDelegate->dataSourceDidFinishedLoading();
    detailWishTableView->setContentInset(EdgeInsets{});
    // After a failed detail request this is the call that takes the overlay down.
    ProgressOverlay::hideAllFor(*view(), true);
}

// A pull of type 1 asks for one more page, and only while no request is out, so quick pulls do not
// ask for the same page twice. After page 2 has brought comments the next pull asks for 3. Other
// types ask for nothing.
bool detailWishViewController::reloadWithPullingType(int type) {
    // Before any page has answered the pull asks for the first again.
    if (type == 1 && loadingPage_ == 0) requestComments(commentsKnown_ ? currentPage + 1 : 1);
    return true;
}

// The screen is the table's delegate, so it has to pass scrolling on to the pulling helper. The
// test is needed because the table gets its delegate before the helper exists.
void detailWishViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate) pullingDelegate->scrollViewDidScroll(scrollView);
}

void detailWishViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate) pullingDelegate->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- Table ------------------------------------------------------------------------------------

const Array& detailWishViewController::commentList() const {
    // The result is a reference, so the empty list must outlive the call and is therefore static.
    // A missing or malformed list reads as no comments.
    static const Array kNone;
    return itemModel->comments.isArray() ? itemModel->comments.asArray() : kNone;
}

// Gives null outside the list, for example for row 0 of a wish without comments. The pointer leads
// into the record's own list and may not be kept past a change of it; code that runs later takes a
// copy of the comment.
const Value* detailWishViewController::commentAt(long row) const {
    const Array& list = commentList();
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(row)];
}

// Row 0 carries the counters and the first comment together. Five comments thus make five rows,
// and none still makes one.
long detailWishViewController::numberOfRows(TableView&, long) {
    return std::max<long>(1, static_cast<long>(commentList().size()));
}

void detailWishViewController::fillCommentCell(ItemDetailCommentCell& cell, const Value& comment) {
    // The first row has its own setCommentText with different markup; the cast makes sure that one
    // is called although the parameter has the base type.
    if (auto first = dynamic_cast<detailWishTableViewCell*>(&cell))
        first->setCommentText(commentField(comment, "content"));
    else
        cell.setCommentText(commentField(comment, "content"));
    setImageWithURL(cell.avatarView, commentField(comment, "usr_img"), Image::named("default_avatar"));
    cell.avatarView->setUserInteractionEnabled(true);
    // A reused cell still has the recognizer of its former comment, and one tap would then open
    // two members. The loop runs over a copy, because removing changes the list it would be
    // walking.
    for (const auto& g : std::vector<std::shared_ptr<GestureRecognizer>>(cell.avatarView->gestureRecognizers()))
        cell.avatarView->removeGestureRecognizer(g.get());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Holds a copy of the comment, since the list may be replaced before the tap.
    cell.avatarView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, comment](GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock()))
            self->gotoCommentPersonalCenter(comment);
    }));
    cell.nickNameLabel->setText(commentField(comment, "true_name"));
    cell.postTimeLabel->setText(ShareDate::getSmartDateFormatterTextByTimeString(comment["createTm"]).value_or(""));
    // The member's own comment offers neither reply nor complaint; didSelectRow applies the same
    // test before it opens its sheet.
    const bool own = isOwnComment(comment);
    cell.replyCommentButton->setHidden(own);
    cell.complaintButton->setHidden(own);
    // The line hangs from the content view's bottom, which follows the row's
    // height when the table lays the row out; the cell's height at this point
    // is still the one its text gave it.
    auto& content = *cell.contentView();
    // Each filling adds a new line. cellForRow takes the old one off a reused cell beforehand, and
    // the first row's cell is new each time, so lines do not pile up.
    auto line = std::make_shared<ImageView>(Image::named("wishDetailsepLine"));
    line->setFrame(Rect{0, content.bounds().size.height - 1, 320, 1});
    line->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    content.addSubview(line);
}

// Names what a row shows. For wish "7" whose first comment is "31", row 0 gives
// "wish:7/comment:31", or "wish:7/" without comments; a later row with comment "33" gives
// "comment:33".
std::string detailWishViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    const std::string commentItem = comment ? "comment:" + commentField(*comment, "id") : std::string();
    if (indexPath.row == 0)
        return "wish:" + (itemModel ? itemModel->requestId : std::string()) + "/" + commentItem;
    return commentItem;
}

std::shared_ptr<TableViewCell> detailWishViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (indexPath.row == 0) {
        // Made new each time and not dequeued: setItemModel skips a record it already holds, so a
        // kept cell would go on showing the old counts after a praise.
        auto cell = detailWishTableViewCell::detailWishTableViewCellNib();
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->wishCommentVC = std::dynamic_pointer_cast<CommentReplyTarget>(shared_from_this());
        // The row is how a reply tap finds its comment again, through
        // replyCommentByCommentWithCell.
        cell->row = 0;
        cell->pariseBlock = [weak] {
            if (auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock())) self->pariseLaberClick();
        };
        cell->setItemModel(itemModel, commentsKnown_);
        // Without a comment nothing is filled in; setItemModel has already hidden the comment's
        // views.
        if (comment) fillCommentCell(*cell, *comment);
        cell->setFrame(Rect{0, 0, table.bounds().size.width, heightForRow(table, indexPath)});
        return cell;
    }
    // A dequeued cell can be of either kind, so its type is checked before use.
    auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(table.dequeueReusableCell("ItemDetailCommentCell"));
    // The first row's cell shares the identifier but carries the counters.
    if (!cell || std::dynamic_pointer_cast<detailWishTableViewCell>(cell)) cell = ItemDetailCommentCell::fromNib();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->wishCommentVC = std::dynamic_pointer_cast<CommentReplyTarget>(shared_from_this());
    cell->row = indexPath.row;
    // A reused row drops the separator of its last comment first.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
        if (std::dynamic_pointer_cast<ImageView>(sub) && sub != cell->avatarView) sub->removeFromSuperview();
    if (comment) fillCommentCell(*cell, *comment);
    return cell;
}

double detailWishViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    const Value* comment = commentAt(indexPath.row);
    if (indexPath.row == 0) {
        if (!comment) return kEmptyRowHeight;
        // One cell kept only for measuring serves all heights of this row, so no cell is built for
        // each call. The one below does the same for the other rows.
        static const auto measure = detailWishTableViewCell::detailWishTableViewCellNib();
        return measure->cellHeightForComment(commentField(*comment, "content"), 0);
    }
    static const auto measure = ItemDetailCommentCell::fromNib();
    return measure->cellHeightForComment(comment ? commentField(*comment, "content") : std::string());
}

// States "10" and "2" have no action bar and take no height. actionBarTitles singles out the same
// two states, so a change to one needs the same change in the other.
double detailWishViewController::heightForHeader(TableView&, long) {
    const std::string& state = itemModel->state;
    return state == "10" || state == "2" ? 0 : kActionBarHeight;
}

std::shared_ptr<View> detailWishViewController::viewForHeader(TableView& table, long section) {
    if (heightForHeader(table, section) == 0) return nullptr;
    // Reached only for a header with height, so no bar is built for the states that show none.
    actionBar = makeActionBar();
    return actionBar;
}

void detailWishViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    // Row 0 opens no sheet and only loses its selection.
    if (indexPath.row == 0) {
        table.deselectRow(indexPath, true);
        return;
    }
    const Value* found = commentAt(indexPath.row);
    if (!found || isOwnComment(*found)) {
        table.deselectRow(indexPath, true);
        return;
    }
    // Copied because the sheet answers later, when the list may have been reloaded and the pointer
    // no longer valid.
    const Value comment = *found;
    selectRow_ = indexPath.row;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The handler goes by position: 0 is the complaint, 1 the reply, and 2 only closes the sheet.
    // Reordering the titles means changing the handler too.
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, {"举报", "回复" + commentField(comment, "true_name"), "取消"},
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, comment, indexPath](long index, const std::string&) {
            auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock());
            if (!self) return;
            // Done before the choice is looked at, so the row loses its highlight after "取消" as
            // well.
            self->detailWishTableView->deselectRow(indexPath, true);
            if (index == 1) {
                self->openReplyTo(comment);
            } else if (index == 0) {
                auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
                form->type = commentField(comment, "type");
                form->bcontent = commentField(comment, "content");
                form->bconentid = commentField(comment, "id");
                form->key = commentField(comment, "key");
                form->buserid = commentField(comment, "userid");
                form->bturename = commentField(comment, "true_name");
                form->turename = self->itemModel->true_name;
                if (auto* navigation = self->navigationController()) navigation->pushViewController(form, true);
            }
        },
        0, 2);
}

// --- Commenting ---------------------------------------------------------------------------------

void detailWishViewController::parkInputBar() { infocomment::parkBar(*this); }

// isInputComment marks a comment on the wish itself, whose text is sent exactly as typed. The
// bottom bar is hidden because the input bar takes its place.
void detailWishViewController::startComment() {
    conmentOrShare->setHidden(true);
    isInputComment = true;
    infocomment::openBar(*this, "回复", true);
    // Set after the bar is opened, so this frame is the one that stays; only the height is kept
    // from before.
    messageTextView()->setFrame(Rect{5, 5, 240, messageTextView()->frame().size.height});
}

// The placeholder doubles as the reply's prefix: with isInputComment false, sending puts it in
// front of the typed text.
void detailWishViewController::openReplyTo(const Value& comment) {
    conmentOrShare->setHidden(true);
    isReplyCommentByComment = true;
    isInputComment = false;
    infocomment::openBar(*this, replyPlaceholder(commentField(comment, "true_name")), false);
    messageTextView()->setFrame(Rect{5, 5, 240, messageTextView()->frame().size.height});
}

// The row may have gone with a reload since the cell was filled; then nothing opens.
void detailWishViewController::replyCommentByCommentWithCell(ItemDetailCommentCell& cell) {
    if (const Value* comment = commentAt(cell.row)) openReplyTo(*comment);
}

void detailWishViewController::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void detailWishViewController::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
    // Brings the bottom bar back when the keyboard is closed without sending.
    conmentOrShare->setHidden(false);
}

bool detailWishViewController::sendMessageBtnDidTapped() {
    // While a comment is on its way a further tap is refused, so the same text is not posted
    // twice.
    if (commentGuard_.held()) return false;
    // Read before the base call and the end of editing, so nothing they do to the field can change
    // the prefix.
    const std::string placeholder = messageTextView()->placeholder();
    // If the base class refuses the tap, the method leaves before it takes a ticket, and the guard
    // stays free for the next try.
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    auto ticket = commentGuard_.begin();
    view()->endEditing(true);
    const std::string typed = messageTextView()->text();
    // With placeholder "AB" and typed text "cd", a reply sends "ABcd" and a comment on the wish
    // sends "cd".
    const std::string text = placeholder.empty() || isInputComment ? typed : placeholder + typed;
    isInputComment = false;
    std::weak_ptr<ViewController> weak = weak_from_this();
    dataModel->postBaskComment(text, itemModel->requestId, "WISH", [weak, ticket = *ticket](const Value& answer,
                                                                                         const std::optional<Error>& error) {
        // Settled before the screen is looked up, so the ticket is finished even when the member
        // has left the page.
        ticket.finish(!error);
        auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock());
        if (!self) return;
        if (error) {
            self->sendTextFail();
            toast(*self->view(), "评论失败,请重新评论!");
        } else {
            self->messageTextView()->setPlaceholder("");
            self->messageTextView()->setNeedsDisplay();
            self->sendTextEnd();
            // The bar is empty again: the next comment can go.
            self->commentGuard_.rearm();
            // Asks for the first page again, so the list and the count come from the server and
            // are not patched here.
            self->refreshData();
            const std::string lines = rewardLines(answer);
            toast(*self->view(), lines.empty() ? "评论成功" : "评论成功\n" + lines);
        }
        // From here on success and failure are alike: the input bar is parked and hidden and the
        // bottom bar returns.
        self->selectRow_.reset();
        self->parkInputBar();
        self->setHiddenSendMessageView(true);
        self->conmentOrShare->setHidden(false);
    });
    // Means that the comment was handed over for sending, not that it has arrived; the outcome is
    // told by the toast.
    return true;
}

// --- Praise -----------------------------------------------------------------------------------

void detailWishViewController::pariseLaberClick() {
    // No ticket is given while an earlier praise is still out, so quick taps cannot send praise
    // and its withdrawal across each other.
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callbacks share ownership of this record, so the answer is counted on the wish that was
    // tapped.
    auto wish = itemModel;
    if (wish->isPraised()) {
        dataModel->postUnparise(wish->requestId, "WISH", [weak, wish, ticket = *ticket](bool ok, const std::optional<Error>&) {
            ticket.finish(ok);
            auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock());
            if (!self) return;
            if (!ok) return;
            wish->isParise = "false";
            // The count is text, so it is read, lowered and written back: "5" becomes "4", while
            // "0" stays "0" and never turns negative.
            wish->praiseNum = std::to_string(std::max<long>(0, items::readInteger(Value(wish->praiseNum)) - 1));
            // The reload builds the first row anew, which is what brings the changed count and
            // wording onto the screen.
            self->detailWishTableView->reloadData();
            self->praiseGuard_.rearm();
        });
        return;
    }
    dataModel->postGoodComment(wish->requestId, "WISH", [weak, wish, ticket = *ticket](const Value& answer,
                                                                                      const std::optional<Error>& error) {
        ticket.finish(!error);
        auto self = std::dynamic_pointer_cast<detailWishViewController>(weak.lock());
        if (!self) return;
        if (error) {
            toast(*self->view(), error->localizedDescription);
        } else {
            wish->isParise = "true";
            // Raised here at once, "5" to "6", without waiting for the server to report the new
            // number.
            wish->praiseNum = std::to_string(items::readInteger(Value(wish->praiseNum)) + 1);
            // Reloads the comments only; the praise count shown comes from the line above.
            self->refreshData();
            const std::string lines = rewardLines(answer);
            if (!lines.empty()) toast(*self->view(), lines);
        }
        self->detailWishTableView->reloadData();
        // The praise shows its new state: the next tap takes it back.
        self->praiseGuard_.rearm();
    });
}

// --- Members' pages ---------------------------------------------------------------------------

void detailWishViewController::openMemberHome(const std::string& userId, const std::string& name) {
    // The member's own page is not opened from here. Without a known user id the test is passed
    // over and the authorization below decides.
    const auto& me = UserModel::sharedUser()->userId();
    if (me && *me == userId) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The page is pushed from the callback, so it opens only after authorization has passed. Id
    // and name are copied, as the record may be replaced meanwhile.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, userId, name](bool passed) {
        auto self = weak.lock();
        if (!self || !passed) return;
        auto home = OtherCommuntiyViewController::init();
        home->otherUserId = userId;
        home->otherNickName = name;
        if (auto* navigation = self->navigationController()) navigation->pushViewController(home, true);
    });
}

void detailWishViewController::pushUserDetailView() { openMemberHome(itemModel->userid, itemModel->true_name); }

void detailWishViewController::gotoCommentPersonalCenter(const Value& comment) {
    openMemberHome(commentField(comment, "userid"), commentField(comment, "true_name"));
}

void detailWishViewController::pushInformViewControll(const std::shared_ptr<ViewController>& screen) {
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void detailWishViewController::aboutCreditReport() {
    // The id is set before the push, so the page knows its member by the time it appears.
    auto report = AcreditReportVC::initWithNibName();
    report->setUserId(itemModel->userid);
    if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

void detailWishViewController::openTalkPage() {
    auto page = aboutWishTalkVC::initWithNibName();
    // Hands over the current record before the push, so the talk page has its wish when it
    // appears.
    page->setReceiveModel(itemModel);
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

}  // namespace kv
