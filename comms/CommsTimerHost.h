#pragma once

// What advances the link engine: a periodic timer that calls the engine's Tick
// while the engine is busy. The engine chooses the period (100 ms, 50 ms in a
// pause, 10 ms for suitcases on USB) and starts and stops it.
class CCommsTimerHost
{
public:
    virtual ~CCommsTimerHost() = default;

    // Ticks every `milliseconds` from now on; a running timer takes the new
    // period.
    virtual void StartTimer(int milliseconds) = 0;
    virtual void StopTimer() = 0;
};
