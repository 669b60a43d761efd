// The kovanto program: for now it reports its version.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kovanto %s\n", KV_VERSION);
            return 0;
        }
    }
    std::printf("kovanto %s: the app's screens are not built yet; try --version\n", KV_VERSION);
    return 0;
}
