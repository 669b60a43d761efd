// What the live share details (the share screen and its sale twin) decide
// from a loaded share, apart from drawing it: the text and enabled flag of
// the state entry, the stamp and the parts the state hides, the entries of
// the action list and the size a photo takes in the header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace kv {

class DonationModel;
class Record;

namespace share_detail {

// The state entry of the action list.
struct ActivityStatus {
    std::string text;
    bool enabled = false;
};
ActivityStatus activityStatus(const DonationModel& share, bool viewerOwns, bool auction);

// The stamp over the content, and what the state leaves visible.
struct StateLook {
    std::string stamp;  // empty: no stamp
    bool applicantsShown = false;
    bool factsFull = true;  // false: the praise button alone
};
StateLook stateLook(const DonationModel& share, bool viewerOwns, bool auction);
// The sale twin's stamp, by state and the viewer's application only.
std::string saleStamp(const DonationModel& share);

// The entries of the action list, by what they do (not by row): the base's
// action numbers.
enum class Action { Favourite = 0, Forward = 1, Report = 2, Apply = 3 };
struct Entry {
    Action action;
    std::string title;
};
// `auctionEnded`: the countdown text is empty.
std::vector<Entry> popoverEntries(const DonationModel& share, bool viewerOwns, bool auction, bool auctionEnded,
                                  bool anyPlatform);

// The sale twin's list: forward only for a closed share, else forward (with
// a social app) and the apply entry.
std::vector<Entry> saleEntries(const DonationModel& share, bool viewerOwns, bool anyPlatform);

// --- The classic share details ---------------------------------------------------

// The main button's text and flag.
struct ButtonLook {
    std::string text;
    bool enabled = false;
    bool operator==(const ButtonLook&) const = default;
};
// The owner's button: cancel in state 1, confirm the order in 6, complete the
// details in 8, else the state's text, disabled.
ButtonLook ownerButton(const DonationModel& share);
// Whether the member's application is on record: among the applicants of the
// page loaded (by user id), or the detail's `appState` says applied (1) or
// chosen (2).
bool hasApplied(const DonationModel& share, const std::string& memberId);
// A visitor's button. `multiPiece`: "资料待完善" only for `appState` 4, and the
// state rule after it too.
ButtonLook visitorButton(const DonationModel& share, const std::string& memberId, bool multiPiece);

// What the apply rules make of a visitor's tap.
enum class ApplyStep { CreditTooLow, DailyLimit, BeanCost, Card };
struct ApplyLimits {
    long lowRPCannotLE = 0, lowRP = 0, limitApplyTimes = 0, maxApplyOneDay = 0;
};
// A credit equal to `lowRP` meets neither daily rule.
ApplyStep applyStep(long credit, long today, const ApplyLimits& limits);

// The flower control of the comment bar.
struct FlowerLook {
    std::string image;
    bool red = false;
    bool enabled = false;
    bool shown = false;
    std::string label = "送花";
    bool operator==(const FlowerLook&) const = default;
};
// The last matching rule wins: may send; may not; already sent.
// `mayOffer` false (the multi-piece screen after its own flower) never offers it.
FlowerLook flowerLook(bool canSend, bool alreadySent, bool mayOffer = true);

// A photo's size in the header: 300 wide for photos of 300 pixels and more,
// half the pixels below, the local picture at most 300 wide without sizes;
// nothing without either.
std::optional<Size> photoSize(const Record& photo);

}  // namespace share_detail
}  // namespace kv
