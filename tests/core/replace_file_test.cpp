/*
 * Tests ReplaceFile, which writes new content to a path and returns a ReplaceResult holding a
 * status and a reason text. Each case uses a fresh temporary folder. The checks are that the
 * content landed where expected (through a symbolic link, onto its target), that permission bits
 * survive, and that the folder's listing shows only the intended files. Refusals are covered for a
 * FIFO, a link to a FIFO, a directory, a dangling link and a missing parent folder, and each must
 * leave the listing unchanged.
 */
#include "lomarek/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lomarek {
namespace {

namespace fs = std::filesystem;
using Status = ReplaceResult::Status;

// Lists the entry names directly inside the folder. Sorting makes the comparison independent of
// the order in which directories iterate, and an extra entry such as a leftover temporary file
// shows up as a mismatch.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, WritesRegularFilesAndFollowsLinks)
{
    struct Case {
        const char* name;
        std::function<void(testing::TempDir&)> prepare;
        std::string path;     // what is replaced
        std::string written;  // where the content lands
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"new_file", [](testing::TempDir&) {}, "out.txt", "out.txt", {"out.txt"}},
        {"existing_file", [](testing::TempDir& dir) { dir.Write("out.txt", "old content that is longer"); },
         "out.txt", "out.txt", {"out.txt"}},
        {"link_to_a_file",
         [](testing::TempDir& dir) {
             dir.Write("real.txt", "old");
             // The listing must still hold both out.txt and real.txt, with the content in
             // real.txt. That shows the link itself was kept and was not turned into a regular
             // file.
             fs::create_symlink(dir.path() / "real.txt", dir.path() / "out.txt");
         },
         "out.txt", "real.txt", {"out.txt", "real.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        c.prepare(dir);
        const ReplaceResult result = ReplaceFile((dir.path() / c.path).string(), "new\n");
        // The reason text is printed only when the status check fails, to help diagnose the
        // failure.
        EXPECT_EQ(result.status, Status::Replaced) << result.reason;
        EXPECT_EQ(testing::ReadFile((dir.path() / c.written).string()), "new\n");
        EXPECT_EQ(Names(dir.path()), c.files);
    }
}

TEST(ReplaceFile, KeepsTheReplacedFilesPermissions)
{
    testing::TempDir dir;
    const std::string path = dir.Write("out.txt", "old");
    // The mode is set explicitly so the check below compares against a known value rather than
    // whatever a new file would get.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(path, "new").ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A FIFO is never opened nor replaced, directly or through a link; a device
// is refused by the same test (none is used here: a failing run would
// replace it).
TEST(ReplaceFile, RefusesWhatIsNoRegularFile)
{
    struct Case {
        const char* name;
        std::function<std::string(testing::TempDir&)> prepare; // returns the path to replace
        Status status;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"fifo",
         [](testing::TempDir& dir) {
             const std::string fifo = (dir.path() / "fifo").string();
             ::mkfifo(fifo.c_str(), 0600);
             return fifo;
         },
         Status::NotRegularFile, "not a regular file"},
        {"link_to_a_fifo",
         [](testing::TempDir& dir) {
             ::mkfifo((dir.path() / "fifo").c_str(), 0600);
             fs::create_symlink(dir.path() / "fifo", dir.path() / "out.png");
             return (dir.path() / "out.png").string();
         },
         Status::NotRegularFile, "not a regular file"},
        {"directory",
         [](testing::TempDir& dir) {
             fs::create_directory(dir.path() / "out.png");
             return (dir.path() / "out.png").string();
         },
         Status::NotRegularFile, "Filename refers to a directory"},
        {"link_to_nothing",
         [](testing::TempDir& dir) {
             fs::create_symlink(dir.path() / "none", dir.path() / "out.png");
             return (dir.path() / "out.png").string();
         },
         Status::NotRegularFile, "not a regular file"},
        {"missing_folder", [](testing::TempDir& dir) { return (dir.path() / "none" / "out.png").string(); },
         Status::NoTemporaryFile, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = c.prepare(dir);
        const std::vector<std::string> before = Names(dir.path());
        const ReplaceResult result = ReplaceFile(path, "new\n");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        // An unchanged listing shows that nothing was created, replaced or left behind.
        EXPECT_EQ(Names(dir.path()), before);
    }
}

} // namespace
} // namespace lomarek
