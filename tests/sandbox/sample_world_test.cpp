// The sandbox's sample world holds together: every member is the roster's one
// person in every answer, every picture shows what its record names, every
// friend is a friend on his own page, every id a list links to has an
// answer of its own and a circle post reads alike in its list and its
// detail. Each check walks every answer file and lists all it finds wrong, so
// one run shows the whole damage.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ApiServer.h"
#include "../support/SandboxAnswers.h"
#include "../support/SandboxChat.h"
#include "foundation/Json.h"
#include "foundation/Value.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data";
const std::string kSandbox = "${SANDBOX}";

Value readJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseJSON(text.str());
    return parsed ? *parsed : Value();
}

struct Answer {
    std::string name;  // "share/detail@id=3101.json", under api/
    Value value;
};

const std::vector<Answer>& answers() {
    static const std::vector<Answer> all = [] {
        std::vector<Answer> list;
        const fs::path api = fs::path(kData) / "api";
        for (const auto& entry : fs::recursive_directory_iterator(api))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                list.push_back({fs::relative(entry.path(), api).string(), readJson(entry.path())});
        std::sort(list.begin(), list.end(), [](const Answer& a, const Answer& b) { return a.name < b.name; });
        return list;
    }();
    return all;
}

bool hasAnswer(const std::string& name) { return fs::exists(fs::path(kData) / "api" / name); }

struct Member {
    std::string name;
    std::string avatar;  // "${SANDBOX}pictures/..."
    std::string credit;
    std::string city;      // "杭州"
    std::string level;     // "2", or empty where the roster leaves it open
    std::string realName;  // the name he receives under, if the roster knows his home
    std::string account;   // his phone number
    std::string declaration;
    std::string stars;  // his star figure, "4.5"
    std::string registered;  // when he joined, "yyyyMMddHHmmssSSS"
};

struct Item {
    std::string title;
    std::string owner;  // a member's id
    std::set<std::string> pictures;
    std::string kind;  // "share", "request", "wish"
};

struct Roster {
    std::map<std::string, Member> members;
    std::map<std::string, Item> items;  // shares, requests and wishes by id
    std::vector<std::string> repeatedIds;
    std::map<std::string, std::string> subjectOfPicture;             // "items/2001_1.png" -> "bicycle"
    std::map<std::string, std::vector<std::string>> wordsOfSubject;  // "bicycle" -> {"自行车", ...}
};

const Roster& roster() {
    static const Roster all = [] {
        Roster r;
        const Value file = readJson(fs::path(kData) / "roster.json");
        for (const Value& m : file["members"].asArray())
            r.members[m["id"].asString()] = {m["name"].asString(), kSandbox + m["avatar"].asString(),
                                             m["credit"].asString(), m["city"].asString(),
                                             m["level"].stringValue(), m["realName"].stringValue(),
                                             m["account"].asString(), m["declaration"].stringValue(),
                                             m["stars"].stringValue(), m["registered"].stringValue()};
        for (const Value& item : file["items"].asArray()) {
            Item entry{item["title"].asString(), item["owner"].asString(), {}, item["kind"].asString()};
            for (const Value& picture : item["pictures"].asArray()) entry.pictures.insert(picture.asString());
            if (!r.items.emplace(item["id"].asString(), std::move(entry)).second)
                r.repeatedIds.push_back(item["id"].asString());
        }
        for (const auto& [picture, subject] : file["pictures"].asDictionary()) r.subjectOfPicture[picture] = subject.asString();
        for (const auto& [subject, words] : file["subjects"].asDictionary())
            for (const Value& word : words.asArray()) r.wordsOfSubject[subject].push_back(word.asString());
        return r;
    }();
    return all;
}

// Where a member sits in an answer: his id field, his name fields and his
// avatar fields. The first whose id field an object has holds.
struct MemberFields {
    const char* id;
    std::vector<const char*> names;
    std::vector<const char*> avatars;
};
const std::vector<MemberFields> kMemberFields = {
    {"senderUserId", {"senderNickName"}, {"send_usr_img"}},
    {"receiverUserId", {"receiverNickName"}, {"receiver_usr_img"}},
    {"friendUserId", {"friendNickName"}, {"friendPortraitImg"}},
    {"b_userId", {"b_nickName"}, {}},
    {"userid", {"true_name", "nickName", "nick_name", "nick"}, {"usr_img", "img"}},
    {"userId", {"true_name", "nickName", "nick_name"}, {"usr_img", "img"}},
};

void walk(const Value& value, const std::function<void(const Value&)>& visit) {
    if (value.isArray()) {
        for (const Value& item : value.asArray()) walk(item, visit);
    } else if (value.isDictionary()) {
        visit(value);
        for (const auto& [key, item] : value.asDictionary()) walk(item, visit);
    }
}

// The member an object shows (id and the fields he is shown by), if any.
struct ShownMember {
    std::string id;
    const MemberFields* fields = nullptr;
};
// A member shown without his id (an application's "requestUserInfo") is known by his name.
const MemberFields kNamedOnly = {"", {"true_name", "nickName"}, {"usr_img", "img"}};

ShownMember shownMember(const Value& object) {
    for (const MemberFields& fields : kMemberFields) {
        const Value& id = object[fields.id];
        if (id.isString() || (id.isNumber() && !id.isBool())) {
            const std::string text = id.stringValue();
            if (text.empty()) return {};
            return {text, &fields};
        }
    }
    if (object.contains("title")) return {};
    for (const char* key : kNamedOnly.names) {
        const Value& name = object[key];
        if (!name.isString() || name.asString().empty()) continue;
        for (const auto& [id, member] : roster().members)
            if (member.name == name.asString()) return {id, &kNamedOnly};
        return {"\"" + name.asString() + "\"", &kNamedOnly};
    }
    return {};
}

std::string report(const std::vector<std::string>& faults) {
    std::string text = std::to_string(faults.size()) + " faults:\n";
    for (const std::string& fault : faults) text += "  " + fault + "\n";
    return text;
}

TEST(SampleWorld, EveryMemberIsTheRostersOnePersonEverywhere) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            if (!shown.fields) return;
            const auto found = roster().members.find(shown.id);
            if (found == roster().members.end()) {
                faults.push_back(answer.name + ": member " + shown.id + " is not in the roster");
                return;
            }
            const Member& member = found->second;
            for (const char* key : shown.fields->names) {
                const Value& name = object[key];
                if (name.isString() && name.asString() != member.name)
                    faults.push_back(answer.name + ": member " + shown.id + " named \"" + name.asString() + "\" in " +
                                     key + ", not " + member.name);
            }
            const Value& level = object["userLevelDetail"]["level"];
            if (!member.level.empty() && level.isString() && level.asString() != member.level)
                faults.push_back(answer.name + ": " + member.name + " at level " + level.asString() + ", not " +
                                 member.level);
            for (const char* key : shown.fields->avatars) {
                // A share's or wish's "img" is the thing's picture.
                if (std::string(key) == "img" && object.contains("title")) continue;
                const Value& avatar = object[key];
                if (avatar.isString() && avatar.asString() != member.avatar)
                    faults.push_back(answer.name + ": member " + shown.id + " (" + member.name + ") shown with \"" +
                                     avatar.asString() + "\" in " + key);
            }
        });
        // A member's credit beside him, in the object of his extra fields.
        walk(answer.value, [&](const Value& row) {
            for (const auto& [shownKey, extraKey] : {std::pair{"donatorInfo", "extDonatorInfo"},
                                                    std::pair{"userInfo", "extWisherInfo"},
                                                    std::pair{"userInfo", "extDonatorInfo"},
                                                    std::pair{"applicationUserInfo", "extAppUserInfo"},
                                                    std::pair{"displayShaUser", "extDisUserInfo"}}) {
                const ShownMember shown = shownMember(row[shownKey]);
                const Value& credit = row[extraKey]["reputation"];
                const auto found = roster().members.find(shown.id);
                if (found != roster().members.end() && credit.isString() && credit.asString() != found->second.credit)
                    faults.push_back(answer.name + ": " + found->second.name + "'s credit " + credit.asString() +
                                     ", not " + found->second.credit);
                const Value& level = row[extraKey]["userLevelDetail"]["level"];
                if (found != roster().members.end() && !found->second.level.empty() && level.isString() &&
                    level.asString() != found->second.level)
                    faults.push_back(answer.name + ": " + found->second.name + "'s level " + level.asString() +
                                     ", not " + found->second.level);
            }
        });
        // A receiver is shown by his user name: never an account number.
        walk(answer.value, [&](const Value& row) {
            const std::string shown = row["applicationUserInfo"]["username"].stringValue();
            if (!shown.empty() && std::all_of(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; }))
                faults.push_back(answer.name + ": a receiver named " + shown);
        });
        // A receiver, sender or address-book entry with a member's phone is that member, by his name
        // (or the real name his deliveries go under).
        walk(answer.value, [&](const Value& row) {
            for (const char* phoneKey : {"phone", "tel", "telephone"}) {
                const std::string phone = row[phoneKey].stringValue();
                if (phone.empty()) continue;
                for (const auto& [id, member] : roster().members) {
                    if (member.account != phone) continue;
                    for (const char* nameKey : {"realName", "name", "receiverName", "senderName"}) {
                        const Value& name = row[nameKey];
                        if (name.isString() && !name.asString().empty() && name.asString() != member.name &&
                            name.asString() != member.realName)
                            faults.push_back(answer.name + ": \"" + name.asString() + "\" with " + member.name +
                                             "'s phone " + phone);
                    }
                }
            }
        });
        // A member page is the page of the member its file name asks for.
        const std::string pagePrefix = "user/page@otherUserId=";
        if (answer.name.rfind(pagePrefix, 0) == 0) {
            const std::string id = answer.name.substr(pagePrefix.size(), answer.name.size() - pagePrefix.size() - 5);
            const auto found = roster().members.find(id);
            const Value& info = answer.value["res"]["userInfo"];
            if (found == roster().members.end()) {
                faults.push_back(answer.name + ": the page of a member not in the roster");
            } else if (const std::string level = answer.value["res"]["userLevelDetail"]["level"].stringValue();
                       !found->second.level.empty() && !level.empty() && level != found->second.level) {
                faults.push_back(answer.name + ": the page shows level " + level + ", not " + found->second.level);
            } else if (info["nickName"].stringValue() != found->second.name ||
                       (info["usr_img"].isString() ? info["usr_img"] : info["img"]).stringValue() !=
                           found->second.avatar) {
                faults.push_back(answer.name + ": the page shows \"" + info["nickName"].stringValue() + "\", not " +
                                 found->second.name + " with his avatar");
            }
        }
    }
    for (const auto& [id, member] : roster().members)
        if (member.avatar.rfind(kSandbox + "pictures/", 0) != 0 ||
            !fs::exists(fs::path(kData) / member.avatar.substr(kSandbox.size())))
            faults.push_back("roster: " + member.name + "'s avatar " + member.avatar + " is no picture of the sandbox");
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The answers that list or show shares, requests and wishes; a record there
// (an object with a title and an id) is one of the roster's.
const std::vector<std::string> kItemAnswers = {
    "share/",    "channel/shares",  "channel/memberShares", "channel/collectedShares", "search/", "wish/",
    "apply/",    "personal/",       "user/shares",          "item/",                   "request/",
    "activity/diyShares", "bask/", "handover/",           "evaluation/",             "notice/", "courier/"};

std::string recordId(const Value& record) {
    for (const char* key : {"id", "donationId", "requestId"}) {
        const Value& id = record[key];
        if ((id.isString() || (id.isNumber() && !id.isBool())) && !id.stringValue().empty()) return id.stringValue();
    }
    return {};
}

