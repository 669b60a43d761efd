/*
 * Runs the lottery screen and the page for a prize that has to be ordered. Data arrives in a
 * chain: the lottery list gives a code, the code gives the prizes, their icons are gathered, and
 * then the machine and its buttons are built, so gameMachine and startButton are null until that
 * point. A draw, by button or shake, asks the service first; the answer fixes the stops, the reels
 * spin, and their end shows the result. drawGuard_ spans a successful draw from request to result
 * read, so that two draws cannot overlap.
 */
#include "Rewards/RunGameViewController.h"

#include <cstdlib>
#include <numbers>

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WebSiteAddress.h"
#include "Items/ItemModel.h"
#include "Rewards/AwardListVC.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/RewardsLook.h"
#include "Rewards/RunGameAwardVC.h"
#include "Rewards/RunGameDetailModel.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Shell/ShareQQ.h"
#include "Shell/ShareView.h"
#include "Shell/UserModel.h"
#include "device/DeviceInfo.h"
#include "device/SystemSound.h"
#include "foundation/Bundle.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "net/ImageLoader.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kShakenNotification[] = "CPDeviceShaken";
// True on screens of 568 points and up, false on those of 480, which get the tighter layout.
bool tall() { return Screen::size().height > 500; }

// The screen's view: it may be the first responder, and what it does not
// handle (a shake) goes on to the screen.
class ShakeReceivingView : public View {
  public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

// The title is black at rest and white while pressed, so the two pictures have to suit those
// colours.
std::shared_ptr<Button> pictureButton(const Rect& frame, const char* title, const char* normal, const char* highlighted) {
    auto button = std::make_shared<Button>(frame);
    button->setBackgroundImage(Image::named(normal));
    button->setBackgroundImage(Image::named(highlighted), ControlState::Highlighted);
    button->setTitle(title);
    button->titleLabel()->setFont(Font::boldSystem(16));
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::white(), ControlState::Highlighted);
    return button;
}

}  // namespace

// viewDidDisappear need not have run before destruction, so the timer and the observer are ended
// here too. The web view was given a plain pointer to this screen as its delegate; it is cleared
// so that a page still loading cannot call into a destroyed object.
RunGameViewController::~RunGameViewController() {
    if (timerFlash) timerFlash->invalidate();
    if (shakeObserver_) NotificationCenter::defaultCenter().removeObserver(shakeObserver_);
    if (awardWebView) awardWebView->setDelegate(nullptr);
}

// The root view has to be one that can become first responder: viewDidAppear relies on it, and
// without it shakes would not travel on to motionBegan and motionEnded.
void RunGameViewController::loadView() {
    auto shown = std::make_shared<ShakeReceivingView>(Screen::bounds());
    shown->setAutoresizingMask(Autoresizing::FlexibleSize);
    setView(std::move(shown));
}

// A view can become first responder once it is in a window, hence here and not in viewDidLoad.
// viewDidDisappear gives the role up again.
void RunGameViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    view()->becomeFirstResponder();
}

// Builds what does not depend on the service: the shake hint, the disclaimer and the winners
// button. loadLottery comes last and leads to the rest; if it gets no lottery, these parts are
// what the screen shows.
void RunGameViewController::viewDidLoad() {
    setTitle("参与抽奖");
    view()->setBackgroundColor(Color::white(60.0 / 255));
    const double width = view()->bounds().size.width;
    const double height = Screen::size().height;
    // The screen owns its controls and they own their handlers, so the handlers hold the screen
    // weakly; a strong capture would form a cycle and the destructor would not run.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<RunGameViewController>(weak.lock()); };

    // On a 480-point screen the hint sits at 480 − 174 = 306 and ends at 326; the disclaimer then
    // runs from 323 to 363, just above the button row that buildControls centres on 380 (365 to
    // 395).
    shakeNumL = rewards::label(tall() ? Rect{0, 330, 320, 20} : Rect{0, height - 174, 320, 20}, 12, Color::black());
    shakeNumL->setFont(Font::system(12));
    shakeNumL->setTextAlignment(TextAlignment::Center);
    shakeNumL->setText("摇动手机也能触发抽奖呢");
    view()->addSubview(shakeNumL);
    shakeImgView = std::make_shared<ImageView>(Rect{width / 2 - 35, tall() ? 250.0 : 226.0, 80, 80});
    shakeImgView->setImage(Image::named("shake"));
    view()->addSubview(shakeImgView);
    auto disclaimer = std::make_shared<View>(
        Rect{0, shakeNumL->frame().maxY() + (tall() ? 13 : -3), width, tall() ? 60.0 : 40.0});
    const double size = tall() ? 13 : 12;
    auto heading = rewards::label({0, 0, width, 20}, size, Color::white(0.8));
    heading->setTextAlignment(TextAlignment::Center);
    heading->setText("特别声明");
    auto line = rewards::label({0, 20, width, 20}, size, Color::white(0.8));
    line->setTextAlignment(TextAlignment::Center);
    line->setText("抽奖活动及奖品均归Kovanto所有，与苹果公司无关!");
    disclaimer->addSubview(heading);
    disclaimer->addSubview(line);
    view()->addSubview(disclaimer);

    // A missing file or a refused id is no error: soundID_ is not assigned, and addAnimations
    // tests it before playing.
    if (auto path = Bundle::main().pathForResource("glass", "mp3")) {
        if (auto id = SystemSound::shared()->createSystemSoundID(*path); id.ok()) soundID_ = *id;
    }
    auto winners = std::make_shared<Button>(Rect{0, 0, 70, 30});
    winners->setTitle("中奖名单");
    winners->titleLabel()->setFont(Font::boldSystem(14));
    winners->setTitleColor(Color::white());
    winners->addTarget([self](Control&) { if (auto s = self()) s->haveAwareUerNames(); }, ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(winners));
    loadLottery();
}

