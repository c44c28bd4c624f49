#pragma once

#include <set>

// The main frame's watch over the USB serial ports, one per connected
// suitcase: the count seen at the last change and the number of ticks in a
// row that saw fewer. Comms dialogs, sound playback, long document
// operations, the watch's own tick and the device search each hold the
// watch while they run; it counts ports only once started and while nobody
// holds it. Each holder is known by its address, so a window that resumes
// without having suspended changes nothing, and one holder suspending twice
// still holds once.
class CDeviceWatch
{
public:
    // What one tick asks the main frame to do.
    enum Reaction {
        kNoReaction,
        // More ports than before: a suitcase was plugged in.
        kDeviceFound,
        // Fewer ports on the third tick in a row, and none left.
        kNoDeviceLeft,
        // Fewer ports on the third tick in a row, some left.
        kDeviceRemoved,
    };

    // A lower count has to be seen on more ticks in a row than this before
    // it counts: a port that drops out for a second while a suitcase resets
    // is not a removal.
    static constexpr int kFallTicks = 2;

    void Start(int deviceCount)
    {
        m_lastCount = deviceCount;
        m_started = true;
    }
    void Suspend(const void* holder) { m_holders.insert(holder); }
    // Ignored for a holder that does not hold the watch.
    void Resume(const void* holder) { m_holders.erase(holder); }
    bool IsHeld() const { return !m_holders.empty(); }
    bool IsArmed() const { return m_started && !IsHeld(); }
    bool IsHeldBy(const void* holder) const { return m_holders.count(holder) != 0; }

    // One tick that counted `deviceCount` ports. A reaction other than
    // kNoReaction takes the count as the new last count.
    Reaction Tick(int deviceCount);
    // A device search that found `deviceCount` ports.
    void SetLastCount(int deviceCount) { m_lastCount = deviceCount; }

    int GetLastCount() const { return m_lastCount; }
    int GetFallCount() const { return m_fallCount; }

private:
    int m_lastCount = 0;
    int m_fallCount = 0;
    bool m_started = false;
    std::set<const void*> m_holders;
};
