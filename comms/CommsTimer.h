#pragma once

#include "comms/CommsTimerHost.h"

#include <QObject>
#include <QTimer>

class CSerialComms;

// The program's timer host: a Qt timer on the user-interface thread whose
// every timeout ticks the engine while the engine is busy.
class CCommsTimer : public QObject, public CCommsTimerHost
{
    Q_OBJECT

public:
    explicit CCommsTimer(CSerialComms& engine, QObject* parent = nullptr);

    void StartTimer(int milliseconds) override;
    void StopTimer() override;

    bool IsActive() const { return m_timer.isActive(); }
    int GetInterval() const { return m_timer.interval(); }

private:
    void OnTimeout();

    CSerialComms& m_engine;
    QTimer m_timer;
};
