#pragma once

#include <QtGlobal>

#include <functional>

namespace tw::sound {

// The clock a playback cursor follows: time since playback started, from a
// monotonic source, so that neither a change of the wall clock nor a long
// recording moves the cursor backwards.
class PlaybackClock
{
public:
    // Nanoseconds from any fixed origin; never goes backwards.
    using TimeSource = std::function<qint64()>;

    PlaybackClock();
    explicit PlaybackClock(TimeSource source);

    void start();
    void reset();
    bool isStarted() const { return m_started; }
    // 0 until started.
    qint64 elapsedNanoseconds() const;
    // The sample that plays now at the rate: elapsed seconds x rate, truncated.
    qint64 samplePosition(int samplesPerSecond) const;

    // Sample index reached after `elapsedNanoseconds` at the rate, truncated.
    static qint64 SamplesAfter(qint64 elapsedNanoseconds, int samplesPerSecond);

private:
    TimeSource m_source;
    qint64 m_startTime = 0;
    bool m_started = false;
};

}
