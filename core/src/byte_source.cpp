#include "lomarek/byte_source.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "lomarek/stream_io.h"
#ifdef _WIN32
#include "wide_path.h"
#endif

namespace lomarek {

std::ptrdiff_t MemorySource::Read(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, m_rest.size());
    std::memcpy(buffer, m_rest.data(), count);
    m_rest.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
}

OpenedFile OpenRegularFile(const std::string& path)
{
    OpenedFile opened;
    if (path.empty() || path.find('\0') != std::string::npos)
        return opened;
#ifdef _WIN32
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return opened;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        opened.status = OpenStatus::NotRegularFile;
        return opened;
    }
    int fd = -1;
    if (_wsopen_s(&fd, wide.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0) != 0)
        return opened;
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        opened.status = OpenStatus::NotRegularFile;
        return opened;
    }
#else
    // Devices are not even opened: opening some of them has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        opened.status = OpenStatus::NotRegularFile;
        return opened;
    }
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting; the
    // descriptor is checked again, as the path may have changed meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return opened;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        opened.status = OpenStatus::NotRegularFile;
        return opened;
    }
#endif
    opened.status = OpenStatus::Opened;
    // The descriptor stays non-blocking: a file that would make the reader
    // wait (some files under /proc do) is a read error, never a hang.
    opened.source = std::make_unique<DescriptorInput>(fd, true, DescriptorInput::WhenEmpty::Fail);
    return opened;
}

} // namespace lomarek
