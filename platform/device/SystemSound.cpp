/*
 * Logs the sounds the app plays and hands out ids for sound files, each id being an offset into
 * the registered file list.
 */
#include "device/SystemSound.h"

#include "foundation/FileManager.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

// Ids below this belong to the platform's own sounds.
constexpr SystemSoundID kFirstFileID = 4096;

}  // namespace

std::shared_ptr<SystemSound> SystemSound::shared() {
    return SharedInstance<SystemSound>::get();
}

void SystemSound::play(SystemSoundID id) {
    record("play " + std::to_string(id));
    played_.push_back(id);
}

Result<SystemSoundID> SystemSound::createSystemSoundID(const std::string& path) {
    record("createSystemSoundID " + path);
    if (path.empty() || !FileManager::exists(path)) {
        return Error(kFoundationErrorDomain, 4, "No sound file at \"" + path + "\"");
    }
    files_.push_back(path);
    // The path is already in the list, hence the minus one: the first file gets 4096, the second
    // 4097.
    return static_cast<SystemSoundID>(kFirstFileID + files_.size() - 1);
}

std::string SystemSound::pathOf(SystemSoundID id) const {
    // Ids are unsigned, so the lower bound is tested before subtracting.
    if (id < kFirstFileID || id - kFirstFileID >= files_.size()) return {};
    return files_[id - kFirstFileID];
}

}  // namespace kv
