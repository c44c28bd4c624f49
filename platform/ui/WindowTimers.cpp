/*
 * Maps a window's own timer numbers to Qt timer ids, so that callers start, stop and query by
 * number. Qt's timer events carry only Qt's id, which timerEvent looks up to emit the number.
 */
#include "platform/ui/WindowTimers.h"

#include <QTimerEvent>

namespace tw::ui {

WindowTimers::WindowTimers(QObject* parent) : QObject(parent)
{
}

bool WindowTimers::setTimer(int number, int period)
{
    // Without this, a restarted number would leave its old Qt timer running, unmapped.
    killTimer(number);
    const int qtId = startTimer(period);
    if (qtId == 0)
        return false;
    m_byNumber[number] = Running{qtId, period};
    return true;
}

void WindowTimers::killTimer(int number)
{
    auto found = m_byNumber.find(number);
    if (found == m_byNumber.end())
        return;
    QObject::killTimer(found->second.qtId);
    m_byNumber.erase(found);
}

int WindowTimers::period(int number) const
{
    auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? 0 : found->second.period;
}

int WindowTimers::qtTimerId(int number) const
{
    auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? 0 : found->second.qtId;
}

void WindowTimers::timerEvent(QTimerEvent* event)
{
    for (const auto& [number, running] : m_byNumber) {
        if (running.qtId == event->timerId()) {
            emit tick(number);
            // A slot may have changed the map, so the loop must not go on.
            return;
        }
    }
    QObject::timerEvent(event);
}

}
