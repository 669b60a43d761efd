/*
 * Shows one post of the friend circle: a header view with author, text or shared item, pictures
 * and buttons, above table rows for the praising members and the comments. requestData fetches the
 * post into a new dataModel, fills and sizes the header, binds the praise tap to the state just
 * loaded and reloads the rows. Row count, row height and row content are all worked out from that
 * model, so their rules must change together. Praise and comment calls each have a guard against a
 * second send. A tapped row is kept in selectPath until a comment is answered, which turns that
 * comment into a reply.
 */
#include "Friends/detailCircleMessageVC.h"

#include <algorithm>

#include "Comments/CommentPosting.h"
#include "Comments/InfoCommentBar.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Friends/CircleActions.h"
#include "Friends/FriendFeedinfoCell.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr long kAvatarsShown = 8;

Font headFont(double size) { return Font::named(kFontName, size); }

std::shared_ptr<Label> headLabel(const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(headFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

// The words a bask post or wish shows under its author: the author's own
// declaration (the post's text is the circle row's).
std::string authorDeclaration(const FriendFeedinfoModel& record) { return record.user["declaration"].stringValue(); }

// A missing image measures 0 by 0, so the views sized from it collapse instead of failing on a
// null image.
Size imageSize(const char* name) {
    ImagePtr image = Image::named(name);
    return image ? image->size() : Size{0, 0};
}

// Gives a reference, so v must stay alive while the result is used. Anything but an array at the
// path gives the shared empty array, which lets callers loop or test empty() without a type check.
const Array& arrayAt(const Value& v, std::string_view path) {
    static const Array none;
    const Value& list = v.valueForKeyPath(path);
    return list.isArray() ? list.asArray() : none;
}

Color grey() { return Color::rgb(170, 170, 170); }

}  // namespace

// --- The header ---------------------------------------------------------------------------------

detailCircleHeadView::detailCircleHeadView(const Rect& frame) : View(frame) {
    // The name and time labels share the first line. At a width of 320 the name runs from 55 to
    // 145 and the time from 175 to 305.
    const double w = frame.size.width;
    headimage = std::make_shared<ImageView>(Rect{10, 10, 40, 40});
    headimage->layer()->setCornerRadius(20);
    headimage->setClipsToBounds(true);
    addSubview(headimage);
    trueNameLaber = headLabel({headimage->frame().maxX() + 5, 10, w - 230, 25}, 15, Color::rgb(130, 168, 41));
    addSubview(trueNameLaber);
    supplyTimeLaber = headLabel({w - 145, 10, 130, 25}, 10, grey());
    supplyTimeLaber->setTextAlignment(TextAlignment::Right);
    addSubview(supplyTimeLaber);
    // Starts without a size; layoutFrameWithType measures the text and sets the frame when the
    // post is not a share.
    declareLaber = headLabel({55, trueNameLaber->frame().maxY() + 2, 0, 0}, 14, Color::rgb(51, 51, 51));
    declareLaber->setNumberOfLines(0);
    declareLaber->setHidden(true);
    addSubview(declareLaber);
    supplyView = std::make_shared<View>(Rect{55, 37, 300, 60});
    supplyShareImageView = std::make_shared<ImageView>(Rect{0, 5, 50, 50});
    supplyView->addSubview(supplyShareImageView);
    supplayShareLaber = headLabel({50, 0, 200, 50}, 12, Color::black());
    supplayShareLaber->setNumberOfLines(3);
    supplyView->addSubview(supplayShareLaber);
    addSubview(supplyView);
    // Loops over the addresses of the three fields so that the new views are stored in the members
    // themselves. They stay hidden until layoutFrameWithType has a picture and a place for them.
    for (auto* picture : {&shaiShareImageView1, &shaiShareImageView2, &shaiShareImageView3}) {
        *picture = std::make_shared<ImageView>(Rect{55, 0, 80, 80});
        (*picture)->setBackgroundColor(Color::yellow());
        (*picture)->setContentMode(ContentMode::ScaleAspectFill);
        (*picture)->setClipsToBounds(true);
        (*picture)->setHidden(true);
        addSubview(*picture);
    }

    const Size good = imageSize("user_share_goodbtn");
    const Size icon = imageSize("user_share_allgood");
    // The share box spans 37 to 97, which puts the buttons at 102. placeButtons moves them later
    // but keeps the sizes given here.
    pariseView = std::make_shared<View>(Rect{55, supplyView->frame().maxY() + 5, good.width, good.height});
    pariseImgeView = std::make_shared<ImageView>(Rect{10, 7, icon.width, icon.height});
    pariseView->addSubview(pariseImgeView);
    pariseLaber = headLabel({pariseImgeView->frame().maxX() + 10, 7, 30, icon.height}, 13, grey());
    pariseView->addSubview(pariseLaber);
    addSubview(pariseView);
    const Size com = imageSize("user_share_combtn");
    conmentView = std::make_shared<View>(Rect{pariseView->frame().maxX() + 10, pariseView->frame().origin.y, com.width, com.height});
    conmentView->setBackgroundColor(Color::pattern(Image::named("user_share_combtn")));
    conmentImgeView = std::make_shared<ImageView>(Rect{10, 7, icon.width, icon.height});
    conmentImgeView->setImage(Image::named("user_share_comment"));
    conmentView->addSubview(conmentImgeView);
    conmentLaber = headLabel({conmentImgeView->frame().maxX() + 5, 7, 50, icon.height}, 13, grey());
    conmentLaber->setText("评论");
    conmentView->addSubview(conmentLaber);
    addSubview(conmentView);
    // Ends flush with the time label above it: at a width of 320 it runs from 255 to 305.
    deleLaber = headLabel({supplyTimeLaber->frame().maxX() - 50, conmentView->frame().origin.y - 3, 50, 30}, 12,
                          Color::rgb(134, 168, 41));
    deleLaber->setText("删除");
    deleLaber->setTextAlignment(TextAlignment::Right);
    addSubview(deleLaber);
}

// Moves the praise and comment buttons together and keeps the gap of 10 between them. The delete
// label is not moved, so callers place it afterwards from the new button frames.
void detailCircleHeadView::placeButtons(double y) {
    pariseView->setFrame({55, y, pariseView->frame().size.width, pariseView->frame().size.height});
    conmentView->setFrame({pariseView->frame().maxX() + 10, y, conmentView->frame().size.width,
                           conmentView->frame().size.height});
}

void detailCircleHeadView::setReceiModel(std::shared_ptr<FriendFeedinfoModel> record) {
    // Handing in the same object again changes nothing, even if its fields were altered. To
    // redraw, pass a new record, as requestData does for each successful answer.
    if (!record || record == receiModel_) return;
    receiModel_ = std::move(record);
    const Value& user = receiModel_->user;
    const Value& info = receiModel_->snapshotInfo;
    setImageWithURL(headimage, user["usr_img"].stringValue(), Image::named("default_avatar"));
    headimage->setUserInteractionEnabled(true);
    if (!user["true_name"].stringValue().empty()) trueNameLaber->setText(user["true_name"].stringValue());
    if (auto time = ShareDate::compareCurrentTime(info["createTm"]); time && !time->empty()) supplyTimeLaber->setText(*time);
    const std::string me = UserModel::sharedUser()->userId().value_or("");
    // Only the author gets the delete label. The test for an empty id is needed because a
    // logged-out member and a post without a user id would otherwise compare as equal.
    deleLaber->setHidden(me.empty() || me != user["userid"].stringValue());
    const bool praised = receiModel_->praised();
    pariseView->setBackgroundColor(Color::pattern(Image::named(praised ? "user_share_goodbtn" : "user_share_combtn")));
    pariseImgeView->setImage(Image::named(praised ? "user_share_good" : "user_share_allgood"));
    pariseLaber->setText(praised ? "已赞" : "赞");
    pariseLaber->setTextColor(praised ? Color::white() : grey());

    // Back to the places a share has; an earlier filling's pictures go.
    for (const auto& picture : {shaiShareImageView1, shaiShareImageView2, shaiShareImageView3}) picture->setHidden(true);
    supplyView->setHidden(false);
    declareLaber->setHidden(true);
    placeButtons(supplyView->frame().maxY() + 5);
    const Array& imgs = arrayAt(info, "imgs");
    // A share shows the box with one picture and its content; the other types show the author's
    // declaration with up to three pictures under it.
    if (info["_type"].stringValue() == "SHA") {
        setImageWithURL(supplyShareImageView, imgs.empty() ? std::string() : imgs[0].stringValue(),
                        Image::named("default_avatar"));
        supplayShareLaber->setText(info["content"].stringValue());
    } else {
        declareLaber->setHidden(false);
        // Cleared when there is none: a reload must not keep an earlier text.
        declareLaber->setText(authorDeclaration(*receiModel_));
        // Comes after setText because it measures the label's current text.
        layoutFrameWithType(true);
    }
    // Runs after layoutFrameWithType, so for a post that is not a share this place, 3 above the
    // comment button's top, is the one that holds. A share then gets its label moved to the right
    // edge instead.
    deleLaber->setFrame({conmentView->frame().maxX() + 10, conmentView->frame().origin.y - 3, 50, 30});
    if (info["_type"].stringValue() == "SHA")
        deleLaber->setFrame({supplyTimeLaber->frame().maxX() - 50, conmentView->frame().origin.y - 3, 50, 30});
}

// Lays out a post that is not a share: the box goes, then text, pictures and buttons are stacked
// from the top. For a share, or before a record is set, it returns and the default places stand.
void detailCircleHeadView::layoutFrameWithType(bool notShare) {
    if (!notShare || !receiModel_) return;
    supplyView->setHidden(true);
    const double w = bounds().size.width;
    // The text wraps at 240 when the view is 320 wide, and its height is capped at 1000.
    // requestData measures with the same font and width to size the header, so change both
    // together.
    const Size text = measureText(declareLaber->text(), headFont(14), Size{w - 80, 1000});
    declareLaber->setFrame({55, 37, text.width, text.height});
    const Array& imgs = arrayAt(receiModel_->snapshotInfo, "imgs");
    // A text 40 high ends at 77. Without pictures the buttons go right there; with pictures these
    // start at 82 and end at 162, and the buttons go to 167.
    if (imgs.empty()) {
        placeButtons(declareLaber->frame().maxY());
    } else {
        const std::shared_ptr<ImageView> pictures[] = {shaiShareImageView1, shaiShareImageView2, shaiShareImageView3};
        const double y = declareLaber->frame().maxY() + 5;
        // Further pictures are left out, as there are just three views. They stand at x 55, 140
        // and 225.
        for (std::size_t i = 0; i < imgs.size() && i < 3; ++i) {
            pictures[i]->setFrame({55 + 85.0 * static_cast<double>(i), y, 80, 80});
            pictures[i]->setHidden(false);
            setImageWithURL(pictures[i], imgs[i].stringValue(), nullptr);
        }
        placeButtons(shaiShareImageView1->frame().maxY() + 5);
    }
    deleLaber->setFrame({conmentView->frame().maxX() + 10, pariseView->frame().origin.y, 50, 30});
}

// --- The screen ---------------------------------------------------------------------------------

detailCircleMessageVC::~detailCircleMessageVC() {
    // The table was given plain pointers to this screen, so they are cleared in case the table
    // outlives it. There is no table if viewDidLoad did not run.
    if (detailTabelView) {
        detailTabelView->setDataSource(nullptr);
        detailTabelView->setDelegate(nullptr);
    }
}

// Needs a shared owner, so it cannot be called from the constructor or the destructor. The
// callbacks store its result as a weak pointer.
std::shared_ptr<detailCircleMessageVC> detailCircleMessageVC::self() {
    return std::static_pointer_cast<detailCircleMessageVC>(shared_from_this());
}

void detailCircleMessageVC::viewDidLoad() {
    SendMessageBaseViewController::viewDidLoad();
    setTitle("详情");
    view()->setBackgroundColor(Color::white());
    messageTextView()->setFrame({15, 5, 245, messageTextView()->frame().size.height});
    setHiddenSendMessageView(false);
    infocomment::parkBar(*this);
    replyNameStr.clear();
    // Must come before requestData, whose answer uses the header and the table without a null
    // check.
    creatDetailMessageView();
    requestData();
}

void detailCircleMessageVC::viewWillAppear(bool animated) {
    // The tab bar is hidden while the screen is shown, and viewWillDisappear brings it back.
    AppDelegate::shared()->hiddenTabbar(true);
    SendMessageBaseViewController::viewWillAppear(animated);
}

void detailCircleMessageVC::viewWillDisappear(bool animated) {
    AppDelegate::shared()->hiddenTabbar(false);
    SendMessageBaseViewController::viewWillDisappear(animated);
}

void detailCircleMessageVC::creatDetailMessageView() {
    const Rect bounds = view()->bounds();
    detailTabelView = std::make_shared<TableView>(Rect{0, 0, bounds.size.width, bounds.size.height}, TableViewStyle::Plain);
    detailTabelView->setSeparatorStyle(TableViewSeparatorStyle::None);
    detailTabelView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    detailTabelView->setDataSource(this);
    detailTabelView->setDelegate(this);
    // Height 0 for now; requestData sets the real one once it knows the post's type and text.
    headView = std::make_shared<detailCircleHeadView>(Rect{0, 0, bounds.size.width, 0});
    detailTabelView->setTableHeaderView(headView);
    std::weak_ptr<detailCircleMessageVC> weak = self();
    // The three areas are made tappable here, but the praise button gets its action only in
    // requestData, since that depends on whether the post is already praised.
    for (const std::shared_ptr<View>& v : {headView->pariseView, headView->conmentView, std::static_pointer_cast<View>(headView->deleLaber)})
        v->setUserInteractionEnabled(true);
    // The screen owns the header and so this recogniser; a strong pointer in the block would close
    // a circle and keep the screen alive.
    headView->conmentView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto s = weak.lock()) s->commentClick();
    }));
    headView->deleLaber->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto s = weak.lock()) s->deleteClick();
    }));
    // Put at the back, so that the message bar stays above the table.
    view()->insertSubview(detailTabelView, 0);
}

