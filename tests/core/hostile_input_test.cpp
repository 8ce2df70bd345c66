// Files and texts that no user means to give, each with a clear outcome.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <functional>
#include <fstream>
#include <algorithm>
#include <string>

#include "lomarek/byte_source.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/value_list.h"
#include "temp_dir.h"

namespace {
// The largest block asked for since the last reset; it is atomic because allocations may come from
// several threads.
std::atomic<std::size_t> largestAllocation{0};
}

// Every allocation of this test program passes here, so that a test can see
// the largest block a reading asked for. The compiler cannot tell that these
// deletes belong to this new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads seen, so the loop only ends once the stored maximum
    // is at least size.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    // malloc(0) may return null, so zero-byte requests take one byte instead.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The library's temporary buffers ask without throwing; they are freed here too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Forwards to the counting new and turns bad_alloc into nullptr, as the nothrow form requires.
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
// Every new here allocates with malloc, so every delete form frees with free.
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace lomarek {
namespace {

// A head, then a run of one character that never ends in memory, then a tail.
class EndlessRun final : public ByteSource {
public:
    // head and tail are held as strings, but the run is only a count that Read turns into bytes on
    // demand.
    EndlessRun(std::string head, char fill, std::size_t length, std::string tail)
        : m_head(std::move(head)), m_fill(fill), m_left(length), m_tail(std::move(tail))
    {
    }
    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        // The head is served first, over several calls if the buffer is smaller.
        if (!m_head.empty())
            return Take(m_head, buffer, size);
        if (m_left != 0) {
            const std::size_t count = std::min(size, m_left);
            std::memset(buffer, m_fill, count);
            m_left -= count;
            return static_cast<std::ptrdiff_t>(count);
        }
        // Once the tail is used up, Take returns 0, which marks the end.
        return Take(m_tail, buffer, size);
    }

private:
    static std::ptrdiff_t Take(std::string& text, char* buffer, std::size_t size)
    {
        const std::size_t count = std::min(size, text.size());
        std::memcpy(buffer, text.data(), count);
        // Removing what was sent lets the next call continue where this one stopped.
        text.erase(0, count);
        return static_cast<std::ptrdiff_t>(count);
    }

    std::string m_head;
    char m_fill;
    std::size_t m_left;
    std::string m_tail;
};

// The run is 64 times the memory bound, so a reader that held a whole line would break the limit.
constexpr std::size_t kLongRun = std::size_t{64} << 20;
constexpr std::size_t kBoundedMemory = std::size_t{1} << 20;

// Reads a real file, and after the first block lets the test change it.
class ChangingFile final : public ByteSource {
public:
    ChangingFile(const std::string& path, std::function<void()> change)
        : m_file(OpenRegularFile(path)), m_change(std::move(change))
    {
    }
    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        const std::ptrdiff_t count = m_file.source->Read(buffer, size);
        // Clearing m_change makes the change happen once, right after the first block.
        if (m_change) {
            m_change();
            m_change = nullptr;
        }
        return count;
    }

private:
    OpenedFile m_file;
    std::function<void()> m_change;
};

std::string Rows(int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::to_string(k) + " " + std::to_string(10 * k) + "\n";
    return text;
}

TEST(HostileSettingFiles, FileChangedWhileItIsRead)
{
    testing::TempDir dir;
    const std::string rows = Rows(20000); // more than one block
    const std::string path = dir.Write("table.txt", rows);

    DepthAgeTable grown;
    // The row appended after the first block is read as well, giving 20001 rows.
    ChangingFile growing(path, [&] { std::ofstream(path, std::ios::app) << "99999 1\n"; });
    EXPECT_EQ(ReadSettingFile(growing, grown).status, LoadStatus::Loaded);
    EXPECT_EQ(grown.m_nPoints, 20001u);

    DepthAgeTable shrunk;
    // After cutting the file to 10 bytes, reading stops early with fewer rows, but depths and ages
    // stay the same length.
    ChangingFile truncated(path, [&] { std::filesystem::resize_file(path, 10); });
    EXPECT_EQ(ReadSettingFile(truncated, shrunk).status, LoadStatus::Loaded);
    EXPECT_GT(shrunk.m_nPoints, 2u);
    EXPECT_LT(shrunk.m_nPoints, 20000u);
    EXPECT_EQ(shrunk.m_depths.size(), shrunk.m_ages.size());
}

