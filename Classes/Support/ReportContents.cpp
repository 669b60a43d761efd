/*
 * Shows a member's reports in two paged lists and one detail screen. A list asks for a page
 * through requestPage, which adds the subclass's parameters, blocks overlapping requests and, on
 * success, hands the answer to addRecords before the table is redrawn. Both lists use the same API
 * type and differ in the "type" parameter, in how they treat a pull-down and in what a tapped row
 * opens. The detail screen takes its model before its view loads and passes the texts to
 * RecordDetailView, which measures them and stacks the boxes. Rows are turned into ReportModel
 * objects once, on arrival, and cells read only from those.
 */
#include "Support/ReportContents.h"

#include <algorithm>
#include <cmath>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "Support/AppealViewController.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

const Color kPageColour = Color::rgb(245, 240, 235);
const Color kGreyPage = Color::rgb(238, 238, 238);
constexpr const char kListFont[] = "FZLTXHJW--GB1-0";

// A missing or null entry becomes an empty string, so the models never hold a null and later code
// needs only empty() or a comparison.
std::string text(const Value& dictionary, std::string_view key) {
    const Value& v = dictionary[key];
    return v.isNilOrNull() ? std::string() : v.stringValue();
}

// The label is added to the parent here, so the order of calls is the stacking order: a card has
// to be added before the labels that lie on it. The clear background lets the card's white show
// through.
std::shared_ptr<Label> cellLabel(View& parent, const Rect& frame, double size = 15) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kListFont, size));
    label->setTextColor(Color::darkGray());
    label->setBackgroundColor(Color::clear());
    parent.addSubview(label);
    return label;
}

// One report in the member's own list: state, when, whom, why.
class ReportContentCell : public TableViewCell {
  public:
    // The card is 100 points high and starts at 5, so in a row of ReportContents::kRowHeight (110)
    // it leaves 5 points above and 5 below. A change of either number needs the other changed too.
    // The cell's background matches the table's, which makes the white card the only visible
    // shape.
    explicit ReportContentCell(const std::string& identifier)
        : TableViewCell(TableViewCellStyle::Default, identifier) {
        setBackgroundColor(kPageColour);
        setSelectionStyle(TableViewCellSelectionStyle::None);
        reportContentCellView = std::make_shared<ImageView>(Rect{8, 5, 304, 100});
        reportContentCellView->setBackgroundColor(Color::white());
        reportContentCellView->layer()->setBorderWidth(10);
        reportContentCellView->layer()->setBorderColor(Color::white());
        reportContentCellView->layer()->setCornerRadius(10);
        reportContentCellView->setClipsToBounds(true);
        contentView()->addSubview(reportContentCellView);
        reportType = cellLabel(*contentView(), Rect{20, 12, 140, 20});
        reportType->setTextColor(Color::rgb(232, 58, 22));
        // Despite its name this label carries the time of the report's last update; cellForRow
        // fills it. It shares the top line with the state, which ends at x 160 where this one
        // begins.
        reportMessageNumber = cellLabel(*contentView(), Rect{160, 12, 140, 20});
        reportMessageNumber->setTextAlignment(TextAlignment::Right);
        reportUserName = cellLabel(*contentView(), Rect{20, 38, 280, 20});
        // Shows the reason for the report. It is a MarkupLabel, so text put into it is parsed as
        // markup and has to be escaped first.
        reportCounts = std::make_shared<MarkupLabel>(Rect{20, 62, 280, 38});
        reportCounts->setFont(Font::named(kListFont, 15));
        reportCounts->setTextColor(Color::darkGray());
        contentView()->addSubview(reportCounts);
        reportTime = cellLabel(*contentView(), Rect{20, 86, 280, 16});
    }
    std::shared_ptr<ImageView> reportContentCellView;
    std::shared_ptr<Label> reportTime, reportType, reportUserName, reportMessageNumber;
    std::shared_ptr<MarkupLabel> reportCounts;
};

