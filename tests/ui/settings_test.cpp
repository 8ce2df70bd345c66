/*
 * Drives the whole program through the ProgramTest fixture against settings files that are
 * corrupt, misplaced, replaced while it runs, edited by hand, or guarded by a stale lock. Most
 * tests set up the settings folder on disk or through Store, call Start, change the path box or
 * method list, and call Close, which is when the program saves. The checks read the file back with
 * Stored or a QSettings of their own, and most also require that no warning was recorded. The last
 * test saves from a forked child under another user id and polls for it, so a save that hangs is
 * caught instead of blocking the test.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "settings_store.h"
#include "ui_fixture.h"

namespace lomarek::testing {
namespace {

using SettingsTest = ProgramTest;

// Whatever is wrong with the stored settings, the program starts on the
// defaults without a word and ends cleanly.
TEST_F(SettingsTest, CorruptSettingsFile)
{
    // The fixture's config folder is dir, so the program's settings file is
    // dir/Tessavine/Lomarek.conf, the same file that Store and Stored open.
    const QString folder = QString::fromStdString((dir.path() / "Tessavine").string());
    QDir().mkpath(folder);
    QFile file(folder + "/Lomarek.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length of 42 carries the whole malformed content into the file, including the
    // embedded zero byte that would end a plain C string.
    file.write(QByteArray("\xff\xfe[Sett\x00ings\n=\n[[[\nInterpolationMethod\n\x01\x02", 42));
    file.close();
    Start();
    EXPECT_EQ(MethodList()->currentText(), "linear");
    EXPECT_EQ(PathBox()->text(), "");
    Close();
    EXPECT_TRUE(warnings.empty());
    // Close saves, so the default method is written over the damaged file.
    EXPECT_EQ(Stored("InterpolationMethod"), QString("linear"));
}

TEST_F(SettingsTest, SettingsFileIsADirectory)
{
    const QString path = QString::fromStdString((dir.path() / "Tessavine" / "Lomarek.conf").string());
    // A folder sits at the settings file's own path, so reading it and saving to it must both fail
    // quietly.
    ASSERT_TRUE(QDir().mkpath(path));
    Start();
    EXPECT_EQ(MethodList()->currentText(), "linear");
    // This change would be saved at exit, so Close has to refrain from replacing the folder.
    PathBox()->setText(QString::fromStdString(table));
    Close();
    // The folder survived the exit and was not swapped for a file.
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsTest, SettingsFolderCannotBeMade)
{
    // A regular file sits where a parent folder is needed, so no settings folder can be made below
    // it.
    const std::string blocker = dir.Write("not-a-folder", "x");
    const QString below = QString::fromStdString(blocker) + "/settings";
    SetConfigFolder(below);
    Start();
    EXPECT_EQ(MethodList()->currentText(), "linear");
    Close();
    // The blocking file is still a file; the program did not remove it to make room for its
    // folder.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(blocker)).isFile());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsTest, FolderReplacedByAFileWhileRunning)
{
    // Stored before Start so that the program loads these values.
    Store("InterpolationMethod", "cubic spline");
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    const QString folder = QString::fromStdString((dir.path() / "Tessavine").string());
    const QString moved = folder + ".kept";
    // Moves the live settings folder away while the program is running.
    ASSERT_TRUE(QDir().rename(folder, moved));
    // QFile::exists is also true for a folder, so this only confirms that the rename happened.
    ASSERT_TRUE(QFile(moved).exists());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder was
    blocker.close();
    // Clearing the path is a change that the exit would save.
    PathBox()->clear();
    Close();
    // The moved file still holds the values stored before Start, so the exit neither followed the
    // folder to its new name nor saved the cleared path there.
    QSettings kept(moved + "/Lomarek.conf", QSettings::IniFormat);
    EXPECT_EQ(kept.value("Settings/InterpolationMethod").toString(), "cubic spline");
    EXPECT_EQ(kept.value("Settings/DepthAgeFile").toString().toStdString(), table);
    EXPECT_TRUE(warnings.empty());
}

// A settings value edited by hand comes back as the text that was written,
// and the other lines of the file stay as they were.
TEST_F(SettingsTest, HandEditedValuesComeBackAsWritten)
{
    // One hand-written DepthAgeFile line, and the path the program must read from it.
    struct Row {
        const char* name;
        QByteArray line;
        QString path;
    };
    // In the escapes row the file holds backslash-t and a doubled backslash, which read as a tab
    // and one backslash; in the at sign row a doubled @ reads as one.
    const Row rows[] = {
        {"unquoted comma", "DepthAgeFile=/data/a, b/t.txt", "/data/a, b/t.txt"},
        {"quoted comma", "DepthAgeFile=\"/data/a, b/t.txt\"", "/data/a, b/t.txt"},
        {"blanks around", "DepthAgeFile =  /data/t.txt  ", "/data/t.txt"},
        {"escapes", "DepthAgeFile=/data/tab\\there\\\\x", "/data/tab\there\\x"},
        {"comment after", "DepthAgeFile=/data/t.txt ; old one", "/data/t.txt"},
        {"at sign", "DepthAgeFile=@@home/t.txt", "@home/t.txt"},
        {"utf-8", "DepthAgeFile=/data/\xe5\xb2\xa9.txt", QString::fromUtf8("/data/\xe5\xb2\xa9.txt")},
    };
    const QString folder = QString::fromStdString((dir.path() / "Tessavine").string());
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each row rewrites the whole file, runs the program once and checks the result before the
    // next row.
    for (const Row& row : rows) {
        QFile file(folder + "/Lomarek.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A comment line and another group come before Settings, and the exit must leave them
        // untouched.
        file.write("; kept\n[Other]\nKey=1\n\n[Settings]\n" + row.line + "\nInterpolationMethod=cubic spline\n");
        file.close();
        Start();
        EXPECT_EQ(PathBox()->text(), row.path) << row.name;
        EXPECT_EQ(MethodList()->currentText(), "cubic spline") << row.name;
        Close();
        // After Close has saved, the path reads back unchanged through QSettings.
        EXPECT_EQ(Stored("DepthAgeFile"), row.path) << row.name;
        QSettings settings(folder + "/Lomarek.conf", QSettings::IniFormat);
        EXPECT_EQ(settings.value("Other/Key").toString(), "1") << row.name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Everything before the Settings entries is the same byte for byte.
        EXPECT_TRUE(file.readAll().startsWith("; kept\n[Other]\nKey=1\n\n[Settings]\n")) << row.name;
        file.close();
    }
}

// A settings file saved by an editor that starts it with a UTF-8 byte-order
// mark: the values come back, and the exit updates the one group, keeping
// the mark.
TEST_F(SettingsTest, ByteOrderMarkBeforeTheFirstGroup)
{
    std::filesystem::create_directories(dir.path() / "Tessavine");
    const std::string conf = dir.Write("Tessavine/Lomarek.conf",
                                       "\xEF\xBB\xBF[Settings]\nDepthAgeFile=/data/t.txt\nInterpolationMethod=cubic spline\n");
    Start();
    EXPECT_EQ(PathBox()->text(), "/data/t.txt");
    EXPECT_EQ(MethodList()->currentText(), "cubic spline");
    // Changes one value so that the exit has to rewrite the file.
    ChooseMethod("linear");
    Close();
    QFile file(QString::fromStdString(conf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the InterpolationMethod line differs; the mark and the other line are kept byte for
    // byte.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF[Settings]\nDepthAgeFile=/data/t.txt\nInterpolationMethod=linear\n"));
}

// A settings path that is not a regular file is neither waited on at start
// nor replaced at exit; a link to a regular file is written through.
TEST_F(SettingsTest, SettingsPathsThatAreNoRegularFile)
{
    const std::filesystem::path folder = dir.path() / "Tessavine";
    const std::filesystem::path conf = folder / "Lomarek.conf";
    const std::filesystem::path other = dir.path() / "other";
    std::filesystem::create_directories(other);
    // mkfifo returns 0 on success; a false result makes the row skip.
    const auto fifo = [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; };
    // A device like /dev/null, made privately; needs root.
    const auto device = [](const std::filesystem::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; };
    // dir.Write takes a path relative to dir.path(), so the absolute target is made relative
    // first.
    const auto regular = [this](const std::filesystem::path& p) {
        dir.Write(std::filesystem::relative(p, dir.path()).string(), "[Settings]\nInterpolationMethod=linear\n");
        return true;
    };
    struct Row {
        const char* name;
        std::function<bool(const std::filesystem::path&)> make; // makes what the link names, or the file itself
        // When set, conf is a symlink to the made object under other; otherwise the object is made
        // at conf itself.
        bool linked;
        // Whether the exit's save must reach the link's target.
        bool writtenThrough;
    };
    const Row rows[] = {
        {"FIFO", fifo, false, false},
        {"link to a FIFO", fifo, true, false},
        {"device", device, false, false},
        {"link to a device", device, true, false},
        {"link to a folder", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); }, true, false},
        {"dangling link", [](const std::filesystem::path&) { return true; }, true, false},
        {"link to a regular file", regular, true, true},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty settings folder; remove_all deletes a link without
        // following it.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(other / "target");
        std::filesystem::create_directories(folder);
        const std::filesystem::path made = row.linked ? other / "target" : conf;
        // A row whose object cannot be made here is reported and skipped instead of failing.
        if (!row.make(made)) {
            std::cout << "[ SKIPPED  ] " << row.name << ": cannot be made here\n";
            continue;
        }
        // In the dangling row the made path was never created, so the link points nowhere.
        if (row.linked)
            std::filesystem::create_symlink(made, conf);
        // symlink_status does not follow links, so this is the type of the made object itself,
        // just like the check after Close.
        const auto before = std::filesystem::symlink_status(made).type();
        Start();
        // The regular target also stores linear, so this check holds for every row.
        EXPECT_EQ(MethodList()->currentText(), "linear") << row.name;
        EXPECT_EQ(PathBox()->text(), "") << row.name;
        ChooseMethod("cubic spline");
        // Two changes are saved at exit, so the program has something to write.
        PathBox()->setText(QString::fromStdString(table));
        Close();
        // The type is unchanged, so the object the path names was not replaced by a new file.
        EXPECT_EQ(std::filesystem::symlink_status(made).type(), before) << row.name;
        if (row.linked) {
            EXPECT_TRUE(std::filesystem::is_symlink(conf)) << row.name;
            // The link itself was not replaced by a regular file, and it still points where it
            // did.
            EXPECT_EQ(std::filesystem::read_symlink(conf), made) << row.name;
        }
        if (row.writtenThrough) {
            // Only a link to a regular file carries the save through to its target.
            EXPECT_EQ(Stored("InterpolationMethod"), QString("cubic spline")) << row.name;
        }
        EXPECT_TRUE(warnings.empty()) << row.name;
    }
}

// An ordinary user's settings folder that is read-only, with the lock file
// of a process long gone: the settings are still saved, at once.
TEST_F(SettingsTest, StaleLockInAReadOnlyFolder)
{
    const std::filesystem::path folder = dir.path() / "Tessavine";
    std::filesystem::create_directories(folder);
    const std::string conf = dir.Write("Tessavine/Lomarek.conf", "[Settings]\nInterpolationMethod=linear\n");
    // A lock file next to the settings file, left by a process that is no longer running.
    dir.Write("Tessavine/Lomarek.conf.lock", "999999999\nlomarek\nnowhere\n");
    // When run as root, the save runs under a non-zero user id, so the folder's permission bits
    // bind it as they would an ordinary user.
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    // The child must own the file to write it in place, because the read-only folder allows no new
    // entry and no rename.
    ASSERT_EQ(::chown(conf.c_str(), user, static_cast<gid_t>(-1)), 0);
    // Lets the child enter dir.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // The folder can only be read and entered: the stale lock cannot be deleted, and nothing can
    // be created or renamed in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    // The save runs in a child so that it can switch user and can be killed if it hangs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 2 marks a failed setuid, and the status checks below report it.
        if (::setuid(user) != 0)
            ::_exit(2);
        // After the save, _exit ends the child without running the parent's atexit handlers or
        // destructors.
        WriteStoredSettings(QStringLiteral("cubic spline"), QStringLiteral("/data/t.txt"));
        ::_exit(0);
    }
    // Not a timing: a save that never ends is what this looks for.
    int status = 0;
    // Polls every 100 ms for at most 300 rounds, about 30 seconds, without blocking on the child.
    for (int waited = 0; waited < 300 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A child still running at that point is killed and reaped so it does not outlive the test.
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the save still waits";
    }
    // Owner access is restored before the asserts, so a failed ASSERT that returns early does not
    // leave the folder read-only.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Stored("InterpolationMethod"), QString("cubic spline"));
    EXPECT_EQ(Stored("DepthAgeFile"), QString("/data/t.txt"));
}

} // namespace
} // namespace lomarek::testing
