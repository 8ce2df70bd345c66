/*
 * Wraps file descriptors as byte input and output streams on Windows and POSIX, and opens files by
 * path into them. OpenInputFile and CreateOutputFile return a result holding either an owning
 * stream or strerror text for the failure. A stream closes its descriptor on destruction only when
 * it owns it. On POSIX, reads and writes retry when a signal interrupts them; on EAGAIN, output
 * always waits with poll, and input waits only when set to. Each failure stores errno so ErrorText
 * can describe it later, and Identity gives a device and inode pair only for regular files on
 * POSIX.
 */
#include "lomarek/stream_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "wide_path.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lomarek {
namespace {

// Turns an errno value into the C library's message text for it.
std::string Reason(int error)
{
    return std::strerror(error);
}

#ifndef _WIN32

// Waits until a non-blocking descriptor is ready; false with errno on a failure.
bool WaitFor(int fd, short events)
{
    // A timeout of -1 makes poll wait until fd has the wanted events; a signal restarts the wait.
    // A ready result with an error or hang-up in revents also counts as ready, and the retried
    // read or write then meets that condition itself.
    pollfd wanted{fd, events, 0};
    for (;;) {
        if (::poll(&wanted, 1, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

std::optional<FileIdentity> RegularFileIdentity(int fd)
{
    // Device and inode together name one file on one system; pipes, terminals and a failing fstat
    // give no identity.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

#endif

} // namespace

#ifdef _WIN32

DescriptorInput::~DescriptorInput()
{
    if (m_owned)
        _close(m_fd);
}

std::ptrdiff_t DescriptorInput::Read(char* buffer, std::size_t size)
{
    // _read takes an unsigned int count, so one call asks for at most 2^30 bytes; a shorter count,
    // or 0 at end of input, is returned as is.
    const int count = _read(m_fd, buffer, static_cast<unsigned int>(std::min<std::size_t>(size, 1u << 30)));
    // errno is kept so ErrorText can still describe this failure after later calls change errno.
    if (count < 0)
        m_error = errno;
    return count;
}

// Windows streams give no identity.
std::optional<FileIdentity> DescriptorInput::Identity() const
{
    return std::nullopt;
}

bool DescriptorOutput::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Each call writes at most 2^30 bytes; a partial write drops what went out, and the loop
        // writes the rest.
        const int count = _write(m_fd, bytes.data(), static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 30)));
        if (count < 0) {
            m_error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::optional<FileIdentity> DescriptorOutput::Identity() const
{
    return std::nullopt;
}

OpenedInput OpenInputFile(const std::string& path)
{
    OpenedInput opened;
    int fd = -1;
    // Binary mode passes bytes unchanged, with no CRLF translation. _SH_DENYNO sets no sharing
    // restriction, and the UTF-8 path is widened for the wide-character call.
    if (_wsopen_s(&fd, Widen(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) {
        opened.error = Reason(errno);
        return opened;
    }
    opened.stream = std::make_unique<DescriptorInput>(fd, true);
    return opened;
}

OpenedOutput CreateOutputFile(const std::string& path)
{
    OpenedOutput opened;
    int fd = -1;
    // An existing file is truncated; a new one is created readable and writable.
    if (_sopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0) {
        opened.error = Reason(errno);
        return opened;
    }
    opened.sink = std::make_unique<DescriptorOutput>(fd, true);
    return opened;
}

DescriptorOutput::~DescriptorOutput()
{
    if (m_owned)
        _close(m_fd);
}

#else

DescriptorInput::~DescriptorInput()
{
    if (m_owned)
        ::close(m_fd);
}

std::ptrdiff_t DescriptorInput::Read(char* buffer, std::size_t size)
{
    for (;;) {
        // A count of 0 means end of input and is returned like any other count.
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count >= 0)
            return count;
        if (errno == EINTR)
            continue;
        // With no data on a non-blocking descriptor, the read waits only when this stream was set
        // to WhenEmpty::Wait. Otherwise EAGAIN becomes the stored error and -1 is returned.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && m_whenEmpty == WhenEmpty::Wait && WaitFor(m_fd, POLLIN))
            continue;
        m_error = errno;
        return -1;
    }
}

std::optional<FileIdentity> DescriptorInput::Identity() const
{
    return RegularFileIdentity(m_fd);
}

bool DescriptorOutput::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Pipes and sockets may take only part of the bytes; the view drops the written prefix and
        // the loop writes the rest.
        const ssize_t count = ::write(m_fd, bytes.data(), bytes.size());
        if (count >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            continue;
        }
        if (errno == EINTR)
            continue;
        // Unlike input, output always waits on a full non-blocking descriptor rather than failing.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(m_fd, POLLOUT))
            continue;
        m_error = errno;
        return false;
    }
    return true;
}

std::optional<FileIdentity> DescriptorOutput::Identity() const
{
    return RegularFileIdentity(m_fd);
}

OpenedInput OpenInputFile(const std::string& path)
{
    OpenedInput opened;
    // open takes a C string, which an embedded NUL would cut short; such a path is reported as not
    // found.
    if (path.find('\0') != std::string::npos) {
        opened.error = Reason(ENOENT);
        return opened;
    }
    int fd;
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of child processes. open is repeated while a signal interrupts it.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = Reason(errno);
        return opened;
    }
    opened.stream = std::make_unique<DescriptorInput>(fd, true);
    return opened;
}

OpenedOutput CreateOutputFile(const std::string& path)
{
    OpenedOutput opened;
    if (path.find('\0') != std::string::npos) {
        opened.error = Reason(ENOENT);
        return opened;
    }
    int fd;
    // Mode 0666 for a new file is narrowed by the process umask.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = Reason(errno);
        return opened;
    }
    opened.sink = std::make_unique<DescriptorOutput>(fd, true);
    return opened;
}

DescriptorOutput::~DescriptorOutput()
{
    if (m_owned)
        ::close(m_fd);
}

#endif

std::string DescriptorInput::ErrorText() const
{
    return Reason(m_error);
}

std::string DescriptorOutput::ErrorText() const
{
    return Reason(m_error);
}

} // namespace lomarek
