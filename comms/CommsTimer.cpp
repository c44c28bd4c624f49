#include "comms/CommsTimer.h"

#include "comms/SerialComms.h"

CCommsTimer::CCommsTimer(CSerialComms& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
    // Periods of 10 ms need the precise timer; the coarse one may fire 5 %
    // late, which would slow every transfer down by as much.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CCommsTimer::OnTimeout);
}

void CCommsTimer::StartTimer(int milliseconds)
{
    m_timer.start(milliseconds);
}

void CCommsTimer::StopTimer()
{
    m_timer.stop();
}

void CCommsTimer::OnTimeout()
{
    if (m_engine.IsBusy())
        m_engine.Tick();
}
