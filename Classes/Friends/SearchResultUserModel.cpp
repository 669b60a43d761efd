/*
 * Runs the member search and shows its hits, and builds the row for incoming friend requests. A
 * search checks the login, posts the request and hands its block either an error or the records
 * parsed from the answer; a result row then takes one such record through setUserModel. The
 * request row keeps no callback of its own: a tap on a button or the avatar climbs the view chain
 * to the cell, which passes itself to its handler. Subviews are made on first use, and the
 * constructors trigger that by adding them.
 */
#include "Friends/SearchResultUserModel.h"

#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/UIViewDraw.h"
#include "Friends/MyFriendsRecord.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
}

// --- The record and the search ------------------------------------------------------------------------

std::shared_ptr<SearchResultUserModel> SearchResultUserModel::allocWithNetDict(const Value& entry) {
    auto r = std::make_shared<SearchResultUserModel>();
    r->setUserName(textField(entry["username"]));
    r->setUserId(textField(entry["userid"]));
    r->true_name = textField(entry["true_name"]);
    r->phone = textField(entry["phone"]);
    r->email = textField(entry["email"]);
    r->userImage = textField(entry["usr_img"]);
    r->rank = textField(entry["rank"]);
    r->signature = textField(entry["declaration"]);
    // Whether the person is already a friend is the service's word; the MyFriends table is not
    // asked.
    r->isFriend = entry["isFriend"].boolValue();
    return r;
}

SearchResultUserModel::List SearchResultUserModel::fetchModelArrayWithNetData(const Value& answer) const {
    List list;
    const Value& res = answer["res"];
    // A "res" that is not an array gives an empty list, so the caller sees the same as for a
    // search without hits.
    if (res.isArray())
        for (const Value& entry : res.asArray()) list.push_back(allocWithNetDict(entry));
    return list;
}

// `pageCount` is the number of the page wanted, sent as sPage, not a count of pages; the caller
// advances it.
void SearchResultUserModel::searchUsersWithKeyWord(const std::string& keyword, int pageSize, int pageCount,
                                                   std::function<void(const Result&)> block) {
    auto me = UserModel::sharedUser();
    const std::string userId = me->userId().value_or("");
    const std::string ticket = me->ticket().value_or("");
    // The block runs here before the call returns, whereas a sent search answers later; callers
    // must cope with both.
    if (userId.empty() || ticket.empty()) {
        if (block) block(friendsNotLoggedInError());
        return;
    }
    Value parameters = Value::dictionary({{"search", kv::format("%@", keyword)},
                                          {"sPage", pageCount},
                                          {"pageSize", pageSize},
                                          {"userId", userId},
                                          {"ticket", ticket}});
    // The answer is parsed through this copy instead of `this`, so the object that started the
    // search may be gone by then.
    SearchResultUserModel reader;
    NetController::sharedNetController()->postType(
        34, parameters,
        [block = std::move(block), reader](const std::shared_ptr<NetConnection>& operation,
                                           const MappedValue& answer) {
            if (!block) return;
            if (auto error = operation->error()) {
                block(*error);
                return;
            }
            block(reader.fetchModelArrayWithNetData(answer.value()));
        });
}

// --- The search row ------------------------------------------------------------------------------------

FriendSearchResultCell::FriendSearchResultCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const Rect initial = frame();
    contentView()->addSubview(buddyAvatar());
    contentView()->addSubview(buddyName());
    contentView()->addSubview(buddySignature());
    // The dots sit on the bottom of their 9-point band, just above the row line. A label
    // draws only inside its frame, and a line of this font is taller than the band, so the
    // frame is one line high with its baseline a point above the band's bottom.
    const Font dotFont = Font::named(kFontName, 18);
    // The band starts 17 points below the initial frame and is 9 high. For a frame ending at 44 it
    // ends at 70, and the label's top is set so that top plus ascender, the baseline, falls on 69.
    const double bandBottom = initial.maxY() + 17 + 9;
    auto dots = std::make_shared<Label>(
        Rect{1, bandBottom - 1 - dotFont.ascender(), initial.size.width, dotFont.lineHeight()});
    dots->setFont(dotFont);
    dots->setBackgroundColor(Color::clear());
    dots->setAlpha(0.3);
    dots->setText(std::string(67, '.'));
    // A line of dots, not a sentence: where they run out of room they stop, with no "…".
    dots->setLineBreakMode(LineBreakMode::Clip);
    contentView()->addSubview(dots);
}

const std::shared_ptr<ImageView>& FriendSearchResultCell::buddyAvatar() {
    if (!avatar_) {
        avatar_ = std::make_shared<ImageView>(Rect{7, 12, 45, 45});
        // Half of the 45-point side, which makes the avatar a circle; clipping is needed for the
        // picture to follow it.
        avatar_->layer()->setCornerRadius(22.5);
        avatar_->layer()->setBorderWidth(2.0);
        avatar_->layer()->setBorderColor(Color::white());
        avatar_->setClipsToBounds(true);
    }
    return avatar_;
}

const std::shared_ptr<Label>& FriendSearchResultCell::buddyName() {
    if (!name_)
        name_ = UIViewDraw::labelWithFrame({62, 12, 280, 25}, "", Color::black(), Color::clear(), Font::named(kFontName, 15));
    return name_;
}