void detailCircleMessageVC::requestData() {
    auto me = UserModel::sharedUser();
    const std::string id = receiModel ? receiModel->newsBaskSnapshotId : std::string();
    // Nothing to ask for without the member or the snapshot.
    if (me->userId().value_or("").empty() || me->ticket().value_or("").empty() || id.empty()) return;
    std::weak_ptr<detailCircleMessageVC> weak = self();
    NetController::sharedNetController()->postType(
        131, Value::dictionary({{"userId", *me->userId()}, {"id", id}, {"ticket", *me->ticket()}}),
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            auto s = weak.lock();
            if (!s) return;
            ++s->loadAnswers;
            if (auto error = operation->error()) {
                // Said, and no header of a post that never came stands alone.
                Tool::showTipsOnViewWithText(errorText(error));
                // Only a first load that fails hides the header. After one good answer postShown_
                // stays true, and later failures leave the post visible.
                if (!s->postShown_) s->headView->setHidden(true);
                return;
            }
            s->postShown_ = true;
            s->headView->setHidden(false);
            // A new record only with an answer: a failed reload keeps the post
            // shown, and its praise and comment still name it.
            s->dataModel = std::make_shared<FriendFeedinfoModel>();
            const Value& res = answer.value()["res"];
            auto& m = *s->dataModel;
            m.snapshotInfo = res["snapshotInfo"];
            m.relateToSnapshotInfo = res["relateToSnapshotInfo"];
            // Read from the field set just above, not from the answer, so that assignment has to
            // come first.
            m.commentsArr = arrayAt(m.relateToSnapshotInfo, "comments.comments");
            m.user = res["user"];
            m.extDonatorInfo = res["extDonatorInfo"];
            // All fields it reads must be filled by now: the new object gets past the same-record
            // test once, and a second call with it would do nothing.
            s->headView->setReceiModel(s->dataModel);
            const std::string type = m.snapshotType();
            const double width = s->view()->bounds().size.width;
            double height = 130;
            // Shares and wishes get a fixed 130. Other types start at 158 and add the text's
            // height, so a declaration 34 high makes 192.
            if (type != "SHA" && type != "WISH") {
                height = 158;
                const std::string text = authorDeclaration(m);
                if (!text.empty()) height += measureText(text, headFont(14), Size{width - 80, 1000}).height;
            }
            const Rect frame = s->headView->frame();
            s->headView->setFrame({frame.origin.x, frame.origin.y, frame.size.width, height});
            // Set again after the resize so that the table takes up the new height.
            s->detailTabelView->setTableHeaderView(s->headView);
            // One praise action, chosen again on every load.
            auto& praise = *s->headView->pariseView;
            while (!praise.gestureRecognizers().empty()) praise.removeGestureRecognizer(praise.gestureRecognizers().back().get());
            // Copied into the tap, so a tap sends the opposite of what the header shows. Old
            // recognisers are removed first, or one tap after a reload would run several actions.
            const bool praised = m.praised();
            praise.addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, praised](GestureRecognizer&) {
                auto page = weak.lock();
                if (!page) return;
                if (praised) page->pariseDeleClick();
                else page->pariseClick();
            }));
            s->detailTabelView->reloadData();
        });
}

