#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace lomarek {

// The report of a table check as the converter's --check prints it, one
// finding a line with its line number, then the table's summary; the Copy
// button puts the whole report on the clipboard.
class FindingsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit FindingsDialog(const QString& report, QWidget* parent = nullptr);

    QPlainTextEdit* reportBox() const { return m_report; }
    QPushButton* copyButton() const { return m_copy; }

private:
    QPlainTextEdit* m_report;
    QPushButton* m_copy;
};

} // namespace lomarek
