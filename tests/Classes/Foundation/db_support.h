// Helpers of the local-database tests: launches of the app as a new process
// would see them, and a new app version.
#pragma once

#include <memory>
#include <string>

#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Bundle.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace kv::test {

inline std::string versionMarkerKey(const std::string& version) {
    return "kCurrentVersionFirstLaunchForDeleteDatabaseFileKey" + version;
}

// A new process: the manager and user defaults are made afresh from the files.
inline std::shared_ptr<ShareDatabaseManager> launch(std::shared_ptr<ShareDatabaseManager>& held) {
    held.reset();
    SharedInstance<ShareDatabaseManager>::reset();
    UserDefaults::resetStandard();
    held = ShareDatabaseManager::sharedDBManager();
    return held;
}

// The next launch is the first one of a new version: the current version has
// no marker yet, while the version before it keeps its own.
inline void installNewVersion() {
    auto defaults = UserDefaults::standard();
    (void)defaults->removeObjectForKey(versionMarkerKey(Bundle::main().shortVersion()));
    (void)defaults->setBool(true, versionMarkerKey("0.9.old"));
}

// Points the bundle at another resources folder for the life of the guard.
class ResourcePathGuard {
  public:
    explicit ResourcePathGuard(std::string path) { Bundle::setResourcePath(std::move(path)); }
    ~ResourcePathGuard() { Bundle::setResourcePath(""); }
    ResourcePathGuard(const ResourcePathGuard&) = delete;
    ResourcePathGuard& operator=(const ResourcePathGuard&) = delete;
};

}  // namespace kv::test
