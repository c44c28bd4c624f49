#include "comms/CommsClock.h"

#include <chrono>
#include <thread>

namespace {

class SteadyClock : public CCommsClock
{
public:
    qint64 NowMilliseconds() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void Wait(int milliseconds) override
    {
        // A sleep rather than a spin: the pauses between characters are tens
        // of milliseconds, well above the scheduler's granularity.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}

CCommsClock& CCommsClock::System()
{
    static SteadyClock clock;
    return clock;
}