// Asks for one page of up to 100 lotteries and keeps the code of the last row. An error is told in
// an alert; an answer without rows, or whose last row has no code, ends quietly. In these cases
// loadDetail is not called, so the machine and its buttons are not built.
void RunGameViewController::loadLottery() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::LotteryList, Value::dictionary({{"sPage", "1"}, {"pageSize", "100"}}),
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto screen = std::static_pointer_cast<RunGameViewController>(weak.lock());
            if (!screen) return;
            if (auto error = operation->error()) {
                Tool::alertWithTitle("温馨提示", error->localizedDescription, "确认", std::nullopt);
                return;
            }
            const Value& rows = result.value()["res"];
            if (!rows.isArray()) return;
            // The last lottery the service lists is the one played.
            for (const Value& row : rows.asArray()) screen->goodsListTitleStr = RunGameGoodsListModel::fromRow(row)->goodsListCode;
            if (!screen->goodsListTitleStr.empty()) screen->loadDetail();
        });
}

// Fetches the prizes of the lottery named by goodsListTitleStr, which has to be set first. While
// the screen lives, an answer ends in iconsArrived: at once and without icons if it was refused or
// empty, otherwise after the last icon has answered. The progress overlay put up here is taken
// down on the same paths.
void RunGameViewController::loadDetail() {
    ProgressOverlay::showAddedTo(*view(), true);
    slotIcons.clear();
    slotIdArr.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunGameDetailModel::requestRunGameDetailDataSource(
        [weak](const auto& prizes, bool success) {
            auto screen = std::static_pointer_cast<RunGameViewController>(weak.lock());
            if (!screen) return;
            if (!success || prizes.empty()) {
                ProgressOverlay::hideFor(*screen->view(), true);
                // A refused detail is said, and no cost or balance stands for it.
                if (!success) Tool::showTipsOnViewWithText(kGeneralErrorText);
                screen->iconsArrived({}, {}, success);
                return;
            }
            // Cost and balance are read from the prize records themselves, so the values of the
            // last record are the ones kept.
            for (const auto& prize : prizes) {
                screen->awareUseNumStr = prize->runGameUseBeanCount;
                screen->awareBeanNumStr = prize->runGameBeanCount;
            }
            // Every icon is fetched at once; the machine is built when all have
            // answered, in record order, a failed icon leaving out its prize.
            struct Gather {
                std::vector<ImagePtr> icons;
                std::vector<bool> arrived;
                std::size_t pending = 0;
            };
            // The icon callbacks share this block and keep it alive. Both vectors have their full
            // size and pending its full count before the first request, because a loader may
            // answer at once from its cache: if pending were counted up inside the request loop,
            // the first such answer would bring it to zero and build the machine with one icon.
            auto gather = std::make_shared<Gather>();
            gather->icons.resize(prizes.size());
            gather->arrived.resize(prizes.size(), false);
            gather->pending = prizes.size();
            std::vector<std::string> ids;
            for (const auto& prize : prizes) ids.push_back(prize->awardId);
            for (std::size_t k = 0; k < prizes.size(); ++k) {
                ImageLoader::shared()->loadImage(
                    prizes[k]->awardicon, ImageLoadOptions::None, {},
                    [weak, gather, ids, k](std::shared_ptr<const LoadedImage> loaded, const std::optional<Error>&,
                                           ImageCacheType, bool finished) {
                        // Unfinished and repeated answers are dropped. pending has to fall exactly
                        // once per icon, or the machine would be built while other icons are still
                        // on their way.
                        if (!finished || gather->arrived[k]) return;
                        gather->arrived[k] = true;
                        gather->icons[k] = imageFromLoaded(loaded);
                        if (--gather->pending > 0) return;
                        auto s = std::static_pointer_cast<RunGameViewController>(weak.lock());
                        if (!s) return;
                        ProgressOverlay::hideFor(*s->view(), true);
                        std::vector<ImagePtr> icons;
                        std::vector<std::string> kept;
                        // Icons and ids are thinned out together so that their positions still
                        // agree. With prizes A, B, C and no icon for B, the result is icons A, C
                        // and ids A, C, and C's reel index becomes 1 instead of 2.
                        for (std::size_t i = 0; i < ids.size(); ++i) {
                            if (!gather->icons[i]) continue;
                            icons.push_back(gather->icons[i]);
                            kept.push_back(ids[i]);
                        }
                        s->iconsArrived(std::move(icons), std::move(kept));
                    });
            }
        },
        Value::dictionary({{"code", goodsListTitleStr}, {"userId", UserModel::sharedUser()->userId().value_or("")}}));
}