// One report against the member: its number, when, why and what.
class ComplainMessageViewControllerCell : public TableViewCell {
  public:
    // Built like the other cell but with a card of 90 points in a row of 100, again 5 points free
    // above and below. Number and time share the first line, meeting at x 160; reason and subject
    // follow on lines of their own.
    explicit ComplainMessageViewControllerCell(const std::string& identifier)
        : TableViewCell(TableViewCellStyle::Default, identifier) {
        setBackgroundColor(kGreyPage);
        setSelectionStyle(TableViewCellSelectionStyle::None);
        backImage = std::make_shared<ImageView>(Rect{8, 5, 304, 90});
        backImage->setBackgroundColor(Color::white());
        backImage->layer()->setCornerRadius(10);
        backImage->setClipsToBounds(true);
        contentView()->addSubview(backImage);
        ComplainMessageNumber = cellLabel(*contentView(), Rect{20, 12, 140, 20});
        ComplainMessageTime = cellLabel(*contentView(), Rect{160, 12, 140, 20});
        ComplainMessageTime->setTextAlignment(TextAlignment::Right);
        ComplainMessageReason = cellLabel(*contentView(), Rect{20, 38, 280, 20});
        ComplainMessageDonationName = cellLabel(*contentView(), Rect{20, 64, 280, 20});
    }
    std::shared_ptr<ImageView> backImage;
    std::shared_ptr<Label> ComplainMessageNumber, ComplainMessageTime, ComplainMessageReason,
        ComplainMessageDonationName;
};

// The cast gives null both when the table has no cell to reuse and when the cell under this
// identifier is of another class; in both cases a new one is made. A reused cell still carries the
// texts of its former row, so cellForRow has to set every label, even to an empty string.
template <typename Cell>
std::shared_ptr<Cell> dequeue(TableView& table, const std::string& identifier) {
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(identifier));
    return cell ? cell : std::make_shared<Cell>(identifier);
}

// Row numbers are signed while vector sizes are not, so the negative case is tested before the
// cast to size_t. Callers get null for a row outside the list, for instance row 5 of 5 records,
// and must test for it.
std::shared_ptr<ReportModel> recordAt(const std::vector<std::shared_ptr<ReportModel>>& rows, long row) {
    if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
    return rows[static_cast<std::size_t>(row)];
}

}  // namespace

// --- ReportModel ------------------------------------------------------------------

std::shared_ptr<ReportModel> ReportModel::initWithDic(const Value& d) {
    // Null tells addRecords to skip the element. A dictionary with missing keys still gives a
    // record, with empty strings in the gaps.
    if (!d.isDictionary()) return nullptr;
    auto r = std::make_shared<ReportModel>();
    r->_key = text(d, "_key");
    r->_type = text(d, "_type");
    r->b_content = text(d, "b_content");
    r->b_userId = text(d, "b_userId");
    // The two name fields are read from keys that differ from the field names: "b_nickName" here
    // and "nickName" below. Renaming a field must not change the key.
    r->b_userName = text(d, "b_nickName");
    r->createAt = text(d, "createAt");
    r->informReason = text(d, "informReason");
    r->informType = text(d, "informType");
    r->reply = text(d, "reply");
    r->state = text(d, "state");
    r->updateAt = text(d, "updateAt");
    r->userId = text(d, "userId");
    r->userName = text(d, "nickName");
    return r;
}

// An unknown state gives an empty string. The list then shows a blank state, and ReportParticulars
// takes the empty string as the sign to leave its state label and result views as laid out.
std::string ReportModel::stateText(const std::string& state) {
    if (state == "1") return "待处理";
    if (state == "2") return "处理中";
    if (state == "3") return "已处理";
    if (state == "4") return "无效举报";
    return "";
}

// --- PagedRecordList ------------------------------------------------------------

PagedRecordList::PagedRecordList(int apiType, std::string pageSize)
    : ItemTableViewController(0), apiType_(apiType), pageSize_(std::move(pageSize)) {}

