// A fresh app home for a benchmark program's run, made on first use and
// removed when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/Paths.h"

namespace kv::bench {

struct BenchHome {
    std::string path;
    explicit BenchHome(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kv-bench-" + name + "-XXXXXX")).string();
        path = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        kv::AppHome::setPath(path);
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// One home per program; `name` only names its folder.
inline BenchHome& home(const std::string& name) {
    static BenchHome h(name);
    return h;
}

}  // namespace kv::bench
