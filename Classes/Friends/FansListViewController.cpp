/*
 * Shows either the fans or the follows of the logged-in user, chosen by listType, and lets him
 * open a member's page, write a letter or change the follow. viewDidLoad fetches the first page
 * and only then adds the table and the pulling control; later pulls go through
 * reloadWithPullingType to refreshView or getNextPageView. listArray holds the rows and page_ the
 * next page to ask for. Each cell's buttons call back with a row number, which rowAt checks
 * against the current list. A successful follow change reloads the list from its first page.
 */
#include "Friends/FansListViewController.h"

#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/SimplifyAlertView.h"
#include "Personal/InSiteLetter.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kCellIdentifier[] = "AcreditReportCell";
Color listColor() { return Color::rgb(239, 227, 217); }

// The cancel-follow confirmation: "确定" runs the block.
class ConfirmDelegate : public AlertViewDelegate {
  public:
    explicit ConfirmDelegate(std::function<void()> confirmed) : confirmed_(std::move(confirmed)) {}
    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override {
        // Any button but the cancel one counts as consent, so this suits alerts with a single
        // other button.
        if (index != alert.cancelButtonIndex() && confirmed_) confirmed_();
    }

  private:
    std::function<void()> confirmed_;
};

}  // namespace

// --- The row -----------------------------------------------------------------------------------------

FansListTableViewCell::FansListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    userImageBtn = std::make_shared<Button>(Rect{12, 21, 50, 50});
    userNameLable = std::make_shared<Label>(Rect{74, 16, 150, 22});
    userNameLable->setFont(Font::named("FZLTXHJW--GB1-0", 15));
    userNameLable->setTextColor(Color::rgb(51, 51, 51));
    informationLable = std::make_shared<Label>(Rect{74, 40, 150, 40});
    informationLable->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    informationLable->setTextColor(Color::rgb(155, 155, 155));
    informationLable->setNumberOfLines(0);
    messageBtn = std::make_shared<Button>(Rect{232, 31, 32, 32});
    isFollowedBtn = std::make_shared<Button>(Rect{272, 31, 40, 32});
    // The list names View as its element type because buttons and labels have no common type the
    // compiler could deduce.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             userImageBtn, userNameLable, informationLable, messageBtn, isFollowedBtn})
        contentView()->addSubview(v);
}

void FansListTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The text takes what the buttons leave; long content wraps over as many
    // lines as the row holds below the name, the last one ending in "…".
    const double width = messageBtn->frame().minX() - 8 - 74;
    userNameLable->setFrame({74, 16, width, 22});
    // The information text starts at 40 and keeps 4 free at the bottom of the row. The min below
    // holds the label to this room even when the text would need more height.
    const double room = FansListViewController::kRowHeight - 40 - 4;
    Size fit = informationLable->sizeThatFits({width, room});
    informationLable->setFrame({74, 40, width, std::min(room, fit.height)});
}

void FansListTableViewCell::bindActions(std::function<void()> avatar, std::function<void()> message,
                                        std::function<void()> follow) {
    // Handlers add up on a button, so the ones from the cell's previous use are removed by their
    // tokens first. Without this, one tap on a reused cell would also act on the row it showed
    // before.
    for (const auto& [button, token] : actions_) button->removeTarget(token);
    actions_.clear();
    const std::pair<std::shared_ptr<Button>, std::function<void()>> bindings[] = {
        {userImageBtn, std::move(avatar)}, {messageBtn, std::move(message)}, {isFollowedBtn, std::move(follow)}};
    // A named copy, not a structured binding: clang 14 cannot capture those.
    for (const auto& binding : bindings) {
        // The action is called without a check, and calling an empty std::function throws, so
        // callers must pass three usable functions.
        auto action = binding.second;
        actions_.emplace_back(binding.first,
                              binding.first->addTarget([action](Control&) { action(); }, ControlEvents::TouchUpInside));
    }
}

// --- The list ------------------------------------------------------------------------------------------