// slotIcons and slotIdArr are replaced together and stay parallel: position k in both is the same
// prize, which start needs to turn a won id into a stop. Empty figures become "0" so the labels
// have text; when detailKnown is false, buildControls hides them.
void RunGameViewController::iconsArrived(std::vector<ImagePtr> icons, std::vector<std::string> ids,
                                         bool detailKnown) {
    slotIcons = std::move(icons);
    slotIdArr = std::move(ids);
    detailKnown_ = detailKnown;
    if (awareUseNumStr.empty()) awareUseNumStr = "0";
    if (awareBeanNumStr.empty()) awareBeanNumStr = "0";
    buildControls();
}

// Has to follow the assignments in iconsArrived: the start button's state, the label texts and the
// place of the bean picture are worked out here from slotIcons and the two figures.
void RunGameViewController::buildControls() {
    const double width = view()->bounds().size.width;
    const double height = Screen::size().height;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<RunGameViewController>(weak.lock()); };
    gameMachine = std::make_shared<RunGameMachine>(Rect{0, 0, 291, 193});
    gameMachine->setCenter({width / 2, 100});
    gameMachine->setContentInset({15, 18, 10, 10});
    gameMachine->setBackgroundImage(Image::named("SlotMachineBackground"));
    gameMachine->setCoverImage(Image::named("SlotMachineBackground"));
    gameMachine->setDataSource(this);
    gameMachine->setDelegate(this);
    view()->addSubview(gameMachine);
    // Two strips in the page's own grey mask the machine's edges. The machine is 193 tall and
    // centred on 100, so it spans 3.5 to 196.5; the strips cover it down to 28 and from 173 on,
    // which leaves 145 points in sight. They sit directly above the machine, so the labels and the
    // start button added later lie over them, and they let touches through.
    for (const Rect& band : {Rect{0, 0, 320, 28}, Rect{0, 173, 320, 80}}) {
        auto cover = std::make_shared<View>(band);
        cover->setBackgroundColor(Color::white(60.0 / 255));
        cover->setUserInteractionEnabled(false);
        view()->insertSubviewAbove(cover, gameMachine.get());
    }
    awareBeanNumL = rewards::label({10, 5, 250, 18}, 12, Color::white());
    awareBeanNumL->setFont(Font::boldSystem(12));
    awareBeanNumL->setText(format("每次抽奖消耗%@颗分享豆", awareUseNumStr));
    view()->addSubview(awareBeanNumL);
    awareUseBeanNumL = rewards::label({260, 5, 50, 18}, 12, Color::white());
    awareUseBeanNumL->setTextAlignment(TextAlignment::Right);
    awareUseBeanNumL->setText(awareBeanNumStr);
    view()->addSubview(awareUseBeanNumL);
    // The balance is right-aligned and grows to the left, so the bean picture moves 10 points left
    // per digit to stay beside it: "1234" puts it at 250. From five digits on it stays at 240.
    const std::size_t digits = awareBeanNumStr.size();
    const double beanX = digits >= 5 ? 240 : digits == 4 ? 250 : digits == 3 ? 260 : digits == 2 ? 270 : 280;
    awareBeanImgV = std::make_shared<ImageView>(Rect{beanX, 5, 18, 18});
    awareBeanImgV->setImage(Image::named("yerBean"));
    view()->addSubview(awareBeanImgV);
    for (const std::shared_ptr<View>& figure :
         std::initializer_list<std::shared_ptr<View>>{awareBeanNumL, awareUseBeanNumL, awareBeanImgV})
        figure->setHidden(!detailKnown_);

    auto startPicture = Image::named("startH");
    // The button takes the size of its picture; 120 × 44 is used if the picture cannot be found.
    const Size startSize = startPicture ? startPicture->size() : Size{120, 44};
    startButton = pictureButton({0, 0, startSize.width, startSize.height}, "点击抽奖", "startH", "start");
    startButton->setCenter({width / 2, 200});
    startButton->addTarget([self](Control&) { if (auto s = self()) s->start(); }, ControlEvents::TouchUpInside);
    // Without icons there is nothing for the reels to stop on, so no draw can be started. The two
    // motion handlers check slotIcons for the same reason.
    startButton->setEnabled(!slotIcons.empty());
    view()->addSubview(startButton);
    awardButton = pictureButton({0, 0, 80, 30}, "我的奖品", "awareBut", "awareButH");
    awardButton->setCenter({width / 5 - 5, height - 100});
    awardButton->addTarget([self](Control&) { if (auto s = self()) s->awardMethod(); }, ControlEvents::TouchUpInside);
    view()->addSubview(awardButton);
    regulationButton = pictureButton({0, 0, 80, 30}, "抽奖规则", "awareBut", "awareButH");
    regulationButton->setCenter({width - 60, height - 100});
    regulationButton->addTarget([self](Control&) { if (auto s = self()) s->regulationMethod(); },
                                ControlEvents::TouchUpInside);
    view()->addSubview(regulationButton);

    // The panel waits at the bottom with 20 points of its top strip in sight. On a 568-point
    // screen it lies at 548 and is 545 tall, so when hideAwardView raises it to 23 its lower edge
    // is exactly at 568. The resting place has to match the one hideAwardView computes for the
    // closed panel.
    awardListShowView = std::make_shared<View>(Rect{0, height - 20, 320, height - 23});
    awardListShowView->setBackgroundColor(Color::white());
    awardListButton = std::make_shared<Button>(Rect{0, 0, width / 4, 30});
    // In the buttons' row, between them: 20 points lower it ran into both.
    awardListButton->setCenter({width / 2, height - 100});
    awardListButton->setTitle("奖品列表");
    awardListButton->titleLabel()->setFont(Font::boldSystem(16));
    awardListButton->setTitleColor(Color::white());
    awardListButton->setTitleColor(Color::white(2.0 / 3), ControlState::Highlighted);
    awardListButton->addTarget([self](Control&) { if (auto s = self()) s->hideAwardView(); },
                               ControlEvents::TouchUpInside);
    view()->addSubview(awardListButton);
    // The panel's own top strip closes it again (it stays in sight while the panel is down).
    auto handle = std::make_shared<Button>(Rect{0, 0, 320, 37});
    handle->setTitle("收起奖品列表");
    handle->titleLabel()->setFont(Font::boldSystem(14));
    handle->setTitleColor(Color::white());
    handle->setBackgroundColor(rewards::red());
    handle->addTarget([self](Control&) { if (auto s = self()) s->hideAwardView(); }, ControlEvents::TouchUpInside);
    awardListShowView->addSubview(handle);
    // Starts below the 37-point strip and ends 23 points above the panel's lower edge: a panel of
    // 545 gives a web view of 485, from 37 to 522.
    awardWebView = std::make_shared<WebView>(Rect{0, 37, 320, awardListShowView->bounds().size.height - 60});
    awardListShowView->addSubview(awardWebView);
    view()->addSubview(awardListShowView);
}