// The base parameters shared by the lists; subclasses call this and add their own "type". A member
// without id or ticket sends empty strings, so the keys are present in either case.
Value PagedRecordList::pageParameters(long page) const {
    auto me = UserModel::sharedUser();
    return Value::dictionary({{"userId", me->userId().value_or("")},
                              {"sPage", page},
                              {"pageSize", pageSize_},
                              {"ticket", me->ticket().value_or("")}});
}

// One request runs at a time. A call made while one is pending is dropped, not queued, and the
// caller's page number is lost. pageNum moves only on success: with pageNum 2, a failed request
// for page 3 leaves it at 2, so the next pull asks for page 3 again. A successful refresh with
// page 1 sets it back to 1, so page 2 follows.
void PagedRecordList::requestPage(long page, bool replace) {
    if (pending_) {
        // The dropped call still redraws, because reloadData is also what ends the pull that led
        // here.
        reloadData();
        return;
    }
    pending_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    // The answer may come after the screen is gone. A weak pointer keeps the request from holding
    // the screen alive, and the callback then returns without touching anything.
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        apiType_, pageParameters(page),
        [weak, page, replace](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::static_pointer_cast<PagedRecordList>(weak.lock());
            if (!self) return;
            // Cleared before the rows are added and the table is redrawn, so a request started
            // from either step is not dropped as a duplicate.
            self->pending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (auto error = operation->error()) {
                // Said, so that an unchanged or empty list never reads as "no records".
                Tool::showTipsOnViewWithText(errorText(error));
            } else {
                // The page counts as arrived even when it brings no rows. It is set before
                // addRecords, so a subclass sees the number of the page it is adding.
                self->pageNum = page;
                self->addRecords(result.value(), replace);
            }
            // A failure ends the pull too; the page is asked again next time.
            self->reloadData();
        });
}

// The label joins the view on first use; later calls only switch its visibility.
void PagedRecordList::showEmptyLabel(bool empty) {
    auto& label = searchEmptyTipsLabel();
    if (!label->superview()) view()->addSubview(label);
    label->setHidden(!empty);
}

// --- ReportContents ---------------------------------------------------------------

ReportContents::ReportContents() : PagedRecordList(ApiType::ReportList, "20") {}

// "INFORMER" asks for the reports the member made. ComplainMessageViewController sends
// "B_INFORMED" to the same API type for those against the member.
Value ReportContents::pageParameters(long page) const {
    Value parameters = PagedRecordList::pageParameters(page);
    parameters.set("type", "INFORMER");
    return parameters;
}

void ReportContents::viewDidLoad() {
    PagedRecordList::viewDidLoad();
    setTitle("举报列表");
    view()->setBackgroundColor(Color::clear());
    tableView()->setBackgroundColor(kPageColour);
    auto appeal = std::make_shared<Button>(Rect{0, 0, 50, 29});
    appeal->setBackgroundColor(Color::clear());
    appeal->setTitle("申诉");
    appeal->setTitleColor(Color::white());
    appeal->titleLabel()->setFont(Font::named(kListFont, 15));
    // The button belongs to this screen's navigation item, so a strong pointer in its handler
    // would make the screen keep itself alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    appeal->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ReportContents>(weak.lock())) self->nextToAppealView();
        },
        ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(appeal));
    // Hidden until the first answer, so the screen does not claim to be empty while the request
    // still runs; addRecords decides afterwards.
    showEmptyLabel(false);
    requestPage(1, true);
}

// With replace the old rows go only now that a new answer is there, so a failed refresh leaves the
// list as it was. An answer without a "res" array adds nothing. The empty label follows the total,
// not the page: 20 rows followed by an empty page 2 keep it hidden.
void ReportContents::addRecords(const Value& answer, bool replace) {
    if (replace) reportArr.clear();
    const Value& list = answer["res"];
    if (list.isArray())
        for (const auto& element : list.asArray())
            if (auto record = ReportModel::initWithDic(element)) reportArr.push_back(record);
    showEmptyLabel(reportArr.empty());
}

void ReportContents::nextToAppealView() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(AppealViewController::initWithNibName("AppealViewController"), true);
}

