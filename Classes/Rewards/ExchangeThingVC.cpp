/*
 * Runs the exchange shop screen: it loads goods page by page, lists them with the member's bean
 * balance, and takes a tap on a row through to an exchange. A tap waits for the system arguments
 * fetched on each appearance, then passes the reputation and balance gates before the quantity
 * dialog opens. Confirming the dialog either pushes an address form or sends the exchange at once,
 * and a successful exchange loads the list again from page 1. The page number, the request counter
 * and the loading mark tie replies to the list, so they must change together.
 */
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RunGameViewController.h"

#include <algorithm>

#include "Foundation/Algorithm.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Foundation/systemArgumentModel.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/MyExchangeGoodsVC.h"
#include "Rewards/RewardsLook.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// Counts and prices arrive as strings in ExchangeModel; this turns them into numbers where they
// are compared or multiplied.
long integer(const std::string& text) { return Value(text).integerValue(); }

// Turns the two characters backslash and n, as they stand in a remark, into one real line break.
// The text shrinks by one character at each hit, so the search goes on right behind the new break:
// in a\nb the hit is at 1, and the next search starts at 2, on the b.
std::string replaceEscapedBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

}  // namespace

// --- The goods row ------------------------------------------------------------------------------

ExchangeThingCell::ExchangeThingCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    auto& content = *contentView();
    content.setBackgroundColor(Color::white());
    beansView = std::make_shared<ImageView>(Rect{12, 10, 70, 70});
    beansView->layer()->setCornerRadius(3);
    beansView->setClipsToBounds(true);
    content.addSubview(beansView);
    beansNameLbl = rewards::label({95, 12, 200, 20}, 15, Color::rgb(51, 51, 51));
    costNumLbl = rewards::label({95, 38, 140, 18}, 13, rewards::red());
    remainingLbl = rewards::label({95, 60, 140, 18}, 12, Color::white(0.6));
    for (const auto& label : {beansNameLbl, costNumLbl, remainingLbl}) content.addSubview(label);
    exchangeButton = std::make_shared<Button>(Rect{240, 46, 66, 28});
    exchangeButton->setTitle("兑换");
    exchangeButton->setTitleColor(Color::white());
    exchangeButton->setBackgroundColor(rewards::red());
    exchangeButton->layer()->setCornerRadius(4);
    exchangeButton->titleLabel()->setFont(rewards::font(13));
    exchangeButton->addTarget([this](Control&) { exchangeButtonTaped(); }, ControlEvents::TouchUpInside);
    content.addSubview(exchangeButton);
}

// A null item leaves the cell as it was, which for a reused cell means the texts and image of its
// former row.
void ExchangeThingCell::setModel(const std::shared_ptr<ExchangeModel>& goods) {
    if (!goods) return;
    setImageWithURL(beansView, goods->img, Image::named("home_cell_image_default"));
    beansNameLbl->setText(goods->name);
    costNumLbl->setText(format("需要%@颗分豆", goods->beanCount));
    remainingLbl->setText(format("剩余数量:%@", goods->remainCount));
}

// Hands over the cell and not a row number: cells are reused, so the screen looks up the row at
// the moment of the tap. With the screen gone the tap does nothing.
void ExchangeThingCell::exchangeButtonTaped() {
    if (auto screen = superVC.lock()) screen->exchangeThingClicked(*this);
}

// --- The shop -----------------------------------------------------------------------------------

ExchangeThingVC::~ExchangeThingVC() {
    // The table and the pulling delegate were given this screen as a plain pointer and are shared
    // objects that may outlive it, so both must let go of it here.
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    if (exchangeTableView) {
        exchangeTableView->setDataSource(nullptr);
        exchangeTableView->setDelegate(nullptr);
    }
}