// Shared end of praise and its withdrawal. settleCircleChange decides whether the post is loaded
// again; the guard is rearmed either way, so a failed call can be tried again.
void detailCircleMessageVC::afterChange(const std::optional<Error>& error, const Value& answer, bool praise) {
    if (settleCircleChange(*view(), error, answer, praise)) refreshData();
    // The praise shows its new state: the next tap sends the other way.
    praiseGuard_.rearm();
}

void detailCircleMessageVC::pariseClick() {
    // A tap while another praise or withdrawal is out gets no ticket and sends nothing, since both
    // directions use this guard.
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    std::weak_ptr<detailCircleMessageVC> weak = self();
    dataModel->postGoodComment(snapshotId(), [weak, ticket = *ticket](const Value& answer, const std::optional<Error>& error) {
        // Finished before the screen is looked up, so the ticket is settled even when the screen
        // has gone.
        ticket.finish(!error);
        if (auto s = weak.lock()) s->afterChange(error, answer, true);
    });
}

void detailCircleMessageVC::pariseDeleClick() {
    auto ticket = praiseGuard_.begin();
    if (!ticket) return;
    std::weak_ptr<detailCircleMessageVC> weak = self();
    // This call brings back no answer body, so afterChange is given an empty Value in its place.
    dataModel->postDeleteInfo(snapshotId(), [weak, ticket = *ticket](bool, const std::optional<Error>& error) {
        ticket.finish(!error);
        if (auto s = weak.lock()) s->afterChange(error, Value(), false);
    });
}

