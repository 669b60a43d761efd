// The channel share form: a share into the current channel (publicType 1),
// an auction share (3) or feedback to the service (2). A second page below
// the first holds count, condition, deliver place, expected beans and the
// category; a share publishes through the item's channel publish and ends on
// the success page, feedback is posted directly.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Publishing/publishShareModle.h"

namespace kv {

class Error;
class ItemAddressModel;
class ItemTagSelectViewController;
class UIViewShareCategory;

class publishShareViewController : public publishShareModle {
  public:
    static constexpr std::size_t kTitleMaxLength = 20;
    static constexpr std::size_t kStoryMinLength = 10;
    static constexpr std::size_t kStoryMaxLength = 300;

    static std::shared_ptr<publishShareViewController> init();
    ~publishShareViewController() override;

    void viewDidLoad() override;

    int publicType = 1;
    std::string stringSharedType;
    std::string setionCodePublish;
    std::string channelIdPublish;
    std::string channelName;

    const std::shared_ptr<UIViewShareCategory>& tableViewForCategory();
    std::shared_ptr<View> auctionView;
    std::shared_ptr<TextField> auctionTextField;
    std::string auctionDaySelect;
    double auctionWide = 0;
    std::shared_ptr<Label> pageTipLabel;
    std::shared_ptr<Button> submitBtnShare;

    void rightBarButtonItemAction();
    void publicFeedBackSubmit(InFlightGuard::Ticket ticket);
    bool fillModelWithTips(bool showTips);
    void submitShare(InFlightGuard::Ticket ticket);
    void shareDontionToOtherPerson(InFlightGuard::Ticket ticket);
    void selectAuctionDay(Button& button);
    static std::string getTrueString(const std::optional<std::string>& value) { return value.value_or(""); }

    // The first failing test of the second page, or nothing.
    std::optional<std::string> firstFailedFormTest() const;

    void setFullScreenButtonShowUp() override;
    void setFullScreenButtonHidden() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void textFieldDidBeginEditing(TextField& field) override;

  protected:
    std::string storyPlaceholderText() const override;
    void layoutPages(Size size) override;

  private:
    void loadViewdata();
    void addAuctionDayStrip();
    void fullScreenButtonNextAction();
    // The page tip at the first page's bottom, or at the second page's top
    // once the member has scrolled there.
    void placePageTip();
    // Keeps every line of category buttons above what follows the sheet.
    void placeCategorySheet();
    void postFeedback(InFlightGuard::Ticket ticket, const std::optional<std::string>& imageUrls);
    bool auction() const { return publicType == 3; }
    bool feedback() const { return publicType == 2; }

    std::shared_ptr<UIViewShareCategory> tableViewForCategory_;
    std::shared_ptr<Button> dayButtons_[3];
    std::shared_ptr<Label> categoryHeader_;
    std::shared_ptr<View> categoryLines_[2];
    std::shared_ptr<Label> rulesNote_;
    // Where the sheet placed itself, and its table's height there.
    std::optional<Rect> sheetFrame_;
    std::optional<double> sheetTableHeight_;
};

}  // namespace kv
