// The app bundle: resource files by name and type, images by base name with
// their "@2x" and "-568h" variants, and the app's identity and version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace kv {

class Bundle {
  public:
    // The app's bundle. Its resources folder is the one set by
    // setResourcePath, else $KOVANTO_RESOURCES, else the build's Resources.
    static Bundle& main();
    // For tests and the command line; an empty path goes back to the default.
    static void setResourcePath(std::string path);

    std::string resourcePath() const;

    // "URLConfig" + "plist", or "URLConfig.plist" with an empty type. Looks in
    // the resources folder first, then in its subfolders (sorted, first match),
    // as the platform flattens resource groups. Nothing when absent.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;

    struct ImageResource {
        std::string path;
        double scale = 1;  // 2 for an "@2x" file
    };
    // An image by name, with or without ".png"/".jpg" and "@2x": the "@2x"
    // file is preferred, then the plain one; PNG before JPEG. With preferTall,
    // "<name>-568h@2x" and "<name>-568h" come first (the launch images of a
    // 568-point screen). Nothing when no file matches.
    std::optional<ImageResource> imageResource(std::string_view name, bool preferTall = false) const;

    // "CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
    // "CFBundleName" and "CFBundleDisplayName".
    const Value& infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;
    std::string shortVersion() const;
    std::string bundleIdentifier() const;

  private:
    Bundle();
    Value info_;
};

}  // namespace kv