// Every label is written for a valid row, since the cell may have shown another report before. Two
// labels hold something other than their names suggest: reportMessageNumber shows the time and
// reportCounts the reason.
std::shared_ptr<TableViewCell> ReportContents::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = dequeue<ReportContentCell>(table, "ReportContentCell");
    auto record = recordAt(reportArr, indexPath.row);
    if (!record) return cell;
    cell->reportType->setText(ReportModel::stateText(record->state));
    cell->reportMessageNumber->setText(ShareDate::compareCurrentTime(Value(record->updateAt)).value_or(""));
    cell->reportUserName->setText(record->b_userName.empty() ? "举报昵称为"
                                                             : "举报昵称为“" + record->b_userName + "”的用户");
    // The reason is escaped because the label parses markup: a "<" typed by a member would
    // otherwise be read as the start of a tag.
    cell->reportCounts->setText("<font size=15>举报原因: " + MarkupLabel::escape(record->informReason) + "</font>");
    // Emptied because the time already stands in the top line.
    cell->reportTime->setText("");
    return cell;
}

// The model is handed over before the push, because ReportParticulars reads it once, when its view
// loads.
void ReportContents::didSelectRow(TableView&, const IndexPath& indexPath) {
    auto record = recordAt(reportArr, indexPath.row);
    if (!record) return;
    auto detail = ReportParticulars::initWithNibName("ReportParticulars");
    detail->setReportModel(record);
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

// --- ComplainMessageViewController ------------------------------------------------

std::shared_ptr<ComplainMessageViewController> ComplainMessageViewController::initWithNibName(
    const std::string& nibName, const std::optional<std::string>& /*bundle*/) {
    auto screen = std::make_shared<ComplainMessageViewController>();
    screen->nibName_ = nibName;
    return screen;
}

ComplainMessageViewController::ComplainMessageViewController() : PagedRecordList(ApiType::ReportList, "20") {}

Value ComplainMessageViewController::pageParameters(long page) const {
    Value parameters = PagedRecordList::pageParameters(page);
    parameters.set("type", "B_INFORMED");
    return parameters;
}

void ComplainMessageViewController::viewDidLoad() {
    PagedRecordList::viewDidLoad();
    setTitle("举报信息");
    view()->setBackgroundColor(kGreyPage);
    // Appending and replacing come to the same for this first request, as the list is still empty.
    requestPage(1, false);
}

// Redraws at once as well, so the pull ends without waiting for the answer; the callback redraws
// again when the rows are there. If the first request failed, pageNum is still 0 and this asks for
// page 1.
void ComplainMessageViewController::loadMoreData() {
    requestPage(pageNum + 1, false);
    reloadData();
}

// The replace flag is ignored: both requests in this class append, and the pull-down asks for
// nothing. A refresh that fetched page 1 again would need the rows cleared here, or they would
// appear twice.
void ComplainMessageViewController::addRecords(const Value& answer, bool) {
    const Value& list = answer["res"];
    if (list.isArray())
        for (const auto& element : list.asArray())
            if (auto record = ReportModel::initWithDic(element)) complainMessageArr.push_back(record);
}

std::shared_ptr<TableViewCell> ComplainMessageViewController::cellForRow(TableView& table,
                                                                         const IndexPath& indexPath) {
    auto cell = dequeue<ComplainMessageViewControllerCell>(table, "ComplainMessageViewControllerCell");
    auto record = recordAt(complainMessageArr, indexPath.row);
    if (!record) return cell;
    // Numbered by position in the list, counting from 1, as the records carry no number: row 0
    // reads "举报: 1".
    cell->ComplainMessageNumber->setText("举报: " + std::to_string(indexPath.row + 1));
    cell->ComplainMessageTime->setText(ShareDate::compareCurrentTime(Value(record->updateAt)).value_or(""));
    cell->ComplainMessageReason->setText("举报原因: " + record->informReason);
    cell->ComplainMessageDonationName->setText(record->b_content + ": " + record->informType);
    return cell;
}

// The record's _type picks the screen: "SHA" and "DONATION" open the shared item, "REQ" the
// request, "USER" the report's own detail. Other types do nothing. The item screens open only once
// the authorisation has passed; the report detail needs none, since it shows what is already
// loaded.
void ComplainMessageViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    auto record = recordAt(complainMessageArr, indexPath.row);
    if (!record) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (record->_type == "SHA" || record->_type == "DONATION") {
        // The key is copied so the callback depends neither on the record nor on the list. This
        // branch does not hold the screen either: it pushes onto the navigation of whichever
        // screen is current when the answer comes, and does nothing if there is none.
        const std::string key = record->_key;
        UserModel::sharedUser()->operationAuthorizeWithFinishBlock([key](bool passed) {
            if (!passed) return;
            auto share = std::make_shared<DonationModel>();
            share->itemLocalID = key;
            auto current = AppDelegate::shared()->currentViewController();
            if (auto* navigation = current ? current->navigationController() : nullptr)
                navigation->pushViewController(moreShareDetailViewController::initWithItemModel(share), true);
        });
    } else if (record->_type == "REQ") {
        const std::string key = record->_key;
        // Here the push goes through this screen's own navigation, so the callback also gives up
        // when the screen is gone by then.
        UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
            [weak, key](bool passed) {
                auto self = weak.lock();
                if (!self || !passed) return;
                auto request = std::make_shared<RequestModel>();
                request->itemLocalID = key;
                if (auto* navigation = self->navigationController())
                    navigation->pushViewController(ApplyingDetailViewController::initWithItemModel(request), true);
            },
            view());
    } else if (record->_type == "USER") {
        auto detail = ReportParticulars::initWithNibName("ReportParticulars");
        detail->setReportModel(record);
        if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
    }
}

