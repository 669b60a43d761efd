// Runs fuzz targets over files without libFuzzer: the regression run of the
// ordinary build. Usage: kv_fuzz_replay TARGET FILE_OR_FOLDER...
// Every file of a folder is fed once, in name order; a crash or a sanitizer
// report ends the run with a failure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Each name in the list yields two declarations: for plist they are kvFuzzInit_plist and
// kvFuzzOne_plist. A target in the list whose functions are not linked in under these names
// therefore fails at link time, not at run time.
#define KV_FUZZ_TARGET(name)                                   \
    extern "C" int kvFuzzInit_##name(int*, char***);           \
    extern "C" int kvFuzzOne_##name(const std::uint8_t*, std::size_t);
#include "fuzz_targets.inc"
#undef KV_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*init)(int*, char***);
    int (*one)(const std::uint8_t*, std::size_t);
};

// The same list expanded a second time, now into table rows; #name turns the bare word into the
// string that main compares with its first argument.
const Target kTargets[] = {
#define KV_FUZZ_TARGET(name) {#name, &kvFuzzInit_##name, &kvFuzzOne_##name},
#include "fuzz_targets.inc"
#undef KV_FUZZ_TARGET
};

// Turns one argument into the files to feed. Folders are walked with their subfolders, and entries
// that are not regular files are left out.
std::vector<std::filesystem::path> inputs(const char* argument) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (fs::is_directory(argument)) {
        for (const auto& entry : fs::recursive_directory_iterator(argument)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting whole paths makes two runs feed the
        // files alike, so a failure comes at the same place again.
        std::sort(files.begin(), files.end());
    } else {
        // Not checked here: a path that does not exist is reported by main when it cannot be
        // opened.
        files.emplace_back(argument);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets) {
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    }
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    // Runs once, before the first input, as libFuzzer does with LLVMFuzzerInitialize.
    target->init(&argc, &argv);
    std::size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& path : inputs(argv[i])) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            // An empty file is still an input: the target is called with size 0.
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            target->one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    // An empty folder must not pass for a successful run, so zero inputs is a failure.
    if (count == 0) {
        std::fprintf(stderr, "no inputs for %s\n", target->name);
        return 1;
    }
    std::printf("%s: %zu inputs ran\n", target->name, count);
    return 0;
}
