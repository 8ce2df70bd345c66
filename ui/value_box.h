#pragma once

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string_view>

#include "busy_cursor.h"

namespace lomarek {

// A multi-line box for a value list. It keeps its text once, without styles,
// and lays out only the lines in view, so that a list of a million lines goes
// in and out about as fast as it converts. Lines end in LF; Return inserts
// one, Tab moves the focus on, long lines scroll sideways with the caret.
class ValueBox final : public QsciScintilla {
    Q_OBJECT

public:
    explicit ValueBox(QWidget* parent = nullptr);

    // The whole text as UTF-8; valid until the box changes.
    std::string_view Text() const;
    // Whether the box holds text once its CR-LF and CR line ends are made LF.
    bool Shows(std::string_view text) const;
    // Writes text, its line ends made LF, forgets the undo steps and puts the
    // caret and the view back at the start. Throws std::bad_alloc, the box
    // unchanged, when the text does not fit in memory.
    void Write(std::string_view text);

public slots:
    // Pastes the clipboard's text; one that does not fit in memory is refused
    // with a message and the box stays as it was.
    void paste() override;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
    // Runs an action that may paste, refusing a paste that does not fit.
    template <class Action>
    void Guarded(Action action);
    // Throws std::bad_alloc unless inserting size bytes would fit.
    void ClaimRoomFor(std::size_t size) const;

    mutable std::optional<BusyCursor> m_busy;
};

} // namespace lomarek
