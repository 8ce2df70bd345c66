#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>

namespace lomarek {

Dialogs& CurrentDialogs()
{
    static Dialogs dialogs{
        [](QWidget* parent, const QString& text) {
            QMessageBox::warning(parent, QStringLiteral("Lomarek"), text, QMessageBox::Ok);
        },
        [](QWidget* parent, const QString& title, const QString& filter) -> std::optional<QString> {
            const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
            if (path.isEmpty())
                return std::nullopt;
            return path;
        },
        [](QWidget* parent, const QString& title, const QStringList& filters,
           const QString& suggested) -> std::optional<std::pair<QString, int>> {
            QString chosenFilter = filters.value(0);
            const QString path =
                QFileDialog::getSaveFileName(parent, title, suggested, filters.join(QStringLiteral(";;")), &chosenFilter);
            if (path.isEmpty())
                return std::nullopt;
            return std::pair(path, std::max(0, static_cast<int>(filters.indexOf(chosenFilter))));
        },
    };
    return dialogs;
}

} // namespace lomarek
