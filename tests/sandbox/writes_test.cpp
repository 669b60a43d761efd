// Every write the app can send is either remembered by the sandbox, so the
// read after it answers the new state for the member who made it, or the
// sandbox's README says why no member could see the difference. The writes
// are the request table's entries whose operation changes something (every
// entry but the reads named below), so a write added to the table later gets
// its row here without anyone naming it.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ApiServer.h"
#include "../support/SandboxAnswers.h"
#include "foundation/Json.h"
#include "foundation/Plist.h"
#include "foundation/Value.h"

namespace kv::test {
namespace {

// KV_SOURCE_DIR has to reach the compiler as a string literal. With the checkout's root built in,
// the tests find their data whatever directory they are started from.
const std::string kSource = KV_SOURCE_DIR;
// Built from kSource, so it must stay below it: constants of one file are initialised in the order
// they are written. The README, the roster, the filed answers and the server's own data directory
// all hang off this path.
const std::string kData = kSource + "/tests/support/sandbox-data";

// The last word of the request paths that only read: lists, details, pages,
// counts and look-ups. Every other entry of the table changes something.
const std::set<std::string>& readWords() {
    // Matched against the text after a path's last slash, case included, so one word covers every
    // path that ends in it. A new read whose last word is missing here counts as a write, and the
    // inventory test fails until the word is added. The reverse is quiet: a write whose last word
    // stands here is left out of every check built on tableWrites().
    static const std::set<std::string> words = {
        "activityCount", "applicants", "applications", "arguments", "bask", "best", "bids", "calendarDetail",
        "carbon", "categories", "check", "circlePost", "collectedShares", "comments", "credit", "data", "deal",
        "delivery", "detail", "diyShares", "donationDetail", "donors", "fans", "feed", "flowers", "following",
        "geocode", "givers", "goods", "guide", "header", "helped", "info", "introduction", "isFriend", "keyword",
        "list", "masters", "member", "memberShares", "members", "mine", "notices", "offers", "page", "points",
        "posts", "prizes", "public", "recentSuccessCount", "records", "regions", "requests", "serviceTime",
        "shares", "stores", "successful", "tagList", "tagPage", "tags", "team", "templates", "themeApplications",
        "themes", "threads", "token", "waiting", "ways", "wishes"};
    return words;
}

// The request table's writes, in its order.
std::vector<std::string> tableWrites() {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one. The failure is recorded here, and the next check
    // returns the empty list before the table is touched.
    const auto table = readPropertyListFile(kSource + "/Resources/URLConfig.plist");
    EXPECT_TRUE(table.ok());
    std::vector<std::string> writes;
    if (!table.ok() || !table->isArray()) return writes;
    for (const Value& entry : table->asArray()) {
        // An entry without a "url" gives an empty text and is passed over.
        const std::string url = entry["url"].stringValue();
        if (url.empty()) continue;
        // For a path without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is compared. Otherwise "api/share/detail" is looked up as "detail" and dropped, while
        // "api/share/apply" is looked up as "apply" and kept.
        if (!readWords().count(url.substr(url.rfind('/') + 1))) writes.push_back(url);
    }
    return writes;
}

// The writes the README's table "Writes that change nothing a member sees again" names.
std::set<std::string> toldWhyNot() {
    // A README that can't be opened yields no lines and so an empty set. The inventory test then
    // reports each write that counts on the README for its reason.
    std::ifstream in(kData + "/README.md");
    std::set<std::string> told;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // Each "## " heading decides anew whether the rows after it count, so the table ends at
        // the next such heading. The title must match to the letter. A deeper "### " heading does
        // not start with "## " and leaves the state as it is.
        if (line.rfind("## ", 0) == 0) inTable = line == "## Writes that change nothing a member sees again";
        // Only a row whose first cell opens with a backquoted path under api/ is read, which also
        // drops the table's title row and its dashes. The README must keep exactly this spacing,
        // or the row is not seen.
        if (!inTable || line.rfind("| `api/", 0) != 0) continue;
        // Position 3 is the first character after the opening backquote, so this finds the quote
        // that closes the first name. The search for " | " starts there and cuts the line to its
        // first cell, so that backquoted words in the reason column are not taken for writes.
        const std::size_t end = line.find('`', 3);
        // A row may name several writes: "| `api/a`, `api/b` | why |".
        const std::string cell = line.substr(0, line.find(" | ", end));
        // Each round moves from an opening quote over its closing one to the next opening one. In
        // "| `api/a`, `api/b`" the quotes stand at 2, 8, 11 and 17: the first round takes 3 to 7,
        // then searches from 9 and lands on 11, and after the second name nothing is found from 18
        // on.
        for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
            const std::size_t close = cell.find('`', at + 1);
            // Needed for the loop to end. With an opening quote that has no partner, the step
            // above would compute npos + 1, which is 0, and start again at the first quote of the
            // cell, for ever.
            if (close == std::string::npos) break;
            told.insert(cell.substr(at + 1, close - at - 1));
        }
    }
    return told;
}

TEST(WritesInventory, EveryWriteIsRememberedOrTheReadmeSaysWhyNot) {
    const std::vector<std::string> writes = tableWrites();
    // At least 41 writes have to be found before the loops below mean anything; over an empty or
    // badly read table they would pass without checking a single write. ASSERT, because going on
    // would only bury this failure under follow-on ones.
    ASSERT_GT(writes.size(), 40u);
    const auto& remembered = SandboxMemory::rememberedWrites();
    const std::set<std::string> told = toldWhyNot();
    for (const std::string& write : writes) {
        // The two expectations after this together ask for exactly one of the two: neither fails
        // the first, both fails the second. A write that the sandbox starts to remember must
        // therefore leave the README's table in the same change.
        const bool isRemembered = std::find(remembered.begin(), remembered.end(), write) != remembered.end();
        EXPECT_TRUE(isRemembered || told.count(write)) << write << ": neither remembered nor told why not";
        EXPECT_FALSE(isRemembered && told.count(write)) << write << ": remembered, yet the README says it is not";
    }
    // Nothing told or remembered that the table does not send.
    for (const std::string& write : told)
        EXPECT_NE(std::find(writes.begin(), writes.end(), write), writes.end()) << write << " is no write of the table";
    // The other direction: a write renamed in or removed from the request table leaves its old
    // name behind in the sandbox or the README, and the loop over the table's own writes could not
    // notice that.
    for (const std::string& write : remembered)
        EXPECT_NE(std::find(writes.begin(), writes.end(), write), writes.end()) << write << " is no write of the table";
}

