/*
 * Turns a loaded share into plain values that a screen can draw: button texts with their enabled
 * flags, stamps, action lists, photo sizes and the next step of an application. The functions keep
 * no state and change nothing; each one tests its cases in order and the first match decides, so
 * the order of the tests is part of the rule. The first half compares states as text, while the
 * classic half below reads them as numbers.
 */
#include "ItemDetail/ShareDetailRules.h"

#include "Foundation/SizeImageModel.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"

namespace kv::share_detail {

namespace {

const std::string& field(const std::optional<std::string>& text) { return items::orEmpty(text); }

bool isGoods(const DonationModel& share) { return field(share.shareType) == "GOODS"; }

// Gives -1 for text that is no number, so that photoSize's test for sizes above 0 turns it down
// together with empty text. std::stod stops at the first character it cannot use: "640px" reads as
// 640.
double number(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used ? value : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace

ActivityStatus activityStatus(const DonationModel& share, bool viewerOwns, bool auction) {
    if (viewerOwns) {
        // An owner is answered from `state` alone; `appState` and the places left matter to
        // visitors only.
        const std::string& state = field(share.state);
        if (state == "6") return {"确认下单", !auction};
        if (state == "1") return auction ? ActivityStatus{"竞拍中", false} : ActivityStatus{"取消分享", true};
        return {share.stateText(), false};
    }
    const std::string& applied = field(share.appState);
    if (applied == "1") return {auction ? "已经竞拍" : "已经申请", false};
    if (applied == "2") return {auction ? "竞拍成功" : "申请成功", false};
    if (applied == "3") return {auction ? "竞拍失败" : "申请失败", false};
    if (applied == "0") {
        // Room needs both a free place and a piece not yet given. With applyNum "4", maxAppCount
        // "5", appSuccessNum "1" and donationCount "1" a place is free, yet the one piece is gone,
        // so the text is "超过人数上限". The last two are compared as text, so two absent counts are
        // equal and leave no room.
        const bool room = items::readInteger(Value(field(share.applyNum))) <
                              items::readInteger(Value(field(share.maxAppCount))) &&
                          field(share.appSuccessNum) != field(share.donationCount);
        if (room) return {auction ? "参与竞拍" : "立即申请", true};
        return {"超过人数上限", false};
    }
    return {"状态未知", false};
}

StateLook stateLook(const DonationModel& share, bool viewerOwns, bool auction) {
    const std::string& state = field(share.state);
    if (state == "2") return {"Finish_Donation_share", true, true};
    // An owner in state 9 is left out here and falls through to the goods rules below; in state 10
    // the owner gets the stamp like a visitor.
    if (auction && isGoods(share) && (state == "9" || state == "10") && !(viewerOwns && state == "9"))
        return {"Finish_Donation_share", true, true};
    if (isGoods(share)) {
        // The viewer's own application is tested before state 3, so an applicant of a share in
        // state 3 still sees the applicants and this stamp.
        if (field(share.appState) == "1") return {"FinishSupplyViewBK", true, true};
        if (state == "3") return {"Cancle_Donation_share", false, true};
        return {"", true, true};
    }
    if (field(share.shareType) == "STORY") return {"", false, false};
    return {"", false, true};
}

std::string saleStamp(const DonationModel& share) {
    const std::string& state = field(share.state);
    if (state == "2") return "Finish_Donation_share";
    if (field(share.appState) == "1") return "FinishSupplyViewBK";
    if (state == "3") return "Cancle_Donation_share";
    return "";
}

std::vector<Entry> popoverEntries(const DonationModel& share, bool viewerOwns, bool auction, bool auctionEnded,
                                  bool anyPlatform) {
    std::vector<Entry> entries{{Action::Favourite, share.isFocused ? "取消收藏" : "收藏"}};
    if (anyPlatform) entries.push_back({Action::Forward, "转发"});
    entries.push_back({Action::Report, "举报"});
    const std::string& state = field(share.state);
    // A closed share gets no apply entry. Only the text of activityStatus is used further down;
    // its enabled flag does not reach the entry.
    const bool closed = !isGoods(share) || state == "2" || field(share.appState) == "1" || state == "3" || state == "4";
    if (closed || (auction && viewerOwns) || (auction && auctionEnded)) return entries;
    entries.push_back({Action::Apply, activityStatus(share, viewerOwns, auction).text});
    return entries;
}

std::vector<Entry> saleEntries(const DonationModel& share, bool viewerOwns, bool anyPlatform) {
    const std::string& state = field(share.state);
    // The closed list holds the forward entry whatever `anyPlatform` says.
    if (state == "2" || field(share.appState) == "1" || state == "3" || state == "4") return {{Action::Forward, "转发"}};
    std::vector<Entry> entries;
    if (anyPlatform) entries.push_back({Action::Forward, "转发"});
    entries.push_back({Action::Apply, activityStatus(share, viewerOwns, false).text});
    return entries;
}

std::optional<Size> photoSize(const Record& photo) {
    const auto* sized = dynamic_cast<const SizeImageModel*>(&photo);
    if (!sized) return std::nullopt;
    const double w = number(sized->imageWidth);
    const double h = number(sized->imageHeight);
    if (w > 0 && h > 0) {
        // A photo of 600 x 400 becomes 300 x 200, one of 200 x 100 becomes 100 x 50. The rule
        // jumps at its border: 299 wide gives 149.5, 300 wide gives 300.
        if (w >= 300) return Size{300, 300 * h / w};
        return Size{w / 2, h / 2};
    }
    if (auto thumbnail = Tool::thumbnailImageMaxWideSize(sized->localImage, 300)) return thumbnail->size();
    return std::nullopt;
}

// --- The classic share details ---------------------------------------------------

namespace {

long integerOf(const std::optional<std::string>& text) { return items::readInteger(Value(text.value_or(""))); }

}  // namespace

ButtonLook ownerButton(const DonationModel& share) {
    switch (share.stateCode()) {
        case 1: return {"取消分享", true};
        case 6: return {"确认下单", true};
        case 8: return {"资料待完善", true};
        default: return {share.stateText(), false};
    }
}

bool hasApplied(const DonationModel& share, const std::string& memberId) {
    const long appState = integerOf(share.appState);
    if (appState == 1 || appState == 2) return true;
    // An applicant without a user id reads as "" below, so an empty member id would match that
    // applicant.
    if (memberId.empty()) return false;
    for (const auto& request : share.requests) {
        if (request && request->itemOwner &&
            static_cast<const BasicUserModel&>(*request->itemOwner).userId().value_or("") == memberId)
            return true;
    }
    return false;
}

ButtonLook visitorButton(const DonationModel& share, const std::string& memberId, bool multiPiece) {
    const long appState = integerOf(share.appState);
    const bool placesLeft = integerOf(share.maxAppCount) > integerOf(share.req_counts);
    ButtonLook look;
    // Tested first, so an applicant sees "已经申请" even when no place is left.
    if (hasApplied(share, memberId)) {
        look = {"已经申请", false};
    } else if (placesLeft && (multiPiece ? appState == 4 : appState != 0)) {
        look = {"资料待完善", true};
        // The single-piece button leaves before the state rule and stays enabled in each state.
        if (!multiPiece) return look;
    } else if (placesLeft) {
        look = {"立即申请", true};
    } else {
        look = {"超过人数上限", false};
    }
    const int state = static_cast<int>(share.stateCode());
    // Only state 1 keeps the button as chosen. In state 3 with places left it still reads "立即申请"
    // but is disabled; state 2 changes the text as well.
    if (state == 1) return look;
    look.enabled = false;
    if (state == 2) look.text = "已经结束";
    return look;
}

ApplyStep applyStep(long credit, long today, const ApplyLimits& limits) {
    // With lowRPCannotLE 10, lowRP 50, limitApplyTimes 1 and maxApplyOneDay 3: credit 5 is too
    // low, credit 30 after one application meets the daily limit, credit 80 after three costs
    // beans, and credit 50 goes on to the card.
    if (credit < limits.lowRPCannotLE) return ApplyStep::CreditTooLow;
    if (today >= limits.limitApplyTimes && credit < limits.lowRP) return ApplyStep::DailyLimit;
    if (today >= limits.maxApplyOneDay && credit > limits.lowRP) return ApplyStep::BeanCost;
    return ApplyStep::Card;
}

FlowerLook flowerLook(bool canSend, bool alreadySent, bool mayOffer) {
    FlowerLook look;
    if (canSend && mayOffer && !alreadySent) {
        look.image = "flower_flower.png";
        look.red = true;
        look.enabled = true;
        look.shown = true;
        return look;
    }
    // `enabled` and `shown` stay false here, so a caller that wants the grey flower visible has to
    // set `shown` itself.
    look.image = "flower_gray@2x.png";
    if (alreadySent) look.label = "已送";
    return look;
}

}  // namespace kv::share_detail
