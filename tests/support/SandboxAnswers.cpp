/*
 * Chooses the JSON file that answers a request and reshapes its text so that the test service
 * seems to hold more than its files. chooseFixture() picks a file by the conditions in its name,
 * unansweredName() tells when that file does not cover what was asked, and noneAnswer() then
 * empties it. SandboxMemory adds the changes: remember() notes successful writes per member, and
 * recall() replays them onto later answers, both under one mutex. Emptied and recalled answers can
 * gain new "${...}" placeholders, so fillFixture() has to run after them for these to be filled.
 */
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
#include "foundation/Text.h"
#include "net/Url.h"

namespace kv::test {

namespace {

// "NOW", "NOW+3600", "NOW-86400": the moment, or nothing.
std::optional<long long> relativeMoment(std::string_view text, long long now) {
    // A text shorter than three characters is no problem here: substr() from position 0 just gives
    // what there is, and the comparison fails.
    if (text.substr(0, 3) != "NOW") return std::nullopt;
    text.remove_prefix(3);
    if (text.empty()) return now;
    const char sign = text.front();
    if (sign != '+' && sign != '-') return std::nullopt;
    text.remove_prefix(1);
    long long offset = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
    // The whole remainder has to be a number, so "NOW+" and "NOW+60s" give nothing, while
    // "NOW-86400" at moment 1000000 gives 913600.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return sign == '+' ? now + offset : now - offset;
}

// Fourteen digits of local time followed by "000" for the milliseconds, 17 in all, which is the
// form momentOf() reads back. Both go through the local time zone, so changing one of them to UTC
// would shift every time that passes through the other.
std::string dateText(long long moment) {
    const std::time_t time = static_cast<std::time_t>(moment);
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local);
    return std::string(buffer) + "000";
}

}  // namespace

// Reads the conditions out of a file name: for base "detail", "detail@id=7@state=1.json" gives
// id=7 and state=1, and "detail.json" gives an empty list, which is a valid answer and not a
// failure. Nothing comes back for a name that belongs to another table or is malformed. `why` is
// filled only in the malformed case, so a caller that checks the names can tell the two apart.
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
    // What follows the base must start a condition. For base "detail" the file "details.json"
    // leaves "s" and so belongs to another table, which is no error and sets no reason.
    if (stem.front() != '@') return std::nullopt;
    while (!stem.empty()) {
        stem.remove_prefix(1);  // the "@"
        const std::size_t next = stem.find('@');
        const std::string_view condition = stem.substr(0, next);
        // The rest keeps its leading "@", because each round of the loop begins by removing one.
        // After the last condition the rest is empty and the loop ends.
        stem = next == std::string_view::npos ? std::string_view() : stem.substr(next);
        const std::size_t equals = condition.find('=');
        // A field name is required but a value is not: "@type=" is accepted and later asks for a
        // request that sends "type" empty.
        if (equals == std::string_view::npos || equals == 0)
            return refuse("'" + std::string(condition) + "' is not FIELD=VALUE");
        // Decoding comes after the splitting, so an "@" or "=" written as %40 or %3D inside a
        // value stays part of that value instead of cutting the name in two.
        std::string field = percentDecode(condition.substr(0, equals));
        // Strictly rising field names leave one spelling for each set of conditions and rule out a
        // field given twice. unansweredName() relies on the order too: it compares lists of
        // conditions with ==, which would fail for the same conditions in another order.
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
    // For "api/share/detail" the folder is api/share under the data folder and the base is
    // "detail". The table path's own slashes therefore choose the folder, and only its last part
    // is matched against file names.
    const fs::path plain = fs::path(dataDir) / (tablePath + ".json");
    const fs::path folder = plain.parent_path();
    const std::string base = fs::path(tablePath).filename().string();
    std::error_code ec;
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list of names, so a table
    // without files simply has no answer.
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
    // all_of over no conditions is true, so a plain file fits every request of its table and
    // serves as the fallback. A field the request does not send fails its condition, even one that
    // asks for an empty value.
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

// Accepts the text only when all of it is a number: "3" gives 3, while "", "3a" and " 3" give
// nothing. Callers thereby tell a missing or odd page number from page 0, which atoi() would not
// let them do.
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

// Looks the member up in roster.json, which is read anew on each call. Nothing comes back when the
// file is missing or unreadable, when it has no "members" list, or when the id is not in it. The
// callers then put in a Person that holds the id alone. The avatar gets the "${SANDBOX}"
// placeholder in front, to be filled in later.
std::optional<Person> rosterPerson(const std::string& dataDir, const std::string& id) {
    const auto text = FileManager::readText(dataDir + "/roster.json");
    // A missing file becomes a null value here, so the one check below covers a file that is
    // absent, one that does not parse and one without a list of members.
    const auto roster = text ? parseJSON(*text) : Result<Value>(Value());
    if (!roster || !(*roster)["members"].isArray()) return std::nullopt;
    for (const Value& m : (*roster)["members"].asArray()) {
        if (m["id"].stringValue() != id) continue;
        Person p{id, m["name"].stringValue(), m["account"].stringValue(), "${SANDBOX}" + m["avatar"].stringValue(),
                 m["declaration"].stringValue(), m["stars"].stringValue(), m["credit"].stringValue(),
                 m["level"].stringValue(), m["registered"].stringValue()};
        // A roster entry may give the credit alone, and the stars then follow from it at 20 credit
        // to a star: "96" becomes "4.8" and "100" becomes "5.0". An entry that gives its stars
        // keeps them.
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
    // A list is cut at once without looking inside, so the walk below goes through dictionaries
    // only. Plain values come back as they are, and it is the dictionary holding them that decides
    // by their key whether to replace them.
    if (value.isArray()) return Value(Array{});
    if (!value.isDictionary()) return value;
    const Dictionary& in = value.asDictionary();
    // A record with a title is a thing; its "img" is the thing's picture.
    const bool thing = in.contains("title");
    // A record counts as showing a person when it has one of these id or name keys and no title.
    // Without the title test, a thing that carries its owner's id would have its own picture
    // replaced by the member's avatar.
    const bool shown = !thing && (in.contains("userId") || in.contains("userid") || in.contains("uid") ||
                                  in.contains("nickName") || in.contains("true_name") || in.contains("nick_name"));
    Dictionary copy;
    for (const auto& [key, inner] : in) {
        Value out = emptied(inner, counting, person);
        // Only plain figures are reset, by the ending of their key, and they keep their kind: the
        // text "12" becomes "0" and the number 12 becomes 0. A bool under such a key is a mark
        // rather than a count and stays.
        if (counting && !inner.isArray() && !inner.isDictionary() && !inner.isBool() &&
            (endsWith(key, "Num") || endsWith(key, "Count") || endsWith(key, "_num") || endsWith(key, "Times")))
            out = inner.isString() ? Value("0") : Value(0);
        // His own registration date, never the asker's.
        if (person && key == "registerTm" && inner.isString()) out = Value(person->registered);
        // These replacements look at the file's own value and touch strings only, so a field keeps
        // its type for the reader. A "username" that is empty in the file stays empty, whereas the
        // other fields take the member's value even when that is blank.
        if (person && shown && inner.isString()) {
            if (key == "userId" || key == "userid" || key == "uid") out = Value(person->id);
            if (key == "nickName" || key == "true_name" || key == "nick_name" || key == "nick") out = Value(person->name);
            if (key == "img" || key == "usr_img") out = Value(person->avatar);
            if (key == "username" && !inner.asString().empty()) out = Value(person->account);
            if (key == "declaration") out = Value(person->declaration);
            if (key == "stars") out = Value(person->stars);
            if (key == "reputation") out = Value(person->credit);
        }
        // The rest of the level record is kept and only "level" is changed. It starts again from
        // the file's own record, and it is left alone when the roster gives no level for the
        // member.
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
    // These keys are compared wherever they occur, through lists and nested records, and the first
    // value that is neither empty nor the asked id settles it. A file that names nobody, or only
    // the asked member, gives false.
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

// Only the "res" part is searched. A file that cannot be read or parsed counts as telling of
// nobody.
bool tellsOfAnother(const std::string& file, const std::string& asked) {
    const auto text = FileManager::readText(file);
    const auto parsed = text ? parseJSON(*text) : Result<Value>(Value());
    return parsed && namesAnother((*parsed)["res"], asked);
}

}  // namespace

// The request fields that name a member. unansweredName() tries them in this order and reports the
// first that fits. noneAnswer() checks the reported field against the same list to decide whether
// to show a person, so a field added here changes both.
const std::vector<std::string_view>& memberFields() {
    static const std::vector<std::string_view> fields = {"otherUserId", "userId", "uid", "memberId", "friendId"};
    return fields;
}

// The request fields that name a thing. They serve twice: unansweredName() uses them to notice a
// thing the files do not cover, and asksFor() uses them to tell whether an answer as a whole is
// about a given thing.
const std::vector<std::string_view>& thingFields() {
    static const std::vector<std::string_view> fields = {"id",       "key",       "shareId", "donationId",
                                                         "wishId",   "requestId", "goodsId", "activityId",
                                                         "subjectId", "itemId"};
    return fields;
}

// Each page field comes with the number of its first page. Three count from 1 and "cur_page"
// counts from 0, so cur_page=1 already asks for a second page while page=1 asks for the first.
const std::vector<std::pair<std::string_view, long long>>& pageFields() {
    static const std::vector<std::pair<std::string_view, long long>> fields = {
        {"sPage", 1}, {"pageNo", 1}, {"page", 1}, {"cur_page", 0}};
    return fields;
}

// Of the files whose conditions all hold, the one with the most conditions wins. For id=7 and
// state=1, "detail@id=7@state=1.json" beats "detail@id=7.json", which beats "detail.json". Nothing
// comes back when no file fits, which can happen only where the table has no plain file.
std::optional<std::string> chooseFixture(const std::string& dataDir, const std::string& tablePath,
                                         const RecordedRequest& request) {
    std::optional<std::string> best;
    std::size_t bestCount = 0;
    for (const FixtureFile& file : fixtureFiles(dataDir, tablePath)) {
        // Testing `best` first matters for the plain file: with zero conditions it would otherwise
        // be skipped as no better than the starting count of 0. On a tie the earlier file stays,
        // and since the files come in name order the choice does not depend on how the folder is
        // listed.
        if (!conditionsHold(file.conditions, request) || (best && file.conditions.size() <= bestCount)) continue;
        best = file.path;
        bestCount = file.conditions.size();
    }
    return best;
}

std::optional<std::string> unansweredName(const std::string& dataDir, const std::string& tablePath,
                                          const RecordedRequest& request, const std::string& chosenFile) {
    // The result is the first "field=value" of the request that the chosen file does not answer,
    // or nothing when the file may be sent as it is. Members are tried first, then page fields,
    // then "minTm", then things. The order counts, because noneAnswer() shapes the empty answer by
    // the kind of field it is given.
    const auto files = fixtureFiles(dataDir, tablePath);
    const auto chosen = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == chosenFile; });
    // The path has to be one that chooseFixture() gave for the same folder and table. Any other
    // spelling is not found, and the file is then taken to answer the request.
    if (chosen == files.end()) return std::nullopt;
    const auto& conditions = chosen->conditions;
    // The files of the same list as the chosen one: keyed as it is, but for
    // `field` and the page.
    const auto listed = [&](const std::vector<std::pair<std::string, std::string>>& c, std::string_view field) {
        // What is left after dropping `field` and the page conditions says which list a file
        // belongs to. For field "id", "list@id=5@page=2@type=1" leaves type=1, the same as
        // "list@type=1", so the two are parts of one list.
        std::vector<std::pair<std::string, std::string>> rest;
        for (const auto& condition : c) {
            const bool page = condition.first == "minTm" ||
                              std::any_of(pageFields().begin(), pageFields().end(),
                                          [&](const auto& p) { return p.first == condition.first; });
            if (condition.first != field && !page) rest.push_back(condition);
        }
        return rest;
    };
    // A thing counts as not covered only when a file of the same list is keyed by that field. With
    // "detail.json" and "detail@id=5.json", a request for id=9 is reported as "id=9". With
    // "detail.json" alone, that file answers for whatever id is asked.
    const auto anyKeyedTo = [&](std::string_view field) {
        return std::any_of(files.begin(), files.end(), [&](const auto& f) {
            return keyedTo(f.conditions, field) && listed(f.conditions, field) == listed(conditions, field);
        });
    };
    // Someone or something this answer is told by, but not this one. The asker
    // names himself in his requests' "userId"; his own answers are the plain files.
    const auto asker = request.header("userId");
    // Reports one field when it holds a value the chosen file is not keyed to. An empty value
    // names nothing, and a member field holding the asker's own id is no other member. A file
    // already keyed to the field was chosen because the value matched, so that case is answered.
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
        // A page field that is absent or not a number is passed over, and so is one the chosen
        // file is keyed to, since that file is the very page asked for.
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
        // The plain file counts as the first page, so `last` starts there and rises with the pages
        // that files are keyed to. With "list.json" and "list@page=2.json" it ends at 2, and a
        // request for page 3 is reported. A condition that is not a number, such as "*", counts as
        // the first page.
        long long last = first;
        for (const auto& f : files)
            if (others(f.conditions) == conditions)
                for (const auto& [name, keyed] : f.conditions)
                    if (name == field) last = std::max(last, number(keyed).value_or(first));
        if (*page > last) return std::string(field) + "=" + *value;
    }
    // Any time to go on from means a later page, so the plain file must not be repeated for it. A
    // file keyed with "minTm=*" takes over here and answers such a request itself.
    if (const auto minTm = request.field("minTm"); minTm && !minTm->empty() && !keyedTo(conditions, "minTm"))
        return "minTm=" + *minTm;
    // Things come last, so a request that names both another member and a thing is reported by the
    // member, and the empty answer then shows that member.
    for (std::string_view field : thingFields())
        if (auto why = names(field, false)) return why;
    return std::nullopt;
}

// Turns a file's answer into one that holds nothing for `why`, the "field=value" from
// unansweredName(). The shape of the answer stays, since only its lists, counts and person fields
// change. Text that does not parse, or a result that cannot be written, gives the file's text
// unchanged.
std::string noneAnswer(std::string_view text, const std::string& dataDir, std::string_view why) {
    auto parsed = parseJSON(text);
    if (!parsed) return std::string(text);
    const std::string field(why.substr(0, why.find('=')));
    // For "otherUserId=12" the field has 11 characters, so the value starts at 12, past the "=".
    // The min() keeps the start inside the text when there is no "=", and the value is then empty.
    const std::string value(why.substr(std::min(why.size(), field.size() + 1)));
    const bool page = field == "minTm" || std::any_of(pageFields().begin(), pageFields().end(),
                                                      [&](const auto& p) { return p.first == field; });
    const bool member = std::find(memberFields().begin(), memberFields().end(), field) != memberFields().end();
    std::optional<Person> person;
    // A member who is not in the roster still replaces the one in the file: he shows with his id
    // and blank words, not under the name of whoever the file was written for.
    if (member) person = rosterPerson(dataDir, value).value_or(Person{value, "", "", "", "", "", "", "", ""});
    // A later page keeps its counts, because they belong to the whole list and that still has its
    // rows. For an unknown member or thing the counts become none along with the lists.
    auto written = writeJSON(emptied(*parsed, !page, person));
    return written ? *written : std::string(text);
}