void detailCircleMessageVC::deleteClick() {
    std::weak_ptr<detailCircleMessageVC> weak = self();
    confirmSnapshotDelete(*view(), [weak] {
        // Passes 0 because that is the one button index deleteConfirmed acts on.
        if (auto s = weak.lock()) s->deleteConfirmed(0);
    });
}

void detailCircleMessageVC::deleteConfirmed(long buttonIndex) {
    if (buttonIndex != 0) return;
    std::weak_ptr<detailCircleMessageVC> weak = self();
    dataModel->postOutGoodComment(snapshotId(), [weak](bool ok, const std::optional<Error>&) {
        auto s = weak.lock();
        if (!s) return;
        ProgressOverlay::hideAllFor(*s->view(), true);
        // The post no longer exists after a success, so the stack goes back to its root instead of
        // one page. After a failure the screen stays.
        if (ok)
            if (auto navigation = s->navigationController()) navigation->popToRootViewControllerAnimated(true);
    });
}

void detailCircleMessageVC::replyCommentByCommentWithCell() {
    infocomment::openBar(*this, replyNameStr.empty() ? "" : "回复", true);
}

void detailCircleMessageVC::keyboardWillShow(const Notification& notification) {
    infocomment::barFollowsKeyboardUp(*this, notification);
}

