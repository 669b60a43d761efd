#include "SandboxAnswers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

#include "ApiServer.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "net/Url.h"

namespace kv::test {

namespace {

// "NOW", "NOW+3600", "NOW-86400": the moment, or nothing.
std::optional<long long> relativeMoment(std::string_view text, long long now) {
    if (text.substr(0, 3) != "NOW") return std::nullopt;
    text.remove_prefix(3);
    if (text.empty()) return now;
    const char sign = text.front();
    if (sign != '+' && sign != '-') return std::nullopt;
    text.remove_prefix(1);
    long long offset = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return sign == '+' ? now + offset : now - offset;
}

std::string dateText(long long moment) {
    const std::time_t time = static_cast<std::time_t>(moment);
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local);
    return std::string(buffer) + "000";
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> fixtureConditions(std::string_view fileName,
                                                                               std::string_view base,
                                                                               std::string* why) {
    const auto refuse = [&](std::string reason) -> std::optional<std::vector<std::pair<std::string, std::string>>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    constexpr std::string_view kExtension = ".json";
    if (fileName.size() < kExtension.size() || fileName.substr(fileName.size() - kExtension.size()) != kExtension)
        return std::nullopt;
    std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
    if (stem.substr(0, base.size()) != base) return std::nullopt;
    stem.remove_prefix(base.size());
    std::vector<std::pair<std::string, std::string>> conditions;
    if (stem.empty()) return conditions;
    if (stem.front() != '@') return std::nullopt;
    while (!stem.empty()) {
        stem.remove_prefix(1);  // the "@"
        const std::size_t next = stem.find('@');
        const std::string_view condition = stem.substr(0, next);
        stem = next == std::string_view::npos ? std::string_view() : stem.substr(next);
        const std::size_t equals = condition.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return refuse("'" + std::string(condition) + "' is not FIELD=VALUE");
        std::string field = percentDecode(condition.substr(0, equals));
        if (!conditions.empty() && field <= conditions.back().first)
            return refuse("the field " + field + " is out of alphabetical order or repeated");
        conditions.emplace_back(std::move(field), percentDecode(condition.substr(equals + 1)));
    }
    return conditions;
}

namespace {

struct FixtureFile {
    std::string path;
    std::vector<std::pair<std::string, std::string>> conditions;
};

// The files that answer `tablePath`, in name order, with their conditions.
std::vector<FixtureFile> fixtureFiles(const std::string& dataDir, const std::string& tablePath) {
    namespace fs = std::filesystem;
    const fs::path plain = fs::path(dataDir) / (tablePath + ".json");
    const fs::path folder = plain.parent_path();
    const std::string base = fs::path(tablePath).filename().string();
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    // In name order, so that of two equally specific files the same one always wins.
    std::sort(names.begin(), names.end());
    std::vector<FixtureFile> files;
    for (const std::string& name : names)
        if (auto conditions = fixtureConditions(name, base)) files.push_back({(folder / name).string(), *conditions});
    return files;
}

bool conditionsHold(const std::vector<std::pair<std::string, std::string>>& conditions,
                    const RecordedRequest& request) {
    return std::all_of(conditions.begin(), conditions.end(), [&](const auto& condition) {
        const auto value = request.field(condition.first);
        // "*" stands for any value but none: a later page, whatever time it asks from.
        if (condition.second == "*") return value && !value->empty();
        return value && *value == condition.second;
    });
}

bool keyedTo(const std::vector<std::pair<std::string, std::string>>& conditions, std::string_view field) {
    return std::any_of(conditions.begin(), conditions.end(), [&](const auto& c) { return c.first == field; });
}

std::optional<long long> number(std::string_view text) {
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Who a member is in a "none" answer about him: the roster's entry.
struct Person {
    std::string id, name, account, avatar, declaration, stars, credit, level, registered;
};

std::optional<Person> rosterPerson(const std::string& dataDir, const std::string& id) {
    const auto text = FileManager::readText(dataDir + "/roster.json");
    const auto roster = text ? parseJSON(*text) : Result<Value>(Value());
    if (!roster || !(*roster)["members"].isArray()) return std::nullopt;
    for (const Value& m : (*roster)["members"].asArray()) {
        if (m["id"].stringValue() != id) continue;
        Person p{id, m["name"].stringValue(), m["account"].stringValue(), "${SANDBOX}" + m["avatar"].stringValue(),
                 m["declaration"].stringValue(), m["stars"].stringValue(), m["credit"].stringValue(),
                 m["level"].stringValue(), m["registered"].stringValue()};
        if (p.stars.empty() && !p.credit.empty()) {
            char figure[16];
            std::snprintf(figure, sizeof figure, "%.1f", std::atoi(p.credit.c_str()) / 20.0);
            p.stars = figure;
        }
        return p;
    }
    return std::nullopt;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The answer with its lists emptied; with `counting`, what counts them ("fansNum",
// "commentCount") says none; with `person`, everyone it still shows is that member.
Value emptied(const Value& value, bool counting, const std::optional<Person>& person) {
    if (value.isArray()) return Value(Array{});
    if (!value.isDictionary()) return value;
    const Dictionary& in = value.asDictionary();
    // A record with a title is a thing; its "img" is the thing's picture.
    const bool thing = in.contains("title");
    const bool shown = !thing && (in.contains("userId") || in.contains("userid") || in.contains("uid") ||
                                  in.contains("nickName") || in.contains("true_name") || in.contains("nick_name"));
    Dictionary copy;
    for (const auto& [key, inner] : in) {
        Value out = emptied(inner, counting, person);
        if (counting && !inner.isArray() && !inner.isDictionary() && !inner.isBool() &&
            (endsWith(key, "Num") || endsWith(key, "Count") || endsWith(key, "_num") || endsWith(key, "Times")))
            out = inner.isString() ? Value("0") : Value(0);
        // His own registration date, never the asker's.
        if (person && key == "registerTm" && inner.isString()) out = Value(person->registered);
        if (person && shown && inner.isString()) {
            if (key == "userId" || key == "userid" || key == "uid") out = Value(person->id);
            if (key == "nickName" || key == "true_name" || key == "nick_name" || key == "nick") out = Value(person->name);
            if (key == "img" || key == "usr_img") out = Value(person->avatar);
            if (key == "username" && !inner.asString().empty()) out = Value(person->account);
            if (key == "declaration") out = Value(person->declaration);
            if (key == "stars") out = Value(person->stars);
            if (key == "reputation") out = Value(person->credit);
        }
        if (person && key == "userLevelDetail" && !person->level.empty() && inner.isDictionary() &&
            inner.asDictionary().contains("level")) {
            Dictionary level = inner.asDictionary();
            level.set("level", Value(person->level));
            out = Value(std::move(level));
        }
        copy.appendUnchecked(key, std::move(out));
    }
    return Value(std::move(copy));
}

bool anyFileKeyedTo(const std::vector<FixtureFile>& files, std::string_view field) {
    return std::any_of(files.begin(), files.end(), [&](const FixtureFile& f) { return keyedTo(f.conditions, field); });
}

// Whether a member other than `asked` is shown anywhere in the answer file:
// a row or a header naming him by one of the keys a member is told by.
bool namesAnother(const Value& value, const std::string& asked) {
    static const std::vector<std::string_view> keys = {"userId",  "userid",   "uid",        "otherUserId",
                                                       "ownerId", "memberId", "applicantId"};
    if (value.isArray())
        return std::any_of(value.asArray().begin(), value.asArray().end(),
                           [&](const Value& row) { return namesAnother(row, asked); });
    if (!value.isDictionary()) return false;
    for (const auto& [key, inner] : value.asDictionary()) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end() && !inner.isArray() && !inner.isDictionary()) {
            const std::string shown = inner.stringValue();
            if (!shown.empty() && shown != asked) return true;
        }
        if (namesAnother(inner, asked)) return true;
    }
    return false;
}

bool tellsOfAnother(const std::string& file, const std::string& asked) {
    const auto text = FileManager::readText(file);
    const auto parsed = text ? parseJSON(*text) : Result<Value>(Value());
    return parsed && namesAnother((*parsed)["res"], asked);
}

}  // namespace

const std::vector<std::string_view>& memberFields() {
    static const std::vector<std::string_view> fields = {"otherUserId", "userId", "uid", "memberId", "friendId"};
    return fields;
}

const std::vector<std::string_view>& thingFields() {
    static const std::vector<std::string_view> fields = {"id",       "key",       "shareId", "donationId",
                                                         "wishId",   "requestId", "goodsId", "activityId",
                                                         "subjectId", "itemId"};
    return fields;
}

const std::vector<std::pair<std::string_view, long long>>& pageFields() {
    static const std::vector<std::pair<std::string_view, long long>> fields = {
        {"sPage", 1}, {"pageNo", 1}, {"page", 1}, {"cur_page", 0}};
    return fields;
}

std::optional<std::string> chooseFixture(const std::string& dataDir, const std::string& tablePath,
                                         const RecordedRequest& request) {
    std::optional<std::string> best;
    std::size_t bestCount = 0;
    for (const FixtureFile& file : fixtureFiles(dataDir, tablePath)) {
        if (!conditionsHold(file.conditions, request) || (best && file.conditions.size() <= bestCount)) continue;
        best = file.path;
        bestCount = file.conditions.size();
    }
    return best;
}

std::optional<std::string> unansweredName(const std::string& dataDir, const std::string& tablePath,
                                          const RecordedRequest& request, const std::string& chosenFile) {
    const auto files = fixtureFiles(dataDir, tablePath);
    const auto chosen = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == chosenFile; });
    if (chosen == files.end()) return std::nullopt;
    const auto& conditions = chosen->conditions;
    // The files of the same list as the chosen one: keyed as it is, but for
    // `field` and the page.
    const auto listed = [&](const std::vector<std::pair<std::string, std::string>>& c, std::string_view field) {
        std::vector<std::pair<std::string, std::string>> rest;
        for (const auto& condition : c) {
            const bool page = condition.first == "minTm" ||
                              std::any_of(pageFields().begin(), pageFields().end(),
                                          [&](const auto& p) { return p.first == condition.first; });
            if (condition.first != field && !page) rest.push_back(condition);
        }
        return rest;
    };
    const auto anyKeyedTo = [&](std::string_view field) {
        return std::any_of(files.begin(), files.end(), [&](const auto& f) {
            return keyedTo(f.conditions, field) && listed(f.conditions, field) == listed(conditions, field);
        });
    };
    // Someone or something this answer is told by, but not this one. The asker
    // names himself in his requests' "userId"; his own answers are the plain files.
    const auto asker = request.header("userId");
    const auto names = [&](std::string_view field, bool member) -> std::optional<std::string> {
        const auto value = request.field(field);
        if (!value || value->empty() || (member && asker && *value == *asker)) return std::nullopt;
        if (keyedTo(conditions, field)) return std::nullopt;
        // Another member is answered only from what is keyed to him: in any
        // state and on any page, and by a file that tells of anyone at all.
        const bool told = member ? anyFileKeyedTo(files, field) || tellsOfAnother(chosenFile, *value)
                                 : anyKeyedTo(field);
        if (!told) return std::nullopt;
        return std::string(field) + "=" + *value;
    };
    // Another member first: his none shows him, on any page.
    for (std::string_view field : memberFields())
        if (auto why = names(field, true)) return why;
    // A later page: past the last page a file holds, or older than a first page's time.
    for (const auto& [field, first] : pageFields()) {
        const auto value = request.field(field);
        const auto page = value ? number(*value) : std::nullopt;
        if (!page || keyedTo(conditions, field)) continue;
        // The last page of this list: of the files keyed as the chosen one but for the page.
        const auto others = [&](const auto& c) {
            std::vector<std::pair<std::string, std::string>> rest;
            for (const auto& condition : c)
                if (condition.first != field) rest.push_back(condition);
            return rest;
        };
        long long last = first;
        for (const auto& f : files)
            if (others(f.conditions) == conditions)
                for (const auto& [name, keyed] : f.conditions)
                    if (name == field) last = std::max(last, number(keyed).value_or(first));
        if (*page > last) return std::string(field) + "=" + *value;
    }
    if (const auto minTm = request.field("minTm"); minTm && !minTm->empty() && !keyedTo(conditions, "minTm"))
        return "minTm=" + *minTm;
    for (std::string_view field : thingFields())
        if (auto why = names(field, false)) return why;
    return std::nullopt;
}

std::string noneAnswer(std::string_view text, const std::string& dataDir, std::string_view why) {
    auto parsed = parseJSON(text);
    if (!parsed) return std::string(text);
    const std::string field(why.substr(0, why.find('=')));
    const std::string value(why.substr(std::min(why.size(), field.size() + 1)));
    const bool page = field == "minTm" || std::any_of(pageFields().begin(), pageFields().end(),
                                                      [&](const auto& p) { return p.first == field; });
    const bool member = std::find(memberFields().begin(), memberFields().end(), field) != memberFields().end();
    std::optional<Person> person;
    if (member) person = rosterPerson(dataDir, value).value_or(Person{value, "", "", "", "", "", "", "", ""});
    auto written = writeJSON(emptied(*parsed, !page, person));
    return written ? *written : std::string(text);
}

// ---- What the member changed ----------------------------------------------------------

namespace {

bool truthy(const Value& v) {
    if (v.isBool() || v.isNumber()) return v.integerValue() != 0;
    const std::string t = v.stringValue();
    return t == "1" || t == "true";
}

// `now` in the form the answer already writes its mark: "1"/"0", "true"/"false", a bool or a number.
Value markLike(const Value& was, bool now) {
    if (was.isBool()) return Value(now);
    if (was.isNumber()) return Value(now ? 1 : 0);
    const std::string t = was.stringValue();
    if (t == "0" || t == "1") return Value(now ? "1" : "0");
    return Value(now ? "true" : "false");
}

Value countedBy(const Value& was, long by) {
    const long next = std::max(0L, was.integerValue() + by);
    if (was.isNumber()) return Value(next);
    return Value(std::to_string(next));
}

// Sets `flag` of `d` to `now` and moves `count` with it, only where the mark changes.
void setMark(Dictionary& d, std::string_view flag, std::string_view count, bool now) {
    Value* mark = d.find(flag);
    if (!mark || truthy(*mark) == now) return;
    *mark = markLike(*mark, now);
    if (count.empty()) return;
    if (Value* counted = d.find(count)) *counted = countedBy(*counted, now ? 1 : -1);
}

const std::vector<std::string_view>& thingKeys() {
    static const std::vector<std::string_view> keys = {"id",        "key",       "donationId", "shareId",
                                                       "requestId", "activityId", "wishId"};
    return keys;
}

bool namesThing(const Dictionary& d, const std::string& key) {
    return std::any_of(thingKeys().begin(), thingKeys().end(), [&](std::string_view k) {
        const Value* v = d.find(k);
        return v && !v->isArray() && !v->isDictionary() && v->stringValue() == key;
    });
}

// A record about the thing `key`: it names it, or its share, wish or post part does.
bool about(const Dictionary& d, const std::string& key) {
    if (namesThing(d, key)) return true;
    for (std::string_view part : {"shareInfo", "wishSimpleInfo", "snapshotInfo", "donationInfo"}) {
        const Value* inner = d.find(part);
        if (inner && inner->isDictionary() && namesThing(inner->asDictionary(), key)) return true;
    }
    return false;
}

// Calls `change` on every record about `key` (and on `res` itself when the
// request asked for that thing), and on their "relateTo…" parts and praises.
void eachAbout(Value& value, const std::string& key, bool askedFor, const std::function<void(Dictionary&)>& change) {
    if (value.isArray()) {
        for (Value& row : value.mutableArray()) eachAbout(row, key, false, change);
        return;
    }
    if (!value.isDictionary()) return;
    Dictionary& d = value.mutableDictionary();
    if (askedFor || about(d, key)) {
        change(d);
        for (auto& [name, inner] : d) {
            if (name.rfind("relateTo", 0) != 0 || !inner.isDictionary()) continue;
            change(inner.mutableDictionary());
            if (Value* praises = inner.mutableDictionary().find("praises"); praises && praises->isDictionary())
                change(praises->mutableDictionary());
        }
    }
    for (auto& [name, inner] : d) eachAbout(inner, key, false, change);
}

bool asksFor(const RecordedRequest& request, const std::string& key) {
    return std::any_of(thingFields().begin(), thingFields().end(), [&](std::string_view field) {
        const auto value = request.field(field);
        return value && *value == key;
    });
}

// Every record showing member `id` (not a thing's record).
void eachShowing(Value& value, const std::string& id, const std::function<void(Dictionary&)>& change) {
    if (value.isArray()) {
        for (Value& row : value.mutableArray()) eachShowing(row, id, change);
        return;
    }
    if (!value.isDictionary()) return;
    Dictionary& d = value.mutableDictionary();
    if (!d.contains("title"))
        for (std::string_view k : {"userId", "userid", "uid"})
            if (const Value* v = d.find(k); v && !v->isDictionary() && !v->isArray() && v->stringValue() == id) {
                change(d);
                break;
            }
    for (auto& [name, inner] : d) eachShowing(inner, id, change);
}

bool succeeded(const std::string& answer) {
    const auto parsed = parseJSON(answer);
    if (!parsed || !parsed->isDictionary()) return false;
    const Value& flg = (*parsed)["flg"];
    return flg.integerValue() == 1 || flg.stringValue() == "1";
}

}  // namespace

SandboxMemory::SandboxMemory(std::string dataDir) : dataDir_(std::move(dataDir)) {}

void SandboxMemory::remember(const std::string& tablePath, const RecordedRequest& request, const std::string& answer) {
    if (!succeeded(answer)) return;
    std::lock_guard lock(mutex_);
    if (const auto asker = request.header("userId"); asker && !asker->empty()) asker_ = *asker;
    const auto field = [&](std::string_view name) { return request.field(name).value_or(""); };
    const auto thing = [&] { return std::make_pair(field("type"), field("key")); };
    if (tablePath == "api/user/profile") {
        if (auto name = request.field("nickname"); name && !name->empty()) profile_.name = *name;
        if (auto declaration = request.field("declaration")) profile_.declaration = *declaration;
        // The stored path ("2024/12/sandbox.jpg") as the picture store serves the
        // upload: under its key, "imgserver/2024/12/w_sandbox.jpg".
        if (auto avatar = request.field("portraitImg"); avatar && !avatar->empty()) {
            std::string key = *avatar;
            const std::size_t slash = key.rfind('/');
            key.insert(slash == std::string::npos ? 0 : slash + 1, "w_");
            profile_.avatar = avatar->rfind("http", 0) == 0 ? *avatar : "${STORE}imgserver/" + key;
        }
    } else if (tablePath == "api/member/follow" || tablePath == "api/member/unfollow") {
        if (!field("toUserId").empty()) followed_[field("toUserId")] = tablePath == "api/member/follow";
    } else if (tablePath == "api/praise/add" || tablePath == "api/praise/remove") {
        if (!field("key").empty()) praised_[thing()] = tablePath == "api/praise/add";
    } else if (tablePath == "api/item/focus" || tablePath == "api/item/unfocus") {
        if (!field("key").empty()) collected_[thing()] = tablePath == "api/item/focus";
    } else if (tablePath == "api/share/apply") {
        if (!field("id").empty()) appliedShares_.insert(field("id"));
    } else if (tablePath == "api/activity/calendarApply") {
        if (!field("activityId").empty()) appliedActivities_.insert(field("activityId"));
    }
}

std::string SandboxMemory::recall(const std::string& tablePath, const RecordedRequest& request,
                                  std::string text) const {
    std::lock_guard lock(mutex_);
    const bool nothing = !profile_.name && !profile_.declaration && !profile_.avatar && followed_.empty() &&
                         praised_.empty() && collected_.empty() && appliedShares_.empty() &&
                         appliedActivities_.empty();
    if (nothing) return text;
    auto parsed = parseJSON(text);
    if (!parsed || !parsed->isDictionary() || (!(*parsed)["res"].isDictionary() && !(*parsed)["res"].isArray()))
        return text;
    const Value original = *parsed;
    Value answer = std::move(*parsed);
    Value* res = answer.mutableDictionary().find("res");

    // The member as he now is, wherever he is shown.
    const auto asHeIs = [&](Dictionary& d) {
        for (std::string_view k : {"nickName", "true_name", "nick_name"})
            if (profile_.name && d.contains(k)) d.set(k, Value(*profile_.name));
        for (std::string_view k : {"img", "usr_img"})
            if (profile_.avatar && d.contains(k)) d.set(k, Value(*profile_.avatar));
        if (profile_.declaration && d.contains("declaration")) d.set("declaration", Value(*profile_.declaration));
    };
    if (!asker_.empty() && (profile_.name || profile_.declaration || profile_.avatar)) {
        eachShowing(*res, asker_, asHeIs);
        const bool ownPage = tablePath == "api/user/page" && request.field("otherUserId").value_or(asker_) == asker_;
        if (tablePath == "api/user/profile" && res->isDictionary()) asHeIs(res->mutableDictionary());
        if (ownPage && res->isDictionary())
            if (Value* info = res->mutableDictionary().find("userInfo"); info && info->isDictionary())
                asHeIs(info->mutableDictionary());
    }

    // Whom he follows: the "+" of a circle, the marks of the fans and follows
    // lists, the follows list itself and the count over it.
    if (!followed_.empty()) {
        std::set<std::string> listed;  // the follows list as the files give it
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir_ + "/api/member", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("following", 0) != 0) continue;
            const auto file = FileManager::readText(entry.path().string());
            const auto rows = file ? parseJSON(*file) : Result<Value>(Value());
            if (rows && (*rows)["res"]["fans"].isArray())
                for (const Value& row : (*rows)["res"]["fans"].asArray()) listed.insert(row["userInfo"]["userId"].stringValue());
        }
        long moved = 0;
        for (const auto& [id, now] : followed_) {
            if (now && !listed.count(id)) ++moved;
            if (!now && listed.count(id)) --moved;
            const auto mark = [&, now = now](Dictionary& d) {
                if (Value* v = d.find("isFollowed"); v && !v->isDictionary()) *v = markLike(*v, now);
            };
            if (tablePath == "api/community/posts" && request.field("otherUserId") == id && res->isDictionary())
                mark(res->mutableDictionary());
            // A list row: {"userInfo": {"userId": id}, "isFollowed": …}.
            std::function<void(Value&)> rows = [&](Value& v) {
                if (v.isArray())
                    for (Value& row : v.mutableArray()) rows(row);
                if (!v.isDictionary()) return;
                Dictionary& d = v.mutableDictionary();
                if (const Value* info = d.find("userInfo"); info && info->isDictionary() &&
                                                            (*info)["userId"].stringValue() == id)
                    mark(d);
                for (auto& [name, inner] : d) rows(inner);
            };
            rows(*res);
        }
        const bool firstPage = request.field("sPage").value_or("1") == "1";
        if (tablePath == "api/member/following" && firstPage && res->isDictionary()) {
            Value* fans = res->mutableDictionary().find("fans");
            if (fans && fans->isArray()) {
                Array& rows = fans->mutableArray();
                for (const auto& [id, now] : followed_) {
                    const auto at = std::find_if(rows.begin(), rows.end(),
                                                 [&, id = id](const Value& r) { return r["userInfo"]["userId"].stringValue() == id; });
                    if (!now && at != rows.end()) rows.erase(at);
                    if (now && !listed.count(id))
                        if (auto person = rosterPerson(dataDir_, id))
                            rows.push_back(Value::dictionary(
                                {{"userInfo", Value::dictionary({{"userId", person->id},
                                                                 {"nickName", person->name},
                                                                 {"img", person->avatar}})},
                                 {"content", person->declaration},
                                 {"isFollowed", "true"}}));
                }
            }
        }
        if (moved != 0 && tablePath == "api/community/posts" &&
            request.field("otherUserId").value_or(asker_) == asker_ && res->isDictionary())
            if (Value* numbers = res->mutableDictionary().find("numbers"); numbers && numbers->isDictionary())
                if (Value* concern = numbers->mutableDictionary().find("concernNum"))
                    *concern = countedBy(*concern, moved);
    }

    for (const auto& [thing, now] : praised_)
        eachAbout(*res, thing.second, asksFor(request, thing.second) && tablePath != "api/praise/add", [&, now = now](Dictionary& d) {
            setMark(d, "isPraise", d.contains("praiseCount") ? "praiseCount" : "praiseNum", now);
        });
    for (const auto& [thing, now] : collected_)
        eachAbout(*res, thing.second, asksFor(request, thing.second), [&, now = now](Dictionary& d) {
            setMark(d, "isRelation", "", now);
        });
    for (const std::string& id : appliedShares_)
        eachAbout(*res, id, asksFor(request, id) && tablePath == "api/share/detail", [](Dictionary& d) {
            Value* state = d.find("applyState");
            if (!state || state->stringValue() != "0") return;
            *state = Value("1");
            if (Value* count = d.find("applyNum")) *count = countedBy(*count, 1);
        });
    for (const std::string& id : appliedActivities_)
        eachAbout(*res, id, false, [](Dictionary& d) {
            Value* open = d.find("isApplication");
            if (!open || open->stringValue() != "true") return;
            *open = Value("false");
            if (Value* left = d.find("remainCount")) *left = countedBy(*left, -1);
            if (Value* count = d.find("appCount")) *count = countedBy(*count, 1);
        });

    if (answer == original) return text;
    auto written = writeJSON(answer);
    return written ? *written : text;
}

std::string fillFixture(std::string_view text, const std::map<std::string, std::string>& variables,
                        long long now) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("${", at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open + 2);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        if (auto it = variables.find(std::string(name)); it != variables.end()) {
            out += it->second;
        } else if (auto moment = relativeMoment(name, now)) {
            out += std::to_string(*moment);
        } else if (auto dated = name.substr(0, 5) == "DATE:" ? relativeMoment(name.substr(5), now) : std::nullopt) {
            out += dateText(*dated);
        } else {
            out.append(text.substr(open, close + 1 - open));
        }
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace kv::test
