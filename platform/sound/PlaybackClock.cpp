/*
 * Turns the time since start() into a sample index. Before start() and after reset() the elapsed
 * time reads 0, and a second start() measures from a new origin.
 */
#include "platform/sound/PlaybackClock.h"

#include <chrono>

namespace tw::sound {

namespace {

qint64 SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr qint64 kNanosecondsPerSecond = 1'000'000'000;

}

PlaybackClock::PlaybackClock() : m_source(SteadyNanoseconds) {}

// An empty source is replaced here, as calling an empty std::function would throw.
PlaybackClock::PlaybackClock(TimeSource source) : m_source(source ? std::move(source) : TimeSource(SteadyNanoseconds))
{
}

void PlaybackClock::start()
{
    m_startTime = m_source();
    m_started = true;
}

void PlaybackClock::reset()
{
    m_started = false;
}

qint64 PlaybackClock::elapsedNanoseconds() const
{
    return m_started ? m_source() - m_startTime : 0;
}

qint64 PlaybackClock::samplePosition(int samplesPerSecond) const
{
    return SamplesAfter(elapsedNanoseconds(), samplesPerSecond);
}

qint64 PlaybackClock::SamplesAfter(qint64 elapsedNanoseconds, int samplesPerSecond)
{
    if (elapsedNanoseconds <= 0 || samplesPerSecond <= 0)
        return 0;
    // Whole seconds and the rest apart, so a long run cannot overflow.
    const qint64 seconds = elapsedNanoseconds / kNanosecondsPerSecond;
    const qint64 rest = elapsedNanoseconds % kNanosecondsPerSecond;
    // The rest is below a second, so its product with any int rate fits 64 bits. At 8000, 1.5 s
    // gives 8000 + 500000000 * 8000 / 1000000000 = 12000.
    return seconds * samplesPerSecond + rest * samplesPerSecond / kNanosecondsPerSecond;
}

}