// The sandbox over HTTP, as the app asks it: each request with the asker's
// "userId" header.
class Memory : public ::testing::Test {
  protected:
    // gtest runs this before each test, and the tests below call it again by hand whenever they
    // need a sandbox that remembers nothing yet. Assigning the new server destroys the old one
    // before start() is called. The client comes last because it needs the port of the server that
    // has just started.
    void SetUp() override {
        ApiServer::Options options;
        options.dataDir = kData;
        server = std::make_unique<ApiServer>(options);
        ASSERT_TRUE(server->start());
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // Posts one request and hands back the "res" part of the answer. A failed connection or a body
    // that is no JSON gives an empty Value instead of a test failure, so the caller's own
    // expectations have to notice it. The HTTP status is not looked at. `path` comes without a
    // leading slash, as in the request table.
    Value ask(const std::string& path, const std::string& asker,
              const std::vector<std::pair<std::string, std::string>>& fields) {
        // Every request carries the member and his ticket, as the app sends them.
        httplib::MultipartFormDataItems items{{"ticket", "sandbox-ticket-" + asker, "", ""}};
        // The two empty texts are the part's file name and content type. Left empty, they make it
        // a plain form field and not an uploaded file.
        for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
        auto response = client->Post("/" + path, httplib::Headers{{"userId", asker}}, items);
        // httplib's result is false when no answer arrived at all; an answer with an error status
        // is still a result and goes on to be parsed.
        if (!response) return Value();
        auto parsed = parseJSON(response->body);
        return parsed ? (*parsed)["res"] : Value();
    }
    // Declared before the client, and members are destroyed in reverse order, so at the end of a
    // test the client goes first and the server it talks to goes last.
    std::unique_ptr<ApiServer> server;
    std::unique_ptr<httplib::Client> client;
};

using Fields = std::vector<std::pair<std::string, std::string>>;
namespace fs = std::filesystem;

// The first row of a list whose value at `idPath` ("shareInfo.id") is `id`.
const Value* rowWith(const Value& rows, std::string_view idPath, const std::string& id) {
    // The pointer leads into the list that was passed in, so that list must outlive it; don't hand
    // in a temporary and keep the result. Where an id occurs twice, the first row wins, which a
    // check for a duplicate can't rely on.
    for (const Value& row : rows.asArray())
        if (row.valueForKeyPath(idPath).stringValue() == id) return &row;
    return nullptr;
}

// Whether there is a row and it reads each (path, value).
bool readsAll(const Value* row, const Fields& reads) {
    // A missing row is false, and no row is dereferenced before that test. Callers use this as a
    // guard: once readsAll() is true, the pointer may be followed. An empty list of reads is true
    // for any row that exists.
    return row && std::all_of(reads.begin(), reads.end(), [&](const auto& read) {
               return row->valueForKeyPath(read.first).stringValue() == read.second;
           });
}

// Whether the list has the row with `id` and it reads each (path, value).
bool rowReads(const Value& rows, std::string_view idPath, const std::string& id, const Fields& reads) {
    return readsAll(rowWith(rows, idPath, id), reads);
}

bool hasRow(const Value& rows, const std::string& key, const std::string& value) {
    // The key goes through rowWith() and so is read as a path; "id" and "shareInfo.id" both work.
    return rowWith(rows, key, value) != nullptr;
}

// The value at `path` ("shareInfo.id") of each row of a list.
std::vector<std::string> column(const Value& rows, std::string_view path) {
    // One entry for each row, in the list's order, even where a row lacks the path. The size is
    // thus the number of rows, and comparing the whole vector checks order, additions and losses
    // at once. Anything other than an array gives an empty vector, so an answer without the list
    // can be compared too.
    std::vector<std::string> values;
    if (rows.isArray())
        for (const Value& row : rows.asArray()) values.push_back(row.valueForKeyPath(path).stringValue());
    return values;
}

bool holds(const std::vector<std::string>& values, const std::string& value) {
    // False for an empty column, so "!holds" alone would also pass on an answer that lost its
    // whole list. That is why many rows below pair the id that must be gone with a neighbour's id
    // that must still be there.
    return std::find(values.begin(), values.end(), value) != values.end();
}

// One row a write: the member sends it, then reads what shows it next; the
// read must tell it, and (where a read of another member is named) not to
// another member.
struct WriteCase {
    // Printed through SCOPED_TRACE with a failure. The rows share one pair of source lines for
    // their expectations, so this name is what tells them apart.
    std::string name;
    // The path as the request table has it. The coverage check compares it letter by letter with
    // the sandbox's remembered writes; writes listed in `before` do not count there.
    std::string write;
    // What the write sends, without "userId": the loop at the end of the test adds that to every
    // write.
    Fields fields;
    std::string read;
    // Sent just as it stands. Unlike the write's fields it gets no "userId" added, so a read whose
    // answer depends on that field, such as a member's shares, has to name it here.
    Fields readFields;
    // Gets the "res" of the read, which is an empty Value when the request failed. The check
    // should therefore ask for something present and not merely for something absent.
    std::function<bool(const Value& res)> shows;
    // The same read by another member, and what it must tell him.
    std::string otherAsker = {};
    // These take the place of `readFields` for the second read and are not added to them, so a row
    // that names another asker repeats the fields it needs.
    Fields otherFields = {};
    // Left empty, it skips the second read, and `otherAsker` and `otherFields` are then not used.
    // The default values let a row stop after `shows`; a row that needs only `before` has to fill
    // the three places in between with "", {} and {}.
    std::function<bool(const Value& res)> otherSees = {};
    // Writes the member sends before this one (a prize won before it is claimed).
    std::vector<std::pair<std::string, Fields>> before = {};
};

// Rows are filled by position, in the order WriteCase declares its members. Each row starts from a
// new sandbox, so the counts and orders it expects are the filed answers plus that row's own
// writes. Changing a filed answer under the sandbox data can therefore break rows here although
// the code that remembers is unchanged.
TEST_F(Memory, EachRememberedWriteShowsInTheReadAfterIt) {
    const std::vector<WriteCase> cases = {
        {"profile", "api/user/profile", {{"nickname", "小林x"}, {"declaration", "新的签名"}},
         "api/user/page", {{"otherUserId", "10001"}},
         [](const Value& r) { return r["userInfo"]["nickName"].stringValue() == "小林x"; },
         "10002", {{"otherUserId", "10002"}},
         [](const Value& r) { return r["userInfo"]["nickName"].stringValue() == "阿梅"; }},
        {"follow", "api/member/follow", {{"toUserId", "10031"}}, "api/member/following", {{"sPage", "1"}},
         [](const Value& r) { return rowReads(r["fans"], "userInfo.userId", "10031", {{"content", "刚刚加入Kovanto"}}); },
         "10002", {{"sPage", "1"}},
         [](const Value& r) { return !r.valueForKeyPath("fans").isArray() || !hasRow(r["fans"], "content", "刚刚加入Kovanto"); }},
        {"unfollow", "api/member/unfollow", {{"toUserId", "10010"}}, "api/member/following", {{"sPage", "1"}},
         [](const Value& r) { return !rowWith(r["fans"], "userInfo.userId", "10010"); }},
        {"praise with its praiser", "api/praise/add", {{"type", "SNAPSHOT"}, {"key", "9107"}},
         "api/friend/circlePost", {{"id", "9107"}},
         [](const Value& r) {
             // The new praise has to show in three places of one answer: the asker's own flag, the
             // count, and the list of praisers, where he stands first.
             const Value& p = r["relateToSnapshotInfo"]["praises"];
             return p["isPraise"].stringValue() == "true" && p["praiseCount"].stringValue() == "13" &&
                    p["userInfos"][0]["userid"].stringValue() == "10001";
         },
         "10002", {{"id", "9107"}},
         [](const Value& r) {
             // The flag belongs to whoever asks, the list of praisers to everyone. Another member
             // must find the praiser in the list and still read his own flag as "false".
             const Value& p = r["relateToSnapshotInfo"]["praises"];
             return p["isPraise"].stringValue() == "false" && p["userInfos"][0]["userid"].stringValue() == "10001";
         }},
        {"praise on a detail's nameless part", "api/praise/add", {{"type", "SHA"}, {"key", "3102"}},
         "api/share/donationDetail", {{"id", "3102"}},
         [](const Value& r) {
             // This answer spells the flag "1" where the circle post says "true", and calls the
             // count "praiseNum" instead of "praiseCount". The sandbox has to change each answer
             // in that answer's own form.
             return r["donationAction"]["isPraise"].stringValue() == "1" &&
                    r["donationAction"]["praiseNum"].stringValue() == "4";
         }},
        {"praise withdrawn", "api/praise/remove", {{"type", "SNAPSHOT"}, {"key", "9107"}}, "api/friend/circlePost",
         {{"id", "9107"}},
         [](const Value& r) {
             return !hasRow(r["relateToSnapshotInfo"]["praises"]["userInfos"], "userid", "10001");
         }},
        {"collect", "api/item/focus", {{"type", "SHA"}, {"key", "3102"}}, "api/share/donationDetail", {{"id", "3102"}},
         [](const Value& r) { return r["donationAction"]["isRelation"].stringValue() == "1"; },
         "10002", {{"id", "3102"}},
         [](const Value& r) { return r["donationAction"]["isRelation"].stringValue() == "0"; }},
        {"collect withdrawn", "api/item/unfocus", {{"type", "SHA"}, {"key", "3102"}}, "api/share/donationDetail",
         {{"id", "3102"}}, [](const Value& r) { return r["donationAction"]["isRelation"].stringValue() == "0"; }},
        {"application", "api/share/apply", {{"id", "2003"}}, "api/share/detail", {{"id", "2003"}},
         [](const Value& r) { return r["applyState"].stringValue() == "1"; },
         "10002", {{"id", "2003"}}, [](const Value& r) { return r["applyState"].stringValue() == "0"; }},
        {"application on the classic detail", "api/share/apply", {{"id", "2005"}}, "api/share/donationDetail", {{"id", "2005"}},
         [](const Value& r) {
             // The classic detail has names of its own for what the newer one calls "applyState".
             // Both the asker's state and the number of requests must move.
             return r["donationAction"]["appState"].stringValue() == "1" && r["donationAction"]["req_num"].stringValue() == "1";
         },
         "10002", {{"id", "2005"}}, [](const Value& r) { return r["donationAction"]["appState"].stringValue() == "0"; }},
        {"calendar application", "api/activity/calendarApply", {{"activityId", "301"}}, "api/activity/calendarDetail",
         {{"activityId", "301"}},
         [](const Value& r) {
             // "isApplication" reads "false" after he has applied, the opposite of what its name
             // suggests; the places left are counted down in the same answer.
             return r["isApplication"].stringValue() == "false" && r["remainCount"].integerValue() == 13;
         }},
        {"campaign comment", "api/comment/post", {{"type", "COLL"}, {"key", "401"}, {"content", "我也捐两本"}},
         "api/comment/list", {{"type", "COLL"}, {"key", "401"}, {"sPage", "1"}},
         [](const Value& r) {
             // A campaign's comments run oldest first, so the new one is the last row. The write
             // sends only the words; the writer's name has to be filled in from the member who
             // asked. The count goes from 3 to 4 here, and from 3 to 2 in the row that deletes a
             // comment of the same campaign.
             return r["comments"].asArray().back()["content"].stringValue() == "我也捐两本" &&
                    r["comments"].asArray().back()["true_name"].stringValue() == "小林" &&
                    r["commentCount"].integerValue() == 4;
         }},
        {"discovery reply", "api/comment/post",
         {{"type", "INFO"}, {"key", "88"}, {"content", "频道里发分享就行"}, {"isApplied", "1"}}, "api/comment/list",
         {{"type", "INFO"}, {"key", "88"}, {"sPage", "0"}},
         [](const Value& r) { return r["comments"].asArray().back()["content"].stringValue() == "频道里发分享就行"; }},
        {"circle post comment", "api/comment/post", {{"type", "SNAPSHOT"}, {"key", "9107"}, {"content", "吉他还在吗"}},
         "api/friend/circlePost", {{"id", "9107"}},
         [](const Value& r) {
             // The outer "comments" is an object that holds the list and its count side by side,
             // hence the doubled name. Only presence is asked for here; the row after this one
             // checks the position.
             const Value& c = r["relateToSnapshotInfo"]["comments"];
             return hasRow(c["comments"], "content", "吉他还在吗") && c["commentCount"].integerValue() == 4;
         }},
        // A post with one comment: the new one still goes first, where the app put it.
        {"feed post comment", "api/comment/post", {{"type", "SNAPSHOT"}, {"key", "9102"}, {"content", "还有吗"}},
         "api/community/posts", {{"isFilter", "false"}, {"minTm", ""}},
         [](const Value& r) {
             // The post is looked up by its id because its place in the feed is not what is
             // tested. If it is not there at all, the loop falls through to false.
             for (const Value& post : r["snapshots"].asArray())
                 if (post["snapshotInfo"]["id"].stringValue() == "9102") {
                     // Exactly two comments with the new one at index 0: the reverse of a
                     // campaign's list, where new comments go to the end.
                     const Value& c = post["relateToSnapshotInfo"]["comments"]["comments"];
                     return c.asArray().size() == 2 && c[0]["content"].stringValue() == "还有吗";
                 }
             return false;
         }},
        {"letter", "api/message/letter", {{"toUser", "10010"}, {"title", "关于分享"}, {"content", "书还在的"}},
         "api/message/page", {{"subjectId", "5010"}},
         [](const Value& r) {
             // The write names the member it goes to, the read names a thread. The letter must
             // have joined thread 5010, at its end, and carry the asker as its sender.
             return r.asArray().back()["content"].stringValue() == "书还在的" &&
                    r.asArray().back()["senderUserId"].stringValue() == "10001";
         }},
        {"reply", "api/message/reply", {{"subjectId", "5011"}, {"content", "不客气"}}, "api/message/threads", {},
         [](const Value& r) {
             // Two effects in one: the answered thread moves to the head of the list, and its
             // preview line becomes the reply.
             return r[0]["id"].stringValue() == "5011" && r[0]["lastMsg"].stringValue() == "不客气";
         }},
        {"thread read", "api/message/read", {{"subjectId", "5010"}}, "api/message/threads", {},
         [](const Value& r) {
             // Searched by id, so the thread must still be listed with its count at "0". A thread
             // that vanished on being read ends in false.
             for (const Value& t : r.asArray())
                 if (t["id"].stringValue() == "5010") return t["unReadCount"].stringValue() == "0";
             return false;
         }},
        {"thread deleted", "api/message/deleteThread", {{"subjectId", "5012"}}, "api/message/threads", {},
         [](const Value& r) { return !hasRow(r, "id", "5012") && hasRow(r, "id", "5011"); }},
        {"letter deleted", "api/message/deleteLetter", {{"msgId", "7001"}}, "api/message/page", {{"subjectId", "5010"}},
         [](const Value& r) { return !hasRow(r, "msgId", "7001") && hasRow(r, "msgId", "7000"); }},
        {"comment deleted", "api/comment/delete", {{"commentId", "m3"}}, "api/comment/list",
         {{"type", "COLL"}, {"key", "401"}, {"sPage", "1"}},
         [](const Value& r) { return !hasRow(r["comments"], "id", "m3") && r["commentCount"].integerValue() == 2; }},
        {"member blocked", "api/blacklist/add", {{"blackUserId", "10010"}}, "api/blacklist/list", {},
         [](const Value& r) {
             // The write carries only an id. The name beside it has to come from what the sandbox
             // knows of that member, and the new entry goes first.
             return r[0]["blackUser"]["userid"].stringValue() == "10010" &&
                    r[0]["blackUser"]["true_name"].stringValue() == "小周";
         },
         "10002", {}, [](const Value& r) { return !r.isArray() || r.empty() || r[0]["blackUser"]["userid"].stringValue() != "10010"; }},
        {"member unblocked", "api/blacklist/remove", {{"blackUserId", "10064"}}, "api/blacklist/list", {},
         [](const Value& r) { return r.isArray() && r.empty(); }},
        {"channel signed in", "api/channel/signIn", {{"channelId", "11"}}, "api/channel/header",
         {{"channelCode", "GOODSPLATE"}}, [](const Value& r) { return r["hasSigned"].stringValue() == "true"; },
         "10002", {{"channelCode", "GOODSPLATE"}}, [](const Value& r) { return r["hasSigned"].stringValue() == "false"; }},
        {"notices cleared", "api/notice/clear", {}, "api/friend/notices", {},
         [](const Value& r) { return r["replies"].isArray() && r["replies"].empty(); },
         "10002", {}, [](const Value& r) { return r["replies"].isArray() && !r["replies"].empty(); }},
        {"address added", "api/address/add",
         {{"name", "林爸爸"}, {"tel", "13900000009"}, {"provinceId", "33"}, {"provinceName", "浙江"},
          {"cityId", "3301"}, {"cityName", "杭州"}, {"districtId", "330106"}, {"districtName", "西湖区"},
          {"address", "天目山路1号"}},
         "api/address/list", {{"sPage", "1"}},
         [](const Value& r) {
             // Under the default, which stays first.
             return hasRow(r["uaInfos"], "realName", "林爸爸") && r["count"].integerValue() == 5 &&
                    column(r["uaInfos"], "id").front() == "801" && column(r["uaInfos"], "realName")[1] == "林爸爸";
         }},
        {"address made the default", "api/address/default", {{"id", "803"}}, "api/address/list", {{"sPage", "1"}},
         [](const Value& r) {
             // The chosen address moves to the head and gets the flag, and exactly one row may
             // carry it. Without the count, an answer that left the former default flagged as well
             // would pass.
             return r["uaInfos"][0]["id"].stringValue() == "803" && r["uaInfos"][0]["flag"].stringValue() == "1" &&
                    std::count_if(r["uaInfos"].asArray().begin(), r["uaInfos"].asArray().end(),
                                  [](const Value& e) { return e["flag"].stringValue() == "1"; }) == 1;
         }},
        {"address edited", "api/address/edit",
         {{"id", "804"}, {"name", "阿芳姐"}, {"tel", "13800000003"}, {"address", "人民南路二段1号"}},
         "api/address/list", {{"sPage", "1"}},
         [](const Value& r) {
             // The write's "name" comes back as "realName". The old name must be gone as well, or
             // an edit that merely added a second row would pass.
             return hasRow(r["uaInfos"], "realName", "阿芳姐") && !hasRow(r["uaInfos"], "realName", "阿芳");
         }},
        {"address deleted", "api/address/delete", {{"id", "802"}}, "api/address/list", {{"sPage", "1"}},
         [](const Value& r) { return !hasRow(r["uaInfos"], "id", "802"); },
         "10002", {{"sPage", "1"}}, [](const Value& r) { return hasRow(r["uaInfos"], "id", "802"); }},
        {"share deleted", "api/share/delete", {{"type", "SHA"}, {"donationId", "2309"}}, "api/channel/memberShares",
         {{"sPage", "1"}, {"state", "2"}, {"userId", "10001"}},
         [](const Value& r) {
             // 2319 has to stay in the tab, so an emptied list fails. The other member's read of
             // the same tab must lack the share too: a deletion holds for everybody, unlike a
             // praise or collect flag.
             const auto ids = column(r["channelShares"], "shareInfo.id");
             return !holds(ids, "2309") && holds(ids, "2319");
         },
         "10002", {{"sPage", "1"}, {"state", "2"}, {"userId", "10001"}},
         [](const Value& r) { return !holds(column(r["channelShares"], "shareInfo.id"), "2309"); }},
        {"share deleted from the hand-over list", "api/share/delete", {{"type", "SHA"}, {"donationId", "2011"}},
         "api/personal/shares", {{"type", "0"}, {"sPage", "1"}},
         [](const Value& r) {
             // The same kind of deletion read through a different list. The share's id has to be
             // taken out of each list that shows it and not just out of the member's channel tabs.
             const auto ids = column(r["shares"], "shareInfo.id");
             return !holds(ids, "2011") && holds(ids, "2302");
         }},
        {"application deleted", "api/share/delete", {{"type", "APP"}, {"donationId", "2010"}}, "api/apply/list",
         {{"state", "0"}, {"sPage", "1"}},
         [](const Value& r) { return !hasRow(r, "donationId", "2010") && hasRow(r, "donationId", "2006"); }},
        {"post deleted", "api/community/delete", {{"id", "7001"}}, "api/community/posts", {{"minTm", ""}},
         [](const Value& r) {
             // The number in the answer's head has to follow the list; taking the row out alone
             // would leave "snapshotNum" one too high.
             const auto ids = column(r["snapshots"], "snapshotInfo.id");
             return !holds(ids, "7001") && holds(ids, "7002") && r["numbers"]["snapshotNum"].stringValue() == "4";
         },
         "10002", {{"minTm", ""}}, [](const Value& r) { return !holds(column(r["snapshots"], "snapshotInfo.id"), "7001"); }},
        {"share cancelled leaves its tab", "api/item/cancel", {{"type", "SHA"}, {"state", "3"}, {"id", "30418"}},
         "api/channel/memberShares", {{"sPage", "1"}, {"state", "1"}, {"userId", "10001"}},
         [](const Value& r) {
             // This row and the next two send the same cancellation and look at it from three
             // sides: gone from the tab with state 1, first in the tab with state 3, and changed
             // in the share's own detail.
             const auto ids = column(r["channelShares"], "shareInfo.id");
             return !holds(ids, "30418") && holds(ids, "2317");
         }},
        {"share cancelled shows as cancelled", "api/item/cancel", {{"type", "SHA"}, {"state", "3"}, {"id", "30418"}},
         "api/channel/memberShares", {{"sPage", "1"}, {"state", "3"}, {"userId", "10001"}},
         [](const Value& r) {
             // The row has to move whole: its state is rewritten to "3" while its title stays. The
             // exact list also shows that the share already cancelled, 2315, was kept behind it.
             const Value& rows = r["channelShares"];
             return column(rows, "shareInfo.id") == std::vector<std::string>{"30418", "2315"} &&
                    rows[0].valueForKeyPath("shareInfo.state").stringValue() == "3" &&
                    rows[0].valueForKeyPath("shareInfo.title").stringValue() == "红色儿童自行车";
         }},
        {"cancelled share's detail", "api/item/cancel", {{"type", "SHA"}, {"state", "3"}, {"id", "30418"}},
         "api/share/detail", {{"id", "30418"}},
         [](const Value& r) { return r["shareInfo"]["state"].stringValue() == "3"; }},
        {"wish cancelled", "api/item/cancel", {{"type", "WISH"}, {"state", "3"}, {"id", "5003"}}, "api/wish/member",
         {{"minTm", ""}, {"state", "1"}},
         [](const Value& r) {
             // The id sent as "id" is found in the lists under "requestId"; the cancelled wish
             // leaves the tab and its neighbour 5009 stays.
             const auto ids = column(r["wishes"], "wishSimpleInfo.requestId");
             return !holds(ids, "5003") && holds(ids, "5009");
         }},
        {"share published", "api/share/publish",
         {{"title", "旧书桌"}, {"story", "搬家送出"}, {"fisrtImgUrl", "2024/12/desk.jpg"}}, "api/channel/memberShares",
         {{"sPage", "1"}, {"state", "0"}, {"userId", "10001"}},
         [](const Value& r) {
             // The test can't know the id the sandbox gives a new share, so it takes the first row
             // and checks its content. The state "0" tab is the owner's own view: the same read by
             // another member must give an empty list.
             const Value& rows = r["channelShares"];
             const Value& first = rows[0];
             // The title and picture come from the write, the donor from the member who asked, and
             // the praise count starts at "0". The picture is searched for inside the text because
             // the answer may put an address in front of the path that was sent.
             return column(rows, "shareInfo.id").size() == 2 && first["shareInfo"]["title"].stringValue() == "旧书桌" &&
                    first["shareInfo"]["state"].stringValue() == "0" &&
                    first["shareInfo"]["firstImg"].stringValue().find("2024/12/desk.jpg") != std::string::npos &&
                    first["donatorInfo"]["userId"].stringValue() == "10001" &&
                    first["donatorInfo"]["nickName"].stringValue() == "小林" && first["praiseNum"].stringValue() == "0";
         },
         "10002", {{"sPage", "1"}, {"state", "0"}, {"userId", "10001"}},
         [](const Value& r) { return r["channelShares"].isArray() && r["channelShares"].empty(); }},
        {"story published", "api/share/publishWithStory", {{"title", "奶奶的缝纫机"}, {"shareType", "STORY"}},
         "api/personal/shares", {{"type", "0"}, {"sPage", "1"}},
         [](const Value& r) {
             // A new share has no applicants, yet "applicant" must be there as an empty array; a
             // missing key would fail the isArray() test.
             const Value& first = r["shares"][0];
             return first["shareInfo"]["title"].stringValue() == "奶奶的缝纫机" && first["state"].stringValue() == "0" &&
                    first["applicant"].isArray() && first["applicant"].empty();
         }},
        {"share for a request published", "api/share/publishForRequest", {{"title", "旧笔记本电脑"}, {"requestId", "3002"}},
         "api/channel/memberShares", {{"sPage", "1"}, {"state", "0"}, {"userId", "10001"}},
         [](const Value& r) { return r["channelShares"][0]["shareInfo"]["title"].stringValue() == "旧笔记本电脑"; }},
        {"re-released share", "api/share/rerelease", {{"donationId", "2008"}, {"title", "旧吉他一把"}},
         "api/channel/memberShares", {{"sPage", "1"}, {"state", "0"}, {"userId", "10001"}},
         [](const Value& r) {
             // Unlike a fresh publication, a re-release keeps its id: share 2008 itself goes back
             // to state "0" and to the head of the tab.
             const Value& first = r["channelShares"][0];
             return first["shareInfo"]["id"].stringValue() == "2008" && first["shareInfo"]["state"].stringValue() == "0";
         }},
        {"share moved to the top", "api/item/top", {{"key", "2317"}}, "api/channel/memberShares",
         {{"sPage", "1"}, {"state", "1"}, {"userId", "10001"}},
         [](const Value& r) {
             // The exact order matters and so does the length: 2317 goes ahead of 30418, and
             // neither may be dropped or listed twice.
             return column(r["channelShares"], "shareInfo.id") == std::vector<std::string>{"2317", "30418"};
         }},
        {"goods exchanged", "api/exchange/order",
         {{"goodsId", "501"}, {"count", "2"}, {"provinceId", "33"}, {"provinceName", "浙江省"}, {"cityId", "3301"},
          {"cityName", "杭州市"}, {"address", "文三路90号"}, {"name", "小林"}, {"tel", "13800000000"}},
         "api/exchange/mine", {{"sPage", "1"}, {"pageSize", "10"}},
         [](const Value& r) {
             // "beanCount" is the price of the whole order: two pieces for 60 beans, so 30 each.
             // The order goes first, ahead of the two that are filed, and carries the address sent
             // with it.
             const Value& first = r["userGoodsDetail"][0];
             return first["goods"]["id"].stringValue() == "501" && first["count"].stringValue() == "2" &&
                    first["beanCount"].stringValue() == "60" && first["restAddress"]["address"].stringValue() == "文三路90号" &&
                    r["userGoodsDetail"].asArray().size() == 3;
         },
         "10002", {{"sPage", "1"}, {"pageSize", "10"}},
         [](const Value& r) { return column(r["userGoodsDetail"], "count") != std::vector<std::string>{"2", "1", "1"}; }},
        {"beans and stock after an exchange", "api/exchange/order", {{"goodsId", "503"}, {"count", "1"}},
         "api/exchange/goods", {{"sPage", "1"}},
         [](const Value& r) {
             // One answer has to show both effects. The balance in its head falls from 128 to 38,
             // so the piece cost 90 beans, and the row of the goods ordered tells the stock that
             // is left.
             for (const Value& goods : r["goods"].asArray())
                 if (goods["id"].stringValue() == "503")
                     return r["bean"].stringValue() == "38" && goods["remainCount"].stringValue() == "2";
             return false;
         },
         "10002", {{"sPage", "1"}}, [](const Value& r) { return r["bean"].stringValue() == "128"; }},
        {"beans for sharing out", "api/exchange/shareReward", {{"type", "SHA"}}, "api/user/page",
         {{"otherUserId", "10001"}},
         [](const Value& r) { return r["relateToUser"]["bean"].stringValue() == "130"; }},
        {"prize won", "api/lottery/draw", {{"code", "LOT2024"}}, "api/lottery/prizes", {},
         [](const Value& r) {
             // A prize just won reads "exchangeState" as "0"; the row "prize claimed" further down
             // expects "1" after the address is sent. The second entry of the list is the prize
             // that was filed.
             const Value& first = r["userLotteryGoodsDetail"][0];
             return first["lotteryGoods"]["id"].stringValue() == "g1" && first["exchangeState"].stringValue() == "0" &&
                    first["lottery"]["code"].stringValue() == "LOT2024" && r["userLotteryGoodsDetail"].asArray().size() == 2;
         }},
        {"beans after a draw", "api/lottery/draw", {{"code", "LOT2024"}}, "api/lottery/detail", {},
         [](const Value& r) { return r["bean"].stringValue() == "118"; }},
        {"beans on an auction's bid screen after a draw", "api/lottery/draw", {{"code", "LOT2024"}}, "api/share/detail",
         {{"id", "3105"}}, [](const Value& r) { return r["bean"].stringValue() == "118"; }},
        {"a share collected, first in his favourites", "api/item/focus", {{"type", "SHA"}, {"key", "3103"}},
         "api/channel/collectedShares", {{"userId", "10001"}, {"pageSize", "20"}},
         [](const Value& r) {
             // "_type" tells which key holds the thing: "donation" for a share, "wish" for a wish.
             // The write sends only type and key, so title and donor have to be looked up. Three
             // favourites are filed: this row expects 3 + 1 = 4, the one that takes a favourite
             // back expects 3 - 1 = 2.
             return r[0]["_type"].stringValue() == "SHA" && r[0]["donation"]["donationInfo"]["id"].stringValue() == "3103" &&
                    r[0]["donation"]["donationInfo"]["title"].stringValue() == "九成新婴儿推车" &&
                    r[0]["donation"]["donatorInfo"]["true_name"].stringValue() == "阿芳" && r.asArray().size() == 4;
         }},
        {"a wish collected, first in his favourites", "api/item/focus", {{"type", "WISH"}, {"key", "5001"}},
         "api/channel/collectedShares", {{"userId", "10001"}, {"pageSize", "20"}},
         [](const Value& r) {
             // The same write as for a share, but the entry must come in the wish's own shape,
             // under "wish" and with its id as "requestId".
             return r[0]["_type"].stringValue() == "WISH" && r[0]["wish"]["wishSimpleInfo"]["requestId"].stringValue() == "5001";
         }},
        {"an activity collected, counted among its collectors", "api/item/focus", {{"type", "INFO"}, {"key", "501"}},
         "api/discovery/list", {{"minTm", ""}},
         [](const Value& r) { return rowReads(r["infos"], "detailInfo.id", "501", {{"relateToInfo.relationNum", "37"}}); }},
        {"an activity no longer collected, counted no more", "api/item/unfocus", {{"type", "INFO"}, {"key", "502"}},
         "api/discovery/detail", {{"id", "502"}},
         [](const Value& r) {
             // The asker's flag and the public count must change together, so that he is no longer
             // counted among the collectors.
             return r["relateToInfo"]["relationNum"].stringValue() == "127" &&
                    r["relateToInfo"]["isRelation"].stringValue() == "false";
         }},
        {"a favourite taken back, gone from his favourites", "api/item/unfocus", {{"type", "SHA"}, {"key", "2031"}},
         "api/channel/collectedShares", {{"userId", "10001"}, {"pageSize", "20"}},
         [](const Value& r) { return !holds(column(r, "donation.donationInfo.id"), "2031") && r.asArray().size() == 2; }},
        {"prize claimed", "api/lottery/prizeAddress", {{"id", "d9001"}, {"address", "文三路90号"}}, "api/lottery/prizes", {},
         [](const Value& r) {
             // "d9001" is the id the first draw on a new sandbox hands out, and the draw in
             // `before` is what makes it exist. The id can be written down here only because no
             // other draw has been made on this server.
             const Value& first = r["userLotteryGoodsDetail"][0];
             return first["id"].stringValue() == "d9001" && first["exchangeState"].stringValue() == "1";
         },
         "", {}, {}, {{"api/lottery/draw", {{"code", "LOT2024"}}}}},
        {"prize deleted", "api/lottery/deletePrize", {{"id", "d8870"}}, "api/lottery/prizes", {},
         [](const Value& r) { return !hasRow(r["userLotteryGoodsDetail"], "id", "d8870"); }},
        {"bid among the bidders", "api/auction/bid",
         {{"id", "30422"}, {"auctionBean", "58"}, {"name", "林小"}, {"tel", "13800000000"}, {"provinceId", "330000"},
          {"provinceName", "浙江省"}, {"cityId", "330100"}, {"cityName", "杭州市"}, {"address", "文三路90号"}},
         "api/auction/bids", {{"id", "30422"}, {"sPage", "1"}},
         [](const Value& r) {
             // Bids are ranked by their height and not by when they came: 58 goes between 62 and
             // 55 and so to index 1. Six bids are filed, which makes seven with his, the same "7"
             // the next row expects as "applyNum" on a detail.
             const Value& rows = r["applies"];
             return column(rows, "auctionBean") == std::vector<std::string>{"62", "58", "55", "50", "40", "35", "20"} &&
                    rows[1]["userInfo"]["nickName"].stringValue() == "小林" &&
                    rows[1]["applyInfo"]["detailAddress"]["address"].stringValue() == "文三路90号";
         },
         "10002", {{"id", "30422"}, {"sPage", "1"}},
         [](const Value& r) { return holds(column(r["applies"], "userInfo.userId"), "10001"); }},
        {"bid on the auction's detail", "api/auction/bid", {{"id", "30422"}, {"auctionBean", "70"}}, "api/share/detail",
         {{"id", "30422"}},
         [](const Value& r) { return r["applyState"].stringValue() == "1" && r["applyNum"].stringValue() == "7"; }},
        {"wish helped", "api/wish/help", {{"wishId", "5001"}, {"address", "文三路90号"}}, "api/wish/detail", {{"id", "5001"}},
         [](const Value& r) {
             // The helper's name is filled in from the asker, and the wish goes to state "10", the
             // state the next row uses to list the wishes he helps. Who helps is public, so
             // another member reads the same helper.
             return r["helperInfo"]["userid"].stringValue() == "10001" &&
                    r["helperInfo"]["true_name"].stringValue() == "小林" &&
                    r["wishSimpleInfo"]["state"].stringValue() == "10";
         },
         "10002", {{"id", "5001"}}, [](const Value& r) { return r["helperInfo"]["userid"].stringValue() == "10001"; }},
        {"wish helped among those he helps", "api/wish/help", {{"wishId", "5001"}}, "api/wish/helped",
         {{"minTm", ""}, {"state", "10"}},
         [](const Value& r) {
             // The whole column is compared: the new wish is first and the two he already helps
             // keep their order behind it.
             return column(r["wishes"], "wishSimpleInfo.requestId") == std::vector<std::string>{"5001", "5012", "5013"};
         }},
        {"deal evaluated", "api/evaluation/submit", {{"applyId", "a2005"}, {"key", "2310"}, {"score", "5"}},
         "api/evaluation/waiting", {{"sPage", "1"}},
         [](const Value& r) {
             // Only the deal that was evaluated may go; a2006 still waits and must stay.
             return column(r["scoreStars"], "applyId") == std::vector<std::string>{"a2006"};
         },
         "10002", {{"sPage", "1"}}, [](const Value& r) { return !r["scoreStars"].isArray() || r["scoreStars"].asArray().size() != 1; }},
        {"deal evaluated among the other's evaluations", "api/evaluation/submit",
         {{"applyId", "a2005"}, {"key", "2310"}, {"star", "5"}, {"content", "书很干净"}}, "api/evaluation/list",
         {{"sPage", "1"}, {"userId", "10002"}},
         [](const Value& r) {
             // The write names the deal and not the member being judged; the sandbox has to find
             // the other side of deal a2005, member 10002, and file the evaluation in his list. It
             // is public, so a third member reads it too.
             const Value& first = r["starDetails"][0];
             return first["content"].stringValue() == "书很干净" && first["userInfo"]["nickName"].stringValue() == "小林" &&
                    first["userInfo"]["stars"].integerValue() == 5 && r["starDetails"].asArray().size() == 3;
         },
         "10003", {{"sPage", "1"}, {"userId", "10002"}},
         [](const Value& r) { return r["starDetails"][0]["content"].stringValue() == "书很干净"; }},
        {"gift among the campaign's donors", "api/campaign/donate",
         {{"requestId", "88"}, {"title", "捐赠"}, {"story", "两件羽绒服"}, {"whoPay", "2"}}, "api/campaign/donors",
         {{"id", "88"}, {"type", "2"}, {"pageSize", "10"}},
         [](const Value& r) {
             // Eleven rows come although the read asks for ten a page: the gift is put ahead of
             // the filed page and pushes no row off it. The next row expects the same 11 in the
             // campaign's own figure.
             const Value& first = r["donationList"][0];
             return first["nick_name"].stringValue() == "小林" && first["story"].stringValue() == "两件羽绒服" &&
                    r["donationList"].asArray().size() == 11;
         },
         "10002", {{"id", "88"}, {"type", "2"}, {"pageSize", "10"}},
         [](const Value& r) { return r["donationList"][0]["userId"].stringValue() == "10001"; }},
        {"gift counted on the campaign", "api/campaign/donate", {{"requestId", "88"}, {"title", "捐赠"}},
         "api/campaign/detail", {{"requestId", "88"}},
         [](const Value& r) { return r["reqAction"]["donation_num"].integerValue() == 11; }},
        {"appeal", "api/appeal/submit", {{"context", "我没有违规"}, {"contact", "13800000000"}}, "api/appeal/list",
         {{"sPage", "1"}, {"pageSize", "20"}},
         [](const Value& r) {
             // The write brings only the text and a contact. The state "pending" and the member's
             // name are what the sandbox has to add.
             const Value& first = r["appealInfos"][0];
             return first["context"].stringValue() == "我没有违规" && first["state"].stringValue() == "pending" &&
                    first["nickName"].stringValue() == "小林" && r["appealInfos"].asArray().size() == 3;
         }},
        {"report", "api/report/upload",
         {{"b_userId", "10010"}, {"type", "DONATION"}, {"key", "3201"}, {"b_content", "金庸全集 三联版"},
          {"informType", "虚假信息"}, {"informReason", "书是盗版"}},
         "api/report/list", {{"type", "INFORMER"}, {"sPage", "1"}, {"pageSize", "20"}},
         [](const Value& r) {
             // The reported member's name is looked up from "b_userId". The look at the second row
             // makes sure that one report is not listed twice.
             return r[0]["informReason"].stringValue() == "书是盗版" && r[0]["b_nickName"].stringValue() == "小周" &&
                    r[0]["state"].stringValue() == "1" && r[1]["informReason"].stringValue() != "书是盗版";
         }},
        {"coupon deleted", "api/coupon/delete", {{"id", "c801"}}, "coupons/kv/list.json", {},
         [](const Value& r) { return column(r, "id") == std::vector<std::string>{"c802"}; }},
        {"coupon deleted at its group's address", "coupons/kv/delete.json", {{"id", "c801"}}, "coupons/kv/list.json", {},
         [](const Value& r) { return column(r, "id") == std::vector<std::string>{"c802"}; },
         "10002", {}, [](const Value& r) { return column(r, "id") == std::vector<std::string>{"c801", "c802"}; }},
        {"coupon deleted from its group's count", "coupons/kv/delete.json", {{"id", "c801"}}, "api/exchange/mine",
         {{"sPage", "1"}},
         [](const Value& r) { return r["extGoodsList"][0]["count"].stringValue() == "1"; }},
        // A share's comments keep a comment's words and writer inside its "commentInfo".
        {"share comment with its writer", "api/comment/post", {{"type", "SHA"}, {"key", "2001"}, {"content", "还能试骑吗"}},
         "api/share/comments", {{"key", "2001"}},
         [](const Value& r) {
             // The full column pins the order, oldest first with the new comment at the end, and
             // shows that the three filed ones are untouched, which also gives the count of 4.
             const Value& last = r["comments"].asArray().back()["commentInfo"];
             return last["content"].stringValue() == "还能试骑吗" && last["true_name"].stringValue() == "小林" &&
                    last["userid"].stringValue() == "10001" && r["commentCount"].integerValue() == 4 &&
                    column(r["comments"], "commentInfo.content") ==
                        std::vector<std::string>{"请问自行车还在吗？", "还在的，周末可以来拿。", "支持分享！", "还能试骑吗"};
         },
         "10002", {{"key", "2001"}},
         [](const Value& r) {
             // Comments are public, so the second member must read the same words under the
             // writer's name and not under his own.
             const Value& last = r["comments"].asArray().back()["commentInfo"];
             return last["content"].stringValue() == "还能试骑吗" && last["true_name"].stringValue() == "小林";
         }},
        // Beans a bid or a help freezes are not his to spend: the balance his centre tells is less by them.
        {"beans frozen by a bid", "api/auction/bid", {{"id", "3105"}, {"auctionBean", "20"}}, "api/user/page",
         {{"otherUserId", "10001"}},
         [](const Value& r) {
             // The answer tells the balance twice, in its head and under "relateToUser", and both
             // must fall alike: 128 - 20 = 108. The row with a raised bid has the other half of
             // the rule: after 20 and then 30 the balance is 128 - 30 = 98, not 128 - 50 = 78.
             return r["bean"].stringValue() == "108" && r["relateToUser"]["bean"].stringValue() == "108";
         },
         "10002", {{"otherUserId", "10001"}}, [](const Value& r) { return r["bean"].stringValue() != "108"; }},
        {"beans frozen by a bid, in the bean centre's figures", "api/auction/bid", {{"id", "3105"}, {"auctionBean", "20"}},
         "api/flower/data", {}, [](const Value& r) { return r["beans"].stringValue() == "108"; }},
        {"a bid raised freezes the new bid only", "api/auction/bid", {{"id", "3105"}, {"auctionBean", "30"}},
         "api/exchange/goods", {{"sPage", "1"}}, [](const Value& r) { return r["bean"].stringValue() == "98"; },
         "", {}, {}, {{"api/auction/bid", {{"id", "3105"}, {"auctionBean", "20"}}}}},
        {"beans frozen by a wish help", "api/wish/help", {{"wishId", "5006"}}, "api/user/page", {{"otherUserId", "10001"}},
         [](const Value& r) { return r["bean"].stringValue() == "108"; }},
        // The hand-over steps: each moves the share to where its next step is.
        {"shipped share leaves 待发货", "api/handover/confirm", {{"type", "SENDTOAPP"}, {"id", "5011"}, {"waybill", "123456789012"}},
         "api/personal/shares", {{"type", "2"}, {"sPage", "1"}},
         [](const Value& r) { return !holds(column(r["shares"], "shareInfo.id"), "2011"); }},
        {"shipped share waits for its evaluation", "api/handover/confirm",
         {{"type", "SENDTOAPP"}, {"id", "5011"}, {"waybill", "123456789012"}}, "api/personal/shares",
         {{"type", "3"}, {"sPage", "1"}},
         [](const Value& r) {
             // The share is 2011, but the write names it 5011 here and 9011 in the next row, and
             // both ids have to lead to it. The "0" in "applicant.0.nickName" picks the first
             // element of the array.
             return rowReads(r["shares"], "shareInfo.id", "2011", {{"flag", "3"}, {"applicant.0.nickName", "王芳"}});
         }},
        {"shipped from the hand-over list", "api/handover/confirm",
         {{"type", "SENDTOAPP"}, {"id", "9011"}, {"waybill", "123456789012"}}, "api/handover/list",
         {{"queryType", "SENDTOAPP"}, {"sPage", "1"}},
         [](const Value& r) { return !holds(column(r, "id"), "2011"); }},
        {"shipped share's deal tells its waybill", "api/handover/confirm",
         {{"type", "SENDTOAPP"}, {"id", "5011"}, {"waybill", "123456789012"}}, "api/personal/deal", {{"id", "2011"}},
         [](const Value& r) { return r["waybills"].stringValue() == "123456789012"; }},
        {"applicant picked", "api/share/approve", {{"donationId", "2302"}, {"id", "23024"}, {"order", "0"}},
         "api/personal/shares", {{"type", "2"}, {"sPage", "1"}},
         [](const Value& r) {
             // The share's row is now at step "2" and its list of applicants is cut down to the
             // one who was picked.
             const Value* row = rowWith(r["shares"], "shareInfo.id", "2302");
             // The order of the two checks matters: readsAll() is false for a missing row, and the
             // && then keeps the next line from following a null pointer.
             return readsAll(row, {{"flag", "2"}, {"applyId", "23024"}}) &&
                    column((*row)["applicant"], "nickName") == std::vector<std::string>{"小红"};
         }},
        {"applicant picked leaves 待定申请人", "api/share/approve", {{"donationId", "2302"}, {"id", "23024"}, {"order", "0"}},
         "api/personal/shares", {{"type", "1"}, {"sPage", "1"}},
         [](const Value& r) { return !holds(column(r["shares"], "shareInfo.id"), "2302"); }},
        {"applicant picked among the applicants", "api/share/approve", {{"donationId", "2302"}, {"id", "23024"}},
         "api/share/applicants", {{"id", "2302"}},
         [](const Value& r) { return rowReads(r["requestList"], "requestId", "23024", {{"state", "2"}, {"nick_name", "小红"}}); },
         "10002", {{"id", "2302"}},
         [](const Value& r) { return rowReads(r["requestList"], "requestId", "23024", {{"state", "2"}}); }},
        {"picked applicant confirmed", "api/share/confirmApplicant", {{"id", "2302"}, {"applyId", "23025"}},
         "api/share/applicants", {{"id", "2302"}},
         [](const Value& r) { return rowReads(r["requestList"], "requestId", "23025", {{"state", "2"}, {"nick_name", "青青"}}); }},
        {"offer accepted", "api/request/confirm", {{"donationId", "2101"}, {"requestId", "3001"}}, "api/request/offers",
         {{"id", "3001"}},
         [](const Value& r) { return rowReads(r, "id", "2101", {{"state", "6"}}); }},
        {"order confirmed", "api/share/confirm", {{"donationId", "2101"}, {"requestId", "3001"}}, "api/request/offers",
         {{"id", "3001"}},
         [](const Value& r) { return rowReads(r, "id", "2101", {{"state", "2"}}); }},
        {"share given to a request", "api/request/give", {{"donationId", "30418"}, {"requestId", "3001"}},
         "api/request/offers", {{"id", "3001"}},
         [](const Value& r) {
             // An offer just given has state "5"; the two rows before this expect "6" once an
             // offer is accepted and "2" once the order is confirmed. Title and name are not sent,
             // so they must come from the member's own share 30418 and his profile.
             const Value& first = r[0];
             return first["id"].stringValue() == "30418" && first["title"].stringValue() == "红色儿童自行车" &&
                    first["nickName"].stringValue() == "小林" && first["state"].stringValue() == "5" &&
                    r.asArray().size() == 3;
         },
         "10002", {{"id", "3001"}}, [](const Value& r) { return r[0]["id"].stringValue() == "30418"; }},
        // A friend request accepted: the asker is his friend, and no longer asks.
        {"friend request accepted", "api/friend/accept", {{"friendUserId", "10035"}}, "api/friend/list", {},
         [](const Value& r) { return rowReads(r["friends"], "userid", "10035", {{"true_name", "晓晨"}}); }, "10002", {},
         [](const Value& r) { return !rowWith(r["friends"], "userid", "10035"); }},
        {"friend request accepted leaves the requests", "api/friend/accept", {{"friendUserId", "10035"}},
         "api/friend/requests", {{"sPage", "1"}},
         [](const Value& r) { return !rowWith(r, "userid", "10035") && rowWith(r, "userid", "10063"); }},
        {"reminded to ship", "api/personal/remind", {{"id", "2010"}}, "api/personal/deal", {{"id", "2010"}},
         [](const Value& r) { return r["hasReminded"].stringValue() == "true"; }},
        {"flower given", "api/flower/give", {{"key", "2001"}, {"type", "SHA"}, {"amount", "1"}}, "api/share/donationDetail",
         {{"id", "2001"}},
         [](const Value& r) { return r["donationAction"]["alreadySendFlower"].stringValue() == "1"; },
         "10002", {{"id", "2001"}},
         [](const Value& r) { return r["donationAction"]["alreadySendFlower"].stringValue() == "0"; }},
    };
    // Every remembered write has its row.
    for (const std::string& write : SandboxMemory::rememberedWrites())
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const WriteCase& c) { return c.write == write; }))
            << write << " has no row";
    // The rows run one after another within a single gtest test. The expectations don't stop the
    // loop, so one run reports each row that fails.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the row a sandbox without the earlier rows' writes. On a shared one the campaign's
        // comments would go from 3 to 4 and back to 3, and the row that deletes one would fail, as
        // it expects 2.
        SetUp();
        // Taken by value on purpose: `cases` is const, and the next line adds a field to the copy.
        for (auto [write, fields] : c.before) {
            fields.emplace_back("userId", "10001");
            ask(write, "10001", fields);
        }
        Fields fields = c.fields;
        fields.emplace_back("userId", "10001");
        // The write's own answer is dropped. Should the write fail, the read after it shows the
        // unchanged state and the expectation below reports it.
        ask(c.write, "10001", fields);
        const Value res = ask(c.read, "10001", c.readFields);
        EXPECT_TRUE(c.shows(res)) << res.description();
        // An empty std::function is false, so rows without a second member stop here.
        if (c.otherSees) {
            const Value other = ask(c.read, c.otherAsker, c.otherFields);
            EXPECT_TRUE(c.otherSees(other)) << other.description();
        }
    }
}

