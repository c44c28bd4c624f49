#pragma once

#include <QtGlobal>

// The time the link engine measures its pauses, silences and limits by. The
// program runs on the monotonic clock; tests step a clock of their own, so
// that a transfer of minutes is checked tick by tick in no time.
class CCommsClock
{
public:
    virtual ~CCommsClock() = default;

    // Milliseconds on a clock that never jumps (a change of the system time
    // must not cut a transfer short or stretch it).
    virtual qint64 NowMilliseconds() const = 0;
    // Returns when that much time has passed; nothing else runs meanwhile.
    virtual void Wait(int milliseconds) = 0;

    // The monotonic clock of the machine.
    static CCommsClock& System();
};
