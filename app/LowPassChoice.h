#pragma once

#include <array>

// The low-pass filters a new recording can be set up with, in hertz, as the
// options page lists them.
inline constexpr std::array<int, 4> kLowPassChoices = {2000, 1500, 1300, 1000};

// The index of the choice a stored low-pass value shows as: the nearest one,
// the higher on a tie; values beyond the ends take the end.
int LowPassChoiceIndex(int value);
