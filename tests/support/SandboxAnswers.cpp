#include "SandboxAnswers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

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
    std::string id, name, account, avatar, declaration, stars, credit, level;
};

std::optional<Person> rosterPerson(const std::string& dataDir, const std::string& id) {
    const auto text = FileManager::readText(dataDir + "/roster.json");
    const auto roster = text ? parseJSON(*text) : Result<Value>(Value());
    if (!roster || !(*roster)["members"].isArray()) return std::nullopt;
    for (const Value& m : (*roster)["members"].asArray()) {
        if (m["id"].stringValue() != id) continue;
        Person p{id, m["name"].stringValue(), m["account"].stringValue(), "${SANDBOX}" + m["avatar"].stringValue(),
                 m["declaration"].stringValue(), m["stars"].stringValue(), m["credit"].stringValue(),
                 m["level"].stringValue()};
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
            (endsWith(key, "Num") || endsWith(key, "Count") || endsWith(key, "_num")))
            out = inner.isString() ? Value("0") : Value(0);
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
    // Someone or something this answer is told by, but not this one. The asker
    // names himself in his requests' "userId"; his own answers are the plain files.
    const auto asker = request.header("userId");
    const auto names = [&](std::string_view field, bool member) -> std::optional<std::string> {
        const auto value = request.field(field);
        if (!value || value->empty() || (member && asker && *value == *asker)) return std::nullopt;
        if (keyedTo(conditions, field) || !anyKeyedTo(field)) return std::nullopt;
        return std::string(field) + "=" + *value;
    };
    for (std::string_view field : memberFields())
        if (auto why = names(field, true)) return why;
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
    if (member) person = rosterPerson(dataDir, value).value_or(Person{value, "", "", "", "", "", "", ""});
    auto written = writeJSON(emptied(*parsed, !page, person));
    return written ? *written : std::string(text);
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