FansListViewController::~FansListViewController() {
    // The table and the pulling control were given plain pointers to this controller. They are
    // cleared because either object may be held elsewhere and outlive it.
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    if (pulling_) pulling_->setDelegate(nullptr);
    RunLoop::main().cancelPerforms(this);
}

const std::shared_ptr<TableView>& FansListViewController::fansTableView() {
    // The table is built on first use, with the size the view has at that moment, and the same one
    // is returned afterwards.
    if (!table_) {
        table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        table_->setAutoresizingMask(Autoresizing::FlexibleSize);
        table_->setBackgroundColor(Color::clear());
        table_->setSeparatorStyle(TableViewSeparatorStyle::None);
        table_->setDataSource(this);
        table_->setDelegate(this);
    }
    return table_;
}

Value FansListViewController::parameters(long page, bool filter) const {
    auto me = UserModel::sharedUser();
    Value p = Value::dictionary({{"userId", me->userId().value_or("")},
                                 {"pageSize", 10},
                                 {"sPage", kv::format("%ld", page)},
                                 {"ticket", me->ticket().value_or("")}});
    // Only refreshView asks for this key; the first load and the following pages leave it out.
    if (filter) p.set("isFilter", Value("false"));
    return p;
}

void FansListViewController::request(const Value& parameters, FFListTypeModle::ListBlock block) const {
    // With any other listType nothing is sent and the block is never called. Callers therefore
    // check listType first, or their overlay or loading state would never be ended.
    if (listType == 1)
        FFListTypeModle::requestFocusListData(std::move(block), parameters);
    else if (listType == 0)
        FFListTypeModle::requestFansListData(std::move(block), parameters);
}

void FansListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    page_ = 1;
    CFileOperate().deleteFilePath(Value(kFollowMarkFile));
    NotificationCenter::defaultCenter().post("followRefrashViewController");
    view()->setBackgroundColor(listColor());
    listArray.clear();
    fansUserId_.clear();
    // A controller with another listType stays an empty page, with no title, overlay or table set
    // here.
    if (listType != 0 && listType != 1) return;
    setTitle(listType == 1 ? "关注列表" : "粉丝列表");
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    request(parameters(1, false), [weak](const std::optional<FFListTypeModle::List>& rows, bool ok) {
        auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // After a failed first load there is neither table nor pulling control, which is why the
        // scroll methods and finishLoading test pulling_.
        if (!ok) {
            Toast::show(*self->view(), "网络有问题，请稍候再试", 1.5, ToastPosition::Center);
            return;
        }
        // page_ goes from 1 to 2 here, so the first pull for more asks for page 2.
        ++self->page_;
        self->view()->addSubview(self->fansTableView());
        // The rows are stored before reloadData, which makes the table ask for them again.
        if (rows) self->listArray.insert(self->listArray.end(), rows->begin(), rows->end());
        self->fansTableView()->reloadData();
        self->pulling_ = PullingDelegate::initWithTableView(self->fansTableView(), 0);
        self->pulling_->setDelegate(self.get());
        // Finishing is posted to the main run loop, so it runs after this answer has been handled
        // and the control's delegate is set. The weak pointer is checked again because the page
        // may close in between.
        RunLoop::main().post([weak] {
            if (auto s = std::static_pointer_cast<FansListViewController>(weak.lock())) s->finishLoading();
        });
    });
}

void FansListViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    // Buttons still bound to old row numbers become harmless, as rowAt finds no record for them.
    listArray.clear();
}

void FansListViewController::finishLoading() {
    // Refreshes and further pages end here on success and on failure alike. A path that skipped it
    // would leave reloading_ true and the pulling control still waiting.
    reloading_ = false;
    if (pulling_) pulling_->dataSourceDidFinishedLoading();
}

bool FansListViewController::reloadWithPullingType(int type) {
    reloading_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The work is posted, so this method returns true before any request starts. Type 0 reloads
    // the list from the start; other types fetch the next page.
    RunLoop::main().post([weak, type] {
        auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!self) return;
        if (type == 0)
            self->refreshView();
        else
            self->getNextPageView();
    });
    return true;
}

