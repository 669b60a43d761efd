// The app home: the folder that holds Documents, Library (Caches, Preferences)
// and tmp, as the phone platform lays out an app's sandbox.
#pragma once

#include <string>

namespace kv {

class AppHome {
  public:
    // The home in force: the one set here (from --home, or by a test), else
    // $KOVANTO_HOME, else $XDG_DATA_HOME/kovanto, else ~/.local/share/kovanto.
    static std::string path();
    // An empty path goes back to the environment's choice.
    static void setPath(std::string home);

    // Each folder is created, with its parents, when it is missing.
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();
};

}  // namespace kv
