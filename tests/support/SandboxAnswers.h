// How the sandbox's fixture files answer a request: the file chosen by the
// request's fields, and the variables filled into its text. See
// tests/support/sandbox-data/README.md.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Value.h"

namespace kv::test {

struct RecordedRequest;

// The conditions a fixture's file name puts on the request's fields:
// "list@sPage=2@type=1.json" gives {sPage: 2, type: 1} for the base "list".
// Nothing when the name is not the base's (or its conditions are out of
// alphabetical order, or a field repeats); `why` then says what is wrong with
// a name that has the base's form.
std::optional<std::vector<std::pair<std::string, std::string>>> fixtureConditions(std::string_view fileName,
                                                                               std::string_view base,
                                                                               std::string* why = nullptr);

// The file that answers a request to `tablePath` ("api/user/login"), or
// nothing: among <dataDir>/<tablePath>.json and its field variants, the one
// whose conditions all hold and that has the most of them. A condition's
// value "*" holds for any value the field has but an empty one.
std::optional<std::string> chooseFixture(const std::string& dataDir, const std::string& tablePath,
                                         const RecordedRequest& request);

// The fields that name a member, a thing and a page of a list (with its first page's number).
const std::vector<std::string_view>& memberFields();
const std::vector<std::string_view>& thingFields();
const std::vector<std::pair<std::string_view, long long>>& pageFields();

// Why `chosenFile` answers with its lists emptied, as "otherUserId=10031", or
// nothing when it answers as it is. A file never answers for another than it
// tells of: a request for a later page than any file holds (a page number past
// the last keyed one, a non-empty "minTm" where no file is keyed to it), or one
// naming a member other than the asker (his header "userId") or a thing, by a
// field some file of this answer is keyed to while the chosen one is not, gets
// none.
std::optional<std::string> unansweredName(const std::string& dataDir, const std::string& tablePath,
                                          const RecordedRequest& request, const std::string& chosenFile);

// The answer of JSON `text` when it has none for what `why` names
// ("otherUserId=10031", "key=30418", "sPage=3"): every list in it emptied. For
// a member or a thing, what counts the lists ("fansNum", "commentCount") says
// none too (a later page keeps its totals); for a member, everyone it still
// shows (a header) is that member, as <dataDir>/roster.json tells him: id,
// name, account, avatar, declaration, star figure, credit and level. Text that
// is not JSON stays as it is.
std::string noneAnswer(std::string_view text, const std::string& dataDir, std::string_view why);

// The answer of JSON `text` to a request that names the rows it wants by a
// comma-joined list of their ids ("systemMsgId" "9001,9004"): only the rows
// of its lists that carry one of those ids, in the file's order. A request
// naming none gets the whole answer; text that is not JSON stays as it is.
std::string askedRowsOnly(std::string_view text, const RecordedRequest& request);

// The text with ${NAME} replaced from `variables`, ${NOW}, ${NOW+N} and
// ${NOW-N} by seconds since 1970 at `now`, and ${DATE:NOW...} by the same
// moment as the service's time text "yyyyMMddHHmmssSSS" in local time.
// Anything else in ${...} stays as it is.
std::string fillFixture(std::string_view text, const std::map<std::string, std::string>& variables,
                        long long now);

// What the members changed during a run, each for himself, so that the next
// read answers the new state as a service would: a member's profile and
// avatar, whom he follows, what he praised (with him among the praisers) and
// collected, the shares and calendar activities he applied for, his comments
// and replies, his letters, the notices he cleared, his address book, and the
// shares and posts he published, cancelled, moved to the top or deleted. The
// member of a write is the asker (the "userId" header the app sends with every
// request). Each write is noted as it arrives (`remember`); every fixture
// answer then passes through `recall`, which writes into it what the members
// did, as the asker of that read sees it. Any thread.
class SandboxMemory {
  public:
    explicit SandboxMemory(std::string dataDir);
    // The request paths ("api/praise/add") whose successful writes are remembered
    // (a coupon is deleted at its group's own address too, "coupons/kv/delete").
    static const std::vector<std::string>& rememberedWrites();
    // Notes the write a request to `tablePath` ("api/praise/add") makes, if its `answer` took it.
    void remember(const std::string& tablePath, const RecordedRequest& request, const std::string& answer);
    // `text` (a JSON answer to a request to `tablePath`) as it reads after the writes noted so far.
    std::string recall(const std::string& tablePath, const RecordedRequest& request, std::string text) const;

