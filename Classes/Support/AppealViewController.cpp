/*
 * Lets a member submit an account appeal, and lists appeals and shows one in detail. The form
 * limits the reason as it is typed, checks both fields and sends them through RegisteUserModel.
 * The list gathers the records of each answered page in appealArr and hands the record of a tapped
 * row to the detail page, which uses its id to fetch the appeal again and draws only that answer.
 * List and detail share AppealModel for reading the service's dictionaries and for wording a
 * state. Requests sent here hold their page weakly, so an answer that comes after the page is gone
 * changes no view.
 */
#include "Support/AppealViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Friends/FriendRows.h"
#include "Shell/RegisteUserModel.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

const Color kPageColour = Color::rgb(245, 240, 235);
constexpr const char kListFont[] = "FZLTXHJW--GB1-0";

// Turns a nil or null value into an empty string, so the records built from it hold plain strings
// and the pages test only for empty.
std::string text(const Value& dictionary, std::string_view key) {
    const Value& v = dictionary[key];
    return v.isNilOrNull() ? std::string() : v.stringValue();
}

// Adds the label to the parent itself; the caller keeps the returned pointer only to set the text
// or adjust the style.
std::shared_ptr<Label> cellLabel(View& parent, const Rect& frame) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kListFont, 15));
    label->setTextColor(Color::darkGray());
    label->setBackgroundColor(Color::clear());
    parent.addSubview(label);
    return label;
}

// One appeal in the list, laid out with fixed frames for a width of 320 points: the white card
// takes 304 and leaves 8 on either side. The labels are siblings of the card in the content view,
// added after it so that they lie on top.
class AppealContentCell : public TableViewCell {
  public:
    explicit AppealContentCell(const std::string& identifier) : TableViewCell(TableViewCellStyle::Default, identifier) {
        setBackgroundColor(kPageColour);
        setSelectionStyle(TableViewCellSelectionStyle::None);
        auto back = std::make_shared<View>(Rect{8, 5, 304, 108});
        // The card is decoration only; with interaction off it takes no touches that are meant for
        // the row.
        back->setUserInteractionEnabled(false);
        back->setBackgroundColor(Color::white());
        back->layer()->setCornerRadius(10);
        contentView()->addSubview(back);
        appealMessageNumber = cellLabel(*contentView(), Rect{20, 12, 140, 20});
        // Shares the first line with the number: one label spans 20 to 160 and the other 160 to
        // 300, and right alignment keeps the texts apart.
        appealType = cellLabel(*contentView(), Rect{160, 12, 140, 20});
        appealType->setTextAlignment(TextAlignment::Right);
        appealType->setTextColor(Color::rgb(232, 58, 22));
        appealUserName = cellLabel(*contentView(), Rect{20, 38, 280, 20});
        // One line: a longer reason ends in "…", so the member sees there is more.
        appealCounts = std::make_shared<Label>(Rect{20, 62, 280, 24});
        appealCounts->setFont(Font::named(kListFont, 17));
        appealCounts->setTextColor(Color::darkGray());
        appealCounts->setNumberOfLines(1);
        appealCounts->setLineBreakMode(LineBreakMode::TruncateTail);
        contentView()->addSubview(appealCounts);
        appealTime = cellLabel(*contentView(), Rect{20, 88, 280, 20});
        appealTime->setTextAlignment(TextAlignment::Right);
    }
    std::shared_ptr<Label> appealTime, appealType, appealUserName, appealMessageNumber;
    std::shared_ptr<Label> appealCounts;
};

}  // namespace

// --- AppealModel ------------------------------------------------------------------

std::shared_ptr<AppealModel> AppealModel::initWithDic(const Value& d) {
    // Anything but a dictionary gives null, so callers have to test the result before they store
    // it; single missing fields are allowed and become empty.
    if (!d.isDictionary()) return nullptr;
    auto a = std::make_shared<AppealModel>();
    a->appealContact = text(d, "contact");
    a->appealContext = text(d, "context");
    a->appealCreateTm = text(d, "createTm");
    a->appealDisposeContext = text(d, "disposeContext");
    a->appealid = text(d, "id");
    a->appealNickName = text(d, "nickName");
    a->appealState = text(d, "state");
    return a;
}

// An unknown state gives an empty text. The list then shows nothing in its place, and the detail
// page leaves the state out altogether.
std::string AppealModel::stateText(const std::string& state) {
    if (state == "pending") return "待处理";
    if (state == "processed") return "处理中";
    if (state == "finish") return "已处理";
    return "";
}

// --- AppealViewController ---------------------------------------------------------

