/*
 * Tests the descriptor streams. A DescriptorInput on an empty non-blocking pipe waits for data
 * instead of ending, and a DescriptorOutput gets a megabyte through a non-blocking pipe while a
 * thread drains it. Failures carry the system's error text, and descriptors on one regular file
 * share an identity. ReadAll gathers Read chunks until a call returns zero or less.
 */
#include "lomarek/stream_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "poll_handshake.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

std::string ReadAll(InputStream& input)
{
    std::string text;
    char buffer[7];
    // The loop ends at zero (end of input) and also at -1, so a failed read gives back only the
    // text read before it.
    for (std::ptrdiff_t count; (count = input.Read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

void MakeNonBlocking(int fd)
{
    // F_SETFL replaces every status flag, so the current ones are fetched and O_NONBLOCK is added
    // to them.
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// An empty non-blocking pipe is no end: the reader waits in poll, which the
// test sees before it writes, and then gets what comes.
TEST(DescriptorInput, WaitsOnANonBlockingPipeUntilItsWriterCloses)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    MakeNonBlocking(ends[0]);
    // These bytes are queued before the reader starts, so its first Read gets data and the next
    // one meets an empty pipe.
    ASSERT_EQ(::write(ends[1], "5\n", 2), 2);
    DescriptorInput input(ends[0], true);
    std::atomic<pid_t> readerTask = 0;
    std::atomic<bool> done = false;
    std::string text;
    std::thread reader([&] {
        // The kernel thread id names the reader's /proc task directory; zero means not yet known,
        // which the loop below waits out.
        readerTask = static_cast<pid_t>(::syscall(SYS_gettid));
        text = ReadAll(input);
        done = true;
    });
    while (readerTask == 0)
        std::this_thread::yield();
    const bool waited = testing::SleepsInPoll("/proc/self/task/" + std::to_string(readerTask), [&] { return done.load(); });
    EXPECT_TRUE(waited) << "the reader did not wait on the empty pipe";
    // Data and then the close: the reader must take the later bytes and then see end of input, or
    // join would not return.
    EXPECT_EQ(::write(ends[1], "15\n", 3), 3);
    ::close(ends[1]);
    reader.join();
    EXPECT_EQ(text, "5\n15\n");
}

TEST(DescriptorOutput, WritesEverythingIntoANonBlockingPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    MakeNonBlocking(ends[1]);
    const std::string text(1 << 20, 'x'); // far more than the pipe holds
    std::string received;
    // The pipe must be drained at the same time, or the writer would fill it and make no progress.
    std::thread reader([&] {
        DescriptorInput input(ends[0], true);
        received = ReadAll(input);
    });
    {
        DescriptorOutput output(ends[1]);
        EXPECT_TRUE(output.Write(text));
        ::close(ends[1]);
    }
    reader.join();
    EXPECT_EQ(received.size(), text.size());
}

TEST(DescriptorStreams, SayWhyTheyFailed)
{
    testing::TempDir dir;
    const OpenedInput missing = OpenInputFile((dir.path() / "none.txt").string());
    EXPECT_EQ(missing.stream, nullptr);
    EXPECT_EQ(missing.error, "No such file or directory");

    OpenedInput directory = OpenInputFile(dir.path().string());
    ASSERT_NE(directory.stream, nullptr);
    char byte;
    // Opening a directory succeeds; the failure appears only at Read, as -1 with the system's
    // error text.
    EXPECT_EQ(directory.stream->Read(&byte, 1), -1);
    EXPECT_EQ(directory.stream->ErrorText(), "Is a directory");
    EXPECT_EQ(directory.stream->Identity(), std::nullopt);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    DescriptorOutput output(full);
    EXPECT_FALSE(output.Write("1\n"));
    EXPECT_EQ(output.ErrorText(), "No space left on device");
    ::close(full);
}

TEST(DescriptorStreams, ARegularFileKnowsItsIdentity)
{
    testing::TempDir dir;
    const std::string path = dir.Write("values.txt", "1\n");
    const OpenedInput first = OpenInputFile(path);
    const OpenedInput second = OpenInputFile(path);
    const OpenedInput other = OpenInputFile(dir.Write("other.txt", "2\n"));
    ASSERT_NE(first.stream->Identity(), std::nullopt);
    EXPECT_EQ(first.stream->Identity(), second.stream->Identity());
    EXPECT_NE(first.stream->Identity(), other.stream->Identity());
    // A separate write-only descriptor on the same path gives the same identity, so the identity
    // follows the file and not the descriptor or its mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(DescriptorOutput(fd).Identity(), first.stream->Identity());
    ::close(fd);
}

} // namespace
} // namespace lomarek
