/*
 * Gives the single shared set of dialog callbacks. It is a function-local static, built on the
 * first call from lambdas that open the stock Qt message and file dialogs or the findings dialog.
 * Assigning to its members changes what every later call opens.
 */
#include "dialogs.h"

#include "findings_dialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace lomarek {

Dialogs& CurrentDialogs()
{
    static Dialogs dialogs{
        [](QWidget* parent, const QString& text) {
            QMessageBox::warning(parent, QStringLiteral("Lomarek"), text, QMessageBox::Ok);
        },
        [](QWidget* parent, const QString& text, const QString& informative) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Lomarek"), text, QMessageBox::Ok, parent);
            box.setInformativeText(informative);
            box.exec();
        },
        [](QWidget* parent, const QString& title, const QString& filter) -> std::optional<QString> {
            const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
            // The stock dialog returns an empty path on cancel, which becomes no value.
            if (path.isEmpty())
                return std::nullopt;
            return path;
        },
        [](QWidget* parent, const QString& title, const QStringList& filters,
           const QString& suggested) -> std::optional<std::pair<QString, int>> {
            QFileDialog dialog(parent, title);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilters(filters);
            dialog.selectFile(suggested);
            // The chosen type's ending is added to a bare name before the
            // dialog asks whether to replace a file of that name.
            const auto endingOf = [](const QString& filter) {
                // Captures the word after the first "*." in a filter, so "PNG image (*.png)" gives
                // "png". A filter without that pattern gives an empty ending, and then none is
                // added.
                static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
                return pattern.match(filter).captured(1);
            };
            dialog.setDefaultSuffix(endingOf(filters.value(0)));
            // Follows the filter the user switches to, so the added ending matches it.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&](const QString& filter) { dialog.setDefaultSuffix(endingOf(filter)); });
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            // A selected filter missing from the list gives an index of -1, which is clamped to 0,
            // the first filter.
            return std::pair(dialog.selectedFiles().front(),
                             std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))));
        },
        [](QWidget* parent, const QString& report) {
            FindingsDialog dialog(report, parent);
            dialog.exec();
        },
    };
    return dialogs;
}

} // namespace lomarek