void detailCircleMessageVC::keyboardWillHide(const Notification& notification) {
    infocomment::barFollowsKeyboardDown(*this, notification);
}

bool detailCircleMessageVC::sendMessageBtnDidTapped() {
    // Only asks, without taking a ticket: the base class may still refuse to send, and a ticket
    // taken here would then stay open with no answer to finish it.
    if (commentGuard_.held()) return false;
    if (!SendMessageBaseViewController::sendMessageBtnDidTapped()) return false;
    // Not tested for empty before it is used below, because held() was false just above.
    auto ticket = commentGuard_.begin();
    view()->endEditing(true);
    std::string text = messageTextView()->text();
    // A tapped row turns the text into a reply. The row's label already ends in a colon, so "Ann:"
    // and "hi" give "回复Ann:hi"; if the table has no such row at hand, the name is left out and the
    // text is "回复hi".
    if (selectPath) {
        auto row = std::dynamic_pointer_cast<detailCircleTableViewCell>(detailTabelView->cellForRow(*selectPath));
        const std::string name = row && row->trueNameLaber ? row->trueNameLaber->text() : std::string();
        text = kv::format("回复%@%@", name, text);
    }
    replyNameStr = text;
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<detailCircleMessageVC> weak = self();
    dataModel->postBaskComment(text, snapshotId(), [weak, ticket = *ticket](const Value& answer,
                                                                         const std::optional<Error>& error) {
        ticket.finish(!error);
        auto s = weak.lock();
        if (!s) return;
        ProgressOverlay::hideAllFor(*s->view(), true);
        // Dropped after a failure as well, so the next send is a plain comment unless a row is
        // tapped again.
        s->selectPath.reset();
        if (error) {
            s->sendTextFail();
        } else {
            s->messageTextView()->setPlaceholder("");
            s->sendTextEnd();
            // The bar is empty again: the next comment can go.
            s->commentGuard_.rearm();
            s->requestData();
            Toast::show(*s->view(), rewardMessage("评论成功", answer), 1.5, ToastPosition::Center);
        }
        infocomment::parkBar(*s);
    });
    return true;
}

