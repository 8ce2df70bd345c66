// lomarek-convert as a process: descriptors, devices, pipes and signals as a
// POSIX shell hands them over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "poll_handshake.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

TEST(ConvertProgram, RunsAsARealProcess)
{
    const std::string command = std::string(LOMAREK_CONVERT_PATH) + " --table " LOMAREK_EXAMPLES_DIR
                                "/lk07-depth-age.txt --method linear < " LOMAREK_EXAMPLES_DIR "/lk07-sample-depths.txt";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t count = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(output, "30.380952\n386.981132\n875.952381\n1290.000000\n2536.538462\n3546.181818\n6502.500000\n"
                      "9350.000000\nerror\n");
}

// The faults a real process meets: descriptors, devices and pipes as the
// shell hands them over. A guard of timeout ends a run that would not stop.
TEST(ConvertProgram, ReportsEveryFailureAsARealProcess)
{
    testing::TempDir dir;
    const std::string table = dir.Write("table.txt", "0 0\n10 100\n");
    dir.Write("self.txt", "5\n");
    const std::string status = (dir.path() / "status").string();
    const std::string err = (dir.path() / "err").string();
    struct Case {
        const char* name;
        std::string before; // shell text before the converter
        std::string args;   // its arguments and redirections
        std::string after;  // shell text after it
        std::string message;
    };
    const std::string dirPath = dir.path().string();
    const std::vector<Case> cases = {
        {"standard_input_a_directory", "", "< " + dirPath, "",
         "lomarek-convert: cannot read standard input: Is a directory"},
        {"standard_input_closed", "", "<&-", "", "lomarek-convert: cannot read standard input: Bad file descriptor"},
        {"input_a_directory", "", dirPath, "", "lomarek-convert: cannot read input " + dirPath + ": Is a directory"},
        {"input_unreadable", "", "/proc/self/mem", "",
         "lomarek-convert: cannot read input /proc/self/mem: Input/output error"},
        {"endless_input_into_a_full_disk", "yes 5 | ", "> /dev/full", "",
         "lomarek-convert: cannot write the output: No space left on device"},
        {"endless_input_into_a_closed_pipe", "trap '' PIPE; yes 5 2>/dev/null | ", "", " | head -c1 >/dev/null",
         "lomarek-convert: cannot write the output: Broken pipe"},
        {"endless_input_into_a_closed_pipe_with_the_default_signal", "yes 5 2>/dev/null | ", "",
         " | head -c1 >/dev/null", "lomarek-convert: cannot write the output: Broken pipe"},
        {"input_appended_to_itself", "", "self.txt >> self.txt", "",
         "lomarek-convert: self.txt: input file is output file"},
        {"standard_input_appended_to_itself", "", "< self.txt >> self.txt", "",
         "lomarek-convert: standard input: input file is output file"},
        {"help_into_a_full_disk", "", "--help > /dev/full", "",
         "lomarek-convert: cannot write the output: No space left on device"},
    };
    // The shells get SIGPIPE as a terminal gives it, whatever another test set.
    const auto previousPipeAction = std::signal(SIGPIPE, SIG_DFL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "cd '" + dirPath + "' && " + c.before + "{ timeout 60 " LOMAREK_CONVERT_PATH
                                   " --table table.txt " + c.args + " 2>'" + err + "'; echo $? >'" + status + "'; }" +
                                   c.after;
        const std::string scriptFile = dir.Write("run.sh", script);
        std::system(("sh '" + scriptFile + "'").c_str());
        std::ifstream statusFile(status);
        int exitStatus = -1;
        statusFile >> exitStatus;
        std::ifstream errFile(err);
        const std::string message((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(exitStatus, 1);
        EXPECT_EQ(message, c.message + "\n");
    }
    std::signal(SIGPIPE, previousPipeAction);
}

// A parent may hand over a pipe that it left non-blocking: a moment without
// data is no end of the input.
TEST(ConvertProgram, WaitsOnANonBlockingStandardInput)
{
    testing::TempDir dir;
    const std::string table = dir.Write("table.txt", "0 0\n20 200\n");
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::fcntl(input[0], F_SETFL, ::fcntl(input[0], F_GETFL) | O_NONBLOCK), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        for (const int fd : {input[0], input[1], output[0], output[1]})
            ::close(fd);
        ::execl(LOMAREK_CONVERT_PATH, LOMAREK_CONVERT_PATH, "--table", table.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::write(input[1], "5\n", 2), 2);
    // The converter has read the first line once it answers it; the pipe is
    // then empty, and it must wait in poll before the second line comes.
    std::string received;
    char first[16];
    const ssize_t answered = ::read(output[0], first, sizeof first);
    ASSERT_GT(answered, 0);
    received.append(first, static_cast<std::size_t>(answered));
    const std::string childProc = "/proc/" + std::to_string(child);
    const auto ended = [&] {
        std::ifstream stat(childProc + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;
        return state == "Z";
    };
    EXPECT_TRUE(testing::SleepsInPoll(childProc, ended))
        << "the converter did not wait on its empty standard input";
    EXPECT_EQ(::write(input[1], "15\n", 3), 3);
    ::close(input[1]);
    char buffer[256];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(count));
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received, "50.000000\n150.000000\n");
}

} // namespace
} // namespace lomarek
