#pragma once

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string_view>
#include <vector>

#include "busy_cursor.h"

namespace lomarek {

// A multi-line box for a value list. It keeps its text once, without styles,
// and lays out only the lines in view, so that a list of a million lines goes
// in and out about as fast as it converts. Lines end in LF; Return inserts
// one, Tab moves the focus on, long lines scroll sideways with the caret.
// Typing anywhere in a long list costs no more than in a short one: the box
// learns of each change before it is made, and tells assistive tools about
// it in offsets found through a line index, which it makes only once such a
// tool asks.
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

    // Offsets in UTF-16 code units, as assistive tools count them, from byte
    // positions of the text and back.
    int OffsetOf(long position) const;
    long PositionOf(int offset) const;

public slots:
    // Pastes the clipboard's text; one that does not fit in memory is refused
    // with a message and the box stays as it was.
    void paste() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
    // Runs an action that may paste, refusing a paste that does not fit.
    template <class Action>
    void Guarded(Action action);
    // Throws std::bad_alloc unless inserting size bytes would fit.
    void ClaimRoomFor(std::size_t size) const;
    // The editor's notice of a change about to be made.
    void OnChangeAhead(int position, int type, int length);
    void TakeInsertedText();
    void OnUpdateUi();
    // Emits textChanged and tells assistive tools of the changes made since
    // the last call; runs after every input event and otherwise from the
    // event loop.
    void FinishChanges();
    // The frame, drawn in whole pixels at any scale: the box's edge, or the
    // highlight colour while it has the focus.
    void PaintFrame();

    struct TextEvent {
        bool inserted;
        int offset;
        QString text;
    };
    std::vector<TextEvent> m_textEvents;
    struct InsertAhead {
        int position;
        int length;
        int offset;
    };
    std::optional<InsertAhead> m_insertAhead;
    bool m_changed = false;
    bool m_finishQueued = false;
    int m_caretOffset = -1;
    QWidget* m_trackEdge;
    mutable std::optional<BusyCursor> m_busy;
};

} // namespace lomarek
