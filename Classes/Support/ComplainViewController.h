// The one report form ("我要举报"): whatever screen shows a share, a picture,
// an application reason, an activity text, a comment, a wish or a member sets
// the properties below and pushes it. It asks the service for the report
// reasons (API 31 "INFORMTYPE"), lets the member pick one, add a supplement
// and a phone number, and sends the report (API 62).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Support/AcreditReportVC.h"
#include "foundation/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class MarkupLabel;
class PlaceHolderTextView;
class ScrollView;

class ComplainViewController : public ViewController, public AlertViewDelegate {
  public:
    // What `index` says is reported; any other value is a comment, a member
    // or (8004) a wish.
    static constexpr long kPictureIndex = 8000;
    static constexpr long kContentIndex = 8001;
    static constexpr long kApplicationReasonIndex = 8002;
    static constexpr long kActivityTextIndex = 8003;
    static constexpr long kWishIndex = 8004;
    // The quoted text is held to this many characters.
    static constexpr std::size_t kQuoteLength = 50;
    // The comment screens write a reply as prefix, this marker and the text.
    static constexpr const char* kReplyMarker = "[^_^]";
    static constexpr const char* kMemberReportContent = "用户举报";

    static std::shared_ptr<ComplainViewController> initWithNibName(const std::string& nibName,
                                                                   const std::optional<std::string>& bundle);
    static std::shared_ptr<ComplainViewController> init() { return std::make_shared<ComplainViewController>(); }
    ComplainViewController();
    ~ComplainViewController() override;

    // --- Set by the opener --------------------------------------------------------
    std::shared_ptr<ItemModel> itemModel;
    std::string type;
    std::string key;
    std::string bcontent;
    std::string bconentid;
    std::string buserid;
    std::string bturename;
    std::string turename;
    long index = 0;

    // --- The form -----------------------------------------------------------------
    // The title of the chosen reason; the service gets the text, not its code.
    std::optional<std::string> informType;
    std::shared_ptr<ScrollView> scrollview;
    std::shared_ptr<View> complainView;
    std::shared_ptr<ImageView> complianImageView;
    std::shared_ptr<MarkupLabel> promptLabel;
    std::shared_ptr<Button> submitButton;
    const std::shared_ptr<PlaceHolderTextView>& supplementTextView();
    const std::shared_ptr<PlaceHolderTextView>& photoTextView();
    // The reason buttons, in layout order.
    std::vector<std::shared_ptr<Button>> reasonButtons;

    // The reported text as quoted: the reply marker taken out, trimmed, line
    // ends removed, held to 50 whole characters followed by "……".
    static std::string quotedContent(const std::string& content);
    // The prompt's markup for what the opener set; names and text escaped.
    std::string promptMarkup() const;

    void viewDidLoad() override;
    void fetchDataWithcomplainType();
    void loadButtonToView(const Value& reasons);
    void buttonTaped(Button& button);
    bool isValid();
    // What submitTaped sends.
    Value reportParameters();
    void submitTaped();
    // Sends a report (API 62) with the overlay on the form and tells the
    // answer; the success alert's button closes the form. `answered` runs
    // once the answer came, whatever it was. Sends nothing (false) while the
    // form's `guard` holds a report on its way or one the service took.
    static bool uploadReport(const std::shared_ptr<ViewController>& form, InFlightGuard& guard,
                             const Value& parameters, std::function<void()> answered);
    static std::string isNullPrarmeter(const std::string& value) { return value; }
    // Ends typing. A tap anywhere on the page outside its controls and
    // fields (the prompt included) runs it, so the keyboard never stays over "提交".
    void textFieldResignerButtonClicked();
    void alertViewClickedButtonAtIndex(AlertView& alert, long buttonIndex) override;

  private:
    // The page scrolls the field being typed up above the keys.
    void keysWillShow(const Notification& notification);
    InFlightGuard reportGuard_;
    ObserverSet keysObservers_;
    std::shared_ptr<PlaceHolderTextView> supplement_;
    std::shared_ptr<PlaceHolderTextView> phone_;
};

}  // namespace kv
