// The bean lottery ("参与抽奖"): a three-reel slot machine whose reels show
// the prize goods of the lottery, a draw by the start button or a shake,
// the cost, the balance, and the ways to the member's prizes, the rules, the
// winners and the prize list. Also the prize-won page of goods to order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/ODActionSheet.h"
#include "Rewards/RunGameMachine.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/ActionSheet.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class Label;
class MarkupLabel;
class ShareView;

class RunGameViewController : public ViewController,
                              public RunGameMachineDataSource,
                              public RunGameMachineDelegate,
                              public WebViewDelegate {
  public:
    static std::shared_ptr<RunGameViewController> init() { return std::make_shared<RunGameViewController>(); }
    ~RunGameViewController() override;

    // The code an opener gives; the lottery played is the last one the service lists.
    void setCode(std::string value) { code_ = std::move(value); }
    const std::string& code() const { return code_; }

    // A view that takes the first responder: shakes reach the screen through it.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(EventSubtype motion, const Event& event) override;
    void motionEnded(EventSubtype motion, const Event& event) override;

    void start();
    // The reels' stops: all on the won prize, or a row that matches no prize.
    std::vector<std::size_t> stopsForDraw(bool won, std::optional<std::size_t> prizeIndex, std::size_t first) const;
    void displayView();
    void reloadGameMachine();
    void awardMethod();
    void regulationMethod();
    void haveAwareUerNames();
    void hideAwardView();
    // The points view of the award lists, presented; no control of the screen opens it.
    void awardListMethod();
    void addAnimations();

    std::size_t numberOfSlotsInSlotMachine(RunGameMachine&) override { return 3; }
    std::vector<ImagePtr> iconsForSlotsInSlotMachine(RunGameMachine&) override { return slotIcons; }
    double slotWidthInSlotMachine(RunGameMachine&) override { return 50; }
    double slotSpacingInSlotMachine(RunGameMachine&) override { return 52; }
    void slotMachineWillStartSliding(RunGameMachine&) override;
    void slotMachineDidEndSliding(RunGameMachine&) override;
    void webViewDidStartLoad(WebView&) override;
    void webViewDidFinishLoad(WebView&) override;
    void webViewDidFailLoadWithError(WebView&, const Error&) override;

    std::string goodsListTitleStr;
    std::vector<ImagePtr> slotIcons;
    std::vector<std::string> slotIdArr;
    std::string awareUseNumStr;
    std::string awareBeanNumStr;
    Value mDict;
    bool successBool = false;
    std::optional<std::size_t> succcessNum;
    bool isShow = false;
    std::shared_ptr<RunGameMachine> gameMachine;
    std::shared_ptr<Button> startButton;
    std::shared_ptr<Button> awardButton;
    std::shared_ptr<Button> regulationButton;
    std::shared_ptr<Button> awardListButton;
    std::shared_ptr<Label> awareBeanNumL;
    std::shared_ptr<Label> awareUseBeanNumL;
    std::shared_ptr<ImageView> awareBeanImgV;
    std::shared_ptr<Label> shakeNumL;
    std::shared_ptr<ImageView> shakeImgView;
    std::shared_ptr<View> awardListShowView;
    std::shared_ptr<WebView> awardWebView;
    std::shared_ptr<Timer> timerFlash;
    // This screen's own count: a lottery that stays alive below another
    // never makes the other's lights skip a flash.
    std::uint64_t flashes_ = 0;

  private:
    void loadLottery();
    void loadDetail();
    // `detailKnown` false: the lottery's detail was refused, so no cost or balance is known.
    void iconsArrived(std::vector<ImagePtr> icons, std::vector<std::string> ids, bool detailKnown = true);
    void buildControls();
    bool detailKnown_ = true;
    std::uint32_t soundID_ = 0;
    std::string code_;
    ObserverToken shakeObserver_ = 0;
    // The draw on its way: the button, a shake or a second tap start no other.
    InFlightGuard drawGuard_;
};

// The page of a won prize to order: its picture and description, the claim
// (the prize's receiver form) and sharing it out.
class RunGamePushHaveAwardVC : public ViewController, public ODActionSheetDelegate {
  public:
    static std::shared_ptr<RunGamePushHaveAwardVC> init() { return std::make_shared<RunGamePushHaveAwardVC>(); }
    void viewDidLoad() override;
    void runGameAddressVC();
    void shareButtonDidBut();
    // The share sheet of newer systems: the five targets in a strip over "取消"; a target shares and leaves it open.
    void creatEightSystemView();
    std::int32_t numberOfItemsInActionSheet() override { return 5; }
    std::shared_ptr<View> cellForActionAtIndex(long index) override;
    void DidTapOnItemAtIndex(long index) override;

    Value awardDictionary;
    std::shared_ptr<ItemModel> itemModel;
    std::shared_ptr<ShareView> shareV;
    std::shared_ptr<ImageView> haveAwardImgView;
    std::shared_ptr<MarkupLabel> haveAwardMsgRTLabel;
    std::shared_ptr<Button> AwardBut;
    std::shared_ptr<Button> haveAwardBut;
    std::shared_ptr<ODActionSheet> sheet;
    std::shared_ptr<ActionSheet> eightSheet;
};

}  // namespace kv
