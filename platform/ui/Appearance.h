// Per-class look defaults (the platform's appearance proxies): the app sets
// a property for a class, optionally only inside a container class, and each
// class reads its defaults when an instance is made. Values are whatever the
// reading class expects (a Color, an ImagePtr, a Font, TextAttributes, a
// double...); a property name may carry a qualifier in brackets for a state,
// bar metrics or segment ("backgroundImage[Normal]", "titleTextAttributes[Selected]",
// "dividerImage[Selected|Normal]").
#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Appearance {
  public:
    // Sets `property` for instances of `className` ("NavigationBar",
    // "CustomedSegmentedControl"), or only for those inside a `containedIn`
    // class (a controller or view class name) when one is given.
    static void set(std::string_view className, std::string_view property, std::any value,
                    std::string_view containedIn = {});
    static void remove(std::string_view className, std::string_view property,
                       std::string_view containedIn = {});

    // The value for the first of `classNames` (most derived first) that has
    // one: a setting for the innermost of `containers` (innermost first) wins
    // over one for an outer container, which wins over a plain one.
    static std::optional<std::any> lookup(const std::vector<std::string>& classNames,
                                          std::string_view property,
                                          const std::vector<std::string>& containers = {});

    // Typed lookup; a value of another type counts as none.
    template <class T>
    static std::optional<T> get(const std::vector<std::string>& classNames, std::string_view property,
                                const std::vector<std::string>& containers = {}) {
        std::optional<std::any> v = lookup(classNames, property, containers);
        if (!v) return std::nullopt;
        if (const T* p = std::any_cast<T>(&*v)) return *p;
        return std::nullopt;
    }

    // "name[qualifier]".
    static std::string qualified(std::string_view property, std::string_view qualifier);

    // Forgets every setting (the test fixture's reset does this too).
    static void reset();
};

}  // namespace kv
