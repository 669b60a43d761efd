/*
 * Keeps appearance settings in one ordered map keyed by class, property and container, and answers
 * queries by exact-key searches alone. Setting and removing build the same three-part key, so a
 * setting made for a container is erased only by naming that container again. The map lives in a
 * shared instance that is created on first use and dropped whole on reset.
 */
#include "ui/Appearance.h"

#include <map>
#include <mutex>
#include <tuple>

#include "foundation/Singleton.h"

namespace kv {

namespace {

// A shared instance, so the test fixture's reset clears the settings.
struct Registry {
    // (class, property, container) -> value; an empty container is the plain setting.
    std::map<std::tuple<std::string, std::string, std::string>, std::any, std::less<>> values;
};

std::shared_ptr<Registry> registry() {
    return SharedInstance<Registry>::get();
}

}  // namespace

void Appearance::set(std::string_view className, std::string_view property, std::any value,
                     std::string_view containedIn) {
    registry()->values[{std::string(className), std::string(property), std::string(containedIn)}] =
        std::move(value);
}

void Appearance::remove(std::string_view className, std::string_view property, std::string_view containedIn) {
    registry()->values.erase({std::string(className), std::string(property), std::string(containedIn)});
}

std::optional<std::any> Appearance::lookup(const std::vector<std::string>& classNames,
                                           std::string_view property,
                                           const std::vector<std::string>& containers) {
    // A read before anything is set answers here, without creating the registry.
    if (!SharedInstance<Registry>::exists()) return std::nullopt;
    std::shared_ptr<Registry> r = registry();
    const std::string prop(property);
    // Class order outranks container order: with classes {A, B}, a plain setting for A beats a
    // container setting for B.
    for (const std::string& cls : classNames) {
        for (const std::string& container : containers) {
            // An empty name would match the plain setting too early, ahead of the containers still
            // to be tried.
            if (container.empty()) continue;
            auto it = r->values.find(std::make_tuple(cls, prop, container));
            if (it != r->values.end()) return it->second;
        }
        auto it = r->values.find(std::make_tuple(cls, prop, std::string()));
        if (it != r->values.end()) return it->second;
    }
    return std::nullopt;
}

std::string Appearance::qualified(std::string_view property, std::string_view qualifier) {
    std::string out(property);
    out += '[';
    out += qualifier;
    out += ']';
    return out;
}

void Appearance::reset() {
    SharedInstance<Registry>::reset();
}

}  // namespace kv
