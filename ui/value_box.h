#pragma once

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string_view>

#include "busy_cursor.h"

namespace lomarek {

// A multi-line box for a value list. It keeps its text once and lays out only
// the lines in view, so that a list of a million lines goes in and out as fast
// as it converts. Lines end in LF; Return inserts one, Tab moves the focus on.
class ValueBox final : public QsciScintilla {
    Q_OBJECT

public:
    explicit ValueBox(QWidget* parent = nullptr);

    // The whole text as UTF-8; valid until the box changes.
    std::string_view Text() const;
    // Replaces the text, forgets the undo steps and puts the caret and the view
    // back at the start, as writing a box's text does.
    void Write(std::string_view text);

public slots:
    void paste() override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
    // Runs an action that may paste; a paste that does not fit in memory is
    // refused with a message instead of ending the program.
    template <class Action>
    void Guarded(Action action);

    mutable std::optional<BusyCursor> m_busy;
};

} // namespace lomarek