  private:
    struct Profile {
        std::optional<std::string> name, declaration, avatar, phone;
    };
    struct Comment {
        std::string type, key, by, content, id;
        long long at = 0;
    };
    struct Letter {
        std::string by, subjectId, toUser, content, id;
        long long at = 0;
    };
    // A member's address book as he changed it: entries added (as the book lists
    // them), edited (id -> the entry's new fields), deleted, and the default.
    struct Book {
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> added;
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> edited;
        std::set<std::string> deleted;
        std::optional<std::string> defaultId;
    };
    // A share he published: his lists of shares under review show it.
    struct Made {
        std::string id, title, story, picture, state;
        long long at = 0;
    };
    struct Member {
        Profile profile;
        std::map<std::string, bool> followed;                            // member id -> followed now
        std::map<std::pair<std::string, std::string>, bool> praised;     // (type, key) -> praised now
        std::map<std::pair<std::string, std::string>, long> collected;  // (type, key) -> when collected, in order of his taps; 0 taken back
        std::set<std::string> appliedShares, appliedActivities;
        std::set<std::string> clearedNotices;  // "" for all, or the "isRelated" of a cleared list
        std::set<std::string> readThreads, deletedThreads, deletedLetters;  // by "subjectId", "msgId"
        std::set<std::string> signedChannels;  // by "channelId"
        std::map<std::string, std::pair<bool, long long>> blocked;  // member id -> (on his black list now, since)
        std::set<std::string> acceptedFriends;  // members whose friend request he accepted, by id
        Book book;
        std::vector<Made> made;                            // in the order he published them
        std::set<std::string> deletedShares, deletedApplications, deletedPosts;  // by id
        std::map<std::string, std::string> states;         // thing id -> its state since he changed it
        std::map<std::string, long> topped;                // thing id -> when, in order of his taps
        // His beans as his rewards moved them, and the price of his last draw
        // (the draw's answer already tells one draw's price).
        long beans = 0, drawPrice = 0;
        std::vector<Value> exchanged, prizes;              // rows of his lists, the newest last
        std::map<std::string, long> ordered;               // goods id -> how many he took
        std::set<std::string> deletedPrizes, claimedPrizes;  // by id
        std::map<std::string, Value> bids;                 // share id -> his bid, as its bidders list it
        std::set<std::string> helpedWishes;                // by id
        std::set<std::string> evaluated;                   // deals by "applyId"
        std::set<std::string> flowered;                    // shares he gave a flower for, by id
        std::vector<Value> appeals, reports;               // rows of his lists, the newest last
        std::map<std::string, std::string> deletedCoupons; // coupon id -> its group's address ("coupons/kv")
        // Beans his bids and helps hold until they end: "SHA:3105" or "WISH:5006" -> how many.
        std::map<std::string, long> frozen;
        // The hand-over steps he took: the applicant he picked for each of his
        // shares (share id -> application id), the hand-overs he confirmed
        // (id as sent -> (its kind, the waybill)), the deals he reminded to
        // ship and the shares he gave to requests (request id -> share ids).
        std::map<std::string, std::string> picked;
        std::map<std::string, std::pair<std::string, std::string>> handedOver;
        std::set<std::string> reminded;
        std::vector<std::pair<std::string, std::string>> given;  // (request id, share id), in order
    };
    std::string dataDir_;
    mutable std::mutex mutex_;
    std::map<std::string, Member> members_;  // by member id
    std::vector<Comment> comments_;          // in the order they were posted
    std::vector<Letter> letters_;
    std::set<std::string> deletedComments_;  // by comment id
    std::vector<std::pair<std::string, Value>> evaluations_;  // (the member evaluated, the row his list gains)
    struct Gift {
        std::string campaign, by, title, story, whoPays, id;
        long long at = 0;
    };
    std::vector<Gift> gifts_;  // to campaigns, in the order they were given
    long serial_ = 0;                        // for the ids of what the members made
};

}  // namespace kv::test