// The roster's members by id: name, avatar, declaration and account.
struct Person {
    // Four texts of the same type, filled by position in people(). A changed order here would
    // still compile and would compare names with avatars.
    std::string name, avatar, declaration, account;
};
const std::map<std::string, Person>& people() {
    // Read once, on the first call, and kept for the whole run. If the roster is missing or can't
    // be parsed the map stays empty, and the at() calls below throw. Avatars get "${SANDBOX}" put
    // in front, so that they match what asFiled() makes of a served address.
    static const std::map<std::string, Person> all = [] {
        std::map<std::string, Person> found;
        std::ifstream in(kData + "/roster.json");
        std::stringstream text;
        text << in.rdbuf();
        const auto roster = parseJSON(text.str());
        if (roster)
            for (const Value& m : (*roster)["members"].asArray())
                found[m["id"].stringValue()] = {m["name"].stringValue(), "${SANDBOX}" + m["avatar"].stringValue(),
                                                m["declaration"].stringValue(), m["account"].stringValue()};
        return found;
    }();
    return all;
}

// Every object of a value, depth first.
void eachObject(const Value& value, const std::function<void(const Value&)>& visit) {
    // The object itself is visited before what it holds, and plain values are passed over. The
    // visitor can't stop the walk: whatever it does with an object, the objects inside it are
    // visited as well.
    if (value.isDictionary()) {
        visit(value);
        for (const auto& [key, inner] : value.asDictionary()) eachObject(inner, visit);
    } else if (value.isArray()) {
        for (const Value& inner : value.asArray()) eachObject(inner, visit);
    }
}

