/*
 * Provides the ProgramTest fixture. Each test gets a temporary folder that serves as the config
 * home for both the program and this process's QSettings, a depth-age table file, and dialog hooks
 * that record warnings, findings reports and file-dialog requests instead of showing them. Start
 * creates the app and waits until its main frame is shown and active; Close closes the frame and
 * destroys the app, which is when the program saves its settings. Control and its wrappers find
 * the view's widgets by object name. TearDown destroys any app still running, then restores the
 * environment, the URL handlers and the saved dialog hooks.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "lomarek_app.h"
#include "lomarek_view.h"
#include "main_frame.h"
#include "value_box.h"
#include "temp_dir.h"

// Failures show texts, not their code units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace lomarek::testing {

// Records what the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // URLs in the order the desktop handlers received them.
    std::vector<QUrl> opened;

public slots:
    // Named open to match the slot name that is passed to setUrlHandler.
    void open(const QUrl& url) { opened.push_back(url); }
};

// A fresh program on settings of its own, with the dialogs answered by the test.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so that TearDown can put the variable back for later tests.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        SetConfigFolder(QString::fromStdString(dir.path().string()));
        saved = CurrentDialogs();
        // Each hook records its text instead of showing a dialog, so tests run unattended and can
        // check what was said.
        CurrentDialogs().warning = [this](QWidget*, const QString& text) { warnings.push_back(text); };
        CurrentDialogs().detailedWarning = [this](QWidget*, const QString& text, const QString& informative) {
            warnings.push_back(text);
            informativeTexts.push_back(informative);
        };
        CurrentDialogs().findings = [this](QWidget*, const QString& report) { reports.push_back(report); };
        CurrentDialogs().openFile = [this](QWidget*, const QString& title, const QString& filter) {
            fileDialogs.push_back(title + "|" + filter);
            // Returns nextFile, which stays empty unless a test sets it.
            return nextFile;
        };
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        table = dir.Write("table.txt", "// depth age\n0 0\n1 1\n2 4\n");
    }

    void TearDown() override
    {
        // The app is destroyed first, so its exit still sees the test's config folder and the
        // recording dialogs.
        app.reset();
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        CurrentDialogs() = saved;
    }

    // Where the program keeps its settings; QSettings reads them from there too.
    static void SetConfigFolder(const QString& folder)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        // Points this process's QSettings at the same folder the program finds through
        // XDG_CONFIG_HOME.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }

    void Store(const QString& key, const QString& value)
    {
        // With the paths set above, this opens folder/Tessavine/Lomarek.conf.
        QSettings settings(QStringLiteral("Tessavine"), QStringLiteral("Lomarek"));
        settings.setValue(QStringLiteral("Settings/") + key, value);
    }

    std::optional<QString> Stored(const QString& key)
    {
        QSettings settings(QStringLiteral("Tessavine"), QStringLiteral("Lomarek"));
        const QString name = QStringLiteral("Settings/") + key;
        // A missing key gives nullopt, so a test can tell it apart from an empty value.
        if (!settings.contains(name))
            return std::nullopt;
        return settings.value(name).toString();
    }

    void Start()
    {
        app = std::make_unique<CLomarekApp>();
        // An ASSERT here only returns from Start; the calling test keeps running.
        ASSERT_TRUE(app->InitInstance());
        // Waits until the frame is shown and then active, so that key clicks reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame()));
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    }

    // Closes the window as the close box does.
    void Close()
    {
        // close() runs the frame's close handling, the same path the close box takes; the reset
        // then destroys the app.
        frame()->close();
        app.reset();
    }

    CMainFrame* frame() const { return app->mainFrame(); }
    CLomarekView* view() const { return frame()->view(); }
    template <class T>
    T* Control(const char* name) const
    {
        // Looks the control up by object name among the view's children.
        T* control = view()->findChild<T*>(QString::fromLatin1(name));
        // A missing control is reported as a failure and returned as null.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* PathBox() const { return Control<QLineEdit>("IDC_SETTING_FILE"); }
    QComboBox* MethodList() const { return Control<QComboBox>("IDC_METHOD"); }
    ValueBox* DepthBox() const { return Control<ValueBox>("IDC_DEPTHS"); }
    ValueBox* AgeBox() const { return Control<ValueBox>("IDC_AGES"); }
    void Click(const char* name) const { QTest::mouseClick(Control<QPushButton>(name), Qt::LeftButton); }
    // Chooses a method as a user does, with the keyboard on the closed list.
    void ChooseMethod(const QString& method)
    {
        QComboBox* list = MethodList();
        list->setFocus();
        const int target = list->findText(method);
        // Presses one arrow key per item, as a user would, until the target index is reached.
        while (list->currentIndex() < target)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > target)
            QTest::keyClick(list, Qt::Key_Up);
    }

    TempDir dir;
    QByteArray savedConfigHome;
    Dialogs saved;
    std::vector<QString> warnings;
    std::vector<QString> informativeTexts; // of the warnings that have one
    std::vector<QString> reports;          // of the findings dialogs
    std::vector<QString> fileDialogs;
    std::optional<QString> nextFile;
    UrlRecorder urls;
    std::string table;
    // Declared last, so the app is destroyed before the recorders and the folder it uses.
    std::unique_ptr<CLomarekApp> app;
};

} // namespace lomarek::testing
