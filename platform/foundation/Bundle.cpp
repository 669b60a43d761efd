/*
 * Finds resource files by bare name and serves a small fixed info dictionary. A lookup runs from
 * imageResource, which tries name variants, through pathForResource, which joins name and type, to
 * findFile, which checks the root folder and then a cached index of its subfolders. The override
 * path and the index are shared by the whole process and guarded by one mutex. setResourcePath
 * marks the index stale, and the next lookup that misses in the root rebuilds it.
 */
#include "foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "foundation/Text.h"

#ifndef KV_RESOURCES_DIR
#define KV_RESOURCES_DIR "Resources"
#endif
#ifndef KV_VERSION
#define KV_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace kv {
namespace {

constexpr const char* kBundleIdentifier = "com.kovanto.client";

// Not recursive: resourcePath must release it before findFile takes it again, or the thread would
// lock itself out.
std::mutex& resourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& resourceOverride() {
    static std::string path;
    return path;
}

bool isFile(const fs::path& path) {
    // The error_code form makes a missing or unreadable path count as no file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// File name -> path of the files in the subfolders of one resources folder,
// the first in name order winning. Built once per folder: image lookups try
// up to eight names each and must not walk the tree every time.
struct SubfolderIndex {
    std::string root;
    std::unordered_map<std::string, std::string> files;
    bool built = false;
};

SubfolderIndex& subfolderIndex() {
    static SubfolderIndex index;
    return index;
}

void addFolder(const fs::path& folder, std::unordered_map<std::string, std::string>& files, int depth) {
    // Bounds the recursion, since is_directory follows symbolic links and a link to a parent would
    // loop.
    if (depth > 16) return;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        // emplace keeps an existing entry, and files come before subfolders, so a/x.png beats
        // a/b/x.png. The whole of a/ is indexed before b/, so a/b/x.png in turn beats b/x.png.
        if (isFile(entry)) files.emplace(entry.filename().string(), entry.string());
    }
    for (const fs::path& entry : entries) {
        if (fs::is_directory(entry, ec)) addFolder(entry, files, depth + 1);
    }
}

// A file directly in the folder (always looked up afresh), else from the index.
std::optional<std::string> findFile(const std::string& root, const std::string& fileName) {
    // Names with folders in them are refused, as the index is keyed by file name alone.
    if (fileName.empty() || fileName.find('/') != std::string::npos) return std::nullopt;
    fs::path direct = fs::path(root) / fileName;
    if (isFile(direct)) return direct.string();
    std::lock_guard lock(resourceMutex());
    SubfolderIndex& index = subfolderIndex();
    // A changed root, for instance through the environment variable, also forces a rebuild.
    // Otherwise files added to subfolders later stay unseen until setResourcePath is called.
    if (!index.built || index.root != root) {
        index.files.clear();
        std::error_code ec;
        std::vector<fs::path> folders;
        for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec)) folders.push_back(it->path());
        }
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) addFolder(folder, index.files, 0);
        index.root = root;
        index.built = true;
    }
    auto it = index.files.find(fileName);
    if (it == index.files.end()) return std::nullopt;
    return it->second;
}

}  // namespace

Bundle::Bundle()
    : info_(Value::dictionary({{"CFBundleShortVersionString", KV_VERSION},
                               {"CFBundleVersion", KV_VERSION},
                               {"CFBundleIdentifier", kBundleIdentifier},
                               {"CFBundleName", "Kovanto"},
                               {"CFBundleDisplayName", "Kovanto"}})) {}

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

void Bundle::setResourcePath(std::string path) {
    std::lock_guard lock(resourceMutex());
    resourceOverride() = std::move(path);
    subfolderIndex().built = false;
}

std::string Bundle::resourcePath() const {
    {
        std::lock_guard lock(resourceMutex());
        if (!resourceOverride().empty()) return resourceOverride();
    }
    // An override wins over the environment variable, and the built-in folder is the last resort;
    // an empty value counts as unset in both.
    if (const char* env = std::getenv("KOVANTO_RESOURCES"); env && *env) return env;
    return KV_RESOURCES_DIR;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    if (name.empty()) return std::nullopt;
    std::string fileName(name);
    if (!type.empty()) {
        if (type.front() != '.') fileName += '.';
        fileName += type;
    }
    return findFile(resourcePath(), fileName);
}

std::optional<Bundle::ImageResource> Bundle::imageResource(std::string_view name, bool preferTall) const {
    std::string base(name);
    std::vector<std::string> types = {"png", "jpg"};
    for (const char* ext : {".png", ".jpg"}) {
        if (hasSuffix(base, ext)) {
            // Both extensions are four characters long. "bg.png" becomes "bg" and is then tried as
            // png only.
            base.resize(base.size() - 4);
            types = {ext + 1};
            break;
        }
    }
    if (base.empty()) return std::nullopt;

    // Candidates in order of preference, each with its scale.
    std::vector<std::pair<std::string, double>> names;
    // A name that already asks for @2x is tried as it stands, with no 1x fallback.
    if (hasSuffix(base, "@2x")) {
        names.emplace_back(base, 2);
    } else {
        if (preferTall && !hasSuffix(base, "-568h")) {
            names.emplace_back(base + "-568h@2x", 2);
            names.emplace_back(base + "-568h", 1);
        }
        names.emplace_back(base + "@2x", 2);
        names.emplace_back(base, 1);
    }
    for (const auto& [candidate, scale] : names) {
        for (const std::string& type : types) {
            if (auto path = pathForResource(candidate, type)) return ImageResource{*path, scale};
        }
    }
    return std::nullopt;
}

const Value& Bundle::infoDictionary() const {
    return info_;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    return info_[key];
}

std::string Bundle::shortVersion() const {
    return info_["CFBundleShortVersionString"].asString();
}

std::string Bundle::bundleIdentifier() const {
    return info_["CFBundleIdentifier"].asString();
}

}  // namespace kv
