// The two address-book forms: a new entry ("添加收货地址") and an existing
// one ("编辑收货地址", which can also delete the entry or make it the
// default). Both take the region from the region picker, hold the detail
// address to 100 characters, and check name, mobile number, detail address
// and region before anything is sent.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Addresses/DirectionModel.h"
#include "Foundation/InFlightGuard.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class ScrollView;

class DirectionFormViewController : public ViewController, public TextViewDelegate, public TextFieldDelegate {
  public:
    static constexpr std::size_t kDetailMaxLength = 100;
    static constexpr std::size_t kNameMaxLength = 15;  // this many or more is too long
    static constexpr const char* kDetailPlaceholder = "请输入详细地址";

    ~DirectionFormViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- Layout (the forms' layout) -------------------------------------------------
    std::shared_ptr<ScrollView> directionScrollView;
    std::shared_ptr<TextField> userNameField;
    std::shared_ptr<TextField> userPhoneNumberField;
    std::shared_ptr<Button> cityButton;
    std::shared_ptr<View> detailView;
    std::shared_ptr<TextView> detailTextView;
    std::shared_ptr<Label> detailPlaceholder;
    std::shared_ptr<Button> determineButton;

    // --- The chosen region --------------------------------------------------------
    std::string provinceId, provinceName, cityId, cityName, districtId, districtName;

    // Presents the region picker; its choice fills the region and the button.
    void pickCity();
    // Ends editing of the three fields and puts the detail block back.
    void closeKeyBoard();
    // The title of the region button for a choice.
    virtual std::string regionTitle(const ItemAddressModel& address) const = 0;
    // The first failed check's tip, or nothing when the form may be sent.
    std::optional<std::string> firstFailedCheck() const;
    // The parameters of the add and edit requests.
    Value requestParameters() const;

    void textViewDidBeginEditing(TextView& textView) override;
    void textViewDidChange(TextView& textView) override;

  protected:
    virtual std::string provinceTip() const = 0;
    // How far above the window's centre the detail block goes while edited,
    // and where it rests.
    virtual double editingLift() const = 0;
    virtual double restingLift() const = 0;
    virtual void determine() = 0;
    // The form's extra buttons, below the detail block.
    virtual void addButtons(View& content) { (void)content; }
    void setRegion(const ItemAddressModel& address);
    void showRegionTitle(const std::string& title);
    // Closes the form (back to the list, which reloads).
    void close();

    double detailTop_ = 0;
    // Every request of a form ends by closing it on success: one at a time,
    // so a double tap sends once, alerts once and pops once.
    InFlightGuard sendGuard_;
};

class AddDirectionViewController : public DirectionFormViewController {
  public:
    static std::shared_ptr<AddDirectionViewController> init();
    void viewDidLoad() override;
    std::string regionTitle(const ItemAddressModel& address) const override;

  protected:
    std::string provinceTip() const override { return "请选择省"; }
    double editingLift() const override { return 165; }
    double restingLift() const override { return 40; }
    void determine() override;
};

class EditDirectionViewController : public DirectionFormViewController {
  public:
    static std::shared_ptr<EditDirectionViewController> editDirectionModel(std::shared_ptr<DirectionModel> model);
    void viewDidLoad() override;
    std::string regionTitle(const ItemAddressModel& address) const override;

    std::shared_ptr<DirectionModel> directionModel;
    std::shared_ptr<Button> editDeleteButton;
    std::shared_ptr<Button> setDefaultBut;

    void setDefaultAddress();
    void deleteDetermine();

  protected:
    std::string provinceTip() const override { return "请选择省份"; }
    double editingLift() const override { return 115; }
    double restingLift() const override { return 0; }
    void determine() override;
    void addButtons(View& content) override;
};

}  // namespace kv