// Makes the frame lights blink by swapping the background picture twice a second; an even flashes_
// picks the H picture, an odd one the plain one. A timer left from an earlier appearance is
// stopped first, or two would swap at once. gameMachine is looked up at each tick, because it is
// null until the icons are in and is replaced after a draw.
void RunGameViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (timerFlash) timerFlash->invalidate();
    std::weak_ptr<ViewController> weak = weak_from_this();
    timerFlash = Timer::scheduled(0.5, true, [weak](Timer& timer) {
        auto screen = std::static_pointer_cast<RunGameViewController>(weak.lock());
        if (!screen) {
            timer.invalidate();
            return;
        }
        if (screen->gameMachine)
            screen->gameMachine->setBackgroundImage(
                Image::named(screen->flashes_ % 2 ? "SlotMachineBackground" : "SlotMachineBackgroundH"));
        ++screen->flashes_;
    });
}

// Stops the blinking and the shake effects while the screen is out of sight. shakeObserver_ has to
// return to 0, since motionBegan registers a new observer just when it finds 0; the timer is made
// again by viewWillAppear. A draw in progress is not cancelled here.
void RunGameViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (timerFlash) timerFlash->invalidate();
    timerFlash.reset();
    if (shakeObserver_) NotificationCenter::defaultCenter().removeObserver(shakeObserver_);
    shakeObserver_ = 0;
    view()->resignFirstResponder();
}

// Chooses the stop of each of the three reels, as indexes into slotIcons. A win with index 2 gives
// {2, 2, 2}. A loss with five icons and first = 3 gives {3, 1, 0}: the last two always differ, so
// whatever first is, the three cannot be equal. The remainder keeps first within the icons. With
// fewer than two icons, 0 is the one stop left to give.
std::vector<std::size_t> RunGameViewController::stopsForDraw(bool won, std::optional<std::size_t> prizeIndex,
                                                             std::size_t first) const {
    const std::size_t n = slotIcons.size();
    if (won && prizeIndex) return {*prizeIndex, *prizeIndex, *prizeIndex};
    // A loss, or a won prize without a reel icon: three rows that match no prize.
    if (n > 1) return {first % n, 1, 0};
    return {0, 0, 0};
}