// Made on first use, and null for as long as there is no table. viewDidLoad therefore builds the
// table before it calls this.
const std::shared_ptr<PullingDelegate>& ExchangeThingVC::pullingDelegate() {
    if (!pullingDelegate_ && exchangeTableView) {
        pullingDelegate_ = PullingDelegate::initWithTableView(exchangeTableView, currentPullingDelegateDirection);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

// The order matters. The table must exist before pullingDelegate(), the dialog before the observer
// on its text field, and the remark label before the first fetch, whose reply writes into it.
void ExchangeThingVC::viewDidLoad() {
    setTitle("兑换");
    view()->setBackgroundColor(rewards::pageBackground());
    defaultRemark = "1、 所有兑换礼品均Velkor优惠到付（限中国大陆地区）。\n2、 诚信分享，否则Kovanto有权取消其兑换资格并扣除分享豆。";
    // The handlers below are kept by buttons and observers that the screen itself holds. A strong
    // reference in them would form a cycle and keep the screen alive, so each locks a weak one
    // when it runs.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ExchangeThingVC>(weak.lock()); };

    exchangeButton = std::make_shared<Button>(Rect{0, 0, 64, 30});
    exchangeButton->setTitle("我的兑换");
    exchangeButton->setTitleColor(Color::white());
    exchangeButton->titleLabel()->setFont(rewards::font(14));
    exchangeButton->addTarget([self](Control&) { if (auto s = self()) s->myExchangeButtonTap(); },
                              ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(exchangeButton));

    const Rect bounds = view()->bounds();
    // The list leaves 50 points at the bottom for the draw button. In a view 500 high the list
    // ends at 450 and the button runs from 455 to 493.
    exchangeTableView = std::make_shared<TableView>(Rect{0, 0, bounds.size.width, bounds.size.height - 50},
                                                    TableViewStyle::Plain);
    exchangeTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    exchangeTableView->setBackgroundColor(rewards::pageBackground());
    exchangeTableView->registerCellClass<ExchangeThingCell>("ExchangeThingCell");
    exchangeTableView->setDataSource(this);
    exchangeTableView->setDelegate(this);
    view()->addSubview(exchangeTableView);

    pushBtn = std::make_shared<Button>(Rect{10, bounds.size.height - 45, bounds.size.width - 20, 38});
    pushBtn->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    pushBtn->setTitle("去抽奖,赢取丰厚大奖");
    pushBtn->setTitleColor(Color::white());
    pushBtn->setBackgroundColor(rewards::red());
    pushBtn->layer()->setCornerRadius(5);
    pushBtn->addTarget([self](Control&) { if (auto s = self()) s->pushButtonAction(); }, ControlEvents::TouchUpInside);
    view()->addSubview(pushBtn);

    declareTextView = std::make_shared<View>(Rect{0, 0, bounds.size.width, 84});
    declareTextView->setBackgroundColor(Color::clear());
    // Only text: pinned over a short list, a finger on it drags the list below.
    declareTextView->setUserInteractionEnabled(false);
    auto rulesTitle = rewards::label({12, 4, 200, 18}, 13, Color::white(0.4));
    rulesTitle->setText("兑换说明");
    declareTextView->addSubview(rulesTitle);
    remarkLaber = rewards::label({12, 24, bounds.size.width - 24, 58}, 11, Color::white(0.5));
    remarkLaber->setNumberOfLines(0);
    declareTextView->addSubview(remarkLaber);

    buildDialog();
    // sPage is the next page to ask for, not the last one received. The stored reputation goes
    // back to 0 so that passGates does not judge by a number left from an earlier visit; the goods
    // list brings the current one.
    sPage = 1;
    UserDefaults::standard()->setInteger(0, kReputionNumKey);
    observers_.observe(kKeyboardWillShowNotification, [self](const Notification& n) {
        if (auto s = self()) s->keyboardMoves(true, n);
    });
    observers_.observe(kKeyboardWillHideNotification, [self](const Notification& n) {
        if (auto s = self()) s->keyboardMoves(false, n);
    });
    // The observer takes the address of the quantity field, so buildDialog() must already have
    // run.
    observers_.observe(
        kTextFieldTextDidChangeNotification, [self](const Notification&) { if (auto s = self()) s->textFiledEditChanged(); },
        beansTextField.get());
    // Called for its effect: scrolling does nothing for pulls until the pulling delegate has been
    // made.
    pullingDelegate();
    fetchExchangeDataFromBackground();
}

// Builds the dialog once and leaves it detached; showDialog() puts it on the screen and
// hideAlertAction() takes it off. The minus button, field and plus button join edge to edge from x
// 55 to 215, which leaves 55 points on either side of the 270 wide dialog.
void ExchangeThingVC::buildDialog() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ExchangeThingVC>(weak.lock()); };
    STAlertView = std::make_shared<View>(Rect{0, 0, 270, 170});
    STAlertView->setBackgroundColor(Color::clear());
    contentView = std::make_shared<View>(STAlertView->bounds());
    contentView->setBackgroundColor(Color::white());
    contentView->layer()->setCornerRadius(3);
    contentView->layer()->setBorderWidth(2);
    contentView->layer()->setBorderColor(Color::white(0.9, 0.9));
    STAlertView->addSubview(contentView);
    auto heading = rewards::label({0, 12, 270, 20}, 15, Color::rgb(51, 51, 51));
    heading->setTextAlignment(TextAlignment::Center);
    heading->setText("兑换数量");
    contentView->addSubview(heading);
    // This helper may capture by reference because it is used within this function alone. The tap
    // handler inside it outlives the function and so copies self.
    auto stepper = [&](const Rect& frame, const char* title, long tag) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->setTag(tag);
        // A member taps + three times for three: every tap counts, however fast.
        button->setEveryTapCounts(true);
        button->setTitleColor(rewards::red());
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(Color::white(0.8));
        button->addTarget(
            [self](Control& sender) {
                if (auto s = self()) s->subAndAddButtonTap(static_cast<const Button&>(sender));
            },
            ControlEvents::TouchUpInside);
        contentView->addSubview(button);
        return button;
    };
    subButton = stepper({55, 45, 40, 34}, "-", kMinusTag);
    addButton = stepper({175, 45, 40, 34}, "+", kPlusTag);
    beansTextField = std::make_shared<TextField>(Rect{95, 45, 80, 34});
    beansTextField->setTextAlignment(TextAlignment::Center);
    beansTextField->setKeyboardType(KeyboardType::NumberPad);
    beansTextField->layer()->setBorderWidth(1);
    beansTextField->layer()->setBorderColor(Color::white(0.8));
    contentView->addSubview(beansTextField);
    coatThingLbl = rewards::label({10, 88, 250, 20}, 12, rewards::red());
    coatThingLbl->setTextAlignment(TextAlignment::Center);
    contentView->addSubview(coatThingLbl);
    exchgenSubmitButton = std::make_shared<Button>(Rect{70, 118, 130, 36});
    exchgenSubmitButton->setTitle("确认兑换");
    exchgenSubmitButton->setTitleColor(Color::white());
    exchgenSubmitButton->setTitleColor(Color::white(0.85), ControlState::Disabled);
    exchgenSubmitButton->setBackgroundColor(rewards::red());
    exchgenSubmitButton->layer()->setCornerRadius(4);
    exchgenSubmitButton->addTarget(
        [self](Control& sender) { if (auto s = self()) s->hideAlertAction(static_cast<Button*>(&sender)); },
        ControlEvents::TouchUpInside);
    contentView->addSubview(exchgenSubmitButton);
    // A touch on the dialog beside its controls puts the pad away and keeps
    // the dialog with its quantity; only the dimmed screen around it cancels.
    endTypingOnTouch(*STAlertView);
}

void ExchangeThingVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    isrequestFinist = false;
    // Numbers the appearances so that a late answer can be told apart. If the screen appears,
    // leaves and appears again, the answer to appearance 1 finds the counter at 2 and is dropped,
    // and a waiting tap goes on with the answer to appearance 2.
    const std::uint64_t appearance = ++appearance_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Sent from the global queue; the client answers on the main queue.
    dispatch::global([weak, appearance] {
        systemArgumentModel::fetchsystemArgumentWithDict(
            Value::dictionary({{"type", "RP"}}), "RP", [weak, appearance](const auto& records, const auto& error) {
                auto screen = std::static_pointer_cast<ExchangeThingVC>(weak.lock());
                if (!screen || appearance != screen->appearance_) return;
                // Set on failure too, so that a failed request does not hold taps back. The
                // arguments of an earlier appearance then stay in use, or, if there were none,
                // passGates works with a threshold of 0.
                screen->isrequestFinist = true;
                if (!error && !records.empty()) screen->systemModel = records.front();
                // A tap that waited for these arguments goes on now.
                if (auto row = std::exchange(screen->pendingTapRow_, std::nullopt)) screen->passGates(*row);
            });
    });
}

// Starts a request for page sPage and notes it in two ways: pageRequest_ lets the reply see
// whether a later request has replaced it, and loadingPage_ tells pulls and
// refreshRemainingBeans() which page is on its way.
void ExchangeThingVC::fetchExchangeDataFromBackground() {
    const int page = sPage;
    const std::uint64_t request = ++pageRequest_;
    loadingPage_ = page;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    ExchangeModel::fetchDataFromServerWithPage(page, kPageSize, [weak, page, request](const auto& goods, const auto& error,
                                                                                      const std::string& remark) {
        auto screen = std::static_pointer_cast<ExchangeThingVC>(weak.lock());
        if (!screen) return;
        // Comes before the check for an outdated answer, because a replaced request has put up an
        // overlay of its own that must go as well.
        ProgressOverlay::hideFor(*screen->view(), true);
        // A later page-1 request has outdated this answer: its rows would follow the fresh list.
        if (request != screen->pageRequest_) return;
        // Cleared after the check above: an outdated answer must not wipe the mark of the newer
        // request that is still running.
        screen->loadingPage_.reset();
        // A failure leaves the rows and sPage untouched, so the next pull for more asks for the
        // same page again.
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The page asked for decides, not what sPage says by now.
        if (page == 1) screen->cheapDataArray.clear();
        // The page moves on only with a good answer. After page 1 sPage is 2 and isRefresh is
        // false; after page 2 sPage is 3 and isRefresh is true, which placeRemarkBox() reads as
        // more than one page loaded.
        screen->sPage = page + 1;
        screen->isRefresh = screen->sPage > 2;
        // The first good answer settles the remark, with the built-in text standing in for an
        // empty one. Later pages and refreshes find the label filled and leave it alone.
        if (screen->remarkLaber->text().empty()) {
            if (!remark.empty()) screen->remarkLaber->setText(replaceEscapedBreaks(remark));
            else screen->remarkLaber->setText(screen->defaultRemark);
        }
        screen->cheapDataArray.insert(screen->cheapDataArray.end(), goods.begin(), goods.end());
        // The stored user record gives the balance for an empty shop, or 0 without a record. As
        // soon as there are rows, the beans value carried by the first item replaces it and is
        // posted for other listeners.
        screen->beans_ = CUserInfoDTO::instance() ? CUserInfoDTO::instance()->getBeanNum().longLongValue() : 0;
        if (!screen->cheapDataArray.empty()) {
            screen->beans_ = Value(screen->cheapDataArray.front()->beans).longLongValue();
            NotificationCenter::defaultCenter().post(kUpdateBeansNotification, nullptr,
                                                     Value::dictionary({{kUpdateBeansBalanceKey, screen->beans_}}));
        }
        screen->exchangeTableView->reloadData();
        // Placed once the rows are laid: a pinned box must not cover them.
        screen->placeRemarkBox();
    });
}