AppealViewController::~AppealViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void AppealViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("账号申诉");
    view()->setBackgroundColor(kPageColour);
    const double width = view()->bounds().size.width;
    appealBrenlowScrollerView = std::make_shared<ScrollView>(view()->bounds());
    appealBrenlowScrollerView->setAutoresizingMask(Autoresizing::FlexibleSize);
    appealBrenlowScrollerView->layer()->setBorderWidth(1);
    appealBrenlowScrollerView->layer()->setBorderColor(Color::black());
    // A fixed content height of 660 lets the form scroll on a shorter view, so the lower fields
    // can still be reached.
    appealBrenlowScrollerView->setContentSize(Size{320, 660});
    view()->addSubview(appealBrenlowScrollerView);

    auto reasonTitle = std::make_shared<Label>(Rect{10, 10, 200, 20});
    reasonTitle->setText("申诉理由");
    reasonTitle->setFont(Font::system(14));
    reasonTitle->setTextColor(Color::darkGray());
    appealBrenlowScrollerView->addSubview(reasonTitle);
    // Holds both the text view and its counter, so that the counter can be placed from the text
    // view's frame in the same coordinates.
    appealBrenlowTextView = std::make_shared<View>(Rect{0, 30, width, 110});
    appealBrenlowScrollerView->addSubview(appealBrenlowTextView);
    placeHolderBrenlowTextView = PlaceHolderTextView::initWithFrame(Rect{7, 10, width - 14, 90});
    placeHolderBrenlowTextView->setFont(Font::system(16));
    UIViewDraw::drawCommonBorderStyle(*placeHolderBrenlowTextView);
    placeHolderBrenlowTextView->setPlaceholder("请输入申请理由...");
    placeHolderBrenlowTextView->setDelegate(this);
    appealBrenlowTextView->addSubview(placeHolderBrenlowTextView);
    // Starts with an empty frame, since changeReminingInputTextAs sizes and places it for each
    // text.
    reminingBrenlowCountLabel = std::make_shared<Label>(Rect{});
    reminingBrenlowCountLabel->setBackgroundColor(Color::white(1, 0.8));
    reminingBrenlowCountLabel->setFont(Font::system(14));
    reminingBrenlowCountLabel->setTextAlignment(TextAlignment::Right);
    appealBrenlowTextView->addSubview(reminingBrenlowCountLabel);
    // Has to follow the creation of the text view and the counter, because it reads the frame of
    // one and moves the other. It shows the full limit while nothing is typed.
    changeReminingInputTextAs(std::to_string(kReasonLimit));

    auto contactTitle = std::make_shared<Label>(Rect{10, 150, 200, 20});
    contactTitle->setText("联系方式");
    contactTitle->setFont(Font::system(14));
    contactTitle->setTextColor(Color::darkGray());
    appealBrenlowScrollerView->addSubview(contactTitle);
    appealBrenlowText = std::make_shared<TextField>(Rect{7, 175, width - 14, 34});
    appealBrenlowText->setPlaceholder("qq号/手机号/邮件");
    appealBrenlowText->setBackgroundColor(Color::white());
    insetFieldText(*appealBrenlowText);
    UIViewDraw::drawCommonBorderStyle(*appealBrenlowText);
    appealBrenlowScrollerView->addSubview(appealBrenlowText);

    appealSubmitBtn = std::make_shared<Button>(Rect{7, 230, width - 14, 40});
    appealSubmitBtn->setTitle("提交");
    appealSubmitBtn->setBackgroundColor(Color::rgb(232, 58, 22));
    appealSubmitBtn->layer()->setCornerRadius(3);
    // The handlers below are kept by views that this controller owns, so they hold it weakly to
    // avoid a cycle of ownership.
    std::weak_ptr<ViewController> weak = weak_from_this();
    appealSubmitBtn->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<AppealViewController>(weak.lock())) self->appealSubmitBtn_();
        },
        ControlEvents::TouchUpInside);
    appealBrenlowScrollerView->addSubview(appealSubmitBtn);

    endTypingOnTouch(*view(), [weak] {
        if (auto self = std::static_pointer_cast<AppealViewController>(weak.lock())) self->touchCloseKeyB();
    });
    endTypingOnReturn(*appealBrenlowText, [weak] {
        if (auto self = std::static_pointer_cast<AppealViewController>(weak.lock())) self->textFiledEditResign();
    });
}

void AppealViewController::touchCloseKeyB() { endTyping(*view()); }

void AppealViewController::textFiledEditResign() { endTyping(*view()); }