void FansListViewController::refreshView() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto done = [weak](const std::optional<FFListTypeModle::List>& rows, bool ok) {
        auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!self) return;
        if (ok) {
            // The answer was page 1, so the next one is 2 however far the list had been read. On
            // failure both page_ and the old rows stay, and the user keeps what he saw.
            self->page_ = 2;
            // The rows are replaced rather than appended, so a missing list empties the table.
            self->listArray = rows.value_or(FFListTypeModle::List{});
            self->fansTableView()->reloadData();
        }
        self->finishLoading();
    };
    if (listType != 0 && listType != 1) {
        finishLoading();
        return;
    }
    request(parameters(1, true), done);
}

void FansListViewController::getNextPageView() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (listType != 0 && listType != 1) {
        finishLoading();
        return;
    }
    request(parameters(page_, false), [weak](const std::optional<FFListTypeModle::List>& rows, bool ok) {
        auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!self) return;
        // A page that did not come is asked for again next time.
        if (ok) {
            // With page_ at 3, success appends page 3 and leaves 4 to be asked for next. A page
            // that came empty counts as success and moves page_ on too.
            ++self->page_;
            if (rows) self->listArray.insert(self->listArray.end(), rows->begin(), rows->end());
            self->fansTableView()->reloadData();
        }
        self->finishLoading();
    });
}

void FansListViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (pulling_) pulling_->scrollViewDidScroll(scrollView);
}

void FansListViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

std::shared_ptr<FFListTypeModle> FansListViewController::rowAt(long row) const {
    // Taps and alerts arrive later than the drawing of the cell, when the list may have become
    // shorter, so callers must expect null. The negative check has to come before the cast, which
    // would turn -1 into a huge number.
    if (row < 0 || static_cast<std::size_t>(row) >= listArray.size()) return nullptr;
    return listArray[static_cast<std::size_t>(row)];
}

std::string FansListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray.size())) return {};
    return "member:" + listArray[static_cast<std::size_t>(indexPath.row)]->userId;
}

std::shared_ptr<TableViewCell> FansListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FansListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<FansListTableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(listColor());

    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto record = rowAt(indexPath.row);
    if (!record) return cell;
    const long row = indexPath.row;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps a member function and this row's number into a function for a button. It holds the
    // controller weakly because the controller owns the table, the table its cells and the cells
    // these functions; a strong pointer would close that circle.
    auto on = [weak, row](void (FansListViewController::*action)(long)) {
        return std::function<void()>([weak, row, action] {
            if (auto self = std::static_pointer_cast<FansListViewController>(weak.lock())) ((*self).*action)(row);
        });
    };
    setBackgroundImageWithURL(cell->userImageBtn, record->userImageStingURL, ControlState::Normal,
                              Image::named("img_master_big"));
    cell->userImageBtn->layer()->setBorderColor(Color::white());
    cell->userImageBtn->layer()->setBorderWidth(2.0);
    // 25 is half of the button's 50 point side, which makes the picture a circle. Clipping is
    // needed for the image to follow the rounded edge.
    cell->userImageBtn->layer()->setCornerRadius(25.0);
    cell->userImageBtn->setClipsToBounds(true);
    cell->userNameLable->setText(record->userNameString);
    cell->informationLable->setText(record->applyCounts);
    cell->messageBtn->setImage(Image::named("image_message_fans"), ControlState::Normal);
    // The icon and the follow action bound below both depend on followed(), and must change
    // together. Only the text "true" gives the unfollow pair; "false" or an empty text gives the
    // follow pair.
    cell->isFollowedBtn->setImage(Image::named(record->followed() ? "image_both_friended" : "image_add_friend"),
                                  ControlState::Normal);
    for (const auto& button : {cell->userImageBtn, cell->messageBtn, cell->isFollowedBtn}) button->setTag(row);
    // A reused row keeps exactly this row's actions, one on the follow button.
    cell->bindActions(on(&FansListViewController::otherUserHomePage), on(&FansListViewController::sendMessageStation),
                      on(record->followed() ? &FansListViewController::deleteFollowedButtonDidPressed
                                            : &FansListViewController::addFollowedButtonPressed));
    return cell;
}

