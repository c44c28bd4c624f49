#pragma once

// What a cross correlator asks of the job that runs it: a place to report
// progress, a stop request it polls between segments, and the notice it gives
// when it stops because of that request. The correlation worker implements it;
// a correlator without a host runs to the end silently.
class CCorrelationHost
{
public:
    virtual ~CCorrelationHost() = default;

    // Percent of the whole run, 0 ... 100.
    virtual void SetProgress(int percent) = 0;
    // Polled without waiting after each prepared segment.
    virtual bool IsStopRequested() = 0;
    // Called once when a stage gives up because a stop was requested.
    virtual void SignalDone() = 0;
};
