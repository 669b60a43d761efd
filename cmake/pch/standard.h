// Standard library headers nearly every source of the project includes,
// compiled once per build as a precompiled header. Only headers that never
// change belong here: a project header in this list would rebuild everything
// whenever it is touched.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