// An address as the answer files write it: the sandbox serves "${SANDBOX}" as its own.
std::string asFiled(const std::string& text) {
    // The port changes from server to server, so it is cut out together with the host. The search
    // for the slash starts behind this prefix and so skips the two of the scheme. With port 8080,
    // the path /img/a.png becomes "${SANDBOX}img/a.png", without its leading slash. Any text that
    // does not start this way comes back unchanged, so names can be passed through as well.
    const std::string served = "http://127.0.0.1:";
    if (text.rfind(served, 0) != 0) return text;
    const std::size_t slash = text.find('/', served.size());
    return slash == std::string::npos ? text : "${SANDBOX}" + text.substr(slash + 1);
}

// How an answer tells of a member other than `writer` as if he were the
// writer: a member shown without an id of his own (the writer, as the
// answer means him) or under the writer's id, with another's name, face,
// words or phone; or the writer's rank as a bare figure.
// A login or registration tells of one member only, whoever has an id in it.
std::vector<std::string> toldAsAnother(const Value& res, const std::string& writer, bool himAlone) {
    // at() throws for an id that is not in the roster, so each writer tested must have an entry
    // there.
    const Person& me = people().at(writer);
    std::vector<std::string> faults;
    eachObject(res, [&](const Value& object) {
        const Dictionary& d = object.asDictionary();
        if (d.contains("title")) return;  // a thing; its "img" is its picture
        std::string id;
        // Where an object has several of these keys, the last one in this order decides. A
        // dictionary under such a key is no id and is ignored.
        for (std::string_view key : {"userid", "userId", "uid"})
            if (const Value* v = d.find(key); v && !v->isDictionary()) id = v->stringValue();
        // Returning ends the check for this object only. The objects inside it are still visited,
        // and one of them without an id of its own is again measured against the writer.
        if (!id.empty() && id != writer) {
            if (himAlone) faults.push_back("the member " + id);
            return;  // else another member, told as himself
        }
        // A key that is missing, or holds something other than text, is no fault; what is checked
        // is only that a text which is told is his. asFiled() matters for the avatar and leaves
        // the other texts as they are.
        for (const auto& [key, mine] : std::vector<std::pair<std::string_view, std::string>>{
                 {"true_name", me.name}, {"nickName", me.name}, {"nick_name", me.name}, {"usr_img", me.avatar},
                 {"declaration", me.declaration}, {"phone", me.account}})
            if (const Value* v = d.find(key); v && v->isString() && asFiled(v->asString()) != mine)
                faults.push_back(std::string(key) + " \"" + v->asString() + "\" for \"" + mine + "\"");
        // The test for an empty text is needed because all_of is true over no characters, which
        // would make an empty rank a figure. "12" is a fault, a rank with any other character in
        // it is not.
        if (const Value* rank = d.find("rank"); rank && rank->isString() && !rank->asString().empty() &&
                                                std::all_of(rank->asString().begin(), rank->asString().end(), ::isdigit))
            faults.push_back("rank \"" + rank->asString() + "\", a figure");
    });
    return faults;
}