// Puts the rules box in one of two places: pinned near the bottom of the screen when the rows
// leave room for it, or under the last row as the table's footer. It is decided anew after each
// page that is accepted.
void ExchangeThingVC::placeRemarkBox() {
    const bool shortScreen = Screen::size().height < 540;
    const std::size_t limit = shortScreen ? 3 : 5;
    const double bottomLine = shortScreen ? 420 : 505;
    if ((cheapDataArray.size() <= limit && sPage == 2) || isRefresh) {
        // The box has to leave the footer before it can be pinned, as one view cannot be in both
        // places.
        if (exchangeTableView->tableFooterView() == declareTextView) exchangeTableView->setTableFooterView(nullptr);
        Rect frame = declareTextView->frame();
        // The bottom line counts from the top of the screen, above the navigation bar.
        const double top = view()->window() ? view()->convertPointTo({0, 0}, nullptr).y : 0;
        // Converts the bottom line from screen to view coordinates and sets the box on it. With a
        // bottom line of 505, the view starting at 64 and a box 84 high, y is 505 - 64 - 84 = 357,
        // so the box ends at 441 in the view.
        frame.origin = {0, bottomLine - top - frame.size.height};
        // Rows that reach the bottom line push the box below them, as the list's footer.
        const double rowsEnd = exchangeTableView->frame().origin.y + exchangeTableView->rectForSection(0).maxY();
        // Continuing those numbers, rows that end at 350 leave the box pinned at 357, while rows
        // that end at 360 would run under it and send it to the footer.
        if (rowsEnd <= frame.origin.y) {
            declareTextView->setFrame(frame);
            view()->addSubview(declareTextView);
            return;
        }
    }
    // Reached when the list is too long for pinning or the rows reach the box. The old pinned
    // position is reset to the origin before the table takes the box over.
    declareTextView->removeFromSuperview();
    Rect frame = declareTextView->frame();
    frame.origin = {0, 0};
    declareTextView->setFrame(frame);
    exchangeTableView->setTableFooterView(declareTextView);
}