// The change notice is observed from here until viewDidDisappear, so the reason is cut to its
// limit only while the page is on screen. Passing the text view as the sender keeps changes in
// other text views out.
void AppealViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto self = std::static_pointer_cast<AppealViewController>(shared_from_this());
    NotificationCenter::defaultCenter().addObserver<AppealViewController>(
        self, kTextViewTextDidChangeNotification, [](AppealViewController& s, const Notification&) {
            s.textFiledEditChanged();
        },
        placeHolderBrenlowTextView.get());
}

void AppealViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Drops only the text notice and pairs with viewDidAppear, so that coming back to the page
    // does not leave two observers. The destructor removes whatever is left.
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
}

// Places the counter in the lower right corner of the text view, 5 points from both edges. The
// text is set before sizeToFit and the size read after it, so the label fits the new number. On a
// page 320 wide the field ends at x 313 and y 100, so a label of 30 by 17 goes to x 278 and y 78.
void AppealViewController::changeReminingInputTextAs(const std::string& counterText, bool red) {
    reminingBrenlowCountLabel->setText(counterText);
    reminingBrenlowCountLabel->setTextColor(red ? Color::red() : InputLengthLimit::counterGrey());
    reminingBrenlowCountLabel->sizeToFit();
    const Rect field = placeHolderBrenlowTextView->frame();
    const Size size = reminingBrenlowCountLabel->frame().size;
    reminingBrenlowCountLabel->setFrame(
        Rect{field.maxX() - size.width - 5, field.maxY() - size.height - 5, size.width, size.height});
}

void AppealViewController::textViewDidChange(TextView& textView) {
    // The length is counted in UTF-16 units, so a character outside the basic plane, such as many
    // emoji, counts as two.
    const auto counter = limit.counter(utf16Length(textView.text()));
    changeReminingInputTextAs(counter.text, counter.red);
}

// Runs on each change notice of the reason field and does nothing when the limit has no cut to
// make. Otherwise the cut text replaces the typed one, whether or not the message is shown.
void AppealViewController::textFiledEditChanged() {
    const auto cut = limit.cut(*placeHolderBrenlowTextView);
    if (!cut) return;
    if (InputLengthLimit::showsCutMessage()) {
        view()->endEditing(true);
        Toast::show(*view(), "请限制字符在" + std::to_string(kReasonLimit) + "字以内", 0.3, ToastPosition::Center);
    }
    placeHolderBrenlowTextView->setText(*cut);
    // Called directly so that the counter is sure to match the shortened text and not the longer
    // one it replaced.
    textViewDidChange(*placeHolderBrenlowTextView);
}

// Checks the reason first and stops at the first failure, so the member sees one alert at a time.
// The reason's length is in UTF-16 units, the same measure the counter uses.
bool AppealViewController::isValidToSubmit() {
    if (utf16Length(placeHolderBrenlowTextView->text()) < kReasonMinimum) {
        Tool::alertWithTitle("", "申诉理由不能少于5个字", "好", std::nullopt);
        return false;
    }
    if (appealBrenlowText->text().empty()) {
        Tool::alertWithTitle("", "联系方式不能为空", "好", std::nullopt);
        return false;
    }
    return true;
}

void AppealViewController::appealSubmitBtn_() {
    view()->endEditing(true);
    if (!isValidToSubmit()) return;
    // Without a ticket an earlier appeal is still under way, so a second tap ends here and sends
    // nothing. The fields are checked before this, so a refused form takes no ticket that would
    // have to be given back.
    auto ticket = appealGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    // The callback captures the sender too, which keeps it alive until the answer has come.
    auto sender = std::make_shared<RegisteUserModel>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Without a logged-in member the model refuses at once with an error, so
    // the overlay never stays up.
    sender->appealWithReason(
        placeHolderBrenlowTextView->text(), appealBrenlowText->text(),
        [weak, sender, ticket = *ticket](const Value&, const std::optional<Error>& error) {
            // The ticket is finished before the page is looked up, so the guard learns the outcome
            // even when the page has gone. Moving it below the return would leave the request open
            // in that case.
            ticket.finish(!error);
            auto self = weak.lock();
            if (!self) return;
            // Comes before the branch on the error, so the overlay goes away on success and on
            // failure alike; after a failure the form keeps its text for another try.
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (error) {
                Tool::showTipsOnViewWithText(error->localizedDescription);
                return;
            }
            if (auto* navigation = self->navigationController()) navigation->popToRootViewControllerAnimated(true);
            Tool::alertWithTitle("", "申诉成功", "确认", std::nullopt);
        });
}

// --- AppealContents ---------------------------------------------------------------

AppealContents::AppealContents() : PagedRecordList(ApiType::AppealList, "20") {}