// For a request with systemMsgId "3,5", the rows whose own systemMsgId is neither 3 nor 5 are
// dropped, in lists at any depth. Rows without that field stay, as they are not the rows being
// chosen between.
std::string askedRowsOnly(std::string_view text, const RecordedRequest& request) {
    // The field a request names its rows by is also the rows' own id field.
    static const std::string key = "systemMsgId";
    const auto asked = request.field(key);
    // Without the field the text goes back as it came, not parsed and written again, so its layout
    // stays the same.
    if (!asked) return std::string(text);
    const std::vector<std::string> list = split(*asked, ",");
    const std::set<std::string> ids(list.begin(), list.end());
    auto parsed = parseJSON(text);
    if (!parsed) return std::string(text);
    // A std::function because the lambda calls itself. Each list is filtered before the walk
    // enters its rows, so nothing is spent on rows that are about to go.
    std::function<void(Value&)> keep = [&](Value& value) {
        if (value.isArray()) {
            Array& rows = value.mutableArray();
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&](const Value& row) {
                                          return row.isDictionary() && row.contains(key) &&
                                                 !ids.count(row[key].stringValue());
                                      }),
                       rows.end());
            for (Value& row : rows) keep(row);
        } else if (value.isDictionary()) {
            for (auto& [name, inner] : value.mutableDictionary()) keep(inner);
        }
    };
    keep(*parsed);
    auto written = writeJSON(*parsed);
    return written ? *written : std::string(text);
}

// ---- What the members changed ---------------------------------------------------------

namespace {

// Numbers and bools count by being other than zero, and text only as "1" or "true". Any other
// text, the empty one included, is false. setMark() depends on this reading to see whether a mark
// would change.
bool truthy(const Value& v) {
    if (v.isBool() || v.isNumber()) return v.integerValue() != 0;
    const std::string t = v.stringValue();
    return t == "1" || t == "true";
}

// `now` in the form the answer already writes its mark: "1"/"0", "true"/"false", a bool or a number.
Value markLike(const Value& was, bool now) {
    // The kind is kept because the answers write marks in several ways and their reader expects
    // the one that was there. Text other than "0" and "1" takes the form "true" or "false", and an
    // empty text does so too.
    if (was.isBool()) return Value(now);
    if (was.isNumber()) return Value(now ? 1 : 0);
    const std::string t = was.stringValue();
    if (t == "0" || t == "1") return Value(now ? "1" : "0");
    return Value(now ? "true" : "false");
}

// Moves a count without going below zero, so taking back something the file never counted leaves
// 0. The kind is kept: 12 becomes 13 and "12" becomes "13". What is not a number is written back
// as text.
Value countedBy(const Value& was, long by) {
    const long next = std::max(0L, was.integerValue() + by);
    if (was.isNumber()) return Value(next);
    return Value(std::to_string(next));
}

// Sets `flag` of `d` to `now` and moves `count` with it, only where the mark changes.
void setMark(Dictionary& d, std::string_view flag, std::string_view count, bool now) {
    // The count moves only together with the mark. A file that already shows the new state, or a
    // second pass over the same record, therefore does not count the member twice. A record
    // without the mark is left alone altogether, and an empty `count` means that there is no
    // figure to move.
    Value* mark = d.find(flag);
    if (!mark || truthy(*mark) == now) return;
    *mark = markLike(*mark, now);
    if (count.empty()) return;
    if (Value* counted = d.find(count)) *counted = countedBy(*counted, now ? 1 : -1);
}

// The keys by which a record in an answer names its thing. They are a different list from
// thingFields(), which holds the names that requests use, so a new kind of thing may need an entry
// in both.
const std::vector<std::string_view>& thingKeys() {
    static const std::vector<std::string_view> keys = {"id",        "key",       "donationId", "shareId",
                                                       "requestId", "activityId", "wishId"};
    return keys;
}

const std::vector<std::string_view>& personKeys() {
    static const std::vector<std::string_view> keys = {"userId", "userid", "uid"};
    return keys;
}

bool namesThing(const Dictionary& d, const std::string& key) {
    return std::any_of(thingKeys().begin(), thingKeys().end(), [&](std::string_view k) {
        const Value* v = d.find(k);
        return v && !v->isArray() && !v->isDictionary() && v->stringValue() == key;
    });
}

// A part that names no thing and nobody: a detail's "donationAction" holds the
// asker's marks of the thing the request asked for.
bool namesNothing(const Dictionary& d) {
    // All three tests have to fail: no title, no thing key and no person key. A part with any of
    // them belongs to something of its own, and the asker's marks must not be written into it.
    const auto has = [&](std::string_view k) { return d.contains(k); };
    return !has("title") && std::none_of(thingKeys().begin(), thingKeys().end(), has) &&
           std::none_of(personKeys().begin(), personKeys().end(), has);
}

// A record about the thing `key`: it names it, or its share, wish or post part does.
bool about(const Dictionary& d, const std::string& key) {
    // Looks at the record itself and one level into the named parts, no deeper. A record that
    // merely holds a list of things is therefore not taken to be about any of them.
    if (namesThing(d, key)) return true;
    for (std::string_view part : {"shareInfo", "wishSimpleInfo", "snapshotInfo", "donationInfo", "detailInfo"}) {
        const Value* inner = d.find(part);
        if (inner && inner->isDictionary() && namesThing(inner->asDictionary(), key)) return true;
    }
    return false;
}

// Calls `change` on every record about `key` (and on `res` itself when the
// request asked for that thing, with its parts that name nothing), and on
// their "relateTo…" parts and praises.
void eachAbout(Value& value, const std::string& key, bool askedFor, const std::function<void(Dictionary&)>& change) {
    // Rows of a list never inherit `askedFor`. The lists in the detail of thing 7 may show other
    // things, so each row has to name the thing itself to be changed.
    if (value.isArray()) {
        for (Value& row : value.mutableArray()) eachAbout(row, key, false, change);
        return;
    }
    if (!value.isDictionary()) return;
    Dictionary& d = value.mutableDictionary();
    if (askedFor || about(d, key)) {
        // The record is changed before the walk goes into its parts. `change` may add to or cut
        // the lists inside, and the loop further down then visits them in their new form.
        change(d);
        for (auto& [name, inner] : d) {
            if (!inner.isDictionary()) continue;
            // Two kinds of parts go with the record: those whose key starts with "relateTo", and,
            // when the request asked for the thing, those that name nothing. Without this the
            // marks kept in such a part would stay as the file has them, since the part carries no
            // id of its own to be found by.
            if (name.rfind("relateTo", 0) != 0 && !(askedFor && namesNothing(inner.asDictionary()))) continue;
            change(inner.mutableDictionary());
            if (Value* praises = inner.mutableDictionary().find("praises"); praises && praises->isDictionary())
                change(praises->mutableDictionary());
        }
    }
    // The walk goes on through every part with `askedFor` off, so from here a deeper record is
    // matched only by naming the thing itself.
    for (auto& [name, inner] : d) eachAbout(inner, key, false, change);
}

bool asksFor(const RecordedRequest& request, const std::string& key) {
    // True when any thing field of the request holds the key. The kind of thing is not compared,
    // so a share and a wish with the same id would both match.
    return std::any_of(thingFields().begin(), thingFields().end(), [&](std::string_view field) {
        const auto value = request.field(field);
        return value && *value == key;
    });
}

// Every record showing member `id` (not a thing's record).
void eachShowing(Value& value, const std::string& id, const std::function<void(Dictionary&)>& change) {
    // Finds the member's records by id at every depth. A record with a title is not changed, yet
    // its parts are still searched, so the owner shown inside a thing is found.
    if (value.isArray()) {
        for (Value& row : value.mutableArray()) eachShowing(row, id, change);
        return;
    }
    if (!value.isDictionary()) return;
    Dictionary& d = value.mutableDictionary();
    if (!d.contains("title"))
        for (std::string_view k : personKeys())
            if (const Value* v = d.find(k); v && !v->isDictionary() && !v->isArray() && v->stringValue() == id) {
                change(d);
                // One change per record, even when it gives the same id under two keys, since
                // `change` need not be harmless when run twice.
                break;
            }
    for (auto& [name, inner] : d) eachShowing(inner, id, change);
}

// A write counts as done when its answer is a record whose "flg" is 1, as a number or as text.
// remember() drops everything else, so a write that the files refuse leaves no trace in later
// answers.
bool succeeded(const std::string& answer) {
    const auto parsed = parseJSON(answer);
    if (!parsed || !parsed->isDictionary()) return false;
    const Value& flg = (*parsed)["flg"];
    return flg.integerValue() == 1 || flg.stringValue() == "1";
}

// Who made a write or asks a read: the member the app sends every request for.
std::string memberOf(const RecordedRequest& request) {
    // The header goes first because a "userId" field may name the member being looked at instead
    // of the one asking. Only without the header is the field used, and an empty result means that
    // nobody is known.
    if (auto asker = request.header("userId"); asker && !asker->empty()) return *asker;
    return request.field("userId").value_or("");
}

// A first page: no page field past its first (a list that counts from 1 asked
// for page "0" starts afresh too), no "minTm" to go on from.
bool firstPage(const RecordedRequest& request) {
    // With first page 1, pageNo=0 and pageNo=1 are both first pages and pageNo=2 is not; with
    // first page 0, cur_page=1 is a later one. A page that is not a number counts as the first.
    // recall() adds its new rows only on a first page, or they would turn up again on each later
    // one.
    for (const auto& [field, first] : pageFields())
        if (auto value = request.field(field); value && !value->empty() && number(*value).value_or(first) > first)
            return false;
    return request.field("minTm").value_or("").empty();
}

// The moment a time in an answer tells, in seconds: the service's 17 digits,
// or a "${DATE:NOW-600}" still to be filled in.
std::optional<long long> momentOf(const Value& value, long long now) {
    const std::string text = value.stringValue();
    // Of "${DATE:NOW-600}" the first 7 characters and the closing brace are cut, 8 in all, which
    // leaves "NOW-600". An empty text fails the first test, so back() is not called on it.
    if (text.rfind("${DATE:", 0) == 0 && text.back() == '}') return relativeMoment(text.substr(7, text.size() - 8), now);
    if (text.size() != 17 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::tm local{};
    // A tm counts its years from 1900 and its months from 0, so "20241231" becomes 124, 11 and 31.
    // The last three of the 17 digits are not read, which is enough for ordering by the second.
    local.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
    local.tm_mon = std::atoi(text.substr(4, 2).c_str()) - 1;
    local.tm_mday = std::atoi(text.substr(6, 2).c_str());
    local.tm_hour = std::atoi(text.substr(8, 2).c_str());
    local.tm_min = std::atoi(text.substr(10, 2).c_str());
    local.tm_sec = std::atoi(text.substr(12, 2).c_str());
    // -1 lets mktime() work out whether daylight saving time applied. A fixed 0 would put summer
    // times an hour off from what dateText() wrote.
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

// The moment passed in does not matter here, since only whether a time can be read is asked, not
// which one.
bool isTime(const Value& value) { return !value.isArray() && !value.isDictionary() && momentOf(value, 0); }

// Adds `row` where a newly made one stands in `rows`: first when the list runs
// from the newest, else last.
void addNewest(Array& rows, Value row) {
    // Placeholders such as "${DATE:NOW-600}" are still unfilled in the rows, so they are worked
    // out against the current moment in order to be compared with written dates.
    const long long now = static_cast<long long>(std::time(nullptr));
    const auto createdAt = [&](const Value& r) {
        return momentOf(r["commentInfo"].isDictionary() ? r["commentInfo"]["createTm"] : r["createTm"], now);
    };
    const auto first = rows.empty() ? std::nullopt : createdAt(rows.front());
    const auto last = rows.empty() ? std::nullopt : createdAt(rows.back());
    // Two rows with readable, different times are needed to tell the direction. Rows of 12:00 and
    // 11:00 run from the newest and take the new row in front; rows of 11:00 and 12:00 take it at
    // the end. With fewer rows or equal times the new row goes last.
    if (rows.size() > 1 && first && last && *first > *last) rows.insert(rows.begin(), std::move(row));
    else rows.push_back(std::move(row));
}

// A new row of a list, shaped as `shape` (a row of that list) is: each field
// `fill` knows takes its value, a list in it is emptied, the rest is kept.
Value shapedRow(const Value& shape, const std::vector<std::pair<std::string, Value>>& defaults,
                const std::function<std::optional<Value>(std::string_view key, const Value& was)>& fill) {
    Dictionary row;
    if (shape.isDictionary()) {
        // The sample row decides which fields the new row has. A field that `fill` knows but the
        // list does not carry is not added, so the new row looks like its neighbours.
        for (const auto& [key, was] : shape.asDictionary()) {
            if (auto value = fill(key, was)) row.appendUnchecked(key, std::move(*value));
            else if (was.isArray()) row.appendUnchecked(key, Value(Array{}));
            else row.appendUnchecked(key, was);
        }
        return Value(std::move(row));
    }
    // Without a sample row the defaults give the fields and their order. `fill` still supplies the
    // values, and a default stands where it gives none.
    for (const auto& [key, was] : defaults) row.appendUnchecked(key, fill(key, was).value_or(was));
    return Value(std::move(row));
}

// The rows of the answer files under `folder` whose names start with `prefix`:
// each file's "res" (or its `list` part) read as a list.
std::vector<Value> fileRows(const std::string& folder, std::string_view prefix, std::string_view list = {}) {
    // Rows of all matching files go into one list, in the order the folder gives them. The prefix
    // "list" also takes in "list@page=2.json", and an empty prefix takes every file. The same row
    // may come more than once when several files show it, so callers stop at the first match or
    // gather ids in a set. Files that do not parse are passed over.
    std::vector<Value> rows;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
        const auto file = FileManager::readText(entry.path().string());
        const auto parsed = file ? parseJSON(*file) : Result<Value>(Value());
        if (!parsed) continue;
        const Value& res = (*parsed)["res"];
        const Value& listed = list.empty() ? res : res[list];
        if (listed.isArray())
            for (const Value& row : listed.asArray()) rows.push_back(row);
    }
    return rows;
}

// The value at a dotted path of `row` ("shareInfo.id"), for writing; nothing when a part is missing.
Value* atPath(Value& row, std::string_view path) {
    // For "shareInfo.id" the first round steps into "shareInfo" and the second returns "id". The
    // walk ends with nothing when a part is missing or is not a record. The pointer leads into
    // `row` itself, so it must not be used once the row has been moved or its fields rearranged.
    Value* at = &row;
    while (at && at->isDictionary()) {
        const std::size_t dot = path.find('.');
        at = at->mutableDictionary().find(path.substr(0, dot));
        if (dot == std::string_view::npos) return at;
        path.remove_prefix(dot + 1);
    }
    return nullptr;
}

// The thing a row of the favourites list is about: a wish's, an article's or
// activity's, or a share's id.
std::string collectedThing(const Value& row) {
    // Any kind other than WISH and INFO is read as a share. The result is compared with the "key"
    // that the app sends when it collects or drops the thing.
    const std::string kind = row["_type"].stringValue();
    if (kind == "WISH") return row["wish"]["wishSimpleInfo"]["requestId"].stringValue();
    if (kind == "INFO") return row["information"]["detailInfo"]["id"].stringValue();
    return row["donation"]["donationInfo"]["id"].stringValue();
}

// The first row about thing `key` (its id at `idPath`) that the answer files
// under `folder` whose names start with `prefix` list.
std::optional<Value> listedRow(const std::string& folder, std::string_view prefix, std::string_view list,
                               std::string_view idPath, const std::string& key) {
    // Each row is a copy, since atPath() needs one it may write to, and the copy found is handed
    // to the caller. Changing it does not touch the files or other rows.
    for (Value row : fileRows(folder, prefix, list)) {
        const Value* id = atPath(row, idPath);
        if (id && id->stringValue() == key) return row;
    }
    return std::nullopt;
}

// A share's row as the lists of shares give it, from its live detail: what
// the favourites show of a share that only the channels list.
std::optional<Value> shareRowFromDetail(const std::string& dataDir, const std::string& key) {
    // The file is looked up by its exact name, so only a share with a detail file keyed to its id
    // alone can be built this way. Without that file, or without a "shareInfo" in it, there is no
    // row.
    const auto file = FileManager::readText(dataDir + "/api/share/detail@id=" + key + ".json");
    const auto parsed = file ? parseJSON(*file) : Result<Value>(Value());
    if (!parsed || !(*parsed)["res"]["shareInfo"].isDictionary()) return std::nullopt;
    const Value& res = (*parsed)["res"];
    const Value& share = res["shareInfo"];
    const Value& giver = res["donatorInfo"];
    Value info = Value::dictionary();
    // Fields the detail does not give are left out of the row rather than added empty. The others
    // move to the names the list uses: "nickName" becomes "true_name", and the picture "firstImg"
    // becomes "icon".
    for (std::string_view k : {"id", "title", "story", "state", "imgs", "donationType", "maxAppCount", "createTm", "updateTm"})
        if (share.contains(k)) info.set(k, share[k]);
    info.set("icon", share["firstImg"]);
    return Value::dictionary(
        {{"donationInfo", std::move(info)},
         {"donatorInfo", Value::dictionary({{"userid", giver["userId"]},
                                            {"true_name", giver["nickName"]},
                                            {"usr_img", giver["img"]},
                                            {"declaration", giver["declaration"]}})},
         {"extDonatorInfo", Value::dictionary({{"reputation", giver["reputation"]},
                                               {"userLevelDetail", giver["userLevelDetail"]}})},
         {"relateToSHA", Value::dictionary({{"commentNum", res["commetNum"]},
                                            {"praiseNum", res["praiseNum"]},
                                            {"req_counts", res["applyNum"]},
                                            {"donationCount", share["donationCount"]}})},
         {"isRelation", "1"},
         {"isPraise", res["isPraise"]}});
}

// A new row of the favourites for the thing of `type` and `key`, in the shape
// the list gives its kind, from the sample lists that show the thing: a wish
// from the wish lists, an article or activity from the discovery list, a share
// from the lists of shares or, where none lists it, from its detail.
std::optional<Value> collectedRow(const std::string& dataDir, const std::string& type, const std::string& key) {
    // Wraps the thing as a favourites row and marks it as collected in whichever of the two places
    // it keeps that mark. The empty "createTm" is filled in by recall() when it places the row.
    const auto row = [&](std::string_view kind, std::string_view part, std::optional<Value> thing) -> std::optional<Value> {
        if (!thing) return std::nullopt;
        if (Value* mark = atPath(*thing, "relateToInfo.isRelation")) *mark = Value("true");
        if (thing->contains("isRelation")) thing->set("isRelation", Value("1"));
        return Value::dictionary({{"_type", Value(std::string(kind))}, {"createTm", Value("")}, {std::string(part), std::move(*thing)}});
    };
    if (type == "WISH")
        return row("WISH", "wish", listedRow(dataDir + "/api/wish", "list", "wishes", "wishSimpleInfo.requestId", key));
    if (type == "INFO")
        return row("INFO", "information", listedRow(dataDir + "/api/discovery", "list", "infos", "detailInfo.id", key));
    // The lists are tried in turn until one holds the share, and the detail comes last because a
    // row built from it has fewer fields than a listed one.
    std::optional<Value> share;
    for (const auto& [folder, prefix] : {std::pair{"share", "tag"}, {"share", "member"}, {"activity", "diyShares"}})
        if (!share) share = listedRow(dataDir + "/api/" + folder, prefix, "", "donationInfo.id", key);
    if (!share) share = shareRowFromDetail(dataDir, key);
    return row("SHA", "donation", std::move(share));
}

// A member's own lists of what he shares and posts: where a row names its
// thing and its state, and which field of the request picks the rows by state.
struct OwnList {
    // The paths are dotted where the value lies inside a part, and are read by atPath(). An empty
    // `list` means that "res" itself is the list, an empty `state` that the rows have none, and an
    // empty `byState` that the request does not choose by state.
    std::string_view path, list, id, state, byState;
    std::string_view kind;  // "SHA" a list of shares, "WISH" of wishes, "APP" of applications, "POST" of posts
};

// recall() takes the one entry whose path equals the request's and stops there, so a path must not
// appear twice. The last part of each path is also the prefix of the files that its missing rows
// are looked up in.
const std::vector<OwnList>& ownLists() {
    static const std::vector<OwnList> lists = {
        {"api/channel/memberShares", "channelShares", "shareInfo.id", "shareInfo.state", "state", "SHA"},
        {"api/personal/shares", "shares", "shareInfo.id", "state", "type", "SHA"},
        {"api/user/shares", "", "id", "state", "state", "SHA"},
        {"api/share/member", "", "donationInfo.id", "donationInfo.state", "", "SHA"},
        {"api/apply/list", "", "donationId", "applyState", "state", "APP"},
        {"api/community/posts", "snapshots", "snapshotInfo.id", "", "", "POST"},
        {"api/wish/member", "wishes", "wishSimpleInfo.requestId", "wishSimpleInfo.state", "state", "WISH"},
        {"api/wish/list", "wishes", "wishSimpleInfo.requestId", "wishSimpleInfo.state", "state", "WISH"},
    };
    return lists;
}

// Whether a row in `state` belongs in the list the request asks for. The
// shares' hand-over tabs ("type" 1 to 3) hold shares being handed over; "0" holds all.
bool holdsState(const OwnList& list, const RecordedRequest& request, const std::string& state) {
    // A list not chosen by state holds every row. One chosen by "type" takes a row only under "0",
    // because the other tabs follow the hand-over steps and are settled later in recall(). The
    // rest need the asked state to equal the row's: asked for "0", a share cancelled to "3" is not
    // held.
    if (list.byState.empty()) return true;
    const std::string asked = request.field(list.byState).value_or("");
    if (list.byState == "type") return asked == "0";
    return asked == state;
}

// A new row of an own list for what the member just published, shaped as
// `shape` (a row of that list): its id, words, picture, times and state, him
// as its owner, nothing counted yet.
Value madeRow(const Value& shape, const std::string& id, const std::string& title, const std::string& story,
              const std::string& picture, const std::string& state, long long at,
              const std::function<void(Dictionary&)>& owner) {
    if (shape.isArray()) return Value(Array{});
    if (!shape.isDictionary()) return shape;
    Dictionary row;
    const Dictionary& in = shape.asDictionary();
    // Tells a person's part from the thing's own. In such a part "id" is left as it is, or the
    // owner would be given the id of the new share.
    const bool person = in.contains("userId") || in.contains("userid") || in.contains("uid");
    for (const auto& [key, was] : in) {
        // The first branch that fits decides. Parts are built by the same rules one level down, a
        // list becomes empty unless it holds the pictures, and a time is known by its value and
        // not its key. A count keeps its kind, and whatever no branch knows is kept from the
        // sample row.
        Value out;
        if (was.isDictionary()) out = madeRow(was, id, title, story, picture, state, at, owner);
        else if (was.isArray()) out = (key == "imgs" || key == "fileNames") && !picture.empty()
                                          ? Value(Array{Value(picture)}) : Value(Array{});
        else if (key == "id" && !person) out = Value(id);
        else if (key == "title") out = Value(title);
        else if (key == "story") out = Value(story);
        else if (key == "state") out = Value(state);
        else if (key == "firstImg" || key == "fisrtImgUrl" || key == "firstImgUrl" || key == "icon")
            out = Value(picture);
        else if (isTime(was)) out = Value(dateText(at));
        else if (endsWith(key, "Num") || endsWith(key, "Count") || key == "req_counts")
            out = was.isNumber() ? Value(0) : Value("0");
        else if (key == "approvaReason" || key == "auctionEndTime" || key == "applyId") out = Value("");
        else if (key == "flag" || key == "failFlag") out = Value("0");  // no hand-over under way
        else out = was;
        row.appendUnchecked(key, std::move(out));
    }
    // The owner's fields are set last, over what was copied from the sample, which may belong to
    // another member. Nested parts do the same for themselves, because the function calls itself
    // for them.
    if (person) owner(row);
    return Value(std::move(row));
}

}  // namespace

SandboxMemory::SandboxMemory(std::string dataDir) : dataDir_(std::move(dataDir)) {}

// The gate in front of remember(): a path missing here is ignored even if a branch exists for it.
// Deleting from a coupon group is the one exception, as its path varies with the group. A new kind
// of write therefore needs both an entry here and a branch there.
const std::vector<std::string>& SandboxMemory::rememberedWrites() {
    static const std::vector<std::string> writes = {
        "api/user/profile",      "api/member/follow",      "api/member/unfollow",   "api/praise/add",
        "api/praise/remove",     "api/item/focus",         "api/item/unfocus",      "api/share/apply",
        "api/activity/calendarApply", "api/comment/post",  "api/message/letter",    "api/message/reply",
        "api/notice/clear",      "api/address/add",        "api/address/edit",      "api/address/delete",
        "api/address/default",   "api/message/read",       "api/message/deleteThread", "api/message/deleteLetter",
        "api/comment/delete",    "api/blacklist/add",      "api/blacklist/remove",
        "api/channel/signIn",    "api/share/publish",      "api/share/publishWithStory",
        "api/share/publishForRequest", "api/share/delete", "api/community/delete", "api/item/cancel",
        "api/item/top",          "api/share/rerelease",    "api/exchange/order",    "api/exchange/shareReward",
        "api/lottery/draw",      "api/lottery/deletePrize", "api/lottery/prizeAddress", "api/auction/bid",
        "api/wish/help",         "api/evaluation/submit",  "api/flower/give",       "api/campaign/donate",
        "api/appeal/submit",     "api/report/upload",      "api/coupon/delete",     "api/share/approve",
        "api/share/confirmApplicant", "api/handover/confirm", "api/personal/remind", "api/request/give",
        "api/request/confirm",   "api/share/confirm",      "api/friend/accept"};
    return writes;
}

namespace {

// The fields of an address entry as the book lists them, from the form's request.
std::vector<std::pair<std::string, std::string>> addressFields(const RecordedRequest& request) {
    // Only the fields that were sent are kept, so one the form left out can be told from one it
    // sent empty.
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::string_view name : {"name", "tel", "provinceId", "provinceName", "cityId", "cityName", "districtId",
                                  "districtName", "address"})
        if (auto value = request.field(name)) fields.emplace_back(name, *value);
    return fields;
}

// A picture the member uploaded, by the stored name the write gives
// ("2024/12/sandbox.jpg"), as the picture store serves it; an address stays.
std::string storedPicture(const std::string& name, std::string_view size = "w_") {
    if (name.rfind("http", 0) == 0) return name;
    // In "2024/12/sandbox.jpg" the last slash is at position 7, so "w_" goes in at 8 and gives
    // "${STORE}imgserver/2024/12/w_sandbox.jpg". A name without a slash gets it in front, and with
    // an empty `size` the name stays as it is. The placeholder is left for fillFixture().
    std::string key = name;
    const std::size_t slash = key.rfind('/');
    key.insert(slash == std::string::npos ? 0 : slash + 1, size);
    return "${STORE}imgserver/" + key;
}

// An entry of the book with `fields` written into it.
void writeAddress(Dictionary& entry, const std::vector<std::pair<std::string, std::string>>& fields) {
    // Starts from the address the entry already has, so parts that the form did not send survive
    // an edit. "name" and "tel" stand on the entry itself under other names, and everything else
    // goes into "detailAddress".
    Value place = entry.contains("detailAddress") && entry.find("detailAddress")->isDictionary()
                      ? *entry.find("detailAddress")
                      : Value::dictionary();
    for (const auto& [name, value] : fields) {
        if (name == "name") entry.set("realName", Value(value));
        else if (name == "tel") entry.set("phone", Value(value));
        else place.set(name, Value(value));
    }
    entry.set("detailAddress", std::move(place));
}

}  // namespace