// --- RecordDetailView -------------------------------------------------------------

RecordDetailView::RecordDetailView(View& parent, double spacing) : spacing_(spacing) {
    const Rect bounds = parent.bounds();
    scrollView = std::make_shared<ScrollView>(bounds);
    scrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    scrollView->setPagingEnabled(true);
    parent.addSubview(scrollView);
    contentView = std::make_shared<View>(Rect{0, 0, 320, bounds.size.height});
    scrollView->addSubview(contentView);
    // Adds a grey heading and, beside it, an empty value label on the same line, and returns the
    // value label for fill to write into.
    auto heading = [&](double y, const std::string& title) {
        auto label = std::make_shared<Label>(Rect{14, y, 75, 21});
        label->setText(title);
        label->setFont(Font::system(15));
        label->setTextColor(Color::gray());
        contentView->addSubview(label);
        auto value = std::make_shared<Label>(Rect{90, y, 220, 21});
        value->setFont(Font::system(15));
        value->setTextColor(Color::darkGray());
        contentView->addSubview(value);
        return value;
    };
    userLabel = heading(14, "对象:");
    typeLabel = heading(44, "类型:");
    stateLabel = heading(74, "状态:");
    // The y of 74 is that of the state line, 36 points above. The heading ends at 131, just over
    // the reason box that fill places at 134.
    auto reasonTitle = std::make_shared<Label>(Rect{14, 74 + 36, 75, 21});
    reasonTitle->setText("理由:");
    reasonTitle->setFont(Font::system(15));
    reasonTitle->setTextColor(Color::gray());
    contentView->addSubview(reasonTitle);
    // The boxes are white and are added before the texts that stand in them; in the other order
    // they would cover those texts.
    reasonView = std::make_shared<View>(Rect{});
    reasonView->setBackgroundColor(Color::white());
    contentView->addSubview(reasonView);
    reason = std::make_shared<MarkupLabel>(Rect{});
    contentView->addSubview(reason);
    resultView = std::make_shared<View>(Rect{});
    resultView->setBackgroundColor(Color::white());
    contentView->addSubview(resultView);
    // The heading stands inside the top of its box.
    resultLabel = std::make_shared<Label>(Rect{});
    resultLabel->setText("处理结果:");
    resultLabel->setFont(Font::system(15));
    resultLabel->setTextColor(Color::gray());
    contentView->addSubview(resultLabel);
    result = std::make_shared<MarkupLabel>(Rect{});
    contentView->addSubview(result);
    for (auto* box : {reasonView.get(), resultView.get()}) {
        box->layer()->setBorderWidth(1);
        box->layer()->setBorderColor(Color::gray().withAlpha(0.8));
    }
}

