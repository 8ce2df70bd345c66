/*
 * Shows a check report in a read-only, unwrapped, fixed-width text box under a caption, with Close
 * and Copy buttons. Copy puts the report text captured at construction on the clipboard, whatever
 * is selected. The dialog opens sized to about 100 characters by 24 lines of that font.
 */
#include "findings_dialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lomarek {

FindingsDialog::FindingsDialog(const QString& report, QWidget* parent)
    : QDialog(parent), m_report(new QPlainTextEdit(this)), m_copy(new QPushButton(QStringLiteral("&Copy"), this))
{
    setObjectName(QStringLiteral("FindingsDialog"));
    setWindowTitle(QStringLiteral("Lomarek"));
    auto* caption = new QLabel(QStringLiteral("&Findings in the depth-age setting file"), this);
    // The caption's mnemonic moves focus to the report box.
    caption->setBuddy(m_report);
    m_report->setObjectName(QStringLiteral("report"));
    m_report->setReadOnly(true);
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Columns of file names and line numbers line up as in a terminal.
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_report->setPlainText(report);
    m_copy->setObjectName(QStringLiteral("copy"));
    // Copy never becomes the default button, so Return does not press it.
    m_copy->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    // Close has the reject role, so it ends the dialog through reject, the same way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_copy, &QPushButton::clicked, this, [report] { QGuiApplication::clipboard()->setText(report); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_report);
    layout->addWidget(buttons);
    const QFontMetrics metrics(m_report->font());
    // With an 'x' 8 pixels wide and a line spacing of 16, the dialog opens at 800 x 384.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 100, metrics.lineSpacing() * 24);
}

} // namespace lomarek
