#pragma once

#include <cstdint>

// One band-pass band of a correlation, in whole hertz.
struct FrequencyBand
{
    // Loggers sample at up to 4800 Hz, so no band may reach 2400 Hz.
    static constexpr std::int32_t kLimitHz = 2400;

    std::int32_t low = 0;
    std::int32_t high = 0;

    constexpr FrequencyBand() = default;
    // The limits may come in either order: the smaller is the lower limit.
    constexpr FrequencyBand(std::int32_t a, std::int32_t b)
        : low(a < b ? a : b), high(a < b ? b : a)
    {
    }

    // 0 <= low < high < 2400.
    constexpr bool IsValid() const { return low >= 0 && low < high && high < kLimitHz; }

    constexpr bool operator==(const FrequencyBand&) const = default;
};
