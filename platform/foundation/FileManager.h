// File operations of the app home: tests, directories, copy/move/remove, reads
// of bytes or UTF-8 text, and atomic writes that never leave a half-written file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

// Error codes (domain kFoundationErrorDomain), numbered as the platform numbers
// them. userInfo carries the path under "NSFilePath".
inline constexpr long kFileNoSuchFileError = 4;
inline constexpr long kFileReadUnknownError = 256;
inline constexpr long kFileReadInapplicableStringEncodingError = 261;
inline constexpr long kFileWriteUnknownError = 512;
inline constexpr long kFileWriteNoPermissionError = 513;
inline constexpr long kFileWriteFileExistsError = 516;

class FileManager {
  public:
    // Symbolic links are followed.
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);

    // With intermediates, missing parents are made too and an existing folder is
    // fine. Without, the parent must exist and the folder must not (as on the platform).
    static Status createDirectory(const std::string& path, bool withIntermediates);

    // The destination must not exist. Folders are copied with their contents.
    static Status copyItem(const std::string& from, const std::string& to);
    static Status moveItem(const std::string& from, const std::string& to);
    // Removes a file or a folder with everything in it; a missing item is an error.
    static Status removeItem(const std::string& path);

    // Writes to a new file beside the target (created with O_EXCL and `mode`,
    // less the umask), flushes it to disk and renames it over the target, so a
    // crash at any point leaves either the old or the new file, never a mix.
    // The folder must exist.
    static Status writeAtomically(const std::string& path, const Bytes& data, unsigned mode = 0666);
    static Status writeAtomically(const std::string& path, std::string_view text, unsigned mode = 0666);

    static Result<Bytes> readBytes(const std::string& path);
    // Fails with kFileReadInapplicableStringEncodingError for invalid UTF-8.
    static Result<std::string> readText(const std::string& path);

    // Names of the entries of a folder (not "." or ".."), sorted by name.
    static Result<std::vector<std::string>> contentsOfDirectory(const std::string& path);
    static Result<std::uint64_t> fileSize(const std::string& path);
};

}  // namespace kv
