/*
 * Carries out file operations with system calls and std::filesystem, turning each failure into an
 * Error value rather than an exception. System failures go through the fileError and errnoError
 * helpers, which pick the code and attach the path. Both atomic write overloads end in one helper
 * that works on a temporary file and renames it into place. The methods share no state except the
 * counter behind temporary names, so each call looks at the disk afresh.
 */
#include "foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/Text.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

// The path goes both into the readable message and under NSFilePath, so callers can get it without
// parsing text.
Error fileError(long code, const std::string& path, const std::string& what) {
    return Error(kFoundationErrorDomain, code, what + ": " + path, Value::dictionary({{"NSFilePath", path}}));
}

// Maps a system error to the platform's codes: a missing item, an item in the
// way, no permission, else the generic read or write failure.
Error fileError(const std::error_code& ec, const std::string& path, bool writing) {
    long code = writing ? kFileWriteUnknownError : kFileReadUnknownError;
    // Comparing with std::errc goes through the portable error condition, so codes from
    // std::filesystem and codes wrapped by errnoError both match here.
    if (ec == std::errc::no_such_file_or_directory)
        code = kFileNoSuchFileError;
    else if (ec == std::errc::file_exists)
        code = kFileWriteFileExistsError;
    else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        code = writing ? kFileWriteNoPermissionError : kFileReadUnknownError;
    return fileError(code, path, ec.message());
}

// Takes errno as an argument because later calls such as close may overwrite it; callers save the
// value first.
Error errnoError(int err, const std::string& path, bool writing) {
    return fileError(std::error_code(err, std::generic_category()), path, writing);
}

// Looks at the link itself, unlike FileManager::exists. A symbolic link whose target is gone still
// counts as an item, so it can be removed and it blocks a copy or move onto its name.
bool itemExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Loops because write may accept only part of the data: if 4 of 10 bytes go out, the pointer moves
// on by 4 and 6 remain. A call interrupted by a signal is repeated. On false, errno still tells
// the reason.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name beside the target that no other writer (thread or process) picks:
// O_EXCL refuses a name in use, and the counter moves on.
std::string temporarySibling(const fs::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" + std::to_string((ticks + attempt) % 1000000);
    // Staying in the target's folder keeps both names on one file system, which rename needs in
    // order to replace the target in one step.
    return (target.parent_path() / name).string();
}

Status writeBytesAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                            unsigned mode) {
    if (path.empty()) return fileError(kFileNoSuchFileError, path, "No file name");
    fs::path target(path);
    // A path ending in a slash, such as "docs/", has an empty last component and so names no file.
    if (target.filename().empty()) return fileError(kFileWriteUnknownError, path, "Not a file name");
    std::error_code ec;
    // Checked before the temporary file is made, since renaming a file over a folder cannot
    // succeed.
    if (fs::is_directory(target, ec)) return fileError(kFileWriteUnknownError, path, "Is a directory");

    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporarySibling(target, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        // Only a name already in use is worth another try; other errors, such as a missing folder,
        // would come back for every name.
        if (fd < 0 && errno != EEXIST) return errnoError(errno, path, true);
    }
    if (fd < 0) return errnoError(EEXIST, path, true);

    // The data must reach the disk before the rename. Otherwise a crash could leave the final name
    // pointing at a file whose contents were not yet stored.
    bool written = writeAll(fd, data, size) && ::fsync(fd) == 0;
    int err = errno;
    // Close can report a write failure late, so its result counts too, but it does not replace an
    // earlier error already held in err.
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    // The rename is tried only after a complete write; on either failure the temporary file is
    // deleted and the old target stays untouched. On success the target is a new file, so its
    // permissions come from mode, and a symbolic link at path is itself replaced.
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (written) err = errno;
        ::unlink(temp.c_str());
        return errnoError(err, path, true);
    }
    // The rename itself is only durable once the folder is flushed.
    std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
    // Failing to open or flush the folder is not reported, because the new file is already in
    // place by then.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace

bool FileManager::exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool FileManager::isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