namespace {

// A coupon group's own address ("coupons/kv/delete" -> "coupons/kv"), or nothing.
std::optional<std::string> couponGroup(const std::string& path, std::string_view page) {
    // Both ends must match, so "coupons/kv/delete" gives "coupons/kv" for the page "delete" and
    // nothing for the page "list". remember() stores the result, and recall() looks for it in the
    // address that a group's entry carries.
    const std::string end = "/" + std::string(page);
    if (path.rfind("coupons/", 0) != 0 || !endsWith(path, end)) return std::nullopt;
    return path.substr(0, path.size() - end.size());
}

}  // namespace

// Notes what a write changed, to be put into later answers by recall(). Only writes on the list
// whose answer reports success count, and only when the member is known. Nearly everything is kept
// as a difference from the files, such as a mark set or beans spent, because the files themselves
// are not altered. Numbers drawn from serial_ give new ids and also the order in which things
// happened.
void SandboxMemory::remember(const std::string& tablePath, const RecordedRequest& request, const std::string& answer) {
    const auto& writes = rememberedWrites();
    const auto group = couponGroup(tablePath, "delete");
    if ((!group && std::find(writes.begin(), writes.end(), tablePath) == writes.end()) || !succeeded(answer)) return;
    const std::string by = memberOf(request);
    if (by.empty()) return;
    std::lock_guard lock(mutex_);
    // The entry is made here even if the branch below then finds a field empty and notes nothing.
    // That is harmless to recall(), which returns the original text when no change results.
    Member& member = members_[by];
    const auto field = [&](std::string_view name) { return request.field(name).value_or(""); };
    const auto thing = [&] { return std::make_pair(field("type"), field("key")); };
    const long long now = static_cast<long long>(std::time(nullptr));
    if (tablePath == "api/user/profile") {
        Profile& profile = member.profile;
        // An empty name, picture or phone is ignored, but an empty declaration is stored: a member
        // may clear his words, while the others cannot be blank.
        if (auto name = request.field("nickname"); name && !name->empty()) profile.name = *name;
        if (auto declaration = request.field("declaration")) profile.declaration = *declaration;
        // The stored path ("2024/12/sandbox.jpg") as the picture store serves the
        // upload: under its key, "imgserver/2024/12/w_sandbox.jpg".
        if (auto avatar = request.field("portraitImg"); avatar && !avatar->empty()) profile.avatar = storedPicture(*avatar);
        if (auto phone = request.field("tel"); phone && !phone->empty()) profile.phone = *phone;
    } else if (tablePath == "api/member/follow" || tablePath == "api/member/unfollow") {
        // An unfollow is stored as false and not erased, because the files may show the member as
        // followed and recall() has to know that this no longer holds. Praise below works the same
        // way.
        if (!field("toUserId").empty()) member.followed[field("toUserId")] = tablePath == "api/member/follow";
    } else if (tablePath == "api/praise/add" || tablePath == "api/praise/remove") {
        if (!field("key").empty()) member.praised[thing()] = tablePath == "api/praise/add";
    } else if (tablePath == "api/item/focus" || tablePath == "api/item/unfocus") {
        // Collecting stores a rising number, by which recall() orders the favourites, and dropping
        // stores 0. The entry stays in both cases, since the files may list the thing too.
        if (!field("key").empty()) member.collected[thing()] = tablePath == "api/item/focus" ? ++serial_ : 0;
    } else if (tablePath == "api/share/apply") {
        if (!field("id").empty()) member.appliedShares.insert(field("id"));
    } else if (tablePath == "api/activity/calendarApply") {
        if (!field("activityId").empty()) member.appliedActivities.insert(field("activityId"));
    } else if (tablePath == "api/comment/post") {
        if (!field("key").empty() && !field("content").empty())
            comments_.push_back({field("type"), field("key"), by, field("content"), "sandbox-c" + std::to_string(++serial_), now});
    } else if (tablePath == "api/message/letter" || tablePath == "api/message/reply") {
        // A reply names its thread and a first letter names the member, so one of the two may be
        // empty at this point. The lines below fill in the missing one. The thread is what the
        // dialogue is found by, and the member is what a new thread shows.
        Letter letter{by, field("subjectId"), field("toUser"), field("content"), std::to_string(90000 + ++serial_), now};
        // A letter to a member goes into the thread with him: the one the files
        // or an earlier letter hold, or a new one.
        const std::vector<Value> threads = fileRows(dataDir_ + "/api/message", "threads");
        // The files' threads are tried both ways round: a known thread gives its other member, and
        // a known member gives his thread. Once a thread has been found the second test no longer
        // applies, so the first match stands.
        for (const Value& row : threads) {
            if (!letter.subjectId.empty() && row["id"].stringValue() == letter.subjectId)
                letter.toUser = row["friendUserId"].stringValue();
            if (letter.subjectId.empty() && !letter.toUser.empty() && row["friendUserId"].stringValue() == letter.toUser)
                letter.subjectId = row["id"].stringValue();
        }
        for (const Letter& earlier : letters_)
            if (letter.subjectId.empty() && earlier.by == by && earlier.toUser == letter.toUser)
                letter.subjectId = earlier.subjectId;
        // With neither a filed nor an earlier thread, a new one gets its own id. serial_ has just
        // been raised for the letter and is reused: at 4 the letter is "90004" and the thread
        // "95004". A later letter to the same member finds this thread through `letters_`.
        if (letter.subjectId.empty()) letter.subjectId = std::to_string(95000 + serial_);
        if (!letter.content.empty()) letters_.push_back(std::move(letter));
    } else if (tablePath == "api/message/read") {
        if (!field("subjectId").empty()) member.readThreads.insert(field("subjectId"));
    } else if (tablePath == "api/message/deleteThread") {
        if (!field("subjectId").empty()) member.deletedThreads.insert(field("subjectId"));
    } else if (tablePath == "api/message/deleteLetter") {
        if (!field("msgId").empty()) member.deletedLetters.insert(field("msgId"));
    } else if (tablePath == "api/comment/delete") {
        const std::string id = field("commentId");
        // Comparing the size before and after tells whose comment it was. One that was posted here
        // is simply dropped again. If nothing went, the comment stands in the files, so its id is
        // kept and recall() takes it out of the answers.
        const auto before = comments_.size();
        std::erase_if(comments_, [&](const Comment& c) { return c.id == id && c.by == by; });
        if (!id.empty() && comments_.size() == before) deletedComments_.insert(id);
    } else if (tablePath == "api/blacklist/add" || tablePath == "api/blacklist/remove") {
        if (!field("blackUserId").empty()) member.blocked[field("blackUserId")] = {tablePath == "api/blacklist/add", now};
    } else if (tablePath == "api/friend/accept") {
        if (!field("friendUserId").empty()) member.acceptedFriends.insert(field("friendUserId"));
    } else if (tablePath == "api/channel/signIn") {
        if (!field("channelId").empty()) member.signedChannels.insert(field("channelId"));
    } else if (tablePath == "api/notice/clear") {
        // The kind of notice cleared, or "" when the request names none, which recall() reads as
        // both kinds.
        member.clearedNotices.insert(field("isRelated"));
    } else if (tablePath == "api/share/publish" || tablePath == "api/share/publishWithStory" ||
               tablePath == "api/share/publishForRequest") {
        // The service's id for it; a second share answered with an id he already has gets its own.
        const auto parsed = parseJSON(answer);
        Made made{parsed ? (*parsed)["res"]["id"].stringValue() : std::string(), field("title"), field("story"), "",
                  parsed ? (*parsed)["res"]["state"].stringValue() : std::string(), now};
        // An answer without a state leaves the share under review, "0", the same state that
        // releasing it again gives.
        if (made.state.empty()) made.state = "0";
        // An empty id counts as taken too, so a share whose answer gave none still gets an id of
        // its own. Without it, deleting or cancelling could not tell two publications apart,
        // because the file gives the same id each time.
        const auto taken = [&](const std::string& id) {
            return id.empty() || std::any_of(member.made.begin(), member.made.end(), [&](const Made& m) { return m.id == id; });
        };
        if (taken(made.id)) made.id = std::to_string(96000 + ++serial_);
        // The first picture is looked for under both spellings of its field and then as the first
        // of the file names: "a.jpg,b.jpg" gives "a.jpg", and a single name is taken whole.
        std::string picture = field("fisrtImgUrl").empty() ? field("firstImgUrl") : field("fisrtImgUrl");
        if (picture.empty()) picture = field("fileNames").substr(0, field("fileNames").find(','));
        if (!picture.empty()) made.picture = storedPicture(picture, "");
        member.made.push_back(std::move(made));
    } else if (tablePath == "api/share/delete") {
        if (field("donationId").empty()) return;
        (field("type") == "APP" ? member.deletedApplications : member.deletedShares).insert(field("donationId"));
    } else if (tablePath == "api/community/delete") {
        if (!field("id").empty()) member.deletedPosts.insert(field("id"));
    } else if (tablePath == "api/item/cancel") {
        if (!field("id").empty()) member.states[field("id")] = field("state").empty() ? "3" : field("state");
    } else if (tablePath == "api/share/rerelease") {
        // Released again, it goes to the service's review once more.
        if (!field("donationId").empty()) member.states[field("donationId")] = "0";
    } else if (tablePath == "api/item/top") {
        // A number instead of a mark, since the share moved up last has to stand above those moved
        // up before it.
        if (!field("key").empty()) member.topped[field("key")] = ++serial_;
    } else if (tablePath == "api/exchange/order") {
        // A missing, unreadable or zero count is taken as one. A negative one would otherwise add
        // beans instead of taking them.
        const long count = std::max(1L, static_cast<long>(number(field("count")).value_or(1)));
        for (const Value& goods : fileRows(dataDir_ + "/api/exchange", "goods", "goods")) {
            if (goods["id"].stringValue() != field("goodsId")) continue;
            // Two goods at 50 beans take 100. `beans` is the change against the figure in the
            // files and not a balance, so it may be below zero, and recall() adds it to whatever
            // figure an answer shows.
            const long price = goods["beanCount"].integerValue() * count;
            member.beans -= price;
            member.ordered[field("goodsId")] += count;
            // His exchanged goods: a row as the list gives them, with the address he sent.
            const auto shapes = fileRows(dataDir_ + "/api/exchange", "mine", "userGoodsDetail");
            // An existing row serves as the pattern so that fields not set here are present as
            // well. Without one, the row holds just the fields below.
            Value row = shapes.empty() ? Value::dictionary() : shapes.front();
            row.set("id", Value(std::to_string(9100 + ++serial_)));
            row.set("name", goods["name"]);
            row.set("beanCount", Value(std::to_string(price)));
            row.set("count", Value(std::to_string(count)));
            row.set("createTm", Value(dateText(now)));
            row.set("goods", Value::dictionary({{"id", goods["id"]}, {"name", goods["name"]}, {"img", goods["img"]},
                                                {"isOrder", goods["isOrder"]}}));
            Value place = Value::dictionary();
            for (const auto& [name, value] : addressFields(request))
                if (name != "name" && name != "tel") place.set(name, Value(value));
            row.set("restAddress", std::move(place));
            member.exchanged.push_back(std::move(row));
            // The goods may be listed in several files, and without this stop the exchange would
            // be charged and counted once for each of them.
            break;
        }
    } else if (tablePath == "api/exchange/shareReward") {
        // Every "BEAN" among the rewards is added, and rewards of another kind leave the beans as
        // they are.
        const auto parsed = parseJSON(answer);
        if (parsed)
            for (const Value& prop : (*parsed)["res"]["actionProps"].asArray())
                if (prop["code"].stringValue() == "BEAN") member.beans += prop["num"].integerValue();
    } else if (tablePath == "api/lottery/draw") {
        // The draw's price, from the lottery the member drew in.
        long price = 0;
        Value lottery;
        for (const Value& row : fileRows(dataDir_ + "/api/lottery", "list"))
            if (row["code"].stringValue() == field("code")) lottery = row;
        price = lottery["beanCount"].integerValue();
        member.beans -= price;
        // Kept for the answer to this same draw, whose bean figure already has the price taken
        // off. recall() adds it back there so that the price is not taken twice.
        member.drawPrice = price;
        const auto parsed = parseJSON(answer);
        // A draw without a prize ends here, after the price has been charged, so it costs the same
        // as a winning one.
        if (!parsed || !truthy((*parsed)["res"]["isLottery"])) return;
        const Value& res = (*parsed)["res"];
        // A prize of his own: the id the answer gives, unless his prizes hold it already.
        std::string id = res["lotteryDetailId"].stringValue();
        // An id counts as held when it is empty, when the files' prizes have it, or when an
        // earlier draw gave it. Prizes are deleted and claimed by id, so two under one id would go
        // together.
        const auto held = [&](const std::string& prize) {
            if (prize.empty()) return true;
            for (const Value& row : fileRows(dataDir_ + "/api/lottery", "prizes", "userLotteryGoodsDetail"))
                if (row["id"].stringValue() == prize) return true;
            return std::any_of(member.prizes.begin(), member.prizes.end(),
                               [&](const Value& row) { return row["id"].stringValue() == prize; });
        };
        if (held(id)) id = "d" + std::to_string(9100 + ++serial_);
        Value goods = res["lotteryGoods"];
        const auto detail = FileManager::readText(dataDir_ + "/api/lottery/detail.json");
        const auto told = detail ? parseJSON(*detail) : Result<Value>(Value());
        // The answer to a draw may leave out the kind of prize, while the list of prizes needs it
        // as "goodsType". It is then taken from the lottery's detail, where the same goods carry
        // it as "awardGoodsType".
        if (told && goods.isDictionary() && !goods.contains("goodsType"))
            for (const Value& offered : (*told)["res"]["lotteryDetail"]["lotteryGoods"].asArray())
                if (offered["id"].stringValue() == goods["id"].stringValue())
                    goods.set("goodsType", offered["awardGoodsType"]);
        member.prizes.push_back(Value::dictionary({{"id", id},
                                                   {"beanCount", std::to_string(price)},
                                                   {"lotteryState", "1"},
                                                   {"exchangeState", "0"},
                                                   {"createTm", dateText(now)},
                                                   {"lottery", lottery},
                                                   {"lotteryGoods", goods}}));
    } else if (tablePath == "api/lottery/deletePrize") {
        if (!field("id").empty()) member.deletedPrizes.insert(field("id"));
    } else if (tablePath == "api/lottery/prizeAddress") {
        if (!field("id").empty()) member.claimedPrizes.insert(field("id"));
    } else if (tablePath == "api/auction/bid") {
        // A bid is his application for the share, and a row among its bidders.
        const std::string id = field("id");
        if (id.empty() || field("auctionBean").empty()) return;
        member.appliedShares.insert(id);
        // The beans bid are held until the auction ends; a new bid of his holds its own figure instead.
        member.frozen["SHA:" + id] = std::max(0L, static_cast<long>(number(field("auctionBean")).value_or(0)));
        Value place = Value::dictionary();
        for (const auto& [name, value] : addressFields(request))
            if (name != "name" && name != "tel") place.set(name, Value(value));
        // A new bid replaces the earlier one for the same share. The bidder's name and picture
        // stay blank here and are filled in by recall(), so that a later profile change shows in
        // them.
        member.bids[id] = Value::dictionary(
            {{"auctionBean", field("auctionBean")},
             {"isClosest", "0"},
             {"createTm", dateText(now)},
             {"userInfo", Value::dictionary({{"img", ""}, {"nickName", ""}, {"userId", by}})},
             {"applyInfo", Value::dictionary({{"id", std::to_string(96000 + ++serial_)},
                                              {"flag", "0"},
                                              {"phone", field("tel")},
                                              {"realName", field("name")},
                                              {"storeId", field("storeId")},
                                              {"storeName", field("storeName")},
                                              {"detailAddress", std::move(place)}})}});
    } else if (tablePath == "api/wish/help") {
        // The wish is being helped, by him.
        if (field("wishId").empty()) return;
        member.helpedWishes.insert(field("wishId"));
        // "10" is the state in which a wish is being helped. recall() writes it into the wish's
        // records and uses it for the tab of wishes that the member helps.
        member.states[field("wishId")] = "10";
        // The beans the answer says it froze are held until the wish is fulfilled.
        if (const auto parsed = parseJSON(answer))
            member.frozen["WISH:" + field("wishId")] = static_cast<long>((*parsed)["res"]["helpWishFrozen"].integerValue());
    } else if (tablePath == "api/share/approve" || tablePath == "api/share/confirmApplicant") {
        // The applicant he picked for his share (a wish's or a request's hand-over names no share of his).
        const bool picked = tablePath == "api/share/approve";
        // The two requests name the same things differently: in one "donationId" is the share and
        // "id" the application, in the other "id" is the share and "applyId" the application.
        // Mixing them up would store the pair the wrong way round.
        const std::string share = field(picked ? "donationId" : "id"), application = field(picked ? "id" : "applyId");
        if (!share.empty() && !application.empty()) member.picked[share] = application;
    } else if (tablePath == "api/handover/confirm") {
        if (!field("id").empty()) member.handedOver[field("id")] = {field("type"), field("waybill")};
    } else if (tablePath == "api/personal/remind") {
        if (!field("id").empty()) member.reminded.insert(field("id"));
    } else if (tablePath == "api/request/give") {
        // Kept as a list in the order of giving, so one request may gain several shares. The offer
        // is checked against the files when it is shown, not here.
        if (!field("requestId").empty() && !field("donationId").empty())
            member.given.emplace_back(field("requestId"), field("donationId"));
    } else if (tablePath == "api/request/confirm") {
        // The offered share accepted by the request's owner: in the state the answer gives (已接受).
        const auto parsed = parseJSON(answer);
        // An answer that gives no state falls back to "6", so that the share still leaves its
        // earlier state.
        const std::string state = parsed ? (*parsed)["res"]["state"].stringValue() : std::string();
        if (!field("donationId").empty()) member.states[field("donationId")] = state.empty() ? "6" : state;
    } else if (tablePath == "api/share/confirm") {
        // Its giver confirmed the order: the share is given, its sharing ended.
        if (!field("donationId").empty()) member.states[field("donationId")] = "2";
    } else if (tablePath == "api/evaluation/submit") {
        if (field("applyId").empty()) return;
        member.evaluated.insert(field("applyId"));
        // The other side of the deal gains the evaluation among those of him.
        for (const Value& deal : fileRows(dataDir_ + "/api/evaluation", "waiting", "scoreStars")) {
            // The waiting list tells who the other side of the deal is, which the request does
            // not. If no waiting deal has this application, the evaluation is marked as given but
            // nothing is added to anyone's list.
            if (deal["applyId"].stringValue() != field("applyId")) continue;
            Array pictures;
            // Takes the text apart at its commas: "a.jpg,b.jpg" gives "a.jpg" with "b.jpg" left,
            // then "b.jpg" with nothing left, and the loop ends. An empty text adds no picture.
            for (std::string rest = field("imgUrl"); !rest.empty();) {
                const std::size_t comma = rest.find(',');
                pictures.push_back(Value(storedPicture(rest.substr(0, comma), "")));
                rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            }
            // Kept under the member who was evaluated, since it is in his list that it appears.
            // The writer's name and picture stay blank until recall() fills them in.
            evaluations_.emplace_back(
                deal["userInfo"]["userId"].stringValue(),
                Value::dictionary({{"content", field("content")},
                                   {"imgs", Value(std::move(pictures))},
                                   {"createTm", dateText(now)},
                                   {"userInfo", Value::dictionary({{"userId", by},
                                                                   {"nickName", ""},
                                                                   {"img", ""},
                                                                   {"stars", number(field("star")).value_or(0)}})}}));
            break;
        }
    } else if (tablePath == "api/campaign/donate") {
        if (field("requestId").empty()) return;
        gifts_.push_back({field("requestId"), by, field("title"), field("story"), field("whoPay"),
                          std::to_string(96000 + ++serial_), now});
    } else if (tablePath == "api/appeal/submit") {
        // His appeal waits for the staff.
        member.appeals.push_back(Value::dictionary({{"id", "sandbox-a" + std::to_string(++serial_)},
                                                    {"context", field("context")},
                                                    {"contact", field("contact")},
                                                    {"createTm", dateText(now)},
                                                    {"state", "pending"},
                                                    {"disposeContext", ""}}));
    } else if (tablePath == "api/report/upload") {
        // His report, not yet dealt with.
        member.reports.push_back(Value::dictionary({{"_key", field("key")},
                                                    {"_type", field("type")},
                                                    {"b_content", field("b_content")},
                                                    {"b_userId", field("b_userId")},
                                                    {"createAt", dateText(now)},
                                                    {"informReason", field("informReason")},
                                                    {"informType", field("informType")},
                                                    {"reply", ""},
                                                    {"state", "1"},
                                                    {"updateAt", dateText(now)},
                                                    {"userId", by}}));
    } else if (tablePath == "api/coupon/delete" || group) {
        // The group goes with the id so that recall() can lower the right group's count. A coupon
        // deleted through the general address has an empty group, and no group's count changes for
        // it.
        if (!field("id").empty()) member.deletedCoupons[field("id")] = group.value_or("");
    } else if (tablePath == "api/flower/give") {
        if (!field("key").empty()) member.flowered.insert(field("key"));
    } else if (tablePath == "api/address/add") {
        member.book.added.emplace_back(std::to_string(9000 + ++serial_), addressFields(request));
    } else if (tablePath == "api/address/edit" || tablePath == "api/address/delete" ||
               tablePath == "api/address/default") {
        const std::string id = field("id");
        if (id.empty()) return;
        Book& book = member.book;
        // Entries he added live in the book itself, while those from the files can only have
        // changes noted against them. This search decides which of the two ways a delete or an
        // edit takes.
        const auto added = std::find_if(book.added.begin(), book.added.end(), [&](const auto& a) { return a.first == id; });
        if (tablePath == "api/address/default") {
            book.defaultId = id;
        } else if (tablePath == "api/address/delete") {
            if (added != book.added.end()) book.added.erase(added);
            else book.deleted.insert(id);
            // With the default gone, the flags in the files hold again. A default left pointing at
            // a deleted entry would set every remaining flag to "0".
            if (book.defaultId == id) book.defaultId.reset();
        } else if (added != book.added.end()) {
            added->second = addressFields(request);
        } else {
            book.edited[id] = addressFields(request);
        }
    }
}