// The table asks for this text again on reloadData(), so beans_ must be set before the reload, as
// the page reply does.
std::string ExchangeThingVC::titleForHeader(TableView&, long) {
    return format("你当前的分享豆数量为%ld颗", static_cast<long>(beans_));
}

std::string ExchangeThingVC::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(cheapDataArray.size())) return {};
    return "goods:" + cheapDataArray[static_cast<std::size_t>(indexPath.row)]->exchangeId;
}

// The reuse name must match the one registered in viewDidLoad, since the cell that comes back is
// used without a null check. A reused cell gets its item anew here.
std::shared_ptr<TableViewCell> ExchangeThingVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(cheapDataArray.size())) return nullptr;
    auto cell = std::dynamic_pointer_cast<ExchangeThingCell>(table.dequeueReusableCell("ExchangeThingCell"));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->superVC = std::static_pointer_cast<ExchangeThingVC>(shared_from_this());
    cell->setModel(cheapDataArray[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// Keeps the old rows on display; they are cleared when page 1 has arrived, so a failed refresh
// does not empty the list.
void ExchangeThingVC::refreshData() {
    sPage = 1;
    fetchExchangeDataFromBackground();
}

void ExchangeThingVC::loadMoreData() {
    fetchExchangeDataFromBackground();
}

// Type 0 is a refresh, and other values load the next page.
bool ExchangeThingVC::reloadWithPullingType(int type) {
    // While a page is on its way a pull asks for nothing: a second request
    // would take the same page number and add its rows twice.
    if (!loadingPage_) type == 0 ? refreshData() : loadMoreData();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Queued on the main queue, so the pull is closed after this method has returned to its
    // caller. It does not wait for the page: the progress overlay shows that the request is still
    // running.
    dispatch::main([weak] {
        if (auto screen = std::static_pointer_cast<ExchangeThingVC>(weak.lock())) {
            screen->exchangeTableView->reloadData();
            if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
        }
    });
    return true;
}

void ExchangeThingVC::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void ExchangeThingVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- Exchanging ---------------------------------------------------------------------------------

void ExchangeThingVC::exchangeThingClicked(ExchangeThingCell& cell) {
    const auto path = exchangeTableView->indexPathForCell(cell);
    if (!path) return;
    // Another tap during the wait replaces the stored row, so the last tapped item is the one that
    // goes on.
    if (!isrequestFinist) {
        // Goes on when this appearance's system arguments have answered.
        pendingTapRow_ = path->row;
        return;
    }
    passGates(path->row);
}

// Checks the row, the reputation and the balance in that order, then fills and opens the dialog.
// The row is checked here because a waiting tap may arrive after the list has changed.
void ExchangeThingVC::passGates(long row) {
    if (row < 0 || row >= static_cast<long>(cheapDataArray.size())) return;
    const long threshold = systemModel ? systemModel->lowRPCannotLE.integerValue() : 0;
    // Reaching the threshold is enough: with 60 required, a reputation of 59 gets the tip and 60
    // goes on.
    if (UserDefaults::standard()->integerForKey(kReputionNumKey) < threshold) {
        Tool::showTipsOnViewWithText(format("亲，您的信用提升到%li就可以抽奖、兑奖了，加油吧！", threshold));
        return;
    }
    objectIndexPath = IndexPath{0, row};
    const auto goods = cheapDataArray[static_cast<std::size_t>(row)];
    // Held weakly, with the list as owner. If a refresh replaces the rows while the dialog is
    // open, the lock in the later steps fails and nothing is exchanged for the vanished item.
    exchangeModel = goods;
    beanCount = static_cast<int>(integer(goods->beanCount));
    // Tests the price of a single unit, and a balance equal to the price passes. Larger quantities
    // are tested in isValidDataForTextField().
    if (beans_ < beanCount) {
        Tool::alertWithTitle("温馨提示", "你的分享豆数量不足以兑换该物品，赚到分享豆再来吧.", "确定", std::nullopt);
        return;
    }
    // The dimming view does double duty. It catches the cancelling tap, and its presence tells
    // hideAlertAction() that the dialog is still open. It is added before the dialog so that it
    // lies beneath it.
    if (!view()->viewWithTag(kDimmingTag)) {
        auto dimming = std::make_shared<View>(view()->bounds());
        dimming->setBackgroundColor(Color::darkGray());
        dimming->setAlpha(0.7);
        dimming->setTag(kDimmingTag);
        std::weak_ptr<ViewController> weak = weak_from_this();
        dimming->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto screen = std::static_pointer_cast<ExchangeThingVC>(weak.lock())) screen->hideBVView();
        }));
        view()->addSubview(dimming);
    }
    coatThingLbl->setText(format("共消耗分享豆%@颗", goods->beanCount));
    beansTextField->setText("1");
    // One unit may already be too many (none left, or too dear): the
    // confirm button follows this row, not the last one validated.
    isValidDataForTextField(1);
    if (!isDialogShown()) showDialog();
}

