#include "SandboxAnswers.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>

#include "ApiServer.h"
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

std::optional<std::string> chooseFixture(const std::string& dataDir, const std::string& tablePath,
                                         const RecordedRequest& request) {
    namespace fs = std::filesystem;
    const fs::path plain = fs::path(dataDir) / (tablePath + ".json");
    const fs::path folder = plain.parent_path();
    const std::string base = fs::path(tablePath).filename().string();
    std::error_code ec;
    std::optional<std::string> best;
    std::size_t bestCount = 0;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    // In name order, so that of two equally specific files the same one always wins.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto conditions = fixtureConditions(name, base);
        if (!conditions) continue;
        const bool holds = std::all_of(conditions->begin(), conditions->end(), [&](const auto& condition) {
            const auto value = request.field(condition.first);
            // "*" stands for any value but none: a later page, whatever time it asks from.
            if (condition.second == "*") return value && !value->empty();
            return value && *value == condition.second;
        });
        if (!holds || (best && conditions->size() <= bestCount)) continue;
        best = (folder / name).string();
        bestCount = conditions->size();
    }
    return best;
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
