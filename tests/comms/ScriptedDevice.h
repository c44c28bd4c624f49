#pragma once

#include "comms/CommsClock.h"
#include "comms/CommsTimerHost.h"
#include "platform/serial/SerialDevice.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

// A clock that moves only when told to, or by the pauses of the code under test.
class SteppedClock : public CCommsClock
{
public:
    qint64 NowMilliseconds() const override { return now; }
    void Wait(int milliseconds) override { now += milliseconds; }

    qint64 now = 1000000;
};

// Remembers the period the engine asked for; the test ticks by hand.
class ManualTimer : public CCommsTimerHost
{
public:
    void StartTimer(int milliseconds) override { period = milliseconds; }
    void StopTimer() override { period = 0; }

    int period = 0;
};

// The logger's end of the line, scripted by the test: what it sends waits
// until the engine reads it; what the engine writes is kept with the time of
// each write.
class ScriptedDevice : public CSerialDevice
{
public:
    struct Write
    {
        qint64 time = 0;
        QByteArray bytes;
    };

    explicit ScriptedDevice(const CCommsClock& clock) : m_clock(clock) {}

    void Send(const QByteArray& bytes) { m_pending.append(bytes); }

    qint64 ReadAvailable(char* buffer, qint64 capacity) override
    {
        const qint64 count = std::min<qint64>(capacity, m_pending.size());
        std::copy_n(m_pending.constData(), count, buffer);
        m_pending.remove(0, count);
        return count;
    }

    qint64 WriteSome(const char* bytes, qint64 count) override
    {
        if (!accepting)
            return 0;
        writes.push_back({m_clock.NowMilliseconds(), QByteArray(bytes, count)});
        return count;
    }

    QByteArray Written() const
    {
        QByteArray all;
        for (const Write& write : writes)
            all.append(write.bytes);
        return all;
    }

    bool accepting = true;
    std::vector<Write> writes;

private:
    const CCommsClock& m_clock;
    QByteArray m_pending;
};
