/*
 * Pairs each override-cursor push with exactly one restore, and only when asked to show.
 */
#include "busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lomarek {

BusyCursor::BusyCursor(bool show) : m_shown(show)
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace lomarek
