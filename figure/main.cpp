#include <QGuiApplication>

#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "lomarek/stream_io.h"
#include "plot_command.h"

namespace {

// Standard error carries the tool's own messages only: Qt's notes about the
// environment (such as a missing runtime folder) would read as failures.
void SevereMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "lomarek-plot: " << message.toStdString() << "\n";
}

} // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // --help into a closed pipe is a failed write: said, with status 1.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Fonts and painting need an application object, but no display: the
    // figure is drawn without OpenGL. Qt sees no arguments, so none of ours
    // is taken for one of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(SevereMessagesOnly);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    try {
        lomarek::DescriptorOutput standardOutput(1);
        return lomarek::RunPlot(args, standardOutput, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "lomarek-plot: not enough memory\n";
        return 1;
    }
}