bool ExchangeThingVC::isDialogShown() const {
    return STAlertView && STAlertView->superview() != nullptr;
}

void ExchangeThingVC::showDialog() {
    auto window = view()->window();
    const Size size = window ? window->bounds().size : Screen::size();
    // Centres on the window, 50 points above its middle, and then converts to this view. In a
    // window 568 high with the view starting at 64, that is 284 - 50 = 234 in the window and 170
    // in the view.
    const Point centre = view()->convertPointFrom({size.width / 2, size.height / 2 - 50}, nullptr);
    STAlertView->setCenter(centre);
    view()->addSubview(STAlertView);
    auto pop = KeyframeAnimation::make("transform");
    pop->duration = 0.4;
    // The four scales pair with the four key times, and the three timing functions with the gaps
    // between them. Over 0.4 seconds the dialog overshoots to 1.1 at 0.2, dips to 0.9 at 0.3 and
    // rests at full size.
    pop->values = {AffineTransform::scale(0.01, 0.01), AffineTransform::scale(1.1, 1.1),
                   AffineTransform::scale(0.9, 0.9), AffineTransform()};
    pop->keyTimes = {0.2, 0.5, 0.75, 1.0};
    pop->timingFunctions = {TimingFunction::easeInEaseOut(), TimingFunction::easeInEaseOut(),
                            TimingFunction::easeInEaseOut()};
    STAlertView->layer()->addAnimation(pop, "pop");
}

// Lifts the dialog a further 65 points while the keyboard is up, from 50 to 115 above the window's
// middle, and lowers it again afterwards. Without a dialog on screen the notification is ignored.
void ExchangeThingVC::keyboardMoves(bool up, const Notification& notification) {
    if (!isDialogShown()) return;
    const auto info = KeyboardInfo::from(notification);
    auto window = view()->window();
    const double height = window ? window->bounds().size.height : Screen::size().height;
    const double width = window ? window->bounds().size.width : Screen::size().width;
    const Point centre = view()->convertPointFrom({width / 2, height / 2 - (up ? 115 : 50)}, nullptr);
    std::weak_ptr<View> dialog = STAlertView;
    View::animate(info ? info->animationDuration : Keyboard::kAnimationDuration, [dialog, centre] {
        if (auto d = dialog.lock()) d->setCenter(centre);
    });
}

void ExchangeThingVC::subAndAddButtonTap(const Button& sender) {
    // The text field is the one place where the quantity is kept, so typed and stepped values mix
    // freely. Minus stops at 1; plus has no limit here, and the validation below disables
    // confirming when it goes too far.
    long quantity = Value(beansTextField->text()).integerValue();
    if (sender.tag() == kMinusTag) {
        if (quantity < 2) return;
        quantity -= 1;
    } else if (sender.tag() == kPlusTag) {
        quantity += 1;
    }
    beansTextField->setText(std::to_string(quantity));
    isValidDataForTextField(quantity);
}

void ExchangeThingVC::textFiledEditChanged() {
    if (!isDialogShown()) return;
    isValidDataForTextField(Value(beansTextField->text()).integerValue());
}

// Returns true when the quantity is refused and false when it is fine, the reverse of what the
// name suggests. Callers here ignore the result; the effect lies in the message and the confirm
// button. With 5 left, a price of 300 and 1000 beans, 3 cost 900 and pass, 4 cost 1200 and fail on
// the balance, and 6 fail on the range.
bool ExchangeThingVC::isValidDataForTextField(long quantity) {
    auto goods = exchangeModel.lock();
    // An item that has gone from the list counts as none left, so any quantity is refused.
    const std::string remain = goods ? goods->remainCount : std::string("0");
    if (quantity < 1 || quantity > integer(remain)) {
        coatThingLbl->setText(format("请输入数据范围在1-%@之间", remain));
        exchgenSubmitButton->setEnabled(false);
        return true;
    }
    // In 64 bits: a large quantity of a dear item must not wrap to a small cost.
    const std::int64_t cost = static_cast<std::int64_t>(quantity) * static_cast<std::int64_t>(beanCount);
    if (beans_ < cost) {
        coatThingLbl->setText(format("分享豆为%@颗,你的分享豆不足", Value(cost)));
        exchgenSubmitButton->setEnabled(false);
        return true;
    }
    exchgenSubmitButton->setEnabled(true);
    coatThingLbl->setText(format("共消耗分享豆%@颗", Value(cost)));
    return false;
}