// Sends one draw and spins the reels to its outcome. It returns without a request while the
// controls are not built or when the guard gives no ticket, which is the case while an earlier
// draw or its result is still open. successBool is cleared first, so a win from the previous draw
// cannot linger.
void RunGameViewController::start() {
    if (!startButton) return;
    auto ticket = drawGuard_.begin();
    if (!ticket) return;
    startButton->setEnabled(false);
    successBool = false;
    auto user = UserModel::sharedUser();
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::LotteryDraw,
        Value::dictionary({{"code", goodsListTitleStr},
                           {"userId", user->userId().value_or("")},
                           {"ticket", user->ticket().value_or("")}}),
        [weak, ticket = *ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto screen = std::static_pointer_cast<RunGameViewController>(weak.lock());
            if (!screen) {
                // The ticket is closed even if the screen has gone, and is told whether the draw
                // was answered; no alert and no spin follow.
                ticket.finish(!operation->error());
                return;
            }
            // On an error the button may look ready behind the alert, but the ticket still holds
            // the guard, so start returns at begin. On success the button goes off again when the
            // reels start, through slotMachineWillStartSliding.
            screen->startButton->setEnabled(true);
            if (auto error = operation->error()) {
                // The refusal is read first: a shake behind its alert draws
                // nothing; closing it lets the next draw go.
                SimplifyAlertView::alertWithTitle(
                    std::string("温馨提示"), error->localizedDescription, [ticket](long) { ticket.failed(); },
                    std::string("确定"));
                return;
            }
            // A draw answered holds the guard until its reels stopped.
            ticket.succeeded();
            // The whole answer is kept in mDict because displayView reads it later, once the reels
            // have stopped.
            const Value& res = result.value()["res"];
            screen->mDict = res;
            screen->successBool = res.isDictionary() && res["isLottery"].boolValue();
            const std::string balance = getRealString(res.isDictionary() ? res["bean"] : Value()).stringValue();
            screen->awareUseBeanNumL->setText(balance);
            // Listeners get the new balance as an integer, taken from the same text the label
            // shows.
            NotificationCenter::defaultCenter().post(
                kUpdateBeansNotification, nullptr,
                Value::dictionary({{kUpdateBeansBalanceKey, Value(balance).integerValue()}}));
            std::optional<std::size_t> prize;
            if (screen->successBool) {
                // The won id is searched among the prizes whose icons loaded; if an id occurs
                // twice, the later position counts. If it is not found, prize stays empty and the
                // reels show a row that does not match, but successBool stays true, so displayView
                // still reports a win.
                const std::string id = getRealString(res.valueForKeyPath("lotteryGoods.id")).stringValue();
                for (std::size_t k = 0; k < screen->slotIdArr.size(); ++k)
                    if (screen->slotIdArr[k] == id) prize = k;
                if (prize) screen->succcessNum = prize;
            }
            const std::size_t n = screen->slotIcons.size();
            // The stops go in before the spin, as the machine ignores new results while it slides.
            // The remainder is taken only when n is not 0, since dividing by zero is undefined.
            screen->gameMachine->setSlotResults(
                screen->stopsForDraw(screen->successBool, prize, n ? static_cast<std::size_t>(std::rand()) % n : 0));
            screen->gameMachine->startSliding();
        });
}

// Keeps the button off for the length of the spin; motionEnded tests the same button, so a shake
// is held back as well.
void RunGameViewController::slotMachineWillStartSliding(RunGameMachine&) {
    startButton->setEnabled(false);
}

void RunGameViewController::slotMachineDidEndSliding(RunGameMachine&) {
    startButton->setEnabled(true);
    // The guard stays held while the result stands: a shake behind its alert
    // would spend beans on a draw the member never sees.
    displayView();
}