// Every write of the request table, made by the sample member and by a
// member who has just registered, is answered as his own: it never tells of
// another member as the writer. A login or a registration is made by the
// account it names.
TEST_F(Memory, EveryWritesAnswerTellsOfItsWriter) {
    // Must be in the roster too: his name and account are read from there, both for the requests
    // and for judging the answers.
    const std::string newcomer = "10050";  // the one a registration makes
    std::size_t asked = 0;
    for (const std::string& write : tableWrites()) {
        for (const std::string& writer : std::vector<std::string>{"10001", newcomer}) {
            // These two are sent by somebody who is not signed in yet. They carry account and
            // password in place of "userId", go out with an empty asker, and their answer may name
            // no member but the one who signs in.
            const bool signsIn = write == "api/user/login" || write == "api/user/register";
            if (write == "api/user/register" && writer != newcomer) continue;  // his number is taken
            // Each answer is judged on a new sandbox, so that an earlier write, such as a changed
            // profile, can't colour it.
            SetUp();
            Fields fields = {{"userId", writer}};
            if (signsIn) fields = {{"username", people().at(writer).account}, {"password", "kovanto88"}};
            // A profile save of a nickname alone, as 填写资料 sends it; the rest is as he is.
            if (write == "api/user/profile") fields.emplace_back("nickname", people().at(writer).name);
            const Value res = ask(write, signsIn ? "" : writer, fields);
            ++asked;
            // No further fields are sent for most writes, so what is judged is the identity in the
            // answer and not whether the write took effect. An empty answer holds no object and
            // therefore no fault.
            for (const std::string& fault : toldAsAnother(res, writer, signsIn))
                ADD_FAILURE() << write << " by " << people().at(writer).name << " tells " << fault;
        }
    }
    // Printed and not asserted, so that a run shows how much was covered. Both writers ask each
    // write except the registration, which is asked once: 50 writes with a registration among them
    // would give 99.
    std::cout << "[ counts   ] " << asked << " writes answered\n";
}