// Replays what was remembered onto one answer. The parts below run in a fixed order, and each
// either checks the table path or walks the whole answer for the records it concerns. Rows are
// mostly added early, so that later parts see them like any others. `text` may still hold
// placeholders, and new ones may be added. The asker's own changes go by `me`, and what everyone
// sees goes by all members.
std::string SandboxMemory::recall(const std::string& tablePath, const RecordedRequest& request,
                                  std::string text) const {
    std::lock_guard lock(mutex_);
    // Before anything has been remembered the text goes back unparsed, which keeps it exactly as
    // the file has it.
    if (members_.empty() && comments_.empty() && letters_.empty() && deletedComments_.empty() && evaluations_.empty() &&
        gifts_.empty())
        return text;
    auto parsed = parseJSON(text);
    if (!parsed || !parsed->isDictionary() || (!(*parsed)["res"].isDictionary() && !(*parsed)["res"].isArray()))
        return text;
    // Kept for the comparison at the end, which decides whether the answer has to be written anew
    // at all.
    const Value original = *parsed;
    Value answer = std::move(*parsed);
    // Nearly all parts below work through this pointer into `answer`. Replacing the value it
    // points to is fine, but adding or removing a key beside "res" could leave it pointing at
    // nothing.
    Value* res = answer.mutableDictionary().find("res");
    const std::string asker = memberOf(request);
    // An asker with nothing remembered gets this empty record, so the parts below need no test of
    // their own for him.
    static const Member nobody;
    const auto mine = members_.find(asker);
    const Member& me = mine == members_.end() ? nobody : mine->second;

    // His favourites (asked without a channel): what he collected first, the
    // last one first of all; nothing he took back. Before the rest, so that
    // the rows he gains read as everything else does now.
    if (tablePath == "api/channel/collectedShares" && request.field("channelId").value_or("").empty() &&
        firstPage(request) && res->isArray() && !me.collected.empty()) {
        Array& rows = res->mutableArray();
        std::vector<std::pair<long, std::pair<std::string, std::string>>> added;
        // Whatever he changed is first taken out of the files' rows and kept here. Collected
        // things are then put back in order, and dropped ones stay out.
        std::map<std::string, Value> held;  // the rows the files give of what he changed
        for (const auto& [thing, when] : me.collected) {
            std::erase_if(rows, [&, key = thing.second](const Value& row) {
                if (collectedThing(row) != key) return false;
                held.emplace(key, row);
                return true;
            });
            if (when > 0) added.emplace_back(when, thing);
        }
        // Sorted from the oldest, with each row inserted at the front: with A collected third and
        // B fifth, A goes in first and B ahead of it, so the latest stands on top.
        std::sort(added.begin(), added.end());
        for (const auto& [when, thing] : added) {
            std::optional<Value> row;
            // The files' own row is preferred because it has every field of this list. Otherwise a
            // row is built from the other lists, and a thing that none of them shows is left out.
            if (auto it = held.find(thing.second); it != held.end()) row = it->second;
            else row = collectedRow(dataDir_, thing.first, thing.second);
            if (!row) continue;
            row->set("createTm", Value(dateText(static_cast<long long>(std::time(nullptr)))));
            rows.insert(rows.begin(), std::move(*row));
        }
    }

    // A member as he is now: the roster's, with what he saved over it.
    const auto personOf = [&](const std::string& id) {
        // Used wherever a member is drawn into an answer, so that a saved name or picture shows in
        // rows built from memory as well. A member who is not in the roster has only his id and
        // what he saved.
        Person p = rosterPerson(dataDir_, id).value_or(Person{id, "", "", "", "", "", "", "", ""});
        if (auto it = members_.find(id); it != members_.end()) {
            const Profile& saved = it->second.profile;
            if (saved.name) p.name = *saved.name;
            if (saved.avatar) p.avatar = *saved.avatar;
            if (saved.declaration) p.declaration = *saved.declaration;
        }
        return p;
    };

    // A profile save tells of the member who saved: his face, name, words and
    // phone as he is now, never the file's (another member's) where he saved
    // none of them.
    if (tablePath == "api/user/profile" && res->isDictionary() && !asker.empty()) {
        const Person me = personOf(asker);
        // The phone shown is the account name from the roster until he has saved another one. Only
        // fields that the answer already has are set, so its shape stays.
        std::string phone = me.account;
        if (auto it = members_.find(asker); it != members_.end() && it->second.profile.phone) phone = *it->second.profile.phone;
        Dictionary& d = res->mutableDictionary();
        for (const auto& [key, value] : std::vector<std::pair<std::string_view, std::string>>{
                 {"usr_img", me.avatar}, {"true_name", me.name}, {"declaration", me.declaration}, {"phone", phone}})
            if (d.contains(key)) d.set(key, Value(value));
    }

    // Each member as he saved himself, wherever he is shown: his own page and
    // profile, and every record showing him, whoever asks.
    for (const auto& [id, member] : members_) {
        const Profile& profile = member.profile;
        if (!profile.name && !profile.declaration && !profile.avatar) continue;
        // Writes only what he saved, and only where the record has such a field. The rest stays as
        // the file gives it.
        const auto asHeIs = [&](Dictionary& d) {
            for (std::string_view k : {"nickName", "true_name", "nick_name"})
                if (profile.name && d.contains(k)) d.set(k, Value(*profile.name));
            for (std::string_view k : {"img", "usr_img"})
                if (profile.avatar && d.contains(k)) d.set(k, Value(*profile.avatar));
            if (profile.declaration && d.contains("declaration")) d.set("declaration", Value(*profile.declaration));
        };
        eachShowing(*res, id, asHeIs);
        if (!res->isDictionary()) continue;
        // The record of a profile or a page may carry no id, and eachShowing() would then pass it
        // by. Here the path and the request tell whose it is instead; a page asked without
        // "otherUserId" is the asker's own.
        if (tablePath == "api/user/profile" && id == asker) asHeIs(res->mutableDictionary());
        if (tablePath == "api/user/page" && request.field("otherUserId").value_or(asker) == id)
            if (Value* info = res->mutableDictionary().find("userInfo"); info && info->isDictionary())
                asHeIs(info->mutableDictionary());
    }

    // Whom the asker follows: the "+" of a circle, the marks of the fans and
    // follows lists, the follows list itself and the count over it.
    if (!me.followed.empty()) {
        // What the files already count as followed. Only a change against it may move the total:
        // with 2 and 3 in the files, following 5 and dropping 3 gives +1 and -1, and the count
        // stays as it is.
        std::set<std::string> listed;  // the follows list as the files give it
        for (const Value& row : fileRows(dataDir_ + "/api/member", "following", "fans"))
            listed.insert(row["userInfo"]["userId"].stringValue());
        long moved = 0;
        for (const auto& [id, now] : me.followed) {
            if (now && !listed.count(id)) ++moved;
            if (!now && listed.count(id)) --moved;
            const auto mark = [&, now = now](Dictionary& d) {
                if (Value* v = d.find("isFollowed"); v && !v->isDictionary()) *v = markLike(*v, now);
            };
            if (tablePath == "api/community/posts" && request.field("otherUserId") == id && res->isDictionary())
                mark(res->mutableDictionary());
            // A list row: {"userInfo": {"userId": id}, "isFollowed": …}.
            std::function<void(Value&)> rows = [&](Value& v) {
                // Searches at every depth, because the rows lie under different keys in different
                // answers. The mark stands beside "userInfo" and not inside it, so it is the outer
                // record that is changed.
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
        if (tablePath == "api/member/following" && firstPage(request) && res->isDictionary()) {
            Value* fans = res->mutableDictionary().find("fans");
            if (fans && fans->isArray()) {
                Array& rows = fans->mutableArray();
                // The line under a member's name: his row's wherever a list shows him, else his declaration.
                const std::vector<Value> shown = fileRows(dataDir_ + "/api/member", "", "fans");
                for (const auto& [id, now] : me.followed) {
                    // One who was dropped loses his row if this page has it. One who is followed
                    // is added only when the files do not list him, since his row would otherwise
                    // appear here and again on the page it is filed under.
                    const auto at = std::find_if(rows.begin(), rows.end(), [&, id = id](const Value& r) {
                        return r["userInfo"]["userId"].stringValue() == id;
                    });
                    if (!now && at != rows.end()) rows.erase(at);
                    if (!now || listed.count(id)) continue;
                    const Person person = personOf(id);
                    // A member without a name in the roster or a saved profile is skipped, as his
                    // row would show nothing but an id.
                    if (person.name.empty()) continue;
                    std::string line = person.declaration;
                    for (const Value& row : shown)
                        if (row["userInfo"]["userId"].stringValue() == id && !row["content"].stringValue().empty())
                            line = row["content"].stringValue();
                    rows.push_back(Value::dictionary(
                        {{"userInfo", Value::dictionary({{"userId", person.id},
                                                         {"nickName", person.name},
                                                         {"img", person.avatar}})},
                         {"content", line},
                         {"isFollowed", "true"}}));
                }
            }
        }
        // The difference applies only to the asker's own figure. On another member's circle
        // "concernNum" tells whom that member follows.
        if (moved != 0 && tablePath == "api/community/posts" &&
            request.field("otherUserId").value_or(asker) == asker && res->isDictionary())
            if (Value* numbers = res->mutableDictionary().find("numbers"); numbers && numbers->isDictionary())
                if (Value* concern = numbers->mutableDictionary().find("concernNum"))
                    *concern = countedBy(*concern, moved);
    }

    // Praise: the asker's own marks and counts; every member's face among the
    // praisers of what he praised.
    for (const auto& [id, member] : members_) {
        const Person praiser = personOf(id);
        for (const auto& [thing, now] : member.praised) {
            const bool own = id == asker;
            // In the answer to the praise itself the whole is not taken for the thing's own
            // record, so its top level is not adjusted by what the same request has just stored.
            // Elsewhere a request for the thing makes "res" count as its record.
            eachAbout(*res, thing.second, asksFor(request, thing.second) && tablePath != "api/praise/add",
                      [&, now = now](Dictionary& d) {
                          // A record counts its praises under one of two names, and the one it has
                          // is used. setMark() then moves it together with the asker's own mark.
                          const std::string_view count = d.contains("praiseCount") ? "praiseCount" : "praiseNum";
                          if (own) setMark(d, "isPraise", count, now);
                          Value* faces = d.find("userInfos");
                          if (!faces || !faces->isArray()) return;
                          Array& rows = faces->mutableArray();
                          const auto at = std::find_if(rows.begin(), rows.end(), [&](const Value& r) {
                              return std::any_of(personKeys().begin(), personKeys().end(),
                                                 [&](std::string_view k) { return r[k].stringValue() == id; });
                          });
                          // True when the row of faces really changes: praise given and no face
                          // there, or praise taken back and a face there. Where the file already
                          // shows the result, no count may move.
                          const bool changed = now == (at == rows.end());
                          if (!now && at != rows.end()) rows.erase(at);
                          if (now && at == rows.end()) {
                              // An existing face gives the fields for the new one. When the list
                              // is empty, the three defaults below are used.
                              const Value shape = rows.empty() ? Value() : rows.front();
                              rows.insert(rows.begin(),
                                          shapedRow(shape, {{"userid", Value()}, {"true_name", Value()}, {"usr_img", Value()}},
                                                    [&](std::string_view k, const Value&) -> std::optional<Value> {
                                                        if (k == "userid" || k == "userId" || k == "uid") return Value(id);
                                                        if (k == "true_name" || k == "nickName") return Value(praiser.name);
                                                        if (k == "usr_img" || k == "img") return Value(praiser.avatar);
                                                        return std::nullopt;
                                                    }));
                          }
                          // Another member's praise moves the count his face moves.
                          if (changed && !own)
                              if (Value* counted = d.find(count)) *counted = countedBy(*counted, now ? 1 : -1);
                      });
        }
    }
    // What he collected: his mark, and the count of collectors ("relationNum")
    // with him in it; a record without his mark counts him as the files do
    // where their favourites hold the thing.
    if (!me.collected.empty()) {
        // What the files' favourites already hold. A record that counts collectors but shows no
        // mark is taken to count him if the thing is in here, and the figure moves only when his
        // state now differs from that.
        std::set<std::string> filed;
        if (const auto file = FileManager::readText(dataDir_ + "/api/channel/collectedShares.json"))
            if (const auto rows = parseJSON(*file); rows && (*rows)["res"].isArray())
                for (const Value& row : (*rows)["res"].asArray()) filed.insert(collectedThing(row));
        for (const auto& [thing, when] : me.collected) {
            const bool now = when > 0;
            const bool counted = filed.count(thing.second) != 0;
            eachAbout(*res, thing.second, asksFor(request, thing.second), [&](Dictionary& d) {
                // With a mark present, setMark() compares against it. Without one, a thing he
                // collected that the files do not hold adds one, and a filed thing he dropped
                // takes one away. In the other two cases the figure is right already.
                if (d.contains("isRelation")) {
                    setMark(d, "isRelation", "relationNum", now);
                } else if (Value* count = d.find("relationNum"); count && now != counted) {
                    *count = countedBy(*count, now ? 1 : -1);
                }
            });
        }
    }
    // His application on both details: the sized one's "applyState" and
    // "applyNum", the classic one's "appState" and "req_num".
    for (const std::string& id : me.appliedShares)
        eachAbout(*res, id, asksFor(request, id) && (tablePath == "api/share/detail" || tablePath == "api/share/donationDetail"),
                  [](Dictionary& d) {
                      // Each pair is a mark and the count that goes with it, and a detail has one
                      // pair or the other. Only a mark of "0" is turned, so a file that already
                      // shows an application, or a later stage of it, is neither set back nor
                      // counted again.
                      for (const auto& [mark, counted] : {std::pair{"applyState", "applyNum"}, std::pair{"appState", "req_num"}}) {
                          Value* state = d.find(mark);
                          if (!state || state->stringValue() != "0") continue;
                          *state = Value("1");
                          if (Value* count = d.find(counted)) *count = countedBy(*count, 1);
                      }
                  });
    for (const std::string& id : me.appliedActivities)
        eachAbout(*res, id, false, [](Dictionary& d) {
            // "true" means that he can still apply. Turning it to "false" takes one from the
            // places left and adds one to the applicants, and a record that is closed already
            // keeps its figures.
            Value* open = d.find("isApplication");
            if (!open || open->stringValue() != "true") return;
            *open = Value("false");
            if (Value* left = d.find("remainCount")) *left = countedBy(*left, -1);
            if (Value* count = d.find("appCount")) *count = countedBy(*count, 1);
        });

    // Comments, by whoever posted them: in the comment lists of their thing (its
    // first page) and wherever a record about it carries its comments or counts them.
    std::function<Value(const Value&, const Comment&)> commentRow = [&](const Value& shape, const Comment& c) -> Value {
        // A list that keeps a comment's words and writer inside its "commentInfo"
        // gets the new comment there, replying to nobody.
        if (shape.isDictionary() && shape["commentInfo"].isDictionary()) {
            // The sample row is copied whole and its inner part built anew by the same function.
            // "originComment" is emptied, or the new comment would seem to answer the one that the
            // sample row answered.
            Value row = shape;
            row.set("commentInfo", commentRow(shape["commentInfo"], c));
            if (row.contains("originComment")) row.set("originComment", Value(Array{}));
            return row;
        }
        const Person who = personOf(c.by);
        return shapedRow(shape,
                         {{"id", Value()}, {"key", Value(c.key)}, {"_type", Value(c.type)}, {"content", Value()},
                          {"createTm", Value()}, {"userid", Value()}, {"userId", Value()}, {"true_name", Value()},
                          {"nickName", Value()}, {"usr_img", Value()}, {"img", Value()}, {"declaration", Value()}},
                         [&](std::string_view k, const Value& was) -> std::optional<Value> {
                             // Both the names of the lists and those of the details are known
                             // here, and the sample row decides which of them are used. "tm" is
                             // replaced only where the sample holds a time in it. Credit and level
                             // are set only when the roster gives them.
                             if (k == "content") return Value(c.content);
                             if (k == "createTm" || (k == "tm" && isTime(was))) return Value(dateText(c.at));
                             if (k == "id" || k == "_key" || k == "commentId") return Value(c.id);
                             if (k == "userid" || k == "userId" || k == "uid") return Value(c.by);
                             if (k == "true_name" || k == "nickName" || k == "nick_name") return Value(who.name);
                             if (k == "usr_img" || k == "img") return Value(who.avatar);
                             if (k == "declaration") return Value(who.declaration);
                             if (k == "flowers") return Value("0");
                             if (k == "commentType") return Value("0");
                             if (k == "toUserName") return Value("");
                             if (k == "reputation" && !who.credit.empty()) return Value(who.credit);
                             if (k == "userLevelDetail" && !who.level.empty())
                                 return Value::dictionary({{"level", Value(who.level)}});
                             return std::nullopt;
                         });
    };
    // `newestFirst`: the list always runs from the newest, however few it holds.
    const auto addComment = [&](Value& list, Value* counter, const Comment& c, bool newestFirst = false) {
        Array& rows = list.mutableArray();
        // The last row is the pattern. It is copied before the insert, which may move the rows of
        // the list.
        const Value shape = rows.empty() ? Value() : rows.back();
        if (newestFirst) rows.insert(rows.begin(), commentRow(shape, c));
        else addNewest(rows, commentRow(shape, c));
        if (counter) *counter = countedBy(*counter, 1);
    };
    const auto counterOf = [](Dictionary& d) -> Value* {
        // The first of these names that holds a plain value is the counter. They are tried in turn
        // because the answers spell it differently.
        for (std::string_view k : {"commentCount", "commentNum", "commetNum", "commentsNum"})
            if (Value* v = d.find(k); v && !v->isArray() && !v->isDictionary()) return v;
        return nullptr;
    };
    const bool commentList = tablePath == "api/comment/list" || tablePath == "api/share/comments";
    for (const Comment& c : comments_) {
        if (commentList) {
            // The list has to be of the same thing, and of the same type when the request names
            // one. Comments are added on the first page only, or they would be repeated on each
            // page that follows.
            const auto type = request.field("type");
            if (!firstPage(request) || request.field("key") != c.key || (type && !type->empty() && *type != c.type))
                continue;
            if (res->isArray()) addComment(*res, nullptr, c);
            else if (Value* list = res->mutableDictionary().find("comments"); list && list->isArray())
                addComment(*list, counterOf(res->mutableDictionary()), c);
            continue;
        }
        // The answer to the posting itself is left as the file gives it, so the new comment is not
        // worked into it a second time.
        if (tablePath == "api/comment/post") continue;
        // A record may hold its comments in three ways: a part with its own list and counter, a
        // plain list with the counter beside it, or the counter alone. The first that fits is
        // used, so one comment moves one counter of the record.
        eachAbout(*res, c.key, false, [&](Dictionary& d) {
            Value* list = d.find("comments");
            if (list && list->isDictionary()) {
                Value* inner = list->mutableDictionary().find("comments");
                // A circle post (its comments beside its praises) shows a
                // member's new comment first, as the app puts it.
                if (inner && inner->isArray())
                    addComment(*inner, counterOf(list->mutableDictionary()), c, d.contains("praises"));
            } else if (list && list->isArray()) {
                addComment(*list, counterOf(d), c);
            } else if (Value* counter = counterOf(d)) {
                *counter = countedBy(*counter, 1);
            }
        });
    }

    // The asker's letters and replies: his dialogue with that member, and the
    // thread at the top of his letters with the last one.
    for (const Letter& letter : letters_) {
        // Letters go through in the order they were written. Each one moves its thread to the top,
        // so after the loop the thread of the last letter is first and shows that letter's words.
        if (letter.by != asker) continue;
        const std::string date = dateText(letter.at);
        if (tablePath == "api/message/threads" && res->isArray() && firstPage(request)) {
            Array& threads = res->mutableArray();
            auto at = std::find_if(threads.begin(), threads.end(),
                                   [&](const Value& t) { return t["id"].stringValue() == letter.subjectId; });
            Value thread;
            if (at != threads.end()) {
                // Copied out before the erase, as the place it stood in is gone afterwards. An
                // existing thread keeps its other fields, such as its count of unread letters.
                thread = *at;
                threads.erase(at);
            } else {
                const Person other = personOf(letter.toUser);
                // A thread the files do not have takes the fields of the first one listed, with
                // nothing unread, since its only letters are the asker's own. The words and the
                // time are set below for both cases.
                thread = shapedRow(threads.empty() ? Value() : threads.front(),
                                   {{"id", Value()}, {"flag", Value("false")}, {"friendNickName", Value()},
                                    {"friendPortraitImg", Value()}, {"friendUserId", Value()}, {"lastMsg", Value()},
                                    {"unReadCount", Value("0")}, {"latestMessageCreateAt", Value()}, {"tm", Value()}},
                                   [&](std::string_view k, const Value&) -> std::optional<Value> {
                                       if (k == "id") return Value(letter.subjectId);
                                       if (k == "flag") return Value("false");
                                       if (k == "friendNickName") return Value(other.name);
                                       if (k == "friendPortraitImg") return Value(other.avatar);
                                       if (k == "friendUserId") return Value(letter.toUser);
                                       if (k == "unReadCount") return Value("0");
                                       if (k == "msgType") return Value("");
                                       return std::nullopt;
                                   });
            }
            thread.set("lastMsg", Value(letter.content));
            for (std::string_view k : {"latestMessageCreateAt", "tm"})
                if (thread.contains(k)) thread.set(k, Value(date));
            threads.insert(threads.begin(), std::move(thread));
        }
        if (tablePath == "api/message/page" && request.field("subjectId") == letter.subjectId) {
            // A new thread may have no file of its own, and the answer chosen for it may not hold
            // a list. An empty list is put there so that the letter has a place to go.
            if (!res->isArray()) *res = Value(Array{});
            Array& rows = res->mutableArray();
            // One of his own earlier letters is the best pattern, because the fields that are
            // merely copied then fit a letter he sent. If the page has none, the defaults give the
            // fields.
            const auto sent = std::find_if(rows.begin(), rows.end(),
                                           [&](const Value& r) { return r["senderUserId"].stringValue() == asker; });
            const Value shape = sent != rows.end() ? *sent : Value();
            const Person me_ = personOf(asker), other = personOf(letter.toUser);
            rows.push_back(shapedRow(
                shape,
                {{"subjectId", Value()}, {"content", Value()}, {"send_usr_img", Value()}, {"receiver_usr_img", Value()},
                 {"createTm", Value()}, {"tm", Value()}, {"msgId", Value()}, {"senderUserId", Value()},
                 {"senderNickName", Value()}, {"receiverUserId", Value()}, {"receiverNickName", Value()}},
                [&](std::string_view k, const Value&) -> std::optional<Value> {
                    if (k == "subjectId") return Value(letter.subjectId);
                    if (k == "content") return Value(letter.content);
                    if (k == "createTm" || k == "tm") return Value(date);
                    if (k == "msgId") return Value(letter.id);
                    if (k == "senderUserId") return Value(asker);
                    if (k == "senderNickName") return Value(me_.name);
                    if (k == "send_usr_img") return Value(me_.avatar);
                    if (k == "receiverUserId") return Value(letter.toUser);
                    if (k == "receiverNickName") return Value(other.name);
                    if (k == "receiver_usr_img") return Value(other.avatar);
                    return std::nullopt;
                }));
        }
    }

    // Threads the asker read or deleted, letters he deleted.
    if (tablePath == "api/message/threads" && res->isArray()) {
        Array& threads = res->mutableArray();
        // After the letters have been put in, so that deleting and reading cover the threads and
        // letters added above as well as those from the files.
        std::erase_if(threads, [&](const Value& t) { return me.deletedThreads.count(t["id"].stringValue()) != 0; });
        for (Value& thread : threads)
            if (me.readThreads.count(thread["id"].stringValue()) && thread.contains("unReadCount"))
                thread.set("unReadCount", Value("0"));
    }
    if (tablePath == "api/message/page" && res->isArray()) {
        if (me.deletedThreads.count(request.field("subjectId").value_or(""))) *res = Value(Array{});
        std::erase_if(res->mutableArray(),
                      [&](const Value& r) { return me.deletedLetters.count(r["msgId"].stringValue()) != 0; });
    }
    // Comments deleted by their writers, wherever a list holds them.
    if (!deletedComments_.empty()) {
        std::function<void(Value&)> drop = [&](Value& v) {
            if (v.isArray())
                for (Value& row : v.mutableArray()) drop(row);
            if (!v.isDictionary()) return;
            Dictionary& d = v.mutableDictionary();
            if (Value* list = d.find("comments"); list && list->isArray()) {
                // The size before the erase gives how many went from this very list, and the
                // record's counter falls by just that. A page that did not show the deleted
                // comment keeps its count.
                const auto before = list->asArray().size();
                std::erase_if(list->mutableArray(), [&](const Value& c) {
                    // The id may stand on the row or in its "commentInfo", and under either of two
                    // names, so both names are checked in the part that holds the words.
                    const Value& shown = c["commentInfo"].isDictionary() ? c["commentInfo"] : c;
                    return deletedComments_.count(shown["id"].stringValue()) || deletedComments_.count(shown["_key"].stringValue());
                });
                const long gone = static_cast<long>(before - list->asArray().size());
                if (gone)
                    for (std::string_view k : {"commentCount", "commentNum"})
                        if (Value* count = d.find(k); count && !count->isDictionary()) *count = countedBy(*count, -gone);
            }
            for (auto& [name, inner] : d) drop(inner);
        };
        drop(*res);
    }

    // His black list: whom he put on it, first, and no one he took off.
    if (tablePath == "api/blacklist/list" && res->isArray() && !me.blocked.empty()) {
        Array& rows = res->mutableArray();
        const auto blockedId = [](const Value& r) { return r["blackUser"]["userid"].stringValue(); };
        for (const auto& [id, state] : me.blocked) {
            // He may be in the files' list already. One taken off is removed, one put on who is
            // there stays where he is, and one put on who is not there gets a row in front, with
            // the time of the block.
            const auto at = std::find_if(rows.begin(), rows.end(), [&, id = id](const Value& r) { return blockedId(r) == id; });
            if (!state.first && at != rows.end()) rows.erase(at);
            if (!state.first || at != rows.end()) continue;
            const Person person = personOf(id);
            rows.insert(rows.begin(),
                        Value::dictionary({{"blackUser", Value::dictionary({{"username", person.account},
                                                                            {"userid", id},
                                                                            {"true_name", person.name},
                                                                            {"email", ""},
                                                                            {"usr_img", person.avatar}})},
                                           {"createAt", dateText(state.second)}}));
        }
    }

    // A friend request he accepted: the asker leaves his requests and stands in
    // his friend list, as the request showed him.
    if (!me.acceptedFriends.empty()) {
        const auto accepted = [&](const Value& r) { return me.acceptedFriends.count(r["userid"].stringValue()) > 0; };
        if (tablePath == "api/friend/requests" && res->isArray()) std::erase_if(res->mutableArray(), accepted);
        if (Value* friends = tablePath == "api/friend/list" && res->isDictionary() ? res->mutableDictionary().find("friends")
                                                                                  : nullptr;
            friends && friends->isArray()) {
            Array& rows = friends->mutableArray();
            // The friend's row is taken from the files' requests, where he is shown with his name
            // and picture. One who is in the friend list already is not added again.
            for (const Value& asked : fileRows(dataDir_ + "/api/friend", "requests")) {
                const std::string id = asked["userid"].stringValue();
                if (!accepted(asked) || std::any_of(rows.begin(), rows.end(), [&](const Value& r) {
                        return r["userid"].stringValue() == id;
                    }))
                    continue;
                Value row = asked;
                // The request's row lacks the id by which a friend entry is checked, so one is
                // made from the member's id: "12" gives "c12".
                if (row.isDictionary()) row.set("checkId", Value("c" + id));
                rows.push_back(std::move(row));
            }
        }
    }

    // The channels he signed in to: their header says so (it is asked by the channel's code).
    if (tablePath == "api/channel/header" && res->isDictionary() && !me.signedChannels.empty()) {
        // Signing in stores the channel's id while the header is asked by its code, so the channel
        // list serves to get from one to the other. Without a listed channel of that code the
        // header stays unchanged.
        const std::string code = request.field("channelCode").value_or("");
        for (const Value& channel : fileRows(dataDir_ + "/api/channel", "list", "channelInfo"))
            if (channel["code"].stringValue() == code && me.signedChannels.count(channel["id"].stringValue()))
                if (Value* mark = res->mutableDictionary().find("hasSigned")) *mark = markLike(*mark, true);
    }

    // Notices the asker cleared: all of them (the notices page clears both
    // kinds), or the kind his list clears.
    if (!me.clearedNotices.empty()) {
        // An empty kind stands for a request that cleared everything. Two entries without it mean
        // that each kind was cleared on its own, which comes to the same thing for the page
        // showing both. The list of one kind needs its own kind or the empty one.
        const bool all = me.clearedNotices.count("") != 0;
        const bool cleared = (tablePath == "api/friend/notices" && (all || me.clearedNotices.size() == 2)) ||
                             (tablePath == "api/notice/list" &&
                              (all || me.clearedNotices.count(request.field("isRelated").value_or("")) != 0));
        if (cleared) *res = emptied(*res, true, std::nullopt);
    }

    // The asker's address book as he changed it.
    const Book& book = me.book;
    if (tablePath == "api/address/list" && res->isDictionary()) {
        Value* entries = res->mutableDictionary().find("uaInfos");
        if (entries && entries->isArray()) {
            Array& rows = entries->mutableArray();
            // Gathers how far the total moves: down by the rows removed here and up by the entries
            // added. It is applied once at the end, so the count is written a single time.
            long moved = 0;
            const auto before = rows.size();
            std::erase_if(rows, [&](const Value& r) { return book.deleted.count(r["id"].stringValue()) != 0; });
            moved -= static_cast<long>(before - rows.size());
            // Edits are written into the files' rows. Entries he added carry their latest fields
            // already, because an edit replaces them in the book.
            for (Value& row : rows)
                if (auto it = book.edited.find(row["id"].stringValue()); it != book.edited.end() && row.isDictionary())
                    writeAddress(row.mutableDictionary(), it->second);
            if (firstPage(request))
                for (const auto& [id, fields] : book.added) {
                    Dictionary entry;
                    entry.set("id", Value(id));
                    writeAddress(entry, fields);
                    // New entries start without the default flag. The step below gives it to one
                    // of them if he chose it, and otherwise the files' default keeps its place in
                    // front.
                    entry.set("flag", Value("0"));
                    rows.insert(rows.begin(), Value(std::move(entry)));
                }
            moved += static_cast<long>(book.added.size());
            // With a default chosen, every row gets its flag anew, so the old default loses it in
            // the same pass and no two rows carry "1".
            if (book.defaultId)
                for (Value& row : rows)
                    if (row.isDictionary()) row.set("flag", Value(row["id"].stringValue() == *book.defaultId ? "1" : "0"));
            // The default stands first, as the book lists it: a new default, and
            // the old one over the entries he added since.
            std::stable_partition(rows.begin(), rows.end(), [](const Value& r) { return r["flag"].stringValue() == "1"; });
            if (Value* count = res->mutableDictionary().find("count"); count && moved != 0)
                *count = countedBy(*count, moved);
        }
    }

    // What the members did to their own shares and posts: a deleted one is gone
    // for everyone, a cancelled or re-released one reads in its new state and
    // moves to the tab of that state, what he published is first in his list
    // of shares under review, what he moved to the top stands first.
    for (const OwnList& own : ownLists()) {
        if (tablePath != own.path) continue;
        // An empty name means that "res" is the list. Otherwise the list is looked up inside it,
        // which needs "res" to be a record, and anything else gives no list and ends the search.
        Value* list = own.list.empty() ? res : res->isDictionary() ? res->mutableDictionary().find(own.list) : nullptr;
        if (!list || !list->isArray()) break;
        Array& rows = list->mutableArray();
        // Whose list: the member it names, else the asker's own.
        const std::string owner = [&] {
            for (std::string_view f : {"otherUserId", "userId"})
                if (auto named = request.field(f); named && !named->empty()) return *named;
            return asker;
        }();
        const auto idOf = [&](Value& row) {
            const Value* id = atPath(row, own.id);
            return id ? id->stringValue() : std::string();
        };
        // Merged from all members, because one may change the state of another's thing, as when he
        // helps a wish. Each row is then looked up by its thing's id, whoever changed it.
        std::map<std::string, std::string> states;
        long postsGone = 0;
        for (const auto& [id, member] : members_) {
            for (const auto& [thing, state] : member.states) states[thing] = state;
            // A deleted share is gone from every list. An application disappears only from the
            // list of the one who deleted it, since the share's other applicants still have
            // theirs. The remaining kinds go by the deleted posts, and those of the list's owner
            // are counted for the figure below.
            const auto gone = [&, id = id, &member = member](Value& row) {
                const std::string thing = idOf(row);
                if (own.kind == "SHA") return member.deletedShares.count(thing) != 0;
                if (own.kind == "APP") return id == owner && member.deletedApplications.count(thing) != 0;
                if (!member.deletedPosts.count(thing)) return false;
                if (row["user"]["userid"].stringValue() == owner) ++postsGone;
                return true;
            };
            std::erase_if(rows, gone);
        }
        if (postsGone && request.field("otherUserId").value_or(asker) == owner && res->isDictionary())
            if (Value* numbers = res->mutableDictionary().find("numbers"); numbers && numbers->isDictionary())
                if (Value* count = numbers->mutableDictionary().find("snapshotNum")) *count = countedBy(*count, -postsGone);
        // Applications and posts have no states to change and no rows to add here, so the steps
        // below are for shares and wishes alone.
        if (own.kind == "APP" || own.kind == "POST") break;
        // Rows in a state he changed: in the new state, in the list of that state only.
        std::set<std::string> present;
        // Every id seen is noted, also that of a row about to go, so that the step below does not
        // fetch it again. The new state is written before the test: on a tab for state "0", a
        // share cancelled to "3" is removed, while a list not chosen by state keeps it and shows
        // "3".
        std::erase_if(rows, [&](Value& row) {
            const std::string thing = idOf(row);
            present.insert(thing);
            const auto changed = states.find(thing);
            if (changed == states.end()) return false;
            if (Value* state = atPath(row, own.state)) *state = Value(changed->second);
            return !holdsState(own, request, changed->second);
        });
        const auto byOwner = members_.find(owner);
        if (byOwner == members_.end() || !firstPage(request)) break;
        const Member& his = byOwner->second;
        // His shares now in the state this list asks for: from the row the files hold of each.
        if (!own.byState.empty() && own.byState != "type")
            for (const auto& [thing, state] : his.states) {
                // Skips what is listed already, what does not belong in the asked state and what
                // he deleted. What is left was moved into this state and is still filed under
                // another one.
                if (present.count(thing) || !holdsState(own, request, state) || his.deletedShares.count(thing)) continue;
                // For "api/user/shares" the files are sought in api/user with names starting
                // "shares". This takes in the files of the other states, which is where the row
                // still stands.
                const std::string base(own.path.substr(own.path.rfind('/') + 1));
                for (Value row : fileRows(dataDir_ + "/" + std::string(own.path.substr(0, own.path.rfind('/'))), base, own.list)) {
                    if (idOf(row) != thing) continue;
                    if (Value* at = atPath(row, own.state)) *at = Value(state);
                    rows.insert(rows.begin(), std::move(row));
                    break;
                }
            }
        // What he published, the newest first.
        const Value shape = !rows.empty() ? rows.front() : [&] {
            const std::string base(own.path.substr(own.path.rfind('/') + 1));
            const auto any = fileRows(dataDir_ + "/" + std::string(own.path.substr(0, own.path.rfind('/'))), base, own.list);
            return any.empty() ? Value() : any.front();
        }();
        const Person me_ = personOf(owner);
        // (Shares under review are his alone to see.)
        for (const Made& made : own.kind == "SHA" && owner == asker ? his.made : std::vector<Made>()) {
            // A state changed since wins over the one given at publication, so a new share that
            // was cancelled is listed as cancelled.
            const std::string state = states.count(made.id) ? states[made.id] : made.state;
            if (!holdsState(own, request, state) || his.deletedShares.count(made.id) || !shape.isDictionary()) continue;
            // They are stored in the order of publication and each goes in front, so the newest
            // ends up first. The owner's fields are set only where the sample row has them.
            rows.insert(rows.begin(), madeRow(shape, made.id, made.title, made.story, made.picture, state, made.at,
                                              [&](Dictionary& d) {
                                                  for (std::string_view k : {"userId", "userid", "uid"})
                                                      if (d.contains(k)) d.set(k, Value(owner));
                                                  for (std::string_view k : {"nickName", "true_name", "nick_name", "username"})
                                                      if (d.contains(k)) d.set(k, Value(me_.name));
                                                  for (std::string_view k : {"img", "usr_img"})
                                                      if (d.contains(k)) d.set(k, Value(me_.avatar));
                                              }));
        }
        // What he moved to the top, the last one first.
        std::vector<std::pair<long, std::string>> tops;
        for (const auto& [thing, when] : his.topped) tops.emplace_back(when, thing);
        // From the earliest to the latest move, so the share moved last ends up in front of the
        // others.
        std::sort(tops.begin(), tops.end());
        for (const auto& [when, thing] : tops) {
            const auto at = std::find_if(rows.begin(), rows.end(), [&, thing = thing](Value& r) { return idOf(r) == thing; });
            // Brings the one row to the front and shifts those before it down by one, keeping
            // their order: A, B, C with C moved up becomes C, A, B. A share that is not on this
            // page is passed over.
            if (at != rows.end()) std::rotate(rows.begin(), at, at + 1);
        }
        break;
    }
    // The hand-over steps: an applicant picked stands chosen among the share's
    // applicants for everyone; the giver's own hand-over tabs show the share
    // where its next step is (a picked applicant: 待发货 with him; shipped:
    // 待评价), a confirmed hand-over leaves his hand-over list of that kind,
    // and the deal tells the waybill sent and the reminder given.
    for (const auto& [id, member] : members_)
        for (const auto& [share, application] : member.picked)
            if (tablePath == "api/share/applicants" && request.field("id") == share && res->isDictionary())
                if (Value* rows = res->mutableDictionary().find("requestList"); rows && rows->isArray())
                    for (Value& row : rows->mutableArray())
                        if (row["requestId"].stringValue() == application && row.isDictionary()) row.set("state", Value("2"));
    const auto shipping = [](const std::string& kind) { return kind == "SENDTOAPP" || kind == "SENDTOWISH"; };
    // The share a confirmed hand-over is about: it is sent by the application's
    // id (from 我的分享) or by the hand-over record's (from the hand-over list).
    const auto handedShare = [&](const Member& his, const std::string& sent) {
        // Picked applications are tried first, then the member's shares, then the hand-over list,
        // where either id may have been sent. If nothing matches, the id itself is returned and
        // taken for the share's own.
        for (const auto& [share, application] : his.picked)
            if (application == sent) return share;
        for (const Value& row : fileRows(dataDir_ + "/api/personal", "shares", "shares"))
            if (row["applyId"].stringValue() == sent) return row["shareInfo"]["id"].stringValue();
        for (const Value& row : fileRows(dataDir_ + "/api/handover", "list"))
            if (row["detailInfo"]["id"].stringValue() == sent || row["id"].stringValue() == sent) return row["id"].stringValue();
        return sent;
    };
    if (tablePath == "api/personal/shares" && res->isDictionary() && (!me.picked.empty() || !me.handedOver.empty())) {
        // `flag` is the tab that the share belongs under. An empty `state` or `application`, or an
        // applicant that is not a list, means that the row's own value is kept.
        struct Step {
            std::string flag, state, application;
            Value applicant;
        };
        std::map<std::string, Step> steps;  // share id -> where its hand-over stands now
        for (const auto& [share, application] : me.picked) {
            Step& step = steps[share];
            step.flag = "2";
            step.application = application;
            for (const Value& row : fileRows(dataDir_ + "/api/share", "applicants@id=" + share, "requestList"))
                if (row["requestId"].stringValue() == application)
                    step.applicant = Value(Array{Value::dictionary({{"nickName", row["nick_name"]}, {"userId", row["userId"]}})});
        }
        for (const auto& [sent, how] : me.handedOver) {
            // After the picked applicants on purpose: for a share that is in both, the later step
            // overwrites the flag, so "3" wins over "2" while the applicant found above is kept.
            // Hand-overs of other kinds do not move the share.
            if (!shipping(how.first)) continue;
            Step& step = steps[handedShare(me, sent)];
            step.flag = "3";
            step.state = "2";
        }
        if (Value* list = res->mutableDictionary().find("shares"); list && list->isArray()) {
            Array& rows = list->mutableArray();
            const std::string tab = request.field("type").value_or("0");
            const auto shareOf = [](const Value& row) { return row["shareInfo"]["id"].stringValue(); };
            // A tab other than 全部 holds the shares whose step is its own.
            std::erase_if(rows, [&](const Value& row) {
                // Shares without a remembered step stay where the files put them, and tab "0"
                // keeps everything. On tab "2", a share that has reached step "3" is removed.
                const auto step = steps.find(shareOf(row));
                return step != steps.end() && tab != "0" && tab != step->second.flag;
            });
            std::set<std::string> present;
            for (const Value& row : rows) present.insert(shareOf(row));
            if (firstPage(request) && tab != "0")
                for (const auto& [share, step] : steps) {
                    // A share whose step is this tab but which is filed under another is fetched
                    // from any of the shares files. It goes in with its old values, which the loop
                    // below then updates.
                    if (present.count(share) || step.flag != tab) continue;
                    for (const Value& row : fileRows(dataDir_ + "/api/personal", "shares", "shares"))
                        if (shareOf(row) == share) {
                            rows.insert(rows.begin(), row);
                            break;
                        }
                }
            // After the insertion, so that the fetched rows get their new flag, state and
            // applicant as well.
            for (Value& row : rows) {
                const auto step = steps.find(shareOf(row));
                if (step == steps.end() || !row.isDictionary()) continue;
                row.set("flag", Value(step->second.flag));
                if (!step->second.state.empty()) row.set("state", Value(step->second.state));
                if (!step->second.application.empty()) row.set("applyId", Value(step->second.application));
                if (step->second.applicant.isArray()) row.set("applicant", step->second.applicant);
            }
        }
    }
    // A deal he evaluated waits for his evaluation nowhere: it leaves the tab
    // of shares waiting for one (and every tab of a step), and 全部 and his
    // applications show it with no step left.
    if ((tablePath == "api/personal/shares" || tablePath == "api/personal/applications") && res->isDictionary() &&
        !me.evaluated.empty())
        if (Value* list = res->mutableDictionary().find("shares"); list && list->isArray()) {
            // A missing "type" reads as the tab of everything. There the row stays and its flag is
            // set to "0", while on the other tabs it is removed.
            const bool all = request.field("type").value_or("0") == "0";
            const auto evaluated = [&](const Value& row) { return me.evaluated.count(row["applyId"].stringValue()) != 0; };
            if (!all) std::erase_if(list->mutableArray(), evaluated);
            for (Value& row : list->mutableArray())
                if (evaluated(row) && row.isDictionary()) row.set("flag", Value("0"));
        }
    if (tablePath == "api/handover/list" && res->isArray())
        for (const auto& [sent, how] : me.handedOver) {
            if (request.field("queryType").value_or("") != how.first) continue;
            // The list is asked by kind, and only hand-overs confirmed under that kind leave it. A
            // row is matched by the share or by the record's own id, since either may have been
            // sent.
            const std::string share = handedShare(me, sent);
            std::erase_if(res->mutableArray(), [&](const Value& row) {
                return row["id"].stringValue() == share || row["detailInfo"]["id"].stringValue() == sent;
            });
        }
    if (tablePath == "api/personal/deal" && res->isDictionary()) {
        Dictionary& deal = res->mutableDictionary();
        const std::string asked = request.field("id").value_or("");
        // Only shipping has a waybill, and an empty one does not overwrite what the file shows.
        // The deal is asked by the share's id, so the confirmed id is first turned into that.
        for (const auto& [sent, how] : me.handedOver)
            if (shipping(how.first) && handedShare(me, sent) == asked && !how.second.empty()) deal.set("waybills", Value(how.second));
        if (me.reminded.count(asked))
            if (Value* mark = deal.find("hasReminded")) *mark = markLike(*mark, true);
    }
    // A share given to a request: first among its offers, waiting for the request's owner.
    if (tablePath == "api/request/offers")
        for (const auto& [id, member] : members_)
            for (const auto& [requestId, share] : member.given) {
                // A share the files already list among the offers is not added again. As each one
                // goes in front, the share given last stands first.
                if (request.field("id") != requestId) continue;
                if (!res->isArray()) *res = Value(Array{});
                Array& offers = res->mutableArray();
                if (std::any_of(offers.begin(), offers.end(), [&](const Value& r) { return r["id"].stringValue() == share; }))
                    continue;
                const auto file = FileManager::readText(dataDir_ + "/api/share/detail@id=" + share + ".json");
                const auto parsed = file ? parseJSON(*file) : Result<Value>(Value());
                // The share's words and picture come from its detail. Without a detail file this
                // is null, and the offer still appears with the giver's name and the state.
                const Value info = parsed ? (*parsed)["res"]["shareInfo"] : Value();
                const Person giver = personOf(id);
                const auto fill = [&](std::string_view k, const Value&) -> std::optional<Value> {
                    if (k == "id") return Value(share);
                    if (k == "userid" || k == "userId") return Value(id);
                    if (k == "nickName" || k == "true_name") return Value(giver.name);
                    if (k == "usr_img" || k == "img") return Value(giver.avatar);
                    if (k == "createTm") return Value(dateText(static_cast<long long>(std::time(nullptr))));
                    if (k == "fisrtImgUrl" || k == "firstImg") return info["firstImg"];
                    // An offer made here waits for an answer, whatever state the pattern row or
                    // the share's detail has.
                    if (k == "state") return Value("5");
                    for (std::string_view own : {"title", "story", "maxAppCount", "donationType", "isOrder"})
                        if (k == own && info.isDictionary() && info.contains(k)) return info[k];
                    return std::nullopt;
                };
                offers.insert(offers.begin(),
                              shapedRow(offers.empty() ? Value() : offers.front(),
                                        {{"id", Value()}, {"title", Value()}, {"userid", Value()}, {"nickName", Value()},
                                         {"usr_img", Value()}, {"createTm", Value()}, {"fisrtImgUrl", Value()},
                                         {"state", Value()}, {"story", Value()}},
                                        fill));
            }

    // His beans and rewards: every figure of his beans less what he spent and
    // plus what he earned, his exchanged goods and his prizes first in their
    // lists, a claimed prize claimed, a deleted one gone, the goods' stock less
    // what every member took.
    const bool ownPage = request.field("otherUserId").value_or(asker) == asker;
    // What he may spend: his beans less those his bids and helps hold.
    long spendable = me.beans;
    for (const auto& [thing, held] : me.frozen) spendable -= held;
    if (res->isDictionary()) {
        Dictionary& d = res->mutableDictionary();
        // Does nothing when the figure is missing or the change is zero, so answers that need no
        // change stay equal to the original. The result does not fall below zero, as countedBy()
        // stops there.
        const auto addBeans = [&](std::string_view key, long by) {
            if (Value* beans = d.find(key); beans && by != 0 && !beans->isDictionary()) *beans = countedBy(*beans, by);
        };
        // (A share's detail tells the asker's beans, which its bid screen offers.)
        if (tablePath == "api/exchange/goods" || tablePath == "api/lottery/detail" || tablePath == "api/share/detail")
            addBeans("bean", spendable);
        if (tablePath == "api/flower/data") addBeans("beans", spendable);
        // The draw's answer tells the beans after that draw already.
        if (tablePath == "api/lottery/draw") {
            // The file's figure already has this draw's price taken off, and so does `spendable`.
            // With 30 spent in all, 10 of them on this draw, the figure is lowered by 20.
            addBeans("bean", spendable + me.drawPrice);
            // The last prize is the one this draw gave, because remember() has stored it before
            // its answer is built. The id must be the stored one, or claiming and deleting the
            // prize would not find it.
            if (!me.prizes.empty() && truthy(d.find("isLottery") ? *d.find("isLottery") : Value()))
                d.set("lotteryDetailId", me.prizes.back()["id"]);
        }
        // His page tells his beans in more than one part.
        if (tablePath == "api/user/page" && ownPage && spendable != 0) {
            // Goes through records only and not into lists, so a bean figure in a row of some list
            // on the page is not taken for the member's own.
            std::function<void(Value&)> each = [&](Value& v) {
                if (!v.isDictionary()) return;
                for (auto& [key, inner] : v.mutableDictionary()) {
                    if (key == "bean" && !inner.isDictionary() && !inner.isArray()) inner = countedBy(inner, spendable);
                    each(inner);
                }
            };
            each(*res);
        }
        if (tablePath == "api/exchange/goods")
            if (Value* goods = d.find("goods"); goods && goods->isArray())
                for (Value& row : goods->mutableArray())
                    for (const auto& [id, member] : members_)
                        if (auto taken = member.ordered.find(row["id"].stringValue()); taken != member.ordered.end())
                            if (Value* left = row.mutableDictionary().find("remainCount"))
                                *left = countedBy(*left, -taken->second);
        if (tablePath == "api/exchange/mine" && firstPage(request))
            if (Value* rows = d.find("userGoodsDetail"); rows && rows->isArray())
                for (const Value& row : me.exchanged) rows->mutableArray().insert(rows->mutableArray().begin(), row);
        if (tablePath == "api/lottery/prizes")
            if (Value* rows = d.find("userLotteryGoodsDetail"); rows && rows->isArray()) {
                Array& prizes = rows->mutableArray();
                // New prizes go in before the deleted ones are taken out, so a prize won and
                // deleted in the same run disappears too, and one won and claimed is shown as
                // claimed.
                if (firstPage(request))
                    for (const Value& row : me.prizes) prizes.insert(prizes.begin(), row);
                std::erase_if(prizes, [&](const Value& r) { return me.deletedPrizes.count(r["id"].stringValue()) != 0; });
                for (Value& row : prizes)
                    if (me.claimedPrizes.count(row["id"].stringValue())) row.set("exchangeState", Value("1"));
            }
    }

    // Deals he evaluated wait no more; a share he gave a flower for says so on its detail.
    if (tablePath == "api/evaluation/waiting" && res->isDictionary() && !me.evaluated.empty())
        if (Value* rows = res->mutableDictionary().find("scoreStars"); rows && rows->isArray())
            std::erase_if(rows->mutableArray(),
                          [&](const Value& r) { return me.evaluated.count(r["applyId"].stringValue()) != 0; });
    if (tablePath == "api/evaluation/list" && res->isDictionary() && firstPage(request))
        if (Value* rows = res->mutableDictionary().find("starDetails"); rows && rows->isArray())
            for (const auto& [evaluated, row] : evaluations_) {
                // The list belongs to the member named in "userId", or to the asker when none is
                // named, and only evaluations of that member are added.
                if (request.field("userId").value_or(asker) != evaluated) continue;
                Value shown = row;
                // The writer's name and picture are looked up now rather than kept from when he
                // wrote, so a profile saved since shows here. The stored row is copied, as memory
                // must not change while answers are read.
                const Person by = personOf(shown["userInfo"]["userId"].stringValue());
                Value who = shown["userInfo"];
                who.set("nickName", Value(by.name));
                who.set("img", Value(by.avatar));
                shown.set("userInfo", std::move(who));
                rows->mutableArray().insert(rows->mutableArray().begin(), std::move(shown));
            }
    // Coupons he deleted: gone from their group's list, and the group counts them no more.
    if (!me.deletedCoupons.empty()) {
        if ((couponGroup(tablePath, "list") || tablePath == "api/coupon/list") && res->isArray())
            std::erase_if(res->mutableArray(),
                          [&](const Value& r) { return me.deletedCoupons.count(r["id"].stringValue()) != 0; });
        if ((tablePath == "api/exchange/mine" || tablePath == "api/lottery/prizes") && res->isDictionary())
            if (Value* groups = res->mutableDictionary().find("extGoodsList"); groups && groups->isArray())
                for (Value& entry : groups->mutableArray()) {
                    // A group's entry is known by the address it gives for deleting: one holding
                    // "/coupons/kv/delete" belongs to the group "coupons/kv". Its count falls by
                    // the number of that group's coupons he deleted.
                    const std::string address = entry["delUrl"].stringValue();
                    long gone = 0;
                    for (const auto& [id, group] : me.deletedCoupons)
                        if (!group.empty() && address.find("/" + group + "/delete") != std::string::npos) ++gone;
                    if (Value* count = entry.isDictionary() ? entry.mutableDictionary().find("count") : nullptr; count && gone)
                        *count = countedBy(*count, -gone);
                }
    }

    // His appeals and his reports, the newest first, with the names as they are now.
    if (tablePath == "api/appeal/list" && res->isDictionary() && firstPage(request))
        if (Value* rows = res->mutableDictionary().find("appealInfos"); rows && rows->isArray())
            for (Value row : me.appeals) {
                // The rows are copied so that the name can be written in, and each goes in front,
                // which puts the latest appeal first. The reports below are handled likewise, with
                // the reported member's name added.
                row.set("nickName", Value(personOf(asker).name));
                rows->mutableArray().insert(rows->mutableArray().begin(), std::move(row));
            }
    if (tablePath == "api/report/list" && res->isArray() && firstPage(request) &&
        request.field("type").value_or("") == "INFORMER")
        for (Value row : me.reports) {
            row.set("b_nickName", Value(personOf(row["b_userId"].stringValue()).name));
            row.set("nickName", Value(personOf(asker).name));
            res->mutableArray().insert(res->mutableArray().begin(), std::move(row));
        }

    // Gifts to a campaign: its donors, the newest first, and its count of them.
    for (const Gift& gift : gifts_) {
        // A request has to name the campaign, and its answer has to be a record, for the gift to
        // show. Each gift passes here by itself, so three gifts raise the detail's count by three.
        if (!asksFor(request, gift.campaign) || !res->isDictionary()) continue;
        Dictionary& d = res->mutableDictionary();
        if (tablePath == "api/campaign/detail")
            if (Value* action = d.find("reqAction"); action && action->isDictionary())
                if (Value* count = action->mutableDictionary().find("donation_num")) *count = countedBy(*count, 1);
        if (tablePath != "api/campaign/donors" || !firstPage(request)) continue;
        Value* rows = d.find("donationList");
        if (!rows || !rows->isArray()) continue;
        const Person giver = personOf(gift.by);
        Array& donors = rows->mutableArray();
        donors.insert(donors.begin(),
                      shapedRow(donors.empty() ? Value() : donors.front(),
                                {{"userId", Value()}, {"nick_name", Value()}, {"usr_img", Value()}, {"createTm", Value()},
                                 {"donationId", Value()}, {"title", Value()}, {"story", Value()}},
                                [&](std::string_view k, const Value&) -> std::optional<Value> {
                                    // The donor's row is filled from the gift and from his profile
                                    // as it is now. Fields that the pattern row has beyond these
                                    // keep that row's value.
                                    if (k == "userId") return Value(gift.by);
                                    if (k == "username" || k == "nick_name") return Value(giver.name);
                                    if (k == "usr_img") return Value(giver.avatar);
                                    if (k == "createTm") return Value(dateText(gift.at));
                                    if (k == "donationId") return Value(gift.id);
                                    if (k == "title") return Value(gift.title);
                                    if (k == "story") return Value(gift.story);
                                    if (k == "whoPays") return Value(gift.whoPays);
                                    return std::nullopt;
                                }));
    }
    for (const std::string& share : me.flowered)
        eachAbout(*res, share, asksFor(request, share), [](Dictionary& d) { setMark(d, "alreadySendFlower", "", true); });

    // Bids: his among the bidders of the share, in the order of the beans bid.
    if (tablePath == "api/auction/bids" && res->isDictionary() && firstPage(request))
        if (Value* rows = res->mutableDictionary().find("applies"); rows && rows->isArray())
            for (const auto& [id, member] : members_) {
                const auto bid = member.bids.find(request.field("id").value_or(""));
                if (bid == member.bids.end()) continue;
                Array& bidders = rows->mutableArray();
                // His earlier row goes first, whether it came from the files or not, so that he
                // stands among the bidders once, with his latest bid.
                std::erase_if(bidders, [&, id = id](const Value& r) { return r["userInfo"]["userId"].stringValue() == id; });
                Value row = bid->second;
                const Person bidder = personOf(id);
                row.set("userInfo", Value::dictionary({{"img", bidder.avatar}, {"nickName", bidder.name}, {"userId", id}}));
                // Finds the first bid that is lower and goes in before it. With 50, 30 and 20
                // listed, a bid of 30 lands between 30 and 20: an equal bid made earlier stays
                // ahead. If none is lower, the row goes last.
                const auto at = std::find_if(bidders.begin(), bidders.end(), [&](const Value& r) {
                    return r["auctionBean"].integerValue() < row["auctionBean"].integerValue();
                });
                bidders.insert(at, std::move(row));
            }
    // A wish he helps: its helper is he, and it is among the wishes he helps.
    for (const auto& [id, member] : members_)
        for (const std::string& wish : member.helpedWishes) {
            const Person helper = personOf(id);
            std::function<void(Value&)> help = [&](Value& v) {
                if (v.isArray())
                    for (Value& row : v.mutableArray()) help(row);
                if (!v.isDictionary()) return;
                Dictionary& d = v.mutableDictionary();
                // The record must name the wish and already have a place for a helper. Everything
                // in that place is replaced, so no field of a former helper stays behind.
                if (Value* helperInfo = d.find("helperInfo");
                    helperInfo && d.find("wishSimpleInfo") &&
                    (*d.find("wishSimpleInfo"))["requestId"].stringValue() == wish)
                    *helperInfo = Value::dictionary({{"userid", id},
                                                     {"true_name", helper.name},
                                                     {"usr_img", helper.avatar},
                                                     {"declaration", helper.declaration}});
                for (auto& [name, inner] : d) help(inner);
            };
            help(*res);
            // The rest concerns only the asker's own list of helped wishes, on the tab of state
            // "10" and its first page.
            if (tablePath != "api/wish/helped" || id != asker || !firstPage(request) ||
                request.field("state").value_or("") != "10" || !res->isDictionary())
                continue;
            Value* rows = res->mutableDictionary().find("wishes");
            if (!rows || !rows->isArray() ||
                std::any_of(rows->asArray().begin(), rows->asArray().end(), [&](const Value& r) {
                    return r["wishSimpleInfo"]["requestId"].stringValue() == wish;
                }))
                continue;
            for (Value row : fileRows(dataDir_ + "/api/wish", "list", "wishes")) {
                if (row["wishSimpleInfo"]["requestId"].stringValue() != wish) continue;
                // The row comes from the general wish lists and still shows the state it had
                // there. It also missed the walk above, so its helper is set here before it goes
                // in.
                if (Value* state = atPath(row, "wishSimpleInfo.state")) *state = Value("10");
                help(row);
                rows->mutableArray().insert(rows->mutableArray().begin(), std::move(row));
                break;
            }
        }

    // The answer to a publication names the share as his lists do.
    if ((tablePath == "api/share/publish" || tablePath == "api/share/publishWithStory" ||
         tablePath == "api/share/publishForRequest") && !me.made.empty() && res->isDictionary())
        if (Value* id = res->mutableDictionary().find("id")) *id = Value(me.made.back().id);
    // A share's detail after he cancelled or re-released it: its state now.
    for (const auto& [id, member] : members_)
        for (const auto& [thing, state] : member.states) {
            // Changes a record only if it has a state and a title and is the thing itself, by "id"
            // or, where it has no "id", by "requestId". The title keeps the state of an
            // application or another part with the same number from being overwritten. It runs for
            // all members, so everyone sees the new state.
            std::function<void(Value&)> restate = [&, thing = thing, state = state](Value& v) {
                if (v.isArray())
                    for (Value& row : v.mutableArray()) restate(row);
                if (!v.isDictionary()) return;
                Dictionary& d = v.mutableDictionary();
                if (Value* at = d.find("state"); at && !at->isDictionary() && d.contains("title") &&
                                                 (d.find("id") ? d.find("id")->stringValue() == thing
                                                               : d.find("requestId") && d.find("requestId")->stringValue() == thing))
                    *at = Value(state);
                for (auto& [name, inner] : d) restate(inner);
            };
            restate(*res);
        }

    // An answer that no part has touched goes back as the text that came in, with its own spacing.
    // Writing it anew is kept for real changes, and if that fails the original text is returned
    // too.
    if (answer == original) return text;
    auto written = writeJSON(answer);
    return written ? *written : text;
}

// Replaces each "${...}" in one pass from left to right. With now at 1000, "t=${NOW-100}" becomes
// "t=900", and "${DATE:NOW}" becomes the 17 digits of that moment. Since the search goes on behind
// each placeholder, a value that itself contains "${" is put in as it stands and not filled in
// again.
std::string fillFixture(std::string_view text, const std::map<std::string, std::string>& variables,
                        long long now) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("${", at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open + 2);
        // An opening without a closing brace ends the search, and the rest of the text, the
        // opening included, is appended as it is below.
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        // The given variables come first, so one that has the name of a moment would win over it.
        // After them the name is read as a moment in seconds and then as a date.
        if (auto it = variables.find(std::string(name)); it != variables.end()) {
            out += it->second;
        } else if (auto moment = relativeMoment(name, now)) {
            out += std::to_string(*moment);
        } else if (auto dated = name.substr(0, 5) == "DATE:" ? relativeMoment(name.substr(5), now) : std::nullopt) {
            out += dateText(*dated);
        } else {
            // An unknown name stays in the text with its braces, so a misspelt placeholder shows
            // up in the answer instead of turning into nothing.
            out.append(text.substr(open, close + 1 - open));
        }
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace kv::test