// Tells the member the outcome, in one of two ways. A win whose goods are marked isOrder opens the
// prize page; any other outcome, wins included, is told in an alert. Both ways put in a fresh
// machine and rearm the guard, the first at once and the second when the alert is closed.
void RunGameViewController::displayView() {
    const bool toOrder = successBool && mDict.isDictionary() && mDict.valueForKeyPath("lotteryGoods.isOrder").boolValue();
    if (toOrder) {
        reloadGameMachine();
        // The prize page takes the result over: back here, the next draw may go.
        drawGuard_.rearm();
        auto page = RunGamePushHaveAwardVC::init();
        // Set before the push, because the page builds itself from this dictionary in viewDidLoad.
        page->awardDictionary = mDict;
        page->setTitle("小小分享豆抽大奖");
        if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
        return;
    }
    // A draw answered without words still says how it ended.
    std::string words = getRealString(mDict["message"]).stringValue();
    // Words made of nothing but spaces or line breaks count as missing too, so the alert is not
    // blank.
    if (trimWhitespaceAndNewlines(words).empty()) words = successBool ? "恭喜你，抽中了" : "很遗憾，没有抽中";
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("温馨提示"), cutForDisplay(words),
        [weak](long) {
            auto screen = std::static_pointer_cast<RunGameViewController>(weak.lock());
            if (!screen) return;
            screen->reloadGameMachine();
            // The result was read: the next draw may go.
            screen->drawGuard_.rearm();
        },
        std::string("确定"));
}

// Swaps the machine for a new one with the same frame and inset. The new one goes in directly
// above the old, which keeps it below the two grey strips, and the old one has to be removed after
// that because it marks the place.
void RunGameViewController::reloadGameMachine() {
    if (!gameMachine) return;
    auto fresh = std::make_shared<RunGameMachine>(gameMachine->frame());
    fresh->setContentInset(gameMachine->contentInset());
    fresh->setBackgroundImage(Image::named("SlotMachineBackground"));
    fresh->setCoverImage(Image::named("SlotMachineBackground"));
    fresh->setDataSource(this);
    fresh->setDelegate(this);
    view()->insertSubviewAbove(fresh, gameMachine.get());
    // The old machine loses its delegate so that nothing it still reports can reach this screen
    // and show a result twice.
    gameMachine->setDelegate(nullptr);
    gameMachine->removeFromSuperview();
    gameMachine = fresh;
}

// Readies the effects of a shake. The observer is added once and then kept until the screen
// disappears; adding it at each shake would play the sound and the wobble several times over. The
// highlight is cleared after 0.8 seconds, the time the wobble of addAnimations lasts, and the
// button is held weakly because the screen may have gone by then.
void RunGameViewController::motionBegan(EventSubtype, const Event&) {
    if (slotIcons.empty()) return;
    if (!shakeObserver_) {
        shakeObserver_ = NotificationCenter::defaultCenter().addObserver<RunGameViewController>(
            std::static_pointer_cast<RunGameViewController>(shared_from_this()), kShakenNotification,
            [](RunGameViewController& screen, const Notification&) { screen.addAnimations(); });
    }
    std::weak_ptr<Button> button = startButton;
    RunLoop::main().performAfter(
        0.8, [button] { if (auto b = button.lock()) b->setHighlighted(false); }, this);
}

// A shake plays its sound and wobble even when it may not draw, so the notification is posted
// outside the draw condition. start would refuse a held guard by itself; the button and the
// machine are checked on top of that.
void RunGameViewController::motionEnded(EventSubtype motion, const Event&) {
    if (slotIcons.empty()) return;
    // A shake draws only while the start button could: no draw pending, the reels at rest.
    if (startButton && startButton->isEnabled() && !drawGuard_.held() && !(gameMachine && gameMachine->isSliding())) start();
    if (motion == EventSubtype::MotionShake) NotificationCenter::defaultCenter().post(kShakenNotification, this);
}

// Tilts the picture by π / 32, about 5.6 degrees, to either side. One swing takes 0.1 seconds and
// its way back another 0.1, so four repeats last 0.8 seconds.
void RunGameViewController::addAnimations() {
    if (soundID_) SystemSound::shared()->play(soundID_);
    auto wobble = BasicAnimation::make("transform.rotation.z");
    wobble->fromValue = -std::numbers::pi / 32;
    wobble->toValue = std::numbers::pi / 32;
    wobble->duration = 0.1;
    wobble->autoreverses = true;
    wobble->repeatCount = 4;
    shakeImgView->layer()->addAnimation(wobble, "shakeAnimation");
}

void RunGameViewController::awardMethod() {
    if (auto* navigation = navigationController()) navigation->pushViewController(RunGameAwardVC::init(), true);
}

void RunGameViewController::regulationMethod() {
    auto rules = RunGameRegulationVC::init();
    rules->goodsListTitleStr = goodsListTitleStr;
    if (auto* navigation = navigationController()) navigation->pushViewController(rules, true);
}

void RunGameViewController::haveAwareUerNames() {
    auto winners = HaveAwareUersNameVC::init();
    winners->goodsListTitleStr = goodsListTitleStr;
    if (auto* navigation = navigationController()) navigation->pushViewController(winners, true);
}

void RunGameViewController::awardListMethod() {
    auto list = AwardListVC::initWithNibName("AwardListVC");
    list->navTitle = "我的奖品";
    presentViewController(list->wrappedForPresenting(), true);
}

