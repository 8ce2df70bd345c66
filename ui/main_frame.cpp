/*
 * Builds the main window around the form, with the view as its central widget. The File menu has
 * an exit item, and the Help menu's manual and homepage items call the view's own handlers. When
 * the document accepts a new or opened file, the view's initial update runs again, which restores
 * the method and path and reloads the table. FitToForm locks the frame to the form's size.
 */
#include "main_frame.h"

#include <QAction>
#include <QMenuBar>

#include "about_dlg.h"
#include "app_icon.h"
#include "dialogs.h"
#include "lomarek_doc.h"
#include "lomarek/byte_source.h"
#include "lomarek_view.h"

namespace lomarek {

// The hints name no maximize button, so with CustomizeWindowHint the frame offers only minimize
// and close.
CMainFrame::CMainFrame(CLomarekDoc* document, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_document(document),
      m_view(new CLomarekView(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QStringLiteral("Lomarek"));
    setWindowIcon(LomarekIcon());
    setCentralWidget(m_view);
    // Must follow the creation of m_view in the initializer list, since the Help items connect to
    // the view's slots.
    BuildMenus();

    // Keys of the frame that no menu item shows. Save is not offered: the
    // document holds nothing, so saving could only empty a file.
    auto* newDocument = new QAction(this);
    newDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newDocument, &QAction::triggered, this, &CMainFrame::OnFileNew);
    auto* openDocument = new QAction(this);
    openDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openDocument, &QAction::triggered, this, &CMainFrame::OnFileOpen);
    addAction(newDocument);
    addAction(openDocument);
}

void CMainFrame::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("menuFile"));
    QAction* exit = file->addAction(QStringLiteral("アプリケーションの終了(&X)"));
    exit->setObjectName(QStringLiteral("ID_APP_EXIT"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* about = help->addAction(QStringLiteral("バージョン情報 (&A)..."));
    about->setObjectName(QStringLiteral("ID_APP_ABOUT"));
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);
    QAction* manual = help->addAction(QStringLiteral("ヘルプ"));
    manual->setObjectName(QStringLiteral("ID_HELP_MANUAL"));
    connect(manual, &QAction::triggered, m_view, &CLomarekView::OnHelpManual);
    QAction* homepage = help->addAction(QStringLiteral("Tessavine のホームページ"));
    homepage->setObjectName(QStringLiteral("ID_HELP_HOMEPAGE"));
    connect(homepage, &QAction::triggered, m_view, &CLomarekView::OnHelpHomepage);
}

void CMainFrame::FitToForm()
{
    // Each side takes the larger of the two sizes: a 400x300 hint, a 500x280 view and a 24-high
    // menu bar give a fixed 500x304.
    setFixedSize(sizeHint().expandedTo(QSize(m_view->width(), m_view->height() + menuBar()->sizeHint().height())));
}

void CMainFrame::OnFileNew()
{
    // A refused new document leaves the form as it is.
    if (m_document->OnNewDocument())
        m_view->OnInitialUpdate();
}

void CMainFrame::OnFileOpen()
{
    const std::optional<QString> chosen =
        CurrentDialogs().openFile(this, QStringLiteral("Open"), QStringLiteral("All Files (*.*)"));
    if (!chosen)
        return;
    // Opened as the table reader opens: a pipe or a device would make the
    // window wait, or be disturbed by the open itself.
    const QByteArray path = chosen->toUtf8();
    // The opened file is not kept; only whether it opened as a regular file counts.
    if (OpenRegularFile(std::string(path.constData(), static_cast<std::size_t>(path.size()))).status != OpenStatus::Opened) {
        CurrentDialogs().warning(this, QStringLiteral("Unable to open the file %1.").arg(*chosen));
        return;
    }
    m_document->OnOpenDocument(*chosen);
    // Reloads the form's state after the document has taken the file.
    m_view->OnInitialUpdate();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

} // namespace lomarek