// Places everything below the state line from the measured text heights. It reads the state
// label's frame, which it never moves, so a second call with other texts lays out afresh. With
// stateTop 74, spacing 0 and a reason 20 points high, the reason text starts at 160, its box spans
// 134 to 190, the result box starts at 215, its heading at 220 and its text at 241. A spacing of 2
// moves those last three to 217, 222 and 243.
void RecordDetailView::fill(const Content& content) {
    userLabel->setText("  " + content.user);
    typeLabel->setText(content.kind.empty() ? "" : "  " + content.kind);
    if (content.state) stateLabel->setText("  " + *content.state);
    if (content.showsResult) {
        // The casts give the braced list one element type, which the loop needs. Hidden result
        // views are still placed below and still count in the scroll height.
        for (View* v : {static_cast<View*>(result.get()), resultView.get(), static_cast<View*>(resultLabel.get())})
            v->setHidden(!*content.showsResult);
    }
    // Escapes before wrapping, so the markup added here is parsed while signs in the member's or
    // service's text are shown as written.
    const auto underlined = [](const std::string& text) {
        return "<font size=17><u color=black>  " + MarkupLabel::escape(text) + "</u></font>";
    };
    const double stateTop = stateLabel->frame().origin.y;
    // The label gets its width and text before it is measured; the height of 0 is a placeholder
    // that is replaced as soon as the measured height is known. The result below goes through the
    // same steps.
    reason->setFrame(Rect{16, stateTop + 86, 293, 0});
    reason->setText(underlined(content.reason));
    const double h = reason->optimumSize().height;
    reason->setFrame(Rect{16, stateTop + 86, 293, h + 5});
    reasonView->setFrame(Rect{9, stateTop + 60, 303, h + 36});
    const double reasonTop = reason->frame().origin.y;
    resultLabel->setFrame(Rect{14, reasonTop + h + 40 + spacing_, 75, 21});
    result->setFrame(Rect{16, reasonTop + h + 61 + spacing_, 293, 0});
    result->setText(underlined(content.result));
    const double r = result->optimumSize().height;
    result->setFrame(Rect{16, reasonTop + h + 61 + spacing_, 293, r + 5});
    resultView->setFrame(Rect{9, reasonTop + h + 35 + spacing_, 303, r + 36});
    const double resultTop = result->frame().origin.y;
    // The scrollable height ends 51 points below the result text: with the text at 241 and 20
    // points high, that is 312. The content view reaches a further 49 points down.
    scrollView->setContentSize(Size{scrollView->frame().size.width, resultTop + r + 51});
    contentView->setFrame(Rect{0, 0, 320, resultTop + r + 100});
}

// --- ReportParticulars ------------------------------------------------------------

void ReportParticulars::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("举报详情");
    view()->setBackgroundColor(kPageColour);
    detail = std::make_unique<RecordDetailView>(*view(), 0);
    if (!reportModel) return;
    RecordDetailView::Content content;
    content.user = reportModel->b_userName;
    content.kind = reportModel->informType;
    const std::string state = ReportModel::stateText(reportModel->state);
    // A known state sets both optionals, an unknown one neither. State "1" gives "待处理" with the
    // result hidden; "3" and "4", the closed cases, show the reply.
    if (!state.empty()) {
        content.state = state;
        content.showsResult = reportModel->state == "3" || reportModel->state == "4";
    }
    content.reason = reportModel->informReason;
    content.result = reportModel->reply;
    detail->fill(content);
}

}  // namespace kv