// Opens or closes the prize list, for both the button in the row and the panel's own strip; isShow
// is turned over first, so below it means the state being moved to. Opening loads the page anew
// each time, and the delegate is set before the load so that its start already shows the overlay.
// The code is percent-encoded because it becomes part of the address.
void RunGameViewController::hideAwardView() {
    if (!awardListShowView) return;
    isShow = !isShow;
    const double height = Screen::size().height;
    if (isShow) {
        awardWebView->setDelegate(this);
        awardWebView->loadURL(webSiteBaseAddress() + "wap/prizeList_" + percentEncodeQueryValue(goodsListTitleStr) + ".html");
    }
    // Held weakly so that the animation does not keep the panel alive. Only the top edge moves;
    // width and height stay as buildControls set them.
    std::weak_ptr<View> panel = awardListShowView;
    const double top = isShow ? 23 : height - 20;
    View::animate(0.3, [panel, top] {
        if (auto p = panel.lock()) {
            Rect frame = p->frame();
            frame.origin.y = top;
            p->setFrame(frame);
        }
    });
}

// The overlay shown here is taken down by either ending, finished or failed; leaving it out of one
// would keep the screen covered.
void RunGameViewController::webViewDidStartLoad(WebView&) {
    ProgressOverlay::showAddedTo(*view(), true);
}

void RunGameViewController::webViewDidFinishLoad(WebView&) {
    ProgressOverlay::hideFor(*view(), true);
}

void RunGameViewController::webViewDidFailLoadWithError(WebView&, const Error&) {
    ProgressOverlay::hideFor(*view(), true);
    Tool::showTipsOnViewWithText("亲，网络不给力！");
}

// --- The prize-won page -------------------------------------------------------------------------

namespace {
struct ShareTarget {
    const char* icon;
    const char* title;
};
// The position in this table is the index of a share target throughout: both sheets take icon and
// title by it, and DidTapOnItemAtIndex picks the service by it. Reordering the rows means
// reordering that switch as well.
const ShareTarget kShareTargets[5] = {
    {"pengyouquang", "朋友圈"}, {"weibo", "微博"}, {"weixin", "微信好友"}, {"qqpenguin", "QQ好友"}, {"qzone", "QQ空间"}};
}  // namespace

// Builds the page from awardDictionary, which has to be set before the view loads. The won goods
// are also copied into an ItemModel, the form in which the share calls take them.
void RunGamePushHaveAwardVC::viewDidLoad() {
    view()->setBackgroundColor(rewards::pageBackground());
    const double width = view()->bounds().size.width;
    const Value& goods = awardDictionary.isDictionary() ? awardDictionary["lotteryGoods"] : Value();
    // Gives an empty string when the answer holds no goods dictionary, so the page still builds,
    // with empty texts.
    auto text = [&](const char* key) { return goods.isDictionary() ? getRealString(goods[key]).stringValue() : std::string(); };
    itemModel = std::make_shared<ItemModel>();
    itemModel->title = text("name");
    itemModel->story = text("description");
    itemModel->firstImageUrl = text("img");
    itemModel->itemLocalID = text("id");

    haveAwardImgView = std::make_shared<ImageView>(Rect{(width - 150) / 2, 30, 150, 150});
    setImageWithURL(haveAwardImgView, text("img"));
    // Half of the 150-point side makes the square picture a circle; clipping is what cuts the
    // image to it.
    haveAwardImgView->layer()->setCornerRadius(75);
    haveAwardImgView->setClipsToBounds(true);
    haveAwardImgView->layer()->setBorderWidth(0);
    view()->addSubview(haveAwardImgView);
    haveAwardMsgRTLabel = std::make_shared<MarkupLabel>(Rect{20, 200, width - 40, 60});
    haveAwardMsgRTLabel->setTextAlignment(TextAlignment::Center);
    haveAwardMsgRTLabel->setFont(rewards::font(15));
    // The prize's description is text, never markup of its own.
    haveAwardMsgRTLabel->setText(MarkupLabel::escape(text("description")));
    view()->addSubview(haveAwardMsgRTLabel);
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<RunGamePushHaveAwardVC>(weak.lock()); };
    // The two buttons share the width with 20-point margins and a 20-point gap: at 320 each is
    // (320 − 60) / 2 = 130 wide, from 20 to 150 and from 170 to 300.
    AwardBut = std::make_shared<Button>(Rect{20, 290, (width - 60) / 2, 40});
    AwardBut->setTitle("领取奖品");
    AwardBut->setTitleColor(Color::white());
    AwardBut->setBackgroundColor(rewards::red());
    AwardBut->layer()->setCornerRadius(5);
    AwardBut->addTarget([self](Control&) { if (auto s = self()) s->runGameAddressVC(); }, ControlEvents::TouchUpInside);
    view()->addSubview(AwardBut);
    haveAwardBut = std::make_shared<Button>(Rect{width / 2 + 10, 290, (width - 60) / 2, 40});
    haveAwardBut->setTitle("分享给好友");
    haveAwardBut->setTitleColor(rewards::red());
    haveAwardBut->setBackgroundColor(Color::white());
    haveAwardBut->layer()->setCornerRadius(5);
    haveAwardBut->addTarget([self](Control&) { if (auto s = self()) s->shareButtonDidBut(); },
                            ControlEvents::TouchUpInside);
    view()->addSubview(haveAwardBut);
    if (auto cache = CUserInfoDTO::instance()) cache->clearShareDic();
}