// The lists that offer a deal for evaluation, as the app's rows read them:
// the deals waiting (every row), 我的分享's rows at the shipped step ("flag"
// 3) and his applications' rows at theirs ("flag" 2).
struct Offering {
    // Compared whole with the part of an answer file's name before its first "@", after "api/" is
    // put in front.
    const char* answers;  // answers whose name starts so
    const char* list;     // the list of rows in "res"
    // An empty text, not a null pointer, stands for "every row": the test below reads its first
    // character.
    const char* flag;     // the row's "flag" that offers 我要评价; empty: every row
};
// Used twice, first to collect the deals on offer and then to check that they are gone. A list
// that offers evaluations but is missing here is left out of both, so a new one needs its line.
const std::vector<Offering> kOfferings = {
    {"evaluation/waiting", "scoreStars", ""},
    {"personal/shares", "shares", "3"},
    {"personal/applications", "shares", "2"},
};

// Rebuilds the ending of the answer file's name, for instance "@type=3@sPage=1", so a failure
// message points straight to the file.
std::string shownConditions(const Fields& conditions) {
    std::string text;
    for (const auto& [field, value] : conditions) text += "@" + field + "=" + value;
    return text;
}

// Every deal some list offers for evaluation, evaluated by the member: every
// list answer that holds the deal's id, asked again as the app asks it,
// offers it no more (the row gone, or without its evaluation step).
TEST_F(Memory, EveryEvaluatedDealLeavesEveryListOfferingIt) {
    // One filed answer: `base` is the request path, `conditions` are the fields its name asks for,
    // in their order, and `res` is the answer as filed, before any write.
    struct File {
        std::string base;
        Fields conditions;
        Value res;
    };
    std::vector<File> files;
    const fs::path api = fs::path(kData) / "api";
    for (const auto& entry : fs::recursive_directory_iterator(api)) {
        // The check of the extension also makes the cut by five characters below valid, since the
        // name is then sure to end in ".json".
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::string name = fs::relative(entry.path(), api).string();
        name.resize(name.size() - 5);
        // A file personal/shares@type=3@sPage=1.json gives the request path "api/personal/shares".
        // Without an "@", find gives npos and the whole name is the path.
        File file{"api/" + name.substr(0, name.find('@')), {}, {}};
        bool others = false;
        // Walks from one "@" to the next. For the name above the parts are "type=3" and "sPage=1";
        // at the last one `next` is npos, the part runs to the end, and the loop stops.
        for (std::size_t at = name.find('@'); at != std::string::npos;) {
            const std::size_t next = name.find('@', at + 1);
            const std::string part = name.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            // A part without "=" gives the same text as field and as value, since npos + 1 wraps
            // to 0.
            const std::string field = part.substr(0, part.find('=')), value = part.substr(part.find('=') + 1);
            // Another member's view, or any page at all: not one the member asks as it stands.
            others = others || value == "*" || ((field == "userId" || field == "otherUserId") && value != "10001");
            file.conditions.emplace_back(field, value);
            at = next;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Files that don't parse and those meant for somebody else are left out here, so `files`
        // holds what member 10001 can ask for word for word.
        if (auto parsed = parseJSON(text.str()); parsed && !others) {
            file.res = (*parsed)["res"];
            files.push_back(std::move(file));
        }
    }
    // The deals offered, by their application's id.
    std::set<std::string> deals;
    // The same deal can be filed on several pages and tabs; the set keeps it once, so it is
    // evaluated once. Rows without an "applyId" are no deals.
    for (const File& file : files)
        for (const Offering& offering : kOfferings)
            if (file.base == std::string("api/") + offering.answers)
                for (const Value& row : file.res[offering.list].asArray())
                    if (!row["applyId"].stringValue().empty() &&
                        (!*offering.flag || row["flag"].stringValue() == offering.flag))
                        deals.insert(row["applyId"].stringValue());
    // Without a single deal the loop below would pass having checked nothing.
    ASSERT_FALSE(deals.empty());
    std::size_t lists = 0;
    for (const std::string& deal : deals) {
        // One sandbox for each deal, so that a list is measured after this evaluation alone.
        SetUp();
        ask("api/evaluation/submit", "10001", {{"applyId", deal}, {"star", "5"}, {"content", "很好"}, {"userId", "10001"}});
        for (const File& file : files) {
            bool holds = false;
            // Looks at any depth and at any step, not just at rows now on offer: a list that holds
            // the deal at another step must not start to offer it after the evaluation either.
            eachObject(file.res, [&](const Value& o) { holds = holds || o["applyId"].stringValue() == deal; });
            if (!holds) continue;
            for (const Offering& offering : kOfferings) {
                if (file.base != std::string("api/") + offering.answers) continue;
                ++lists;
                // The conditions in the file's name are sent back as the request's fields, which
                // is how the sandbox is led to that same answer again.
                Fields fields = file.conditions;
                fields.emplace_back("userId", "10001");
                const Value res = ask(file.base, "10001", fields);
                // Both outcomes are fine: the row is gone, or it stays with a different "flag".
                // For the waiting list, whose flag is empty, only a missing row passes.
                for (const Value& row : res[offering.list].asArray())
                    if (row["applyId"].stringValue() == deal && (!*offering.flag || row["flag"].stringValue() == offering.flag))
                        ADD_FAILURE() << file.base << shownConditions(file.conditions)
                                      << " still offers the evaluated deal " << deal << ": " << row.description();
            }
        }
    }
    std::cout << "[ counts   ] " << deals.size() << " deals, " << lists << " list answers holding them\n";
}

// Each draw costs its price from what the last one left and wins a prize of
// its own, which the member's prizes list beside the earlier one.
TEST_F(Memory, EachDrawCostsItsPriceAndWinsItsOwnPrize) {
    // Both draws go to the same server, since the second must start from what the first left: 128
    // - 10 = 118, then 118 - 10 = 108. A sandbox that took the price from the filed balance each
    // time would answer 118 twice.
    const Value first = ask("api/lottery/draw", "10001", {{"code", "LOT2024"}});
    const Value second = ask("api/lottery/draw", "10001", {{"code", "LOT2024"}});
    EXPECT_EQ(first["bean"].stringValue(), "118");
    EXPECT_EQ(second["bean"].stringValue(), "108");
    EXPECT_NE(first["lotteryDetailId"].stringValue(), second["lotteryDetailId"].stringValue());
    const auto won = column(ask("api/lottery/prizes", "10001", {})["userLotteryGoodsDetail"], "id");
    // Newest first, with the filed prize d8870 last. Comparing the whole column also shows that
    // the second draw did not replace the first one's prize.
    EXPECT_EQ(won, (std::vector<std::string>{second["lotteryDetailId"].stringValue(),
                                             first["lotteryDetailId"].stringValue(), "d8870"}));
    // Asked anew, the balance must agree with what the last draw answered, so the draw's answer
    // and the stored state can't drift apart.
    EXPECT_EQ(ask("api/lottery/detail", "10001", {})["bean"].stringValue(), "108");
    // Another member's beans and prizes are his own.
    EXPECT_EQ(ask("api/lottery/detail", "10002", {})["bean"].stringValue(), "128");
}

}  // namespace
}  // namespace kv::test