// --- Rows ---------------------------------------------------------------------------------------

long detailCircleMessageVC::praiseCount() const { return dataModel->praiseCount(); }

// The number the service states, which need not equal the size of commentsArr.
long detailCircleMessageVC::commentCount() const {
    return dataModel->relateToSnapshotInfo.valueForKeyPath("comments.commentCount").integerValue();
}

// A row beyond the comments received gives an empty Value rather than a bad read; its text is then
// empty and cellForRow hides both text labels.
Value detailCircleMessageVC::commentAt(long row) const {
    if (row < 0 || row >= static_cast<long>(dataModel->commentsArr.size())) return Value();
    return dataModel->commentsArr[static_cast<std::size_t>(row)];
}

// The width of 244 is also that of the long-text label in cellForRow, which adds 5 to this height.
// Change them together or text gets cut.
double detailCircleMessageVC::commentTextHeight(const std::string& text) {
    return measureText(text, headFont(12), Size{244, 1000}).height;
}

// The praises share row 0 with the first comment. Three comments give 3 rows with or without
// praises, praises alone give 1 row, and neither gives 0.
long detailCircleMessageVC::numberOfRows(TableView&, long) {
    if (commentCount() != 0) return commentCount();
    return praiseCount() > 0 ? 1 : 0;
}

double detailCircleMessageVC::heightForRow(TableView&, const IndexPath& indexPath) {
    const bool praises = praiseCount() >= 1;
    // Only the line of praising members is shown then.
    if (commentCount() == 0) return 40;
    const std::string text = commentAt(indexPath.row)["content"].stringValue();
    // Shorter text stands beside the name and adds no height. cellForRow splits on the same
    // length, so both must use the same limit.
    const bool longText = utf16Length(text) >= kInlineCommentLength;
    const double h = longText ? commentTextHeight(text) : 0;
    // The 26 between 65 and 39 is the praise line; cellForRow moves the name up by the same 26
    // when there are no praises. A long first comment 30 high makes 95 with praises and 69
    // without.
    if (indexPath.row == 0) return h + (praises ? 65 : 39);
    return h + 25;
}

// Row 0 has its own prefix because it also holds the praises: id "17" gives "praises+comment:17"
// there and "comment:17" further down. Rows outside the table give an empty string.
std::string detailCircleMessageVC::itemForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(table, indexPath.section)) return {};
    std::string comment;
    if (commentCount() != 0) {
        const Value entry = commentAt(indexPath.row);
        comment = entry["id"].stringValue();
        // The service sends a comment without an id: its author, time and key tell it.
        if (comment.empty() && entry.isDictionary())
            comment = entry["userid"].stringValue() + "@" + entry["createTm"].stringValue() + "/" +
                      entry["_key"].stringValue();
    }
    return (indexPath.row == 0 ? "praises+comment:" : "comment:") + comment;
}

