// Saves a picture of the window with the bundled example loaded and its
// sample depths converted: lomarek-screenshot OUTPUT.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "lomarek_app.h"
#include "lomarek_view.h"
#include "main_frame.h"
#include "settings_store.h"
#include "value_box.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lomarek-screenshot OUTPUT.png\n");
        return 2;
    }
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication application(argc, argv);
    // Settings of its own, so that the user's are neither used nor changed.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // The path as a user in the source folder would type it.
    QDir::setCurrent(QStringLiteral(LOMAREK_EXAMPLES_DIR "/.."));
    lomarek::WriteStoredSettings(QStringLiteral("cubic spline"), QStringLiteral("examples/lk07-depth-age.txt"));
    lomarek::CLomarekApp app;
    app.InitInstance();
    lomarek::CMainFrame* frame = app.mainFrame();
    if (!QTest::qWaitForWindowExposed(frame))
        return 1;
    QFile depths(QStringLiteral(LOMAREK_EXAMPLES_DIR "/lk07-sample-depths.txt"));
    if (!depths.open(QIODevice::ReadOnly))
        return 1;
    auto* view = frame->view();
    view->findChild<lomarek::ValueBox*>(QStringLiteral("IDC_DEPTHS"))->setText(QString::fromUtf8(depths.readAll()));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("IDC_DEPTH_TO_AGE")), Qt::LeftButton);
    QTest::qWait(300);
    // The screen's pixels: a widget grab would show the plot's cleared
    // background as transparent instead of the white that is on the screen.
    const QPixmap shot = frame->screen()->grabWindow(frame->winId());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