Status FileManager::createDirectory(const std::string& path, bool withIntermediates) {
    if (path.empty()) return fileError(kFileNoSuchFileError, path, "No folder name");
    std::error_code ec;
    if (withIntermediates) {
        // This also catches a symbolic link with no target, which occupies the name without being
        // a folder.
        if (itemExists(path) && !fs::is_directory(path, ec)) {
            return fileError(kFileWriteFileExistsError, path, "A file is in the way");
        }
        fs::create_directories(path, ec);
        if (ec) return fileError(ec, path, true);
        // Success is judged by the outcome: a folder must be there now, whether this call made it
        // or it existed before.
        if (!fs::is_directory(path, ec)) return fileError(kFileWriteFileExistsError, path, "Not a folder");
        return {};
    }
    if (itemExists(path)) return fileError(kFileWriteFileExistsError, path, "File exists");
    // If another process creates the item after the check above, mkdir fails with EEXIST, which
    // maps to the same file-exists code.
    if (::mkdir(path.c_str(), 0777) != 0) return errnoError(errno, path, true);
    return {};
}

Status FileManager::copyItem(const std::string& from, const std::string& to) {
    if (!itemExists(from)) return fileError(kFileNoSuchFileError, from, "No such file");
    if (itemExists(to)) return fileError(kFileWriteFileExistsError, to, "File exists");
    std::error_code ec;
    // Links inside a folder are copied as links, not as the files they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return fileError(ec, to, true);
    return {};
}

Status FileManager::moveItem(const std::string& from, const std::string& to) {
    if (!itemExists(from)) return fileError(kFileNoSuchFileError, from, "No such file");
    // On POSIX systems rename silently replaces an existing file, so this check is what upholds
    // the rule that the destination must not exist.
    if (itemExists(to)) return fileError(kFileWriteFileExistsError, to, "File exists");
    std::error_code ec;
    fs::rename(from, to, ec);
    // Rename cannot cross file systems, so the item is copied instead. The source is removed only
    // after the copy succeeds, so a failed copy leaves the original in place.
    if (ec == std::errc::cross_device_link) {
        if (Status copied = copyItem(from, to); !copied) return copied;
        return removeItem(from);
    }
    if (ec) return fileError(ec, to, true);
    return {};
}

Status FileManager::removeItem(const std::string& path) {
    // The check is needed because remove_all treats a missing item as success and merely reports
    // zero removals. For a symbolic link, the link goes and its target stays.
    if (path.empty() || !itemExists(path)) return fileError(kFileNoSuchFileError, path, "No such file");
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return fileError(ec, path, true);
    return {};
}

Status FileManager::writeAtomically(const std::string& path, const Bytes& data, unsigned mode) {
    return writeBytesAtomically(path, data.data(), data.size(), mode);
}

Status FileManager::writeAtomically(const std::string& path, std::string_view text, unsigned mode) {
    return writeBytesAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), mode);
}

Result<Bytes> FileManager::readBytes(const std::string& path) {
    if (path.empty()) return fileError(kFileNoSuchFileError, path, "No file name");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errnoError(errno, path, false);
    struct stat st {};
    // Opening a folder for reading succeeds on POSIX systems, so folders are turned away here,
    // with EISDIR as the reason.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return errnoError(err, path, false);
    }
    Bytes out;
    // The size is only a hint to save reallocations. The loop reads until end of file, so a file
    // that grows or reports size 0 is still read to its end.
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return errnoError(err, path, false);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

Result<std::string> FileManager::readText(const std::string& path) {
    Result<Bytes> bytes = readBytes(path);
    if (!bytes) return bytes.error();
    std::string text(bytes->begin(), bytes->end());
    // Checked over the whole text, so a caller gets either valid UTF-8 or an error, not a partly
    // decoded string.
    if (!isValidUtf8(text))
        return fileError(kFileReadInapplicableStringEncodingError, path, "Not UTF-8 text");
    return text;
}

Result<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return fileError(ec, path, false);
    std::vector<std::string> names;
    // Incremented by hand: the range-for form throws on a read error.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator and stops the loop, so the error
    // must be checked here or a partial list would pass as complete.
    if (ec) return fileError(ec, path, false);
    // The system returns entries in no fixed order. Sorting compares bytes, so "B" comes before
    // "a" and "10" before "9".
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::uint64_t> FileManager::fileSize(const std::string& path) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path, ec);
    // On failure file_size returns the largest possible number, so the error must be checked
    // before the size is used.
    if (ec) return fileError(ec, path, false);
    return static_cast<std::uint64_t>(size);
}

}  // namespace kv