void ExchangeThingVC::hideBVView() {
    hideAlertAction(nullptr);
}

// Serves both ways of closing: a null sender cancels, while the confirm button as sender goes on
// to the exchange.
void ExchangeThingVC::hideAlertAction(Button* sender) {
    // The dialog shrinks away for a moment after its confirm: a second tap
    // in that moment must not exchange or push the form again.
    auto dimming = view()->viewWithTag(kDimmingTag);
    if (!dimming) return;
    dimming->removeFromSuperview();
    view()->endEditing(true);
    auto shrink = KeyframeAnimation::make("transform");
    shrink->duration = 0.1;
    shrink->values = {AffineTransform::scale(1.1, 1.1)};
    shrink->timingFunctions = {TimingFunction::easeInEaseOut()};
    std::weak_ptr<View> dialog = STAlertView;
    // The dialog leaves the view when the animation stops, so isDialogShown() remains true until
    // then.
    shrink->didStop = [dialog](LayerAnimation&, bool) {
        if (auto d = dialog.lock()) d->removeFromSuperview();
    };
    STAlertView->layer()->addAnimation(shrink, "shrink");
    if (!sender || beansTextField->text().empty()) return;
    auto goods = exchangeModel.lock();
    if (!goods) return;
    const long quantity = Value(beansTextField->text()).integerValue();
    // An item flagged isOrder goes through the address form, which receives its id and the
    // quantity. Other items are exchanged directly.
    if (Value(goods->isOrder).boolValue()) {
        auto form = ExchangeAddressVC::init();
        form->exchangeId = goods->exchangeId;
        form->count = quantity;
        form->superVC = std::static_pointer_cast<ExchangeThingVC>(shared_from_this());
        if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
        return;
    }
    exchangeAtOnce(goods, quantity);
}

// Without a ticket from the guard it returns before anything is sent, so a second call during a
// running exchange has no effect. The request names the item and quantity but not the cost.
void ExchangeThingVC::exchangeAtOnce(const std::shared_ptr<ExchangeModel>& goods, long quantity) {
    auto ticket = exchangeGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"goodsId", goods->exchangeId},
                                          {"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"count", quantity}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    ExchangeModel::exchangeGoodsWithParamters(parameters, [weak, ticket = *ticket](const Value&,
                                                                                 const std::optional<Error>& error) {
        ticket.finish(!error);
        auto screen = std::static_pointer_cast<ExchangeThingVC>(weak.lock());
        if (!screen) return;
        ProgressOverlay::hideFor(*screen->view(), true);
        // A failure shows its message and leaves the list and balance as they are; the reload and
        // the rearming belong to success.
        if (error) {
            Tool::showTipsOnViewWithText(error->localizedDescription);
            return;
        }
        screen->refreshRemainingBeans();
        // The list and the beans are asked for anew: another exchange may go.
        screen->exchangeGuard_.rearm();
    });
}

// If page 2 or later is loading, page 1 is requested all the same, and the new request number
// makes the older answer drop out. The call at the end runs in both cases.
void ExchangeThingVC::refreshRemainingBeans() {
    // A first page already on its way brings the fresh list: asking again
    // would only race it.
    if (loadingPage_ != 1) {
        sPage = 1;
        fetchExchangeDataFromBackground();
    }
    Algorithm::ExchangeBeansForsuccessView();
}

// Like the push below, this does nothing when the screen is not inside a navigation controller.
void ExchangeThingVC::myExchangeButtonTap() {
    if (auto* navigation = navigationController()) navigation->pushViewController(MyExchangeGoodsVC::init(), true);
}

void ExchangeThingVC::pushButtonAction() {
    if (auto* navigation = navigationController()) navigation->pushViewController(RunGameViewController::init(), true);
}

}  // namespace kv
