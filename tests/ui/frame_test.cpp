/*
 * Tests the main window and the program as a whole: the order and labels of the menus, the About
 * dialog's contents and both ways of closing it, and how opening a pipe, a device or a directory
 * is refused. It also checks how the program fails without a display and when started with no
 * arguments at all. Child processes get their own environment, with the configuration folder
 * pointed into the test directory.
 */
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "about_dlg.h"
#include "ui_fixture.h"

namespace lomarek::testing {
namespace {

using FrameTest = ProgramTest;

TEST_F(FrameTest, MenusInTheirOrder)
{
    Start();
    QStringList menus;
    // Each submenu's items follow their menu with two leading spaces, so the comparison checks the
    // nesting as well as the order.
    for (QAction* menu : frame()->menuBar()->actions()) {
        menus << menu->text();
        for (QAction* item : menu->menu()->actions())
            menus << "  " + item->text();
    }
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "  アプリケーションの終了(&X)", "ヘルプ(&H)", "  バージョン情報 (&A)...",
                                  "  ヘルプ", "  Tessavine のホームページ"}));
}

TEST_F(FrameTest, AboutBox)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "バージョン情報");
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.findChild<QLabel*>("version")->text(), "Lomarek Version 1.0");
    EXPECT_TRUE(about.findChild<QLabel*>("copyright")->text().contains("Tessavine"));
    EXPECT_FALSE(about.findChild<QLabel*>("icon")->pixmap().isNull());

    // Both ways out are tried: Escape and a click on IDOK. The zero-delay timer fires only once
    // exec runs the dialog's loop, so the key or click reaches a shown dialog and exec can return.
    for (const bool escape : {true, false}) {
        CAboutDlg dialog;
        QTimer::singleShot(0, &dialog, [&dialog, escape] {
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(FrameTest, WithoutADisplayTheProgramSaysSoAndFails)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../ui/lomarek";
    // One run has DISPLAY unset and one points it at :4242. Both must end normally with exit code
    // 1 and a message on standard error that starts with the program's name and mentions the
    // display.
    for (const char* display : {"", ":4242"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The Wayland and platform variables are removed so that only DISPLAY is left to name a
        // display.
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        if (*display)
            environment.insert("DISPLAY", display);
        else
            environment.remove("DISPLAY");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.path().string()));
        process.setProcessEnvironment(environment);
        process.start(program, {"--any", "file.txt"});
        ASSERT_TRUE(process.waitForFinished(20000)) << display;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(process.exitCode(), 1) << display;
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(err.startsWith("lomarek: ")) << err.toStdString();
        EXPECT_TRUE(err.contains("display")) << err.toStdString();
    }
}

// Ctrl+O on a pipe or a device: refused at once, never waited on.
TEST_F(FrameTest, OpenDocumentThatIsNoRegularFile)
{
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = (dir.path() / "null").string();
    // Creating a character device can be refused, so when mknod fails the device case is skipped
    // rather than failing the test.
    const bool withDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    // For each path, including a directory, there must be exactly one warning naming it, the path
    // box must keep the stored table, and the file must keep its type.
    for (const std::string& path : {fifo, device, dir.path().string()}) {
        if (path == device && !withDevice)
            continue;
        warnings.clear();
        nextFile = QString::fromStdString(path);
        QTest::keyClick(frame(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(warnings, (std::vector<QString>{"Unable to open the file " + *nextFile + "."})) << path;
        EXPECT_EQ(PathBox()->text().toStdString(), table) << path;
        EXPECT_EQ(std::filesystem::status(path).type(),
                  path == fifo ? std::filesystem::file_type::fifo
                               : (path == device ? std::filesystem::file_type::character : std::filesystem::file_type::directory));
    }
}

// Started through execve with no arguments at all, not even its own name.
TEST_F(FrameTest, StartedWithArgcZero)
{
    const std::string program = (QCoreApplication::applicationDirPath() + "/../ui/lomarek").toStdString();
    const std::string config = "XDG_CONFIG_HOME=" + dir.path().string();
    char display[] = "DISPLAY=:4242";
    // An argument array holding only the terminating null gives the program argc 0; the
    // environment holds only the display and the configuration folder.
    char* const arguments[] = {nullptr};
    char* const environment[] = {display, const_cast<char*>(config.c_str()), nullptr};
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its standard error into the pipe; exit code 127 marks that execve itself
    // failed.
    if (child == 0) {
        ::dup2(err[1], 2);
        ::execve(program.c_str(), arguments, environment);
        ::_exit(127);
    }
    ::close(err[1]);
    // The parent's write end is already closed, so read returns 0 once the child has exited, which
    // ends the loop.
    std::string output;
    char block[512];
    for (ssize_t count; (count = ::read(err[0], block, sizeof block)) > 0;)
        output.append(block, static_cast<std::size_t>(count));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Termination by a signal fails the test and reports the signal's number.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // rfind from position 0 can match only at the start, so this checks that the output begins
    // with the message.
    EXPECT_EQ(output.rfind("lomarek: cannot open the window on display :4242", 0), 0u) << output;
}

} // namespace
} // namespace lomarek::testing