void AppealContents::viewDidLoad() {
    PagedRecordList::viewDidLoad();
    setTitle("申诉列表");
    view()->setBackgroundColor(kPageColour);
    // Hidden until the first answer, because an empty list says nothing before the service has
    // replied.
    showEmptyLabel(false);
    requestPage(1, false);
}

// Asks for the page after the current one; its records are added later, when the answer reaches
// addRecords.
void AppealContents::loadMoreData() {
    requestPage(pageNum + 1, false);
    reloadData();
}

// Appends to the records already held and does not replace them. An answer without the array adds
// nothing, and elements that are not dictionaries are skipped.
void AppealContents::addRecords(const Value& answer, bool) {
    const Value& list = answer.valueForKeyPath("res.appealInfos");
    if (list.isArray())
        for (const auto& element : list.asArray())
            if (auto record = AppealModel::initWithDic(element)) appealArr.push_back(record);
    // Judged by all the records held, so an empty later page does not bring up the empty label
    // over a filled list.
    showEmptyLabel(appealArr.empty());
}

std::shared_ptr<TableViewCell> AppealContents::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; in either case a new one is made.
    auto cell = std::dynamic_pointer_cast<AppealContentCell>(table.dequeueReusableCell("AppealContentCell"));
    if (!cell) cell = std::make_shared<AppealContentCell>("AppealContentCell");
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(appealArr.size())) return cell;
    const auto& record = appealArr[static_cast<std::size_t>(indexPath.row)];
    cell->appealType->setText(AppealModel::stateText(record->appealState));
    // This is the position in the list counted from one, not the appeal's id: row 0 reads "申诉: 1".
    cell->appealMessageNumber->setText("申诉: " + std::to_string(indexPath.row + 1));
    cell->appealUserName->setText(record->appealNickName.empty() ? "申诉昵称为"
                                                                 : "申诉昵称为“" + record->appealNickName + "“");
    cell->appealCounts->setText("申诉理由: " + record->appealContext);
    // A time that cannot be worded leaves the label empty, which also clears the text of a reused
    // cell.
    cell->appealTime->setText(
        ShareDate::getSmartDateFormatterTextByTimeString(Value(record->appealCreateTm)).value_or(""));
    return cell;
}

void AppealContents::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(appealArr.size())) return;
    auto detail = AppealParticulars::initWithNibName("AppealParticulars");
    // Set before the push, because the detail page reads the id in viewDidLoad and sends no
    // request without a record.
    detail->setAppealModel(appealArr[static_cast<std::size_t>(indexPath.row)]);
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

// --- AppealParticulars ------------------------------------------------------------

void AppealParticulars::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("申诉详情");
    view()->setBackgroundColor(kPageColour);
    detail = std::make_unique<RecordDetailView>(*view(), 2);
    // Its headings stand only over an appeal the service sent.
    detail->contentView->setHidden(true);
    if (appealModel) getReportList(appealModel->appealid);
}

// Fetches the appeal by its id on behalf of the current member; a missing member id or ticket is
// sent as an empty string. The overlay is hidden before the error is looked at, so no outcome
// leaves it up.
void AppealParticulars::getReportList(const std::string& appealId) {
    auto me = UserModel::sharedUser();
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::AppealDetail,
        Value::dictionary({{"userId", me->userId().value_or("")}, {"id", appealId}, {"ticket", me->ticket().value_or("")}}),
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::static_pointer_cast<AppealParticulars>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (operation->error()) {
                // A blank page would read as an appeal with nothing in it.
                Tool::showTipsOnViewWithText(errorText(operation->error()));
                return;
            }
            // Only a "res" that is a dictionary replaces the list's record and is drawn; otherwise
            // the content stays hidden.
            if (auto record = AppealModel::initWithDic(result.value()["res"])) {
                self->appealModel = record;
                self->drawViewLabel();
            }
        });
}

// Needs both a record and the detail view, so a call before the view has loaded does nothing.
void AppealParticulars::drawViewLabel() {
    if (!appealModel || !detail) return;
    RecordDetailView::Content content;
    content.user = appealModel->appealNickName;
    const std::string state = AppealModel::stateText(appealModel->appealState);
    // For an unknown state both fields keep their defaults. Of the known states only "finish" asks
    // for the result to be shown, though the result text is handed over in each case.
    if (!state.empty()) {
        content.state = state;
        content.showsResult = appealModel->appealState == "finish";
    }
    content.reason = appealModel->appealContext;
    content.result = appealModel->appealDisposeContext;
    detail->fill(content);
    // Shown only after it is filled, so the headings do not appear over empty fields.
    detail->contentView->setHidden(false);
}

}  // namespace kv
