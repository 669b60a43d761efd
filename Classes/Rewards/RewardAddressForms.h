// The receiver forms of goods sent by courier: ExchangeAddressVC ("收件地址")
// finishes an exchange, RunGameAddressVC ("领取奖品") claims a prize. One
// form design: name, phone, region (through the region picker), a detailed
// address, the done button; the two differ in prefill, checks and request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Foundation/PlaceHolderTextView.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ExchangeThingVC;
class ItemAddressModel;
class Label;
class ScrollView;
class TextField;

class RewardAddressForm : public ViewController {
  public:
    ~RewardAddressForm() override;
    void viewDidLoad() override;

    void rightBarButtonDidTapped();
    // The first failing check's tip, or nothing when every field passes.
    virtual std::optional<std::string> verfiyFailure() const = 0;
    bool verfiy() const;
    void textFieldFirstResigner();
    // Shows the region in the region field.
    void showRegion(const std::shared_ptr<ItemAddressModel>& region);
    void chooseRegion();
    // " " and province, city and district, or the empty text.
    static std::string regionText(const ItemAddressModel& region);

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<PlaceHolderTextView> placeHolderTextView;
    std::shared_ptr<TextField> nameField;
    std::shared_ptr<TextField> phoneField;
    std::shared_ptr<TextField> regionField;
    std::shared_ptr<Button> regionButton;
    std::shared_ptr<View> detailHolder;
    std::shared_ptr<ItemAddressModel> region;

  protected:
    virtual std::string formTitle() const = 0;
    virtual Rect detailFrame(double width) const = 0;
    virtual void formDidLoad() {}
    // A complete region: province id and name and city id, and the city's name as each form wants it.
    virtual bool regionComplete(const ItemAddressModel& region) const = 0;
    virtual void regionIncomplete() = 0;
    virtual void send() = 0;
    // The region fields of a request, missing ones as empty texts.
    void addRegion(Value& parameters) const;

    // The form's request on its way: ✓ sits on the navigation bar, above the
    // progress overlay, so a second tap must find the guard taken.
    InFlightGuard sendGuard_;
};

class ExchangeAddressVC : public RewardAddressForm {
  public:
    static std::shared_ptr<ExchangeAddressVC> init() { return std::make_shared<ExchangeAddressVC>(); }

    std::optional<std::string> verfiyFailure() const override;
    void loadDefaltUserMessage();
    void fetchDataAndChangeBeans();
    void selectedAddressBtTap() { chooseRegion(); }
    void loadData(const std::shared_ptr<ItemAddressModel>& model) { showRegion(model); }

    std::string exchangeId;
    std::int64_t count = 0;
    std::shared_ptr<ExchangeThingVC> superVC;
    std::shared_ptr<Label> sevicePhone;

  protected:
    std::string formTitle() const override { return "收件地址"; }
    Rect detailFrame(double width) const override { return {7, 70, width - 34, 90}; }
    void formDidLoad() override;
    bool regionComplete(const ItemAddressModel& region) const override;
    void regionIncomplete() override;
    void send() override { fetchDataAndChangeBeans(); }

  private:
    void fillFromCache();
};

class RunGameAddressVC : public RewardAddressForm {
  public:
    static constexpr std::size_t kDetailLimit = 40;
    static std::shared_ptr<RunGameAddressVC> init() { return std::make_shared<RunGameAddressVC>(); }
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    std::optional<std::string> verfiyFailure() const override;
    void addressButtonClicked() { chooseRegion(); }
    void reloadData(const std::shared_ptr<ItemAddressModel>& model) { showRegion(model); }
    void textFiledEditChanged();
    // Back to the lottery screen when the stack holds one, else to the root.
    void popToTheRightViewController();

    std::string runGameLotteryDetailIdStr;
    std::shared_ptr<Label> counterLabel;

  protected:
    std::string formTitle() const override { return "领取奖品"; }
    Rect detailFrame(double width) const override { return {20, 66, width - 40, 90}; }
    void formDidLoad() override;
    bool regionComplete(const ItemAddressModel& region) const override;
    void regionIncomplete() override;
    void send() override;

  private:
    ObserverSet textObserver_;
};

}  // namespace kv