const std::shared_ptr<Label>& FriendSearchResultCell::buddySignature() {
    if (!signature_) {
        signature_ = UIViewDraw::labelWithFrame({62, 32, 240, 40}, "个性签名", Color::lightGray(), Color::clear(),
                                    Font::named(kFontName, 15));
        // Zero sets no limit on the number of lines, so the text wraps within the 40-point height.
        signature_->setNumberOfLines(0);
    }
    return signature_;
}

void FriendSearchResultCell::setUserModel(std::shared_ptr<SearchResultUserModel> record) {
    // Compares the pointer, not the contents: a record changed in place and set again is not
    // redrawn. Setting null after a record clears both texts and goes back to the default avatar,
    // so a reused row shows nothing of the earlier person.
    if (record == userModel_) return;
    userModel_ = std::move(record);
    setImageWithURL(buddyAvatar(), userModel_ ? userModel_->userImage.value_or("") : "",
                    Image::named("default_avatar"));
    buddyName()->setText(userModel_ ? userModel_->true_name.value_or("") : "");
    buddySignature()->setText(userModel_ ? userModel_->signature.value_or("") : "");
}

void FriendSearchResultCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The name and the signature end at the row's edge, a long one in "…".
    const double width = contentView()->bounds().width();
    for (const auto& label : {buddyName(), buddySignature()}) {
        Rect f = label->frame();
        // In a row 320 wide the name may take 320 - 10 - 62 = 248 of its 280 points, while the
        // signature keeps its 240. The outer max gives 0 instead of a negative width in a very
        // narrow row.
        f.size.width = std::max(0.0, std::min(f.width(), width - 10 - f.minX()));
        label->setFrame(f);
    }
}

// --- The request row -----------------------------------------------------------------------------------

namespace {
std::shared_ptr<Button> requestButton(const Rect& frame, const std::string& title) {
    auto b = std::make_shared<Button>(frame);
    b->setTitle(title);
    b->setTitleColor(Color::gray());
    b->titleLabel()->setFont(Font::system(13));
    b->setBackgroundImage(Image::named("add_up_bg.png"), ControlState::Normal);
    b->setBackgroundImage(Image::named("add_down_bg.png"), ControlState::Highlighted);
    return b;
}
}  // namespace

VerifyFriendRequestsCell::VerifyFriendRequestsCell(TableViewCellStyle style, std::string reuseIdentifier)
    : FriendListTableCell(style, std::move(reuseIdentifier)) {
    // Going through the getters creates the buttons, which the addTarget calls below need, as they
    // use verify_ and reject_ directly.
    contentView()->addSubview(verifyButton());
    contentView()->addSubview(recjButton());
    // The row is built before anyone holds it, so the reports find the cell
    // through the button's or avatar's own view chain.
    auto report = [](View* from, void (VerifyFriendRequestsHandler::*method)(VerifyFriendRequestsCell&)) {
        for (View* v = from; v; v = v->superview())
            if (auto* cell = dynamic_cast<VerifyFriendRequestsCell*>(v)) {
                // The handler is held weakly: if it is gone the tap does nothing, and if not, the
                // lock keeps it alive during the call. The search stops at the first cell found.
                if (auto parent = cell->parentViewController.lock()) ((*parent).*method)(*cell);
                return;
            }
    };
    // `report` captures nothing, so the button's copy of it does not hold the cell and no
    // ownership cycle arises.
    verify_->addTarget(
        [report](Control& c) { report(&c, &VerifyFriendRequestsHandler::verificationPassedWithCell); },
        ControlEvents::TouchUpInside);
    reject_->addTarget(
        [report](Control& c) { report(&c, &VerifyFriendRequestsHandler::verificationRejectWithCell); },
        ControlEvents::TouchUpInside);
    buddyAvatar->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>([report](GestureRecognizer& g) {
        // Other states of the gesture are passed over, so the user centre opens just for a
        // recognized tap.
        if (g.state() == kGestureRecognized) report(g.view(), &VerifyFriendRequestsHandler::gotoUserCenterWithCell);
    });
    buddyAvatar->addGestureRecognizer(tap);
}

void VerifyFriendRequestsCell::layoutSubviews() {
    FriendListTableCell::layoutSubviews();
    // The signature's two lines end before 忽略, the last in "…" where it is longer.
    Rect f = buddySignature->frame();
    // Relies on the base layout having placed the signature. The button starts at 190, so a
    // signature starting at 60 gets 190 - 6 - 60 = 124 points.
    f.size.width = std::max(0.0, recjButton()->frame().minX() - 6 - f.minX());
    buddySignature->setFrame(f);
}

const std::shared_ptr<Button>& VerifyFriendRequestsCell::verifyButton() {
    if (!verify_) verify_ = requestButton({250, 35, 60, 30}, "验证通过");
    return verify_;
}

const std::shared_ptr<Button>& VerifyFriendRequestsCell::recjButton() {
    // Spans 190 to 240, leaving 10 points before the other button at 250; moving it also moves the
    // signature's right edge in layoutSubviews.
    if (!reject_) reject_ = requestButton({190, 35, 50, 30}, "忽略");
    return reject_;
}

}  // namespace kv
