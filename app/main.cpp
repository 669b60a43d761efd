// The kovanto program. Its screens are not built yet: it reports its version
// and prepares the app home.
#include <cstdio>
#include <cstring>
#include <string>

#include "Foundation/NetController.h"
#include "foundation/Paths.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kovanto %s\n", KV_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--home") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kovanto: --home needs a folder\n");
                return 2;
            }
            kv::AppHome::setPath(argv[++i]);
        } else if (std::strcmp(argv[i], "--api") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kovanto: --api needs a URL\n");
                return 2;
            }
            kv::NetController::setApiBaseAddress(argv[++i]);
        }
    }
    std::printf("kovanto %s: the app's screens are not built yet (home: %s)\n", KV_VERSION,
                kv::AppHome::path().c_str());
    return 0;
}