// --- Actions -------------------------------------------------------------------------------------------

void FansListViewController::otherUserHomePage(long row) {
    auto record = rowAt(row);
    if (!record) return;
    fansUserId_ = record->userId;
    auto circle = std::make_shared<OtherCommuntiyViewController>();
    circle->otherUserId = fansUserId_;
    circle->otherNickName = record->userNameString;
    // Outside a navigation controller there is nothing to push onto, and the tap has no visible
    // effect.
    if (auto* nav = navigationController()) nav->pushViewController(circle, true);
}

void FansListViewController::sendMessageStation(long row) {
    auto record = rowAt(row);
    if (!record) return;
    fansUserId_ = record->userId;
    InSiteLetter letter;
    letter.alertTitle = "无主题";
    letter.nickName = record->userNameString;
    letter.toUserId = fansUserId_;
    letter.letterTitle = "无主题";
    // The block captures nothing from this controller, so it can run after the page has closed.
    letter.onSent = [] { SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {}, std::string("确认")); };
    letter.retry = LetterRetry::AtOnce;
    letter.tag = 1213;
    showLetterPrompt(std::move(letter));
}

void FansListViewController::deleteFollowedButtonDidPressed(long row) {
    auto record = rowAt(row);
    if (!record) return;
    fansUserId_ = record->userId;
    // The id is copied for the alert because fansUserId_ is overwritten by the next action on
    // another row. A row number would not do either, since the list may be reloaded before the
    // user answers.
    const std::string target = fansUserId_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto delegate = std::make_shared<ConfirmDelegate>([weak, target] {
        auto owner = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!owner) return;
        // The guard is entered only after "确定", so cancelling the alert leaves it untouched. An
        // empty ticket means that a change may not start now, and nothing is sent.
        auto ticket = owner->followGuard_.begin();
        if (!ticket) return;
        FFListTypeModle().cancelFollowWithUser(target, [weak, ticket = *ticket](const std::optional<Error>& error,
                                                                                const Value&) {
            // The ticket is finished before the controller is looked up, so it is settled even
            // when the page has closed.
            ticket.finish(!error);
            auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
            if (!self) return;
            if (error) {
                NetController::showAlertForError(*error);
                return;
            }
            // The rows are not edited in place; the new follow state comes from the service with a
            // fresh first page.
            self->refreshView();
            // The rows are loaded anew: another can be changed.
            self->followGuard_.rearm();
        });
    });
    auto alert = std::make_shared<AlertView>("取消关注", kv::format("您确认要取消 %@ 的关注?", record->userNameString),
                                             delegate, std::string("取消"), std::vector<std::string>{"确定"});
    alert->setTag(1214);
    // Keeps the delegate alive after this method returns, until the next confirmation replaces it.
    // Since the controller owns it this way, the delegate's block must not hold the controller
    // strongly.
    confirm_ = delegate;
    alert->show();
}

void FansListViewController::addFollowedButtonPressed(long row) {
    auto record = rowAt(row);
    if (!record) return;
    // Following needs no confirmation, so the guard is entered at the tap. The row is checked
    // first, because a return after begin() would leave a ticket that is never finished.
    auto ticket = followGuard_.begin();
    if (!ticket) return;
    fansUserId_ = record->userId;
    std::weak_ptr<ViewController> weak = weak_from_this();
    FFListTypeModle().addFollowWithUser(std::string(fansUserId_), [weak, ticket = *ticket](
                                                                          const std::optional<Error>& error, const Value&) {
        ticket.finish(!error);
        auto self = std::static_pointer_cast<FansListViewController>(weak.lock());
        if (!self) return;
        if (error) {
            NetController::showAlertForError(*error);
            // A failure leaves the list as it is and does not call rearm; the guard only hears of
            // it through finish(false).
            return;
        }
        Tool::alertWithTitle("关注成功", "", "确认", std::nullopt);
        self->refreshView();
        // The rows are loaded anew: another fan can be followed.
        self->followGuard_.rearm();
    });
}

}  // namespace kv
