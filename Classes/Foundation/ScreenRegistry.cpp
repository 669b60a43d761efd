/*
 * Turns a class name and text arguments into a screen. The shared registry is filled on first use;
 * make then finds the entry, refuses any key the entry doesn't list, and hands the arguments to
 * its factory. The typed readers of ScreenArguments keep a missing key, which gives the fallback,
 * apart from text they can't read, which gives kScreenBadValue.
 */
#include "Foundation/ScreenRegistry.h"

#include <algorithm>
#include <charconv>

#include "Foundation/NetController.h"
#include "foundation/Text.h"

namespace kv {

namespace {

Error registryError(long code, std::string message) {
    return Error(kScreenRegistryErrorDomain, code, std::move(message));
}

}  // namespace

std::optional<std::string> ScreenArguments::value(std::string_view key) const {
    // Searched from the back, so the last of repeated keys wins: a=1 then a=2 gives 2.
    for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

std::string ScreenArguments::valueOr(std::string_view key, std::string fallback) const {
    auto found = value(key);
    return found ? *found : std::move(fallback);
}

Result<bool> ScreenArguments::flag(std::string_view key, bool fallback) const {
    const auto text = value(key);
    if (!text) return fallback;
    // A key present with empty text counts as yes. The match is case-sensitive, so "True" is an
    // error.
    for (const char* yes : {"", "1", "yes", "true", "on"})
        if (*text == yes) return true;
    for (const char* no : {"0", "no", "false", "off"})
        if (*text == no) return false;
    return registryError(kScreenBadValue, std::string(key) + "=" + *text + " is neither yes nor no");
}

Result<long> ScreenArguments::number(std::string_view key, long fallback) const {
    const auto text = value(key);
    if (!text) return fallback;
    long number = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, number);
    // from_chars stops at the first character it can't use, so ptr must have reached the end: "12"
    // gives 12, while "12a" and a number too large for long are refused.
    if (text->empty() || ec != std::errc() || ptr != end)
        return registryError(kScreenBadValue, std::string(key) + "=" + *text + " is not a whole number");
    return number;
}

std::string serviceAddress(std::string address) {
    // Empty text stays empty instead of becoming the bare base address; text that starts with
    // "http" is kept as it is.
    if (!address.empty() && !hasPrefix(address, "http")) address = NetController::apiBaseAddress() + address;
    return address;
}

std::string ScreenArguments::address(std::string_view key, std::string fallback) const {
    return serviceAddress(valueOr(key, std::move(fallback)));
}

ScreenRegistry& ScreenRegistry::shared() {
    // Filled once, on first use, from every subsystem's own list.
    static ScreenRegistry* registry = [] {
        auto* made = new ScreenRegistry;
        registerAllScreens(*made);
        return made;
    }();
    return *registry;
}

void ScreenRegistry::add(std::string className, std::vector<std::string> keys, Factory factory) {
    // Adding a class name again replaces its keys and factory.
    entries_.insert_or_assign(std::move(className), Entry{std::move(keys), std::move(factory)});
}

bool ScreenRegistry::contains(std::string_view className) const {
    return entries_.find(className) != entries_.end();
}

std::vector<std::string> ScreenRegistry::classNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

std::vector<std::string> ScreenRegistry::keysOf(std::string_view className) const {
    auto it = entries_.find(className);
    return it == entries_.end() ? std::vector<std::string>() : it->second.keys;
}

Result<ScreenOpening> ScreenRegistry::make(std::string_view className, const ScreenArguments& arguments) const {
    auto it = entries_.find(className);
    if (it == entries_.end())
        return registryError(kScreenUnknownClass, "no screen class '" + std::string(className) + "' is registered");
    const Entry& entry = it->second;
    // Checked before the factory runs, so a misspelt key is reported along with the accepted ones.
    for (const auto& [key, value] : arguments.pairs()) {
        if (std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end()) continue;
        std::string known;
        for (const std::string& k : entry.keys) known += (known.empty() ? "" : ", ") + k;
        return registryError(kScreenUnknownKey, std::string(className) + " takes no key '" + key + "'" +
                                                    (known.empty() ? " (it takes none)" : " (it takes " + known + ")"));
    }
    Result<ScreenOpening> opening = entry.factory(arguments);
    // A factory's own error passes through unchanged; only a success without a controller is
    // turned into an error here.
    if (opening && !opening->controller)
        return registryError(kScreenBadValue, "the factory of " + std::string(className) + " made no screen");
    return opening;
}

}  // namespace kv
