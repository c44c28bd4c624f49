#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Keeps a hurried second click from starting a setup program twice: after a
// launch, every launch within the guard time is refused. One guard serves
// all buttons. It runs on a monotonic clock, so setting the system clock
// back cannot lock the buttons.
class CLaunchGuard
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    static constexpr std::chrono::milliseconds kGuardTime{3000};

    // `clock` gives a monotonic time; the steady clock when empty.
    explicit CLaunchGuard(Clock clock = {});

    // True, and the launch time noted, when no launch was allowed within the
    // guard time before now.
    bool AllowLaunch();

private:
    Clock m_clock;
    std::optional<std::chrono::milliseconds> m_lastLaunch;
};
