#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace lomarek {

// The modal dialogs that the program opens, behind a seam so that tests can
// answer them without a person.
struct Dialogs {
    // A warning message box titled "Lomarek" with an OK button.
    std::function<void(QWidget* parent, const QString& text)> warning;
    // The same box with a second text that tells why, below the first.
    std::function<void(QWidget* parent, const QString& text, const QString& informative)> detailedWarning;
    // An open-file dialog offering the filters, separated by ";;", the
    // first one chosen; the chosen path, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& filter)> openFile;
    // A save-file dialog offering the file types of the filters, starting at
    // the suggested path; the chosen path and the index of the chosen filter,
    // or nothing when cancelled.
    std::function<std::optional<std::pair<QString, int>>(QWidget* parent, const QString& title, const QStringList& filters,
                                                          const QString& suggested)>
        saveFile;
    // The findings of a table check in a box of their own, with a Copy button.
    std::function<void(QWidget* parent, const QString& report)> findings;
};

// The dialogs in use; replaceable as a whole.
Dialogs& CurrentDialogs();

} // namespace lomarek
