#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lomarek/stream_io.h"

namespace lomarek::testing {

// Collects the output; the write numbered failingWrite (1-based) and every
// later one fail, as on a full disk.
class CollectingSink final : public OutputSink {
public:
    explicit CollectingSink(std::size_t failingWrite = 0) : m_failingWrite(failingWrite) {}

    bool Write(std::string_view bytes) override
    {
        ++m_writes;
        if (m_failingWrite != 0 && m_writes >= m_failingWrite)
            return false;
        text.append(bytes);
        return true;
    }
    std::string ErrorText() const override { return "No space left on device"; }
    std::optional<FileIdentity> Identity() const override { return identity; }

    std::string text;
    std::optional<FileIdentity> identity;

private:
    std::size_t m_failingWrite;
    std::size_t m_writes = 0;
};

} // namespace lomarek::testing