TEST(SampleWorld, EveryShareRequestAndWishIsTheRostersOneWithItsOwner) {
    std::vector<std::string> faults;
    for (const std::string& id : roster().repeatedIds) faults.push_back("roster: the item " + id + " twice");
    for (const auto& [id, item] : roster().items)
        if (!roster().members.count(item.owner))
            faults.push_back("roster: " + item.title + "'s owner " + item.owner + " is no member");
    // One title, one giver: two members' shares of one title read as one share with two owners.
    std::map<std::string, std::pair<std::string, std::string>> giverOfTitle;  // title -> (id, owner)
    for (const auto& [id, item] : roster().items) {
        if (item.kind != "share") continue;
        const auto [first, isNew] = giverOfTitle.emplace(item.title, std::make_pair(id, item.owner));
        if (!isNew && first->second.second != item.owner)
            faults.push_back("roster: \"" + item.title + "\" is " + first->second.first + " of " + first->second.second +
                             " and " + id + " of " + item.owner);
    }
    for (const Answer& answer : answers()) {
        const bool listsItems = std::any_of(kItemAnswers.begin(), kItemAnswers.end(), [&](const std::string& prefix) {
            return answer.name.rfind(prefix, 0) == 0;
        });
        if (listsItems) walk(answer.value, [&](const Value& row) {
            auto check = [&](const Value& record, const Value* owner) {
                const std::string id = recordId(record);
                // Shares, requests and wishes have numbers; a feedback post ("fb1") is none of them.
                const bool number = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (!record["title"].isString() || !number) return;
                const auto found = roster().items.find(id);
                if (found == roster().items.end()) {
                    faults.push_back(answer.name + ": \"" + record["title"].asString() + "\" (" + id +
                                     ") is not in the roster");
                    return;
                }
                if (record["title"].asString() != found->second.title)
                    faults.push_back(answer.name + ": " + id + " titled \"" + record["title"].asString() +
                                     "\", not " + found->second.title);
                // A thing is sent from where its owner lives. A member's application
                // carries his own delivery address flat beside the thing's title.
                const Value& address = record["detailAddress"];
                const bool application = record["applicantId"].isString();
                const std::string city =
                    (address.isDictionary() ? address["cityName"] : application ? Value() : record["cityName"])
                        .stringValue();
                const auto giver = roster().members.find(found->second.owner);
                if (!city.empty() && giver != roster().members.end() && !giver->second.city.empty() &&
                    city.rfind(giver->second.city, 0) != 0)
                    faults.push_back(answer.name + ": " + found->second.title + " sent from " + city + ", but " +
                                     giver->second.name + " lives in " + giver->second.city);
                if (!owner) return;
                const ShownMember shown = shownMember(*owner);
                if (shown.fields && shown.id != found->second.owner)
                    faults.push_back(answer.name + ": " + found->second.title + " given by " + shown.id + ", not " +
                                     found->second.owner);
            };
            // A row pairs the thing with its giver ("donatorInfo") or wisher ("userInfo").
            for (const char* key : {"donationInfo", "shareInfo", "donation", "wishSimpleInfo"}) {
                if (!row[key].isDictionary()) continue;
                const char* ownerKey = std::string(key) == "wishSimpleInfo" ? "userInfo" : "donatorInfo";
                check(row[key], row[ownerKey].isDictionary() ? &row[ownerKey] : nullptr);
            }
            check(row, nullptr);
        });
        // A member page shows the member's own shares, each by one of its pictures.
        const std::string pagePrefix = "user/page@otherUserId=";
        if (answer.name.rfind(pagePrefix, 0) == 0) {
            const std::string member = answer.name.substr(pagePrefix.size(), answer.name.size() - pagePrefix.size() - 5);
            const Value& shares = answer.value["res"]["simpleSHAInfo"];
            for (const Value& share : shares.isArray() ? shares.asArray() : Array{}) {
                const auto found = roster().items.find(share["donationId"].stringValue());
                const std::string icon = share["icon"].stringValue();
                const std::string prefix = kSandbox + "pictures/";
                if (found == roster().items.end() || found->second.owner != member)
                    faults.push_back(answer.name + ": the share " + share["donationId"].stringValue() +
                                     " is not this member's");
                else if (icon.rfind(prefix, 0) != 0 || !found->second.pictures.count(icon.substr(prefix.size())))
                    faults.push_back(answer.name + ": " + found->second.title + " shown by " + icon);
            }
        }
        // A notice about "your share" names one of the member's own shares by one of its pictures.
        if (answer.name == "friend/notices.json") {
            for (const Value& notice : answer.value["res"]["replies"].asArray()) {
                const auto found = roster().items.find(notice["keyWord"].stringValue());
                const std::string picture = notice["shareInfo"]["firstImg"].stringValue();
                const std::string prefix = kSandbox + "pictures/";
                if (found == roster().items.end() || found->second.owner != "10001")
                    faults.push_back(answer.name + ": the notice on " + notice["keyWord"].stringValue() +
                                     ", a share not the member's");
                else if (picture.rfind(prefix, 0) != 0 || !found->second.pictures.count(picture.substr(prefix.size())))
                    faults.push_back(answer.name + ": " + found->second.title + " shown by " + picture);
            }
        }
        // An auction's count of bidders ("出豆竞拍 N人") is the length of its bidders' list.
        const std::string detailPrefix = "share/detail@id=";
        if (answer.name.rfind(detailPrefix, 0) == 0 && answer.value["res"].contains("applyNum")) {
            const std::string id = answer.name.substr(detailPrefix.size(), answer.name.size() - detailPrefix.size() - 5);
            const fs::path bids = fs::path(kData) / "api" / ("auction/bids@id=" + id + "@sPage=1.json");
            const std::string count = answer.value["res"]["applyNum"].stringValue();
            if (fs::exists(bids) && std::to_string(readJson(bids)["res"]["applies"].size()) != count)
                faults.push_back(answer.name + ": " + count + " bidders, but its list holds " +
                                 std::to_string(readJson(bids)["res"]["applies"].size()));
        }
        // A detail counts its giver's sharing ("参与分享 N次") as his own page does.
        if ((answer.name == "share/detail.json" || answer.name.rfind(detailPrefix, 0) == 0) &&
            answer.value["res"].contains("participateNum")) {
            const std::string owner = answer.value["res"]["donatorInfo"]["userId"].stringValue();
            const fs::path page = fs::path(kData) / "api" / ("user/page@otherUserId=" + owner + ".json");
            if (fs::exists(page)) {
                const Value res = readJson(page)["res"];
                std::string count = res["participateNum"].stringValue();
                if (count.empty()) count = res["donationNum"].stringValue();
                if (answer.value["res"]["participateNum"].stringValue() != count)
                    faults.push_back(answer.name + ": its giver took part " +
                                     answer.value["res"]["participateNum"].stringValue() + " times, his page says " +
                                     count);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The pictures a record names, found from its own fields: every value that
// names a file under pictures/ (alone, in an array or in a comma-separated
// list), in the record and in the plain objects inside it (a post's
// snapshot). Not those of a record inside it (it has a title of its own), nor
// a member's avatar.
void collectPictures(const Value& object, std::vector<std::string>& pictures) {
    const std::string prefix = kSandbox + "pictures/";
    const ShownMember member = shownMember(object);
    std::function<void(const Value&)> add = [&](const Value& value) {
        if (value.isArray()) {
            for (const Value& item : value.asArray()) add(item);
        } else if (value.isDictionary()) {
            if (!value.contains("title")) collectPictures(value, pictures);
        } else if (value.isString()) {
            std::stringstream list(value.asString());
            for (std::string part; std::getline(list, part, ',');) {
                const auto start = part.find_first_not_of(' ');
                if (start != std::string::npos && part.compare(start, prefix.size(), prefix) == 0)
                    pictures.push_back(part.substr(start + prefix.size()));
            }
        }
    };
    for (const auto& [key, value] : object.asDictionary()) {
        if (member.fields && std::find(member.fields->avatars.begin(), member.fields->avatars.end(), key) !=
                                 member.fields->avatars.end())
            continue;
        add(value);
    }
}

std::vector<std::string> picturesOf(const Value& record) {
    std::vector<std::string> pictures;
    if (record.isDictionary()) collectPictures(record, pictures);
    return pictures;
}

TEST(SampleWorld, EveryRecordsPicturesShowWhatItsTitleNames) {
    std::vector<std::string> faults;
    std::set<std::string> unknown;
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& record) {
            if (!record["title"].isString()) return;
            const std::string& title = record["title"].asString();
            std::set<std::string> named;
            for (const auto& [subject, words] : roster().wordsOfSubject)
                for (const std::string& word : words)
                    if (title.find(word) != std::string::npos) named.insert(subject);
            for (const std::string& picture : picturesOf(record)) {
                const auto subject = roster().subjectOfPicture.find(picture);
                if (subject == roster().subjectOfPicture.end()) {
                    // Banners, plates and avatars are not things; a thing's picture is in the roster.
                    const bool thing = picture.rfind("items/", 0) == 0 || picture.find("share_") != std::string::npos ||
                                       picture.find("item_") != std::string::npos;
                    if (thing) unknown.insert(answer.name + ": \"" + title + "\" with " + picture);
                    continue;
                }
                if (!named.empty() && !named.count(subject->second))
                    faults.push_back(answer.name + ": \"" + title + "\" pictured by " + picture + " (" +
                                     subject->second + ")");
            }
        });
    }
    for (const std::string& fault : unknown) faults.push_back(fault + ", a picture of no known subject");
    for (const auto& [picture, subject] : roster().subjectOfPicture)
        if (!fs::exists(fs::path(kData) / "pictures" / picture)) faults.push_back("roster: " + picture + " is missing");
    EXPECT_TRUE(faults.empty()) << report(faults);
}

TEST(SampleWorld, EveryFriendIsAFriendOnHisOwnPageAndNoneAsksAgain) {
    std::vector<std::string> faults;
    std::set<std::string> friends;
    for (const Answer& answer : answers()) {
        if (answer.name != "friend/list.json") continue;
        for (const Value& friendRow : answer.value["res"]["friends"].asArray()) {
            if (friendRow["symbol"].stringValue() == "1") continue;  // the official team
            const std::string id = friendRow["userid"].stringValue();
            friends.insert(id);
            const std::string page = "user/page@otherUserId=" + id + ".json";
            if (friendRow["true_name"].stringValue().empty())
                faults.push_back("friend " + id + " has no name");
            if (!hasAnswer(page)) {
                faults.push_back("friend " + id + " has no page of his own");
                continue;
            }
            const Value pageValue = readJson(fs::path(kData) / "api" / page);
            if (pageValue["res"]["isFriend"].stringValue() != "true")
                faults.push_back("friend " + id + " (" + friendRow["true_name"].stringValue() +
                                 ") is not a friend on his page");
        }
    }
    // Who asks to become a friend is none yet.
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("friend/requests", 0) != 0) continue;
        for (const Value& request : answer.value["res"].isArray() ? answer.value["res"].asArray() : Array{})
            if (friends.count(request["userid"].stringValue()))
                faults.push_back(answer.name + ": " + request["true_name"].stringValue() +
                                 " asks to become a friend, but is one already");
    }
    // The chat set-up's friend request comes from one the request list shows.
    bool askerListed = false;
    for (const Answer& answer : answers())
        if (answer.name == "friend/requests.json")
            for (const Value& request : answer.value["res"].isArray() ? answer.value["res"].asArray() : Array{})
                askerListed = askerListed || (request["username"].stringValue() == kSandboxChatAsker.user &&
                                              request["true_name"].stringValue() == kSandboxChatAsker.name);
    if (!askerListed)
        faults.push_back(std::string("the chat set-up's request from ") + kSandboxChatAsker.name +
                         " is not in friend/requests.json");
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// "杭州市" and "浙江省" name the same places as "杭州" and "浙江".
std::string placeName(std::string name) {
    for (const std::string suffix : {"市", "省"})
        if (name.size() > suffix.size() * 2 && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.erase(name.size() - suffix.size());
    return name;
}

std::string cityOf(const Value& address) {
    return placeName(address.isDictionary() ? address["cityName"].stringValue() : address.stringValue());
}

// Each member lives in his roster's city: what he receives goes there, what
// he gives is sent from there.
TEST(SampleWorld, EveryMemberReceivesAndSendsInHisOwnCity) {
    std::vector<std::string> faults;
    auto check = [&](const std::string& answer, const std::string& id, const std::string& city, const char* what) {
        const auto found = roster().members.find(id);
        if (found == roster().members.end() || city.empty() || city == found->second.city) return;
        faults.push_back(answer + ": " + found->second.name + " " + what + " " + city + ", not " + found->second.city);
    };
    auto named = [](const std::string& name) -> std::string {
        for (const auto& [id, member] : roster().members)
            if (!name.empty() && (member.name == name || member.realName == name)) return id;
        return {};
    };
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& row) {
            // A hand-over goes to the receiver it names, else to the member beside it.
            const ShownMember beside = shownMember(row["userInfo"]);
            if (row["detailInfo"].isDictionary() && beside.fields) {
                const std::string receiver = named(row["detailInfo"]["realName"].stringValue());
                check(answer.name, receiver.empty() ? beside.id : receiver,
                      cityOf(row["detailInfo"]["detailAddress"]), "receives in");
            }
            // An applicant's delivery on the deal page.
            const ShownMember self = shownMember(row);
            if (row["expressInfo"].isDictionary() && self.fields)
                check(answer.name, self.id, cityOf(row["expressInfo"]), "receives in");
            // An application or a campaign's collection, unless it goes to a store.
            for (const char* key : {"applicationUserInfo", "requestUserInfo"}) {
                const ShownMember applicant = shownMember(row[key]);
                if (applicant.fields && row["detailAddress"].isDictionary() && row["storeName"].stringValue().empty())
                    check(answer.name, applicant.id, cityOf(row["detailAddress"]), "receives in");
            }
            // A bid's delivery.
            if (row["applyInfo"].isDictionary() && beside.fields && row["applyInfo"]["storeName"].stringValue().empty())
                check(answer.name, beside.id, cityOf(row["applyInfo"]["detailAddress"]), "receives in");
            // A share is sent from its giver's city.
            for (const auto& [thingKey, ownerKey] : {std::pair{"shareInfo", "donatorInfo"},
                                                    std::pair{"donationInfo", "donatorInfo"},
                                                    std::pair{"donationInfo", "userInfo"}}) {
                const Value& thing = row[thingKey];
                const ShownMember owner = shownMember(row[ownerKey]);
                if (!thing.isDictionary() || !thing.contains("title") || !owner.fields) continue;
                check(answer.name, owner.id, placeName(thing["cityName"].stringValue()), "gives from");
                check(answer.name, owner.id, cityOf(thing["detailAddress"]), "gives from");
            }
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// Wherever a member is marked a friend or not, the mark is the friend list's.
TEST(SampleWorld, EveryFriendMarkIsTheFriendLists) {
    std::set<std::string> friends;
    for (const Answer& answer : answers())
        if (answer.name == "friend/list.json")
            for (const Value& friendRow : answer.value["res"]["friends"].asArray())
                if (friendRow["symbol"].stringValue() != "1") friends.insert(friendRow["userid"].stringValue());
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            const std::string mark = object["isFriend"].stringValue();
            if (!shown.fields || mark.empty()) return;
            const bool marked = mark == "1" || mark == "true";
            if (marked != (friends.count(shown.id) > 0))
                faults.push_back(answer.name + ": member " + shown.id + (marked ? " marked a friend" : " marked no friend"));
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// Lists whose rows open a share's, a wish's or an article's own page, by the
// id field their rows carry.
struct Linked {
    const char* listPrefix;  // answers under this name
    const char* rowKey;      // the object of one row that holds the thing ("shareInfo")
    const char* idKey;
    const char* detail;  // the answer the row opens, with the id
};
const std::vector<Linked> kLinks = {
    {"wish/list", "wishSimpleInfo", "requestId", "wish/detail@id="},
    {"wish/member", "wishSimpleInfo", "requestId", "wish/detail@id="},
    {"wish/helped", "wishSimpleInfo", "requestId", "wish/detail@id="},
    {"search/wishes", "wishSimpleInfo", "requestId", "wish/detail@id="},
    {"channel/shares", "shareInfo", "id", "share/detail@id="},
    {"search/shares", "shareInfo", "id", "share/detail@id="},
    {"share/tagList", "donationInfo", "id", "share/detail@id="},
    {"share/tagPage", "donationInfo", "id", "share/detail@id="},
    {"discovery/list", "detailInfo", "id", "discovery/detail@id="},
};

TEST(SampleWorld, EveryIdAListLinksToHasAnAnswerOfItsOwn) {
    std::vector<std::string> faults;
    std::set<std::string> seen;
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            if (!shown.fields || shown.id == "0" || shown.id == "10001") return;  // the system; the member himself
            const std::string page = "user/page@otherUserId=" + shown.id + ".json";
            if (!hasAnswer(page) && seen.insert(page).second)
                faults.push_back(answer.name + ": member " + shown.id + " has no page of his own");
        });
        for (const Linked& link : kLinks) {
            if (answer.name.rfind(link.listPrefix, 0) != 0) continue;
            walk(answer.value, [&](const Value& row) {
                const Value& record = row[link.rowKey];
                const std::string id = record[link.idKey].stringValue();
                const std::string detail = std::string(link.detail) + id + ".json";
                if (record.isDictionary() && !id.empty() && !hasAnswer(detail) && seen.insert(detail).second)
                    faults.push_back(answer.name + ": " + id + " has no answer of its own (" + detail + ")");
            });
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// What a friend-circle post shows wherever it is shown: its text, its pictures,
// its praises and its comments (commenter and words).
std::string circlePostShown(const Value& post) {
    const Value& info = post["snapshotInfo"];
    const Value& relate = post["relateToSnapshotInfo"];
    std::string shown = "text \"" + info["content"].stringValue() + "\"; pictures";
    const Value& imgs = info["imgs"];
    for (const Value& picture : imgs.isArray() ? imgs.asArray() : Array{}) shown += " " + picture.stringValue();
    shown += "; praised by " + relate["praises"]["praiseCount"].stringValue() + "; comments";
    const Value& comments = relate["comments"]["comments"];
    for (const Value& comment : comments.isArray() ? comments.asArray() : Array{})
        shown += " " + comment["true_name"].stringValue() + ": " + comment["content"].stringValue();
    return shown;
}

// A friend-circle post reads the same in the circle's list and in its detail.
TEST(SampleWorld, EveryCirclePostReadsTheSameInTheListAndItsDetail) {
    std::vector<std::string> faults;
    std::map<std::string, std::pair<std::string, std::string>> firstSeen;  // id -> (answer, shown)
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& post) {
            if (!post["snapshotInfo"].isDictionary() || !post["relateToSnapshotInfo"].isDictionary()) return;
            const std::string id = post["snapshotInfo"]["id"].stringValue();
            if (id.empty()) return;
            const std::string shown = circlePostShown(post);
            const auto [seen, first] = firstSeen.try_emplace(id, answer.name, shown);
            if (!first && seen->second.second != shown)
                faults.push_back(answer.name + ": the post " + id + " shows " + shown + "\n    but " +
                                 seen->second.first + " shows " + seen->second.second);
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

bool hasRows(const Value& value) {
    if (value.isArray()) return !value.empty();
    if (!value.isDictionary()) return false;
    for (const auto& [key, item] : value.asDictionary())
        if (hasRows(item)) return true;
    return false;
}

// A later page is never the first again: a list's second page answers other
// rows, or none.
TEST(SampleWorld, NoLaterPageRepeatsTheFirst) {
    std::vector<std::string> faults;
    std::map<std::string, const Answer*> byName;
    for (const Answer& answer : answers()) byName[answer.name] = &answer;
    for (const Answer& answer : answers()) {
        for (const char* later : {"@sPage=2", "@sPage=3"}) {
            const auto at = answer.name.find(later);
            if (at == std::string::npos) continue;
            std::string first = answer.name;
            first.erase(at, std::string(later).size());
            for (const std::string& candidate : {first, std::string(answer.name).replace(at, 8, "@sPage=1")}) {
                const auto found = byName.find(candidate);
                const Value& rows = answer.value["res"];
                if (found != byName.end() && hasRows(rows) && rows == found->second->value["res"])
                    faults.push_back(answer.name + " repeats " + candidate);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}


// ---- What the sandbox answers to a request ----------------------------------------------------

using Fields = std::vector<std::pair<std::string, std::string>>;

// The answer file (its name under api/) that answers `base` ("share/detail") with these fields, or
// nothing, chosen as the sandbox chooses it.
std::optional<std::string> answerNameFor(const std::string& base, const Fields& fields) {
    RecordedRequest request;
    request.fields = fields;
    const auto chosen = chooseFixture(kData, "api/" + base, request);
    if (!chosen) return std::nullopt;
    return fs::relative(*chosen, fs::path(kData) / "api").string();
}

const Answer* answerNamed(const std::string& name) {
    for (const Answer& answer : answers())
        if (answer.name == name) return &answer;
    return nullptr;
}

const Answer* answerFor(const std::string& base, const Fields& fields) {
    const auto name = answerNameFor(base, fields);
    return name ? answerNamed(*name) : nullptr;
}

// "share/detail@id=3101.json" -> "share/detail", and its conditions.
std::string baseOf(const std::string& name) {
    const std::string stem = name.substr(0, name.size() - 5);
    const auto folder = stem.rfind('/');
    const auto at = stem.find('@', folder == std::string::npos ? 0 : folder);
    return at == std::string::npos ? stem : stem.substr(0, at);
}

Fields conditionsOf(const std::string& name) {
    const std::string base = baseOf(name);
    const auto folder = base.rfind('/');
    const std::string file = name.substr(folder == std::string::npos ? 0 : folder + 1);
    const auto conditions = fixtureConditions(file, base.substr(folder == std::string::npos ? 0 : folder + 1));
    return conditions ? *conditions : Fields{};
}

// A time as the answer gives it ("${DATE:NOW-600}" or "20241203103000000"), as
// "yyyyMMddHHmmss" at the time the test runs; empty if it is none.
std::string momentOf(const Value& value) {
    static const long long now = static_cast<long long>(std::time(nullptr));
    const std::string text = fillFixture(value.stringValue(), {}, now);
    if (text.size() < 14 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return text.substr(0, 14);
}

// ---- Pushes -----------------------------------------------------------------------------------

// The pushes whose "去看看" opens a thing by the payload's "id", and the answer that shows it.
struct PushOpening {
    const char* type;
    const char* answer;
    const char* field;
};
const std::vector<PushOpening> kPushOpenings = {
    {"APP", "share/detail", "id"},        {"TA", "share/detail", "id"},      {"REQ_CFM", "share/detail", "id"},
    {"APPROVA_SHA", "share/detail", "id"}, {"APPROVA_REQ", "share/detail", "id"},
    {"AUCTION", "share/detail", "id"},    {"REQ", "request/detail", "requestId"},
};

bool showsTitle(const Value& value, const std::string& title) {
    bool found = false;
    walk(value, [&](const Value& object) { found = found || object["title"].stringValue() == title; });
    return found;
}

// A push names (in 《》) the thing its "去看看" opens.
TEST(SampleWorld, EveryPushNamesWhatItOpens) {
    std::vector<std::string> faults;
    for (const auto& entry : fs::directory_iterator(fs::path(kData) / "pushes")) {
        const Value push = readJson(entry.path());
        const std::string type = push["msgType"].stringValue();
        const auto opening = std::find_if(kPushOpenings.begin(), kPushOpenings.end(),
                                          [&](const PushOpening& o) { return type == o.type; });
        if (opening == kPushOpenings.end()) continue;
        const std::string text = push["title"].stringValue();
        const auto open = text.find("《");
        const auto close = text.find("》", open);
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string named = text.substr(open + 3, close - open - 3);
        const std::string id = push["id"].stringValue();
        const auto answer = answerNameFor(opening->answer, {{opening->field, id}});
        const Answer* shown = answer ? answerNamed(*answer) : nullptr;
        if (!shown || !showsTitle(shown->value, named))
            faults.push_back(entry.path().filename().string() + ": names 《" + named + "》 but opens " + id +
                             (answer ? " (" + *answer + ")" : std::string(" (no answer)")));
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- A member's figures -----------------------------------------------------------------------

// A member's registration date, how often he took part and how many things he shared read as on
// his own page, wherever an answer shows them beside him.
TEST(SampleWorld, EveryMembersFiguresAreTheSameInEveryAnswer) {
    std::vector<std::string> faults;
    const std::string pagePrefix = "user/page@otherUserId=";
    auto memberBeside = [](const Value& object) -> std::string {
        for (const char* key : {"myInfo", "donatorInfo", "userInfo"}) {
            const ShownMember shown = shownMember(object[key]);
            if (shown.fields) return shown.id;
        }
        return {};
    };
    for (const Answer& answer : answers()) {
        if (answer.name.rfind(pagePrefix, 0) == 0) continue;
        walk(answer.value, [&](const Value& object) {
            // A follow row tells how many things he shared: "分享了12件宝贝", "喜欢手作，分享了7件宝贝".
            const std::string told = object["content"].stringValue(), shared = "分享了", things = "件宝贝";
            if (const auto from = told.find(shared), to = told.find(things);
                from != std::string::npos && to != std::string::npos && to > from) {
                const std::string id = memberBeside(object);
                const Answer* page = id.empty() ? nullptr : answerNamed(pagePrefix + id + ".json");
                const std::string count = told.substr(from + shared.size(), to - from - shared.size());
                if (page && roster().members.count(id) && count != page->value["res"]["donationNum"].stringValue())
                    faults.push_back(answer.name + ": " + roster().members.at(id).name + " \"" + told + "\", his page says he shared " +
                                     page->value["res"]["donationNum"].stringValue());
            }
            if (!object.contains("registerTm") && !object.contains("participateNum")) return;
            const std::string id = memberBeside(object);
            const Answer* page = id.empty() ? nullptr : answerNamed(pagePrefix + id + ".json");
            if (!page) return;
            const Value& res = page->value["res"];
            const std::string registered = res["relateToUser"]["registerTm"].isString()
                                               ? res["relateToUser"]["registerTm"].stringValue()
                                               : res["userInfo"]["registerTm"].stringValue();
            std::string count = res["participateNum"].stringValue();
            if (count.empty()) count = res["donationNum"].stringValue();
            const std::string name = roster().members.count(id) ? roster().members.at(id).name : id;
            if (object["registerTm"].isString() && momentOf(object["registerTm"]) != momentOf(Value(registered)))
                faults.push_back(answer.name + ": " + name + " registered " + object["registerTm"].stringValue() +
                                 ", his page says " + registered);
            if (object["participateNum"].isString() && object["participateNum"].stringValue() != count)
                faults.push_back(answer.name + ": " + name + " took part " + object["participateNum"].stringValue() +
                                 " times, his page says " + count);
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The sample member's beans, wherever an answer tells him his own: his bean
// centre's figure is the exchange's, the lottery's, his page's and the one a
// share's detail gives the bid screen.
TEST(SampleWorld, TheMembersBeansAreOneFigureWherever) {
    const Answer* centre = answerNamed("flower/data.json");
    ASSERT_TRUE(centre);
    const std::string beans = centre->value["res"]["beans"].stringValue();
    ASSERT_FALSE(beans.empty());
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        const bool tells = answer.name.rfind("share/detail", 0) == 0 || answer.name.rfind("exchange/goods", 0) == 0 ||
                           answer.name.rfind("lottery/detail", 0) == 0 || answer.name == "user/page@otherUserId=10001.json";
        if (!tells) continue;
        walk(answer.value, [&](const Value& object) {
            if (object["bean"].isString() && object["bean"].stringValue() != beans)
                faults.push_back(answer.name + ": his beans " + object["bean"].stringValue() + ", his bean centre says " + beans);
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A live share's detail tells its state and how many may apply, so that its
// apply entry speaks of the share as it stands: none reads "超过人数上限"
// with nobody applied.
TEST(SampleWorld, EveryLiveShareTellsHowManyMayApply) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("share/detail", 0) != 0) continue;
        const Value& res = answer.value["res"];
        const Value& info = res["shareInfo"];
        if (!info.isDictionary() || info["shareType"].stringValue() != "GOODS") continue;
        if (info["state"].stringValue().empty() || info["maxAppCount"].stringValue().empty()) {
            faults.push_back(answer.name + ": no state or no limit of applicants");
            continue;
        }
        if (std::atol(info["maxAppCount"].stringValue().c_str()) < 1)
            faults.push_back(answer.name + ": room for no applicant at all");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- One thing, one story ---------------------------------------------------------------------

// The answers that list shares beside their own detail.
const std::vector<std::string> kShareLists = {"share/tagList",       "share/tagPage", "channel/shares",
                                              "search/shares",       "activity/diyShares", "share/member",
                                              "channel/collectedShares", "channel/memberShares"};

// A thing reads alike wherever it is shown: its giver, title, story, date and
// counts; a post opens a thing of its own author, with an answer of its own;
// a member's avatar opens his own circle.
TEST(SampleWorld, EveryThingHasOneOwnerOneStoryOneDate) {
    std::vector<std::string> faults;
    // The thing as its own detail tells it.
    std::map<std::string, const Value*> detailOf;
    const std::string detailPrefix = "share/detail@id=";
    for (const Answer& answer : answers())
        if (answer.name.rfind(detailPrefix, 0) == 0 && answer.value["res"]["shareInfo"].isDictionary())
            detailOf[answer.name.substr(detailPrefix.size(), answer.name.size() - detailPrefix.size() - 5)] =
                &answer.value["res"]["shareInfo"];
    auto compare = [&](const std::string& where, const std::string& id, const Value& shown, const Value& told,
                       const char* key) {
        if (shown[key].isString() && told[key].isString() && shown[key].stringValue() != told[key].stringValue())
            faults.push_back(where + ": " + id + "'s " + key + " \"" + shown[key].stringValue() + "\", its detail says \"" +
                             told[key].stringValue() + "\"");
    };
    for (const Answer& answer : answers()) {
        // The classic detail of a share tells its detail's story.
        const std::string classic = "share/donationDetail@id=";
        if (answer.name.rfind(classic, 0) == 0) {
            const std::string id = answer.name.substr(classic.size(), answer.name.size() - classic.size() - 5);
            const auto told = detailOf.find(id);
            if (told != detailOf.end()) {
                const Value& res = answer.value["res"];
                for (const char* key : {"title", "story", "maxAppCount", "donationCount"})
                    compare(answer.name, id, res["donationInfo"], *told->second, key);
                compare(answer.name, id, res["donationAction"], *told->second, "donationCount");
            }
        }
        // A list's row tells its detail's story, date and counts.
        const bool list = std::any_of(kShareLists.begin(), kShareLists.end(),
                                      [&](const std::string& base) { return answer.name.rfind(base, 0) == 0; });
        if (list) walk(answer.value, [&](const Value& record) {
            const auto told = detailOf.find(record["id"].stringValue());
            if (told == detailOf.end() || record["title"].stringValue() != (*told->second)["title"].stringValue()) return;
            for (const char* key : {"story", "maxAppCount", "donationCount"})
                compare(answer.name, told->first, record, *told->second, key);
            if (record["createTm"].isString() && (*told->second)["createTm"].isString() &&
                momentOf(record["createTm"]) != momentOf((*told->second)["createTm"]))
                faults.push_back(answer.name + ": " + told->first + " posted " + record["createTm"].stringValue() +
                                 ", its detail says " + (*told->second)["createTm"].stringValue());
        });
        // A post about a share, an auction or a wish opens its author's own thing.
        if (answer.name.rfind("community/posts", 0) != 0) continue;
        const ShownMember circleOwner = shownMember(answer.value["res"]["userInfo"]);
        for (const Value& post : answer.value["res"]["snapshots"].isArray() ? answer.value["res"]["snapshots"].asArray()
                                                                            : Array{}) {
            const Value& info = post["snapshotInfo"];
            const std::string type = info["_type"].stringValue();
            if (type != "SHA" && type != "AUCTION" && type != "WISH") continue;
            const std::string key = info["_key"].stringValue();
            const ShownMember author = post["user"].isDictionary() ? shownMember(post["user"]) : circleOwner;
            const auto thing = roster().items.find(key);
            const std::string where = answer.name + ": the post " + info["id"].stringValue();
            if (thing == roster().items.end()) {
                faults.push_back(where + " opens " + key + ", no thing of the roster");
                continue;
            }
            if (author.fields && author.id != thing->second.owner)
                faults.push_back(where + " of " + author.id + " opens " + thing->second.title + " of " +
                                 thing->second.owner);
            if (post["title"].isString() && post["title"].stringValue() != thing->second.title)
                faults.push_back(where + " titled \"" + post["title"].stringValue() + "\" opens " + thing->second.title);
            const std::string detail = (type == "WISH" ? "wish/detail@id=" : "share/detail@id=") + key + ".json";
            if (!hasAnswer(detail)) faults.push_back(where + " opens " + key + ", which has no answer of its own");
        }
    }
    // Every member a feed shows opens his own circle, never the sample member's feed.
    std::set<std::string> shownInFeeds;
    for (const Answer& answer : answers())
        if (answer.name.rfind("community/posts", 0) == 0) walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            if (shown.fields && shown.id != "10001" && shown.id != "0") shownInFeeds.insert(shown.id);
        });
    for (const std::string& id : shownInFeeds) {
        for (const Fields& asked : {Fields{{"isFilter", "false"}, {"minTm", ""}, {"otherUserId", id}, {"pageSize", "5"}},
                                    Fields{{"minTm", ""}, {"otherUserId", id}}}) {
            const Answer* circle = answerFor("community/posts", asked);
            const std::string owner = circle ? circle->value["res"]["userInfo"]["userId"].stringValue() : "";
            if (owner != id)
                faults.push_back("community/posts: the circle of " + id + " is answered by " +
                                 (circle ? circle->name + " (of " + owner + ")" : std::string("nothing")));
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Time -------------------------------------------------------------------------------------

// A comment comes after the thing it is about: a share's comments after the
// share, a post's after the post.
TEST(SampleWorld, NoCommentIsOlderThanItsThing) {
    std::vector<std::string> faults;
    auto checkComments = [&](const std::string& where, const Value& comments, const Value& posted) {
        const std::string thing = momentOf(posted);
        if (thing.empty()) return;
        walk(comments, [&](const Value& comment) {
            const std::string said = momentOf(comment["createTm"]);
            if (!said.empty() && said < thing)
                faults.push_back(where + ": \"" + comment["content"].stringValue() + "\" written " +
                                 comment["createTm"].stringValue() + ", before its thing (" + posted.stringValue() + ")");
        });
    };
    const std::string commentsPrefix = "share/comments@key=";
    // The replies to a feedback post, under the post its detail tells.
    if (const Answer* feedback = answerNamed("feedback/detail.json"))
        for (const Answer& answer : answers())
            if (baseOf(answer.name) == "comment/list" && answer.name.find("@type=FB") != std::string::npos)
                checkComments(answer.name, answer.value["res"], feedback->value["res"]["createTm"]);
    for (const Answer& answer : answers()) {
        if (answer.name.rfind(commentsPrefix, 0) == 0) {
            std::string id = answer.name.substr(commentsPrefix.size());
            id = id.substr(0, id.find_first_of("@."));
            if (const Answer* detail = answerNamed("share/detail@id=" + id + ".json"))
                checkComments(answer.name, answer.value["res"], detail->value["res"]["shareInfo"]["createTm"]);
        }
        walk(answer.value, [&](const Value& post) {
            if (!post["snapshotInfo"].isDictionary()) return;
            checkComments(answer.name, post["relateToSnapshotInfo"]["comments"], post["snapshotInfo"]["createTm"]);
            // A post about a share comes after the share.
            const std::string type = post["snapshotInfo"]["_type"].stringValue();
            const Answer* detail = type == "SHA" || type == "AUCTION"
                                       ? answerNamed("share/detail@id=" + post["snapshotInfo"]["_key"].stringValue() + ".json")
                                       : nullptr;
            const std::string posted = momentOf(post["snapshotInfo"]["createTm"]);
            const Value& shared = detail ? detail->value["res"]["shareInfo"]["createTm"] : Value();
            if (detail && !posted.empty() && !momentOf(shared).empty() && posted < momentOf(shared))
                faults.push_back(answer.name + ": the post " + post["snapshotInfo"]["id"].stringValue() + " written " +
                                 post["snapshotInfo"]["createTm"].stringValue() + ", before its share (" +
                                 shared.stringValue() + ")");
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A circle post lists its comments from the newest, as the app puts one a
// member writes: first, so it stands where it stood when the post loads again.
TEST(SampleWorld, EveryCirclePostsCommentsRunFromTheNewest) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers())
        walk(answer.value, [&](const Value& post) {
            if (!post["snapshotInfo"].isDictionary()) return;
            const Value& comments = post["relateToSnapshotInfo"]["comments"]["comments"];
            if (!comments.isArray()) return;
            std::string newer;
            for (const Value& comment : comments.asArray()) {
                const std::string said = momentOf(comment["createTm"]);
                if (!newer.empty() && !said.empty() && said > newer)
                    faults.push_back(answer.name + ": the post " + post["snapshotInfo"]["id"].stringValue() + "'s \"" +
                                     comment["content"].stringValue() + "\" stands under an older comment");
                if (!said.empty()) newer = said;
            }
        });
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Pages ------------------------------------------------------------------------------------

// What the sandbox serves the sample member asking `base` with these fields:
// the answering file's name and its "res" (its none where it has none).
struct Served {
    std::string name;
    Value res;
};
Served served(const std::string& base, const Fields& fields);

// The next page after an answer, as the sandbox chooses it, never answers the
// same rows again: a list pulled to its end shows each row once.
TEST(SampleWorld, NoNextPageAnswersThePageBeforeAgain) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (!hasRows(answer.value["res"])) continue;
        const std::string base = baseOf(answer.name);
        Fields fields = conditionsOf(answer.name);
        for (auto& [field, value] : fields)
            if (value == "*") value = "1";
        // Lists paged by number ask for the next one (a list is paged where a
        // page of it is chosen by no other field than this answer's); lists
        // paged by time ask from an earlier time.
        std::set<std::string> mine;
        for (const auto& [field, value] : fields) mine.insert(field);
        bool paged = false;
        for (const Answer& other : answers()) {
            if (baseOf(other.name) != base) continue;
            const Fields theirs = conditionsOf(other.name);
            const bool byPage = std::any_of(theirs.begin(), theirs.end(), [](const auto& f) { return f.first == "sPage"; });
            const bool sameList = std::all_of(theirs.begin(), theirs.end(),
                                              [&](const auto& f) { return f.first == "sPage" || mine.count(f.first); });
            paged = paged || (byPage && sameList);
        }
        Fields next = fields;
        const auto page = std::find_if(next.begin(), next.end(), [](const auto& f) { return f.first == "sPage"; });
        if (page != next.end()) {
            page->second = std::to_string(std::stoi(page->second) + 1);
        } else if (paged) {
            next.emplace_back("sPage", "2");
        } else {
            const auto time = std::find_if(next.begin(), next.end(), [](const auto& f) { return f.first == "minTm"; });
            if (time == next.end() || !time->second.empty()) continue;
            time->second = "20000101000000000";
        }
        std::sort(next.begin(), next.end());
        const Served nextPage = served(base, next);
        if (nextPage.res == answer.value["res"])
            faults.push_back(answer.name + ": its next page is answered by " + nextPage.name + ", the same rows again");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Pictures and avatars ---------------------------------------------------------------------

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A thing of the roster is pictured only by pictures of what its title names
// (the roster's manifest of pictures), and no two of its pictures are one
// picture twice.
TEST(SampleWorld, EveryThingsPicturesAreItsOwnAndEachDifferent) {
    std::vector<std::string> faults;
    auto named = [](const std::string& title) {
        std::set<std::string> subjects;
        for (const auto& [subject, words] : roster().wordsOfSubject)
            for (const std::string& word : words)
                if (title.find(word) != std::string::npos) subjects.insert(subject);
        return subjects;
    };
    for (const auto& [id, item] : roster().items) {
        if (item.kind != "share" && item.kind != "request" && item.kind != "wish") continue;  // an activity's poster
        const std::set<std::string> subjects = named(item.title);
        for (const std::string& picture : item.pictures) {
            const auto subject = roster().subjectOfPicture.find(picture);
            if (subject != roster().subjectOfPicture.end() && !subjects.count(subject->second))
                faults.push_back("roster: \"" + item.title + "\" (" + id + ") pictured by " + picture + " (" +
                                 subject->second + "), which its title does not name");
        }
    }
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& record) {
            if (!record["title"].isString() || !roster().items.count(recordId(record))) return;
            const Value& imgs = record["imgs"];
            std::map<std::string, std::string> byBytes;
            for (const Value& picture : imgs.isArray() ? imgs.asArray() : Array{}) {
                const std::string url = picture.stringValue();
                const std::string prefix = kSandbox + "pictures/";
                if (url.rfind(prefix, 0) != 0) continue;
                const std::string file = url.substr(prefix.size());
                const auto [first, isNew] = byBytes.emplace(fileBytes(fs::path(kData) / "pictures" / file), file);
                if (!isNew)
                    faults.push_back(answer.name + ": \"" + record["title"].stringValue() + "\" shows " + file +
                                     (file == first->second ? " twice" : " and " + first->second + ", one picture"));
            }
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// An avatar is one member's: no two names wear it, in the roster or in any answer.
TEST(SampleWorld, EveryAvatarBelongsToOneName) {
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> namesOf;  // avatar -> names
    for (const auto& [id, member] : roster().members) namesOf[member.avatar].insert(member.name);
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            if (!shown.fields) return;
            std::string name;
            for (const char* key : shown.fields->names)
                if (object[key].isString() && !object[key].asString().empty()) name = object[key].asString();
            for (const char* key : shown.fields->avatars) {
                if (std::string(key) == "img" && object.contains("title")) continue;
                if (object[key].isString() && !name.empty()) namesOf[object[key].asString()].insert(name);
            }
        });
    }
    for (const auto& [avatar, names] : namesOf) {
        if (names.size() < 2) continue;
        std::string list;
        for (const std::string& name : names) list += " " + name;
        faults.push_back(avatar + " is worn by" + list);
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Alerts -----------------------------------------------------------------------------------

// The answers whose text the app shows in an alert, and where it reads that text.
struct AlertText {
    const char* answer;
    const char* key;  // under "res"
};
const std::vector<AlertText> kAlertTexts = {
    {"user/registerCode", "message"},  // "成功验证码"
    {"user/passwordCode", "message"},  // "获取验证码"
};

TEST(SampleWorld, EveryAlertAnswerCarriesItsTextWhereTheAppReadsIt) {
    std::vector<std::string> faults;
    for (const AlertText& alert : kAlertTexts) {
        bool found = false;
        for (const Answer& answer : answers()) {
            if (baseOf(answer.name) != alert.answer) continue;
            found = true;
            if (answer.value["flg"].stringValue() == "1" && answer.value["res"][alert.key].stringValue().empty())
                faults.push_back(answer.name + ": no text in res." + alert.key + ", the alert shows a bare title");
        }
        if (!found) faults.push_back(std::string(alert.answer) + ": no answer");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Answers for whom and what is asked ------------------------------------------------------

const char* const kAsker = "10001";

Served served(const std::string& base, const Fields& fields) {
    RecordedRequest request;
    request.fields = fields;
    request.headers = {{"userId", kAsker}};
    const auto chosen = chooseFixture(kData, "api/" + base, request);
    if (!chosen) return {};
    const Answer* answer = answerNamed(fs::relative(*chosen, fs::path(kData) / "api").string());
    if (!answer) return {};
    const Value& res = answer->value["res"];
    if (const auto why = unansweredName(kData, "api/" + base, request, *chosen)) {
        const auto none = parseJSON(noneAnswer(*writeJSON(answer->value), kData, *why));
        return {answer->name + " (none)", none ? (*none)["res"] : Value()};
    }
    return {answer->name, res};
}

// The rows of the first list in `res` (an array itself, or the first array it holds).
Array rowsOf(const Value& res) {
    if (res.isArray()) return res.asArray();
    if (res.isDictionary())
        for (const auto& [key, inner] : res.asDictionary())
            if (inner.isArray()) return inner.asArray();
    return {};
}

// Every row of a list asked page by page ("sPage" 1, 2, ...) until a page has none.
std::vector<Value> allPages(const std::string& base, Fields fields) {
    std::vector<Value> rows;
    fields.emplace_back("sPage", "1");
    for (int page = 1; page <= 10; ++page) {
        fields.back().second = std::to_string(page);
        const Array these = rowsOf(served(base, fields).res);
        if (these.empty()) break;
        rows.insert(rows.end(), these.begin(), these.end());
    }
    return rows;
}

std::string nameOf(const std::string& id) {
    const auto member = roster().members.find(id);
    return member == roster().members.end() ? id : member->second.name + " (" + id + ")";
}

std::vector<std::string> otherMembers() {
    std::vector<std::string> ids;
    for (const auto& [id, member] : roster().members)
        if (id != "0" && id != kAsker) ids.push_back(id);
    return ids;
}

// A list asked for another member is that member's: his shares, his
// applications (for others' things), his circle, the evaluations of him; or none.
TEST(SampleWorld, EveryListAskedForAMemberIsThatMembersOwn) {
    std::vector<std::string> faults;
    for (const std::string& id : otherMembers()) {
        const std::string who = nameOf(id);
        const Served shares = served("channel/memberShares", {{"state", "1"}, {"userId", id}});
        for (const Value& row : rowsOf(shares.res)) {
            const std::string thing = row["shareInfo"]["id"].stringValue();
            const auto item = roster().items.find(thing);
            const std::string owner = item == roster().items.end() ? "" : item->second.owner;
            if (row["donatorInfo"]["userId"].stringValue() != id || owner != id)
                faults.push_back(shares.name + ": " + who + "'s shares list " + thing + " of " + nameOf(owner));
        }
        const Served applications = served("apply/list", {{"otherUserId", id}, {"state", "1"}});
        for (const Value& row : rowsOf(applications.res)) {
            const std::string thing = row["donationId"].stringValue();
            const auto item = roster().items.find(thing);
            if (row["applicantId"].stringValue() != id || (item != roster().items.end() && item->second.owner == id))
                faults.push_back(applications.name + ": " + who + "'s applications hold " + thing + " applied for by " +
                                 nameOf(row["applicantId"].stringValue()));
        }
        const Served circle =
            served("community/posts", {{"isFilter", "false"}, {"minTm", ""}, {"otherUserId", id}, {"pageSize", "5"}});
        const ShownMember circleOwner = shownMember(circle.res["userInfo"]);
        if (circleOwner.fields && circleOwner.id != id)
            faults.push_back(circle.name + ": " + who + "'s circle is " + nameOf(circleOwner.id) + "'s");
        for (const Value& post : rowsOf(circle.res)) {
            const ShownMember author = shownMember(post["user"]);
            if (author.fields && author.id != id)
                faults.push_back(circle.name + ": " + who + "'s circle shows a post of " + nameOf(author.id));
        }
        const Served evaluations = served("evaluation/list", {{"sPage", "1"}, {"userId", id}});
        const ShownMember evaluated = shownMember(evaluations.res["myInfo"]);
        if (evaluated.fields && evaluated.id != id)
            faults.push_back(evaluations.name + ": " + who + "'s evaluations are headed by " + nameOf(evaluated.id));
        for (const Value& row : rowsOf(evaluations.res))
            if (shownMember(row["userInfo"]).id == id)
                faults.push_back(evaluations.name + ": " + who + "'s evaluations hold one by himself");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A thing without comments of its own has none, never another thing's.
TEST(SampleWorld, EveryThingsCommentsAreItsOwnOrNone) {
    std::vector<std::string> faults;
    for (const auto& [id, item] : roster().items) {
        if (item.kind != "share") continue;
        for (const Fields& asked : {Fields{{"key", id}}, Fields{{"key", id}, {"sPage", "1"}}}) {
            const Served comments = served("share/comments", asked);
            const bool own = comments.name.find("@key=") != std::string::npos;
            if (!own && !rowsOf(comments.res).empty())
                faults.push_back(comments.name + ": " + item.title + " (" + id + ") shows the comments of another thing");
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A page past the last file of a list holds no rows: pulled up, a list shows
// each row once. Every answer with rows is asked for a far later page, by
// number and by time.
TEST(SampleWorld, APagePastTheLastIsEmpty) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (!hasRows(answer.value["res"])) continue;
        const std::string base = baseOf(answer.name);
        for (const auto& [field, value] : {std::pair<const char*, const char*>{"sPage", "9"}, {"cur_page", "9"},
                                           {"minTm", "20000101000000000"}}) {
            Fields asked = conditionsOf(answer.name);
            const auto at = std::find_if(asked.begin(), asked.end(), [&](const auto& f) { return f.first == field; });
            if (at != asked.end()) at->second = value;
            else asked.emplace_back(field, value);
            std::sort(asked.begin(), asked.end());
            const Served later = served(base, asked);
            if (later.name.find("@" + std::string(field) + "=") == std::string::npos && hasRows(later.res))
                faults.push_back(later.name + ": " + field + "=" + value + " answers rows, as a first page");
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// Every count a header shows is the length of the list it opens: a circle's
// fans and follows, a member's shares and applications on his page, a
// campaign's donors; a share's applicants and praise read alike on both of its
// details (the lists behind them: EveryCountIsAsLongAsTheListItCounts).
TEST(SampleWorld, EveryHeaderCountsTheListItHeads) {
    std::vector<std::string> faults;
    auto expectCount = [&](const std::string& where, const std::string& what, const Value& shown, std::size_t listed) {
        if (!shown.isNil() && shown.stringValue() != std::to_string(listed))
            faults.push_back(where + ": " + what + " " + shown.stringValue() + " over a list of " + std::to_string(listed));
    };
    const std::size_t fans = allPages("member/fans", {}).size();
    const std::size_t follows = allPages("member/following", {}).size();
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("community/posts", 0) == 0 && answer.name.find("otherUserId") == std::string::npos) {
            expectCount(answer.name, "粉丝", answer.value["res"]["numbers"]["fansNum"], fans);
            expectCount(answer.name, "关注", answer.value["res"]["numbers"]["concernNum"], follows);
        }
    }
    for (const std::string& id : otherMembers()) {
        const Answer* page = answerNamed("user/page@otherUserId=" + id + ".json");
        if (!page) continue;
        const std::size_t shares = allPages("channel/memberShares", {{"state", "1"}, {"userId", id}}).size();
        expectCount(page->name, nameOf(id) + "'s 分享数", page->value["res"]["donationNum"], shares);
        expectCount(page->name, nameOf(id) + "'s 申请数", page->value["res"]["appNum"],
                    rowsOf(served("apply/list", {{"otherUserId", id}, {"state", "1"}}).res).size());
    }
    const Answer* campaign = answerNamed("campaign/detail.json");
    std::size_t donors = rowsOf(served("campaign/donors", {}).res).size();
    const Value& lastDonor = donors ? rowsOf(served("campaign/donors", {}).res).back()["createTm"] : Value();
    donors += rowsOf(served("campaign/donors", {{"minTm", lastDonor.stringValue()}}).res).size();
    if (campaign) expectCount(campaign->name, "参与捐助", campaign->value["res"]["reqAction"]["donation_num"], donors);
    const std::string classic = "share/donationDetail@id=";
    for (const Answer& answer : answers()) {
        if (answer.name.rfind(classic, 0) != 0) continue;
        const std::string id = answer.name.substr(classic.size(), answer.name.size() - classic.size() - 5);
        const Answer* detail = answerNamed("share/detail@id=" + id + ".json");
        if (!detail) continue;
        const Value& action = answer.value["res"]["donationAction"];
        const Value& res = detail->value["res"];
        if (action["req_num"].stringValue() != res["applyNum"].stringValue() ||
            action["praiseNum"].stringValue() != res["praiseNum"].stringValue())
            faults.push_back(answer.name + ": " + id + " has " + action["req_num"].stringValue() + " applicants and " +
                             action["praiseNum"].stringValue() + " praise, its detail " + res["applyNum"].stringValue() +
                             " and " + res["praiseNum"].stringValue());
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A member reads with one declaration, one star figure and one level
// wherever he is shown, as the roster has them. A number in "stars" is an
// evaluation's rating, not his figure.
TEST(SampleWorld, EveryMemberHasOneDeclarationStarFigureAndLevel) {
    std::vector<std::string> faults;
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> seen;  // id -> trait -> value -> where
    auto note = [&](const std::string& id, const Value& object, const std::string& where) {
        if (object["declaration"].isString()) seen[id]["declaration"][object["declaration"].asString()] = where;
        if (object["stars"].isString()) seen[id]["stars"][object["stars"].asString()] = where;
        if (object["userLevelDetail"]["level"].isString())
            seen[id]["level"][object["userLevelDetail"]["level"].asString()] = where;
    };
    const std::string pagePrefix = "user/page@otherUserId=";
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            const ShownMember shown = shownMember(object);
            if (!shown.fields || !roster().members.count(shown.id)) return;
            note(shown.id, object, answer.name);
            for (const char* extra : {"extAppUserInfo", "extDonatorInfo", "extWisherInfo"})
                if (object[extra].isDictionary()) note(shown.id, object[extra], answer.name);
        });
        if (answer.name.rfind(pagePrefix, 0) == 0) {
            const std::string id = answer.name.substr(pagePrefix.size(), answer.name.size() - pagePrefix.size() - 5);
            note(id, answer.value["res"]["userInfo"], answer.name);
            note(id, answer.value["res"], answer.name);
        }
    }
    for (const auto& [id, traits] : seen) {
        const Member& member = roster().members.at(id);
        for (const auto& [trait, values] : traits) {
            const std::string own = trait == "declaration" ? member.declaration : trait == "stars" ? member.stars : member.level;
            for (const auto& [value, where] : values)
                if (values.size() > 1 || (!own.empty() && value != own) || (trait == "declaration" && value != own))
                    faults.push_back(where + ": " + nameOf(id) + "'s " + trait + " \"" + value + "\" (of " +
                                     std::to_string(values.size()) + "; the roster's \"" + own + "\")");
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// One application of the member has one state and one date in every list of them.
TEST(SampleWorld, EveryApplicationHasOneStateAndDate) {
    std::vector<std::string> faults;
    std::map<std::string, std::pair<std::string, std::string>> told;  // share id -> (state, where)
    auto tell = [&](const std::string& id, const std::string& state, const std::string& where) {
        const auto [at, added] = told.emplace(id, std::make_pair(state, where));
        if (!added && at->second.first != state)
            faults.push_back(where + ": the application for " + id + " is " + state + ", " + at->second.second + " says " +
                             at->second.first);
    };
    for (const Answer& answer : answers()) {
        const std::string base = baseOf(answer.name);
        const Fields conditions = conditionsOf(answer.name);
        const bool others = std::any_of(conditions.begin(), conditions.end(), [](const auto& c) { return c.first == "otherUserId"; });
        if (base == "apply/list" && !others)
            for (const Value& row : rowsOf(answer.value["res"]))
                tell(row["donationId"].stringValue(), row["applyState"].stringValue() + " on " + momentOf(row["tm"]).substr(0, 8),
                     answer.name);
        if (base == "personal/applications")
            for (const Value& row : rowsOf(answer.value["res"]))
                tell(row["shareInfo"]["id"].stringValue(), row["state"].stringValue() + " on " +
                     momentOf(row["shareInfo"]["createTm"]).substr(0, 8), answer.name);
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// An evaluation of a member shows the things he gave (his shares), as the roster pictures them.
TEST(SampleWorld, EveryEvaluationShowsTheEvaluatedMembersThings) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (baseOf(answer.name) != "evaluation/list") continue;
        const std::string evaluated = shownMember(answer.value["res"]["myInfo"]).id;
        std::set<std::string> his;
        for (const auto& [id, item] : roster().items)
            if (item.owner == evaluated && item.kind == "share") his.insert(item.pictures.begin(), item.pictures.end());
        for (const Value& row : rowsOf(answer.value["res"]))
            for (const Value& picture : row["imgs"].isArray() ? row["imgs"].asArray() : Array{}) {
                std::string path = picture.stringValue();
                if (path.rfind(kSandbox + "pictures/", 0) == 0) path = path.substr(kSandbox.size() + 9);
                if (!his.count(path))
                    faults.push_back(answer.name + ": \"" + row["content"].stringValue() + "\" shows " + path +
                                     ", no thing of " + nameOf(evaluated));
            }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// What a post or a news row names is what it opens: a trial report opens the
// trial share its text names, a news row "分享了《…》" the share of that title,
// which has a detail of its own; a story's publish offers the story.
TEST(SampleWorld, EveryRowOpensWhatItNames) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("community/posts", 0) != 0) continue;
        for (const Value& post : rowsOf(answer.value["res"])) {
            const Value& info = post["snapshotInfo"];
            if (info["_type"].stringValue() != "TRIAL") continue;
            const auto thing = roster().items.find(info["_key"].stringValue());
            bool named = false;
            if (thing != roster().items.end())
                for (const std::string& picture : thing->second.pictures) {
                    const auto subject = roster().subjectOfPicture.find(picture);
                    if (subject == roster().subjectOfPicture.end()) continue;
                    for (const std::string& word : roster().wordsOfSubject.at(subject->second))
                        named = named || info["content"].stringValue().find(word) != std::string::npos;
                }
            if (!named)
                faults.push_back(answer.name + ": the trial post \"" + info["content"].stringValue() + "\" opens " +
                                 (thing == roster().items.end() ? info["_key"].stringValue() : thing->second.title));
        }
    }
    const Answer* feed = answerNamed("friend/feed.json");
    for (const Value& row : feed ? rowsOf(feed->value["res"]) : Array{}) {
        const std::string title = row["title"].stringValue();
        const auto open = title.find("《");
        if (row["_type"].stringValue() != "SHA" || open == std::string::npos) continue;
        const std::string named = title.substr(open + 3, title.find("》") - open - 3);
        const Served detail = served("share/donationDetail", {{"id", row["key"].stringValue()}});
        if (detail.res["donationInfo"]["title"].stringValue() != named)
            faults.push_back("friend/feed.json: \"" + title + "\" opens " + detail.name + ", \"" +
                             detail.res["donationInfo"]["title"].stringValue() + "\"");
    }
    const Served story = served("share/publishWithStory", {{"shareType", "STORY"}, {"title", "旧书里的一封信"}});
    if (story.res["forwardInfo"]["title"].stringValue().find("故事") == std::string::npos)
        faults.push_back(story.name + ": a story's publish offers \"" + story.res["forwardInfo"]["title"].stringValue() + "\"");
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Every request about another member, in every state and on every page ----------------------

// The requests the app sends about a member: every list whose answers are told
// member by member (some file is keyed to a member's field), asked with each
// file's own conditions, each state its files know, and its first and a later
// page.
struct MemberRequest {
    std::string base;
    std::string field;  // the field naming the member
    Fields fields;      // the rest
};

std::vector<MemberRequest> memberRequests() {
    std::map<std::string, std::set<std::string>> keyedBy;  // base -> member fields
    std::map<std::string, std::vector<Fields>> templates;
    std::map<std::string, std::map<std::string, std::set<std::string>>> valuesOf;  // base -> field -> values
    const auto isPage = [](const std::string& f) {
        return f == "minTm" || std::any_of(pageFields().begin(), pageFields().end(), [&](const auto& p) { return p.first == f; });
    };
    const auto isMember = [](const std::string& f) {
        return std::find(memberFields().begin(), memberFields().end(), f) != memberFields().end();
    };
    for (const Answer& answer : answers()) {
        const std::string base = baseOf(answer.name);
        Fields rest;
        for (const auto& [field, value] : conditionsOf(answer.name)) {
            if (isMember(field)) keyedBy[base].insert(field);
            else if (!isPage(field)) rest.emplace_back(field, value);
            if (!isMember(field) && !isPage(field)) valuesOf[base][field].insert(value);
        }
        templates[base].push_back(rest);
    }
    std::vector<MemberRequest> requests;
    std::set<std::string> seen;
    for (const auto& [base, fields] : keyedBy)
        for (const std::string& field : fields)
            for (const Fields& rest : templates[base]) {
                std::vector<Fields> variants = {rest};
                // Every state (and every other value) the list's files know.
                for (std::size_t i = 0; i < rest.size(); ++i)
                    for (const std::string& value : valuesOf[base][rest[i].first]) {
                        Fields other = rest;
                        other[i].second = value;
                        variants.push_back(other);
                    }
                for (const Fields& variant : variants)
                    for (const char* page : {"", "1", "2"}) {
                        Fields asked = variant;
                        if (*page) asked.emplace_back("sPage", page);
                        std::string key = base + "|" + field;
                        for (const auto& [f, v] : asked) key += "|" + f + "=" + v;
                        if (seen.insert(key).second) requests.push_back({base, field, asked});
                    }
            }
    return requests;
}

// The member fields of a record, other than `id`, that name another member.
void othersShown(const Value& res, const std::string& id, std::set<std::string>& others) {
    walk(res, [&](const Value& object) {
        for (const char* key : {"userId", "userid", "uid", "otherUserId", "ownerId", "memberId", "applicantId"}) {
            const Value& shown = object[key];
            if (!shown.isArray() && !shown.isDictionary() && !shown.isNil() && !shown.stringValue().empty() &&
                shown.stringValue() != id)
                others.insert(std::string(key) + "=" + shown.stringValue());
        }
    });
}

// A request about another member is answered from what is keyed to him, or
// with the list's empty answer: no rows, nobody else, and he as the roster has
// him (name, avatar, registration date, level), never the asker.
TEST(SampleWorld, EveryRequestAboutAnotherMemberTellsOfHimOrIsEmpty) {
    std::vector<std::string> faults;
    const auto requests = memberRequests();
    ASSERT_FALSE(requests.empty());
    for (const MemberRequest& request : requests) {
        for (const std::string& id : otherMembers()) {
            Fields asked = request.fields;
            asked.emplace_back(request.field, id);
            const Served answer = served(request.base, asked);
            if (answer.name.empty()) continue;
            const Fields keyed = conditionsOf(answer.name.substr(0, answer.name.find(" (none)")));
            if (std::find(keyed.begin(), keyed.end(), std::make_pair(request.field, id)) != keyed.end()) continue;
            std::string where = request.base;
            for (const auto& [f, v] : asked) where += " " + f + "=" + v;
            where += " -> " + answer.name;
            if (hasRows(answer.res)) faults.push_back(where + ": rows of another");
            std::set<std::string> others;
            othersShown(answer.res, id, others);
            for (const std::string& other : others) faults.push_back(where + ": tells of " + other);
            const Member& member = roster().members.at(id);
            walk(answer.res, [&](const Value& object) {
                if (shownMember(object).id != id) return;
                for (const char* key : {"nickName", "true_name", "nick_name"})
                    if (object[key].isString() && object[key].asString() != member.name)
                        faults.push_back(where + ": " + nameOf(id) + " named " + object[key].asString());
                for (const char* key : {"img", "usr_img"})
                    if (object[key].isString() && object[key].asString() != member.avatar)
                        faults.push_back(where + ": " + nameOf(id) + " pictured " + object[key].asString());
            });
            if (answer.res["registerTm"].isString() && answer.res["registerTm"].asString() != member.registered)
                faults.push_back(where + ": " + nameOf(id) + " registered " + answer.res["registerTm"].asString());
            walk(answer.res, [&](const Value& object) {
                const Value& level = object["userLevelDetail"]["level"];
                if (level.isString() && !member.level.empty() && level.asString() != member.level)
                    faults.push_back(where + ": " + nameOf(id) + " at level " + level.asString());
            });
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A member's page counts his shares and applications as his lists hold them,
// and pictures the latest three of each, from those lists; his circle offers
// "+" only when the follows list does not hold him; his evaluations' header
// dates his registration as the roster does.
TEST(SampleWorld, EveryMembersPageCountsAndPicturesHisOwnLists) {
    std::vector<std::string> faults;
    std::set<std::string> followed;
    for (const Answer& answer : answers()) {
        const bool follows = answer.name.rfind("member/following", 0) == 0;
        if (!follows && answer.name.rfind("member/fans", 0) != 0) continue;
        for (const Value& row : rowsOf(answer.value["res"]))
            if (follows || row["isFollowed"].stringValue() == "true") followed.insert(row["userInfo"]["userId"].stringValue());
    }
    for (const std::string& id : otherMembers()) {
        const Served page = served("user/page", {{"otherUserId", id}});
        if (page.name.empty()) continue;
        const std::vector<Value> shares = allPages("channel/memberShares", {{"state", "1"}, {"userId", id}});
        const Array applications = rowsOf(served("apply/list", {{"otherUserId", id}, {"state", "1"}}).res);
        // A row without a picture (a share posted without one) has none to show.
        std::set<std::string> sharePictures, applicationPictures;
        std::size_t pictured = 0, applicationsPictured = 0;
        for (const Value& row : shares) {
            pictured += !row["shareInfo"]["firstImg"].stringValue().empty();
            sharePictures.insert(row["shareInfo"]["firstImg"].stringValue());
            for (const Value& picture : row["shareInfo"]["imgs"].asArray()) sharePictures.insert(picture.stringValue());
        }
        for (const Value& row : applications) {
            applicationsPictured += !row["firstImgUrl"].stringValue().empty();
            applicationPictures.insert(row["firstImgUrl"].stringValue());
        }
        const auto check = [&](const char* what, const char* count, const char* pictures, std::size_t listed,
                               std::size_t withPictures, const std::set<std::string>& own) {
            const Value& res = page.res;
            if (res[count].isNil()) return;
            if (res[count].stringValue() != std::to_string(listed))
                faults.push_back(page.name + ": " + nameOf(id) + "'s " + what + " " + res[count].stringValue() +
                                 " over a list of " + std::to_string(listed));
            const Array shown = res[pictures].isArray() ? res[pictures].asArray() : Array{};
            if (shown.size() != std::min<std::size_t>(withPictures, 3))
                faults.push_back(page.name + ": " + nameOf(id) + "'s " + what + " " + std::to_string(listed) + " (" +
                                 std::to_string(withPictures) + " with a picture) pictured " +
                                 std::to_string(shown.size()) + " times");
            for (const Value& picture : shown)
                if (!own.count(picture["icon"].stringValue()))
                    faults.push_back(page.name + ": " + nameOf(id) + "'s " + what + " pictures " +
                                     picture["icon"].stringValue() + ", not in his list");
        };
        if (page.res["userType"].stringValue() != "BUSINESS")
            check("分享数", "donationNum", "simpleSHAInfo", shares.size(), pictured, sharePictures);
        check("申请数", "appNum", "simpleAPPInfo", applications.size(), applicationsPictured, applicationPictures);
        const Served circle =
            served("community/posts", {{"isFilter", "false"}, {"minTm", ""}, {"otherUserId", id}, {"pageSize", "5"}});
        const std::string mark = circle.res["isFollowed"].stringValue();
        if (!mark.empty() && (mark == "true") != (followed.count(id) > 0))
            faults.push_back(circle.name + ": " + nameOf(id) + "'s circle reads isFollowed " + mark +
                             (followed.count(id) ? ", the follows list holds him" : ", the follows list does not"));
        const Served evaluations = served("evaluation/list", {{"sPage", "1"}, {"userId", id}});
        const Value& registered = evaluations.res["registerTm"];
        if (!evaluations.name.empty() && registered.stringValue() != roster().members.at(id).registered)
            faults.push_back(evaluations.name + ": " + nameOf(id) + " registered \"" + registered.stringValue() +
                             "\", the roster says " + roster().members.at(id).registered);
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// Every time the answers give is the service's 17 digits, a real moment; every
// picture an answer names is a file the sandbox serves, and so is the
// thumbnail ("i_") the circle shows of a post's picture; the login kind reads
// as a member reads it, not as a code.
TEST(SampleWorld, EveryTimeHasSeventeenDigitsAndEveryPictureIsThere) {
    std::vector<std::string> faults;
    const auto isTime = [](const std::string& key) {
        const auto ends = [&](std::string_view end) {
            return key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0;
        };
        return ends("Tm") || ends("Time") || ends("_at") || ends("Date");
    };
    const auto servedFile = [](const std::string& address) {
        std::string path = address.substr(kSandbox.size());
        path = path.substr(0, path.find('?'));
        return fs::exists(fs::path(kData) / path);
    };
    for (const Answer& answer : answers()) {
        walk(answer.value, [&](const Value& object) {
            for (const auto& [key, value] : object.asDictionary()) {
                if (!value.isString()) continue;
                const std::string& text = value.asString();
                if (isTime(key) && !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit)) {
                    std::tm moment{};
                    const bool parsed = text.size() == 17 && strptime(text.substr(0, 14).c_str(), "%Y%m%d%H%M%S", &moment);
                    if (!parsed) faults.push_back(answer.name + ": " + key + " \"" + text + "\" is not yyyyMMddHHmmssSSS");
                }
                if (text.rfind(kSandbox, 0) == 0 && (text.find(".png") != std::string::npos || text.find(".jpg") != std::string::npos) &&
                    !servedFile(text))
                    faults.push_back(answer.name + ": " + key + " names " + text + ", which is not there");
                if (key == "loginType" && !text.empty() &&
                    std::all_of(text.begin(), text.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_'; }))
                    faults.push_back(answer.name + ": the login kind reads \"" + text + "\"");
            }
            // A post's pictures, as the friend circle (its own feed, "isFilter" false,
            // nobody else's) shows them: their "i_" thumbnails.
            const bool friendCircle = answer.name.rfind("community/posts@isFilter=false", 0) == 0 &&
                                      answer.name.find("otherUserId") == std::string::npos;
            const Value& post = object["snapshotInfo"];
            if (friendCircle && post.isDictionary() && post["imgs"].isArray())
                for (const Value& picture : post["imgs"].asArray()) {
                    std::string address = picture.stringValue();
                    const auto slash = address.rfind('/');
                    if (address.rfind(kSandbox, 0) != 0 || slash == std::string::npos) continue;
                    address.insert(slash + 1, "i_");
                    if (!servedFile(address)) faults.push_back(answer.name + ": the circle's thumbnail " + address + " is not there");
                }
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The sizes the app asks of a picture besides the one an answer names: the
// picture's file name with a size's prefix, by the answer that names it and
// the list of pictures it stands in (the app's picture-size code).
struct PictureSizes {
    const char* answers;   // answers whose name starts so
    const char* list;      // the key of the list of pictures, anywhere in the answer
    std::vector<std::string> prefixes;
    const char* unless = "";  // not answers naming this
};
const std::vector<PictureSizes> kPictureSizes = {
    // A share's details show and size its pictures by their large versions (DonationModel).
    {"share/detail", "imgs", {"w_"}},
    {"share/donationDetail", "imgs", {"w_"}},
    // A comment's pictures open large (DonationModelDetail).
    {"share/comments", "imgs", {"w_"}},
    // A bask post's picture opens its large version (the bask list's viewer).
    {"bask/list", "fileNames", {"w_"}},
    // A feedback post's pictures (the feedback detail).
    {"feedback/detail", "imgs", {"w_"}},
    // The friend circle (his own, asked for nobody else) shows a post's "i_"
    // thumbnails and opens their large versions.
    {"community/posts@isFilter=false@minTm=", "imgs", {"i_", "w_i_"}, "otherUserId"},
};

// Every picture an answer names is there in every size the app asks of it.
TEST(SampleWorld, EveryPictureIsThereInEverySizeTheAppAsks) {
    std::set<std::string> faults;
    std::set<std::string> asked;
    for (const Answer& answer : answers()) {
        for (const PictureSizes& sizes : kPictureSizes) {
            if (answer.name.rfind(sizes.answers, 0) != 0 || (*sizes.unless && answer.name.find(sizes.unless) != std::string::npos))
                continue;
            std::function<void(const Value&)> look = [&](const Value& value) {
                if (value.isDictionary()) {
                    for (const auto& [key, inner] : value.asDictionary()) {
                        if (key == sizes.list && inner.isArray()) {
                            for (const Value& picture : inner.asArray()) {
                                const std::string address = picture.stringValue();
                                const auto slash = address.rfind('/');
                                if (address.rfind(kSandbox, 0) != 0 || slash == std::string::npos) continue;
                                for (const std::string& prefix : sizes.prefixes) {
                                    std::string sized = address.substr(kSandbox.size());
                                    sized.insert(slash + 1 - kSandbox.size(), prefix);
                                    asked.insert(sized);
                                    if (!fs::exists(fs::path(kData) / sized))
                                        faults.insert(answer.name + " names " + address.substr(kSandbox.size()) + ": " + sized +
                                                      " is not there");
                                }
                            }
                        }
                        look(inner);
                    }
                } else if (value.isArray()) {
                    for (const Value& inner : value.asArray()) look(inner);
                }
            };
            look(answer.value["res"]);
        }
    }
    std::cout << "[ counts   ] " << asked.size() << " sized pictures asked\n";
    EXPECT_TRUE(faults.empty()) << report(std::vector<std::string>(faults.begin(), faults.end()));
}

// A list row counts a wish's comments and praise, and a share's praise, as the
// detail it opens does.
TEST(SampleWorld, EveryListRowCountsAsTheDetailItOpens) {
    std::vector<std::string> faults;
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("wish/detail", 0) == 0 || answer.name.rfind("share/detail", 0) == 0) continue;
        walk(answer.value["res"], [&](const Value& row) {
            const Value& wish = row["wishSimpleInfo"];
            if (wish.isDictionary() && row["relateToWish"].isDictionary()) {
                const std::string id = wish["requestId"].stringValue();
                const Answer* detail = answerNamed("wish/detail@id=" + id + ".json");
                if (!detail) return;
                for (const char* count : {"commentNum", "praiseNum"}) {
                    const Value& listed = row["relateToWish"][count];
                    const Value& told = detail->value["res"]["relateToWish"][count];
                    if (!listed.isNil() && !told.isNil() && listed.stringValue() != told.stringValue())
                        faults.push_back(answer.name + ": wish " + id + "'s row reads " + count + " " + listed.stringValue() +
                                         ", its detail " + told.stringValue());
                }
            }
            const std::string share = row["shareInfo"].isDictionary() ? row["shareInfo"]["id"].stringValue()
                                      : row["_type"].stringValue() == "SHA" ? row["key"].stringValue()
                                                                            : std::string();
            const Answer* detail = share.empty() ? nullptr : answerNamed("share/detail@id=" + share + ".json");
            if (detail && !row["praiseNum"].isNil() && !detail->value["res"]["praiseNum"].isNil() &&
                row["praiseNum"].stringValue() != detail->value["res"]["praiseNum"].stringValue())
                faults.push_back(answer.name + ": share " + share + "'s row reads " + row["praiseNum"].stringValue() +
                                 " praise, its detail " + detail->value["res"]["praiseNum"].stringValue());
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// ---- Counts, marks and words ------------------------------------------------------------------

// A mark the service sends as "true" or "1".
bool marked(const Value& mark) {
    const std::string text = mark.stringValue();
    return text == "true" || text == "1";
}

// A list asked page by page as the app asks it: its rows on every page.
std::size_t listed(const std::string& base, const Fields& fields) { return allPages(base, fields).size(); }

// "share/detail@id=3101.json" -> "3101" for the prefix "share/detail@id=", when the file is keyed
// by that field alone.
std::optional<std::string> keyedId(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    if (id.empty() || id.find('@') != std::string::npos) return std::nullopt;
    return id;
}

const Value& at(const Value& res, const std::string& path) {
    const auto dot = path.find('.');
    if (dot == std::string::npos) return res[path];
    return at(res[path.substr(0, dot)], path.substr(dot + 1));
}

// A record that counts a list of its thing: where the thing's id sits, the
// counts it shows, and the list each count opens, asked as the app asks it.
struct CountedList {
    std::vector<const char*> idPaths;  // "shareInfo.id"
    std::vector<const char*> counts;   // "applyNum", "donationAction.req_num"
    std::function<std::string(const Value& record)> list;  // the list's API path
    std::function<Fields(const std::string& id)> asked;    // its request fields for that thing
};

bool isAuction(const Value& record) {
    for (const char* thing : {"shareInfo", "donationInfo"})
        if (record[thing]["donationType"].stringValue() == "9") return true;
    return false;
}

std::function<std::string(const Value&)> theList(const char* path) {
    return [path](const Value&) { return std::string(path); };
}
std::function<Fields(const std::string&)> comments(const char* type) {
    return [type](const std::string& id) { return Fields{{"key", id}, {"type", type}}; };
}

// 已申请 N人 opens the applicants, 出豆竞拍 N人 an auction's bidders; a
// comment count opens the thing's comments.
const std::vector<CountedList> kCountedLists = {
    {{"shareInfo.id", "donationInfo.id"},
     {"applyNum", "req_num", "donationAction.req_num", "relateToSHA.req_counts"},
     [](const Value& r) { return std::string(isAuction(r) ? "auction/bids" : "share/applicants"); },
     [](const std::string& id) { return Fields{{"id", id}}; }},
    {{"shareInfo.id", "donationInfo.id"}, {"commetNum", "commentNum", "relateToSHA.commentNum"}, theList("share/comments"),
     [](const std::string& id) { return Fields{{"key", id}}; }},
    {{"wishSimpleInfo.requestId"}, {"relateToWish.commentNum"}, theList("comment/list"), comments("WISH")},
    {{"detailInfo.id"}, {"relateToInfo.commentNum"}, theList("comment/list"), comments("INFO")},
    {{"requestInfo.id"}, {"reqAction.commentNum"}, theList("comment/list"), comments("COLL")},
};

// Every count equals the list it counts: wherever a share, a wish, an
// article or a campaign is shown, its applicants, bidders and comments as
// their lists hold them on every page; an activity's comments; a post's
// praise and comments as it lists its praisers and comments; a list's own
// total as its pages hold it.
TEST(SampleWorld, EveryCountIsAsLongAsTheListItCounts) {
    std::vector<std::string> faults;
    auto expect = [&](const std::string& where, const std::string& what, const Value& shown, std::size_t rows) {
        if (!shown.isNil() && !shown.isDictionary() && shown.stringValue() != std::to_string(rows))
            faults.push_back(where + ": " + what + " reads " + shown.stringValue() + " over a list of " + std::to_string(rows));
    };
    std::map<std::string, std::size_t> counted;  // "share/comments key=2001" -> rows, asked once
    auto listedOnce = [&](const std::string& list, const Fields& asked) {
        std::string name = list;
        for (const auto& [field, value] : asked) name += " " + field + "=" + value;
        const auto known = counted.find(name);
        return known != counted.end() ? known->second : counted[name] = listed(list, asked);
    };
    for (const Answer& answer : answers()) {
        const Value& res = answer.value["res"];
        walk(res, [&](const Value& record) {
            for (const CountedList& pair : kCountedLists)
                for (const char* idPath : pair.idPaths) {
                    const std::string id = at(record, idPath).stringValue();
                    if (id.empty()) continue;
                    for (const char* count : pair.counts)
                        expect(answer.name, id + "'s " + count, at(record, count),
                               listedOnce(pair.list(record), pair.asked(id)));
                }
            // A post counts the praisers and comments it shows.
            const Value& praises = record["praises"];
            if (praises.isDictionary() && praises["userInfos"].isArray())
                expect(answer.name, "a post's praiseCount", praises["praiseCount"], praises["userInfos"].asArray().size());
            const Value& comments = record["comments"];
            if (comments.isDictionary() && comments["comments"].isArray())
                expect(answer.name, "a post's commentCount", comments["commentCount"], comments["comments"].asArray().size());
        });
        if (const auto activity = keyedId(answer.name, "activity/calendarDetail@activityId="))
            expect(answer.name, "commentCount", res["commentCount"],
                   listedOnce("comment/list", {{"key", *activity}, {"type", "ACTIVITY"}}));
        // A list that tells its own total ("commentCount") holds that many rows on its pages.
        const Fields conditions = conditionsOf(answer.name);
        const bool firstPage = std::none_of(conditions.begin(), conditions.end(), [](const auto& field) {
            return field.first == "sPage" && field.second != "1";
        });
        if (firstPage && res.isDictionary() && res["comments"].isArray() && !res["commentCount"].isNil()) {
            Fields asked;
            for (const auto& field : conditions)
                if (field.first != "sPage") asked.push_back(field);
            expect(answer.name, "its total commentCount", res["commentCount"], listedOnce(baseOf(answer.name), asked));
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// Where a record shows a thing the member can collect ("我的收藏"): the
// thing's kind, where its id sits and where its 关注 mark sits.
struct Collectable {
    const char* kind;  // as the favourites list names it: "SHA", "WISH", "INFO"
    const char* idPath;
    std::vector<const char*> marks;
};
const std::vector<Collectable> kCollectables = {
    {"SHA", "shareInfo.id", {"isRelation"}},
    {"SHA", "donationInfo.id", {"isRelation", "donationAction.isRelation", "relateToSHA.isRelation"}},
    {"WISH", "wishSimpleInfo.requestId", {"isRelation", "relateToWish.isRelation"}},
    {"INFO", "detailInfo.id", {"relateToInfo.isRelation"}},
};

// Every praise and follow mark is the sample member's own: a post's heart is
// red exactly where he is among its praisers, a red heart counts at least his
// praise, a share reads praised alike in its rows and its detail, a thing is
// marked 关注 exactly where his favourites hold it, and a member is marked
// followed exactly where his follows list holds him.
TEST(SampleWorld, EveryPraiseAndFollowMarkIsTheSampleMembers) {
    std::vector<std::string> faults;
    std::set<std::string> followed;
    for (const Value& row : allPages("member/following", {})) followed.insert(row["userInfo"]["userId"].stringValue());
    // His favourites, as "我的收藏" asks for them: "SHA:2001", "INFO:502".
    std::set<std::string> collected;
    for (const Value& entry : rowsOf(served("channel/collectedShares", {{"pageSize", "20"}, {"userId", kAsker}}).res)) {
        const std::string kind = entry["_type"].stringValue();
        const Value& thing = kind == "SHA" ? entry["donation"] : kind == "WISH" ? entry["wish"] : entry["information"];
        for (const Collectable& c : kCollectables)
            if (kind == c.kind && !at(thing, c.idPath).stringValue().empty())
                collected.insert(kind + ":" + at(thing, c.idPath).stringValue());
    }
    std::map<std::string, bool> detailPraise;  // a share's heart on its own detail
    for (const Answer& answer : answers())
        if (const auto id = keyedId(answer.name, "share/detail@id="))
            detailPraise[*id] = marked(answer.value["res"]["isPraise"]);
    for (const Answer& answer : answers()) {
        const bool detail = answer.name.rfind("share/detail", 0) == 0;
        walk(answer.value["res"], [&](const Value& object) {
            const Value& praises = object["praises"];
            if (praises.isDictionary() && praises["userInfos"].isArray()) {
                bool among = false;
                for (const Value& praiser : praises["userInfos"].asArray())
                    among = among || praiser["userid"].stringValue() == kAsker;
                if (marked(praises["isPraise"]) != among)
                    faults.push_back(answer.name + ": a post's heart reads isPraise " + praises["isPraise"].stringValue() +
                                     (among ? " with " : " without ") + nameOf(kAsker) + " among its praisers");
            }
            for (const char* count : {"praiseNum", "praiseCount"}) {
                const Value& praise = object[count];
                if (marked(object["isPraise"]) && !praise.isNil() && praise.intValue() < 1)
                    faults.push_back(answer.name + ": a red heart over " + count + " " + praise.stringValue());
            }
            const std::string share = object["shareInfo"].isDictionary() ? object["shareInfo"]["id"].stringValue()
                                      : object["_type"].stringValue() == "SHA" ? object["key"].stringValue()
                                                                               : std::string();
            const auto told = detailPraise.find(share);
            if (!detail && told != detailPraise.end() && !object["isPraise"].isNil() &&
                marked(object["isPraise"]) != told->second)
                faults.push_back(answer.name + ": share " + share + "'s row reads isPraise " +
                                 object["isPraise"].stringValue() + ", its detail the other");
            for (const Collectable& c : kCollectables) {
                const std::string id = at(object, c.idPath).stringValue();
                if (id.empty()) continue;
                const bool held = collected.count(std::string(c.kind) + ":" + id) > 0;
                for (const char* path : c.marks) {
                    const Value& mark = at(object, path);
                    if (!mark.isNil() && !mark.isDictionary() && marked(mark) != held)
                        faults.push_back(answer.name + ": " + c.kind + " " + id + " reads " + path + " \"" +
                                         mark.stringValue() + "\", " +
                                         (held ? "which his favourites hold" : "which his favourites lack"));
                }
            }
            // A fan or a followed member marked as the follows list has him.
            const Value& mark = object["isFollowed"];
            const std::string who = object["userInfo"]["userId"].stringValue();
            if (!mark.isNil() && !who.empty() && object["userInfo"]["nickName"].isString() &&
                marked(mark) != (followed.count(who) > 0))
                faults.push_back(answer.name + ": " + nameOf(who) + " reads isFollowed \"" + mark.stringValue() + "\", " +
                                 (followed.count(who) ? "whom the follows list holds" : "whom the follows list lacks"));
        });
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// What the settings show as the member's type ("用户类型") is the page's
// login kind in words, whichever of his two pages opened them: his centre
// hands on "userInfo"."userType", his home page "loginType".
TEST(SampleWorld, TheMembersTypeReadsAsWordsOnBothRoadsToHisSettings) {
    std::vector<std::string> faults;
    const auto isCode = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
        });
    };
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("user/page", 0) != 0) continue;
        const Value& res = answer.value["res"];
        const Value& type = res["userInfo"]["userType"];
        if (type.isNil()) continue;
        if (isCode(type.stringValue()))
            faults.push_back(answer.name + ": the settings would read 用户类型 \"" + type.stringValue() + "\"");
        if (!res["loginType"].isNil() && res["loginType"].stringValue() != type.stringValue())
            faults.push_back(answer.name + ": 用户类型 reads \"" + type.stringValue() + "\" from the centre, \"" +
                             res["loginType"].stringValue() + "\" from the home page");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A share someone has been given is over: where the member's applications (or
// another member's) say his succeeded, where his hand-overs bring it to him, or
// where a bask post thanks its giver, the share's own details (the one its row opens and the
// classic one) show it ended, never open to applications, and tell him his
// application succeeded where he applied.
TEST(SampleWorld, EveryShareGivenAwayIsOverInItsDetails) {
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> given;  // share id -> where it is told given
    std::set<std::string> his;                             // the shares given to the member
    auto tell = [&](const std::string& id, const std::string& where, bool toHim) {
        if (id.empty()) return;
        given[id].insert(where);
        if (toHim) his.insert(id);
    };
    for (const Answer& answer : answers()) {
        const std::string base = baseOf(answer.name);
        const Fields conditions = conditionsOf(answer.name);
        const bool others = std::any_of(conditions.begin(), conditions.end(), [](const auto& c) {
            return std::find(memberFields().begin(), memberFields().end(), c.first) != memberFields().end();
        });
        const Value& res = answer.value["res"];
        // Another member's succeeded application tells of a share given too, to her.
        if (others && base == "apply/list")
            for (const Value& row : rowsOf(res))
                if (row["applyState"].stringValue() == "2") tell(row["donationId"].stringValue(), answer.name, false);
        if (others) continue;
        if (base == "apply/list")
            for (const Value& row : rowsOf(res))
                if (row["applyState"].stringValue() == "2") tell(row["donationId"].stringValue(), answer.name, true);
        if (base == "personal/applications")
            for (const Value& row : rowsOf(res))
                if (row["state"].stringValue() == "2") tell(row["shareInfo"]["id"].stringValue(), answer.name, true);
        if (base == "personal/deal" && res["applyState"].stringValue() == "2" &&
            res["donator"]["userId"].stringValue() != kAsker)
            tell(res["shareInfo"]["id"].stringValue(), answer.name, true);
        if (base == "handover/list" &&
            std::find(conditions.begin(), conditions.end(), std::make_pair(std::string("queryType"), std::string("APPRECEIVE"))) !=
                conditions.end())
            for (const Value& row : rowsOf(res)) tell(row["id"].stringValue(), answer.name, true);
        if (base == "bask/list")
            for (const Value& post : rowsOf(res)) tell(post["displayShaInfo"]["key"].stringValue(), answer.name, false);
    }
    ASSERT_FALSE(his.empty());
    for (const auto& [id, where] : given) {
        const std::string told = *where.begin();
        const Served detail = served("share/detail", {{"id", id}});
        const Value& info = detail.res["shareInfo"];
        if (info["id"].stringValue() != id) {
            // His application's row and his deal open the share's detail; a bask post opens none.
            if (his.count(id))
                faults.push_back(told + ": " + id + " opens " + (detail.name.empty() ? "nothing" : detail.name) +
                                 ", no detail of its own");
        } else {
            if (info["state"].stringValue() == "1")
                faults.push_back(told + ": " + id + " was given, its detail (" + detail.name + ") is open to apply");
            if (his.count(id) && detail.res["applyState"].stringValue() != "2")
                faults.push_back(told + ": " + id + " was given to him, its detail (" + detail.name +
                                 ") tells his application as \"" + detail.res["applyState"].stringValue() + "\"");
        }
        const Served classic = served("share/donationDetail", {{"id", id}});
        if (classic.res["donationInfo"]["id"].stringValue() != id) continue;
        if (classic.res["donationInfo"]["state"].stringValue() == "1")
            faults.push_back(told + ": " + id + " was given, its classic detail (" + classic.name + ") is open to apply");
        if (his.count(id) && classic.res["donationAction"]["appState"].stringValue() != "2")
            faults.push_back(told + ": " + id + " was given to him, its classic detail (" + classic.name +
                             ") tells his application as \"" + classic.res["donationAction"]["appState"].stringValue() + "\"");
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A share on its way reads the same in the hand-overs and in the deal: sent
// with the waybill the hand-over shows, or not sent yet on both. A share the
// member still has to ship has no waybill yet: the number in its field is the
// one he types or scans.
TEST(SampleWorld, EveryHandOverAndItsDealTellOneWaybill) {
    std::vector<std::string> faults;
    for (const bool toShip : {false, true}) {
        const std::string kind = toShip ? "SENDTOAPP" : "APPRECEIVE";
        std::size_t compared = 0;
        for (const Value& row : allPages("handover/list", {{"queryType", kind}})) {
            const std::string id = row["id"].stringValue();
            if (toShip && !row["waybill"].stringValue().empty())
                faults.push_back("handover/list " + kind + ": " + id + " is still to be shipped, and has waybill \"" +
                                 row["waybill"].stringValue() + "\"");
            const Served deal = served("personal/deal", {{"id", id}});
            if (deal.res["shareInfo"]["id"].stringValue() != id) continue;
            ++compared;
            if (deal.res["waybills"].stringValue() != row["waybill"].stringValue())
                faults.push_back("handover/list " + kind + ": " + id + " has waybill \"" + row["waybill"].stringValue() +
                                 "\", " + deal.name + " says \"" + deal.res["waybills"].stringValue() + "\"");
        }
        EXPECT_GT(compared, 0u) << kind;
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The member's shares waiting to be shipped are one list on every road: his
// hand-overs to ship, the 待发货 tab of his shares, and the shares of his
// 全部 tab that stand at that step.
TEST(SampleWorld, TheSharesToShipAreTheSameInHisHandOversAndHisShares) {
    std::set<std::string> handOvers, tab, all;
    for (const Value& row : allPages("handover/list", {{"queryType", "SENDTOAPP"}}))
        handOvers.insert(row["id"].stringValue());
    for (const Value& row : allPages("personal/shares", {{"type", "2"}})) tab.insert(row["shareInfo"]["id"].stringValue());
    for (const Value& row : allPages("personal/shares", {{"type", "0"}}))
        if (row["flag"].stringValue() == "2") all.insert(row["shareInfo"]["id"].stringValue());
    EXPECT_FALSE(handOvers.empty());
    EXPECT_EQ(tab, handOvers) << "the 待发货 tab";
    EXPECT_EQ(all, handOvers) << "the 全部 tab";
}

// ---- Messages about a share -------------------------------------------------------------------

// The titles a text quotes: "《活着》" gives "活着".
std::vector<std::string> quotedTitles(const std::string& text) {
    static const std::string open = "《", close = "》";
    std::vector<std::string> titles;
    for (auto start = text.find(open); start != std::string::npos; start = text.find(open, start + open.size())) {
        const auto end = text.find(close, start);
        if (end == std::string::npos) break;
        titles.push_back(text.substr(start + open.size(), end - start - open.size()));
    }
    return titles;
}

bool thingsPicture(const std::string& picture) {
    return picture.rfind("items/", 0) == 0 || picture.find("share_") != std::string::npos ||
           picture.find("item_") != std::string::npos;
}

// A system message, a team message or a report names its share by key
// ("_key", "keyWord"); the member reads the share in its words and picture.
// Where the key is a share's, the title it quotes (in 《》, a report's
// "b_content") is that share's, its pictures are that share's, a report's
// member is its owner, and what it says of "your share" is one of the
// member's own ("你分享的", "你发起的"), of "what you applied for" another's.
// A message a tap opens the share's detail by has one. A key that is no
// share's shows no thing's picture.
TEST(SampleWorld, EveryMessageAboutAShareNamesItsTitlePictureAndOwner) {
    std::vector<std::string> faults;
    std::size_t checked = 0;
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("message/", 0) != 0 && answer.name.rfind("report/", 0) != 0) continue;
        walk(answer.value, [&](const Value& record) {
            const std::string key = record.contains("_key") ? record["_key"].stringValue() : record["keyWord"].stringValue();
            if (key.empty()) return;
            const std::string type = record.contains("_type") ? record["_type"].stringValue() : record["msgType"].stringValue();
            const std::string text = record["title"].stringValue() + " " + record["content"].stringValue();
            const std::string where = answer.name + ": " + type + " " + key + " \"" + text + "\"";
            const auto item = roster().items.find(key);
            if (item == roster().items.end()) {
                for (const std::string& picture : picturesOf(record))
                    if (thingsPicture(picture)) faults.push_back(where + " names no share but shows " + picture);
                if (!quotedTitles(text).empty() || type == "DONATION" || type == "APP" || type == "AUCTION")
                    faults.push_back(where + " names no share of the roster");
                return;
            }
            ++checked;
            const Item& share = item->second;
            std::vector<std::string> titles = quotedTitles(text);
            if (record.contains("b_content")) titles.push_back(record["b_content"].stringValue());
            for (const std::string& title : titles)
                if (title != share.title) faults.push_back(where + " quotes \"" + title + "\", " + key + " is \"" + share.title + "\"");
            for (const std::string& picture : picturesOf(record))
                if (!share.pictures.count(picture))
                    faults.push_back(where + " shows " + picture + ", not a picture of \"" + share.title + "\"");
            if (record.contains("b_userId") && record["b_userId"].stringValue() != share.owner)
                faults.push_back(where + " reports " + nameOf(record["b_userId"].stringValue()) + ", \"" + share.title +
                                 "\" is " + nameOf(share.owner) + "'s");
            for (const char* own : {"你分享的", "你的分享", "你发起的", "你的求助"})
                if (text.find(own) != std::string::npos && share.owner != kAsker)
                    faults.push_back(where + " says " + own + ", \"" + share.title + "\" is " + nameOf(share.owner) + "'s");
            if (text.find("你申请的") != std::string::npos && share.owner == kAsker)
                faults.push_back(where + " says 你申请的 of his own \"" + share.title + "\"");
            if (type == "APP" || type == "AUCTION" || type == "SHA" || type == "DONATION") {
                const Served detail = served("share/detail", {{"id", key}});
                if (detail.res["shareInfo"]["id"].stringValue() != key)
                    faults.push_back(where + " opens " + key + ", which has no detail (" + detail.name + ")");
            }
        });
    }
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The team messages the sandbox answers the member asking for the ids
// `asked` ("systemMsgId"), or for none.
Array askTeam(httplib::Client& client, const std::optional<std::string>& asked) {
    httplib::MultipartFormDataItems fields{{"userId", kAsker, "", ""}};
    if (asked) fields.push_back({"systemMsgId", *asked, "", ""});
    auto response = client.Post("/api/message/team", httplib::Headers{{"userId", kAsker}}, fields);
    if (!response) return {};
    const auto answer = parseJSON(response->body);
    return answer ? rowsOf((*answer)["res"]) : Array{};
}

// The official team's messages are fetched by their ids, those of the pushes
// waiting in the conversation: the sandbox answers those and no other, so
// the conversation holds what was pushed, once each.
TEST(SampleWorld, TheTeamAnswersTheMessagesAskedByTheirIds) {
    ApiServer::Options options;
    options.dataDir = kData;
    ApiServer server(options);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        std::optional<std::string> asked;  // "systemMsgId", or none (the window by time)
        std::vector<std::string> answered;
    };
    const std::vector<Case> cases = {
        {"9001", {"9001"}},
        {"9001,9004", {"9001", "9004"}},
        {"9005,9002", {"9002", "9005"}},
        {"9999", {}},
        {std::nullopt, {"9001", "9002", "9003", "9004", "9005", "9006", "9007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.value_or("(none)"));
        std::vector<std::string> ids;
        for (const Value& message : askTeam(client, c.asked)) ids.push_back(message["systemMsgId"].stringValue());
        EXPECT_EQ(ids, c.answered);
    }
}

// A real record keeps its time: the team message asked again an hour later
// reads the time it read before, else the app stores it twice.
TEST(SampleWorld, ARecordReadsTheSameTimeWheneverItIsAsked) {
    long long clock = 1765000000;
    ApiServer::Options options;
    options.dataDir = kData;
    options.clock = [&clock] { return clock; };
    ApiServer server(options);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    const auto createdAt = [&] {
        const Array rows = askTeam(client, "9001");
        return rows.empty() ? std::string() : rows.front()["createTm"].stringValue();
    };
    const std::string first = createdAt();
    ASSERT_FALSE(first.empty());
    clock += 3600;
    EXPECT_EQ(createdAt(), first);
}


// ---- One record for each thing, the same wherever it is named --------------------------------

// The share a record names, by its id: the record's own "donationId" or
// "shareId", or the id of its share part.
std::string shareNamed(const Value& record) {
    for (const char* key : {"donationId", "shareId"})
        if (const Value& id = record[key]; !id.isNil() && !id.isDictionary() && !id.stringValue().empty())
            return id.stringValue();
    for (const char* part : {"shareInfo", "donationInfo"})
        if (const Value& id = record[part]["id"]; !id.isNil() && !id.stringValue().empty()) return id.stringValue();
    return {};
}

// Every share a sample record names (a share of the roster) has its own
// detail; every member whose application names a share stands among that
// share's applicants in the application's state; and a share's quantity,
// its limit of applicants and its praise read as its detail tells them, in
// every record that names them.
TEST(SampleWorld, EveryNamedShareHasItsOwnRecordAndReadsTheSameWherever) {
    std::vector<std::string> faults;
    std::set<std::string> told;
    const auto fault = [&](const std::string& text) {
        if (told.insert(text).second) faults.push_back(text);
    };
    for (const Answer& answer : answers()) {
        if (answer.name.rfind("share/detail@", 0) == 0) continue;
        walk(answer.value["res"], [&](const Value& record) {
            const std::string id = shareNamed(record);
            const auto item = roster().items.find(id);
            if (id.empty() || item == roster().items.end() || item->second.kind != "share") return;
            // Both details: the classic one most rows open and the sized one the channels' rows open.
            const Answer* detail = answerNamed("share/detail@id=" + id + ".json");
            for (const char* base : {"share/detail", "share/donationDetail"})
                if (!hasAnswer(std::string(base) + "@id=" + id + ".json"))
                    fault("share " + id + " (" + item->second.title + ", named in " + answer.name + ") has no " + base +
                          " of its own");
            if (!detail) return;
            const Value& res = detail->value["res"];
            // Its figures wherever a record of it tells them: on the record, or on its share or counting part.
            for (const auto& [count, told_] : std::vector<std::pair<const char*, Value>>{
                     {"donationCount", res["shareInfo"]["donationCount"]},
                     {"maxAppCount", res["shareInfo"]["maxAppCount"]},
                     {"praiseNum", res["praiseNum"]}}) {
                if (told_.isNil()) continue;
                for (const Value* part : {&record, &record["shareInfo"], &record["donationInfo"], &record["relateToSHA"]}) {
                    const Value& shown = (*part)[count];
                    if (part->isDictionary() && !shown.isNil() && !shown.isDictionary() && shown.stringValue() != told_.stringValue())
                        fault(answer.name + ": share " + id + "'s " + count + " reads " + shown.stringValue() +
                              ", its detail " + told_.stringValue());
                }
            }
        });
        // An application stands among its share's applicants, in its own state.
        const bool applications = answer.name.rfind("apply/list", 0) == 0 || answer.name.rfind("personal/applications", 0) == 0;
        if (!applications) continue;
        std::optional<std::string> member;
        for (const auto& [field, value] : conditionsOf(answer.name))
            if (field == "otherUserId") member = value;
        for (const Value& row : rowsOf(answer.value["res"])) {
            const std::string id = shareNamed(row);
            const std::string state = row["applyState"].isNil() ? row["state"].stringValue() : row["applyState"].stringValue();
            const std::string applicant = member.value_or(kAsker);
            if (id.empty() || (state != "1" && state != "2" && state != "3")) continue;
            if (!hasAnswer("share/detail@id=" + id + ".json")) {
                fault(answer.name + ": " + nameOf(applicant) + "'s application names share " + id + ", which has no detail");
                continue;
            }
            // An auction's applicants are its bidders, counted apart.
            if (isAuction(answerNamed("share/detail@id=" + id + ".json")->value["res"])) continue;
            bool listed = false;
            for (const Value& applicantRow : allPages("share/applicants", {{"id", id}}))
                listed = listed || (applicantRow["userId"].stringValue() == applicant && applicantRow["state"].stringValue() == state);
            if (!listed)
                fault(answer.name + ": " + nameOf(applicant) + "'s application (state " + state + ") is not among share " + id +
                      "'s applicants");
        }
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// The detail requests a row of a list makes for the thing it shows, by the
// thing's kind, as the app's models send them: a share's classic detail
// (share/donationDetail, asked by the classic, finished and sale detail
// screens that most lists open) and its sized detail (share/detail, the
// channels' lists and the comments page); a wish's detail; a request's.
struct DetailRequest {
    const char* kind;       // the roster's kind of thing
    const char* base;       // the request
    const char* field;      // the field naming the thing
    const char* idPath;     // where its record names the thing's id
    const char* titlePath;  // and its title
};
const std::vector<DetailRequest> kDetailRequests = {
    {"share", "share/donationDetail", "id", "donationInfo.id", "donationInfo.title"},
    {"share", "share/detail", "id", "shareInfo.id", "shareInfo.title"},
    {"wish", "wish/detail", "id", "wishSimpleInfo.requestId", "wishSimpleInfo.title"},
    {"request", "request/detail", "requestId", "requestInfo.id", "requestInfo.title"},
};

// The thing of the roster a record shows, by its id: a share as records name
// it, a wish by its own part, or a record with a thing's id and title.
std::string thingShown(const Value& record) {
    if (std::string share = shareNamed(record); !share.empty()) return share;
    if (const Value& wish = record["wishSimpleInfo"]["requestId"]; !wish.isNil()) return wish.stringValue();
    for (const char* key : {"id", "requestId"}) {
        const Value& id = record[key];
        if (id.isNil() || id.isDictionary()) continue;
        const auto item = roster().items.find(id.stringValue());
        if (item != roster().items.end() && record["title"].stringValue() == item->second.title) return item->first;
    }
    return {};
}

// Every id every answer shows, asked by every detail request the app makes
// for a row showing it (as the sandbox chooses the answer for the sample
// member), is answered by a record of its own, naming that id and the thing
// the roster names by it: never the sandbox's default, an emptied answer or
// another thing's record.
TEST(SampleWorld, EveryRowOpensARecordOfItsOwnOnEveryDetailItAsks) {
    std::vector<std::string> faults;
    std::set<std::pair<std::string, std::string>> asked;  // (request, id)
    std::set<std::string> ids;
    for (const Answer& answer : answers()) {
        walk(answer.value["res"], [&](const Value& record) {
            const std::string id = thingShown(record);
            const auto item = roster().items.find(id);
            if (id.empty() || item == roster().items.end()) return;
            ids.insert(id);
            for (const DetailRequest& request : kDetailRequests) {
                if (item->second.kind != request.kind || !asked.insert({request.base, id}).second) continue;
                const Served answered = served(request.base, {{request.field, id}, {"userId", kAsker}});
                const std::string where = std::string(request.base) + " " + request.field + "=" + id + " (" +
                                          item->second.title + ", shown in " + answer.name + ")";
                if (answered.name.empty())
                    faults.push_back(where + ": answered by the sandbox's default");
                else if (answered.name.find("(none)") != std::string::npos)
                    faults.push_back(where + ": answered by " + answered.name);
                else if (at(answered.res, request.idPath).stringValue() != id ||
                         at(answered.res, request.titlePath).stringValue() != item->second.title)
                    faults.push_back(where + ": answered by " + answered.name + ", the record of " +
                                     at(answered.res, request.idPath).stringValue() + " \"" +
                                     at(answered.res, request.titlePath).stringValue() + "\"");
            }
        });
    }
    std::cout << "[ counts   ] " << ids.size() << " ids shown, " << asked.size() << " detail requests\n";
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// A member's own centre reads his page: how often he shared, his beans, his
// stars and his invite code. Every member who gives a share has them.
TEST(SampleWorld, EveryGiversPageHoldsTheFiguresHisCentreShows) {
    std::vector<std::string> faults;
    std::set<std::string> givers;
    for (const Answer& answer : answers())
        if (answer.name.rfind("share/detail@id=", 0) == 0) {
            const Value& giver = answer.value["res"]["donatorInfo"];
            if (giver.isDictionary() && !giver["userId"].stringValue().empty()) givers.insert(giver["userId"].stringValue());
        }
    for (const std::string& id : givers) {
        const Answer* page = answerNamed("user/page@otherUserId=" + id + ".json");
        if (!page) {
            faults.push_back(nameOf(id) + " has no page");
            continue;
        }
        const Value& res = page->value["res"];
        for (const auto& [figure, value] : std::vector<std::pair<const char*, Value>>{
                 {"participateNum", res["participateNum"]},
                 {"bean", res["bean"]},
                 {"relateToUser.bean", res["relateToUser"]["bean"]},
                 {"inviteCode", res["inviteCode"]},
                 {"userInfo.stars", res["userInfo"]["stars"]}})
            if (value.isNil() || value.stringValue().empty())
                faults.push_back(page->name + ": " + nameOf(id) + "'s page has no " + figure);
        // The number of times he shared is the one his shares' details tell.
        for (const Answer& answer : answers())
            if (answer.name.rfind("share/detail@id=", 0) == 0 &&
                answer.value["res"]["donatorInfo"]["userId"].stringValue() == id &&
                !answer.value["res"]["participateNum"].isNil() &&
                answer.value["res"]["participateNum"].stringValue() != res["participateNum"].stringValue())
                faults.push_back(answer.name + ": " + nameOf(id) + " shared " + answer.value["res"]["participateNum"].stringValue() +
                                 " times, his page says " + res["participateNum"].stringValue());
    }
    EXPECT_TRUE(faults.empty()) << report(faults);
}

// An invite code names the one member who invites with it: no two members'
// pages hold the same one, and each page tells one code in both its places.
TEST(SampleWorld, EveryMembersInviteCodeIsHisAlone) {
    std::vector<std::string> faults;
    std::map<std::string, std::string> holder;  // code -> member id
    const std::string pagePrefix = "user/page@otherUserId=";
    for (const Answer& answer : answers()) {
        if (answer.name.rfind(pagePrefix, 0) != 0) continue;
        const std::string id = answer.name.substr(pagePrefix.size(), answer.name.size() - pagePrefix.size() - 5);
        const Value& res = answer.value["res"];
        const std::string code = res["inviteCode"].stringValue();
        if (code.empty()) continue;
        if (const Value& told = res["relateToUser"]["inviteCode"]; !told.isNil() && told.stringValue() != code)
            faults.push_back(answer.name + ": invite code " + code + ", and " + told.stringValue() + " beside his registration");
        if (const auto [at, added] = holder.emplace(code, id); !added)
            faults.push_back(answer.name + ": " + nameOf(id) + "'s invite code " + code + " is " + nameOf(at->second) + "'s too");
    }
    EXPECT_GT(holder.size(), 1u);
    EXPECT_TRUE(faults.empty()) << report(faults);
}

}  // namespace
}  // namespace kv::test
