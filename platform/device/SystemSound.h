// System sounds as a recorder: the sounds the app plays, by id, in order
// (1002 is the platform's own new-message sound), and sound files it
// registers for an id of its own. Nothing is heard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/Recorder.h"
#include "foundation/Error.h"

namespace kv {

using SystemSoundID = std::uint32_t;

class SystemSound : public Recorder {
  public:
    static std::shared_ptr<SystemSound> shared();

    void play(SystemSoundID id);
    const std::vector<SystemSoundID>& played() const { return played_; }

    // A new id for a sound file; an error when the file does not exist.
    Result<SystemSoundID> createSystemSoundID(const std::string& path);
    // The file registered for an id; empty for the platform's own sounds.
    std::string pathOf(SystemSoundID id) const;

  private:
    std::vector<SystemSoundID> played_;
    std::vector<std::string> files_;  // in the order of their ids
};

}  // namespace kv
