/*
 * Replaces a file's contents by writing them to a new temporary file beside the target and
 * renaming it over the target, so the target changes only at that final rename. Both builds refuse
 * directories and other non-regular targets before writing. On any later failure they delete the
 * temporary file and leave the target as it was. The returned status tells apart a refused target,
 * a temporary file that could not be made, and a later failure, each with a reason text.
 */
#include "lomarek/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "wide_path.h"
#else
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lomarek/stream_io.h"
#endif

namespace lomarek {
namespace {

// Reason for a target that exists but is neither a file nor a directory. It is also compared
// against the reason at the end to choose NotRegularFile.
constexpr const char* kNotRegular = "not a regular file";
// As the figure writers have always said it.
constexpr const char* kDirectory = "Filename refers to a directory";

ReplaceResult Result(ReplaceResult::Status status, std::string reason)
{
    return {status, std::move(reason)};
}

} // namespace

#ifdef _WIN32

ReplaceResult ReplaceFile(const std::string& path, std::string_view content)
{
    // An empty path, or one with a NUL byte, fails before anything is created.
    if (path.empty() || path.find('\0') != std::string::npos)
        return Result(ReplaceResult::Status::NoTemporaryFile, std::strerror(ENOENT));
    const std::wstring target = Widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A missing target passes: INVALID_FILE_ATTRIBUTES means there is nothing to refuse yet.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Result(ReplaceResult::Status::NotRegularFile, kDirectory);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE))
        return Result(ReplaceResult::Status::NotRegularFile, kNotRegular);
    // The process id keeps two processes writing the same target from picking the same temporary
    // name. CREATE_NEW fails rather than reuse a leftover file.
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Result(ReplaceResult::Status::NoTemporaryFile, std::strerror(ENOENT));
    bool ok = true;
    while (ok && !content.empty()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so content goes out in pieces of at most 2^30 bytes. A
        // write of 0 bytes stops the loop instead of repeating forever.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        ok = WriteFile(file, content.data(), chunk, &written, nullptr) && written > 0;
        content.remove_prefix(written);
    }
    // The handle is closed whatever happened, and a close failure also fails the replacement.
    ok = CloseHandle(file) && ok;
    // The rename runs only after a clean write. The reason says renaming failed when the write
    // succeeded; otherwise it gives the ENOSPC text.
    if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return Result(ReplaceResult::Status::Failed, ok ? "cannot be renamed" : std::strerror(ENOSPC));
    }
    return Result(ReplaceResult::Status::Replaced, "");
}

#else

ReplaceResult ReplaceFile(const std::string& path, std::string_view content)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return Result(ReplaceResult::Status::NoTemporaryFile, std::strerror(ENOENT));
    // A link is replaced in the file that it names, never by a file of its own.
    std::string target = path;
    struct stat info {};
    // stat follows links, so info describes the file a link names. A missing target leaves exists
    // false.
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode))
            return Result(ReplaceResult::Status::NotRegularFile, S_ISDIR(info.st_mode) ? kDirectory : kNotRegular);
        char resolved[PATH_MAX];
        // realpath gives the file the path finally names, so the rename below replaces that file
        // and the link stays a link.
        if (!::realpath(path.c_str(), resolved))
            return Result(ReplaceResult::Status::Failed, std::strerror(errno));
        target = resolved;
    } else if (struct stat link {}; ::lstat(path.c_str(), &link) == 0) {
        // A link to nothing: what it would make is not known to be a regular file.
        return Result(ReplaceResult::Status::NotRegularFile, kNotRegular);
    }
    const std::size_t slash = target.rfind('/');
    // The temporary file goes in the target's directory because rename cannot move a file across
    // file systems. A bare name like 'out.txt' gives '.lomarek.XXXXXX' in the current directory.
    std::string temporary = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".lomarek.XXXXXX";
    // mkstemp creates the file exclusively and rewrites the six X's in temporary's buffer in
    // place.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Result(ReplaceResult::Status::NoTemporaryFile, std::strerror(errno));
    // An existing target's permission bits are copied. Owner and group are copied only when
    // running as root, and a failed fchown is ignored.
    if (exists) {
        ::fchmod(fd, info.st_mode & 07777);
        if (::geteuid() == 0)
            static_cast<void>(::fchown(fd, info.st_uid, info.st_gid));
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. 0666
        // without the masked bits is what a newly created file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    DescriptorOutput output(fd);
    const bool written = output.Write(content);
    std::string reason = written ? std::string() : output.ErrorText();
    // A close error is reported only when the write succeeded, so the first failure's reason is
    // kept.
    if (::close(fd) != 0 && written)
        reason = std::strerror(errno);
    if (reason.empty()) {
        // The target is looked at again: what appeared meanwhile is left alone.
        if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            reason = S_ISDIR(info.st_mode) ? kDirectory : kNotRegular;
        else if (::rename(temporary.c_str(), target.c_str()) != 0)
            reason = std::strerror(errno);
    }
    if (!reason.empty()) {
        ::unlink(temporary.c_str());
        // A refusal found by the second check is told apart from other failures by its reason
        // text.
        const bool refused = reason == kNotRegular || reason == kDirectory;
        return Result(refused ? ReplaceResult::Status::NotRegularFile : ReplaceResult::Status::Failed, reason);
    }
    return Result(ReplaceResult::Status::Replaced, "");
}

#endif

} // namespace lomarek