std::shared_ptr<TableViewCell> detailCircleMessageVC::cellForRow(TableView&, const IndexPath& indexPath) {
    const long row = indexPath.row;
    // A new row on each call, so the avatars added below cannot pile up as they would in a reused
    // one.
    auto cell = std::make_shared<detailCircleTableViewCell>(
        row == 0 ? detailCircleTableViewCell::Variant::Praise : detailCircleTableViewCell::Variant::Comment,
        "detailCircleTableViewCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    View& content = *cell->contentView();
    auto& name = *cell->trueNameLaber;
    auto& inline_ = *cell->cellCommentLaber;
    // Long text has one label for row 0 and another for the remaining rows; the one that is not
    // used is hidden.
    auto& block = row == 0 ? *cell->firstCellCommentLaber : *cell->otherCellCommentLaber;
    (row == 0 ? *cell->otherCellCommentLaber : *cell->firstCellCommentLaber).setHidden(true);

    if (row == 0) {
        const long count = praiseCount();
        // Without praises the icon goes and the name takes over its line, 26 higher. The inline
        // text is given the same frame, so that it follows the move.
        if (count < 1) {
            cell->pariseImageViewIcon->setHidden(true);
            const Rect f = name.frame();
            name.setFrame({f.origin.x, f.origin.y - 26, f.size.width, f.size.height});
            content.sendSubviewToBack(cell->cellPariseImageView.get());
            inline_.setFrame(name.frame());
        } else {
            // The praising members the answer holds, at most eight.
            const Array& users = arrayAt(dataModel->relateToSnapshotInfo, "praises.userInfos");
            // The stated count can be larger than the list sent, so the list's size limits the
            // loop too. With a count of 12 and 10 members listed, 8 avatars are drawn and the
            // label reads "... 12人".
            const long shown = std::min<long>({kAvatarsShown, count, static_cast<long>(users.size())});
            for (long i = 0; i < shown; ++i) {
                auto avatar = std::make_shared<ImageView>(Rect{32 + 25.0 * static_cast<double>(i), 15, 18, 18});
                avatar->layer()->setCornerRadius(9);
                avatar->setClipsToBounds(true);
                setImageWithURL(avatar, users[static_cast<std::size_t>(i)]["usr_img"].stringValue(),
                                Image::named("default_avatar"));
                content.addSubview(avatar);
            }
            if (count > kAvatarsShown) {
                // Right of the eighth avatar, so that none is covered.
                auto more = headLabel({32 + 25.0 * kAvatarsShown + 4, 17.5, 100, 18}, 15, Color::rgb(137, 169, 53));
                more->setFont(Font::system(15));
                more->setText(kv::format("... %ld%@", count, "人"));
                content.addSubview(more);
            }
        }
    }
    // Reached with praises alone: the avatars are already in place, and the comment labels are
    // hidden.
    if (commentCount() == 0) {
        name.setHidden(true);
        inline_.setHidden(true);
        block.setHidden(true);
        return cell;
    }
    const Value comment = commentAt(row);
    const std::string who = comment["true_name"].stringValue();
    if (!who.empty()) name.setText(kv::format("%@:", who));
    // Has to come before the frames are read below, since the comment is placed from the name's
    // right or bottom edge.
    name.sizeToFit();
    const std::string text = comment["content"].stringValue();
    const std::size_t length = utf16Length(text);
    if (length == 0) {
        inline_.setHidden(true);
        block.setHidden(true);
    } else if (length < kInlineCommentLength) {
        const Rect n = name.frame();
        // Name and text share 250: a name 60 wide leaves 190 for the comment.
        inline_.setFrame({n.maxX(), n.origin.y, 250 - n.size.width, inline_.frame().size.height});
        inline_.setText(text);
        inline_.sizeToFit();
        block.setHidden(true);
    } else {
        inline_.setText("");
        if (row == 0) inline_.setHidden(true);
        const Rect n = name.frame();
        block.setNumberOfLines(0);
        // Long text goes on its own lines under the name, at full width. The inline label is
        // emptied so that the text does not appear twice.
        block.setFrame({15, n.maxY(), 244, commentTextHeight(text) + 5});
        block.setText(text);
        block.setHidden(false);
    }
    return cell;
}

void detailCircleMessageVC::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, false);
    // Kept until the comment is answered; sendMessageBtnDidTapped reads it to put this row's name
    // before the text.
    selectPath = indexPath;
    replyCommentByCommentWithCell();
}

}  // namespace kv