TEST(HostileSettingFiles, HugeFilesAndLines)
{
    testing::TempDir dir;
    const std::string big = (dir.path() / "big.txt").string();
    {
        // Each of the 210000 rows follows a 1000-character comment, so the file exceeds 200 MiB.
        std::ofstream out(big, std::ios::binary);
        const std::string comment = "// " + std::string(1000, 'x') + "\n";
        for (int k = 0; k < 210000; ++k)
            out << comment << k << ' ' << 2 * k << '\n';
    }
    ASSERT_GT(std::filesystem::file_size(big), 200u << 20);
    DepthAgeTable table;
    ASSERT_TRUE(LoadSettingFile(big, table).ok());
    EXPECT_EQ(table.m_nPoints, 210000u);
    // The last row's age is 2 * 209999.
    EXPECT_EQ(table.m_ages.back(), 419998.0);

    // A 50 MiB run of digits overflows to HUGE_VAL, and the next line is still read.
    const std::string line = dir.Write("line.txt", "1 " + std::string(50u << 20, '2') + "\n3 4\n");
    ASSERT_TRUE(LoadSettingFile(line, table).ok());
    EXPECT_EQ(table.m_ages[0], HUGE_VAL);
    EXPECT_EQ(table.m_ages[1], 4.0);

    // 50 MiB with no separator is refused with its own status.
    const std::string noSeparator = dir.Write("word.txt", std::string(50u << 20, 'w'));
    EXPECT_EQ(LoadSettingFile(noSeparator, table).status, LoadStatus::NoSeparator);
}

TEST(HostileSettingFiles, EndlessLinesKeepMemoryBounded)
{
    struct RunCase {
        const char* name;
        std::string head;
        char fill;
        std::string tail;
        LoadStatus status;
        double depth;
        double age;
    };
    const RunCase cases[] = {
        {"long_depth", "", '7', " 3\n1 1\n", LoadStatus::Loaded, HUGE_VAL, 3},
        {"long_age_fraction", "1 0.", '5', "\n1 1\n", LoadStatus::Loaded, 1, 0.5555555555555556},
        {"long_comment", "//", 'x', "\n1 2\n3 4\n", LoadStatus::Loaded, 1, 2},
        {"long_blanks", "", ' ', "1\n2 2\n", LoadStatus::Loaded, 0, 1},
        {"long_word", "", 'w', "\n", LoadStatus::NoSeparator, 0, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        DepthAgeTable table;
        EndlessRun source(c.head, c.fill, kLongRun, c.tail);
        // The counter is reset before each case, so each case's largest block is measured alone.
        largestAllocation = 0;
        EXPECT_EQ(ReadSettingFile(source, table).status, c.status);
        EXPECT_LT(largestAllocation.load(), kBoundedMemory);
        if (c.status == LoadStatus::Loaded) {
            EXPECT_EQ(table.m_depths[0], c.depth);
            EXPECT_EQ(table.m_ages[0], c.age);
        }
    }
}

TEST(HostileValueLists, EndlessEntryKeepsMemoryBounded)
{
    const std::vector<double> X = {0, 10};
    const std::vector<double> Y = {0, 100};
    ValueListConverter converter(Interpolation::Linear, X.data(), Y.data(), 2, LineEnd::Lf);
    EndlessRun source("  1.", '2', kLongRun, "x\n5\n");
    std::string block(1 << 16, '\0');
    std::string output;
    largestAllocation = 0;
    // The source is fed in 64 KiB blocks, as a stream would bring it.
    for (std::ptrdiff_t count; (count = source.Read(block.data(), block.size())) > 0;)
        converter.Feed(std::string_view(block.data(), static_cast<std::size_t>(count)), output);
    converter.Finish(output);
    EXPECT_LT(largestAllocation.load(), kBoundedMemory);
    // With X from 0 to 10 mapped to Y from 0 to 100, 5 gives 50.
    EXPECT_EQ(output, "12.222222\n50.000000\n");
}

// A device is refused before it is opened: opening some devices does
// something (rewinds a tape, arms a watchdog). This one has no driver, so
// an open would fail rather than find a device.
TEST(HostileSettingFiles, DevicesAreNotOpened)
{
    testing::TempDir dir;
    const std::string device = (dir.path() / "device").string();
    // If the node cannot be made here, the test is skipped rather than failed.
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(250, 77)) != 0)
        GTEST_SKIP() << "device nodes cannot be made here";
    DepthAgeTable table;
    EXPECT_EQ(LoadSettingFile(device, table).status, LoadStatus::NotRegularFile);
    EXPECT_EQ(OpenRegularFile(device).source, nullptr);
}

TEST(HostileValueLists, SeparatorsOnlyAndExtremeNumbers)
{
    const std::vector<double> X = {-1e308, 0, 1e308};
    const std::vector<double> Y = {0, 1, 2};
    DepthAgeTable table;
    // Only the point count is set in the table; the tie points come from X and Y.
    table.m_nPoints = 3;
    std::string output;
    ConvertByLinear(table, X, Y, "\t \t\r\n   \r\n\r\r\n\n", output);
    EXPECT_EQ(output, "1.000000\r\n1.000000\r\n");
    output.clear();
    ConvertBySpline(table, X, Y, "1e308\n-1e308\n1e-320\n1e400\n-1e400\n", output);
    // The largest and smallest finite numbers reach the end values, a subnormal input gives the
    // middle value, and inputs that overflow a double give error lines.
    EXPECT_EQ(output, "2.000000\r\n0.000000\r\n1.000000\r\nerror\r\nerror\r\n");
}

} // namespace
} // namespace lomarek