// Hands the id of this draw's record, not the id of the goods, to the address form, so the address
// belongs to this one win.
void RunGamePushHaveAwardVC::runGameAddressVC() {
    auto form = RunGameAddressVC::init();
    form->runGameLotteryDetailIdStr = getRealString(awardDictionary["lotteryDetailId"]).stringValue();
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

// From system version 8 on, the targets go into an ActionSheet built here; older systems get the
// icon sheet, which is told to expect five cells and has this page as its delegate. Index −1 means
// that no button is marked as destructive.
void RunGamePushHaveAwardVC::shareButtonDidBut() {
    if (DeviceInfo::current().systemVersionNumber() >= 8) {
        creatEightSystemView();
        return;
    }
    sheet = ODActionSheet::initwithIconSheetDelegate(this, 5, std::nullopt, std::string("取消"), std::nullopt);
    sheet->setDestructiveButtonIndex(-1);
    sheet->showInView(*view());
}

void RunGamePushHaveAwardVC::creatEightSystemView() {
    // The title's line breaks make room for the targets' strip.
    eightSheet = std::make_shared<ActionSheet>(std::string(12, '\n'));
    eightSheet->setCancelButtonIndex(eightSheet->addButtonWithTitle("取消"));
    auto targets = std::make_shared<ScrollView>(Rect{0, 10, 300, 230});
    targets->setPagingEnabled(true);
    targets->setShowsHorizontalScrollIndicator(false);
    targets->setShowsVerticalScrollIndicator(false);
    targets->setBounces(false);
    targets->setBackgroundColor(Color::clear());
    auto headline = std::make_shared<Label>(Rect{20, 0, 80, 50});
    headline->setBackgroundColor(Color::clear());
    headline->setTag(10);
    headline->setText("分享到");
    targets->addSubview(headline);
    // Cells are 70 wide and 80 high: four fill the first row, from 10 to 290 of the 300 points,
    // and the fifth starts the next row at 30 + 80 = 110.
    const Point origins[5] = {{10, 30}, {80, 30}, {150, 30}, {220, 30}, {10, 110}};
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (long i = 0; i < 5; ++i) {
        auto cell = AlerkCellView::initWithImageName(kShareTargets[i].icon, kShareTargets[i].title,
                                                     Rect{origins[i].x, origins[i].y, 70, 80});
        cell->index = i;
        // The loop index is captured by value, so each cell reports its own target; the page is
        // held weakly because it owns the sheet and, through it, these handlers.
        cell->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, i](GestureRecognizer&) {
            if (auto page = std::static_pointer_cast<RunGamePushHaveAwardVC>(weak.lock())) page->DidTapOnItemAtIndex(i);
        }));
        targets->addSubview(cell);
    }
    eightSheet->addSubview(targets);
    eightSheet->showInView(*view());
}

// An index outside the five targets yields a cell without icon or title instead of reading past
// the table.
std::shared_ptr<View> RunGamePushHaveAwardVC::cellForActionAtIndex(long index) {
    auto cell = ODActionSheetCell::init();
    if (index >= 0 && index < 5) {
        cell->iconView->setImage(Image::named(kShareTargets[index].icon));
        cell->titleLabel->setText(kShareTargets[index].title);
    }
    cell->index = index;
    return cell;
}

// Starts the share for one target. The kind of share and the prize id are stored before any share
// call, so they are in place however soon the share ends. The ShareView serves for its share
// methods and stays hidden; it is kept in a member so that it outlives this call.
void RunGamePushHaveAwardVC::DidTapOnItemAtIndex(long index) {
    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value("LOT"));
    defaults->setBeansTypeId(Value(itemModel ? itemModel->itemLocalID.value_or("") : std::string()));
    shareV = ShareView::initWithWidth(view()->bounds().size.width, itemModel);
    shareV->setHidden(true);
    // Follows the order of kShareTargets; an index outside it shares nothing.
    switch (index) {
        case 0: shareV->weixiAcrossShare(); break;
        case 1: shareV->Share(); break;
        case 2: shareV->weixiFriendShare(); break;
        case 3: ShareQQ::sharedInstance()->shareToFriends(itemModel); break;
        case 4: ShareQQ::sharedInstance()->shareToQzone(itemModel); break;
        default: break;
    }
}

}  // namespace kv
