#pragma once

// The main frame's watch over the USB serial ports, one per connected
// suitcase: the count seen at the last change, the number of ticks in a row
// that saw fewer, and the one watch flag that comms dialogs and sound
// playback clear while they run. There is no nesting: the first resume arms
// the watch again.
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
        m_armed = true;
    }
    void Suspend() { m_armed = false; }
    void Resume() { m_armed = true; }
    bool IsArmed() const { return m_armed; }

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
    bool m_armed = false;
};
