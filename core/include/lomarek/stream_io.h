#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lomarek/byte_source.h"

namespace lomarek {

// Tells two descriptors of one regular file apart from any others.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The converter's input: any file, pipe, FIFO or device. Read returns -1 on a
// failure, after which ErrorText says why.
class InputStream : public ByteSource {
public:
    virtual std::string ErrorText() const = 0;
    // Set for a regular file, so that an input that is also the output can be refused.
    virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

// The converter's output. A write either takes every byte or fails; after a
// failure ErrorText says why and nothing more may be written.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
    virtual std::string ErrorText() const = 0;
    virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

struct OpenedInput {
    std::unique_ptr<InputStream> stream; // empty when the open failed
    std::string error;                   // why it failed
};

using InputOpener = std::function<OpenedInput(const std::string& path)>;

// A descriptor read with single system calls, so that a pipe's lines are
// answered as they arrive. Interrupted reads are repeated. A descriptor left
// non-blocking is waited on rather than taken for ended, unless the stream
// is made to fail instead (for files opened non-blocking on purpose, which
// must never hang the reader).
class DescriptorInput final : public InputStream {
public:
    enum class WhenEmpty { Wait, Fail };
    // owned: the descriptor is closed with the stream.
    DescriptorInput(int fd, bool owned, WhenEmpty whenEmpty = WhenEmpty::Wait)
        : m_fd(fd), m_owned(owned), m_whenEmpty(whenEmpty)
    {
    }
    ~DescriptorInput() override;
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;

    std::ptrdiff_t Read(char* buffer, std::size_t size) override;
    std::string ErrorText() const override;
    std::optional<FileIdentity> Identity() const override;

private:
    int m_fd;
    bool m_owned;
    WhenEmpty m_whenEmpty;
    int m_error = 0;
};

// A descriptor written in full, waiting where it is non-blocking.
class DescriptorOutput final : public OutputSink {
public:
    // owned: the descriptor is closed with the sink.
    explicit DescriptorOutput(int fd, bool owned = false) : m_fd(fd), m_owned(owned) {}
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    bool Write(std::string_view bytes) override;
    std::string ErrorText() const override;
    std::optional<FileIdentity> Identity() const override;

private:
    int m_fd;
    bool m_owned;
    int m_error = 0;
};

// Opens a path for reading whatever it names; what it cannot be read as shows
// at the first read ("Is a directory").
OpenedInput OpenInputFile(const std::string& path);

struct OpenedOutput {
    std::unique_ptr<OutputSink> sink; // empty when the open failed
    std::string error;                // why it failed
};

// Creates or empties the file at path for writing.
OpenedOutput CreateOutputFile(const std::string& path);

} // namespace lomarek
